/*
 * Checks how a LookupResult becomes the JSON kept in the cache and how it is read back. The first
 * test fills a result, writes it with dictionary(), builds a second one from that JSON and
 * compares the two as whole values. The second test feeds hand-made entries to the same
 * constructor and puts a condition on each, so one damaged field is seen apart from its
 * neighbours.
 */
#include "lookup/LookupResult.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

TEST(LookupResult, CacheFormRoundTripsEverythingButTheKnownWordFlag) {
    LookupResult r;
    r.valid = true;
    r.word = "bright";
    r.phonetic = "/braɪt/";
    r.definitions = {Definition{"adjective", "Full of light.", "A bright room.", {"informal"}}};
    r.synonyms = {"shiny", "vivid"};
    r.antonyms = {"dull"};
    r.synonymLabels = {{"vivid", {"literary"}}};
    r.antonymLabels = {{"dull", {}}};
    r.source = "wiktionary";
    r.knownWord = true;
    r.labelsChecked = true;
    // Not the version that gets written: dictionary() puts 2 under schema although this says 1, so
    // the expected copy below has 2.
    r.schemaVersion = 1;
    const json cached = r.dictionary();
    EXPECT_EQ(cached.size(), 12u);
    EXPECT_EQ(cached["schema"], 2);
    // A result without an error still writes the key, as a null, and it counts among the 12.
    EXPECT_TRUE(cached["error"].is_null());
    LookupResult back(cached);
    LookupResult want = r;
    // The flag has no key in the cached form, so it comes back as false.
    want.knownWord = false;
    want.schemaVersion = 2;
    EXPECT_EQ(back, want);
    EXPECT_TRUE(back.isCurrent());
}

TEST(LookupResult, ReadsDamagedEntriesFieldByField) {
    struct Case {
        const char* name;
        json entry;
        std::function<bool(const LookupResult&)> holds;
    };
    // The huge schema is 2^32 + 2. Cut down to 32 bits it would turn into 2 and make the entry
    // look current, so it must not read as 2.
    const Case cases[] = {
        {"empty object", json::object(),
         [](const LookupResult& r) {
             LookupResult want;
             // An entry with no schema key reads as version 0, so this has to be set before the
             // two can be equal.
             want.schemaVersion = 0;
             return r == want;
         }},
        {"no schema is not current",
         {{"labels_checked", true}},
         [](const LookupResult& r) { return r.schemaVersion == 0 && !r.isCurrent(); }},
        {"schema 1 is not current",
         {{"schema", 1}, {"labels_checked", true}},
         [](const LookupResult& r) { return !r.isCurrent(); }},
        {"schema as text",
         {{"schema", "2"}, {"labels_checked", true}},
         [](const LookupResult& r) { return r.isCurrent(); }},
        {"schema as 2.0", {{"schema", 2.0}}, [](const LookupResult& r) { return r.schemaVersion == 2; }},
        {"huge schema",
         {{"schema", 4294967298.0}},
         [](const LookupResult& r) { return r.schemaVersion != 2; }},
        {"valid as 1 or text",
         {{"valid", 1}, {"labels_checked", "true"}},
         [](const LookupResult& r) { return !r.valid && !r.labelsChecked; }},
        {"one definition of the wrong kind spoils the list",
         {{"definitions", json::array({{{"definition", "x"}}, "text"})}},
         [](const LookupResult& r) { return r.definitions.empty(); }},
        {"synonyms keep only texts",
         {{"synonyms", json::array({"big", 3, nullptr, "large"})}},
         [](const LookupResult& r) {
             return r.synonyms == std::vector<std::string>{"big", "large"};
         }},
        {"a label that is not a list",
         {{"synonym_labels", {{"big", "informal"}}}},
         [](const LookupResult& r) { return r.synonymLabels.at("big").empty(); }},
        {"error null",
         {{"error", nullptr}, {"source", 7}},
         [](const LookupResult& r) { return !r.error && !r.source; }},
        {"definition fields",
         {{"definitions", json::array({{{"definition", "x"}, {"labels", {"a", 1}}}})}},
         [](const LookupResult& r) {
             return r.definitions.size() == 1 && r.definitions[0].text == "x" &&
                    r.definitions[0].labels == std::vector<std::string>{"a"} &&
                    r.definitions[0].partOfSpeech.empty();
         }},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.holds(LookupResult(c.entry))) << c.name;
    // JSON that is not an object at all reads the same as an empty object.
    EXPECT_EQ(LookupResult(json("not an object")), [] {
        LookupResult r;
        r.schemaVersion = 0;
        return r;
    }());
}

} // namespace
