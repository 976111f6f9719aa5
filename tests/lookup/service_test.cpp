/*
 * Runs the word lookup service against a fake network and a cache file, and checks where an answer
 * comes from and what is stored afterwards. A test sets what the two dictionaries should answer,
 * calls the service, then looks at the result, at net->calls for the requests made, and at the
 * disk cache. The service and the pacer carry state from one call to the next, so tests with a
 * table of cases set up the fixture again for each row. Later tests run stores, lookups and queued
 * jobs on several threads at once.
 */
#include "data/SafeJSON.h"
#include "lookup_service_rig.h"
#include "platform/Dispatch.h"
#include "speech/ContentFilter.h"
#include "speech/LearnedFilter.h"

#include <atomic>
#include <fstream>
#include <gmock/gmock.h>
#include <thread>

using nlohmann::json;
using ::testing::ElementsAre;
using FakeNet = WordsServiceTests::FakeNet;

namespace {

// Gives an empty text when there are no definitions, so a failed lookup shows as a mismatch
// instead of reading past the end of the list.
std::string firstDefinition(const LookupResult& r) {
    return r.definitions.empty() ? "" : r.definitions[0].text;
}

TEST_F(LookupServiceTest, KeysAreLowerCasedAndTrimmed) {
    net->wiktionary = FakeNet::Page{WordsServiceTests::ZORK()};
    const auto r = ws().lookupSync("  Zork\n");
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.word, "zork");
    EXPECT_TRUE(ws().diskSnapshot().contains("zork"));

    const auto empty = ws().lookupSync(" \t\n");
    EXPECT_FALSE(empty.valid);
    EXPECT_EQ(empty.word, "");
    EXPECT_EQ(empty.error, std::nullopt);
    // This is still the one request made for zork: a word that trims to nothing gets no error code
    // and is not sent to the network.
    EXPECT_EQ(net->calls.size(), 1u);
}

TEST_F(LookupServiceTest, ARefusedWordIsRefusedBeforeAnyCache) {
    const auto& blocked = WordData::shared().wholeWordBlock;
    ASSERT_FALSE(blocked.empty());
    const std::string word = *blocked.begin();
    // Caches a valid answer for the blocked word first. If the cache were read before the block
    // list, the lookup would return this definition.
    ws().putForTest(word, valid(word, "Something."));
    const auto r = ws().lookupSync(word);
    EXPECT_EQ(r.error, "inappropriate");
    EXPECT_EQ(r.word, word);
    EXPECT_TRUE(net->calls.empty());
}

TEST_F(LookupServiceTest, CurrentEntriesAnswerWithoutTheNetworkAndOldOnesAreRenewed) {
    ws().putForTest("kept", valid("kept", "Current."));
    EXPECT_EQ(ws().lookupSync("kept").source, "cache");
    EXPECT_TRUE(net->calls.empty());

    // Written before labels were checked: asked again, and the answer takes a new place in the order.
    ws().putForTest("old", valid("old", "Old.", false));
    // Stored after old, so the order at this point is kept, old, other. A renewed entry that held
    // its place would leave that order unchanged.
    ws().putForTest("other", valid("other", "Other."));
    // The definition is the text after the # under the Noun heading, so it comes back as "New."
    net->wiktionary = FakeNet::Page{"==English==\n===Noun===\n# New."};
    const auto r = ws().lookupSync("old");
    EXPECT_EQ(r.source, "wiktionary");
    EXPECT_EQ(firstDefinition(r), "New.");
    EXPECT_THAT(ws().diskOrderForTest(), ElementsAre("kept", "other", "old"));
}

