/*
 * Runs the owner's callback on unmodified Escape and leaves other keys to QLineEdit.
 */
#include "ui/PromptField.h"

#include <QKeyEvent>

PromptField::PromptField(QWidget* parent)
    : QLineEdit(parent) {}

void PromptField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (onCancel)
            onCancel();
        // Accepted even with no callback set, so Escape never reaches the parent.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
