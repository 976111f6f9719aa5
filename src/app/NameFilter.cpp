/*
 * Accepts a space, apostrophe or hyphen directly, and otherwise requires UTF-8 code points that
 * begin with a letter.
 */
#include "app/NameFilter.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

bool isNameCharacter(const std::string& character) {
    if (character == " " || character == "'" || character == "-")
        return true;
    std::int32_t i = 0;
    const auto length = static_cast<std::int32_t>(character.size());
    // A plain e followed by a combining accent passes, but the accent alone fails.
    bool first = true;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(character.data(), i, length, c);
        if (c < 0)
            return false;
        // An accent may follow its letter within the one character.
        const bool ok = first ? u_isalpha(c) : (u_isalpha(c) || (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0);
        if (!ok)
            return false;
        first = false;
    }
    // Still true for an empty string, which is therefore refused.
    return !first;
}
