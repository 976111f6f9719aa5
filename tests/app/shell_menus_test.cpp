/*
 * Drives the shell's menus, choosers and question sheet by calling the screens directly, with real
 * key clicks where the sheet's keys matter. A typical test sets a root screen, opens a row by the
 * start of its label, then checks the title on top, the stack size, the row texts and what was
 * spoken. Settings, scores and the speaker are shared objects, so a test sees a change at once
 * without reloading. The spoken record is cleared just before the step under test, so that older
 * speech cannot satisfy a check.
 */
#include "KeyInput.h"
#include "ShellFixture.h"
#include "app/MainMenuScreen.h"
#include "app/PreviewList.h"
#include "app/QuestionDialog.h"
#include "ui/ListScreen.h"
#include "ui/ReadingScreen.h"

#include <QPushButton>

namespace {

// Returns a copy of the row texts as they are now; call it again after a change to see the redrawn
// rows.
std::vector<std::string> labels(const ListScreen& list) {
    std::vector<std::string> out;
    for (std::int64_t i = 0; i < list.rowCount(); ++i)
        out.push_back(list.rowText(i));
    return out;
}

// Gives null when the top screen is not a list. Many callers use the result unchecked, so they
// must know that a list is on top.
ListScreen* topList(MainWindow* window) {
    return dynamic_cast<ListScreen*>(window->top());
}

// Chooses the row the way Return does.
void choose(MainWindow* window, const std::string& label) {
    // A failed ASSERT in this helper returns from the helper alone; the calling test carries on
    // with its next line.
    ListScreen* list = topList(window);
    ASSERT_NE(list, nullptr);
    const auto rows = labels(*list);
    // Takes the first row that starts with the label, so a caller can leave out the value after
    // it: "Color Scheme" finds "Color Scheme: Default" whatever the scheme is.
    const auto at =
        std::find_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.starts_with(label); });
    ASSERT_NE(at, rows.end()) << label;
    // The distance from the first row is the row number, counted from 0: 13 for Color Scheme in
    // the options list.
    list->activate(at - rows.begin());
}

// Null means that no sheet is up, or that the current one is not a QuestionDialog.
QuestionDialog* sheet() {
    return qobject_cast<QuestionDialog*>(Shell::currentSheet());
}

} // namespace

using ShellMenus = ShellTest;

TEST_F(ShellMenus, MainMenuInfoAndOptionsHoldTheirRows) {
    const std::vector<std::string> main{"Learn to Play", "Games",         "Typing",     "Dictionary",
                                        "Journal",       "Practice Mode", "Quick Play", "Statistics",
                                        "Achievements",  "High Scores",   "Info",       "Options",
                                        "Quit"};
    EXPECT_EQ(labels(*Shell::mainMenu()), main);
    const std::vector<std::string> info{"About This App",      "How to Play",      "Developer's Website",
                                        "Email the Developer", "Check Connection", "Check for Updates",
                                        "Show Data Folder",    "Acknowledgements", "Back"};
    EXPECT_EQ(labels(*Shell::info()), info);
    const std::vector<std::string> options{
        "Change Name (Current: Vantrel)",
        "Speech Output: System voice",
        "Spoken feedback from the app: Everything, including confirmations and hints",
        "Speech Rate: Normal",
        "Speech Pitch: Normal",
        "Keyboard Echo: On",
        "Music: On",
        "Music Volume: 30%",
        "Sound Effects: On",
        "Sound Volume: 70%",
        "Sound Test Menu",
        "Difficulty: Medium",
        "Font Size: Medium",
        "Color Scheme: Default",
        "Animations: On",
        "Preferences Window\u2026",
        "Clear All Scores",
        "Back"};
    const auto list = Shell::options();
    EXPECT_EQ(labels(*list), options);
    // Rows count from 0, so the gaps belong to Font Size (12) and Clear All Scores (16). A row
    // added higher up moves both numbers.
    EXPECT_TRUE(list->rowGap(12));
    EXPECT_TRUE(list->rowGap(16));
    EXPECT_EQ(Shell::mainMenu()->footer,
              "Up/Down: move   Return: choose   Escape: quit   Control+/ or F1: help");
}

TEST_F(ShellMenus, TheTypingRowOpensTheTypingMenu) {
    window->setRoot(Shell::mainMenu());
    choose(window, "Typing");
    EXPECT_EQ(topTitle(), "Typing");
    EXPECT_EQ(window->stack.size(), 2u);
}

TEST_F(ShellMenus, PracticeAndTheProgressRowsOpenTheirScreens) {
    window->setRoot(Shell::mainMenu());
    for (const char* row : {"Practice Mode", "Statistics", "Achievements", "High Scores"}) {
        choose(window, row);
        ASSERT_EQ(window->stack.size(), 2u) << row;
        // Compares the start only, since a title may say more than the row that opened it.
        EXPECT_TRUE(topTitle().starts_with(row)) << topTitle();
        // Each round has to begin on the main menu, or choose() would search the rows of the
        // screen just opened.
        window->pop();
    }
}

