// The word service with its real transport and pacing against the local mock servers:
// Wiktionary on 127.0.0.1, the Free Dictionary API on 127.0.0.2.
#include "lookup/Endpoints.h"
#include "lookup_mock_server.h"
#include "lookup_service_rig.h"

namespace {

// Both servers are static and serve the whole suite, while prepare() runs before each test. The
// tests assert absolute request counts, so they depend on both logs being empty when a test body
// begins.
class ServiceAgainstMock : public LookupServiceTest {
protected:
    static void SetUpTestSuite() {
        LookupServiceTest::SetUpTestSuite();
        mocks_.start();
    }
    static void TearDownTestSuite() { mocks_.stop(); }
    // The base SetUp() goes first so that the transport, sleep and pacing set here are the ones
    // left in place. If prepare() fails, ASSERT_TRUE leaves this function and GoogleTest skips the
    // test body.
    void SetUp() override {
        LookupServiceTest::SetUp();
        ASSERT_TRUE(mocks_.prepare()) << "the mock dictionary server did not start";
        pacer().setTransport(&NetPacer::urlSession);
        pacer().setSleep([](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); });
        pacer().reset(std::nullopt);
    }
    // Adds both logs, so an unchanged sum shows that neither host was asked.
    static std::size_t requests() { return mocks_.wikt->log().size() + mocks_.dict->log().size(); }
    static std::string page(const std::string& word) { return "/w/rest.php/v1/page/" + word; }
    static std::string entries(const std::string& word) { return "/api/v2/entries/en/" + word; }

    static inline MockDictionaryPair mocks_;
};

TEST_F(ServiceAgainstMock, AWiktionaryPageIsReadAndACacheHitSendsNothing) {
    const auto r = ws().lookupSync("Lantern");
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.source, "wiktionary");
    EXPECT_EQ(r.phonetic, "/ˈlæn.tən/");
    ASSERT_GE(r.definitions.size(), 4u);
    EXPECT_EQ(r.definitions[0].example, "She carried a lantern down to the cellar.");
    EXPECT_EQ(WordService::labelledSynonyms(r)[1], "light (informal)");
    // Asked as written first; the page is the lower-case one.
    EXPECT_EQ(mocks_.wikt->requests(page("Lantern")).size(), 1u);
    EXPECT_EQ(mocks_.wikt->requests(page("lantern")).size(), 1u);
    // Two in all, both to Wiktionary: a page that answers leaves the Free Dictionary API unasked.
    EXPECT_EQ(requests(), 2u);
    EXPECT_EQ(ws().lookupSync("lantern").source, "cache");
    ws().dropMemoryForTest(); // as after a relaunch: the disk cache answers
    EXPECT_EQ(ws().lookupSync("lantern").source, "cache");
    EXPECT_EQ(requests(), 2u);
}

TEST_F(ServiceAgainstMock, APageThatDoesNotExistIsNotAWord) {
    const auto r = ws().lookupSync("zzqxq");
    // Both hosts are asked before this verdict. The counts below match the exact lower-case path,
    // so a request for the capitalised spelling does not appear in them.
    EXPECT_EQ(r.error, "not_a_word");
    EXPECT_EQ(WordService::friendlyError(r),
              "zzqxq is not in the dictionary. Check the spelling and try again.");
    EXPECT_EQ(mocks_.wikt->requests(page("zzqxq")).size(), 1u);
    EXPECT_EQ(mocks_.dict->requests(entries("zzqxq")).size(), 1u);
}

TEST_F(ServiceAgainstMock, TheFreeDictionaryAnswersWhenWiktionaryHasNoPage) {
    const auto r = ws().lookupSync("kettle");
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.source, "dictionaryapi");
    EXPECT_TRUE(r.labelsChecked);
    EXPECT_EQ(r.synonyms, (std::vector<std::string>{"teakettle", "boiler"}));
}

