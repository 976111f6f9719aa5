#pragma once

#include <string>
#include <string_view>

// Unicode-aware text helpers for the stores: case mapping that is the same in
// every locale, and trimming by Unicode's space classes.
namespace Unicode {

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

// Each letter upper-cased when it starts the text or follows a character that
// is not a letter, lower-cased when it follows a letter.
std::string titleCase(std::string_view text);

} // namespace Unicode
