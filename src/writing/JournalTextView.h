#pragma once

#include <QPlainTextEdit>
#include <functional>

// The plain-text view in which the journal editor and the quick note take
// the user's writing: plain text only, with undo, and Escape handed to the
// owner (nothing happens without one). It offers no completion list.
class JournalTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit JournalTextView(QWidget* parent = nullptr);

    std::function<void()> onCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
};
