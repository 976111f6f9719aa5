#include "writing/SpellChecker.h"

#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "data/Unicode.h"
#include "data/WordData.h"
#include "speech/ContentFilter.h"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace {

constexpr std::string_view rightQuote = "\u2019";

bool isASCIILetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Byte offsets of the code points of a text, with its length last.
std::vector<std::size_t> codePointStarts(std::string_view s) {
    std::vector<std::size_t> out;
    out.reserve(s.size() + 1);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    const auto length = static_cast<std::int32_t>(s.size());
    for (std::int32_t i = 0; i < length;) {
        out.push_back(static_cast<std::size_t>(i));
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        (void)c;
    }
    out.push_back(s.size());
    return out;
}

std::size_t codePointCount(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The user-perceived characters of a text, each told apart by its first code point.
std::vector<UChar32> graphemeHeads(std::string_view text) {
    std::vector<UChar32> out;
    if (Unicode::isASCII(text)) {
        for (char c : text)
            out.push_back(static_cast<unsigned char>(c));
        return out;
    }
    const icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> chars(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return out;
    chars->setText(s);
    for (int32_t start = chars->first(), end = chars->next(); end != icu::BreakIterator::DONE;
         start = end, end = chars->next())
        out.push_back(s.char32At(start));
    return out;
}

bool isVowel(std::string_view letter) {
    return letter.size() == 1 && std::string_view("aeiouy").find(letter[0]) != std::string_view::npos;
}

// How likely a slip of one edit is, as a log weight (0 is certain). Typing
// and spelling slips are mostly a missed or doubled letter, two letters
// swapped, or one vowel for another; any other wrong letter is rarer.
enum class Slip { swapped, extraDouble, extra, missedDouble, missed, vowel, wrong };

double weight(Slip slip) {
    switch (slip) {
    case Slip::swapped:
    case Slip::extraDouble:
    case Slip::missedDouble:
        return -1.0;
    case Slip::missed:
        return -1.5;
    case Slip::extra:
    case Slip::vowel:
        return -2.0;
    case Slip::wrong:
        return -3.0;
    }
    return -3.0;
}

// Calls visit(candidate, cost, slip) for every single edit of the word,
// duplicates and the word itself included. The cost is the edit's rank in
// edits1 (swap 0, delete 1, replace 2, insert 3); the slip is what the user
// would have done to type the word instead of the candidate. One buffer serves
// every candidate, so the second-level search allocates nothing for ordinary words.
template <class Visit>
void forEachEdit(std::string_view word, std::string& buffer, Visit&& visit) {
    const auto at = codePointStarts(word);
    const std::size_t n = at.size() - 1;
    const auto piece = [&](std::size_t i) { return word.substr(at[i], at[i + 1] - at[i]); };
    char letter[1];
    for (std::size_t i = 0; i <= n; ++i) {
        const std::string_view left = word.substr(0, at[i]);
        if (n - i >= 2) {
            buffer.assign(left);
            buffer.append(piece(i + 1));
            buffer.append(piece(i));
            buffer.append(word.substr(at[i + 2]));
            visit(buffer, 0, Slip::swapped);
        }
        if (i < n) {
            const std::string_view afterFirst = word.substr(at[i + 1]);
            const std::string_view dropped = piece(i);
            if (!left.empty() || !afterFirst.empty()) {
                const bool doubled =
                    (i > 0 && piece(i - 1) == dropped) || (i + 1 < n && piece(i + 1) == dropped);
                buffer.assign(left);
                buffer.append(afterFirst);
                visit(buffer, 1, doubled ? Slip::extraDouble : Slip::extra);
            }
            const bool vowel = isVowel(dropped);
            for (char x : SpellChecker::alphabet) {
                letter[0] = x;
                buffer.assign(left);
                buffer.push_back(x);
                buffer.append(afterFirst);
                visit(buffer, 2, vowel && isVowel({letter, 1}) ? Slip::vowel : Slip::wrong);
            }
        }
        const std::string_view right = word.substr(at[i]);
        for (char x : SpellChecker::alphabet) {
            letter[0] = x;
            const std::string_view added(letter, 1);
            const bool doubled = (i > 0 && piece(i - 1) == added) || (i < n && piece(i) == added);
            buffer.assign(left);
            buffer.push_back(x);
            buffer.append(right);
            visit(buffer, 3, doubled ? Slip::missedDouble : Slip::missed);
        }
    }
}

std::uint64_t hashOf(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : s)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h ^ (h >> 29);
}

std::string textOf(const nlohmann::json& element) {
    if (element.is_string())
        return element.get<std::string>();
    if (element.is_number() || element.is_boolean())
        return element.dump();
    return {};
}

std::string lowerWords(std::string_view word) {
    return Unicode::lower(word);
}

} // namespace

