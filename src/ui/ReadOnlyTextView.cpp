#include "ui/ReadOnlyTextView.h"

#include <QKeyEvent>

void ReadOnlyTextView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Never a line break, even when the owner made the text editable.
        event->accept();
        if (onReturn)
            onReturn();
        return;
    case Qt::Key_Escape:
        // Kept here without an owner's action, so it never closes a dialog behind the owner's back.
        event->accept();
        if (onEscape)
            onEscape();
        return;
    default:
        QPlainTextEdit::keyPressEvent(event);
    }
}
