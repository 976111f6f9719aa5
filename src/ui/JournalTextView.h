#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <functional>

// The plain-text view in which the journal editor and the quick note take
// the user's writing: plain text only, with undo, and Escape handed to the
// owner (nothing happens without one). It offers no completion list. A
// character typed or rubbed out is echoed, as in every field of the program.
class JournalTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit JournalTextView(QWidget* parent = nullptr);

    std::function<void()> onCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    void echo(int position, int removed, int added);

    QString previous_; // the text before the last change, for the echo of a character rubbed out
};
