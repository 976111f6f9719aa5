#include "update/FeedbackTextView.h"

#include <QKeyEvent>

FeedbackTextView::FeedbackTextView(QWidget* parent)
    : QPlainTextEdit(parent) {
    // Tab moves on to the buttons: a message needs no tab characters, and the
    // keyboard is the only way out of the field.
    setTabChangesFocus(true);
}

void FeedbackTextView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (onCancel)
            onCancel();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
