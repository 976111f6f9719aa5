/*
 * Checks how characters and short texts are put into spoken words, and how typed words are
 * compared across American and British spelling. The fixture swaps tables inside the shared
 * WordData for tiny ones, so an expected name or word can be traced to an entry in SetUp, and puts
 * the old ones back after the test. The tests then call static functions of CharacterNames and
 * Spelling, which take no table as an argument.
 */
#include "data/WordData.h"
#include "speech/CharacterNames.h"
#include "speech/Spelling.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Small name tables and word lists in place of the built-in ones; put back afterwards.
class TextRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        WordData& data = WordData::shared();
        // Filled by position, so the order must match the fields of Saved. charNames and
        // digitNames have the same type, as do usToUK and ukToUS, so swapping either pair would
        // compile and then restore the wrong tables.
        saved = {data.charNames, data.digitNames, data.lessonVocabulary,
                 data.common250, data.usToUK,     data.ukToUS};
        data.charNames = {
            {"-", "hyphen"}, {"(", "open parenthesis"}, {"`", "backtick"},        {",", "comma"},
            {" ", "space"},  {".", "period"},           {"!", "exclamation mark"}};
        data.digitNames = {{"0", "zero"}, {"1", "one"}, {"2", "two"}, {"3", "three"}};
        data.lessonVocabulary = {"am", "the"};
        data.common250 = {"Cat", "dog"};
        data.usToUK = {{"color", "colour"}, {"gray", "grey"}};
        data.ukToUS = {{"colour", "color"}, {"grey", "gray"}};
        CharacterNames::resetSpokenWords();
    }

    void TearDown() override {
        WordData& data = WordData::shared();
        data.charNames = saved.charNames;
        data.digitNames = saved.digitNames;
        data.lessonVocabulary = saved.lessonVocabulary;
        data.common250 = saved.common250;
        data.usToUK = saved.usToUK;
        data.ukToUS = saved.ukToUS;
        CharacterNames::resetSpokenWords();
    }

    struct Saved {
        std::map<std::string, std::string> charNames, digitNames;
        std::set<std::string> lessonVocabulary;
        std::vector<std::string> common250;
        std::map<std::string, std::string> usToUK, ukToUS;
    } saved;
};

struct Case {
    std::string input;
    std::string want;
};

} // namespace

// A name from the tables wins; otherwise a lower-case letter comes back in upper case, and a
// letter that is already a capital gets the word "capital" in front. # has no entry in the
// fixture's table, so it is returned as it is.
TEST_F(TextRulesTest, NamesOfSingleCharacters) {
    for (const Case& c : std::vector<Case>{
             {"-", "hyphen"},
             {"(", "open parenthesis"},
             {"`", "backtick"},
             {"2", "two"},
             {"A", "capital A"},
             {"a", "A"},
             {"é", "É"},
             {"Ж", "capital Ж"},
             {"ß", "SS"},
             {"e\u0301", "E\u0301"}, // one user-perceived character made of two code points
             {"#", "#"},
             {"ab", "ab"}, // more than one character comes back unchanged
             {"", ""},
         })
        EXPECT_EQ(CharacterNames::speak(c.input), c.want) << c.input;
    EXPECT_EQ(CharacterNames::speak(U'A'), "capital A");
}

// Unlike speak, the echo neither raises a small letter nor says "capital". 7 stays a digit because
// SetUp names only 0 to 3, and line breaks are named although charNames has no entry for them.
TEST_F(TextRulesTest, EchoSaysLettersAsTyped) {
    for (const Case& c : std::vector<Case>{{"A", "A"},
                                           {"a", "a"},
                                           {",", "comma"},
                                           {"\n", "new line"},
                                           {"\r", "new line"},
                                           {"7", "7"},
                                           {"1", "one"}})
        EXPECT_EQ(CharacterNames::echoName(c.input), c.want) << c.input;
}

TEST_F(TextRulesTest, Spelling) {
    EXPECT_EQ(CharacterNames::spell("Ab"), "capital A, B");
    EXPECT_EQ(CharacterNames::spellSlowly("Ab"), "capital A,, B");
    EXPECT_EQ(CharacterNames::spellSlowly("ab"), "A,, B");
    EXPECT_EQ(CharacterNames::spell("a-1"), "A, hyphen, one");
    EXPECT_EQ(CharacterNames::spell(""), "");
}

// Runs of plain letters and runs of digits each form one token; a space, a mark or an accented
// letter stands alone, which splits "caféx" into three.
TEST_F(TextRulesTest, Tokens) {
    using Tokens = std::vector<std::string>;
    EXPECT_EQ(CharacterNames::tokenize("x2y"), (Tokens{"x", "2", "y"}));
    EXPECT_EQ(CharacterNames::tokenize("ab12 cd!"), (Tokens{"ab", "12", " ", "cd", "!"}));
    EXPECT_EQ(CharacterNames::tokenize("caféx"), (Tokens{"caf", "é", "x"}));
    EXPECT_EQ(CharacterNames::tokenize("a\nb"), (Tokens{"a", "\n", "b"}));
    EXPECT_EQ(CharacterNames::tokenize(""), Tokens{});
}

TEST_F(TextRulesTest, ExerciseDescriptions) {
    for (const Case& c : std::vector<Case>{
             {"I am", "capital I, am"},
             {"zq am", "Z, Q, space, am"},
             {" cat", "space, cat"},
             {"cat ", "cat, space"},
             {"cat  cat", "cat, space, space, cat"},
             {"a cat,", "A, cat, comma"},
             {"Cat dog", "capital C, cat, dog"},
             {"CAT", "capital C, capital A, capital T"},
             {"cAt", "C, capital A, T"},
             {"am 12", "am, space, one, two"},
             {"dog.", "dog, period"},
             {"é", "É"},
             {"", ""},
         })
        EXPECT_EQ(CharacterNames::describe(c.input), c.want) << "'" << c.input << "'";
}

TEST_F(TextRulesTest, SpellingVariantsAcceptTheOtherNationalSpelling) {
    struct Row {
        std::string typed, target;
        bool want;
    };
    // Both sides are trimmed and compared without regard to case or to how an accent is encoded,
    // but a missing accent still counts as wrong.
    for (const Row& r : std::vector<Row>{
             {" Color\n", "color", true},
             {"colour", "color", true},
             {"Colour", "COLOR", true},
             {"color", "colour", true},
             {"grey", "gray", true},
             {"colr", "color", false},
             {"dog", "dog", true},
             {"dogs", "dog", false},
             {"colour", "grey", false},
             // "café" typed with a combining accent, and the other way round.
             {"cafe\xCC\x81", "caf\xC3\xA9", true},
             {"CAF\xC3\x89", "cafe\xCC\x81", true},
             {"cafe", "caf\xC3\xA9", false},
         })
        EXPECT_EQ(Spelling::matches(r.typed, r.target), r.want) << r.typed << " / " << r.target;
    EXPECT_EQ(Spelling::variants(" Gray "), (std::set<std::string>{"gray", "grey"}));
    EXPECT_EQ(Spelling::variants("word"), (std::set<std::string>{"word"}));
}
