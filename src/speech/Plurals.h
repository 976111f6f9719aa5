#pragma once

#include <string>
#include <string_view>
#include <vector>

// English plurals of a lower-case noun (a to z), by the rules of the language: the
// irregular nouns (mouse, mice), the nouns that stay the same (sheep), -es after a
// hissing sound, -ies after a consonant and y, -ves for the nouns that take it, and
// both forms where both are in use (mangoes, mangos). Where a rule cannot tell (an -o
// or -man noun it does not know) it gives every candidate, so a caller asks a word
// list which of them is a word.
namespace Plurals {

std::vector<std::string> of(std::string_view noun);

} // namespace Plurals
