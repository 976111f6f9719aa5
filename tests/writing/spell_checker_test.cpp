#include "ScratchDir.h"
#include "data/SafeJSON.h"
#include "data/WordData.h"
#include "writing/SpellCheckRun.h"
#include "writing/SpellCheckSheet.h"
#include "writing/SpellChecker.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>

using Words = std::vector<std::string>;

namespace {

class SpellCheckerTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        static const bool loaded = [] {
            WordData::shared().loadSmall();
            WordData::shared().loadSpellingNow();
            return true;
        }();
        (void)loaded;
    }

    static Words words(const std::vector<SpellChecker::Found>& found) {
        Words out;
        for (const auto& f : found)
            out.push_back(f.word);
        return out;
    }
};

TEST_F(SpellCheckerTest, FindsWordsWithTheirUTF16Ranges) {
    const auto found =
        SpellChecker::findWords("caf\u00e9 well-known don\u2019t rock'n'roll 'quoted' \U0001F600x it's");
    EXPECT_EQ(words(found),
              (Words{"caf", "well", "known", "don\u2019t", "rock'n'roll", "quoted", "x", "it's"}));
    ASSERT_EQ(found.size(), 8u);
    EXPECT_EQ(found[1].range, (SpellChecker::Range{5, 4}));
    EXPECT_EQ(found[3].range, (SpellChecker::Range{16, 5})) << "the right quote is one unit";
    // The emoji is two UTF-16 units.
    EXPECT_EQ(found[6].range, (SpellChecker::Range{45, 1}));
}

TEST_F(SpellCheckerTest, WhichWordsAreChecked) {
    struct Case {
        const char* word;
        bool checkable;
    };
    for (const auto& c : std::vector<Case>{{"a", false},
                                           {"NASA", false},
                                           {"ABCDE", false},
                                           {"ABCDEF", true},
                                           {"Hello", true},
                                           {"don't", true},
                                           {"r2d2", false},
                                           {"caf\u00e9", true},
                                           {"\u65e5\u672c", true}})
        EXPECT_EQ(SpellChecker::isCheckable(c.word), c.checkable) << c.word;
}

TEST_F(SpellCheckerTest, ContractionsAndPossessives) {
    SpellChecker checker;
    for (const char* known : {"don't", "Don\u2019t", "o'clock", "girls'", "wouldn't", "ma'am"})
        EXPECT_TRUE(checker.isKnown(known)) << known;
    for (const char* unknown : {"dont'x", "zzqq's", "xyzzyn't", "qqq'"})
        EXPECT_FALSE(checker.isKnown(unknown)) << unknown;
}

TEST_F(SpellCheckerTest, EditsKeepTheirCheapestCostAndNeverTheWordItself) {
    const auto edits = SpellChecker::edits1("ab");
    EXPECT_FALSE(edits.contains("ab"));
    EXPECT_EQ(edits.at("ba"), 0);
    EXPECT_EQ(edits.at("a"), 1);
    EXPECT_EQ(edits.at("xb"), 2);
    EXPECT_EQ(edits.at("abc"), 3);
    // "aab" is an insert of "a" before or after the first letter: one entry, cost 3.
    EXPECT_EQ(edits.at("aab"), 3);
    EXPECT_FALSE(SpellChecker::edits1("a").contains(""));
}

TEST_F(SpellCheckerTest, SuggestionsRankAndStayWithinTheirLimit) {
    SpellChecker checker;
    EXPECT_EQ(checker.suggest("teh", 3).front(), "the");
    EXPECT_LE(checker.suggest("teh", 2).size(), 2u);
    EXPECT_TRUE(checker.suggest("teh", 0).empty());
    // Slips people make most rank first: a missed letter, a missed or extra double letter.
    EXPECT_EQ(checker.suggest("wich", 3).front(), "which");
    EXPECT_EQ(checker.suggest("tommorow", 3).front(), "tomorrow");
    EXPECT_EQ(checker.suggest("gauarenteed", 3).front(), "guaranteed") << "two edits away, eleven letters";
    // Nothing one edit away and more than fifteen letters: no second-level search.
    EXPECT_TRUE(checker.suggest("qzxqzxqzxqzxqzxqz", 3).empty());
    // A personal word is accepted but never suggested.
    ASSERT_TRUE(checker.addPersonal("zorbleflax"));
    EXPECT_TRUE(checker.isKnown("Zorbleflax"));
    for (const auto& s : checker.suggest("zorbleflx", 3))
        EXPECT_NE(s, "zorbleflax");
}

