#pragma once

#include <QPointer>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QDialog;
class QPlainTextEdit;
struct KeyPress;

// Check the Keyboard: a modal dialog that lists every key press reaching the
// program, as it arrives, and afterwards says which of the keys the program
// uses never arrived: keys the desktop, Orca or an input method took first.
// Nothing is played or saved while it runs.
class KeyboardCheckPanel {
public:
    // (key description, what the program uses it for), in the order they are asked for.
    static const std::vector<std::pair<std::string, std::string>>& wanted();

    // Shows the dialog and returns when it is closed, after speaking the outcome.
    void run();
    // "Shift A", "Alt H", "F9": the modifiers held, then the key's name.
    static std::string describe(const KeyPress& press);

    // The key handler that holds the keyboard while the dialog runs: true swallows the key.
    bool handle(const KeyPress& press);
    // The sentence said when the dialog closes.
    std::string outcome() const;

    QPointer<QDialog> dialog;
    QPlainTextEdit* log = nullptr;
    std::set<std::string> seen;
    bool escapedOnce = false;

private:
    void build();
    // Says the outcome, once.
    void tellOutcome();

    bool told = false;
};