TEST_F(ShellMenus, EscapeOnTheMainMenuAsksAndNoStays) {
    window->setRoot(Shell::mainMenu());
    said.clear();
    top()->cancel();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(last(), "Are you sure you want to quit? Yes or No.");
    keys::click(sheet(), Qt::Key_Escape);
    EXPECT_EQ(sheet(), nullptr);
    // Answering No announces the menu again, so the user hears where they are after the sheet
    // closes.
    EXPECT_TRUE(last().starts_with("Vantrel's Menu")) << allSaid();
    EXPECT_EQ(window->stack.size(), 1u);
}

TEST_F(ShellMenus, NoticesAreSpokenOnceAndANewNameRenamesTheMenu) {
    window->setRoot(Shell::mainMenu());
    // Set after the menu has already arrived once, so the notice is due on the next return to it,
    // which the pop below brings about.
    App::shared().mainMenuNotices = {"Tarvelo has an update."};
    choose(window, "Info");
    said.clear();
    window->pop();
    EXPECT_TRUE(heard("Tarvelo has an update.")) << allSaid();
    EXPECT_TRUE(App::shared().mainMenuNotices.empty());
    // A second trip out and back: the notice list is empty by now, so nothing is repeated, while
    // the title is made anew from the changed name.
    choose(window, "Info");
    said.clear();
    App::shared().profile.setName("ada lovelace");
    window->pop();
    EXPECT_FALSE(heard("Tarvelo has an update."));
    EXPECT_EQ(topTitle(), "Ada Lovelace's Menu");
}

TEST_F(ShellMenus, AChooserPreviewsAsTheUserMovesAndEscapePutsBack) {
    auto& s = App::shared().settings;
    window->setRoot(Shell::options());
    choose(window, "Color Scheme");
    auto* chooser = dynamic_cast<PreviewList*>(window->top());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->selectedRow(), 0);
    // Moving to a row is enough to apply it; nothing is activated here. Row 2 is the light scheme.
    chooser->focusText(2);
    EXPECT_EQ(s.colorScheme, "light");
    chooser->focusText(5); // Back previews nothing
    EXPECT_EQ(s.colorScheme, "light");
    // Cancelling puts back the scheme that was in force when the chooser opened, not the one
    // previewed last.
    chooser->cancel();
    EXPECT_EQ(s.colorScheme, "default");
    EXPECT_TRUE(s.schemeChosen); // the preview counts as a choice for the rest of the run
    EXPECT_EQ(topTitle(), "Options");
    EXPECT_EQ(labels(*topList(window))[13], "Color Scheme: Default");

    choose(window, "Font Size");
    topList(window)->focusText(3);
    EXPECT_EQ(s.fontSize, "extra-large");
    choose(window, "Back"); // Back does not restore
    EXPECT_EQ(s.fontSize, "extra-large");
    EXPECT_EQ(labels(*topList(window))[12], "Font Size: Extra Large");
}

TEST_F(ShellMenus, ChoosingSavesAndSays) {
    const struct {
        const char* row;
        // The row to activate in the chooser, counted from 0.
        std::int64_t option;
        const char* says;
    } cases[] = {
        {"Speech Rate", 9, "Speech rate set to Maximum."},
        {"Speech Pitch", 0, "Speech pitch set to Very Low."},
        {"Difficulty", 2, "Difficulty set to hard."},
        {"Font Size", 2, "Font size set to large."},
        {"Color Scheme", 3, "Color scheme set to high contrast."},
        {"Spoken feedback", 1, "Spoken feedback from the app: Only what I cannot hear or read for myself."},
    };
    window->setRoot(Shell::options());
    for (const auto& c : cases) {
        choose(window, c.row);
        // Cleared after the chooser has opened, so that front() is the first thing said in answer
        // to the choice.
        said.clear();
        topList(window)->activate(c.option);
        // The answer comes first; the list below then says where the user is.
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.front(), c.says);
        // Also what the next round relies on: choose() can find its row only if the options list
        // is back on top.
        EXPECT_EQ(topTitle(), "Options");
    }
    // A second Settings object that loads for itself, so the checks below see what was saved and
    // not what App holds in memory.
    Settings stored;
    stored.load();
    // Row 9 of the rate chooser is stored as 10, so the stored rate is not the row number.
    EXPECT_EQ(stored.speechRate, 10);
    EXPECT_EQ(stored.colorScheme, "high-contrast");
    EXPECT_EQ(stored.speechLevel, "essential");
}

TEST_F(ShellMenus, TogglesRedrawTheirRow) {
    window->setRoot(Shell::options());
    // The colon keeps this from matching "Music Volume", whatever the order of the rows.
    choose(window, "Music:");
    EXPECT_EQ(last(), "Music disabled.");
    EXPECT_EQ(labels(*topList(window))[6], "Music: Off");
    choose(window, "Keyboard Echo");
    EXPECT_EQ(labels(*topList(window))[5], "Keyboard Echo: Off");
}

