#pragma once

#include <QLineEdit>
#include <functional>

// The dictionary's one-line word field. Escape reaching it goes to its owner,
// and it is always tall enough for its font, however large the text size.
class DictionarySearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit DictionarySearchField(QWidget* parent = nullptr);

    std::function<void()> onCancel;

    // Desktops have no search-field role: the description says what the field is.
    void markAsSearchField();
    bool isMarkedAsSearchField() const;
    static const QString& searchFieldDescription();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
