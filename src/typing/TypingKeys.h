#pragma once

#include "platform/KeyEvent.h"

#include <optional>
#include <string>

// Two readings of a key press that the typing screens share.
namespace TypingKeys {

// The character a key press types, for grading: none with Control or Super
// held, for a dead key, for keys that type no character (arrows, function
// keys, Return, Tab, Escape, Backspace). AltGr and Shift are allowed, so a
// hash typed with AltGr is graded as a hash.
std::optional<std::string> graded(const platform::KeyEvent& event);

// Alt+R ('r', repeat) and Alt+S ('s', spell), whatever the layout types with
// those keys; Shift does not matter, Control or Super makes it no command.
std::optional<char> tutorCommand(const platform::KeyEvent& event);

} // namespace TypingKeys
