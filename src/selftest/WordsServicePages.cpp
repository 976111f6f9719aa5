// The canned Wiktionary pages and Free Dictionary answer of the lookup suites.
#include "selftest/WordsServiceTests.h"

#include <initializer_list>

namespace WordsServiceTests {

namespace {
// The flag, not out.empty(), decides where a newline goes, so a leading "" still counts as a line:
// {"", "a"} gives "\na". Nothing follows the last line.
std::string joined(std::initializer_list<const char*> lines) {
    std::string out;
    bool first = true;
    for (const char* line : lines) {
        if (!first)
            out += '\n';
        first = false;
        out += line;
    }
    return out;
}
} // namespace

// parsing() reads this page by position, three noun senses and then one verb sense, so a new or
// moved "# " line shifts its indexes. The first synonym line holds both ways to qualify a word:
// <qq:slang> belongs to buddy, q3=dated to the third word, chum. The French section has a sense of
// its own, to prove that it is left out.
const std::string& ZORK() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The other pages work the same way.
    static const std::string page = joined({
        "{{also|Zork}}",
        "==English==",
        "===Pronunciation===",
        "* {{IPA|en|/zɔːk/}}",
        "",
        "===Noun===",
        "{{en-noun}}",
        "",
        "# {{lb|en|informal}} A [[friend]] or [[companion]].",
        "#: {{syn|en|pal|buddy<qq:slang>|chum|q3=dated}}",
        "#: {{ux|en|He's my best '''zork'''.}}",
        "#* {{quote-book|en|year=1999|passage=A '''zork''' in need.}}",
        "# {{lb|en|US|slang|derogatory}} A [[stupid]] person.",
        "#: {{syn|en|nitwit|dimwit}}",
        "# {{senseid|en|tool}} A small [[tool]] for [[digging]].",
        "#: {{syn|en|trowel|Thesaurus:digging tool}}",
        "",
        "====Derived terms====",
        "* {{l|en|zorkish}}",
        "",
        "===Verb===",
        "{{en-verb}}",
        "",
        "# {{lb|en|transitive|slang|dated}} To [[borrow]] without asking.",
        "",
        "===References===",
        "<references/>",
        "",
        "==French==",
        "===Noun===",
        "# {{lb|fr|slang}} une chose",
    });
    return page;
}

// The verb sense has to stay last: parsing() takes it with senses.back() and expects
// mildly|_|vulgar to come out as the single label "mildly vulgar".
const std::string& BLORP() {
    static const std::string page = joined({
        "==English==",
        "===Noun===",
        "{{en-noun}}",
        "",
        "# {{lb|en|ethnic slur|offensive}} A [[person]] from somewhere.",
        "#: {{syn|en|someone}}",
        "# {{lb|en|vulgar|slang}} Something rude.",
        "",
        "===Verb===",
        "{{en-verb}}",
        "",
        "# {{lb|en|mildly|_|vulgar}} To do something rude.",
    });
    return page;
}

// The same definition stands under two parts of speech, with synonyms under the first alone.
const std::string& DARNIT() {
    static const std::string page = joined({
        "==English==",
        "===Interjection===",
        "{{en-intj}}",
        "",
        "# {{lb|en|euphemistic}} [[damn|Damn]].",
        "#: {{syn|en|darn|drat}}",
        "",
        "===Adverb===",
        "# {{lb|en|euphemistic}} [[damn|Damn]].",
    });
    return page;
}

// Neither sense has a label of its own; they stand in {{tlb}} on the headword line, with "or" as a
// mere joining word.
const std::string& AINT() {
    static const std::string page = joined({
        "==English==",
        "===Verb===",
        "{{head|en|verb form}} {{tlb|en|dialectal|informal|or|nonstandard}}",
        "",
        "# [[am|Am]] [[not]].",
        "# {{n-g|Used for}} [[is]] not.",
    });
    return page;
}

const std::string& MIXED() {
    static const std::string page = joined({
        "==English==",
        "===Noun===",
        "# {{lb|en|derogatory}} A [[stupid]] person.",
        "# A [[damn]].",
    });
    return page;
}

const std::string& FRENCH_ONLY() {
    static const std::string page = joined({"==French==", "===Noun===", "# une chose"});
    return page;
}

// Three of the five senses carry an offensive label, all under the first etymology. The first
// sense is one wikitext line: its two literals have no comma between them, so the compiler joins
// them.
const std::string& MOSTLY() {
    static const std::string page = joined({
        "==English==",
        "===Etymology 1===",
        "====Noun====",
        "# {{lb|en|slang|derogatory|offensive|ethnic slur|originally [[soldiers]] abroad}} A person from "
        "somewhere.",
        "# {{lb|en|US|derogatory}} Another person from somewhere.",
        "# {{lb|en|dated|derogatory}} A foreigner.",
        "",
        "===Etymology 2===",
        "====Noun====",
        "# {{lb|en|informal}} [[grime|Grime]] or [[mud]].",
        "# {{lb|en|Cornwall}} A [[bonnet]].",
    });
    return page;
}

// The first sense has no label, while the other three are all vulgar.
const std::string& FIRST_INNOCENT() {
    static const std::string page = joined({
        "==English==",
        "===Noun===",
        "# {{plural of|en|ball}}",
        "# {{lb|en|vulgar|slang}} One thing.",
        "# {{lb|en|vulgar|slang|figuratively}} Another thing.",
        "",
        "===Interjection===",
        "# {{lb|en|vulgar}} A third thing.",
    });
    return page;
}

// The reverse mix: of five senses the first alone is labelled as a slur.
const std::string& FIRST_OFFENSIVE_MINORITY() {
    static const std::string page = joined({
        "==English==",
        "===Noun===",
        "# {{lb|en|Britain|ethnic slur|dated}} A person from somewhere.",
        "# {{lb|en|Australia|slang}} A [[bug]], an [[insect]].",
        "# {{lb|en|Australia|slang}} A minor [[illness]].",
        "# {{lb|en|nautical|slang}} A sailor who has never crossed the Equator.",
        "# {{clipping of|en|polliwog}}",
    });
    return page;
}

// The insult lies in the definitions, since labels() expects pejorative not to count as offensive.
const std::string& INSULTY() {
    static const std::string page = joined({
        "==English==",
        "===Noun===",
        "# {{lb|en|pejorative}} A person of low general [[intelligence]].",
        "# {{lb|en|obsolete|medicine}} A person of the lowest intellectual standing.",
    });
    return page;
}

// nlohmann turns a braced list of pairs that start with a string into an object, so the real lists
// are spelled json::array.
const nlohmann::json& GOOD_DAD() {
    static const nlohmann::json answer = nlohmann::json::array({{
        {"word", "w"},
        {"meanings", nlohmann::json::array({{
                         {"partOfSpeech", "noun"},
                         {"definitions", nlohmann::json::array({{{"definition", "A plain meaning."}}})},
                     }})},
    }});
    return answer;
}

} // namespace WordsServiceTests
