// Speed Spell on the real game screen: a word's clock starts when the system
// voice has finished saying it, however long that takes; under the screen
// reader, which does not say when it is done, at the game's own estimate.
#include "GameScreenFixture.h"
#include "app/Command.h"
#include "games/SpeedSpellGame.h"

#include <chrono>
#include <thread>

namespace {

class SpeedSpellScreen : public GameScreenTest {
protected:
    std::shared_ptr<SpeedSpellGame> game;
    std::shared_ptr<GameScreen> screen;

    // The game shown on the window, started by its arrival; the countdown run through.
    void startAndCountDown() {
        screen = std::make_shared<GameScreen>(game);
        window->push(screen);
        dispatch->advance(10); // intro, 3, 2, 1, Go!
    }
};

} // namespace

TEST_F(SpeedSpellScreen, TheClockWaitsForTheVoiceToFinishTheWord) {
    game = std::make_shared<SpeedSpellGame>("hard", App::shared().scores,
                                            std::vector<std::string>{"cat", "dog"});
    recorder->holdSpeech(true);
    startAndCountDown();
    ASSERT_TRUE(game->timerRunning);
    ASSERT_EQ(voice().back(), "Word 1: cat");
    // Long past the game's own estimate of 2.35 s: the word is still being said.
    dispatch->advance(8);
    EXPECT_TRUE(game->awaitingHeard);
    EXPECT_EQ(game->elapsed(), 0);
    EXPECT_EQ(game->remaining(), 6);
    game->tick();
    EXPECT_FALSE(heard("5 seconds"));
    recorder->finishSpeaking();
    const double before = platform::uptime();
    dispatch->advance(0.1);
    EXPECT_FALSE(game->awaitingHeard);
    EXPECT_GE(game->startTime, before);
    EXPECT_LE(game->startTime, platform::uptime());
}

TEST_F(SpeedSpellScreen, AWordHeardBehindADialogStartsItsClockOnlyWhenTheDialogCloses) {
    game = std::make_shared<SpeedSpellGame>("hard", App::shared().scores, std::vector<std::string>{"cat"});
    recorder->holdSpeech(true);
    startAndCountDown();
    ASSERT_TRUE(game->awaitingHeard);
    screen->willDisappear(); // a dialog covers the game while the word is still being said
    recorder->finishSpeaking();
    dispatch->advance(0.1);
    EXPECT_FALSE(game->awaitingHeard);
    ASSERT_TRUE(game->pausedAt.has_value());
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    game->resume();
    EXPECT_LT(game->elapsed(), 0.03);
    EXPECT_GT(game->remaining(), 5.9);
}

TEST_F(SpeedSpellScreen, AVoiceThatNeverFinishesHoldsTheClockNoLongerThanHalfAMinute) {
    Speaker& speaker = Speaker::shared();
    speaker.clock = [d = dispatch] { return d->now(); };
    game = std::make_shared<SpeedSpellGame>("hard", App::shared().scores, std::vector<std::string>{"cat"});
    recorder->holdSpeech(true);
    startAndCountDown();
    ASSERT_TRUE(game->timerRunning);
    const double posted = dispatch->now(); // the word went out a moment before
    dispatch->advance(27);
    EXPECT_TRUE(game->awaitingHeard);
    dispatch->advance(posted + 30.2 - dispatch->now());
    EXPECT_FALSE(game->awaitingHeard);
    speaker.clock = platform::uptime;
}

TEST_F(SpeedSpellScreen, UnderTheScreenReaderTheClockStartsAtTheEstimate) {
    Speaker::shared().voiceOverRunning = true;
    game = std::make_shared<SpeedSpellGame>("hard", App::shared().scores, std::vector<std::string>{"cat"});
    startAndCountDown();
    ASSERT_TRUE(game->timerRunning);
    EXPECT_FALSE(game->awaitingHeard);
    // Posted at most a moment ago, to start 2.35 s after that ("Word 1: cat").
    EXPECT_NEAR(game->startTime - platform::uptime(), SpeedSpellGame::speechSeconds("Word 1: cat"), 0.5);
    Speaker::shared().voiceOverRunning = false;
}

TEST_F(SpeedSpellScreen, SpellSlowlyNeverGivesTheWordAwayBeforeItIsAsked) {
    game = std::make_shared<SpeedSpellGame>("easy", App::shared().scores, std::vector<std::string>{"cat"});
    screen = std::make_shared<GameScreen>(game);
    window->push(screen);
    ASSERT_FALSE(game->timerRunning);
    EXPECT_TRUE(screen->handle(Command::spellSlowly));
    EXPECT_EQ(last(), "Wait for the word first.");
    // Nor does the board show it before its clock runs.
    EXPECT_EQ(game->puzzle(), "");
    dispatch->advance(10);
    ASSERT_TRUE(game->timerRunning);
    EXPECT_TRUE(screen->handle(Command::spellSlowly));
    EXPECT_EQ(last(), "C,, A,, T");
    EXPECT_EQ(game->puzzle(), "cat");
}
