/*
 * Walks the start of the program from the title through speech output, visual setup and the name
 * prompt to the welcome screen and the main menu. The title takes its keys through
 * ModalKeys::current, while the later screens are driven by calling them directly. Moves between
 * screens may be queued or delayed, so a test has to run the pending work or advance the dispatch
 * clock before it looks at the next screen. Two tests put a speech recorder in place of the usual
 * output to see exactly what is spoken and in what order.
 */
#include "ShellFixture.h"
#include "app/AppDelegate.h"
#include "app/ModalKeys.h"
#include "app/Startup.h"
#include "app/TitleScreen.h"
#include "app/WelcomeScreen.h"
#include "data/CrashLog.h"
#include "platform/ManualScreenReaderPresence.h"
#include "platform/RecordingAudioBackend.h"
#include "platform/SpeechRecorder.h"
#include "speech/Audio.h"
#include "ui/KeyPress.h"
#include "ui/ListScreen.h"
#include "ui/TextPromptScreen.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

namespace {

// Sets the key code alone; the rest of the event keeps its defaults.
KeyPress key(std::uint16_t code) {
    platform::KeyEvent event;
    event.keyCode = code;
    return KeyPress(event);
}

ListScreen* topList(MainWindow* window) {
    return dynamic_cast<ListScreen*>(window->top());
}

} // namespace

class StartupFlow : public ShellTest {
protected:
    // The key handler is global and a test may end with the title still up, so it is dropped
    // before the base class tears down the rest.
    void TearDown() override {
        ModalKeys::current = nullptr;
        ShellTest::TearDown();
    }
};

TEST_F(StartupFlow, AFirstStartRunsFromTheTitleToTheMainMenu) {
    // The list holds messages for the welcome screen, and true as the last argument puts the crash
    // notice ahead of them; the known-user test below uses both.
    Startup::begin(*window, {}, false);
    ASSERT_NE(dynamic_cast<TitleScreen*>(top()), nullptr);
    ASSERT_TRUE(ModalKeys::current);
    EXPECT_EQ(said.front(), "Tarvelo");
    // A key that is not a skip key goes on to the ordinary routing.
    EXPECT_FALSE(ModalKeys::current(key(platform::KeyCode::tab)));
    EXPECT_TRUE(ModalKeys::current(key(platform::KeyCode::returnKey)));
    // Leaving the title gives up the key handler, so that later keys reach the screens that
    // follow.
    EXPECT_FALSE(ModalKeys::current);

    EXPECT_TRUE(heard("Only one speech output is available: System voice. If you use Orca, turn it on"));
    EXPECT_TRUE(App::shared().settings.speechModeChosen());
    EXPECT_EQ(topTitle(), "First Time Setup");

    ASSERT_TRUE(topList(window)->hotkey("N"));
    EXPECT_TRUE(heard("Skipping visual settings."));
    auto* prompt = dynamic_cast<TextPromptScreen*>(top());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->title, "What's your name?");
    prompt->onSubmit("ada o'neil");
    // A second submit must change nothing: the greeting and the stored name both stay those of the
    // first.
    prompt->onSubmit("twice");
    EXPECT_EQ(last(), "Welcome, Ada O'Neil! Great to meet you!");
    // The welcome screen comes after a short delay behind the greeting, so the clock has to move
    // before it can be found.
    dispatch->advance(0.6);
    auto* welcome = dynamic_cast<WelcomeScreen*>(top());
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->lines.back(), "Welcome, Ada O'Neil! Press Return to continue to the menu.");
    welcome->activate(0);
    EXPECT_EQ(topTitle(), "Ada O'Neil's Menu");
    // The main menu has replaced the set-up screens rather than being put on top of them, so none
    // is left to go back to.
    EXPECT_EQ(window->stack.size(), 1u);

    Profile stored;
    stored.load();
    EXPECT_EQ(stored.name, "Ada O'Neil");
}

TEST_F(StartupFlow, TheTitleEndsOnceWhicheverWayComesFirst) {
    int done = 0;
    auto title = std::make_shared<TitleScreen>([&] { ++done; });
    window->setRoot(title);
    title->cancel();
    title->finish();
    // Cancel, finish and the timer are the three ways out. Nine seconds is longer than the 8.5
    // that even a 20-second logo gives, so a timer still running would fire here and make done 2.
    dispatch->advance(9);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(ModalKeys::current);
    // The time is not simply the length of the logo: 1 second gives 2, and 20 seconds give 8.5.
    EXPECT_EQ(TitleScreen::seconds(1), 2);
    EXPECT_EQ(TitleScreen::seconds(20), 8.5);
}

