/*
 * Performs commands through App and checks how each one answers: with a sentence, a new screen, an
 * open panel or silence. The onMainMenu table holds the expected answer for each command; one test
 * matches it against Commands::all, and another performs each row from a fresh fixture. The
 * remaining tests cover states outside that table, such as a desktop that fails, settings at their
 * limits, missing word data and a running screen reader. App, Speaker and WordData are shared
 * objects, so changes made to the last two are put back by the test that made them.
 */
#include "ShellFixture.h"
#include "app/PreferencesWindow.h"
#include "ui/Command.h"
#include "ui/KeyMap.h"
#include "ui/ListScreen.h"

#include <QFileDialog>
#include <QTimer>
#include <optional>

namespace {

// What a command does on the main menu: the sentence it says, or the screen it shows.
struct Expect {
    Command command;
    const char* says = nullptr;  // a whole sentence heard, or its start
    // Looked at before says: a row with a title is checked for its screen only, not for speech.
    const char* shows = nullptr; // the title of the screen pushed
    // A row with no sentence, no title and no silence, such as quote, needs only some speech;
    // exportStats is checked for its panel instead.
    bool silent = false;         // a command whose whole effect is silence
};

// Rows stand in the order of Commands::all, so a new command needs its row at the same place. Each
// expects the fixture's starting settings, not the result of the row above: musicDown gives 20
// percent and musicUp, right after it, 40, both starting from 30.
const Expect onMainMenu[] = {
    {Command::about, nullptr, "About Tarvelo"},
    {Command::preferences, "Preferences. Changes apply at once."},
    // A build that trusts no update key (the tests' own) says so without asking the network.
    {Command::checkUpdates,
     "Tarvelo could not check for updates. This copy of Tarvelo was built without an update key"},
    {Command::quickNote, "Quick Note. Type a title, then press Tab to move to the message."},
    {Command::save, "That works in the journal editor."},
    {Command::exportStats, nullptr, nullptr},
    {Command::showDataFolder, "The Tarvelo folder is open in the file manager."},
    {Command::closeWindow, "This is the main menu. Control Q quits Tarvelo."},
    {Command::wordCount, "That works in the journal editor."},
    {Command::checkSpelling, "That works in the journal editor."},
    {Command::thesaurus, "That works in the journal editor."},
    {Command::biggerText, "Font size set to large."},
    {Command::smallerText, "Font size set to small."},
    {Command::toggleAnimations, "Animations disabled. The screen will hold still."},
    {Command::back, "Are you sure you want to quit? Yes or No."},
    {Command::mainMenu, "Vantrel's Menu"},
    {Command::playTime, "Total play time: less than a minute. This session: "},
    {Command::quote, nullptr, nullptr},
    {Command::wordOfDay, "Word of the Day: "},
    {Command::definitions, "That works in the Dictionary."},
    {Command::synonyms, "That works in the Dictionary."},
    {Command::antonyms, "That works in the Dictionary."},
    {Command::hint, "That works during a game."},
    {Command::repeatPrompt, "Vantrel's Menu"},
    {Command::score, "That works during a game."},
    {Command::skip, "That works during a game."},
    {Command::defineLast, "That works during a game."},
    {Command::giveUp, "That works during a game."},
    {Command::spellSlowly, "That works during a game or a typing lesson."},
    {Command::endGame, "That works during a game."},
    {Command::switchOutput, "Cannot switch speech output. Still using System voice."},
    {Command::keyboardEcho, "Keyboard echo off. Characters are not spoken as you type."},
    {Command::faster, "Speech rate: Slightly Fast"},
    {Command::slower, "Speech rate: Slightly Slow"},
    {Command::pitchUp, "Speech pitch: Slightly High"},
    {Command::pitchDown, "Speech pitch: Slightly Low"},
    {Command::stopSpeaking, nullptr, nullptr, true},
    {Command::musicDown, "Music volume: 20 percent"},
    {Command::musicUp, "Music volume: 40 percent"},
    {Command::effectsDown, "Sound volume: 60 percent"},
    {Command::effectsUp, "Sound volume: 80 percent"},
    {Command::toggleMusic, "Music disabled."},
    {Command::toggleEffects, "Sound effects disabled."},
    {Command::soundTest, nullptr, "Sound Test"},
    {Command::showSounds,
     "The sounds folder is open in the file manager. SOUND_GUIDE.md in it explains how to replace a sound."},
    {Command::help, nullptr, "Help Topics"},
    {Command::website, "Website opened in your browser."},
    {Command::emailDeveloper, "Email client opened. Send your message to support@tarvelo.org."},
    {Command::feedback,
     "Send Feedback. Choose what this is about, then type your message. Control Return sends."},
    {Command::keyboardCheck, "These never arrived: A, which would be a letter"},
    {Command::userGuide, nullptr, "User Guide"},
    {Command::acknowledgements, nullptr, "Acknowledgements"},
};

class GlobalCommands : public ShellTest {
protected:
    void SetUp() override {
        // The base makes the window that the next line uses, so it has to run first.
        ShellTest::SetUp();
        window->setRoot(Shell::mainMenu());
        // Drops whatever the menu said on opening. Otherwise the mainMenu row could pass on old
        // speech and the stopSpeaking row could fail on it.
        said.clear();
    }
};

} // namespace

