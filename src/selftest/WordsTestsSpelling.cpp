// The spell checker offline: known words, contractions, suggestions, ranges,
// stopping, personal words, the content filter, and the sheet's prompt.
#include "data/Paths.h"
#include "data/WordData.h"
#include "selftest/SelfTester.h"
#include "selftest/WordsTests.h"
#include "speech/ContentFilter.h"
#include "writing/SpellCheckSheet.h"
#include "writing/SpellChecker.h"

#include <algorithm>
#include <set>

namespace WordsTests {

namespace {

using Words = std::vector<std::string>;

// A check that was stopped and a check that found nothing both give an empty list here, so a
// caller that must tell them apart tests the optional itself.
Words problemWords(const std::optional<std::vector<SpellChecker::Problem>>& problems) {
    Words out;
    if (problems)
        for (const auto& p : *problems)
            out.push_back(p.word);
    return out;
}

// A first name the built-in spelling list holds, written as a name.
std::string knownName() {
    // The capital is made by ASCII arithmetic, so the candidates must start with a lower-case
    // letter: "anna" gives "A", and name + 1 skips the first character to add "nna".
    for (const char* name : {"anna", "maria", "john", "jack"})
        if (WordData::shared().isKnown(name))
            return std::string(1, static_cast<char>(name[0] - 'a' + 'A')) + (name + 1);
    return "Anna";
}

// The UTF-16 slice of a text.
std::string slice(const std::string& text, const SpellChecker::Range& range) {
    // Ranges count UTF-16 units while the text is stored as UTF-8 bytes, so both positions are
    // walked side by side: i in bytes, unit in UTF-16 units.
    std::string out;
    std::int64_t unit = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte alone tells the width, which holds only for well-formed UTF-8 read from a
        // character boundary.
        const std::size_t width = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        // The range is half open, and a character belongs to it when its first unit does: location
        // 7 and length 6 take units 7 to 12.
        if (unit >= range.location && unit < range.location + range.length)
            out += text.substr(i, width);
        // A four-byte character lies beyond U+FFFF and takes a surrogate pair, hence two units;
        // shorter ones take one.
        unit += width == 4 ? 2 : 1;
        i += width;
    }
    return out;
}

} // namespace

