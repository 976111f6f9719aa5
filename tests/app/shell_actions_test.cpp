#include "ShellFixture.h"
#include "app/NameFilter.h"
#include "app/PreferencesWindow.h"
#include "ui/ReadingScreen.h"
#include "ui/TextPromptScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <filesystem>

using ShellActions = ShellTest;

// Blank lines vanish, even one holding only spaces, and so do the closing marks of a heading and
// the carriage return. A heading with no text, "####", still yields an empty line.
TEST(ShellText, TheGuideReadsAsLines) {
    const std::string markdown =
        "# Tarvelo User Guide\n\nPress `F1` for **help**.\n   \n##   Getting started  ##\n"
        "####\nplain text\r\n";
    const std::vector<std::string> want{"TARVELO USER GUIDE", "Press F1 for help.", "GETTING STARTED", "",
                                        "plain text"};
    EXPECT_EQ(Shell::guideLines(markdown), want);
}

// A single line break inside a paragraph becomes a space and double spaces shrink to one, while
// several blank lines count as one break. Empty input still gives the privacy line, hence a size
// of 1.
TEST(ShellText, NoticesBecomeParagraphsThenThePrivacyLine) {
    const auto lines = Shell::acknowledgementLines("First line\nof a  paragraph.\n\n\n\n  Second.  \n\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "First line of a paragraph.");
    EXPECT_EQ(lines[1], "Second.");
    EXPECT_TRUE(lines[2].starts_with("Privacy: "));
    EXPECT_TRUE(lines[2].ends_with("Your journal never leaves this computer."));
    EXPECT_EQ(Shell::acknowledgementLines("").size(), 1u);
}

TEST(ShellText, NamesTakeLettersOfAnyScriptSpacesApostrophesAndHyphens) {
    const struct {
        const char* character;
        bool allowed;
    } cases[] = {{"a", true},  {"Ö", true},  {"é", true},       {"e\u0301", true}, {"Ж", true},
                 {"中", true}, {" ", true},  {"'", true},       {"-", true},       {"7", false},
                 {"!", false}, {"_", false}, {"\u0301", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isNameCharacter(c.character), c.allowed) << c.character;
}

TEST_F(ShellActions, AboutNamesTheVersionAndTheCredits) {
    const auto lines = Shell::aboutLines();
    // Must stop the test when it fails, as lines[11] is read below.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "Tarvelo - Version " + std::string(C::appVersion));
    // The number comes from the loaded data, so adding an achievement does not break this check.
    EXPECT_NE(lines[2].find(std::to_string(WordData::shared().achievements.size()) + " achievements."),
              std::string::npos);
    EXPECT_TRUE(lines[11].ends_with("(see Acknowledgements)"));
    const auto acknowledgements = Shell::acknowledgements();
    EXPECT_GT(acknowledgements->lines.size(), 4u);
    EXPECT_TRUE(std::any_of(acknowledgements->lines.begin(), acknowledgements->lines.end(),
                            [](const std::string& l) { return l.find("WordNet") != std::string::npos; }));
    EXPECT_EQ(Shell::userGuide()->lines.front(), "TARVELO USER GUIDE");
}

TEST_F(ShellActions, EveryParagraphOfTheGuideFitsOneReadingLine) {
    // The reading screen speaks and shows a paragraph as one line: a long one cannot be re-read in parts.
    const auto lines = Shell::userGuide()->lines;
    // Keeps the loop from passing on a guide that is empty or was not found.
    ASSERT_GT(lines.size(), 50u);
    for (const auto& line : lines) {
        // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
        // skipped. "é" is 0xC3 0xA9, and 0xA9 & 0xC0 is 0x80, so it counts once.
        const auto characters = std::count_if(
            line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
        EXPECT_LE(characters, 300) << line;
    }
}

TEST_F(ShellActions, ExportSaysWhereOrWhyNot) {
    // The sentence leaves out the .txt ending and names only the last part of the folder's path. A
    // name without an ending, as in the second export, is said unchanged.
    const std::string path = file("Tarvelo Stats.txt");
    EXPECT_EQ(Shell::exportStatsTo(path),
              "Stats exported to Tarvelo Stats in " + dir.path().filename().string() + ".");
    EXPECT_NE(ScratchDir::read(path).find("Tarvelo"), std::string::npos);
    EXPECT_EQ(Shell::exportStatsTo(file("stats")),
              "Stats exported to stats in " + dir.path().filename().string() + ".");
    const std::string failed = Shell::exportStatsTo(file("missing-folder/stats.txt"));
    EXPECT_TRUE(failed.starts_with("Could not export: ")) << failed;
    // A failed export must not create the folder it lacked.
    EXPECT_FALSE(std::filesystem::exists(file("missing-folder")));
}

TEST_F(ShellActions, TheNamePromptSavesATidyName) {
    window->setRoot(Shell::mainMenu());
    auto prompt = Shell::changeName();
    window->push(prompt);
    EXPECT_EQ(*prompt->detail, "Current name: Vantrel. Type new name and press Return, or Escape to cancel.");
    said.clear();
    // Outer spaces go and each word gets a capital, but the three spaces between the words stay.
    prompt->onSubmit("  grace   hopper ");
    EXPECT_EQ(said.front(), "Name changed to Grace   Hopper.");
    EXPECT_EQ(window->stack.size(), 1u);
    auto again = Shell::changeName();
    window->push(again);
    said.clear();
    again->cancel();
    EXPECT_EQ(said.front(), "Cancelled.");
    EXPECT_EQ(window->stack.size(), 1u);
}

TEST_F(ShellActions, TheSoundsFolderGetsTheGuideOnceAndKeepsTheUsersCopy) {
    Shell::showSoundsFolder();
    const std::string guide = Paths::soundsDir() + "/SOUND_GUIDE.md";
    ASSERT_TRUE(std::filesystem::exists(guide));
    // Stands in for a user's edit: a second call that copied the guide again would wipe it out.
    ScratchDir::write(guide, "my notes");
    Shell::showSoundsFolder();
    EXPECT_EQ(ScratchDir::read(guide), "my notes");
    ASSERT_EQ(desktop->shown.size(), 2u);
    EXPECT_TRUE(desktop->shown[0].ends_with("/SOUND_GUIDE.md"));
}

TEST_F(ShellActions, PreferencesFollowAndSaveTheSettings) {
    auto& s = App::shared().settings;
    PreferencesWindow::show();
    auto* prefs = PreferencesWindow::shared();
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(prefs->window->isVisible());
    EXPECT_EQ(last(), "Preferences. Changes apply at once.");

    // 75 does not stay: the setting ends at 70 and the slider is moved to agree with it.
    prefs->effectsVol->setValue(75);
    EXPECT_EQ(s.soundVolume, 70);
    EXPECT_EQ(prefs->effectsVol->value(), 70);

    // The other direction: a setting changed elsewhere reaches the open window through
    // saveSettings.
    s.musicVolume = 50;
    App::shared().saveSettings();
    EXPECT_EQ(prefs->musicVol->value(), 50);

    said.clear();
    prefs->level->setCurrentIndex(1);
    // Called by hand in place of the user's pick, as setCurrentIndex only moves the box. The check
    // box further down needs no such call.
    prefs->changed(prefs->level);
    EXPECT_EQ(s.speechLevel, "essential");
    EXPECT_TRUE(said.empty());

    prefs->output->setCurrentIndex(0);
    prefs->changed(prefs->output);
    EXPECT_EQ(last(), "Orca is not running.");
    // The refused choice is undone in the box too, so it shows the output still in use.
    EXPECT_EQ(prefs->output->currentIndex(), 1);

    // Back to "all" first, because at "essential" the change above was made without a word.
    s.speechLevel = "all";
    prefs->music->setChecked(false);
    EXPECT_FALSE(s.musicEnabled);
    EXPECT_EQ(last(), "Music disabled.");

    prefs->window->reject();
    EXPECT_FALSE(prefs->window->isVisible());
    PreferencesWindow::show();
    // Closing only hides the window; the next show brings back the same object.
    EXPECT_EQ(PreferencesWindow::shared(), prefs);
    EXPECT_TRUE(prefs->window->isVisible());
    prefs->window->hide();
}

TEST_F(ShellActions, FromPreferencesTheKeysGoBackToTheMainWindowWithASentence) {
    window->setRoot(Shell::mainMenu());
    window->show();
    PreferencesWindow::show();
    QDialog* prefs = PreferencesWindow::shared()->window;
    // The window system activates windows in its own time, so the test runs the event loop for up
    // to 2000 ms until it has happened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == prefs; }, 2000));

    // Help asked for in Preferences shows in the main window, which takes the keys with it.
    App::shared().perform(Command::help);
    EXPECT_EQ(topTitle(), "Help Topics");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 2000));

    // Leaving Preferences is not silent: the screen the keys return to says itself.
    PreferencesWindow::show();
    // The whole list is compared below, so speech from opening Preferences must be gone.
    said.clear();
    prefs->reject();
    EXPECT_EQ(said, (std::vector<std::string>{"Help Topics"}));
    window->hide();
}
