#include "ScratchDir.h"
#include "app/App.h"
#include "data/WordData.h"
#include "platform/ManualScreenReaderPresence.h"
#include "platform/SpeechRecorder.h"
#include "platform/Uptime.h"
#include "speech/Speaker.h"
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
    EXPECT_EQ(first->title, "Achievement");
    EXPECT_EQ(first->lines.at(1), WordData::shared().achievements[0].name);
    EXPECT_EQ(app.pendingAchievements.size(), 1u);

    // Closing it brings the next.
    first->close();
    ASSERT_EQ(w.stack.size(), 2u);
    EXPECT_EQ(dynamic_cast<ReadingScreen*>(w.top())->lines.at(1), WordData::shared().achievements[1].name);
    EXPECT_TRUE(app.pendingAchievements.empty());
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
