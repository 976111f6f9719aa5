#pragma once

#include "typing/TypingBoardScreen.h"

#include <optional>
#include <string>

// The key finder: while it is on top every key pressed is named and placed
// on the keyboard layout in use, with the finger that types it, and every
// modifier is named as it goes down. It captures all keys, so nothing the user
// presses runs a command but Control+Q, which quits; a plain Escape leaves.
class KeyboardFeedbackScreen : public TypingBoardScreen {
public:
    KeyboardFeedbackScreen();

    // The screen reader's own keys are named only while one runs.
    static std::string intro(bool screenReaderRunning);
    static constexpr const char* againLine = "Keyboard feedback. Press any key. Escape leaves.";

    // The key's name: a function key, a named key, the character typed, the
    // key's plain character, or the character a dead key stands for.
    static std::optional<std::string> keyName(const KeyPress& press);
    static std::string describe(const KeyPress& press);
    // The spoken line for a modifier change, or none when nothing is said (a key let go).
    std::optional<std::string> describeFlags(const platform::KeyEvent& event);

    bool capturesAllKeys() const override { return true; }
    void announceArrival(bool first) override;
    void rawKeyDown(const KeyPress& press) override;
    void rawFlagsChanged(const platform::KeyEvent& event) override;
    void cancel() override;

private:
    void show(const std::string& line);
    void leave();

    // Caps Lock's state, followed press by press and read again when the key is let go.
    bool capsOn_ = false;
};
