// Built-in data that no game can be played with (tests/fixtures/games/unplayable):
// each game says one sentence and ends cleanly, scoring nothing and saving nothing.
#include "ScratchDir.h"
#include "TestPaths.h"
#include "data/Paths.h"
#include "data/Scores.h"
#include "data/WordData.h"
#include "games/CategoryGame.h"
#include "games/HangmanGame.h"
#include "games/SaveSlot.h"
#include "games/ScrambleGame.h"
#include "games/SpeedSpellGame.h"
#include "games/WordChainGame.h"
#include "selftest/TestHost.h"

#include <gtest/gtest.h>

namespace {

// The shared word data's game lists, replaced by a fixture's while a test runs.
class GameWordsFrom {
public:
    // Loads the fixture completely before swapping, so the shared data goes straight from one full
    // set of lists to the other.
    explicit GameWordsFrom(const std::string& folder)
        : fixture_((testpaths::testsDir() / "fixtures" / "games" / folder).string()) {
        fixture_.loadSmall();
        swapLists();
    }
    // Swapping a second time puts the shared lists back, also when a failed assertion leaves the
    // test early.
    ~GameWordsFrom() { swapLists(); }
    // After the swap this object holds the shared data's five game lists, together with whatever
    // else was loaded from the fixture folder.
    WordData& fixture() { return fixture_; }

private:
    // Used in both directions, because a swap undoes itself. A list missing here would keep its
    // bundled words during the test.
    void swapLists() {
        WordData& shared = WordData::shared();
        std::swap(shared.easy, fixture_.easy);
        std::swap(shared.medium, fixture_.medium);
        std::swap(shared.hard, fixture_.hard);
        std::swap(shared.hangman, fixture_.hangman);
        std::swap(shared.categories, fixture_.categories);
    }

    WordData fixture_;
};

class GamesWithoutWords : public DataFolderTest {
protected:
    // The static makes the shared word data load once per process, however many tests run. It has
    // to happen before a GameWordsFrom is built, or that would swap out lists that are not loaded
    // yet.
    void SetUp() override {
        DataFolderTest::SetUp();
        static const bool loaded = [] {
            WordData::shared().loadSmall();
            return true;
        }();
        (void)loaded;
    }
};

} // namespace

TEST_F(GamesWithoutWords, EachGameSaysOneSentenceAndEndsWithoutScoringOrSaving) {
    GameWordsFrom words("unplayable");
    const struct {
        const char* name;
        // A function and not a finished game, because the engine takes the Scores of its own case
        // by reference.
        std::function<std::shared_ptr<GameEngine>(Scores&)> make;
    } cases[] = {
        {"Word Scramble", [](Scores& s) { return std::make_shared<ScrambleGame>("medium", s); }},
        {"Word Scramble", [](Scores& s) { return std::make_shared<ScrambleGame>("easy", s); }},
        {"Speed Spell", [](Scores& s) { return std::make_shared<SpeedSpellGame>("hard", s); }},
        // Every entry is a phrase, an accented word, an empty word or not a word.
        {"Hangman", [](Scores& s) { return std::make_shared<HangmanGame>("medium", s); }},
        {"Hangman",
         [](Scores& s) {
             // The word list is passed in directly here, so the check for typeable words must
             // cover lists from a caller as well as the shared data.
             return std::make_shared<HangmanGame>("medium", s, std::vector<HangmanWord>{{"ice cream", ""}});
         }},
        // The one category has no answer a player can type.
        {"Category Challenge", [](Scores& s) { return std::make_shared<CategoryGame>("medium", s); }},
        // An empty category order.
        {"Category Challenge",
         [](Scores& s) { return std::make_shared<CategoryGame>("medium", s, std::vector<std::string>{}); }},
        {"Category Challenge",
         [](Scores& s) {
             return std::make_shared<CategoryGame>("hard", s, std::vector<std::string>{"Nowhere"});
         }},
    };
    for (const auto& c : cases) {
        // Scores and host are declared before the game and so are destroyed after it, which keeps
        // the references it was given valid for its whole life.
        Scores scores;
        TestHost host;
        auto game = c.make(scores);
        game->setHost(host);
        game->start();
        EXPECT_EQ(host.all(),
                  std::vector<std::string>{std::string(c.name) +
                                           " cannot be played: its built-in word list is empty or damaged."})
            << c.name;
        EXPECT_TRUE(game->finished && host.ended) << c.name;
        // No result is set, so an unplayable game stays distinct from one that was played and
        // scored zero.
        EXPECT_FALSE(game->result.has_value()) << c.name;
        EXPECT_EQ(scores.gamesPlayed, 0) << c.name;
        // A late answer, hint or tick changes nothing.
        game->hint();
        // Each kind of input is sent to every game, whether or not that game uses it; the count
        // must stay at the one sentence already spoken.
        game->skip();
        game->submit("cat");
        game->guess("a");
        game->tick();
        EXPECT_EQ(host.lines.size(), 1u) << c.name;
        // Looks on disk through a new slot for the game's key, and only for games that save at
        // all.
        if (game->saves()) {
            EXPECT_FALSE(std::make_shared<SaveSlot>(game->key)->exists()) << c.name;
        }
    }
}

TEST_F(GamesWithoutWords, WordChainFindsNoStartLetterAndEndsAtOnce) {
    GameWordsFrom words("unplayable");
    WordData& data = words.fixture();
    // The start letters do not depend on the five swapped lists. The fixture object still has its
    // own remaining data and yields no letter, while the shared data yields the full set even
    // though its game lists are unplayable at this moment.
    EXPECT_TRUE(WordChainGame::availableStartLetters(3, data).empty());
    EXPECT_EQ(WordChainGame::availableStartLetters(3, WordData::shared()).size(),
              WordChainGame::startLetters.size());
}

TEST_F(GamesWithoutWords, AScrambleHintOnAnEmptyWordSaysNothingAndCostsNothing) {
    Scores scores;
    TestHost host;
    // The empty string is filtered out when the game is set up, which leaves a single round with
    // "cat".
    auto game = std::make_shared<ScrambleGame>("medium", scores, std::vector<std::string>{"", "cat"});
    game->setHost(host);
    game->start();
    // The empty word is never asked; the game plays the one it can.
    EXPECT_EQ(game->words, std::vector<std::string>{"cat"});
    // One right answer ends the one-word game, so the hint and skip below reach a finished game
    // and must change neither the speech nor the score.
    game->submit("cat");
    ASSERT_TRUE(game->finished);
    const auto said = host.lines.size();
    const auto score = scores.currentScore;
    game->hint();
    game->skip();
    EXPECT_EQ(host.lines.size(), said);
    EXPECT_EQ(scores.currentScore, score);
}

TEST_F(GamesWithoutWords, OnlyTheEntriesAPlayerCanTypeAreAsked) {
    Scores scores;
    TestHost host;
    // "ice cream" has a space and "café" an accent, so both are left out; "Cat" is kept and turned
    // to lower case.
    auto game = std::make_shared<HangmanGame>(
        "easy", scores, std::vector<HangmanWord>{{"ice cream", "a"}, {"Cat", "A pet"}, {"café", "b"}});
    game->setHost(host);
    game->start();
    EXPECT_EQ(game->word, "cat");
    // Three letters give three blanks. The queue is empty afterwards because the only usable word
    // is already in play.
    EXPECT_EQ(host.last(), "New word! 3 letters: blank blank blank. You have 8 lives.");
    EXPECT_TRUE(game->queue.empty());
    game->endNow();
}