void spelling(SelfTester& t) {
    t.section("Spell checker (test_spell_checker.py)");
    // Set before the first checker is built, so the word accepted further down goes to the test's
    // scratch folder.
    Paths::overrideDataDir = t.scratch("words-spell");
    SpellChecker checker;
    const std::string name = knownName();
    const std::string paragraph =
        "Today I went to the park with my friend " + name +
        ". We played on the swings and slide for hours. The weather was beautiful and sunny. Afterwards we "
        "walked home together talking about school and our plans for the weekend ahead.";

    const auto clean = checker.check(paragraph);
    t.check("a correctly spelled paragraph has no errors", clean && clean->empty(),
            [&] { return SelfTester::plain(problemWords(checker.check(paragraph))); });
    // The known paragraph follows the two invented words, so the comparison also fails if a good
    // word is reported. The set drops order and repeats.
    const auto unknown = problemWords(checker.check("zzqqxw frobnicatorium " + paragraph));
    t.equal("unknown words are reported locally", std::set<std::string>(unknown.begin(), unknown.end()),
            std::set<std::string>{"zzqqxw", "frobnicatorium"});

    // Each sentence holds a form that a plain dictionary lookup could trip over: apostrophes
    // inside and after words, capitals, digits, ordinals and abbreviations.
    for (const std::string& sentence :
         {std::string("I don't know."), "It's " + name + "'s dog.",
          std::string("can't won't shouldn't they're we've I'd I'm o'clock"),
          std::string("The girls' bags are here."), std::string("NASA and the TVI met."),
          std::string("It cost $20 in 2026."),
          std::string("Mr and Mrs Brown met Dr Green on the 1st at 3pm, ok.")}) {
        const auto problems = checker.check(sentence);
        t.check("not flagged: " + sentence, problems && problems->empty(),
                [&] { return SelfTester::plain(problemWords(problems)); });
    }

    // The right word must come first, not merely appear. The slips differ in kind: "teh" swaps
    // neighbours, "sumer" lacks a letter, and "wot" is two edits away from "what".
    for (const auto& [wrong, right] : std::vector<std::pair<std::string, std::string>>{{"helllo", "hello"},
                                                                                       {"teh", "the"},
                                                                                       {"recieve", "receive"},
                                                                                       {"freind", "friend"},
                                                                                       {"becuase", "because"},
                                                                                       {"beleive", "believe"},
                                                                                       {"sumer", "summer"},
                                                                                       {"wot", "what"}}) {
        const auto answer = checker.checkWord(wrong);
        t.check(wrong + " is caught and " + right + " offered first",
                !answer.valid && !answer.suggestions.empty() && answer.suggestions.front() == right,
                [&] { return SelfTester::plain(answer.suggestions); });
    }

    // The line break and the repeated word matter: the two "teh" must be reported separately, at
    // units 27 and 42.
    const std::string text = "I said helllo to my friend\nteh cat sat on teh mat";
    const auto found = checker.check(text);
    // all_of is true for an empty list, so the list must be shown to hold something first.
    const bool sliced = found && !found->empty() &&
                        std::all_of(found->begin(), found->end(),
                                    [&](const auto& p) { return slice(text, p.range) == p.word; });
    t.check("positions slice back to the word", sliced);
    const auto words = problemWords(found);
    t.equal("both occurrences reported", std::count(words.begin(), words.end(), "teh"), std::ptrdiff_t(2));
    const auto dont = problemWords(checker.check("I don't know"));
    t.check("a contraction is never its stripped form",
            std::none_of(dont.begin(), dont.end(), [](const auto& w) { return w == "dont" || w == "don"; }));

    std::string long_;
    for (int i = 0; i < 300; ++i)
        long_ += (i ? " " : "") + std::string("hello world");
    bool called = false;
    // Returning false from the progress callback asks the check to stop. The result must then have
    // no value, rather than a partial list, and the flag proves that the callback ran.
    const auto stopped = checker.check(long_, [&](std::int64_t, std::int64_t) {
        called = true;
        return false;
    });
    t.check("a long check can be stopped", !stopped && called);

    const WordData& data = WordData::shared();
    // A set, because the lists may share words: each is checked once and the count in the label is
    // of distinct words.
    std::set<std::string> gameWords;
    for (const auto* list : {&data.common250, &data.easy, &data.medium, &data.hard})
        gameWords.insert(list->begin(), list->end());
    for (const auto& h : data.hangman)
        gameWords.insert(h.word);
    for (const auto& c : data.categories)
        gameWords.insert(c.words.begin(), c.words.end());
    Words rejected;
    for (const auto& w : gameWords)
        if (!checker.checkWord(w).valid)
            rejected.push_back(w);
    t.check("game words are never misspelled (" + std::to_string(gameWords.size()) + ")", rejected.empty(),
            [&] {
                // Only the first five are shown; the min keeps resize from padding a shorter list
                // with empty strings.
                rejected.resize(std::min<std::size_t>(5, rejected.size()));
                std::string out;
                for (const auto& w : rejected)
                    out += (out.empty() ? "" : ", ") + w;
                return out;
            });

    // Accepting a word proves something only if the list lacks it, so the first candidate not in
    // the list is taken.
    std::string stranger = "Zephyrine";
    for (const char* candidate : {"Zephyrine", "Xiomara", "Oluwaseun"}) {
        if (!WordData::shared().isValidWord(candidate)) {
            stranger = candidate;
            break;
        }
    }
    SpellChecker second;
    t.check(stranger + " is unknown at first", !second.isKnown(stranger));
    t.check("and can be accepted", second.addPersonal(stranger));
    // Built after the word was accepted through another checker, so it must find the word in what
    // that one left behind.
    SpellChecker third;
    t.check("personal words persist across sessions", third.isKnown(stranger));
    t.check("the bundled list is substantial", WordData::shared().spellingCount() > 100000);

    const auto blocked =
        std::find_if(data.wholeWordBlock.begin(), data.wholeWordBlock.end(), [](const auto& w) {
            return w.size() >= 4 &&
                   std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        });
    if (blocked != data.wholeWordBlock.end()) {
        std::string misspelled = *blocked;
        // The last letter always changes, "z" to "y" and others to "z", leaving the blocked word
        // one letter away and so a likely suggestion.
        misspelled.back() = misspelled.back() == 'z' ? 'y' : 'z';
        const auto suggestions = checker.suggest(misspelled);
        t.check("suggestions are content filtered",
                std::none_of(suggestions.begin(), suggestions.end(),
                             [](const auto& s) { return ContentFilter::containsProfanity(s); }));
    }

    // The first argument is the word returned, the second the one whose capitals it follows.
    t.equal("a leading capital is kept", SpellChecker::matchCase("the", "Teh"), std::string("The"));
    // The position passed in counts from zero, so 0 of 2 is spoken as "Word 1 of 2".
    t.equal("prompt with three suggestions", SpellCheckSheet::promptText(0, 2, "teh", {"the", "tea", "ten"}),
            std::string(
                "Word 1 of 2. teh. Suggestions: 1. the, 2. tea, 3. ten. Press 1, 2, or 3 to replace. N "
                "for next, P for previous, I to ignore, A to always accept this word, Return to finish."));
    // The full stop straight after "replace" is part of the match.
    t.check("prompt with one suggestion says only 1 (B7 bug 10)",
            SpellCheckSheet::promptText(0, 1, "x", {"y"}).find("Press 1 to replace.") != std::string::npos);
    t.check("prompt with none",
            SpellCheckSheet::promptText(0, 1, "x", {}).find("No suggestions.") != std::string::npos);
}

} // namespace WordsTests