// Two choices made on measurement, to keep: suggestions are ranked by the
// slips people make rather than by plain edit cost, and reach two edits away
// for words of up to 15 letters. On a sample of codespell's common
// misspellings the first suggestion was then the word meant 88 times in 100,
// against 72 for plain edit cost and 83 for Hunspell.
TEST_F(SpellCheckerTest, RankedBySlipsAndTwoEditsAwayUpToFifteenLetters) {
    SpellChecker checker;
    const struct {
        const char* typed;
        const char* first;
        const char* why;
    } cases[] = {
        {"wich", "which", "a missed letter is likelier than a wrong one (with, wish)"},
        {"recieve", "receive", "two letters swapped"},
        {"goverment", "government", "a missed letter"},
        {"charactaristecs", "characteristics", "two wrong vowels in 15 letters are still reached"},
    };
    for (const auto& c : cases) {
        const auto suggestions = checker.suggest(c.typed, 3);
        ASSERT_FALSE(suggestions.empty()) << c.typed;
        EXPECT_EQ(suggestions.front(), c.first) << c.typed << ": " << c.why;
    }
    EXPECT_TRUE(checker.suggest("responsabilitees", 3).empty()) << "16 letters: no search two edits away";
}

TEST_F(SpellCheckerTest, EverydayAbbreviationsPassAndHiddenMisspellingsAreCaught) {
    SpellChecker checker;
    struct Case {
        const char* word;
        bool valid;
        const char* first; // the first suggestion of a word refused
    };
    const Case cases[] = {
        {"Mr", true, ""},       {"Mrs", true, ""},       {"Ms", true, ""},           {"Dr", true, ""},
        {"St", true, ""},       {"Jr", true, ""},        {"am", true, ""},           {"pm", true, ""},
        {"ok", true, ""},       {"Ok", true, ""},        {"PM", true, ""},           {"etc", true, ""},
        {"mr", false, "Mr"},    {"dr", false, "Dr"},     {"sumer", false, "summer"}, {"wen", false, "when"},
        {"wot", false, "what"}, {"cud", false, "could"}, {"dept", false, ""},        {"approx", false, ""},
        {"tues", false, ""},
    };
    for (const auto& c : cases) {
        const auto answer = checker.checkWord(c.word);
        EXPECT_EQ(answer.valid, c.valid) << c.word;
        if (*c.first) {
            ASSERT_FALSE(answer.suggestions.empty()) << c.word;
            EXPECT_EQ(answer.suggestions.front(), c.first) << c.word;
        }
    }
    // "Mr" as written is no reason to accept "mr" later, nor the other way round.
    EXPECT_FALSE(checker.checkWord("mr").valid);
    EXPECT_TRUE(checker.checkWord("Mr").valid);
}

TEST_F(SpellCheckerTest, TheEndingOfANumberIsNoWord) {
    SpellChecker checker;
    const auto problems = checker.check("On the 1st and 22nd of May I ran 5km at 3pm down Main St, not st.");
    ASSERT_TRUE(problems);
    std::vector<std::string> flagged;
    for (const auto& p : *problems)
        flagged.push_back(p.word);
    // Only the lower-case "st" standing alone is a slip.
    EXPECT_EQ(flagged, (Words{"st"}));
}

TEST_F(SpellCheckerTest, ProgressComesEvery200WordsAndAtTheEnd) {
    SpellChecker checker;
    std::string text;
    for (int i = 0; i < 450; ++i)
        text += "word ";
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    const auto problems = checker.check(text, [&](std::int64_t done, std::int64_t total) {
        calls.emplace_back(done, total);
        return true;
    });
    ASSERT_TRUE(problems);
    EXPECT_EQ(calls,
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{200, 450}, {400, 450}, {450, 450}}));
    calls.clear();
    checker.check("", [&](std::int64_t done, std::int64_t total) {
        calls.emplace_back(done, total);
        return false;
    });
    EXPECT_EQ(calls, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}}));
}

