#pragma once

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// What the writing tools' text views share.
namespace WordsUI {

// Long lines wrap at the view's width and the text scrolls vertically only.
void embed(QPlainTextEdit* textView);

// Gives the keys back to a window once a sheet over it has closed. A desktop's
// window manager does this by itself; without one the keys would go nowhere.
void activate(QWidget* window);

// Every character typed into or rubbed out of the field is echoed with its
// sound, as in the program's other fields (a screen reader echoes by itself).
void echoTyping(QLineEdit* field);

} // namespace WordsUI
