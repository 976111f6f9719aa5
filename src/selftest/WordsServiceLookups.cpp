// The lookup pipeline against canned pages: labels, offensive meanings, learned words, fallbacks.
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "lookup/WordService.h"
#include "selftest/SelfTester.h"
#include "selftest/WordsServiceTests.h"
#include "speech/ContentFilter.h"
#include "speech/LearnedFilter.h"
#include "writing/DictionaryScreen.h"

#include <algorithm>

using nlohmann::json;

namespace WordsServiceTests {

namespace {

WordService& ws() {
    return WordService::shared();
}

std::vector<std::string> texts(const LookupResult& r) {
    std::vector<std::string> out;
    for (const auto& d : r.definitions)
        out.push_back(d.text);
    return out;
}

bool hasText(const LookupResult& r, const std::string& text) {
    const auto all = texts(r);
    return std::find(all.begin(), all.end(), text) != all.end();
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Reads the saved copy, not the one in memory. A missing or malformed entry becomes an empty
// object, so callers can look for members without a null check.
json entryFor(const std::string& key) {
    const json disk = ws().diskSnapshot();
    const json* e = SafeJSON::member(disk, key);
    return e && e->is_object() ? *e : json::object();
}

// The arrays are spelled out because nlohmann reads a brace list of pairs that start with strings
// as an object.
json apiAnswer(const std::string& word, const json& meaning) {
    return json::array({{{"word", word}, {"meanings", json::array({meaning})}}});
}

} // namespace

// Every scenario starts with fresh(), which gives it its own data folder and a new fake network.
// Within one scenario the checks build on each other: a cached or learned word from an earlier
// lookup is what the next check relies on, so their order matters.
void lookups(SelfTester& t) {
    t.section("Lookups: labels, offensive meanings, learned words (FEEDBACK-FIXES 4-6)");
    using L = std::vector<std::string>;

    auto net = fresh(t, "zork");
    net->wiktionary = FakeNet::Page{ZORK()};
    LookupResult r = ws().lookupSync("zork");
    t.check("a slang meaning comes from Wiktionary", r.valid && r.source == "wiktionary");
    // The part of speech comes first and the labels after it, so a meaning with no labels gives
    // just {"noun"}.
    std::vector<L> tags;
    for (const auto& d : r.definitions)
        tags.push_back(WordService::senseTags(d));
    t.check("tags per definition",
            tags == std::vector<L>{{"noun", "informal"}, {"noun"}, {"verb", "slang", "dated"}}, [&] {
                std::string s;
                for (const auto& tl : tags)
                    s += SelfTester::plain(tl);
                return s;
            });
    t.equal("Wiktionary answered, so no second request", net->asked("dictionaryapi"), L{});
    t.check("the offensive meaning is left out with its synonyms", !hasText(r, "A stupid person.") &&
                                                                       !contains(r.synonyms, "nitwit") &&
                                                                       !contains(r.synonyms, "dimwit"));
    t.check("the word itself is not refused", !ContentFilter::isInappropriate("zork"));
    t.equal("each synonym carries its label", WordService::labelledSynonyms(r),
            L{"pal (informal sense)", "buddy (slang)", "chum (dated)", "trowel"});
    t.equal("the summary says labels with meanings and synonyms (no IPA, A13.21)",
            WordService::formatWordInfo(r),
            std::string(
                "zork. Definition 1, noun, informal: A friend or companion. Example: He's my best zork. "
                "Definition 2, noun: A small tool for digging. Definition 3, verb, slang, dated: To borrow "
                "without asking. Synonyms: pal (informal sense), buddy (slang), chum (dated), trowel."));
    // The number passed is what is read aloud and counts from 1, so index 2 goes with 3. The size
    // test turns a short result into a failed check, not a read past the end.
    t.equal("the menu item with tags",
            r.definitions.size() >= 3 ? DictionaryScreen::menuItem(r.definitions[2], 3)
                                      : std::string("(no third definition)"),
            std::string("Definition 3 (verb, slang, dated): To borrow without asking."));
    const auto rows = DictionaryScreen::rows(r, "zork");
    // The 4 counts pal, buddy, chum and trowel, so an offensive synonym slipping through would
    // change the row's text as well.
    t.check("the menu offers labelled synonyms", std::any_of(rows.begin(), rows.end(), [](const auto& row) {
                return row.text == "Synonyms (4)";
            }));
    auto [pairs, _] = ws().synonymsWithLabelsSync("zork");
    t.check("the journal gets labelled synonyms",
            std::find(pairs.begin(), pairs.end(), std::pair<std::string, L>{"buddy", {"slang"}}) !=
                pairs.end());
    L firstTwo;
    // Bounded by the list as well as by 2, so a short list fails the comparison below and is not
    // read past its end.
    for (std::size_t i = 0; i < pairs.size() && i < 2; ++i)
        firstTwo.push_back(pairs[i].first);
    t.equal("and inserts plain words", firstTwo, L{"pal", "buddy"});
    // Only the log is emptied. The page is still there to be served, so an empty log after the
    // next lookup shows that the cache answered.
    net->clear();
    const LookupResult again = ws().lookupSync("zork");
    t.check("a settled answer is cached and costs nothing next time",
            again.source == "cache" && net->calls.empty());
    const json e = entryFor("zork");
    t.check("cache entry is schema 2 with labels_checked",
            SafeJSON::asInt(SafeJSON::member(e, "schema")) == 2 &&
                SafeJSON::asBool(SafeJSON::member(e, "labels_checked")) == true);
    L firstLabels;
    if (const json* defs = SafeJSON::member(e, "definitions"); defs && defs->is_array() && !defs->empty())
        firstLabels = SafeJSON::stringList(SafeJSON::member(defs->front(), "labels"));
    t.equal("cache keeps the labels", firstLabels, L{"informal"});

    net = fresh(t, "blorp");
    net->wiktionary = FakeNet::Page{BLORP()};
    r = ws().lookupSync("blorp");
    t.check("only offensive meanings: refused",
            !r.valid && r.error == "inappropriate" && r.definitions.empty() && r.synonyms.empty());
    t.equal("with the existing sentence", WordService::friendlyError(r),
            ContentFilter::inappropriateResponse());
    t.check("and learned", ContentFilter::isInappropriate("blorp"));
    // Reads the file itself and does not ask the filter, which shows that the word was saved and
    // not just held in memory. If the file is missing or malformed, root becomes an empty object
    // and the check below fails in the ordinary way.
    const auto learned = SafeJSON::load(Paths::file(LearnedFilter::fileName));
    const json root = learned.value && learned.value->is_object() ? *learned.value : json::object();
    const json* words = SafeJSON::member(root, "words");
    const json wordsObject = words && words->is_object() ? *words : json::object();
    t.check("learned_filter.json written",
            SafeJSON::asString(SafeJSON::member(root, "format")) == std::string(LearnedFilter::format) &&
                wordsObject.contains("blorp"));
    const auto blorpLabels =
        SafeJSON::stringList(SafeJSON::member(SafeJSON::member(wordsObject, "blorp"), "labels"));
    // A set, because the order of the saved labels does not matter. Further labels are allowed as
    // long as these two are present.
    const std::set<std::string> labelSet(blorpLabels.begin(), blorpLabels.end());
    t.check("with its offensive labels", labelSet.count("ethnic slur") && labelSet.count("vulgar"),
            [&] { return SelfTester::plain(labelSet); });

    // Stands in for a restart. What is held in memory is dropped, but fresh() is not called, so
    // the scenario's folder and its learned_filter.json stay where they are. Calling fresh() here
    // would move to another folder and lose the word.
    ws().clearMemoryCache();
    ContentFilter::forgetLearnedWords();
    LearnedFilter::shared().reset();
    net->clear();
    t.check("a learned word survives a restart", ContentFilter::isInappropriate("blorp"));
    r = ws().lookupSync("blorp");
    t.check("and never reaches the network", r.error == "inappropriate" && net->calls.empty());
    t.check("a learned word is filtered out of other text", ContentFilter::containsProfanity("you blorp"));
    t.equal("and out of lists", ContentFilter::cleanItems({"pal", "blorp"}), L{"pal"});
    // The learned word is the start of this longer one, so matching by substring would fail here.
    t.check("whole words only", !ContentFilter::containsProfanity("blorpish"));
    std::optional<WordService::FreeWordVerdict> verdict;
    // The callback writes to a local that is read on the next line, so it has to run before the
    // call returns. A later answer would leave the optional empty and fail the check.
    ws().checkFreeTypedWord("blorp", false, [&](WordService::FreeWordVerdict v) { verdict = v; });
    t.check("the games' gate refuses it at once, offline",
            verdict == WordService::FreeWordVerdict::inappropriate);

    net = fresh(t, "darnit");
    net->wiktionary = FakeNet::Page{DARNIT()};
    // The counterpart of blorp. Both end with no definitions, but here the error is no_content,
    // not inappropriate, and the word is not learned. That difference decides which sentence is
    // spoken and whether the word is refused from then on.
    r = ws().lookupSync("darnit");
    t.check("wording alone: no definition and no orphan synonyms",
            !r.valid && r.error == "no_content" && r.definitions.empty() && r.synonyms.empty());
    t.equal("no_content sentence", WordService::friendlyError(r),
            std::string("There is no definition of darnit that is suitable to read out."));
    t.check("not refused or learned", !ContentFilter::isInappropriate("darnit"));
    t.check("the journal offers nothing", ws().synonymsWithLabelsSync("darnit").first.empty());

    net = fresh(t, "mixy");
    net->wiktionary = FakeNet::Page{MIXED()};
    // Being refused has two effects that are checked together: the error on this result, and the
    // learned word that makes the filter refuse it in other text too.
    r = ws().lookupSync("mixy");
    t.check("one meaning removed for its label makes the word inappropriate",
            r.error == "inappropriate" && ContentFilter::isInappropriate("mixy"));

    net = fresh(t, "mostly");
    net->wiktionary = FakeNet::Page{MOSTLY()};
    // A refusal empties the whole result. The innocent sense is not read out either, unlike in the
    // next scenario, where the offensive meanings are dropped and the rest is kept.
    r = ws().lookupSync("mostly");
    t.check("mostly a slur: refused despite an innocent sense",
            r.error == "inappropriate" && r.definitions.empty() && ContentFilter::isInappropriate("mostly"));

    net = fresh(t, "firstok");
    net->wiktionary = FakeNet::Page{FIRST_INNOCENT()};
    r = ws().lookupSync("firstok");
    t.check("first meaning innocent: never refused", r.valid && !ContentFilter::isInappropriate("firstok"));
    // Compares the full list, so an extra meaning that got through would fail as surely as a
    // missing one.
    t.equal("only the innocent meaning is read", texts(r), L{"Plural of ball"});

    net = fresh(t, "minority");
    net->wiktionary = FakeNet::Page{FIRST_OFFENSIVE_MINORITY()};
    r = ws().lookupSync("minority");
    // Here too the first meaning is an offensive one, but it is a minority, so it is dropped
    // without making the word refused or learned.
    t.check("a minority offensive first meaning is only left out",
            r.valid && !ContentFilter::isInappropriate("minority") &&
                !hasText(r, "A person from somewhere."));

    net = fresh(t, "insulty");
    net->wiktionary = FakeNet::Page{INSULTY()};
    r = ws().lookupSync("insulty");
    t.check("an ordinary insult is defined, not refused",
            r.valid && !ContentFilter::isInappropriate("insulty"));
    // The pejorative label is kept and spoken, not treated as a reason to remove the meaning. An
    // empty result gives an empty list, so definitions[0] is not read when there is none.
    t.equal("and said to be pejorative",
            r.definitions.empty() ? L{} : WordService::senseTags(r.definitions[0]), L{"noun", "pejorative"});

    net = fresh(t, "chose");
    net->wiktionary = FakeNet::Page{FRENCH_ONLY()};
    // Wiktionary does reply here, just without an English section, so its part is settled and
    // labelsChecked is true. When Wiktionary is busy instead, as in the fb2 scenario of
    // fallback(), the same second source leaves labelsChecked false and the word is checked again
    // later.
    net->dictionaryapi = FakeNet::Json{apiAnswer(
        "chose", {{"partOfSpeech", "noun"}, {"definitions", json::array({{{"definition", "A thing."}}})}})};
    r = ws().lookupSync("chose");
    t.check("no English section on Wiktionary: dictionaryapi.dev answers, labels settled",
            r.valid && r.source == "dictionaryapi" && r.labelsChecked);

    net = fresh(t, "gloop");
    // "rubbish" stands both under the filtered definition and in the list for the whole meaning.
    // Dropping it with its definition is not enough: the outer list has to lose it too, which
    // leaves just "blob" from the definition that was kept.
    net->dictionaryapi = FakeNet::Json{apiAnswer(
        "gloop", {{"partOfSpeech", "noun"},
                  {"definitions", json::array({{{"definition", "A crap thing."}, {"synonyms", {"rubbish"}}},
                                               {{"definition", "A soft lump."}, {"synonyms", {"blob"}}}})},
                  {"synonyms", {"rubbish", "blob"}}})};
    r = ws().lookupSync("gloop");
    t.equal("dictionaryapi.dev synonyms go with their filtered definition", texts(r), L{"A soft lump."});
    t.equal("no leak from the meaning-level list", r.synonyms, L{"blob"});

    net = fresh(t, "edgy");
    // "junk" and "treasure" stand only in the outer lists and belong to no single definition. With
    // every definition gone they must go as well, or a word with nothing to define would still
    // offer related words.
    net->dictionaryapi = FakeNet::Json{apiAnswer(
        "edgy", {{"partOfSpeech", "noun"},
                 {"definitions", json::array({{{"definition", "A crap thing."}, {"synonyms", {"rubbish"}}}})},
                 {"synonyms", {"rubbish", "junk"}},
                 {"antonyms", {"treasure"}}})};
    r = ws().lookupSync("edgy");
    t.check("every definition filtered: no synonyms or antonyms (the tester's report)",
            !r.valid && r.error == "no_content" && r.synonyms.empty() && r.antonyms.empty());

    net = fresh(t, "oldentry");
    // The entry is marked valid but has neither schema nor labels_checked. Those gaps make the
    // lookup ask again, although the word is in the cache; otherwise the stored offensive meaning
    // and "nitwit" would be read out.
    ws().seedDisk(
        "zork",
        {{"valid", true},
         {"word", "zork"},
         {"phonetic", ""},
         {"definitions",
          json::array({{{"part_of_speech", "noun"}, {"definition", "A stupid person."}, {"example", ""}}})},
         {"synonyms", {"nitwit"}},
         {"antonyms", json::array()},
         {"error", nullptr},
         {"source", "network"}});
    net->wiktionary = FakeNet::Page{ZORK()};
    r = ws().lookupSync("zork");
    t.check("an old cache entry without labels is looked up again",
            r.source == "wiktionary" && !hasText(r, "A stupid person."));
    // Read from disk again after the lookup, to show that the old entry was overwritten and not
    // just passed over.
    const json fresher = entryFor("zork");
    t.equal("and replaced with schema 2", SafeJSON::asInt(SafeJSON::member(fresher, "schema")),
            std::optional<std::int64_t>(2));
}

} // namespace WordsServiceTests