TEST_F(GlobalCommands, TheTableCoversEveryCommand) {
    // Stops the test when the sizes differ, because the loop uses one index for both lists.
    ASSERT_EQ(std::size(onMainMenu), Commands::all().size());
    for (std::size_t i = 0; i < Commands::all().size(); ++i)
        EXPECT_EQ(onMainMenu[i].command, Commands::all()[i]) << i;
}

TEST_F(GlobalCommands, EveryCommandAnswersOnTheMainMenu) {
    for (const auto& expect : onMainMenu) {
        // Adds the command's name to any failure inside the loop, where the line number alone
        // would not tell the rows apart.
        SCOPED_TRACE(std::string(rawValue(expect.command)));
        // Each row gets a fixture of its own. The calls pair up with the framework's: its SetUp is
        // undone by the first TearDown here, and its TearDown undoes the last SetUp.
        TearDown();
        SetUp();
        // The keyboard check holds the keyboard until it is closed: closed at once, it finds every key
        // missing.
        if (expect.command == Command::keyboardCheck)
            QTimer::singleShot(0, [] {
                // Queued before perform, which does not return while the check is open. The timer
                // fires once the check's own event loop is running, and by then it is the active
                // modal widget.
                if (QWidget* check = QApplication::activeModalWidget())
                    check->close();
            });
        App::shared().perform(expect.command);
        if (expect.shows) {
            EXPECT_EQ(topTitle(), expect.shows);
            // The main menu plus the one screen pushed on it.
            EXPECT_EQ(window->stack.size(), 2u);
        } else if (expect.says) {
            EXPECT_TRUE(heard(expect.says)) << allSaid();
        } else if (expect.silent) {
            EXPECT_TRUE(said.empty()) << allSaid();
        } else {
            // The quote and the save panel: something is said, or a panel asks.
            const bool panel = expect.command == Command::exportStats;
            if (panel) {
                // Unlike the keyboard check, this panel leaves perform free to return while it is
                // open, so it can be found and answered here. If it is missing, the ASSERT below
                // ends the whole test and later rows are not tried.
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                // With the system voice the panel does not open in silence.
                EXPECT_TRUE(heard("Export Statistics. Type a file name")) << allSaid();
                // Closes the panel before the next row starts, and tests the cancel sentence on
                // the way.
                dialog->reject();
                EXPECT_EQ(last(), "Export cancelled.");
            } else {
                // Only the quote row gets here. Its text is not fixed by the table, so any speech
                // will do.
                EXPECT_FALSE(said.empty());
            }
        }
    }
}