const std::vector<std::string>& SpellChecker::fallbackSuffixes() {
    static const std::vector<std::string> table{"s",  "t", "d",  "m",   "ll",    "ve",
                                                "re", "n", "em", "til", "clock", "er"};
    return table;
}

const std::vector<std::string>& SpellChecker::fallbackStems() {
    static const std::vector<std::string> table{"wo",  "sha",  "ai",  "o",   "y",   "ne", "t",
                                                "tis", "twas", "gon", "wan", "let", "c",  "e"};
    return table;
}

SpellChecker::SpellChecker(WordData* data)
    : data_(data ? data : &WordData::shared())
    , personal_(loadPersonal()) {}

std::string SpellChecker::personalPath() const {
    return Paths::file(Paths::personalWordsFile);
}

std::set<std::string> SpellChecker::loadPersonal() {
    std::set<std::string> out;
    const LoadResult result = SafeJSON::load(personalPath());
    personalProblem_ = result.error;
    personalCanSave_ = result.canSave;
    if (!result.value || !result.value->is_array())
        return out;
    for (const auto& element : *result.value) {
        std::string word = Unicode::trimSpaces(lowerWords(textOf(element)));
        if (!word.empty())
            out.insert(std::move(word));
    }
    return out;
}

void SpellChecker::vocabulary() {
    if (vocabularyBuilt_)
        return;
    vocabularyBuilt_ = true;
    WordData& data = *data_;
    // The first use may wait here for the background load of the spelling list.
    spelling_ = data.spellingWords();
    // Only the curated words the spelling list lacks need a set of their own.
    for (const auto& word : data.curated) {
        std::string w = lowerWords(word);
        if (!spelling_->contains(w))
            curated_.insert(std::move(w));
    }
    filter_.assign(filterBits / 64, {});
    for (const auto& word : *spelling_)
        addToFilter(word);
    for (const auto& word : curated_)
        addToFilter(word);
    for (const auto* list : {&data.common250, &data.easy, &data.medium})
        for (const auto& word : *list)
            common_.insert(lowerWords(word));
    if (!data.contractionSuffixes.empty())
        suffixes_ = data.contractionSuffixes;
    else
        suffixes_.insert(fallbackSuffixes().begin(), fallbackSuffixes().end());
    if (!data.contractionStems.empty())
        stems_ = data.contractionStems;
    else
        stems_.insert(fallbackStems().begin(), fallbackStems().end());
    abbreviations_ = data.abbreviations;
}

bool SpellChecker::inVocabulary(const std::string& word) const {
    // Almost every text the suggestions try is no word at all: the filter
    // turns those away without touching the large set.
    const std::uint64_t h = hashOf(word);
    if (!filter_[(h & filterMask) >> 6].test(h & 63) ||
        !filter_[((h >> 32) & filterMask) >> 6].test((h >> 32) & 63))
        return false;
    return spelling_->contains(word) || (!curated_.empty() && curated_.contains(word));
}

void SpellChecker::addToFilter(std::string_view word) {
    const std::uint64_t h = hashOf(word);
    filter_[(h & filterMask) >> 6].set(h & 63);
    filter_[((h >> 32) & filterMask) >> 6].set((h >> 32) & 63);
}

bool SpellChecker::isPersonalOrVocabulary(const std::string& word) const {
    return personal_.contains(word) || inVocabulary(word);
}

bool SpellChecker::isKnown(std::string_view word) {
    vocabulary();
    std::string w = lowerWords(word);
    // A lower-case abbreviation ("pm", "ok") is a word in any case; "Mr" is checked as written.
    if (isPersonalOrVocabulary(w) || abbreviations_.contains(w))
        return true;
    for (std::size_t at; (at = w.find(rightQuote)) != std::string::npos;)
        w.replace(at, rightQuote.size(), "'");
    const auto apostrophe = w.rfind('\'');
    if (apostrophe == std::string::npos)
        return false;
    const std::string stem = w.substr(0, apostrophe);
    const std::string suffix = w.substr(apostrophe + 1);
    // A trailing apostrophe, as in a plural possessive, is not part of the word.
    if (suffix.empty())
        return isKnown(stem);
    if (!suffixes_.contains(suffix))
        return false;
    if (isPersonalOrVocabulary(stem))
        return true;
    // "n't" after a known word: "don't", "wouldn't".
    if (suffix == "t" && !stem.empty() && stem.back() == 'n' &&
        isPersonalOrVocabulary(stem.substr(0, stem.size() - 1)))
        return true;
    return stems_.contains(stem);
}

