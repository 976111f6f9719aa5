// Word Chain on the real game screen against the local mock dictionary
// servers: the lookup service gives the online verdicts and definitions, a
// settled verdict is remembered without a second request, and a dictionary
// that cannot be reached costs the player nothing.
#include "GameScreenFixture.h"
#include "data/Unicode.h"
#include "games/WordChainGame.h"
#include "lookup/Endpoints.h"
#include "lookup/NetPacer.h"
#include "lookup/WordService.h"
#include "lookup_mock_server.h"
#include "selftest/WordsServiceTests.h"

#include <chrono>
#include <thread>

namespace {

// The mock servers run for the whole suite, while the lookup service and the pacer are shared by
// the process and are therefore set up again for each test.
class WordChainOnline : public GameScreenTest {
protected:
    static void SetUpTestSuite() { mocks_.start(); }
    static void TearDownTestSuite() { mocks_.stop(); }

    void SetUp() override {
        GameScreenTest::SetUp();
        ASSERT_TRUE(mocks_.prepare()) << "the mock dictionary server did not start";
        WordService& ws = WordService::shared();
        // These tests count requests, and "zorkly" is used in more than one of them. A verdict
        // remembered from an earlier test would answer without a request and upset both the counts
        // and the outcome.
        ws.resetForTest();
        ws.networkAllowed = true;
        NetPacer& pacer = NetPacer::shared();
        // Real transport, clock and sleep: the requests go over HTTP to the mocks, so time cannot
        // be simulated here as it is in the dispatch queue.
        pacer.setTransport(&NetPacer::urlSession);
        pacer.setNow([] { return platform::uptime(); });
        pacer.setSleep([](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); });
        pacer.reset(0.0);
    }
    void TearDown() override {
        // Lookups still under way have to end first, or they would run on while the endpoints and
        // the screen are being taken down.
        WordService::shared().waitIdleForTest();
        WordsServiceTests::restore();
        Endpoints::overrideForTests(std::nullopt, std::nullopt);
        GameScreenTest::TearDown();
    }

    // A Medium game on the window, the screen its host.
    std::shared_ptr<WordChainGame> play(char letter) {
        auto game = std::make_shared<WordChainGame>("medium", App::shared().scores, letter);
        window->push(std::make_shared<GameScreen>(game));
        return game;
    }
    // Submits the word and waits for the game to hear the service's verdict.
    void submit(WordChainGame& game, const std::string& word) {
        game.submit(word);
        // The verdict arrives through the dispatch queue, so the queue has to be run by hand while
        // the request takes real time. The limit is 500 rounds of 10 ms, about 5 s.
        for (int i = 0; i < 500 && game.checking; ++i) {
            dispatch->runPending();
            if (game.checking)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_FALSE(game.checking) << "no verdict on " << word;
    }
    static std::size_t asked(const std::string& word) {
        return mocks_.dict->requests("/api/v2/entries/en/" + word).size();
    }

    static inline MockDictionaryPair mocks_;
};

} // namespace

TEST_F(WordChainOnline, TheDictionaryDecidesWhatTheBuiltInListsDoNotKnow) {
    // An invented word, so only this programmed entry can make it valid.
    mocks_.dict->program("/api/v2/entries/en/zorkly", 200, nlohmann::json::array({{{"word", "zorkly"}}}));
    auto game = play('z');
    said.clear();
    submit(*game, "zorkly");
    EXPECT_EQ(said, (std::vector<std::string>{"Checking word...",
                                              "zorkly! Chain length: 1. Plus 65 points. Next letter: Y."}));
    EXPECT_EQ(asked("zorkly"), 1u);

    said.clear();
    // Starts with Y, as the chain now demands, so the word is refused for its spelling and not for
    // its first letter. The mock has no entry for it.
    submit(*game, "yqqxv");
    EXPECT_EQ(said,
              (std::vector<std::string>{"Checking word...", "'yqqxv' is not a recognized English word."}));
    EXPECT_EQ(game->wrongCount, 1);
    EXPECT_EQ(game->chain, std::vector<std::string>{"zorkly"});
    EXPECT_EQ(asked("yqqxv"), 1u);

    // Settled verdicts are remembered: asked again, the dictionary hears nothing more.
    submit(*game, "yqqxv");
    EXPECT_EQ(said.back(), "'yqqxv' is not a recognized English word.");
    // A remembered refusal saves the request but still counts as a wrong answer.
    EXPECT_EQ(game->wrongCount, 2);
    game->endNow();
    // A new game gets the same verdict without a request, so the memory belongs to the service and
    // not to the game.
    auto again = play('z');
    submit(*again, "zorkly");
    EXPECT_EQ(said.back(), "zorkly! Chain length: 1. Plus 65 points. Next letter: Y.");
    EXPECT_EQ(asked("zorkly"), 1u);
    EXPECT_EQ(asked("yqqxv"), 1u);
    again->endNow();
}

TEST_F(WordChainOnline, AWordTheBuiltInListsKnowNeedsNoRequest) {
    auto game = play('k');
    said.clear();
    submit(*game, "kettle");
    EXPECT_EQ(said, std::vector<std::string>{"kettle! Chain length: 1. Plus 65 points. Next letter: E."});
    // The whole log is checked, so a request for any other word would fail the test too.
    EXPECT_TRUE(mocks_.dict->log().empty());
    game->endNow();
}

TEST_F(WordChainOnline, DefineReadsTheLastWordFromTheDictionary) {
    auto game = play('k');
    submit(*game, "kettle");
    said.clear();
    game->define();
    EXPECT_EQ(said, std::vector<std::string>{"Looking up kettle..."});
    // The same wait as in submit, on the flag for definitions.
    for (int i = 0; i < 500 && game->definitionPending; ++i) {
        dispatch->runPending();
        if (game->definitionPending)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(game->definitionPending);
    ASSERT_EQ(said.size(), 2u);
    // The wording of the definition is left open: it must not be the failure message, and it must
    // mention the word in either case.
    EXPECT_NE(said.back(), "The dictionary is not available right now.");
    EXPECT_NE(Unicode::lower(said.back()).find("kettle"), std::string::npos) << said.back();
    game->endNow();
}

TEST_F(WordChainOnline, ADictionaryThatIsDownCostsNothing) {
    std::string base;
    {
        // Started only to get an address with a free port. Once the server is gone, a connection
        // there fails instead of waiting for an answer.
        MockDictionaryServer gone("127.0.0.2");
        ASSERT_TRUE(gone.running());
        base = gone.base();
    } // the server has ended: nothing listens there any more
    // The first source stays up and only the second is down. That the first has no such word must
    // not be enough to call it wrong while the other could not be asked.
    Endpoints::overrideForTests(mocks_.wikt->base(), base);
    auto game = play('z');
    said.clear();
    submit(*game, "zorkly");
    EXPECT_EQ(
        said,
        (std::vector<std::string>{
            "Checking word...",
            "I can't reach the dictionary and that word isn't in the offline list. Try another word."}));
    // The word joins no chain, but it is not held against the player either.
    EXPECT_EQ(game->wrongCount, 0);
    EXPECT_TRUE(game->chain.empty());
    EXPECT_EQ(App::shared().scores.currentStreak, 0);
    game->endNow();
}
