/*
 * Decides whether text holds a blocked word. containsProfanity() lower-cases the text, picks out
 * its words with a regular expression and tests each against the word data's whole-word and
 * substring lists and a learned set kept in memory. The other checks build on it. LearnedFilter
 * fills the learned set through learnBlockedWords(), and containsProfanity() makes sure that has
 * happened before it tests anything.
 */
#include "speech/ContentFilter.h"

#include "data/Unicode.h"
#include "data/WordData.h"
#include "speech/LearnedFilter.h"

#include <memory>
#include <mutex>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace ContentFilter {

namespace {

// Guards learnedStore(). LearnedFilter calls in here while holding its own lock, so nothing may
// call LearnedFilter with this one held, or two threads could wait on each other.
std::mutex learnedLock;
std::set<std::string>& learnedStore() {
    static std::set<std::string> store;
    return store;
}

// Compiled once; a pattern is safe to share between threads, matchers are not.
const icu::RegexPattern* compile(const char* pattern, uint32_t flags) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse;
    icu::RegexPattern* p =
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), flags, parse, status);
    return U_SUCCESS(status) ? p : nullptr;
}

const icu::RegexPattern* wordRE() {
    static const std::unique_ptr<const icu::RegexPattern> p(
        compile(R"([a-z]+(?:['\-][a-z]+)*)", UREGEX_CASE_INSENSITIVE));
    return p.get();
}

// Takes lower case only, so callers lower the text first: "well-known" fits, while "Well-known",
// "-known" and "two words" do not.
const icu::RegexPattern* tokenRE() {
    static const std::unique_ptr<const icu::RegexPattern> p(compile(R"(^[a-z]+(?:['\-][a-z]+)*$)", 0));
    return p.get();
}

icu::UnicodeString fromUTF8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

bool isLearned(const std::string& w) {
    std::lock_guard lock(learnedLock);
    return learnedStore().count(w) > 0;
}

bool blockedAsIs(const std::string& w) {
    const WordData& data = WordData::shared();
    if (data.wholeWordBlock.count(w) || isLearned(w))
        return true;
    for (const auto& entry : data.substringBlock) {
        // An empty entry would refuse every word there is.
        if (!entry.empty() && w.find(entry) != std::string::npos)
            return true;
    }
    return false;
}

bool blocked(const std::string& w) {
    if (blockedAsIs(w))
        return true;
    // The whole word was tested first because a list entry may itself hold a hyphen or apostrophe.
    // Now each piece is tested alone: "ab-cd'ef" gives "ab", "cd" and "ef".
    if (w.find_first_of("'-") == std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= w.size()) {
        // After the last separator the search finds nothing, so the piece ends at the word's end
        // and the next start lies past it, which ends the loop.
        const std::size_t end = std::min(w.find_first_of("'-", start), w.size());
        if (end > start && blockedAsIs(w.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

bool isSingleWord(std::string_view text) {
    const icu::RegexPattern* pattern = tokenRE();
    if (!pattern || text.empty())
        return false;
    const icu::UnicodeString s = fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(s, status));
    return U_SUCCESS(status) && m->matches(status) && U_SUCCESS(status);
}

bool containsProfanity(std::string_view text) {
    LearnedFilter::shared().ensureLoaded();
    const icu::RegexPattern* pattern = wordRE();
    if (!pattern)
        return false;
    // The matcher reads this string in place, so it must outlive the matcher. Lowering matters
    // because the lists are compared letter for letter.
    const icu::UnicodeString lowered = fromUTF8(Unicode::lower(text));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(lowered, status));
    if (U_FAILURE(status))
        return false;
    while (m->find(status) && U_SUCCESS(status)) {
        std::string word;
        m->group(status).toUTF8String(word);
        if (blocked(word))
            return true;
    }
    return false;
}

bool isBlockedWord(std::string_view text) {
    const std::string trimmed = Unicode::trimWhitespace(text);
    return !trimmed.empty() && containsProfanity(trimmed);
}

bool isInappropriate(std::string_view text) {
    LearnedFilter::shared().ensureLoaded();
    return isBlockedWord(text);
}

std::vector<std::string> cleanItems(const std::vector<std::string>& items) {
    std::vector<std::string> out;
    for (const auto& item : items)
        if (!containsProfanity(item))
            out.push_back(item);
    return out;
}

const std::string& inappropriateResponse() {
    return WordData::shared().inappropriateResponse;
}

std::set<std::string> learned() {
    std::lock_guard lock(learnedLock);
    return learnedStore();
}

// Words are trimmed and lowered before they are counted, so "Abc" and " abc " add one at most.
// Blank entries and phrases are skipped.
std::int64_t learnBlockedWords(const std::vector<std::string>& words) {
    std::int64_t added = 0;
    for (const auto& word : words) {
        const std::string w = Unicode::lower(Unicode::trimWhitespace(word));
        if (w.empty() || !isSingleWord(w))
            continue;
        std::lock_guard lock(learnedLock);
        if (learnedStore().insert(w).second)
            ++added;
    }
    return added;
}

void forgetLearnedWords() {
    std::lock_guard lock(learnedLock);
    learnedStore().clear();
}

} // namespace ContentFilter