// The launch says the name and starts the logo before there is a window; the
// title that follows shows the name, says it no second time, plays no second
// logo and ends when it would have ended had it said the name itself.
TEST_F(StartupFlow, ANameSaidAtLaunchIsHeardOnceAndTheTitleEndsOnTime) {
    auto recorder = std::make_shared<platform::SpeechRecorder>();
    // With the screen reader absent, speech goes to the system voice channel, which is the one
    // read below.
    Speaker::shared().use(recorder, recorder, std::make_shared<platform::ManualScreenReaderPresence>(false));
    auto sound = std::make_shared<platform::RecordingAudioBackend>();
    Audio::shared().use(sound);
    TitleScreen::sayAtLaunch();

    int done = 0;
    auto title = std::make_shared<TitleScreen>([&] { ++done; });
    window->setRoot(title);
    dispatch->runPending();
    EXPECT_EQ(recorder->texts(platform::SpeechRecorder::Channel::systemVoice),
              std::vector<std::string>{"Tarvelo"});
    EXPECT_EQ(said.back(), "Tarvelo") << "the status line shows it once there is one";
    EXPECT_EQ(sound->voices().size(), 1u) << "the logo, once";
    // The first title uses the flag up.
    EXPECT_FALSE(TitleScreen::saidAtLaunch) << "a later title says it again";

    const double length = TitleScreen::seconds(Audio::shared().duration(TitleScreen::logo));
    // Stops 0.2 seconds short of the end, when the title must still be up. The 0.3 below then
    // passes the end by 0.1, so a title that ended early or late would be caught.
    dispatch->advance(length - 0.2);
    EXPECT_EQ(done, 0);
    dispatch->advance(0.3);
    EXPECT_EQ(done, 1);
    Audio::shared().use(std::make_shared<platform::RecordingAudioBackend>());
}

TEST_F(StartupFlow, AQuitDuringTheTitleGoesNoFurtherThanTheGoodbye) {
    AppDelegate delegate;
    int exits = 0;
    // Counts the exit instead of ending the test program.
    delegate.exit = [&exits](int) { ++exits; };
    Startup::begin(*window, {}, false);
    ASSERT_NE(dynamic_cast<TitleScreen*>(top()), nullptr);
    delegate.applicationShouldTerminate();
    ASSERT_TRUE(heard("Goodbye!"));
    // Emptied after the goodbye, so whatever is said from here on would show up in the check
    // below.
    said.clear();
    // The title's own end falls due around the goodbye's: it must not go on to the next screen.
    dispatch->advance(10);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(said.empty()) << allSaid();
    EXPECT_NE(dynamic_cast<TitleScreen*>(top()), nullptr);
}

TEST_F(StartupFlow, EveryAnswerOfAFirstStartIsHeardToItsEnd) {
    auto recorder = std::make_shared<platform::SpeechRecorder>();
    // The recorder keeps each text in order with its interrupt flag, and the loop below needs
    // both.
    Speaker::shared().use(recorder, recorder, std::make_shared<platform::ManualScreenReaderPresence>(false));
    Startup::begin(*window, {}, false);
    // Each step: what the user does, the answer it gives, the screen that follows.
    const struct {
        // The steps depend on their order, since each acts on the screen that the one before it
        // brought up.
        std::function<void()> act;
        const char* answer;
        const char* next;
    } steps[] = {
        {[] { ModalKeys::current(key(platform::KeyCode::returnKey)); }, "Only one speech output is available",
         "First Time Setup"},
        {[this] { topList(window)->activate(2); }, "Font size set to large.", "Color Scheme"},
        {[this] { topList(window)->activate(2); }, "Color scheme set to light.", "What's your name?"},
        {[this] {
             // The cast to a reference throws if the prompt is not on top, where a pointer would
             // be null.
             dynamic_cast<TextPromptScreen&>(*top()).onSubmit("ada");
             dispatch->advance(0.6);
         },
         "Welcome, Ada! Great to meet you!", "Tarvelo"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.answer);
        // The font-size step starts from the setup question, so that is answered first. It is done
        // before the recorder is cleared, to keep its speech out of the step.
        if (std::string(step.next) == "Color Scheme") {
            ASSERT_TRUE(topList(window)->hotkey("y")); // into the font-size chooser
        }
        recorder->clear();
        step.act();
        // Lets the queued next screen arrive, so its speech is recorded along with the answer.
        dispatch->runPending();
        const auto entries = recorder->entries();
        const auto answer = std::find_if(entries.begin(), entries.end(),
                                         [&](const auto& e) { return e.text.starts_with(step.answer); });
        ASSERT_NE(answer, entries.end());
        // The entry after the answer is read on the next line, so it has to exist.
        ASSERT_NE(answer + 1, entries.end());
        EXPECT_TRUE((answer + 1)->text.starts_with(step.next)) << (answer + 1)->text;
        // What follows waits for the answer; the question is not said again on the way.
        for (auto it = answer + 1; it != entries.end(); ++it) {
            // An interrupting text would cut off the answer still being spoken.
            EXPECT_FALSE(it->interrupt) << it->text;
            // The first step is exempt because the setup question is the very screen it leads to.
            if (std::string(step.next) != "First Time Setup") {
                EXPECT_FALSE(it->text.starts_with("First Time Setup")) << it->text;
            }
        }
    }
    EXPECT_NE(dynamic_cast<WelcomeScreen*>(top()), nullptr);
}