TEST_F(ShellMenus, VolumeDialogStepsByTenAndHolds) {
    auto list = Shell::volume(true);
    window->setRoot(list);
    App::shared().settings.musicVolume = 90;
    // The volume was changed after the list was shown, so the list is rebuilt before it is
    // stepped.
    list->rebuild();
    list->adjust(0, 1);
    EXPECT_EQ(last(), "100 percent");
    // From 90 the first step reaches 100. This one would make 110 but stays at 100, and the value
    // is spoken again so that the key press is not met with silence.
    list->adjust(0, 1);
    EXPECT_EQ(last(), "100 percent");
    EXPECT_EQ(list->rowText(0), "Music volume: 100 percent");
    list->activate(0);
    EXPECT_EQ(last(), "Music volume set to 100 percent.");
}

TEST_F(ShellMenus, HelpTopicsOpenThePages) {
    bool closed = false;
    window->setRoot(Shell::mainMenu());
    window->push(Shell::helpTopics([&] { closed = true; }));
    const auto rows = labels(*topList(window));
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front(), "General Navigation");
    EXPECT_EQ(rows.back(), "Back");
    topList(window)->activate(1);
    EXPECT_EQ(topTitle(), "Global Keys");
    window->pop();
    // The first pop leaves the Global Keys page and the second leaves the topic list, which is
    // what runs the callback.
    window->pop();
    EXPECT_TRUE(closed);
}

TEST_F(ShellMenus, TheSpeechChooserOffersWhatRuns) {
    // With no screen reader running there is a single row to offer, and no Back row is added to
    // it.
    auto chooser = Shell::speechChooser(false, nullptr);
    EXPECT_EQ(labels(*chooser), std::vector<std::string>{"System voice"});

    Speaker::shared().voiceOverRunning = true;
    Speaker::shared().setOutput(Speaker::Output::voiceOver);
    window->setRoot(Shell::mainMenu());
    window->push(Shell::speechChooser(false, nullptr));
    auto* list = topList(window);
    ASSERT_EQ(list->rowCount(), 2);
    // Moving to the system voice switches the output at once. The cancel below switches it back,
    // as in the other choosers.
    list->focusText(1);
    EXPECT_FALSE(Speaker::shared().isVoiceOver());
    list->cancel();
    EXPECT_TRUE(Speaker::shared().isVoiceOver());
    EXPECT_EQ(window->stack.size(), 1u);

    bool went = false;
    window->push(Shell::speechChooser(true, [&] { went = true; }));
    topList(window)->focusText(1);
    topList(window)->cancel(); // the first run keeps what is in force
    EXPECT_TRUE(went);
    EXPECT_EQ(last(), "Speech output set to System voice.");
    // The speaker is shared by the whole test program, so the flag is put back for the tests that
    // follow.
    Speaker::shared().voiceOverRunning = false;
}

TEST_F(ShellMenus, QuestionSheetAnswersOnceByKey) {
    const struct {
        Qt::Key key;
        bool yes;
    } cases[] = {{Qt::Key_Return, true}, {Qt::Key_Escape, false}};
    for (const auto& c : cases) {
        int calls = 0;
        // Starts as the opposite of the expected answer, so a callback that never runs cannot pass
        // the check.
        bool answer = !c.yes;
        Shell::confirm("Clear all?", "Yes", "No", [&](bool yes) {
            ++calls;
            answer = yes;
        });
        EXPECT_EQ(last(), "Clear all? Yes or No.");
        ASSERT_NE(sheet(), nullptr);
        // The key goes to the widget that has the focus, as a real key press would, and to the
        // sheet itself when none has.
        keys::click(sheet()->focusWidget() ? sheet()->focusWidget() : sheet(), c.key);
        // Delivers events still waiting in the queue, so a second call of the callback would be
        // counted below.
        QApplication::processEvents();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(answer, c.yes);
    }
}

TEST_F(ShellMenus, ClearAllAsksFirst) {
    auto& app = App::shared();
    // Both values differ from their cleared state, so the test can tell a No that leaves them
    // alone from a Yes that resets them.
    app.scores.bestStreak = 7;
    app.hadPerfectGame = true;
    Shell::clearAll();
    ASSERT_NE(sheet(), nullptr);
    sheet()->noButton()->click();
    EXPECT_EQ(last(), "Cancelled.");
    EXPECT_EQ(app.scores.bestStreak, 7);
    Shell::clearAll();
    sheet()->yesButton()->click();
    EXPECT_EQ(last(), "All data cleared.");
    EXPECT_EQ(app.scores.bestStreak, 0);
    EXPECT_FALSE(app.hadPerfectGame);
}
