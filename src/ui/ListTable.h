#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <algorithm>
#include <cstdint>
#include <functional>

class MainWindow;
class TableModel;

// The Qt model of the list table: it holds no rows, it reads them from the
// window's top screen each time it is asked.
class ListTableRows : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ListTableRows(QObject* parent = nullptr)
        : QAbstractListModel(parent) {}

    QPointer<MainWindow> owner;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void reload();
    void reloadRow(int row);
    // The screen now has another number of rows than the list was last given.
    bool countChanged() const { return rowCount() != reloadedCount_; }

private:
    TableModel* model() const;

    int reloadedCount_ = 0;
};

// The one list of menus, choosers and reading screens. Arrow keys walk the
// rows, Return, Space or Enter choose, Left and Right adjust, Home and End
// jump, letters run hot keys or jump by type-select, the digits 1 to 9 pick a
// row and choose it a moment later. Only what the user does is spoken.
class ListTable : public QListView {
    Q_OBJECT
public:
    explicit ListTable(QWidget* parent = nullptr);

    QPointer<MainWindow> owner;
    // True only while the table handles something the user did.
    bool userMoved = false;

    ListTableRows* rows() const { return rows_; }
    std::int64_t selectedRow() const;
    // Selects and scrolls to a row as if the user had moved there.
    void moveTo(std::int64_t row);
    // Selects a row without counting it as the user's move.
    void selectQuietly(std::int64_t row, bool scroll);
    void cancelOperation();
    // Measures the rows again after their text or the font changed.
    void remeasure();

    void keyPressEvent(QKeyEvent* event) override;
    void reset() override;
    // Rows measured again (a new text size, a new width) keep the selected row in view.
    void doItemsLayout() override;
    // Tells the screen reader once more, when things have settled, which row has
    // focus: one that read it already ignores the same focus, one that missed it
    // (its last focus was in a field that was just destroyed) reads it now. Only
    // where nothing follows the row: Orca drops the first of two such events
    // when the second comes in before it got to the first, and reads the row late.
    void presentAgainLater();

    // How often the rows in view were drawn anew. The drifting letters behind
    // the list repaint small parts of it many times a second; those are copied
    // from the rows as last drawn, which are drawn again only when something
    // in the list changed (its rows, selection, focus, scrolling, size or theme).
    int redraws() const { return redraws_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void asUserMove(const std::function<void()>& work);
    void select(std::int64_t row, bool scroll);
    // Tells assistive technology which row has focus (the selected one).
    void presentFocusedRow();

    void drawRows(QPainter& painter);

    ListTableRows* rows_;
    // Counts reloads, so a row told again is still the row of the same list.
    int reloads_ = 0;
    // The rows in view as last drawn, and what they were drawn from.
    struct Drawn {
        QPixmap image;
        int generation = -1;
        QSize size;
        qreal ratio = 0;
        QPoint scroll;
        bool focused = false;
        QRgb colors[3] = {};
        bool operator==(const Drawn& other) const {
            return generation == other.generation && size == other.size && ratio == other.ratio &&
                   scroll == other.scroll && focused == other.focused &&
                   std::equal(colors, colors + 3, other.colors);
        }
    };
    Drawn drawn_;
    // Raised by everything else that changes how the rows look.
    int generation_ = 0;
    int redraws_ = 0;
    // The reader last heard of a row of this list, and has not left it since:
    // a row it reads next comes without the list's name.
    bool readerInList_ = false;
};