TEST_F(ServiceAgainstMock, RateLimitedHostsBackOffAndLookupsAnswerWithoutRequests) {
    // Puts lantern in the cache while the hosts still answer; the cache check further down depends
    // on it.
    ASSERT_TRUE(ws().lookupSync("lantern").valid);
    mocks_.wikt->program(page("zzrate"), 429, "", {{"Retry-After", "2"}});
    mocks_.dict->program(entries("zzrate"), 429, "", {{"Retry-After", "400"}});
    // Wiktionary's 429 does not end the lookup: the Free Dictionary API is still asked and returns
    // its own, which is what leaves both hosts backing off.
    EXPECT_EQ(ws().lookupSync("zzrate").error, "busy");
    // Clamped: 2 s becomes the shortest back-off, 400 s the longest.
    EXPECT_NEAR(pacer().backingOff(NetPacer::wiktionaryHost()), 5.0, 0.5);
    EXPECT_NEAR(pacer().backingOff(NetPacer::dictionaryAPIHost()), 300.0, 0.5);
    EXPECT_FALSE(WordService::networkAvailable());

    const std::size_t before = requests();
    // With both hosts closed there are three outcomes: happy has an answer that needs no network,
    // lantern comes from the cache, and zzqxq, which has neither, is busy and not not_a_word,
    // because no host could be asked about it.
    EXPECT_EQ(ws().lookupSync("happy").source, "offline");
    ws().clearMemoryCache();
    EXPECT_EQ(ws().lookupSync("lantern").source, "cache");
    EXPECT_EQ(ws().lookupSync("zzqxq").error, "busy");
    EXPECT_EQ(requests(), before);
}

TEST_F(ServiceAgainstMock, RequestsToOneHostAreSpacedAndCarryTheUserAgent) {
    // Five letters: asked in lower case and with a capital, not in capitals.
    for (const char* word : {"zzaab", "zzaac", "zzaad"})
        ws().lookupSync(word);
    // Compares neighbouring starts in one host's log and returns the entry count. A log with fewer
    // than two entries would pass the first loop without proving anything, so the caller checks
    // the count as well.
    const auto spacing = [](const nlohmann::json& log, double interval) {
        for (std::size_t i = 1; i < log.size(); ++i)
            EXPECT_GE(log[i]["start"].get<double>() - log[i - 1]["start"].get<double>(), interval - 0.05);
        for (const auto& e : log)
            EXPECT_EQ(e["agent"], NetPacer::userAgent());
        return log.size();
    };
    // Three words in two spellings make 6 Wiktionary requests, so their starts span about 5 × 0.5
    // = 2.5 s or more; the Free Dictionary API is asked once per word, over about 2 × 1.0 = 2 s.
    EXPECT_EQ(spacing(mocks_.wikt->log(), 0.5), 6u);
    EXPECT_EQ(spacing(mocks_.dict->log(), 1.0), 3u);
}

TEST_F(ServiceAgainstMock, BrokenAndFailingAnswersBecomeCodes) {
    // A 200 with an unreadable body counts as a failing service, not as evidence that the word
    // does not exist.
    mocks_.wikt->program(page("zzjunk"), 200, "<html>not json</html>");
    EXPECT_EQ(ws().networkLookup("zzjunk").error, "service_down");
    mocks_.wikt->program(page("zzdown"), 503);
    mocks_.dict->program(entries("zzdown"), 200, "not json either");
    // Drops what the first lookup left in the pacer, so the 300 s checked below comes from the
    // 503.
    pacer().reset(std::nullopt);
    EXPECT_EQ(ws().networkLookup("zzdown").error, "service_down");
    EXPECT_NEAR(pacer().backingOff(NetPacer::wiktionaryHost()), 300.0, 0.5);
}

TEST_F(ServiceAgainstMock, ACapitalisedPageIsFoundWhenTheLowerCaseOneIsMissing) {
    const auto r = ws().lookupSync("brindlemas");
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.word, "brindlemas");
    EXPECT_EQ(r.source, "wiktionary");
    EXPECT_EQ(r.definitions[0].text,
              "A winter festival in the town of Brindle, kept with lantern walks and bread "
              "baked in the shape of stars.");
    EXPECT_EQ(r.definitions[0].example, "We always go home for Brindlemas.");
    EXPECT_EQ(WordService::labelledSynonyms(r),
              (std::vector<std::string>{"Lantern Night", "Star Bread Day (informal)"}));
    const auto log = mocks_.wikt->log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["path"], page("brindlemas"));
    EXPECT_EQ(log[1]["path"], page("Brindlemas"));
    // Each spelling is a request of its own under the host's pacing.
    EXPECT_GE(log[1]["start"].get<double>() - log[0]["start"].get<double>(), 0.45);
    EXPECT_TRUE(mocks_.dict->log().empty());
    // Cached under the lower-case key, whatever the title.
    EXPECT_TRUE(ws().diskSnapshot().contains("brindlemas"));
    EXPECT_EQ(ws().lookupSync("Brindlemas").source, "cache");

    // Asked again after it was forgotten: the title that answered comes first.
    ws().forget("brindlemas");
    // Empties the log so that the next count covers the repeated lookup alone. The remembered
    // title goes ahead even of the spelling as typed, so one request is enough.
    mocks_.wikt->reset();
    EXPECT_EQ(ws().lookupSync("BRINDLEMAS").source, "wiktionary");
    ASSERT_EQ(mocks_.wikt->log().size(), 1u);
    EXPECT_EQ(mocks_.wikt->log()[0]["path"], page("Brindlemas"));
}

