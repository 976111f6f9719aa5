#include "ScratchDir.h"
#include "app/App.h"
#include "app/AppDelegate.h"
#include "data/WordData.h"
#include "platform/Dispatch.h"
#include "platform/ManualScreenReaderPresence.h"
#include "platform/SpeechRecorder.h"
#include "platform/Uptime.h"
#include "speech/Speaker.h"
#include "ui/ListScreen.h"
#include "ui/MainWindow.h"
#include "ui/ReadingScreen.h"
#include "ui/Screen.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

class BusyScreen : public Screen {
public:
    BusyScreen()
        : Screen("Game") {}
    void announceArrival(bool) override {}
};

} // namespace

class AppStateTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        WordData::shared().loadSmall();
        recorder = std::make_shared<platform::SpeechRecorder>();
        Speaker::shared().use(recorder, recorder,
                              std::make_shared<platform::ManualScreenReaderPresence>(false));
        App& app = App::shared();
        app.settings = Settings{};
        app.scores = Scores{};
        app.session = Session{};
        app.profile = Profile{};
        app.hadPerfectGame = false;
        app.pendingAchievements.clear();
        app.milestonesFired.clear();
    }
    void TearDown() override {
        App::shared().window = nullptr;
        window.reset();
        DataFolderTest::TearDown();
    }

    std::vector<std::string> said() const {
        return recorder->texts(platform::SpeechRecorder::Channel::systemVoice);
    }

    MainWindow& showWindow() {
        window = std::make_unique<MainWindow>();
        App::shared().window = window.get();
        return *window;
    }

    std::shared_ptr<platform::SpeechRecorder> recorder;
    std::unique_ptr<MainWindow> window;
};

TEST_F(AppStateTest, PlayTimeFromTheOtherEditionIsCopiedOnce) {
    ScratchDir::write(file("user_profile.json"), R"({"name": "Ana", "total_play_time": 3600})");
    App& app = App::shared();
    EXPECT_TRUE(app.load().empty());
    EXPECT_EQ(app.session.totalSessionTime, 3600);
    EXPECT_NE(ScratchDir::read(file("session_data.json")).find("3600"), std::string::npos);

    // Next launch: the session already has a total, so nothing is copied again.
    ScratchDir::write(file("user_profile.json"), R"({"name": "Ana", "total_play_time": 7200})");
    app.session = Session{};
    app.load();
    EXPECT_EQ(app.session.totalSessionTime, 3600);
}

TEST_F(AppStateTest, AStoreThatCannotSaveIsToldOnceAfterItsOwnSentence) {
    // A folder where the settings file should be cannot be opened.
    std::filesystem::create_directories(file("visual_settings.json"));
    const auto messages = App::shared().load();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], App::shared().settings.loadError.value_or(""));
    EXPECT_EQ(messages[1], "Your progress will not be saved this session.");
}

