#pragma once

#include <set>
#include <string>
#include <string_view>

// A typed answer counts as the target word when it differs only by case,
// surrounding white space or the other national (US or UK) spelling.
namespace Spelling {

// The accepted spellings of a word, trimmed and lower-cased.
std::set<std::string> variants(std::string_view word);
bool matches(std::string_view typed, std::string_view target);

} // namespace Spelling