TEST_F(GlobalCommands, DesktopFailuresSayWhatFailedAndWhatToDo) {
    desktop->succeed = false;
    const struct {
        Command command;
        const char* says;
    } cases[] = {
        {Command::website, "Could not open your web browser. The website is tarvelo.org."},
        {Command::emailDeveloper, "Could not open email client. The address is support@tarvelo.org."},
        {Command::showDataFolder, "Could not open the file manager. Your Tarvelo folder is "},
        {Command::showSounds, "Could not open the file manager. Your sounds folder is "},
    };
    for (const auto& c : cases) {
        said.clear();
        App::shared().perform(c.command);
        // Only the start is compared, because the two folder sentences go on with a path.
        EXPECT_TRUE(last().starts_with(c.says)) << rawValue(c.command) << ": " << allSaid();
    }
    // The attempts are recorded even though they failed: one for the website and one for the
    // email. The two folder commands do not count here.
    EXPECT_EQ(desktop->opened.size(), 2u);
}

TEST_F(GlobalCommands, OnAPushedScreenBackAndCloseLeaveItAndMainMenuReturns) {
    // Each of the three must leave the About screen, so it is pushed anew on every turn. On the
    // main menu itself they answer differently, as the table shows: back asks about quitting and
    // closeWindow only explains.
    for (Command c : {Command::back, Command::closeWindow, Command::mainMenu}) {
        App::shared().perform(Command::about);
        ASSERT_EQ(window->stack.size(), 2u);
        App::shared().perform(c);
        EXPECT_EQ(window->stack.size(), 1u) << rawValue(c);
    }
}

TEST_F(GlobalCommands, TheScreenOnTopTakesACommandFirst) {
    // A list answers repeat itself; the global action would say the same, so look
    // at a command the list does not take alongside.
    struct Taker : Screen {
        Taker()
            : Screen("Game") {}
        // Returning true marks the command as taken, and the global answer is then not given.
        // Every other command gets false and goes on to App, which is how score still answers
        // below.
        bool handle(Command c) override { return c == Command::hint; }
    };
    window->push(std::make_shared<Taker>());
    // Clears speech from the push. It is not cleared again before score, because the check in
    // between has shown that hint did not give this sentence.
    said.clear();
    App::shared().perform(Command::hint);
    EXPECT_FALSE(heard("That works during a game.")) << allSaid();
    App::shared().perform(Command::score);
    EXPECT_TRUE(heard("That works during a game."));
}

TEST_F(GlobalCommands, SteppersHoldAtTheirLimits) {
    // A reference, so each setUp below writes straight into the live settings.
    auto& s = App::shared().settings;
    const struct {
        Command command;
        std::function<void()> setUp;
        const char* says;
    } cases[] = {
        {Command::biggerText, [&] { s.fontSize = "extra-large"; }, "Text is already at its largest."},
        {Command::smallerText, [&] { s.fontSize = "small"; }, "Text is already at its smallest."},
        {Command::musicUp, [&] { s.musicVolume = 100; }, "Music volume: 100 percent"},
        {Command::effectsDown,
         [&] {
             // With the effects switched off as well, the answer has a second sentence, so the
             // user learns why no sound is heard.
             s.soundVolume = 0;
             s.soundEnabled = false;
         },
         "Sound volume: 0 percent. Sound effects are off."},
        {Command::faster, [&] { s.speechRate = 10; }, "Speech rate: Maximum"},
        {Command::pitchDown, [&] { s.speechPitch = 1; }, "Speech pitch: Very Low"},
    };
    for (const auto& c : cases) {
        // Puts the setting at its limit just before the command, so one more step would pass it:
        // musicUp starts at 100 and must still say 100, not 110.
        c.setUp();
        said.clear();
        App::shared().perform(c.command);
        EXPECT_EQ(last(), c.says) << rawValue(c.command);
    }
    // The stored values held too, not just the sentences: faster left the rate at 10. The size is
    // "small" because the smallerText case ran after the biggerText one.
    EXPECT_EQ(s.speechRate, 10);
    EXPECT_EQ(s.fontSize, "small");
}

