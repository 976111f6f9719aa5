#pragma once

#include <QPlainTextEdit>
#include <functional>

// A text the user reads but does not change, moved through line by line with
// the keyboard and the screen reader. Return and Escape belong to its owner.
class ReadOnlyTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

    std::function<void()> onReturn;
    std::function<void()> onEscape;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
