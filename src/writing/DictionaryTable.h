#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <functional>
#include <string>

// The rows the dictionary table shows, read from its owner each time.
class DictionaryRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Source {
        std::function<int()> count;
        std::function<std::string(int)> text;
        std::function<bool(int)> gap;
        std::function<bool(int)> carriesWord;
    };

    explicit DictionaryRowsModel(QObject* parent = nullptr)
        : QAbstractListModel(parent) {}

    Source source;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void reload();
};

// The dictionary's results: Return, Space or keypad Enter activates the
// selected row; every other key and click is the user moving, told to the
// owner before and after the view's own handling.
class DictionaryTable : public QListView {
    Q_OBJECT
public:
    explicit DictionaryTable(QWidget* parent = nullptr);

    std::function<void(int)> onActivate;
    std::function<void(bool)> onUserMove;

    DictionaryRowsModel* rows() const { return rows_; }
    int selectedRow() const;
    // Selects a row without it counting as the user's move.
    void selectQuietly(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void reset() override;

private:
    DictionaryRowsModel* rows_;
};