TEST_F(GlobalCommands, WithoutTheBuiltInWordsTheirCommandsStillAnswer) {
    auto& data = WordData::shared();
    // Plain auto makes copies here, not references, so clearing the shared lists below leaves
    // these intact.
    const auto words = data.wordsOfTheDay;
    const auto quotes = data.quotes;
    data.wordsOfTheDay.clear();
    data.quotes.clear();
    const struct {
        Command command;
        const char* says;
    } cases[] = {
        {Command::wordOfDay, "There is no word of the day today."},
        {Command::quote, "Keep going!"},
    };
    for (const auto& c : cases) {
        said.clear();
        App::shared().perform(c.command);
        EXPECT_EQ(last(), c.says) << rawValue(c.command);
    }
    // Other tests read the same lists. The checks above are EXPECTs, which carry on after a
    // failure, so these lines are still reached.
    data.wordsOfTheDay = words;
    data.quotes = quotes;
}

TEST_F(GlobalCommands, UnderTheScreenReaderRateAndPitchBelongToIt) {
    // Stands in for a running Orca, which need not be present on the test machine.
    Speaker::shared().voiceOverRunning = true;
    Speaker::shared().setOutput(Speaker::Output::voiceOver);
    said.clear();
    App::shared().perform(Command::faster);
    EXPECT_EQ(last(), "Speech rate applies to the system voice. Orca uses its own rate.");
    App::shared().perform(Command::pitchUp);
    EXPECT_EQ(last(), "Speech pitch applies to the system voice. Orca uses its own voice.");
    // The refused step must not change the stored rate behind the user's back; it would otherwise
    // show up on returning to the system voice.
    EXPECT_EQ(App::shared().settings.speechRate, 5);
    App::shared().perform(Command::switchOutput);
    EXPECT_EQ(last(), "Speech output: System voice");
    // The switch above has already returned the output to the system voice, so this flag is what
    // remains to be undone in the shared Speaker.
    Speaker::shared().voiceOverRunning = false;
}

TEST_F(GlobalCommands, HelpOpensOnceAndAgainAfterItCloses) {
    App::shared().perform(Command::help);
    ASSERT_EQ(topTitle(), "Help Topics");
    App::shared().perform(Command::help);
    EXPECT_EQ(last(), "You are already in Help. Press Escape to leave.");
    // Closing the screen has to clear helpOpen. If it stayed set, the next request would still be
    // told that Help is open.
    window->pop();
    EXPECT_FALSE(App::shared().helpOpen);
    App::shared().perform(Command::help);
    EXPECT_EQ(topTitle(), "Help Topics");
}

TEST_F(GlobalCommands, PlayTimeCountsTheSessionAndTheTotal) {
    EXPECT_TRUE(
        App::shared().playTimeText().starts_with("Total play time: less than a minute. This session: "));
    // 3725 seconds is 1 hour (3600), 2 minutes (120) and 5 seconds, and the seconds are left out
    // of the text. The session's own time follows the compared part and may vary.
    App::shared().session.totalSessionTime = 3725;
    EXPECT_TRUE(
        App::shared().playTimeText().starts_with("Total play time: 1 hour, 2 minutes. This session: "))
        << App::shared().playTimeText();
}

TEST_F(GlobalCommands, CheckMarksFollowTheSettings) {
    auto& app = App::shared();
    EXPECT_TRUE(app.isChecked(Command::toggleMusic));
    app.perform(Command::toggleMusic);
    EXPECT_FALSE(app.isChecked(Command::toggleMusic));
    // A command that is not a setting has no check mark.
    EXPECT_FALSE(app.isChecked(Command::help));
    for (Command c : Commands::all())
        EXPECT_TRUE(app.isEnabled(c));
}
