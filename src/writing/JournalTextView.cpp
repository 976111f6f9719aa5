#include "writing/JournalTextView.h"

#include "writing/WordsUI.h"

#include <QKeyEvent>
#include <QMimeData>

JournalTextView::JournalTextView(QWidget* parent)
    : QPlainTextEdit(parent) {
    setUndoRedoEnabled(true);
    setTabChangesFocus(true);
    WordsUI::embed(this);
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
