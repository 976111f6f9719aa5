// Small hand-written page fragments in the shapes real dictionary pages take, looked up
// through the whole pipeline: what the listener would hear of each, as definitions,
// examples and labelled synonyms.
#include "data/Unicode.h"
#include "lookup/LookupText.h"
#include "lookup/Wiktionary.h"
#include "lookup_service_rig.h"

#include <gmock/gmock.h>

using nlohmann::json;
using ::testing::ElementsAre;

namespace {

// One page or API answer with all that should come of it. The expected lists are compared whole,
// so a row names each definition in page order, and examples must be as long as definitions.
struct Row {
    const char* name;
    // What the user typed.
    std::string typed;
    // Wiktionary's pages by title; every other title is missing.
    std::map<std::string, std::string> pages;
    std::vector<std::string> definitions;
    // One per definition, empty when it has none.
    std::vector<std::string> examples;
    // As read out, labels in parentheses.
    std::vector<std::string> synonyms;
    // The titles asked for, in order; not checked when empty.
    std::vector<std::string> asked = {};
    // The Free Dictionary API's answer for every word; null means 404.
    json api = nullptr;
};

// Turns the title in a request URL back into the form used as a key in Row::pages. In "a%20b" the
// "%" at index 1 has two digits after it, "20" becomes a space, and i moves on to "b". Bytes are
// decoded one by one, so a UTF-8 letter written as several escapes comes out whole. A "%" with
// fewer than two characters after it is copied as it stands; two characters that are not hex
// digits make std::stoi throw.
std::string percentDecoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string repeated(const std::string& word, int times) {
    std::vector<std::string> words(static_cast<std::size_t>(times), word);
    return LookupText::join(words, " ");
}

class PageFragments : public LookupServiceTest {
protected:
    // Serves the row's pages by title and logs which titles were asked for.
    void serve(const Row& row) {
        asked.clear();
        // The row is captured by value, so the transport does not depend on the caller's copy,
        // while asked is reached through this and stays visible to the test.
        pacer().setTransport([this, row](const NetRequest& request) {
            const std::string base = Wiktionary::pageSourceBase();
            // Any URL outside Wiktionary's page base is taken as a request to the Free Dictionary
            // API and is not logged in asked.
            if (!LookupText::startsWith(request.url, base))
                return row.api.is_null() ? NetOutcome::http(404) : NetOutcome::http(200, {}, row.api.dump());
            const std::string title = percentDecoded(std::string_view(request.url).substr(base.size()));
            // Logged before the search, so missing titles show up too and a test can see the order
            // in which spellings were tried.
            asked.push_back(title);
            const auto page = row.pages.find(title);
            if (page == row.pages.end())
                return NetOutcome::http(404);
            return NetOutcome::http(200, {}, json{{"title", title}, {"source", page->second}}.dump());
        });
    }

