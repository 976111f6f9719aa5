/*
 * Sorts a UTF-8 text by its first code point alone, using ICU's character properties. The tests
 * share one decoding step, and a text that cannot be decoded fails them all, since its code point
 * comes back negative.
 */
#include "typing/CharacterClass.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace CharacterClass {

int firstCodePoint(std::string_view text) {
    if (text.empty())
        return -1;
    int32_t i = 0;
    UChar32 c = 0;
    // U8_NEXT stops at the given length and sets c to a negative value for an ill-formed sequence.
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
    return c;
}

bool isLetter(std::string_view text) {
    const UChar32 c = firstCodePoint(text);
    return c >= 0 && u_isalpha(c);
}

bool isUpperLetter(std::string_view text) {
    const UChar32 c = firstCodePoint(text);
    return c >= 0 && u_isupper(c);
}

bool isNumber(std::string_view text) {
    const UChar32 c = firstCodePoint(text);
    return c >= 0 && (U_GET_GC_MASK(c) & U_GC_N_MASK);
}

bool isTyped(std::string_view text) {
    const UChar32 c = firstCodePoint(text);
    constexpr std::uint32_t typed = U_GC_L_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
    return c >= 0 && (U_GET_GC_MASK(c) & typed);
}

bool isFunctionKey(std::string_view text) {
    const UChar32 c = firstCodePoint(text);
    // The range lies in the private use area, whose category is outside isTyped()'s mask, so no
    // text passes both tests.
    return c >= 0xF700 && c <= 0xF8FF;
}

bool isWhite(std::string_view text) {
    const UChar32 c = firstCodePoint(text);
    return c >= 0 && (u_isUWhiteSpace(c) || u_isspace(c));
}

} // namespace CharacterClass
