/*
 * Sorts a key event into a character to grade or a tutor command, with no state kept between
 * calls. Both readings turn away events with the command or control flag; grading then looks at
 * the characters typed, while commands look at the key without its modifiers.
 */
#include "typing/TypingKeys.h"

#include "data/Unicode.h"
#include "speech/CharacterNames.h"
#include "typing/CharacterClass.h"

namespace TypingKeys {

namespace {

bool commandHeld(const platform::KeyEvent& event) {
    return event.modifierFlags & (ModifierFlags::command | ModifierFlags::control);
}

} // namespace

std::optional<std::string> graded(const platform::KeyEvent& event) {
    if (commandHeld(event))
        return std::nullopt;
    // A dead key gives no characters and fails this count, as does a key that yields several at
    // once.
    const auto chars = CharacterNames::characters(event.characters);
    if (chars.size() != 1)
        return std::nullopt;
    const std::string& ch = chars.front();
    // Arrows, function keys, Home, End and the like report private-use characters.
    if (CharacterClass::isFunctionKey(ch))
        return std::nullopt;
    if (ch == " " || CharacterClass::isTyped(ch))
        return ch;
    return std::nullopt;
}

std::optional<char> tutorCommand(const platform::KeyEvent& event) {
    if (!(event.modifierFlags & ModifierFlags::option) || commandHeld(event))
        return std::nullopt;
    // Lowering makes Alt+Shift+R, which arrives as "R", match 'r'. Comparing one byte is enough,
    // since a non-ASCII letter in UTF-8 never starts with an ASCII byte.
    const std::string base = Unicode::lower(event.charactersIgnoringModifiers);
    if (base.empty() || (base[0] != 'r' && base[0] != 's'))
        return std::nullopt;
    return base[0];
}

} // namespace TypingKeys
