#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The one test that keeps offensive words out of games, dictionary answers,
// synonym lists and spelling suggestions. Safe to call from any thread.
namespace ContentFilter {

inline constexpr std::string_view gameRefusal = "That word is not allowed in Tarvelo. Try another word.";

// Reads the learned-word file once, then answers as isBlockedWord.
bool isInappropriate(std::string_view text);
bool isBlockedWord(std::string_view text);
// Whether any word of the text is blocked: on the whole-word list, learned,
// or holding an entry of the substring list; compounds are tested piece by piece.
bool containsProfanity(std::string_view text);
std::vector<std::string> cleanItems(const std::vector<std::string>& items);
const std::string& inappropriateResponse();

// A copy of the learned set.
std::set<std::string> learned();
// Adds single words to the learned set in memory only; returns how many were new.
std::int64_t learnBlockedWords(const std::vector<std::string>& words);
void forgetLearnedWords();

// Whether a (trimmed, lower-cased) text is exactly one word of letters,
// apostrophes and hyphens.
bool isSingleWord(std::string_view text);

} // namespace ContentFilter
