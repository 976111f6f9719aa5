#include "typing/TypingKeys.h"

#include "data/Unicode.h"
#include "speech/CharacterNames.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace TypingKeys {

namespace {

UChar32 firstCodePoint(const std::string& s) {
    int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, static_cast<int32_t>(s.size()), c);
    return c;
}

bool commandHeld(const platform::KeyEvent& event) {
    return event.modifierFlags & (ModifierFlags::command | ModifierFlags::control);
}

} // namespace

std::optional<std::string> graded(const platform::KeyEvent& event) {
    if (commandHeld(event))
        return std::nullopt;
    const auto chars = CharacterNames::characters(event.characters);
    if (chars.size() != 1)
        return std::nullopt;
    const UChar32 c = firstCodePoint(chars.front());
    // Arrows, function keys, Home, End and the like report private-use characters.
    if (c < 0 || (c >= 0xF700 && c <= 0xF8FF))
        return std::nullopt;
    constexpr std::uint32_t typed = U_GC_L_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
    if (c == ' ' || (U_GET_GC_MASK(c) & typed))
        return chars.front();
    return std::nullopt;
}

std::optional<char> tutorCommand(const platform::KeyEvent& event) {
    if (!(event.modifierFlags & ModifierFlags::option) || commandHeld(event))
        return std::nullopt;
    const std::string base = Unicode::lower(event.charactersIgnoringModifiers);
    if (base.empty() || (base[0] != 'r' && base[0] != 's'))
        return std::nullopt;
    return base[0];
}

} // namespace TypingKeys
