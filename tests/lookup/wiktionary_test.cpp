/*
 * Feeds small pieces of wikitext, whole page sources and usage labels to the static functions of
 * Wiktionary and compares the results with values written out by hand. The tests follow the way a
 * page goes: templates are rendered to plain text, parameters are split and sorted into positional
 * and named ones, labels are judged, and parsePage puts senses together. Most tests loop over a
 * table and print the failing row's input or name. The parsing tests take ready-made pages from
 * WordsServiceTests, so the expected senses here must change along with those pages. Nothing is
 * fetched; the last test builds URLs and compares their text.
 */
#include "lookup/Rx.h"
#include "lookup/Wiktionary.h"
#include "selftest/WordsServiceTests.h"

#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using Labels = Wiktionary::Labels;

namespace {

// One row of the render table: the markup, the text it must turn into, and the labels collected on
// the way, in the order they appear in the markup.
struct RenderCase {
    const char* wikitext;
    const char* text;
    Labels labels;
};

TEST(WikitextRender, TurnsMarkupIntoSpokenTextAndCollectsLabels) {
    // The less obvious rows are about what disappears. A label template leaves no text and fills
    // the labels instead, and "_" joins its neighbours, so mildly|_|vulgar is one label. A
    // fraction that can't be spoken, such as x/y or 2/0, keeps its slash. Numeric entities for a
    // surrogate (xD800), for a number one past the last code point (1114112 is 0x110000) and for a
    // control character vanish, while unfinished ones such as "&amp 6" stay as typed.
    const RenderCase cases[] = {
        {"{{lb|en|informal}} A [[friend]] or [[companion]].", "A friend or companion.", {"informal"}},
        {"{{lb|en|mildly|_|vulgar}}", "", {"mildly vulgar"}},
        {"{{lb|en|originally [[soldiers]] abroad}}", "", {"originally soldiers abroad"}},
        {"{{n-g|Used for}} [[is]] not.", "Used for is not.", {}},
        {"[[am|Am]] [[not]].", "Am not.", {}},
        {"{{senseid|en|tool}} A small [[tool]] for [[digging]].", "A small tool for digging.", {}},
        {"{{plural of|en|ball}}", "Plural of ball", {}},
        {"{{infl of|en|ding||spast}}", "Simple past of ding", {}},
        {"{{alt form|en|colour}}", "colour", {}},
        {"{{synonym of|en|buck dance}}", "Synonym of buck dance", {}},
        {"A [[dam]] {{gl|structure}} here", "A dam (structure) here", {}},
        {"A thing {{gloss}}.", "A thing.", {}},
        {"{{l|en|hip#Etymology 2}} and {{m|en|cat|kitty}}", "hip and kitty", {}},
        {"{{q|chiefly|US}} word", "word", {"chiefly", "US"}},
        {"compare with {{cog|af|bok}}.", "compare with bok.", {}},
        {"From {{der|en|la|villa}}.", "From villa.", {}},
        {"{{w|Paris|the capital}} and {{w|Rome}}", "the capital and Rome", {}},
        {"[[Category:English nouns]][[File:x.png]]Word", "Word", {}},
        {"[[w:Foo]] and [[wikipedia:Bar#x|]]", "Foo and Bar", {}},
        {"[[hip#English:_trendy|hip]]", "hip", {}},
        {"[[calm]] and [[w:Foo|Bar]]", "calm and Bar", {}},
        {"{{ux|en|He's my best '''zork'''.}}", "", {}},
        {"'''bold''' and ''italic''", "bold and italic", {}},
        {"fish&nbsp;&amp;&nbsp;chips , now .", "fish & chips, now.", {}},
        {"<!-- hidden -->", "", {}},
        {"Text<ref>a citation</ref> {{defdate|from 1800}}", "Text", {}},
        {"Text<ref name=\"x\"/> <span>plain</span>", "Text plain", {}},
        {"{{non-gloss|Used as an intensifier}}.", "Used as an intensifier.", {}},
        {"{{short for|en|advertisement}}", "Short for advertisement", {}},
        {"{{frac|4}} and {{frac|3|4}} and {{frac|22|7}}",
         "one quarter and three quarters and twenty-two sevenths",
         {}},
        {"{{frac|1|3|8}} of {{frac|x|y}} or {{frac|2|0}}", "one and three eighths of x/y or 2/0", {}},
        {"{{l|mul|#}}, [[#]], [[#English]] and [[#Noun|the noun]]", "#, #, English and the noun", {}},
        {"{{given name|en}} or {{given name|en|male}}", "A given name or A male given name", {}},
        {"{{Latn-def|en|letter}}", "A letter of the English alphabet, written in the Latin script.", {}},
        {"&lt;b&gt; &#38; &#x26; &#xD800; &#1114112; &#x7; &copy; 5 &amp 6 &; &#;",
         "<b> & & © 5 &amp 6 &; &#;",
         {}},
    };
    for (const auto& c : cases) {
        // A new list for each row, so labels from an earlier row can't end up in this comparison.
        Labels labels;
        EXPECT_EQ(Wiktionary::render(c.wikitext, labels), c.text) << c.wikitext;
        EXPECT_EQ(labels, c.labels) << c.wikitext;
    }
}

TEST(WikitextRender, DeepNestingStopsAfterTwelvePassesAndKeepsTheText) {
    std::string text = "core";
    for (int i = 0; i < 15; ++i)
        text = "{{n-g|" + text + "}}";
    // Twelve passes unwrap twelve levels; of the three left the innermost goes, the outer two lose their
    // braces.
    EXPECT_EQ(Wiktionary::render(text), "n-g|n-g|");
    // Templates with unknown names vanish from the inside out, z, then y, then x, and the two
    // spaces left around the gap become one.
    EXPECT_EQ(Wiktionary::render("a {{x|{{y|{{z}}}}}} b"), "a b");
    // Braces that never close are taken out and the words after them stay.
    EXPECT_EQ(Wiktionary::render("left {{ open only"), "left open only");
}

TEST(WikitextParams, SplitsAtBarsOutsideLinksOnly) {
    // Empty input gives one empty piece and not an empty list.
    EXPECT_THAT(Wiktionary::splitParams(""), ElementsAre(""));
    EXPECT_THAT(Wiktionary::splitParams("lb|en|[[a|b]]|c"), ElementsAre("lb", "en", "[[a|b]]", "c"));
    // A closing "]]" without an opening one must not upset the nesting count: the bar after it
    // still splits.
    EXPECT_THAT(Wiktionary::splitParams("a]]|b"), ElementsAre("a]]", "b"));
    // A parameter counts as named by an equals sign outside links, so q3=dated is left out and
    // [[a=b]] stays.
    EXPECT_THAT(Wiktionary::positional({"q3=dated", "pal", "[[a=b]]"}), ElementsAre("pal", "[[a=b]]"));
    // A nested template keeps its own bars and equals signs.
    EXPECT_THAT(Wiktionary::splitParams("ux|en|The {{w|Foo|foo}} is|x"),
                ElementsAre("ux", "en", "The {{w|Foo|foo}} is", "x"));
    // The same for templates: the two surplus braces after {{q|rare}} stay in the text, and the
    // next bar still splits.
    EXPECT_THAT(Wiktionary::splitParams("syn|en|[[x]] {{q|rare}}}}|y"),
                ElementsAre("syn", "en", "[[x]] {{q|rare}}}}", "y"));
    // The equals sign of lang=en belongs to the inner template, so the whole text stays
    // positional, while t=1 is dropped.
    EXPECT_THAT(Wiktionary::positional({"A {{w|lang=en|Foo}} here", "t=1"}),
                ElementsAre("A {{w|lang=en|Foo}} here"));
    // Names are trimmed, "plain" has no equals sign and is left out, and of the two values for x
    // the filled one, 2, is kept.
    const auto named = Wiktionary::named({" q3 =dated", "x=", "x=2", "plain"});
    EXPECT_EQ(named.size(), 2u);
    EXPECT_EQ(named.at("q3"), "dated");
    EXPECT_EQ(named.at("x"), "2");
}

TEST(UsageLabels, OffensiveWordsAreWholeWords) {
    // Case doesn't matter, and one offensive word within a longer label is enough, as in
    // "religious slur".
    for (const char* label : {"vulgar", "offensive", "derogatory", "slur", "ethnic slur", "mildly vulgar",
                              "obscene", "offensively", "religious slur", "Vulgar"})
        EXPECT_TRUE(Wiktionary::isOffensiveLabel(label)) << label;
    // "inoffensive" and "slurry" contain a listed word but are not that word, so a plain substring
    // search would fail here. "pejorative" does not count as offensive.
    for (const char* label : {"pejorative", "slang", "inoffensive", "slurry", "US", ""})
        EXPECT_FALSE(Wiktionary::isOffensiveLabel(label)) << label;
    // Words come out in lower case and consist of ASCII letters and hyphens; anything else ends a
    // word. So the é cuts "café" to "caf", and "2x" leaves "x".
    EXPECT_THAT(Wiktionary::labelWords("US/UK non-standard café 2x"),
                ElementsAre("us", "uk", "non-standard", "caf", "x"));
}

TEST(UsageLabels, OnlyShortRegisterLabelsAreSpoken) {
    struct Case {
        Labels in;
        Labels out;
    };
    // A label is kept or dropped as a whole: "derogatory slang" and the long phrase ending in
    // "slang" both go, although "slang" alone is spoken. Some labels are reworded first, and
    // duplicates are dropped after that: "jocular" becomes "humorous" and then merges with the
    // "humorous" behind it. Duplicates are found without regard to case, and the first spelling
    // stays.
    const Case cases[] = {
        {{"transitive", "slang", "dated"}, {"slang", "dated"}},
        {{"chiefly", "Ireland", "now", "rare"}, {"rare"}},
        {{"dialectal", "informal", "or", "nonstandard"}, {"dialect", "informal", "nonstandard"}},
        {{"jocular", "humorous"}, {"humorous"}},
        {{"Informal", "informal"}, {"Informal"}},
        {{"Australian  slang"}, {"Australian slang"}},
        {{"derogatory slang"}, {}},
        {{"of soldiers stationed abroad, slang"}, {}},
        {{"originally soldiers abroad"}, {}},
        {{"   "}, {}},
        {{"pejorative"}, {"pejorative"}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Wiktionary::spokenLabels(c.in), c.out) << ::testing::PrintToString(c.in);
}

TEST(PageParsing, ReadsTheEnglishSectionOfTheCannedPage) {
    const auto page = Wiktionary::parsePage(WordsServiceTests::ZORK());
    EXPECT_EQ(page.phonetic, "/zɔːk/");
    // The checks below index into the senses, so a wrong count has to end the test here.
    ASSERT_EQ(page.senses.size(), 4u);
    const auto& friendly = page.senses[0];
    EXPECT_EQ(friendly.partOfSpeech, "noun");
    EXPECT_EQ(friendly.definition, "A friend or companion.");
    EXPECT_THAT(friendly.labels, ElementsAre("informal"));
    EXPECT_EQ(friendly.example, "He's my best zork.");
    EXPECT_THAT(friendly.synonyms,
                ElementsAre(Wiktionary::Nym{"pal", {}}, Wiktionary::Nym{"buddy", {"slang"}},
                            Wiktionary::Nym{"chum", {"dated"}}));
    // Parsing keeps the labels as the page gives them, "derogatory" included. Choosing what is
    // spoken is left to spokenLabels.
    EXPECT_THAT(page.senses[1].labels, ElementsAre("US", "slang", "derogatory"));
    EXPECT_THAT(page.senses[2].synonyms, ElementsAre(Wiktionary::Nym{"trowel", {}}));
    EXPECT_EQ(page.senses[3].partOfSpeech, "verb");
    // These three are the input of the first row in the spokenLabels table, where "transitive" is
    // dropped.
    EXPECT_THAT(page.senses[3].labels, ElementsAre("transitive", "slang", "dated"));
}

TEST(PageParsing, HeadingsDecideWhereDefinitionsCount) {
    struct Case {
        const char* name;
        std::string source;
        std::vector<std::string> definitions;
    };
    // A numbered line counts as a sense once a part-of-speech heading has been seen inside the
    // English section. Under "Etymology 1" alone it is skipped, and the deeper Noun heading then
    // opens the list. A level-5 heading such as Synonyms does not close it, so "# Two." still
    // counts. Lines starting with "#*" or "##*" are quotations, whatever their depth.
    const Case cases[] = {
        {"no English heading", WordsServiceTests::FRENCH_ONLY(), {}},
        {"no level-2 heading", "===Noun===\n# A thing.", {}},
        {"etymology sections",
         WordsServiceTests::MOSTLY(),
         {"A person from somewhere.", "Another person from somewhere.", "A foreigner.", "Grime or mud.",
          "A bonnet."}},
        {"etymology without part of speech",
         "==English==\n===Etymology 1===\n# Not a sense.\n====Noun====\n# Sense.",
         {"Sense."}},
        {"quotations are never senses",
         "==English==\n===Noun===\n# A thing.\n##* {{quote-book|en|x}}\n#* quote\n",
         {"A thing."}},
        {"sub-senses count", "==English==\n===Noun===\n# Main.\n## Sub.\n", {"Main.", "Sub."}},
        {"level-5 heading keeps the part of speech",
         "==English==\n===Noun===\n# One.\n=====Synonyms=====\n* x\n# Two.",
         {"One.", "Two."}},
        {"other lines end with CR LF", "==English==\r\n===Noun===\r\n# One.\r\n# Two.", {"One.", "Two."}},
    };
    // The definitions are compared as a whole list, so a missing, surplus or misplaced sense fails
    // the row.
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const auto& s : Wiktionary::parsePage(c.source).senses)
            got.push_back(s.definition);
        EXPECT_EQ(got, c.definitions) << c.name;
    }
}