// Follows what a lookup falls back on when the network gives no answer: an older cached entry with
// definitions, then the built-in definitions, then an error code. The older entries have unchecked
// labels, so they are not current and the network comes first.
TEST_F(LookupServiceTest, FallbackOrder) {
    struct Case {
        const char* name;
        std::optional<LookupResult> older;
        FakeNet::Answer wiktionary;
        FakeNet::Answer api;
        bool allowNetwork;
        // Both hosts are marked as rate limited before the lookup, so the two answers in such a
        // row are not asked for.
        bool bothBackingOff;
        std::string word;
        std::optional<std::string> wantError;
        std::optional<std::string> wantSource;
        bool wantKnown;
    };
    LookupResult olderValid = valid("zzolder", "Kept from before.", false);
    LookupResult olderEmpty = valid("zzolder", "", false);
    // valid() makes one definition even for an empty text, and this case needs the list itself to
    // be empty. Such an entry turns the failure into no_content, although both hosts answered 500.
    olderEmpty.definitions.clear();
    LookupResult olderHappy = valid("happy", "An older answer.", false);
    const std::vector<Case> cases = {
        {"both busy, older entry", olderValid, status(429), status(429), true, true, "zzolder", std::nullopt,
         "cache", false},
        {"both busy, built-in definition", std::nullopt, status(429), status(429), true, true, "happy",
         std::nullopt, "offline", false},
        {"both busy, nothing", std::nullopt, status(429), status(429), true, true, "zzqxq", "busy",
         std::nullopt, false},
        {"network not allowed", std::nullopt, status(404), status(404), false, false, "zzqxq", "no_network",
         std::nullopt, false},
        {"older without definitions", olderEmpty, status(500), status(500), true, false, "zzolder",
         "no_content", std::nullopt, false},
        {"older beats built-in", olderHappy, status(503), FakeNet::Failed{}, true, false, "happy",
         std::nullopt, "cache", false},
        {"not a word, known", std::nullopt, status(404), status(404), true, false, "obfuscate", "not_a_word",
         std::nullopt, true},
        {"not a word, unknown", std::nullopt, status(404), status(404), true, false, "zzqxq", "not_a_word",
         "dictionaryapi", false},
        {"service down, known", std::nullopt, status(500), status(503), true, false, "obfuscate",
         "service_down", std::nullopt, true},
    };
    for (const auto& c : cases) {
        // The framework has already called SetUp once for this test. Calling it again gives the
        // row a fresh state, because an answer stored or a host backed off by the row before could
        // otherwise decide this one.
        SetUp();
        if (c.older)
            ws().seedDisk(c.word, c.older->dictionary());
        net->wiktionary = c.wiktionary;
        net->dictionaryapi = c.api;
        if (c.bothBackingOff) {
            // Both hosts have to be marked: with one left free, the lookup would go to that one,
            // as the next test shows.
            pacer().noteRateLimited(NetPacer::wiktionaryHost(), nullptr);
            pacer().noteRateLimited(NetPacer::dictionaryAPIHost(), nullptr);
        }
        const auto r = ws().lookupSync(c.word, c.allowNetwork);
        EXPECT_EQ(r.error, c.wantError) << c.name;
        EXPECT_EQ(r.source, c.wantSource) << c.name;
        EXPECT_EQ(r.knownWord, c.wantKnown) << c.name;
        if (c.bothBackingOff || !c.allowNetwork) {
            EXPECT_TRUE(net->calls.empty()) << c.name;
        }
        TearDown();
    }
    // The loop ended with a TearDown and the framework calls another after the test, so the
    // fixture has to be set up once more.
    SetUp();
}

TEST_F(LookupServiceTest, OneHostBackingOffStillUsesTheOther) {
    pacer().noteRateLimited(NetPacer::dictionaryAPIHost(), nullptr);
    net->wiktionary = FakeNet::Page{WordsServiceTests::ZORK()};
    // One free host is enough for the network to count as available.
    EXPECT_TRUE(WordService::networkAvailable());
    EXPECT_TRUE(ws().lookupSync("zork").valid);
}

TEST_F(LookupServiceTest, NoContentFromTheNetworkDropsOnlyTheMemoryCopy) {
    ws().seedDisk("darnit", valid("darnit", "Older.", false).dictionary());
    net->wiktionary = FakeNet::Page{WordsServiceTests::DARNIT()};
    // The seeded entry has unchecked labels, so the network is asked. Its no_content stands even
    // though the disk still has an older definition, unlike the busy hosts in the table above,
    // where the older entry was used.
    EXPECT_EQ(ws().lookupSync("darnit").error, "no_content");
    EXPECT_TRUE(ws().diskSnapshot().contains("darnit"));
}

