/*
 * Fits a text view into a layout and brings a window forward, keeping no state.
 */
#include "writing/WordsUI.h"

#include <QPlainTextEdit>

namespace WordsUI {

void embed(QPlainTextEdit* textView) {
    textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaks inside a word too long for the line, which could not be scrolled to without a
    // horizontal bar.
    textView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textView->setMinimumSize(0, 0);
    textView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void activate(QWidget* window) {
    if (!window)
        return;
    window->raise();
    window->activateWindow();
}

} // namespace WordsUI