TEST_F(ServiceAgainstMock, FormsOfOtherWordsSayWhatTheyAreFormsOf) {
    struct Case {
        const char* typed;
        std::string spoken;
    };
    const Case cases[] = {
        {"did", "did. Definition 1, verb: Simple past of do Example: She did the crossword in ten minutes. "
                "Definition 2, verb, dialect: Past participle of do"},
        {"PM", "pm. Definition 1, adverb: Initialism of post meridiem (after noon) Example: The train leaves "
               "at 4 PM. Definition 2, noun: Initialism of prime minister"},
        {"are", "are. Definition 1, verb: Second-person singular simple present of be Example: You are my "
                "friend. Definition 2, verb: First-person plural simple present of be "
                "Definition 3, verb: Second-person plural simple present of be"},
    };
    for (const auto& c : cases) {
        const auto r = ws().lookupSync(c.typed);
        EXPECT_EQ(r.source, "wiktionary") << c.typed;
        // The spoken form numbers the definitions, puts the part of speech and a label before the
        // colon, and adds the example when there is one. It stops after three: "are" has five
        // definitions, and its expected text ends with the third.
        EXPECT_EQ(WordService::formatWordInfo(r), c.spoken);
    }
    // The fourth sense of "are" and the noun of its second etymology are there, only not read out.
    const auto are = ws().lookupSync("are");
    ASSERT_EQ(are.definitions.size(), 5u);
    EXPECT_EQ(are.definitions[3].text, "Third-person plural simple present of be");
    EXPECT_EQ(are.definitions[4].text, "A unit of area equal to one hundred square metres.");
}

TEST_F(ServiceAgainstMock, APageThatExpandsPastTheSizeCapIsAFailingService) {
    // A few kilobytes on the wire, twenty megabytes once unpacked.
    mocks_.wikt->program({{"path", page("zzbomb")},
                          {"status", 200},
                          {"body", std::string(1 << 10, ' ')},
                          {"repeat", 20 << 10},
                          {"gzip", true}});
    const double start = platform::uptime();
    const auto r = ws().networkLookup("zzbomb");
    EXPECT_EQ(r.error, "service_down");
    EXPECT_LT(platform::uptime() - start, 5.0);
    // The other spellings are not tried on a failing service; the Free Dictionary API is.
    EXPECT_EQ(mocks_.wikt->log().size(), 1u);
    EXPECT_EQ(mocks_.dict->requests(entries("zzbomb")).size(), 1u);
}

TEST_F(ServiceAgainstMock, WordChainRemembersSettledVerdicts) {
    // The entry has a word and no meanings, which is enough for a valid verdict in the chain.
    mocks_.dict->program(entries("zorkly"), 200, nlohmann::json::array({{{"word", "zorkly"}}}));
    EXPECT_EQ(ws().validateChainWordSync("qzxvb", true), WordService::ChainVerdict::notAWord);
    EXPECT_EQ(ws().validateChainWordSync("zorkly", true), WordService::ChainVerdict::valid);
    const std::size_t before = mocks_.dict->log().size();
    EXPECT_EQ(before, 2u);
    // The capitals find the verdict stored for qzxvb, so letter case does not split the remembered
    // answers. Refusals are kept as well as approvals.
    EXPECT_EQ(ws().validateChainWordSync("QZXVB", true), WordService::ChainVerdict::notAWord);
    EXPECT_EQ(ws().validateChainWordSync("zorkly", true), WordService::ChainVerdict::valid);
    EXPECT_EQ(mocks_.dict->log().size(), before);
    // Comes after the last count, so that a request made by the connection check could not disturb
    // it.
    EXPECT_TRUE(ws().checkConnectionSync());
}

} // namespace