// When both dictionaries fail, one code has to be chosen. In these rows busy and service_down each
// win over not_a_word and over a failed connection, while not_a_word and offline need both hosts
// to agree. A 404 from one host therefore does not deny a word that the other could not be asked
// about.
TEST_F(LookupServiceTest, NetworkFailuresMerge) {
    struct Case {
        FakeNet::Answer wiktionary;
        FakeNet::Answer api;
        std::string want;
    };
    const Case cases[] = {
        {status(404), status(404), "not_a_word"},          {status(404), status(429), "busy"},
        {FakeNet::Failed{}, status(503), "service_down"},  {status(429), FakeNet::Failed{}, "busy"},
        {FakeNet::Failed{}, FakeNet::Failed{}, "offline"}, {status(403), status(404), "service_down"},
    };
    for (const auto& c : cases) {
        SetUp();
        net->wiktionary = c.wiktionary;
        net->dictionaryapi = c.api;
        EXPECT_EQ(ws().networkLookup("zzqxq").error, c.want);
        TearDown();
    }
    SetUp();
}

TEST_F(LookupServiceTest, TheFreeDictionaryIsSettledOnlyAfterWiktionarySaysNoSuchPage) {
    net->dictionaryapi = FakeNet::Json{WordsServiceTests::GOOD_DAD()};
    // A 404 means there is no page whose labels could be checked, so the Free Dictionary answer is
    // settled. After the 500 below the answer is still used, but it stays unchecked, which keeps
    // it from counting as current in the cache.
    net->wiktionary = status(404);
    EXPECT_TRUE(ws().networkLookup("w").labelsChecked);
    net->wiktionary = status(500);
    pacer().reset(0.0);
    EXPECT_FALSE(ws().networkLookup("w").labelsChecked);
}

TEST_F(LookupServiceTest, APageThatTakesTooLongToParseFallsBackToTheFreeDictionary) {
    // The limit belongs to the class, not to the fixture, so the old value is kept and put back at
    // the end. The checks in between use EXPECT, which carries on after a failure and so still
    // reaches that line.
    const double limit = WordService::pageParseLimit;
    WordService::pageParseLimit = 0.2;
    // The third line starts like a heading, runs on for 3000 spaces and has no closing =, which
    // takes the parser longer than the limit above.
    net->wiktionary = FakeNet::Page{"==English==\n===Noun===\n=" + std::string(3000, ' ') + "x\n# A thing."};
    net->dictionaryapi = FakeNet::Json{WordsServiceTests::GOOD_DAD()};
    const double start = platform::uptime();
    const auto [page, code] = ws().wiktionaryLookup("w");
    EXPECT_FALSE(page);
    // A parse that runs out of time gives the same code as a host that answers 500, so
    // networkLookup goes on to the other dictionary and leaves the labels unchecked.
    EXPECT_EQ(code, "service_down");
    const auto r = ws().networkLookup("w");
    // Up to two parses have been cut off by now, one for each call. The bound leaves ample room
    // for both.
    EXPECT_LT(platform::uptime() - start, 3.0);
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.source, "dictionaryapi");
    EXPECT_FALSE(r.labelsChecked);
    WordService::pageParseLimit = limit;
}

