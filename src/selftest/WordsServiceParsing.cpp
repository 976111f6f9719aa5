// The suites of the wikitext parser and the usage labels: pure text, no network.
#include "lookup/NetPacer.h"
#include "lookup/Wiktionary.h"
#include "lookup/WordService.h"
#include "selftest/SelfTester.h"
#include "selftest/WordsServiceTests.h"

#include <algorithm>
#include <utility>

namespace WordsServiceTests {

namespace {
// Keeps page order, so one comparison covers the number of senses, their order and their wording.
std::vector<std::string> definitionsOf(const Wiktionary::Page& page) {
    std::vector<std::string> out;
    for (const auto& s : page.senses)
        out.push_back(s.definition);
    return out;
}
} // namespace

void parsing(SelfTester& t) {
    t.section("Wiktionary page source (FEEDBACK-FIXES 9)");
    const auto zork = Wiktionary::parsePage(ZORK());
    t.equal("the English section only", definitionsOf(zork),
            std::vector<std::string>{"A friend or companion.", "A stupid person.",
                                     "A small tool for digging.", "To borrow without asking."});
    t.equal("phonetic", zork.phonetic, std::string("/zɔːk/"));
    // The block reads up to s[3]. With any other count the comparison of definitions above has
    // already come out unequal, so skipping the block hides nothing.
    if (zork.senses.size() == 4) {
        const auto& s = zork.senses;
        t.equal("labels per sense", s[0].labels, std::vector<std::string>{"informal"});
        t.equal("example from {{ux}}", s[0].example, std::string("He's my best zork."));
        std::vector<std::string> nyms;
        // Flattens each synonym to word|label,label so that one list comparison covers words,
        // order and qualifiers. A word without qualifiers ends in a bare bar, as in "pal|".
        for (const auto& [word, labels] : s[0].synonyms) {
            std::string joined;
            for (const auto& l : labels)
                joined += (joined.empty() ? "" : ",") + l;
            nyms.push_back(word + "|" + joined);
        }
        t.equal("synonyms with own qualifiers", nyms,
                std::vector<std::string>{"pal|", "buddy|slang", "chum|dated"});
        t.equal("offensive sense labels", s[1].labels, std::vector<std::string>{"US", "slang", "derogatory"});
        // The third sense lists trowel and Thesaurus:digging tool; the second points to another
        // page and must not turn up as a word.
        std::vector<std::string> words;
        for (const auto& n : s[2].synonyms)
            words.push_back(n.first);
        t.equal("Thesaurus links skipped", words, std::vector<std::string>{"trowel"});
        t.equal("verb part of speech", s[3].partOfSpeech, std::string("verb"));
        t.equal("verb labels", s[3].labels, std::vector<std::string>{"transitive", "slang", "dated"});
    }

    const auto blorp = Wiktionary::parsePage(BLORP());
    t.equal("underscore joins two label words",
            blorp.senses.empty() ? std::vector<std::string>{} : blorp.senses.back().labels,
            std::vector<std::string>{"mildly vulgar"});
    const auto aint = Wiktionary::parsePage(AINT());
    t.equal("headword-line labels apply to every sense", definitionsOf(aint),
            std::vector<std::string>{"Am not.", "Used for is not."});
    // The page says dialectal|informal|or|nonstandard: "dialectal" has to be shortened to
    // "dialect" and the "or" has to vanish.
    const std::vector<std::string> spoken{"dialect", "informal", "nonstandard"};
    // The size check is needed because all_of is true for an empty range, so a page that gave no
    // senses would pass.
    t.check("every sense says dialect, informal, nonstandard",
            aint.senses.size() == 2 &&
                std::all_of(aint.senses.begin(), aint.senses.end(),
                            [&](const auto& s) { return Wiktionary::spokenLabels(s.labels) == spoken; }));
    // Lines starting with "##*" or "#*" begin with the same sign as a sense, so looking at the
    // first character alone would give three senses here instead of one.
    t.equal("quotation lines are not senses",
            definitionsOf(Wiktionary::parsePage(
                "==English==\n===Noun===\n# A thing.\n##* {{quote-book|en|x}}\n#* quote\n")),
            std::vector<std::string>{"A thing."});

    // Pairs of wikitext and the plain text expected from it. The empty field in ding||spast must
    // not shift the form code, and a {{defdate}} that renders to nothing must take the space
    // before it along.
    const std::pair<const char*, const char*> renders[] = {
        {"[[hip#English:_trendy|hip]]", "hip"},
        {"[[calm]] and [[w:Foo|Bar]]", "calm and Bar"},
        {"{{non-gloss|Used as an intensifier}}.", "Used as an intensifier."},
        {"{{synonym of|en|buck dance}}", "Synonym of buck dance"},
        {"{{infl of|en|ding||spast}}", "Simple past of ding"},
        {"A [[dam]] {{gl|structure}} here", "A dam (structure) here"},
        {"compare with {{cog|af|bok}}.", "compare with bok."},
        {"Text<ref>a citation</ref> {{defdate|from 1800}}", "Text"},
        {"'''bold''' and ''italic''", "bold and italic"},
    };
    for (const auto& [wikitext, text] : renders)
        t.equal(std::string("render ") + wikitext, Wiktionary::render(wikitext), std::string(text));

    const auto mostly = Wiktionary::parsePage(MOSTLY());
    // The label is matched whole, so brackets left around "soldiers" would make the search fail.
    // The empty check comes first because senses[0] needs a sense to exist.
    const bool hasFreeText =
        !mostly.senses.empty() && std::find(mostly.senses[0].labels.begin(), mostly.senses[0].labels.end(),
                                            "originally soldiers abroad") != mostly.senses[0].labels.end();
    t.equal("free-text labels lose their links", hasFreeText, true);
    // Built from the pacer's own host name, so the expected addresses follow it if it changes.
    const std::string base = "https://" + NetPacer::wiktionaryHost() + "/w/rest.php/v1/page/";
    // The apostrophe is byte 0x27, hence %27. If no URL comes back, value_or("") makes the
    // comparison fail instead of reading an empty optional.
    t.equal("page-source URL escapes everything", Wiktionary::pageSourceURL("ain't").value_or(""),
            base + "ain%27t");
    t.equal("page-source URL turns spaces to underscores",
            Wiktionary::pageSourceURL("ice cream").value_or(""), base + "ice_cream");
    t.equal("no English section, no senses", Wiktionary::parsePage(FRENCH_ONLY()).senses.size(),
            std::size_t(0));
}

void labels(SelfTester& t) {
    t.section("Usage labels (FEEDBACK-FIXES 3)");
    // Beside the plain words the list has an adverb and two-word labels, so a test for a few exact
    // words would not be enough.
    for (const char* label : {"vulgar", "offensive", "derogatory", "slur", "ethnic slur", "mildly vulgar",
                              "obscene", "offensively", "religious slur"})
        t.check(std::string(label) + " is offensive", Wiktionary::isOffensiveLabel(label));
    // Euphemistic and pejorative are close to the first list in meaning but must stay out of it.
    for (const char* label : {"slang", "informal", "dated", "US", "transitive", "euphemistic", "pejorative"})
        t.check(std::string(label) + " is not offensive", !Wiktionary::isOffensiveLabel(label));
    using L = std::vector<std::string>;
    // Five of the eleven labels survive, in their order. Grammar, places and the joining words
    // chiefly and now drop out, and jocular is spoken as "humorous".
    t.equal("only register labels are spoken",
            Wiktionary::spokenLabels(L{"intransitive", "US", "slang", "dated", "chiefly", "Ireland", "now",
                                       "rare", "military slang", "jocular", "AAVE"}),
            L{"slang", "dated", "rare", "military slang", "humorous"});
    t.equal("transitive|slang|dated", Wiktionary::spokenLabels(L{"transitive", "slang", "dated"}),
            L{"slang", "dated"});
    t.equal("chiefly|Ireland|now|rare", Wiktionary::spokenLabels(L{"chiefly", "Ireland", "now", "rare"}),
            L{"rare"});
    // The text contains "slang", so matching by substring would let it through, yet "military
    // slang" above has to pass.
    t.equal("a long free-text label is never spoken",
            Wiktionary::spokenLabels(L{"of soldiers stationed abroad, slang"}), L{});
    // Definition is filled by position: part of speech, text, example, labels. The tags are the
    // part of speech followed by the labels.
    t.equal("tags", WordService::senseTags(Definition{"verb", "x", "", {"slang", "dated"}}),
            L{"verb", "slang", "dated"});
    // Labels go in brackets after the word; with nullopt, as below, the brackets are left out too.
    t.equal("labelled", WordService::labelled("buckaroo", L{"slang"}), std::string("buckaroo (slang)"));
    t.equal("labelled plain", WordService::labelled("pal", std::nullopt), std::string("pal"));
}

} // namespace WordsServiceTests