    std::vector<std::string> asked;
};

TEST_F(PageFragments, ReadAsTheListenerShouldHearThem) {
    // 400 words here and 300 in the example are well past what is kept. The row expects 100 words,
    // which are 400 letters and 99 spaces, or 500 characters with the ellipsis; the example keeps
    // 60 words, 299 characters and the ellipsis. The cut drops the unfinished word, so no partial
    // "tick" or "tock" remains.
    const std::string longDefinition = "# " + repeated("tick", 400) + ".";
    const std::string longExample = "#: {{ux|en|" + repeated("tock", 300) + ".}}";
    // Trailing fields may be left out: asked is then empty and goes unchecked, and api is null, so
    // the Free Dictionary API answers 404. Where a row needs a NUL, the character is added to a
    // std::string with +, because a NUL inside a plain literal would end the text there and the
    // rest of the page would be lost.
    const Row rows[] = {
        // 1. Page titles are case-sensitive; the cache key stays lower case.
        {"a capitalised title is found from lower case",
         "quarrenmonth",
         {{"Quarrenmonth",
           "==English==\n===Proper noun===\n# The third month of the old [[Quarren]] calendar."}},
         {"The third month of the old Quarren calendar."},
         {""},
         {},
         {"quarrenmonth", "Quarrenmonth"}},
        {"a title typed with a capital is asked as typed first",
         "Quarrenmonth",
         {{"Quarrenmonth",
           "==English==\n===Proper noun===\n# The third month of the old [[Quarren]] calendar."}},
         {"The third month of the old Quarren calendar."},
         {""},
         {},
         {"Quarrenmonth"}},
        {"a short word is tried in capitals last",
         "zqt",
         {{"ZQT", "==English==\n===Noun===\n# {{initialism of|en|[[zero]] [[quota]] [[tariff]]}}"}},
         {"Initialism of zero quota tariff"},
         {""},
         {},
         {"zqt", "Zqt", "ZQT"}},
        {"a page without English senses lets the next form be asked",
         "Velmoor",
         {{"Velmoor", "==French==\n===Noun===\n# une lande"},
          {"velmoor", "==English==\n===Noun===\n# A wide, wet [[moor]]."}},
         {"A wide, wet moor."},
         {""},
         {},
         {"Velmoor", "velmoor"}},
        // 2. A "|" inside a nested template belongs to that template.
        {"templates nested in parameters",
         "harbourage",
         {{"harbourage", "==English==\n===Noun===\n# A small [[harbour]] town.\n"
                         "#: {{ux|en|The {{w|Foo Bay|bay}} is calm {{q|rare}} here.}}\n"
                         "#: {{syn|en|[[port]] {{q|rare}}|haven|[[quay#Noun|quay]]}}"}},
         {"A small harbour town."},
         {"The bay is calm here."},
         {"port (rare)", "haven", "quay"}},
        // 3. The commonest templates the tables did not know.
        {"short for, fractions, the number sign, names",
         "anna",
         {{"anna", "==English==\n===Noun===\n# {{short for|en|[[annual]] [[payment]]}}\n"
                   "# A coin equivalent to {{frac|1|16}} of a [[rupee]].\n"
                   "# {{rfdef|en}}\n"
                   "# A length of {{frac|2|1|2}} [[inch]]es, written with the [[#]] sign.\n"
                   "===Proper noun===\n# {{given name|en|female}}.\n# {{surname|en}}."}},
         {"Short for annual payment", "A coin equivalent to one sixteenth of a rupee.",
          "A length of two and one half inches, written with the # sign.", "A female given name.",
          "A surname."},
         {"", "", "", "", ""},
         {}},
        {"the letter-definition family and a Number heading",
         "q",
         {{"q", "==English==\n===Letter===\n{{en-letter|lower=q|upper=Q}}\n# {{Latn-def|en|letter|17|q}}\n"
                "===Number===\n# {{Latn-def|en|ordinal|17}}\n===Noun===\n# {{Latn-def-lite|en|name|17}}"}},
         {"The seventeenth letter of the English alphabet, written in the Latin script.",
          "Seventeenth in a series, from the letter's place in the English alphabet.",
          "The name of the Latin-script letter Q."},
         {"", "", ""},
         {},
         {"q"}},
        // 4. Punctuation alone is no text.
        {"punctuation-only definitions and examples",
         "corrowmere",
         {{"corrowmere",
           "==English==\n===Proper noun===\n# {{rfdef|en}}.\n# {{lb|en|rare}} {{zz-place|en}} ;\n"
           "# A [[harbour]] in the north.\n#: {{ux|en|{{zz-place}}.}}\n#: Boats wait here."}},
         {"A harbour in the north."},
         {"Boats wait here."},
         {}},
        // 5. Templates written over several lines.
        {"multi-line templates",
         "palship",
         {{"palship",
           "==English==\n===Noun===\n# {{lb|en|informal\n|dated}} A [[friend]].\n#: {{syn|en\n|pal\n"
           "|mate<qq:informal>\n|chum}}\n#: {{ux|en\n|He is my palship.}}\n# A {{broken\n# A [[companion]].\n"
           "===Verb===\n# To be friends."}},
         {"A friend.", "A broken", "A companion.", "To be friends."},
         {"He is my palship.", "", "", ""},
         {"pal (informal, dated sense)", "mate (informal)", "chum (informal, dated sense)"}},
        // 6. Character references.
        {"named and numeric entities",
         "snelling",
         {{"snelling", "==English==\n===Noun===\n"
                       "# A&emsp;[[measure]] of 5&#8239;cm &ndash; about &frac12;&nbsp;inch &bogus; "
                       "wide&#x2014;or less.\n"
                       "#: {{ux|en|Fish &amp; chips&hellip; and &amp;lt;b&amp;gt; caf&eacute;.}}\n"
                       "#: {{syn|en|caf&eacute;|R&amp;D}}"}},
         {"A measure of 5 cm – about ½ inch wide—or less."},
         {"Fish & chips… and &lt;b&gt; café."},
         {"café", "R&D"}},
        // 7. Lengths.
        {"definitions and examples are cut at a word",
         "ticktock",
         {{"ticktock", "==English==\n===Noun===\n" + longDefinition + "\n" + longExample}},
         {repeated("tick", 100) + "…"},
         {repeated("tock", 60) + "…"},
         {}},
        // 8. Invisible characters.
        {"control characters and direction overrides",
         "glimmer",
         {{"glimmer",
           std::string("==English==\n===Noun===\n# A [[lamp]]\x01 that&#0;\u202E glows\u200F&#x202E;.\n"
                       "#: {{ux|en|It glows\x07 at\x1b night.}}\n#: {{syn|en|lan\u2066tern|\u202Dbeam}}\n") +
               "# A faint" + '\0' + " light."}},
         {"A lamp that glows.", "A faint light."},
         {"It glows at night.", ""},
         {"lantern", "beam"}},
        {"the same from the Free Dictionary API",
         "glowworm",
         {},
         {"A beetle that glows."},
         {"It glows at night."},
         {"firefly"},
         {},
         json::array(
             {{{"word", std::string("glow\u202Eworm") + '\0'},
               {"meanings",
                json::array({{{"partOfSpeech", "noun"},
                              {"definitions",
                               json::array({{{"definition", std::string("A beetle") + '\0' + " that glows."},
                                             {"example", "It glows\u2067 at night."},
                                             {"synonyms", json::array({"fire\u200Ffly"})}},
                                            {{"definition", "\u202E."}}})}}})}}})},
        // 9. The English heading behind a byte-order mark, with a comment after it.
        {"a byte-order mark and a comment on the heading",
         "dingle",
         {{"dingle",
           "\uFEFF==English== <!-- checked -->\n===Noun=== <!-- one sense -->\n<!--\n# Not a sense.\n-->\n"
           "# A small wooded [[valley]]."}},
         {"A small wooded valley."},
         {""},
         {}},
    };
    for (const Row& row : rows) {
        // GoogleTest has already run SetUp() once; running it again for each row gives that row a
        // fresh service, so no cached word or remembered title carries over from the row before.
        // serve() has to come after it, so that the row's transport is the one in use.
        SetUp();
        serve(row);
        const LookupResult r = ws().lookupSync(row.typed);
        std::vector<std::string> definitions, examples;
        // Split into two parallel lists so that a missing or extra definition fails the
        // comparison, and no index can run past the end.
        for (const auto& d : r.definitions) {
            definitions.push_back(d.text);
            examples.push_back(d.example);
        }
        // A sense left with nothing but punctuation once its templates are resolved is dropped,
        // and the numbering closes up. A template that is never closed ends with its own line: "A
        // {{broken" is read as "A broken", and the sense on the next line survives.
        EXPECT_EQ(definitions, row.definitions) << row.name;
        // A definition without an example gives an empty string, which keeps the lists aligned. An
        // example that is only punctuation is passed over for the next one, as with "Boats wait
        // here." Character references are decoded once: "&amp;lt;" becomes "&lt;" and stops there.
        EXPECT_EQ(examples, row.examples) << row.name;
        // A synonym with a label of its own keeps just that one, as in "mate (informal)". One
        // without takes the labels of its sense, so "pal" under a sense marked informal and dated
        // becomes "pal (informal, dated sense)".
        EXPECT_EQ(WordService::labelledSynonyms(r), row.synonyms) << row.name;
        if (!row.asked.empty()) {
            // The spelling as typed comes first, then the other forms: "zqt" leads to "Zqt" and
            // "ZQT". The search stops at the first page with English senses, so a French-only
            // "Velmoor" counts as a miss and "velmoor" is asked next.
            EXPECT_EQ(asked, row.asked) << row.name;
        }
        // Whatever title answered, the result and its cache entry are the word in lower case.
        if (r.valid) {
            EXPECT_EQ(r.word, Unicode::lower(row.typed)) << row.name;
            // The definitions were compared above, and since no row expects an empty list, a
            // lookup that failed has already been reported and can skip these two checks.
            EXPECT_TRUE(ws().diskSnapshot().contains(Unicode::lower(row.typed))) << row.name;
        }
        TearDown();
    }
    // Pairs with the TearDown() that GoogleTest still runs after the body, since the last row has
    // already been torn down by hand. The loop uses EXPECT and not ASSERT for the same reason: an
    // early return would leave the calls unpaired.
    SetUp();
}

TEST_F(PageFragments, TheTitleThatAnsweredIsAskedFirstNextTime) {
    // The name and the typed word stay empty, because serve() reads only the pages and the API
    // answer.
    Row row;
    row.pages = {
        {"GDP", "==English==\n===Noun===\n# {{initialism of|en|[[gross]] [[domestic]] [[product]]}}"}};
    serve(row);
    // Nothing is remembered yet, so all three spellings are tried and only the last has a page.
    ASSERT_TRUE(ws().lookupSync("gdp").valid);
    EXPECT_THAT(asked, ElementsAre("gdp", "Gdp", "GDP"));
    // Gone from both caches, as when a word is forgotten: asked again, by the title that answered.
    ws().forget("gdp");
    // The transport goes on appending to this list, so without clearing it the three earlier
    // titles would still be in the next check.
    asked.clear();
    // Typed as "Gdp", yet "GDP" is asked first: the title that answered outlives forget(), which
    // removes the cached result but not this hint.
    EXPECT_EQ(ws().lookupSync("Gdp").source, "wiktionary");
    EXPECT_THAT(asked, ElementsAre("GDP"));
}

TEST_F(PageFragments, ABusyAnswerStopsTheOtherSpellings) {
    // Replaces serve() because a Wiktionary page has to answer 429 here, not 200 or 404. The list
    // holds whole URLs this time, which is enough since only their number is checked.
    pacer().setTransport([this](const NetRequest& request) {
        if (!LookupText::startsWith(request.url, Wiktionary::pageSourceBase()))
            return NetOutcome::http(404);
        asked.push_back(request.url);
        return NetOutcome::http(429);
    });
    // The API's 404 alone does not make the word not_a_word: Wiktionary never gave a verdict, so
    // the result stays busy and the lower-case spelling is not asked.
    EXPECT_EQ(ws().lookupSync("Quarrenmonth").error, "busy");
    EXPECT_EQ(asked.size(), 1u);
}

} // namespace
