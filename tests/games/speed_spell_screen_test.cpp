// Speed Spell on the real game screen: a word's clock starts when the word
// has been said, however long that takes: when the system voice reports its
// end, or the screen reader's speech is seen to end; at the game's own
// estimate only when that end cannot be seen.
#include "GameScreenFixture.h"
#include "games/SpeedSpellGame.h"
#include "ui/Command.h"

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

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
    const double before = platform::uptime();
    recorder->finishSpeaking();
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

namespace {

// A screen reader whose speech is followed; the test says when it ended.
class FollowedReader : public platform::SpeechRecorder {
public:
    std::vector<std::function<void(double)>> waits;
    bool whenSpoken(double, std::function<void(double)> heard) override {
        waits.push_back(std::move(heard));
        return true;
    }
};

} // namespace

TEST_F(SpeedSpellScreen, UnderTheScreenReaderTheClockStartsWhenItsSpeechEnded) {
    auto reader = std::make_shared<FollowedReader>();
    Speaker::shared().use(recorder, reader, std::make_shared<platform::ManualScreenReaderPresence>(true));
    game = std::make_shared<SpeedSpellGame>("hard", App::shared().scores, std::vector<std::string>{"cat"});
    startAndCountDown();
    ASSERT_TRUE(game->timerRunning);
    ASSERT_EQ(reader->waits.size(), 1u);
    EXPECT_EQ(reader->texts(platform::SpeechRecorder::Channel::screenReader).back(), "Word 1: cat.");
    // However long the reader takes: nothing counts until its speech has ended.
    dispatch->advance(20);
    EXPECT_TRUE(game->awaitingHeard);
    EXPECT_EQ(game->remaining(), 6);
    // Reported a moment after it ended: the clock counts from the end.
    const double ended = platform::uptime() - 0.25;
    reader->waits[0](ended);
    EXPECT_FALSE(game->awaitingHeard);
    EXPECT_NEAR(game->startTime, ended, 0.02);
    EXPECT_NEAR(game->remaining(), 5.75, 0.05);
    Speaker::shared().use(recorder, recorder, std::make_shared<platform::ManualScreenReaderPresence>(false));
}

// Option+R while the word is still being said: the key cuts the reader's speech
// short, so the clock waits for the repeat instead.
TEST_F(SpeedSpellScreen, ARepeatBeforeTheWordWasHeardIsWaitedFor) {
    auto reader = std::make_shared<FollowedReader>();
    Speaker::shared().use(recorder, reader, std::make_shared<platform::ManualScreenReaderPresence>(true));
    game = std::make_shared<SpeedSpellGame>("hard", App::shared().scores, std::vector<std::string>{"cat"});
    startAndCountDown();
    ASSERT_EQ(reader->waits.size(), 1u);
    game->repeatPrompt();
    dispatch->advance(0.2);
    ASSERT_EQ(reader->waits.size(), 2u);
    EXPECT_EQ(reader->texts(platform::SpeechRecorder::Channel::screenReader).back(), "cat.");
    reader->waits[0](platform::uptime());
    EXPECT_TRUE(game->awaitingHeard) << "the word was cut off, not heard";
    reader->waits[1](platform::uptime());
    EXPECT_FALSE(game->awaitingHeard);
    EXPECT_FALSE(game->repeatCredited) << "no time added on top: the clock started after the repeat";
    Speaker::shared().use(recorder, recorder, std::make_shared<platform::ManualScreenReaderPresence>(false));
}

TEST_F(SpeedSpellScreen, UnderAScreenReaderThatCannotBeFollowedTheClockStartsAtTheEstimate) {
    Speaker::shared().use(recorder, recorder, std::make_shared<platform::ManualScreenReaderPresence>(true));
    game = std::make_shared<SpeedSpellGame>("hard", App::shared().scores, std::vector<std::string>{"cat"});
    startAndCountDown();
    ASSERT_TRUE(game->timerRunning);
    EXPECT_TRUE(game->awaitingHeard);
    dispatch->advance(SpeedSpellGame::speechSeconds("Word 1: cat") + 10);
    EXPECT_FALSE(game->awaitingHeard);
    EXPECT_NEAR(game->startTime, platform::uptime(), 1);
    Speaker::shared().use(recorder, recorder, std::make_shared<platform::ManualScreenReaderPresence>(false));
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
