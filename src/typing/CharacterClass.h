#pragma once

#include <string_view>

// What kind of character a user-perceived character (UTF-8) starts with, by
// Unicode's general categories: the tutor's tests of letters, numbers and typed characters.
namespace CharacterClass {

// The first code point; -1 for an empty or broken text.
int firstCodePoint(std::string_view text);
bool isLetter(std::string_view text);
bool isUpperLetter(std::string_view text);
bool isNumber(std::string_view text);
// A letter, number, punctuation mark or symbol: what a key types, rather than controls.
bool isTyped(std::string_view text);
// What arrows, function keys, Home and End report instead of a character.
bool isFunctionKey(std::string_view text);
// White space, by Unicode's definition.
bool isWhite(std::string_view text);

} // namespace CharacterClass