TEST_F(StartupFlow, AKnownUserGoesFromTheTitleStraightToTheWelcome) {
    // With a name and a speech mode already set, the title has nothing to ask and leads straight
    // to the welcome.
    App::shared().profile.setName("Sam");
    App::shared().settings.speechMode = "mac_voice";
    Startup::begin(*window, {"Your scores could not be read."}, true);
    ModalKeys::current(key(platform::KeyCode::escape));
    auto* welcome = dynamic_cast<WelcomeScreen*>(top());
    ASSERT_NE(welcome, nullptr);
    ASSERT_EQ(welcome->lines.size(), 3u);
    EXPECT_EQ(welcome->lines[0], CrashLog::notice());
    EXPECT_EQ(welcome->lines[1], "Your scores could not be read.");
    EXPECT_FALSE(heard("Only one speech output"));
}

TEST_F(StartupFlow, VisualSetupKeepsAChosenSizeWhenTheSchemeIsLeft) {
    App::shared().settings.speechMode = "mac_voice";
    // Stays false to the end: reaching the name prompt must not count as having given a name.
    bool named = false;
    window->setRoot(Startup::firstTimeSetup([&] { named = true; }));
    ASSERT_TRUE(topList(window)->hotkey("y"));
    ASSERT_EQ(topTitle(), "Font Size");
    said.clear();
    topList(window)->activate(2);
    EXPECT_EQ(said.front(), "Font size set to large.");
    // The color chooser is queued behind the spoken answer and is not on top until this has run.
    dispatch->runPending();
    ASSERT_EQ(topTitle(), "Color Scheme");
    // Leaving the scheme returns to the setup question, yet the size was saved as soon as it was
    // chosen, as the reload below shows.
    topList(window)->cancel();
    EXPECT_EQ(topTitle(), "First Time Setup");
    Settings stored;
    stored.load();
    EXPECT_EQ(stored.fontSize, "large");

    // Escape on the question means No.
    top()->cancel();
    EXPECT_EQ(topTitle(), "What's your name?");
    EXPECT_FALSE(named);
}

TEST_F(StartupFlow, ChoosingASchemeFinishesTheVisualSetup) {
    bool done = false;
    window->setRoot(Shell::mainMenu());
    Startup::visualSetup([&] { done = true; });
    topList(window)->activate(0);
    dispatch->runPending();
    said.clear();
    topList(window)->activate(1);
    // The answer and the closing sentence are one spoken text, so neither can cut the other off.
    EXPECT_EQ(said.front(),
              "Color scheme set to dark. Visual settings saved! You can change these anytime in the Options "
              "menu.");
    // The callback is checked only after the queued work has run.
    dispatch->runPending();
    EXPECT_TRUE(done);
    EXPECT_TRUE(App::shared().settings.schemeChosen);
}

TEST_F(StartupFlow, TheScreenReaderUserIsToldHowToSwitch) {
    // The hint needs both: a running screen reader and settings that still name the system voice.
    Speaker::shared().voiceOverRunning = true;
    App::shared().settings.speechMode = "mac_voice";
    Startup::toMainMenu(*window);
    EXPECT_TRUE(heard("Orca is running. Alt Control V switches to Orca.")) << allSaid();
    Speaker::shared().voiceOverRunning = false;
}

TEST_F(StartupFlow, TheTitleTypesItsNameOutWhenAnimationsRun) {
    auto title = std::make_shared<TitleScreen>([] {});
    // Set before the title is shown, and only half of the condition: the desktop can still hold
    // animations off, in which case the test is skipped.
    App::shared().settings.animations = true;
    window->setRoot(title);
    if (!Theme::animationsOn())
        GTEST_SKIP() << "the desktop holds animations still here";
    EXPECT_EQ(title->label->text(), "");
    // Three letters after 0.31 seconds fits one letter every tenth of a second. The next 0.4 make
    // 0.71, enough for all seven.
    dispatch->advance(0.31);
    EXPECT_EQ(title->label->text(), "TAR");
    dispatch->advance(0.4);
    EXPECT_EQ(title->label->text(), "TARVELO");

    App::shared().settings.animations = false;
    auto still = std::make_shared<TitleScreen>([] {});
    window->setRoot(still);
    // With animations off the whole name is there at once, before the clock moves.
    EXPECT_EQ(still->label->text(), "TARVELO");
}