bool SpellChecker::isCheckable(std::string_view word) {
    const auto heads = graphemeHeads(word);
    if (heads.size() < 2)
        return false;
    for (UChar32 c : heads)
        if (c != '\'' && c != 0x2019 && !u_isalpha(c))
            return false;
    bool hasLower = false;
    bool caseless = true;
    if (Unicode::isASCII(word)) {
        hasLower = std::any_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        caseless =
            !hasLower && std::none_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    } else {
        hasLower = word != Unicode::upper(word);
        caseless = !hasLower && word == Unicode::lower(word);
    }
    if (hasLower || caseless)
        return true;
    // Written all in capitals: short ones are abbreviations.
    return heads.size() > 5;
}

SpellChecker::Answer SpellChecker::checkWord(std::string_view word) {
    return *checkWord(word, nullptr);
}

std::optional<SpellChecker::Answer> SpellChecker::checkWord(std::string_view word, const Stop& stop) {
    const std::string trimmed = Unicode::trimSpaces(word);
    if (!isCheckable(trimmed))
        return Answer{};
    vocabulary();
    // "Mr" and "Dr" are words as written; the cache below knows words in lower case only.
    if (abbreviations_.contains(trimmed))
        return Answer{};
    std::string key = lowerWords(trimmed);
    if (auto it = cache_.find(key); it != cache_.end())
        return it->second;
    Answer answer;
    answer.valid = isKnown(key);
    if (!answer.valid)
        answer.suggestions = suggest(key, 3, stop);
    // Suggestions cut short are not the answer for good.
    if (stop && stop())
        return std::nullopt;
    cache_.emplace(std::move(key), answer);
    return answer;
}

std::map<std::string, int> SpellChecker::edits1(std::string_view word) {
    std::map<std::string, int> out;
    std::string buffer;
    forEachEdit(word, buffer, [&](const std::string& candidate, int cost, Slip) {
        if (candidate.empty())
            return;
        auto [it, added] = out.emplace(candidate, cost);
        if (!added && cost < it->second)
            it->second = cost;
    });
    out.erase(std::string(word));
    return out;
}

std::vector<std::string> SpellChecker::suggest(std::string_view word, std::size_t limit, const Stop& stop) {
    if (codePointCount(word) > maxWordLetters)
        return {};
    vocabulary();
    const std::string w = lowerWords(word);
    // Each known word within reach, with the likelihood of the likeliest slips that lead to it.
    std::unordered_map<std::string, double> kept;
    const auto keep = [&](const std::string& candidate, double likelihood) {
        auto [it, added] = kept.emplace(candidate, likelihood);
        if (!added && likelihood > it->second)
            it->second = likelihood;
    };
    std::string buffer;
    forEachEdit(w, buffer, [&](const std::string& candidate, int, Slip slip) {
        if (candidate != w && inVocabulary(candidate))
            keep(candidate, weight(slip));
    });

    // Two edits away, only when nothing is one edit away and the word is short:
    // the search grows with the square of the word's length.
    if (kept.empty() && codePointCount(w) <= maxSecondLevel) {
        std::unordered_map<std::string, double> first;
        forEachEdit(w, buffer, [&](const std::string& candidate, int, Slip slip) {
            if (candidate.empty() || candidate == w)
                return;
            auto [it, added] = first.emplace(candidate, weight(slip));
            if (!added && weight(slip) > it->second)
                it->second = weight(slip);
        });
        std::string inner;
        for (const auto& [candidate, likelihood] : first) {
            if (stop && stop())
                return {};
            const double base = likelihood;
            forEachEdit(candidate, inner, [&](const std::string& second, int, Slip slip) {
                if (!second.empty() && second != w && inVocabulary(second))
                    keep(second, base + weight(slip));
            });
        }
    }

    struct Ranked {
        std::string word;
        double score;
        bool common;
        bool sameStart;
        std::size_t lengthGap;
    };
    const std::size_t length = codePointCount(w);
    const auto starts = codePointStarts(w);
    const std::string_view start = std::string_view(w).substr(0, starts.size() > 1 ? starts[1] : 0);
    std::vector<Ranked> ranked;
    ranked.reserve(kept.size());
    for (auto& [candidate, likelihood] : kept) {
        const std::size_t l = codePointCount(candidate);
        const bool common = common_.contains(candidate);
        // The everyday words are the likelier ones to have been meant.
        ranked.push_back({candidate, likelihood + (common ? 0.0 : rareWeight), common,
                          !start.empty() && candidate.starts_with(start),
                          l > length ? l - length : length - l});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.common != b.common)
            return a.common;
        if (a.sameStart != b.sameStart)
            return a.sameStart;
        if (a.lengthGap != b.lengthGap)
            return a.lengthGap < b.lengthGap;
        return a.word < b.word;
    });
    std::vector<std::string> out;
    // "mr" is most likely "Mr" without its capital, and "wot" is "what", which no single edit reaches.
    for (const auto& a : abbreviations_)
        if (out.size() < limit && a != w && lowerWords(a) == w)
            out.push_back(a);
    if (const auto meant = data_->misspellings.find(w);
        meant != data_->misspellings.end() && out.size() < limit && inVocabulary(meant->second))
        out.push_back(meant->second);
    for (auto& r : ranked) {
        if (out.size() >= limit)
            break;
        if (std::find(out.begin(), out.end(), r.word) != out.end())
            continue;
        if (!ContentFilter::containsProfanity(r.word))
            out.push_back(std::move(r.word));
    }
    return out;
}

