#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ListScreen;
class ReadingScreen;
class TextPromptScreen;
class QDialog;
class QWidget;

// The navigation shell: the main menu, the Info and Options lists, the
// question sheet, the choosers and dialogs they open, and the small one-shot
// actions. Every builder makes a new screen for the caller to push; every
// action speaks its outcome as a whole sentence. Main thread only.
namespace Shell {

// --- Menus ---------------------------------------------------------------------
std::shared_ptr<ListScreen> mainMenu();
std::shared_ptr<ListScreen> info();
std::shared_ptr<ListScreen> options();
// Asks whether to quit; Yes quits through the goodbye.
void quit();

// --- Sheets, choosers and dialogs ------------------------------------------------
// A spoken two-button question on the window in front; Return answers the
// first button, Escape the second. The answer comes later, exactly once.
void confirm(const std::string& question, const std::string& yes, const std::string& no,
             std::function<void(bool)> then);
inline void confirm(const std::string& question, std::function<void(bool)> then) {
    confirm(question, "Yes", "No", std::move(then));
}
// The same question on the given window, with a longer text under it that is read out with it.
void confirm(QWidget* window, const std::string& question, const std::string& detail, const std::string& yes,
             const std::string& no, std::function<void(bool)> then);
// The question sheet now open, if any.
QDialog* currentSheet();

// One row per option, then Back. Moving previews (when a preview is given);
// Escape previews the row that was current on opening again.
std::shared_ptr<ListScreen> choice(const std::string& title, const std::vector<std::string>& options,
                                   std::int64_t current, std::function<void(std::int64_t)> preview,
                                   std::function<void(std::int64_t)> chosen);
// A choice of how the window looks: moving shows each option at once through
// set, and choosing one keeps it and saves the settings before chosen runs.
std::shared_ptr<ListScreen> lookChoice(const std::string& title, const std::vector<std::string>& options,
                                       std::int64_t current, std::function<void(std::int64_t)> set,
                                       std::function<void(std::int64_t)> chosen);
// The font size chooser; then runs after the answer, when given.
std::shared_ptr<ListScreen> fontSizeChooser(std::function<void()> then = nullptr);
std::shared_ptr<ListScreen> speechChooser(bool firstRun, std::function<void()> then);
std::shared_ptr<ListScreen> volume(bool music);
std::shared_ptr<ListScreen> soundTest();
std::shared_ptr<ListScreen> helpTopics(std::function<void()> onClose);

// --- Goodbye -------------------------------------------------------------------------
// The spoken goodbye that ends every quit; done runs once when it ends.
void goodbye(std::function<void()> done);
// How long the goodbye waits: the logo's length and a little, within 1.5 to 8 seconds.
double goodbyeSeconds();

// --- Reading screens and the name prompt ----------------------------------------------
std::shared_ptr<ReadingScreen> aboutScreen();
std::shared_ptr<ReadingScreen> acknowledgements();
std::shared_ptr<ReadingScreen> userGuide();
std::shared_ptr<TextPromptScreen> changeName();
// The about screen's lines, in order.
std::vector<std::string> aboutLines();
// The user guide as the reading screen shows it.
std::vector<std::string> guideLines(const std::string& markdown);
// The acknowledgements' paragraphs from the notices' text, then the privacy line.
std::vector<std::string> acknowledgementLines(const std::string& notices);

// --- Small actions -----------------------------------------------------------------------
void emailDeveloper();
void checkConnection();
void showSoundsFolder();
void showDataFolder();
// Opens the maker's web site; a global answer when asked for by a command.
void openWebsite(bool global);
void exportStats();
// Writes the statistics to a file the user chose; the sentence that says how it went.
std::string exportStatsTo(const std::string& path);
void clearAll();

// Asks the application to quit, through the goodbye.
void terminate();

} // namespace Shell
