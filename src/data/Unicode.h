#pragma once

#include <string>
#include <string_view>
#include <vector>

// Unicode-aware text helpers for the stores: case mapping that is the same in
// every locale, and trimming by Unicode's space classes.
namespace Unicode {

// Every byte below 0x80: such text needs no trip through ICU.
bool isASCII(std::string_view text);

std::string lower(std::string_view text);
std::string upper(std::string_view text);

// Without spaces and tabs (no line breaks) at both ends.
std::string trimSpaces(std::string_view text);
// Without any white space or line break at both ends.
std::string trimWhitespace(std::string_view text);

// In canonical composed form (NFC), so "e" with a combining accent and the
// one-character "é" compare equal.
std::string nfc(std::string_view text);

// One user-perceived character that is a letter of any script: a letter,
// possibly with combining accents.
bool isLetter(std::string_view character);

// The user-perceived characters (grapheme clusters) of a text, in order: a
// letter with a combining accent is one, and so is CR LF.
std::vector<std::string> characters(std::string_view text);

// The UTF-8 bytes of one code point, appended.
void appendUTF8(std::string& out, char32_t c);

// Each letter upper-cased when it starts the text or follows a character that
// is not a letter, lower-cased when it follows a letter.
std::string titleCase(std::string_view text);

} // namespace Unicode
