/*
 * Sets up wrapping and scrolling for a text view, brings a window to the front with the keyboard,
 * and ties a line edit to the typing echo.
 */
#include "ui/WordsUI.h"

#include "ui/TextPromptScreen.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

namespace WordsUI {

void embed(QPlainTextEdit* textView) {
    textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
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

void echoTyping(QLineEdit* field) {
    // filterTyped() is given the text as it was before the edit, so that text is kept in shared
    // storage which the connection's lambda holds and updates after each edit.
    auto previous = std::make_shared<std::string>(field->text().toStdString());
    QObject::connect(field, &QLineEdit::textEdited, field, [field, previous] {
        *previous = TextPromptScreen::filterTyped(
            *field, *previous, [](const std::string&) { return true; }, std::nullopt);
    });
}

} // namespace WordsUI