std::vector<SpellChecker::Found> SpellChecker::findWords(std::string_view text) {
    std::vector<Found> out;
    std::int64_t unit = 0; // UTF-16 position of text[i]
    const std::size_t size = text.size();
    const auto apostropheAt = [&](std::size_t i) -> std::size_t {
        if (i < size && text[i] == '\'')
            return 1;
        if (text.substr(i, rightQuote.size()) == rightQuote)
            return rightQuote.size();
        return 0;
    };
    for (std::size_t i = 0; i < size;) {
        if (!isASCIILetter(text[i])) {
            const auto c = static_cast<unsigned char>(text[i]);
            const std::size_t width = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            unit += width == 4 ? 2 : 1;
            i += width;
            continue;
        }
        const std::size_t begin = i;
        const std::int64_t beginUnit = unit;
        while (true) {
            while (i < size && isASCIILetter(text[i])) {
                ++i;
                ++unit;
            }
            // An apostrophe joins two runs of letters; anywhere else it ends the word.
            const std::size_t quote = apostropheAt(i);
            if (quote == 0 || i + quote >= size || !isASCIILetter(text[i + quote]))
                break;
            i += quote;
            ++unit;
        }
        const bool afterDigit = begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9';
        out.push_back(
            {{beginUnit, unit - beginUnit}, std::string(text.substr(begin, i - begin)), afterDigit});
    }
    return out;
}

std::optional<std::vector<SpellChecker::Problem>>
SpellChecker::check(std::string_view text, const Progress& progress, const Stop& stop) {
    const auto found = findWords(text);
    const auto total = static_cast<std::int64_t>(found.size());
    std::vector<Problem> problems;
    std::int64_t done = 0;
    for (const auto& f : found) {
        if (stop && stop())
            return std::nullopt;
        // Words are letters and apostrophes only, so the checks of checkWord are all that is needed.
        // Letters straight after a number are its ending or its unit ("1st", "5km"), not a word.
        if (f.word.size() >= 2 && !f.afterDigit) {
            auto answer = checkWord(f.word, stop);
            if (!answer)
                return std::nullopt;
            if (!answer->valid)
                problems.push_back({f.range, f.word, std::move(answer->suggestions)});
        }
        ++done;
        if (done % 200 == 0 && progress && !progress(done, total))
            return std::nullopt;
    }
    if (progress)
        progress(total, total);
    return problems;
}

bool SpellChecker::addPersonal(std::string_view word) {
    std::string w = Unicode::trimSpaces(lowerWords(word));
    if (w.empty())
        return false;
    personal_.insert(w);
    cache_.erase(w);
    // A file that could not be read holds words of the user's: it is never replaced by this list.
    if (!personalCanSave_)
        return false;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& p : personal_)
        list.push_back(p);
    return SafeJSON::save(list, personalPath()).ok;
}

std::optional<std::string> SpellChecker::takePersonalProblem() {
    if (personalTold_)
        return std::nullopt;
    personalTold_ = true;
    return personalProblem_;
}

std::string SpellChecker::matchCase(std::string_view replacement, std::string_view like) {
    if (like.empty() || replacement.empty())
        return std::string(replacement);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(like.data());
    std::int32_t i = 0;
    UChar32 first = 0;
    U8_NEXT(bytes, i, static_cast<std::int32_t>(like.size()), first);
    if (first < 0 || !u_isupper(first))
        return std::string(replacement);
    const auto starts = codePointStarts(replacement);
    return Unicode::upper(replacement.substr(0, starts[1])) + std::string(replacement.substr(starts[1]));
}
