#pragma once

#include "typing/ScreenReaderKeyEcho.h"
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
    // The key placed on the layout, by its name, without the modifiers held; none without a name.
    static std::optional<std::string> placed(const KeyPress& press);
    // The kind of key the screen reader's key echo sorts a press into.
    static ScreenReaderKeyEcho::Key echoKind(const KeyPress& press);
    // A spoken line without the key's name (its first sentence), for when the
    // screen reader has just said the name itself; the whole line when nothing else is in it.
    static std::string afterName(const std::string& line);
    // The spoken line for a modifier change, or none when nothing is said (a key let go).
    std::optional<std::string> describeFlags(const platform::KeyEvent& event);

    bool capturesAllKeys() const override { return true; }
    void announceArrival(bool first) override;
    void rawKeyDown(const KeyPress& press) override;
    void rawFlagsChanged(const platform::KeyEvent& event) override;
    void cancel() override;

    // The screen reader's key echo, read again at each arrival.
    ScreenReaderKeyEcho echo;

private:
    void show(const std::string& line);
    void leave();
    // Whether the screen reader names keys of this kind as they are pressed.
    bool echoed(ScreenReaderKeyEcho::Key kind) const;

    // Caps Lock's state, followed press by press and read again when the key is let go.
    bool capsOn_ = false;
};