TEST(PageParsing, HeadwordLabelsAndExamplesAttachToTheRightSense) {
    const auto aint = Wiktionary::parsePage(WordsServiceTests::AINT());
    ASSERT_EQ(aint.senses.size(), 2u);
    // Both senses carry the same four labels. The "or" is still among them at this stage;
    // spokenLabels removes it later.
    for (const auto& s : aint.senses)
        EXPECT_THAT(s.labels, ElementsAre("dialectal", "informal", "or", "nonstandard"));

    // The first definition renders to nothing, so it makes no sense entry, and its example must
    // not slip to "Real.", the next one. Of two examples the first is kept. The French synonym is
    // ignored, and of the English ones the <t:...> part is cut off while <q:formal, rare> becomes
    // two labels.
    const auto page = Wiktionary::parsePage("==English==\n===Noun===\n# {{lb|en|x}}\n#: orphan example\n"
                                            "# Real.\n#: First use.\n#: Second use.\n#: {{syn|fr|chose}}\n"
                                            "#: {{syn|en|thing<t:translation>|item<q:formal, rare>}}");
    ASSERT_EQ(page.senses.size(), 1u);
    EXPECT_EQ(page.senses[0].example, "First use.");
    EXPECT_THAT(page.senses[0].synonyms,
                ElementsAre(Wiktionary::Nym{"thing", {}}, Wiktionary::Nym{"item", {"formal", "rare"}}));
}