TEST(FreeDictionaryAnswer, ReadsTheFirstEntryOnly) {
    struct Case {
        const char* body;
        std::optional<std::string> error;
    };
    // A body counts as a word when it is a list whose first item is an object. Anything else here,
    // even text that is not JSON, is not_a_word, while meanings of the wrong kind do not make the
    // answer an error.
    const Case cases[] = {{"[]", "not_a_word"},
                          {"{\"title\": \"No Definitions Found\"}", "not_a_word"},
                          {"<html>oops</html>", "not_a_word"},
                          {"[3]", "not_a_word"},
                          {"[{\"word\": \"Kettle\", \"meanings\": 5}]", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(WordService::dictionaryAPIAnswer("kettle", c.body).result.error, c.error) << c.body;
    // The spelling in the first entry replaces the one asked for: kettle goes in and Kettle comes
    // out.
    const auto a = WordService::dictionaryAPIAnswer("kettle", "[{\"word\": \"Kettle\"}, {\"word\": \"x\"}]");
    EXPECT_EQ(a.result.word, "Kettle");
    EXPECT_TRUE(a.result.valid);

    // 120 senses go past two limits, one after the other: reading stops at 80 raw definitions, and
    // cleaning keeps 40 of those.
    json many = json::array();
    for (int i = 0; i < 120; ++i)
        many.push_back({{"definition", "Sense " + std::to_string(i) + "."}});
    const auto big = WordService::dictionaryAPIAnswer(
        "run", json::array({{{"meanings", json::array({{{"partOfSpeech", "verb"}, {"definitions", many}}})}}})
                   .dump());
    EXPECT_EQ(big.raw.size(), 80u);
    EXPECT_EQ(WordService::cleanDictionaryAPI(big.result, big.raw, big.groups).definitions.size(), 40u);
}

TEST(FreeDictionaryAnswer, CleaningKeepsOrderDropsDuplicatesAndCapsSynonyms) {
    std::vector<WordService::RawDefinition> raw;
    // Repeats are found by exact spelling, so s1 and S1 both stay.
    raw.push_back({Definition{"noun", "First.", "", {}}, {"s1", "s2", "S1"}, {}});
    // With an empty text this definition is dropped and its synonym goes with it. The first group
    // lists orphan as well, yet it is still left out of the result.
    raw.push_back({Definition{"noun", "", "", {}}, {"orphan"}, {}});
    raw.push_back({Definition{"noun", "Second.", "", {}}, {"s2", "s3", "s4", "s5", "s6", "s7"}, {}});
    std::vector<WordService::MeaningGroup> groups;
    groups.push_back({{"First.", "", "Second."}, {"orphan", "g1", "g2", "g3"}, {}});
    // The group has no definition that is kept, so its synonyms and antonyms are not used.
    groups.push_back({{""}, {"never"}, {"never"}});
    LookupResult base;
    base.valid = true;
    const auto r = WordService::cleanDictionaryAPI(base, raw, groups);
    // Eight come from the definitions: s1, s2 and S1, then s3 to s7 with the second s2 skipped.
    // The group adds g1 and g2, which makes ten, and g3 no longer fits.
    EXPECT_THAT(r.synonyms, ElementsAre("s1", "s2", "S1", "s3", "s4", "s5", "s6", "s7", "g1", "g2"));
    EXPECT_TRUE(r.antonyms.empty());
    EXPECT_EQ(r.definitions.size(), 2u);
}

TEST_F(LookupServiceTest, WordChainRemembersOnlySettledAnswers) {
    struct Case {
        FakeNet::Answer answer;
        WordService::ChainVerdict verdict;
        bool remembered;
    };
    using V = WordService::ChainVerdict;
    // An answer is settled when the host dealt with the word itself, by a 404 or by JSON. An empty
    // list or an object in place of the list means notAWord. A 403 gives unknown rather than
    // network, but neither verdict is kept, so the word can be asked again.
    const Case cases[] = {
        {status(404), V::notAWord, true},
        {FakeNet::Json{json::array({{{"word", "x"}}})}, V::valid, true},
        {FakeNet::Json{json::array()}, V::notAWord, true},
        {FakeNet::Json{json::object()}, V::notAWord, true},
        {status(503), V::network, false},
        {status(429), V::network, false},
        {status(403), V::unknown, false},
        {FakeNet::Failed{}, V::network, false},
    };
    for (const auto& c : cases) {
        SetUp();
        net->dictionaryapi = c.answer;
        EXPECT_EQ(ws().validateChainWordSync("Qzxvb", true), c.verdict);
        // Forgets the first request, so that a call recorded after this can only come from the
        // second check.
        net->clear();
        pacer().reset(0.0); // a 429 or 5xx backed the host off
        // The same word in capitals shares the answer; only a settled one is kept.
        ws().validateChainWordSync("QZXVB", true);
        EXPECT_EQ(net->calls.empty(), c.remembered);
        TearDown();
    }
    SetUp();
    net->dictionaryapi = status(404);
    EXPECT_EQ(ws().validateChainWordSync("qzxvb", true), WordService::ChainVerdict::notAWord);
    // The leading space makes this a different key. Chain words are matched without regard to
    // capitals but are not trimmed as lookupSync does, so a second request is made.
    EXPECT_EQ(ws().validateChainWordSync(" qzxvb", true), WordService::ChainVerdict::notAWord);
    EXPECT_EQ(net->calls.size(), 2u);
    // With false as the second argument the built-in words decide alone: qzxva is refused and cat
    // accepted, and the count of requests stays at two.
    EXPECT_EQ(ws().validateChainWordSync("qzxva", false), WordService::ChainVerdict::notAWord);
    EXPECT_EQ(ws().validateChainWordSync("cat", false), WordService::ChainVerdict::valid);
    ws().networkAllowed = false;
    // An online check was wanted but is not allowed, so the verdict is network and not notAWord:
    // the word has not been refused, it could not be checked.
    EXPECT_EQ(ws().validateChainWordSync("qzxvc", true), WordService::ChainVerdict::network);
    EXPECT_EQ(net->calls.size(), 2u);
}

TEST_F(LookupServiceTest, ConnectionCheckCountsAnyAnswer) {
    net->dictionaryapi = status(500);
    // Even a status 500 shows that the host was reached.
    EXPECT_TRUE(ws().checkConnectionSync());
    EXPECT_EQ(net->calls.back(), "https://" + NetPacer::dictionaryAPIHost() + "/");
    pacer().reset(0.0);
    net->dictionaryapi = FakeNet::Failed{};
    EXPECT_FALSE(ws().checkConnectionSync());
    ws().networkAllowed = false;
    EXPECT_FALSE(ws().checkConnectionSync());
}

TEST_F(LookupServiceTest, DiskCacheOrderSequenceAndTrim) {
    // The stream is a temporary, so the file is closed and complete when this statement ends,
    // before the service reads it. Entries without a number come first, and equal numbers are
    // ordered by key, which puts a before b at 57.
    std::ofstream(WordService::cachePath()) << json{
        {"b", {{"cache_seq", 57}}},
        {"a", {{"cache_seq", 57}}},
        {"none", {{"valid", true}}},
        {"odd", "not an object"}}.dump();
    EXPECT_THAT(ws().diskOrderForTest(), ElementsAre("none", "odd", "a", "b"));
    ws().putForTest("c", valid("c", "C."));
    // One more than the highest number found in the file, 57.
    EXPECT_EQ(SafeJSON::asInt(SafeJSON::member(ws().diskSnapshot()["c"], "cache_seq")), 58);

    WordService::cacheLimit = 2000;
    ws().resetForTest();
    std::filesystem::remove(WordService::cachePath());
    for (int i = 0; i < 2001; ++i)
        ws().diskSnapshot(), ws().seedDisk("w" + std::to_string(i), json::object());
    // This store takes the cache from 2001 entries past its limit of 2000. Trimming goes down to
    // 1000, well under the limit, so the stores that follow do not each have to trim again.
    ws().putForTest("last", valid("last", "Last."));
    EXPECT_EQ(ws().diskSnapshot().size(), 1000u);
}

TEST_F(LookupServiceTest, AnOverlongTextCachedBeforeIsCutWhenTheCacheIsRead) {
    // As an earlier version stored it: one enormous definition and example.
    LookupResult huge = valid("vast", std::string(300000, 'x'));
    huge.definitions[0].example = std::string(100000, 'y');
    json entry = huge.dictionary();
    // The entry goes into the file without passing through a store, which would have given it this
    // number.
    entry["cache_seq"] = 1;
    ASSERT_TRUE(SafeJSON::save(json{{"vast", entry}}, WordService::cachePath()).ok);
    const auto r = ws().lookupSync("vast");
    EXPECT_EQ(r.source, "cache");
    ASSERT_EQ(r.definitions.size(), 1u);
    // The limit counts the characters kept, and the … comes after them, so the cut text is one
    // character longer than the limit.
    EXPECT_EQ(r.definitions[0].text, std::string(Definition::maxTextLength, 'x') + "…");
    EXPECT_EQ(r.definitions[0].example, std::string(Definition::maxExampleLength, 'y') + "…");
    // The next store writes the cut entry.
    ws().putForTest("other", valid("other", "Other."));
    // Before the cut, the two texts alone took 400000 bytes.
    EXPECT_LT(std::filesystem::file_size(WordService::cachePath()), 10000u);
}

TEST_F(LookupServiceTest, ForgetRewritesTheFileOnlyWhenTheDiskCacheChanged) {
    ws().putForTest("kept", valid("kept", "Kept."));
    ws().dropMemoryForTest();
    // Taken after the store and compared further down: reading the entry back, clearing memory and
    // forgetting a word that is not on disk must all leave the file unwritten.
    const auto stamp = std::filesystem::last_write_time(WordService::cachePath());
    ws().lookupSync("kept"); // into memory from disk
    ws().clearMemoryCache();
    ws().forget("onlyinmemory");
    EXPECT_EQ(std::filesystem::last_write_time(WordService::cachePath()), stamp);
    ws().forget("kept");
    // Drops the copy in memory so that the check reads the file, where the entry must be gone too.
    ws().dropMemoryForTest();
    EXPECT_FALSE(ws().diskSnapshot().contains("kept"));
}

TEST_F(LookupServiceTest, LearningAWordDropsItsCachedAnswers) {
    ws().putForTest("zorb", valid("zorb", "Fine once."));
    LearnedFilter::shared().learn("zorb", {"vulgar"});
    // Looks at the cache as loaded. The same check after the drop reads the file, and the last one
    // shows that the learned word is now refused like a blocked one.
    EXPECT_FALSE(ws().diskSnapshot().contains("zorb"));
    ws().dropMemoryForTest();
    EXPECT_FALSE(ws().diskSnapshot().contains("zorb"));
    EXPECT_EQ(ws().lookupSync("zorb").error, "inappropriate");
}

TEST_F(LookupServiceTest, ConcurrentStoresLeaveTheNewestSnapshotOnDisk) {
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k)
        threads.emplace_back([k] {
            for (int i = 0; i < 25; ++i) {
                const std::string key = "w" + std::to_string(k) + "-" + std::to_string(i);
                ws().putForTest(key, valid(key, "Meaning."));
            }
        });
    for (auto& t : threads)
        t.join();
    // Eight threads store 25 words each, 200 in all. If a slow write of an older snapshot landed
    // after a newer one, the file would have fewer entries than memory.
    const json inMemory = ws().diskSnapshot();
    const auto onDisk = SafeJSON::load(WordService::cachePath());
    ASSERT_TRUE(onDisk.value);
    EXPECT_EQ(*onDisk.value, inMemory);
    EXPECT_EQ(inMemory.size(), 200u);
    // No temporary file is left behind.
    int files = 0;
    // Matches part of the name, so a leftover file named after the cache would raise the count to
    // 2.
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        files += e.path().filename().string().find("dictionary_cache") != std::string::npos ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST_F(LookupServiceTest, ConcurrentLookupsLearningAndChainChecksKeepTheCachesConsistent) {
    // Pages by word: "blorp..." words are offensive and get learned (which forgets their cached
    // answers), every other word is a good page; the Free Dictionary settles Word Chain checks.
    pacer().setTransport([](const NetRequest& r) {
        // The answer depends on the request alone and nothing is recorded, so several threads can
        // call this at the same time.
        if (r.url.find(NetPacer::wiktionaryHost()) == std::string::npos)
            return FakeNet::outcome(FakeNet::Json{WordsServiceTests::GOOD_DAD()});
        const bool rude = r.url.find("blorp") != std::string::npos;
        return FakeNet::outcome(FakeNet::Page{rude ? WordsServiceTests::BLORP() : WordsServiceTests::ZORK()});
    });
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < 6; ++k)
        threads.emplace_back([k, &answered] {
            for (int i = 0; i < 20; ++i) {
                // The word number runs from 0 to 6 while the operation runs from 0 to 3, so
                // different operations meet on one word: in thread 2, zork2x0 is looked up at i =
                // 0 and asked for synonyms at i = 7.
                const std::string n = std::to_string(k) + "x" + std::to_string(i % 7);
                switch (i % 4) {
                case 0:
                    EXPECT_TRUE(ws().lookupSync("zork" + n).valid);
                    break;
                case 1:
                    EXPECT_EQ(ws().lookupSync("blorp" + n).error, "inappropriate");
                    break;
                case 2:
                    EXPECT_EQ(ws().validateChainWordSync("qzx" + n, true), WordService::ChainVerdict::valid);
                    break;
                default:
                    ws().synonymsWithLabelsSync("zork" + n);
                    // Empties the memory cache while other threads are looking words up, so an
                    // answer may have to come from disk or the network halfway through.
                    ws().clearMemoryCache();
                    WordService::networkAvailable();
                    break;
                }
            }
            ++answered;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(answered, 6);
    const json inMemory = ws().diskSnapshot();
    // The entry to catch is one stored just after learning had removed the word. rfind with
    // position 0 matches at the start of the key and nowhere else.
    for (const auto& [key, entry] : inMemory.items())
        EXPECT_EQ(key.rfind("blorp", 0), std::string::npos) << key;
    const auto onDisk = SafeJSON::load(WordService::cachePath());
    ASSERT_TRUE(onDisk.value);
    EXPECT_EQ(*onDisk.value, inMemory);
}

TEST_F(LookupServiceTest, ThesaurusFallsBackToBuiltInSynonymsAndDropsBlockedOnes) {
    ws().networkAllowed = false;
    const auto& builtIn = WordData::shared().offlineSynonyms;
    ASSERT_TRUE(builtIn.count("big"));
    // The spaces and capitals have to go before the built-in list is searched, since its key is
    // big.
    auto [pairs, result] = ws().synonymsWithLabelsSync("  BIG ");
    ASSERT_FALSE(pairs.empty());
    for (const auto& [word, labels] : pairs) {
        EXPECT_TRUE(labels.empty());
        EXPECT_FALSE(ContentFilter::containsProfanity(word));
    }
    const auto& blocked = WordData::shared().wholeWordBlock;
    ASSERT_FALSE(blocked.empty());
    EXPECT_TRUE(ws().synonymsWithLabelsSync(*blocked.begin()).first.empty());
}

TEST_F(LookupServiceTest, AsynchronousAnswersArriveOnTheMainQueue) {
    // Holds posted work until runPending is called, so the test can show that no answer arrives
    // before the main queue runs.
    auto manual = std::make_shared<Dispatch::ManualBackend>();
    auto previous = Dispatch::backend();
    Dispatch::install(manual);
    ws().putForTest("kept", valid("kept", "Kept."));
    std::optional<LookupResult> got;
    std::optional<bool> connected;
    ws().networkAllowed = false;
    ws().lookup("kept", true, [&](const LookupResult& r) { got = r; });
    ws().checkConnection([&](bool ok) { connected = ok; });
    // The answers are worked out away from this thread. This waits up to 500 times 5 ms, 2.5
    // seconds, for both callbacks to be queued.
    for (int i = 0; i < 500 && manual->pendingCount() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(got.has_value());
    manual->runPending();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->source, "cache");
    EXPECT_EQ(connected, false);
    Dispatch::install(previous);
}

TEST(LookupQueue, BlockedWorkersDoNotStarveNewWork) {
    LookupQueue queue(0);
    std::atomic<bool> release{false};
    std::atomic<int> finished{0};
    // Ten jobs that each hold a worker until release is set. If the queue had a fixed pool of ten
    // workers or fewer, the job added after them could not start.
    for (int i = 0; i < 10; ++i)
        queue.async([&] {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++finished;
        });
    std::atomic<bool> quick{false};
    queue.async([&] { quick = true; });
    for (int i = 0; i < 500 && !quick; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // EXPECT and not ASSERT, because leaving the test here would skip the release and end the
    // frame while the ten jobs still read its variables.
    EXPECT_TRUE(quick);
    release = true;
    // The jobs read this frame's variables: wait until every one has let go of them.
    for (int i = 0; i < 2500 && finished < 10; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(finished, 10);
}

} // namespace