TEST_F(AppStateTest, PerfectGamesAndAchievementsOneAtATime) {
    App& app = App::shared();
    app.gameFinished("hangman", 0, 0);
    EXPECT_FALSE(app.hadPerfectGame);
    app.gameFinished("hangman", 3, 0);
    EXPECT_TRUE(app.hadPerfectGame);
    const auto stats = app.stats();
    EXPECT_TRUE(stats.perfectGame);

    MainWindow& w = showWindow();
    auto game = std::make_shared<BusyScreen>();
    w.setRoot(game);

    ASSERT_GE(WordData::shared().achievements.size(), 2u);
    app.pendingAchievements = {"no_such_achievement", WordData::shared().achievements[0].key,
                               WordData::shared().achievements[1].key};

    // A game under way is never covered, and nothing is said.
    game->isBusy = true;
    recorder->clear();
    app.showPendingAchievements();
    EXPECT_EQ(w.stack.size(), 1u);
    EXPECT_EQ(app.pendingAchievements.size(), 3u);

    // The unknown key is dropped silently; one screen is shown, the next waits.
    game->isBusy = false;
    app.showPendingAchievements();
    ASSERT_EQ(w.stack.size(), 2u);
    auto* first = dynamic_cast<ReadingScreen*>(w.top());
    ASSERT_NE(first, nullptr);
    // Named in its first line, and "Achievement" said once.
    EXPECT_EQ(first->title, "Achievement Unlocked!");
    EXPECT_EQ(first->lines.at(0), WordData::shared().achievements[0].name);
    EXPECT_EQ(app.pendingAchievements.size(), 1u);

    // The back-at-menu check comes while the notice is up: no second notice goes on top of it.
    app.checkMilestones(true);
    app.showPendingAchievements();
    EXPECT_EQ(w.stack.size(), 2u);
    EXPECT_EQ(w.top(), first);

    // Closing it puts the next in its place, without the screen below arriving in between.
    const auto shownBelow = game->appearances;
    first->close();
    ASSERT_EQ(w.stack.size(), 2u);
    EXPECT_EQ(dynamic_cast<ReadingScreen*>(w.top())->lines.at(0), WordData::shared().achievements[1].name);
    EXPECT_TRUE(app.pendingAchievements.empty());
    EXPECT_EQ(game->appearances, shownBelow);

    // The last one closed: back at the screen below, and nothing more shows.
    dynamic_cast<ReadingScreen*>(w.top())->close();
    EXPECT_EQ(w.stack.size(), 1u);
    app.showPendingAchievements();
    EXPECT_EQ(w.stack.size(), 1u);
}

TEST_F(AppStateTest, MilestonesAreSaidInOrderOnce) {
    App& app = App::shared();
    MainWindow& w = showWindow();
    w.setRoot(std::make_shared<BusyScreen>());
    app.session.sessionStart = platform::uptime() - 61 * 60;
    recorder->clear();
    app.checkMilestones(true);
    app.checkMilestones(true);
    std::vector<std::string> milestones;
    for (const auto& text : said())
        if (text.rfind("You have been playing", 0) == 0)
            milestones.push_back(text);
    EXPECT_EQ(milestones, (std::vector<std::string>{"You have been playing for 30 minutes.",
                                                    "You have been playing for 60 minutes."}));
}

// Under the screen reader a notice pushed while the screen below is still
// being read changes the list under it, and the screen is left half said
// ("3 of 4." alone): it waits until the arrival has been heard. While the
// program says goodbye no notice shows at all.
TEST_F(AppStateTest, ANoticeWaitsForTheArrivalAndNeverComesAfterTheGoodbye) {
    auto previous = Dispatch::backend();
    auto queue = std::make_shared<Dispatch::ManualBackend>();
    Dispatch::install(queue);
    Speaker& speaker = Speaker::shared();
    speaker.use(recorder, recorder, std::make_shared<platform::ManualScreenReaderPresence>(true));
    speaker.clock = [queue] { return queue->now(); };
    App& app = App::shared();
    app.settings.speechMode = "voiceover";

    MainWindow& w = showWindow();
    w.setRoot(std::make_shared<ListScreen>("Word Scramble", std::nullopt, MusicChoice::keep(), [] {
        return std::vector<ListItem>{{.label = "Learn to Play"}, {.label = "Start Game"}};
    }));
    app.pendingAchievements = {WordData::shared().achievements[0].key};
    app.showPendingAchievements();
    queue->advance(0.5);
    EXPECT_EQ(w.stack.size(), 1u) << "the menu is still being read";
    queue->advance(5);
    EXPECT_EQ(w.stack.size(), 2u) << "shown once the menu has been heard";

    {
        AppDelegate delegate;
        delegate.quitting = true;
        dynamic_cast<ReadingScreen*>(w.top())->close();
        EXPECT_EQ(w.stack.size(), 2u) << "no screen changes under the goodbye";
        app.pendingAchievements = {WordData::shared().achievements[1].key};
        app.backAtMenu();
        app.checkMilestones(false);
        queue->advance(20);
        EXPECT_EQ(w.stack.size(), 2u);
        EXPECT_EQ(app.pendingAchievements.size(), 1u);
    }

    speaker.clock = platform::uptime;
    Dispatch::install(previous);
}
