#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class WordData;

// The program's own spell checker: offline, from the built-in spelling list,
// the built-in word lists and the user's personal words. It finds the words of
// a text, tells known from unknown ones and offers up to three known words
// one edit away (two for a word of up to 15 letters with none nearer),
// likeliest first: by how often such a slip is made, and everyday words
// before rare ones.
//
// Both choices were measured on a sample of the common misspellings that
// codespell lists (bench/spelling_bench.cpp): the first suggestion was the
// word meant 88 times in 100, against 72 when ranked by plain edit cost and
// 83 for Hunspell. Keep them.
//
// One checker belongs to one journal editor and is used by one thread at a
// time (the editor's background check, or the main thread).
class SpellChecker {
public:
    // A stretch of text in UTF-16 code units, as text views count.
    struct Range {
        std::int64_t location = 0;
        std::int64_t length = 0;
        bool operator==(const Range&) const = default;
    };

    // One misspelling.
    struct Problem {
        Range range;
        std::string word;                     // as found in the text
        std::vector<std::string> suggestions; // lower case, best first, at most three
        bool operator==(const Problem&) const = default;
    };

    struct Answer {
        bool valid = true;
        std::vector<std::string> suggestions;
    };

    struct Found {
        Range range;
        std::string word;
        // Straight after a digit: the end of "21st" or "5km", which is not checked.
        bool afterDigit = false;
    };

    // Called after every 200 words and once at the end; false stops the check.
    using Progress = std::function<bool(std::int64_t done, std::int64_t total)>;
    // Asked between words and inside the search for suggestions: true stops
    // the check at once, wherever it is.
    using Stop = std::function<bool()>;

    // The longest word of the large English dictionaries has 45 letters; with
    // a possessive or a contraction a real word stays within 50. Anything
    // longer is words run together or pasted data: it is reported without
    // suggestions, since the search for them grows with the square of the
    // length (a word of 80,000 letters would take days).
    static constexpr std::size_t maxWordLetters = 50;

    static constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz";
    // Used when the built-in rules give none.
    static const std::vector<std::string>& fallbackSuffixes();
    static const std::vector<std::string>& fallbackStems();

    // Reads the personal words; the vocabulary waits until it is first needed.
    // The built-in word data is the program's own unless another store is given.
    explicit SpellChecker(WordData* data = nullptr);

    // Case never matters, except for the abbreviations written with a capital ("Mr"), which
    // only checkWord accepts, and only as they are written.
    bool isKnown(std::string_view word);
    static bool isCheckable(std::string_view word);
    Answer checkWord(std::string_view word);
    // The same; none when `stop` ended the search for suggestions (nothing is kept then).
    std::optional<Answer> checkWord(std::string_view word, const Stop& stop);
    // Nothing for a word longer than maxWordLetters, or once `stop` says so.
    std::vector<std::string> suggest(std::string_view word, std::size_t limit = 3,
                                     const Stop& stop = nullptr);
    // Every text one edit away, with the cost of its cheapest edit:
    // swap two neighbours 0, drop one letter 1, change one 2, add one 3.
    static std::map<std::string, int> edits1(std::string_view word);
    static std::vector<Found> findWords(std::string_view text);
    // Every misspelling in text order; none when the progress callback or `stop` asked to stop.
    std::optional<std::vector<Problem>> check(std::string_view text, const Progress& progress = nullptr,
                                              const Stop& stop = nullptr);

    // Accepts the word for good; true when the personal word file was written.
    bool addPersonal(std::string_view word);
    // The replacement with the leading capital of the word it replaces.
    static std::string matchCase(std::string_view replacement, std::string_view like);

    std::string personalPath() const;
    const std::set<std::string>& personal() const { return personal_; }
    // What was wrong with the personal word file when it was read (which file
    // and why), or none. A file that could not be opened is never written.
    const std::optional<std::string>& personalProblem() const { return personalProblem_; }
    // The same sentence, the first time only: it is said once per checker.
    std::optional<std::string> takePersonalProblem();

private:
    std::set<std::string> loadPersonal();
    // Built on first use and kept.
    void vocabulary();
    bool inVocabulary(const std::string& word) const;
    void addToFilter(std::string_view word);

    // A word outside the common lists is less likely to be the one meant; in
    // the same units as the slips' weights (a swap is -1, a wrong letter -3).
    static constexpr double rareWeight = -2.0;
    // Two edits away only up to this many letters, since that search grows
    // with the square of the length; 15 keeps a check of a long entry quick
    // and still reaches the long words people most often misspell.
    static constexpr std::size_t maxSecondLevel = 15;
    // A Bloom filter over the vocabulary: two bits a word in 2^21.
    static constexpr std::uint64_t filterBits = std::uint64_t(1) << 21;
    static constexpr std::uint64_t filterMask = filterBits - 1;
    bool isPersonalOrVocabulary(const std::string& word) const;

    WordData* data_;
    std::unordered_map<std::string, Answer> cache_;
    std::optional<std::string> personalProblem_;
    bool personalTold_ = false;
    bool personalCanSave_ = true;
    std::set<std::string> personal_;

    // The vocabulary: the spelling list as stored, and the curated word lists lower-cased.
    bool vocabularyBuilt_ = false;
    std::shared_ptr<const std::unordered_set<std::string>> spelling_;
    std::unordered_set<std::string> curated_;
    std::vector<std::bitset<64>> filter_;
    std::unordered_set<std::string> common_;
    std::set<std::string> suffixes_;
    std::set<std::string> stems_;
    // Everyday abbreviations as usually written: "ok" in any case, "Mr" only so.
    std::set<std::string> abbreviations_;
};