TEST(PageParsing, DamagedPagesAreGivenUpWhenTheBudgetRunsOut) {
    const std::string head = "==English==\n===Noun===\n";
    std::string comments, refs;
    for (int i = 0; i < 50000; ++i) {
        comments += "<!--";
        refs += "<ref>";
    }
    struct Case {
        const char* name;
        std::string source;
        // True when the page is expected to use up the budget. The row that sets it to false must
        // finish within it.
        bool needsBudget = true;
    };
    // Each of these keeps the regex engine busy for seconds to minutes without a budget.
    const Case cases[] = {
        {"a heading line of spaces", head + "=" + std::string(3000, ' ') + "x\n# A thing.\n"},
        {"a language heading that never closes",
         "==a" + std::string(100000, ' ') + "x\n" + head + "# A thing."},
        // Comments are taken out in one pass before any pattern runs: an open one hides the rest.
        {"comments that never close", head + "# A " + comments + " thing.\n", false},
        {"references that never close", head + "# A " + refs + " thing.\n"},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        bool exceeded = false;
        {
            // The budget is not handed to parsePage; it applies to this thread for as long as the
            // object lives. That is why exceeded() is read inside the block, before the object
            // goes.
            Rx::Budget budget(std::chrono::milliseconds(100));
            Wiktionary::parsePage(c.source);
            exceeded = budget.exceeded();
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(exceeded, c.needsBudget) << c.name;
        // The limit is fifteen times the 100 ms budget. That leaves room for a slow machine and
        // for work between two checks of the budget, yet still catches a parse that runs on
        // unchecked.
        EXPECT_LT(took, 1.5) << c.name;
    }
    // The budget ends with its scope: the same thread parses a sound page in full afterwards.
    EXPECT_EQ(Wiktionary::parsePage(WordsServiceTests::ZORK()).senses.size(), 4u);
    // With ample time the same page gives the same senses and the budget does not report itself as
    // exceeded.
    Rx::Budget ample(std::chrono::seconds(30));
    EXPECT_EQ(Wiktionary::parsePage(WordsServiceTests::ZORK()).senses.size(), 4u);
    EXPECT_FALSE(ample.exceeded());
}

TEST(PageSourceURL, EncodesEverythingButUnreservedCharacters) {
    // Taken from the code and not spelled out, so these checks are about the encoding alone.
    const std::string base = Wiktionary::pageSourceBase();
    EXPECT_EQ(Wiktionary::pageSourceURL("ain't"), base + "ain%27t");
    // White space at the ends is trimmed first; the space inside then becomes an underscore.
    EXPECT_EQ(Wiktionary::pageSourceURL(" ice cream\n"), base + "ice_cream");
    EXPECT_EQ(Wiktionary::pageSourceURL(".."), base + "..");
    // Left as they are, these three characters would start a new path segment, a query and a
    // fragment, and another page would be asked for.
    EXPECT_EQ(Wiktionary::pageSourceURL("a/b?c#d"), base + "a%2Fb%3Fc%23d");
    // Encoding goes by UTF-8 byte, so the single letter é becomes two escapes.
    EXPECT_EQ(Wiktionary::pageSourceURL("café"), base + "caf%C3%A9");
}

} // namespace