// Letters run together far beyond any real word are reported at once, with
// no search for suggestions; the prompt names the run instead of spelling it.
TEST_F(SpellCheckerTest, ARunLongerThanAnyWordIsReportedAtOnceWithoutSuggestions) {
    for (const std::size_t letters : {SpellChecker::maxWordLetters + 1, std::size_t(80000)}) {
        SpellChecker checker;
        const std::string run(letters, 'a');
        const auto start = std::chrono::steady_clock::now();
        const auto problems = checker.check("Hello " + run + " world");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << letters;
        ASSERT_TRUE(problems);
        ASSERT_EQ(problems->size(), 1u) << letters;
        EXPECT_EQ((*problems)[0].range, (SpellChecker::Range{6, static_cast<std::int64_t>(letters)}));
        EXPECT_TRUE((*problems)[0].suggestions.empty());
    }
    EXPECT_EQ(
        SpellCheckSheet::promptText(0, 1, std::string(80000, 'a'), {}),
        "Word 1 of 1. A run of 80000 letters with no space, beginning aaaaaaaaaaaa. No suggestions. N for "
        "next, P for previous, I to ignore, A to always accept this word, Return to finish.");
}

// Escape, or the program quitting, stops a check inside the search for one
// word's suggestions, not only between words; what was cut short is not kept
// as that word's answer.
TEST_F(SpellCheckerTest, AStopReachesTheSearchForSuggestions) {
    // No known word one edit away, so the wider search runs.
    const std::string word = "accomodte";
    SpellChecker checker;
    int asked = 0;
    // Yes from the second question on: before the word, inside its search, after it.
    const auto stopped = checker.check(word, nullptr, [&] { return ++asked > 1; });
    EXPECT_FALSE(stopped);
    EXPECT_EQ(asked, 3) << "the search for suggestions never asked";

    const auto whole = checker.check(word);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->size(), 1u);
    EXPECT_EQ((*whole)[0].suggestions, SpellChecker().suggest(word, 3));
}

TEST_F(SpellCheckerTest, PersonalWordsAreSortedLowerCaseAndPrivate) {
    SpellChecker checker;
    EXPECT_FALSE(checker.addPersonal(" \t "));
    EXPECT_TRUE(checker.addPersonal("  Zebulon\t"));
    EXPECT_TRUE(checker.addPersonal("aardvarkish"));
    const LoadResult file = SafeJSON::load(checker.personalPath());
    ASSERT_TRUE(file.value);
    EXPECT_EQ(*file.value, nlohmann::json({"aardvarkish", "zebulon"}));
    struct stat st {};
    ::stat(checker.personalPath().c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Any array is read: texts are lower-cased and trimmed, numbers become their digits.
    ScratchDir::write(checker.personalPath(), R"(["  MiXed ", 42, "", null, {"a": 1}, "mixed"])");
    SpellChecker reader;
    EXPECT_EQ(reader.personal(), (std::set<std::string>{"42", "mixed"}));
    ScratchDir::write(checker.personalPath(), R"({"not": "a list"})");
    EXPECT_TRUE(SpellChecker().personal().empty());
}

TEST_F(SpellCheckerTest, MatchCaseCopiesOnlyALeadingCapital) {
    EXPECT_EQ(SpellChecker::matchCase("the", "Teh"), "The");
    EXPECT_EQ(SpellChecker::matchCase("the", "teh"), "the");
    EXPECT_EQ(SpellChecker::matchCase("the", "TEH"), "The");
    EXPECT_EQ(SpellChecker::matchCase("\u00e9t\u00e9", "Ete"), "\u00c9t\u00e9");
    EXPECT_EQ(SpellChecker::matchCase("", "Teh"), "");
    EXPECT_EQ(SpellChecker::matchCase("the", ""), "the");
}

TEST(SpellCheckRunTest, QuartersAreSaidOnceAfterAQuietStart) {
    SpellCheckRun run;
    EXPECT_FALSE(run.progress(200, 800, 1.0)) << "quiet for the first second and a half";
    EXPECT_EQ(run.progress(400, 800, 2.0), "50 percent. Press Escape to stop.");
    EXPECT_FALSE(run.progress(200, 800, 2.5)) << "never falls back";
    EXPECT_FALSE(run.progress(400, 800, 2.6));
    EXPECT_EQ(run.progress(600, 800, 3.0), "75 percent. Press Escape to stop.");
    EXPECT_FALSE(run.progress(800, 800, 3.5)) << "the end says its result instead";
}

} // namespace
