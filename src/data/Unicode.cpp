/*
 * Carries UTF-8 text into ICU's UTF-16 strings, works on it there and converts the result back;
 * lower, nfc and characters take a shortcut for pure ASCII. No function keeps state between calls.
 * Indexes into an ICU string count UTF-16 units, so the loops step with moveIndex32 or a break
 * iterator, which do not split a surrogate pair. Bytes that are not valid UTF-8 turn into U+FFFD
 * on the way in. When ICU reports an error, nfc and titleCase return their input unchanged.
 */
#include "data/Unicode.h"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace Unicode {

namespace {

icu::UnicodeString fromUTF8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The space separator class includes the no-break space (U+00A0). A tab is a control character, so
// it has to be named; line breaks match neither test.
bool isSpaceOrTab(UChar32 c) {
    return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR;
}

template <class Pred>
std::string trim(std::string_view text, Pred drop) {
    // Both ends close in on what is kept. Text made only of dropped characters leaves start equal
    // to end after the first loop, so the second does not run and the result is empty.
    const icu::UnicodeString s = fromUTF8(text);
    int32_t start = 0;
    int32_t end = s.length();
    while (start < end && drop(s.char32At(start)))
        start = s.moveIndex32(start, 1);
    while (end > start) {
        // end is exclusive, so the code point to test is the one before it; end moves only once
        // that one is to be dropped.
        const int32_t before = s.moveIndex32(end, -1);
        if (!drop(s.char32At(before)))
            break;
        end = before;
    }
    return toUTF8(s.tempSubStringBetween(start, end));
}

} // namespace

bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string lower(std::string_view text) {
    // Most words are plain ASCII: lower-case them without going through ICU.
    if (isASCII(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    // The root locale maps "I" to "i" even on a machine set to Turkish.
    return toUTF8(fromUTF8(text).toLower(icu::Locale::getRoot()));
}

std::string upper(std::string_view text) {
    // Full case mapping may lengthen the text: "straße" becomes "STRASSE".
    return toUTF8(fromUTF8(text).toUpper(icu::Locale::getRoot()));
}

std::string trimSpaces(std::string_view text) {
    return trim(text, isSpaceOrTab);
}

std::string trimWhitespace(std::string_view text) {
    return trim(text, [](UChar32 c) { return u_isUWhiteSpace(c) != 0; });
}

std::string nfc(std::string_view text) {
    // ASCII has nothing to compose, so it is already in NFC.
    if (isASCII(text))
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance, so it must not be deleted here.
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::string(text);
    const icu::UnicodeString composed = normalizer->normalize(fromUTF8(text), status);
    return U_FAILURE(status) ? std::string(text) : toUTF8(composed);
}

bool isLetter(std::string_view character) {
    const icu::UnicodeString text = fromUTF8(character);
    if (text.isEmpty() || !u_isalpha(text.char32At(0)))
        return false;
    // Whatever follows the first code point must be a mark: "e" plus U+0301 passes, "ab" fails at
    // "b".
    for (int32_t i = text.moveIndex32(0, 1); i < text.length(); i = text.moveIndex32(i, 1))
        if (!(U_GET_GC_MASK(text.char32At(i)) & U_GC_M_MASK))
            return false;
    return true;
}

std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> out;
    if (isASCII(text)) {
        // Plain ASCII: every byte is one character, except CR LF, which stays together.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                out.emplace_back("\r\n");
                ++i;
            } else {
                out.emplace_back(1, text[i]);
            }
        }
        return out;
    }
    const icu::UnicodeString s = fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) {
        // Without break rules, fall back to code points rather than lose the text.
        for (int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1))
            out.push_back(toUTF8(icu::UnicodeString(s.char32At(i))));
        return out;
    }
    // The iterator keeps a reference to s, so s must stay alive and unchanged until the loop ends.
    it->setText(s);
    for (int32_t start = it->first(), end = it->next(); end != icu::BreakIterator::DONE;
         start = end, end = it->next())
        out.push_back(toUTF8(s.tempSubStringBetween(start, end)));
    return out;
}

// The size of c picks one to four bytes; the first byte marks the length and each later one
// carries six bits. U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2
// 82 AC.
void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string titleCase(std::string_view text) {
    const icu::UnicodeString s = fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> chars(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return std::string(text);
    chars->setText(s);
    // A user-perceived character counts as a letter by its first code point.
    icu::UnicodeString out;
    bool afterLetter = false;
    int32_t start = chars->first();
    // Stepping by whole characters keeps a combining accent with its letter, so the accent does
    // not end a run of letters. "o'neil sMITH" becomes "O'Neil Smith": the apostrophe and the
    // space each reset afterLetter.
    for (int32_t end = chars->next(); end != icu::BreakIterator::DONE; start = end, end = chars->next()) {
        icu::UnicodeString piece(s, start, end - start);
        const bool letter = u_isalpha(piece.char32At(0)) != 0;
        if (letter) {
            if (afterLetter)
                piece.toLower(icu::Locale::getRoot());
            else
                piece.toUpper(icu::Locale::getRoot());
        }
        out += piece;
        afterLetter = letter;
    }
    return toUTF8(out);
}

} // namespace Unicode
