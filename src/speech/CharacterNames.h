#pragma once

#include "data/Unicode.h"

#include <string>
#include <string_view>
#include <vector>

// How single characters, spelled words and typing exercises are spoken. A
// "character" is one user-perceived character, given as UTF-8 text.
namespace CharacterNames {

// The spoken name of a text's one character; a longer (or empty) text comes back unchanged.
std::string speak(std::string_view text);
std::string speak(char32_t character);
// What keyboard echo says: letters exactly as typed, anything else by name.
std::string echoName(std::string_view character);
std::string spell(std::string_view text);
std::string spellSlowly(std::string_view text);
// A word said and then spelled as the spell key spells it ("cat, spelled C,, A,, T"): two
// words that sound alike are only told apart by their letters.
std::string sayAndSpell(std::string_view word);
// Runs of ASCII letters, runs of ASCII digits, and every other character alone.
std::vector<std::string> tokenize(std::string_view text);
// A typing exercise as it is read out: known words whole, everything else spelled or named.
std::string describe(std::string_view text);

// The user-perceived characters of a text, in order.
using Unicode::characters;
// Forgets the known words so that the next description reads them again; for tests
// that change the word data.
void resetSpokenWords();

} // namespace CharacterNames
