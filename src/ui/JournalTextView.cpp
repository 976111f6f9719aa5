/*
 * Takes plain writing into a text edit and speaks edits of a single character. Each document
 * change runs echo(), which finds the character in the new text or, for a deletion, in the copy
 * kept from the change before. Escape goes to onCancel, other keys to the base class.
 */
#include "ui/JournalTextView.h"

#include "speech/Speaker.h"
#include "ui/WordsUI.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

JournalTextView::JournalTextView(QWidget* parent)
    : QPlainTextEdit(parent) {
    setUndoRedoEnabled(true);
    setTabChangesFocus(true);
    WordsUI::embed(this);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { echo(position, removed, added); });
}

void JournalTextView::echo(int position, int removed, int added) {
    const QString now = toPlainText();
    // A screen reader echoes by itself.
    if (!Speaker::shared().isVoiceOver()) {
        // Larger changes, such as a pasted word or a replaced selection, stay silent.
        if (added == 1 && removed == 0 && position < now.size())
            Speaker::shared().echo(now.mid(position, 1).toStdString());
        else if (removed == 1 && added == 0 && position < previous_.size())
            Speaker::shared().echo(previous_.mid(position, 1).toStdString());
    }
    // Kept up to date even when nothing is spoken: a character rubbed out has already left the
    // document and can be read only from this copy.
    previous_ = now;
}

void JournalTextView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (onCancel)
            onCancel();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Pasted or dropped text arrives as plain text only.
bool JournalTextView::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void JournalTextView::insertFromMimeData(const QMimeData* source) {
    if (source->hasText())
        insertPlainText(source->text());
}
