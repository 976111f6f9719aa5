// Lists read out as one sentence.
#include "lookup/LookupText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(LookupText, JoinPutsTheSeparatorBetweenItems) {
    struct Case {
        std::vector<std::string> items;
        std::string want;
    };
    const Case cases[] = {
        {{}, ""},
        {{"noun"}, "noun"},
        {{"noun", "informal", "dated"}, "noun, informal, dated"},
        // Nothing to separate yet: no leading comma.
        {{"", "informal"}, "informal"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookupText::join(c.items, ", "), c.want);
}

TEST(LookupText, CutKeepsWholeWordsAndSaysItWasCut) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string want;
    };
    const Case cases[] = {
        {"short enough", 12, "short enough"},
        {"one two three", 9, "one two…"},
        {"one two, three", 9, "one two…"},
        // A single long word is cut inside it rather than lose most of the text.
        {"a supercalifragilistic", 10, "a supercal…"},
        // Characters, not bytes.
        {"ééééé ééééé", 8, "ééééé…"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookupText::cut(c.text, c.limit), c.want) << c.text;
}

TEST(LookupText, InvisibleCharactersAndPunctuationAlone) {
    const std::string mixed =
        std::string("a\tb\nc") + '\0' + "\x1b\x7f\u0085\u009b\u200e\u202a\u2069\ufeffd\u00e9";
    EXPECT_EQ(LookupText::withoutInvisibles(mixed), "a\tb\nc\u0085d\u00e9");
    for (const char* text : {"", " . ; ", "\u2014…", "()"})
        EXPECT_FALSE(LookupText::hasLetterOrDigit(text)) << text;
    for (const char* text : {"x.", "5", "é", "\u0436", "\u4e00"})
        EXPECT_TRUE(LookupText::hasLetterOrDigit(text)) << text;
}

} // namespace
