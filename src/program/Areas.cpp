/*
 * Gives the rest of the program one set of plain functions for opening its areas and for its
 * upkeep tasks. Those that build a screen push it onto the main window and do nothing when there
 * is no window; the others hand the call straight to the area or service in charge. The functions
 * keep no state of their own, apart from a one-time hookup to the application's quit signal.
 */
#include "app/Areas.h"

#include "app/App.h"
#include "app/Shell.h"
#include "games/GamesArea.h"
#include "games/SaveSlot.h"
#include "games/SavedGames.h"
#include "typing/TypingArea.h"
#include "ui/ListScreen.h"
#include "ui/MainWindow.h"
#include "update/AppUpdate.h"
#include "update/Feedback.h"
#include "update/FeedbackDraft.h"
#include "update/FeedbackPanel.h"
#include "update/KeyboardCheckPanel.h"
#include "update/UpdateUI.h"
#include "writing/JournalEditorScreen.h"
#include "writing/JournalStore.h"
#include "writing/WordsArea.h"

#include <QCoreApplication>

namespace Areas {

void gamesMenu() {
    if (MainWindow* window = App::shared().window)
        window->push(GamesArea::gamesMenu());
}

void typingMenu() {
    if (MainWindow* window = App::shared().window.data())
        window->push(TypingArea::typingMenu());
}

void dictionary() {
    if (MainWindow* window = App::shared().window)
        window->push(WordsArea::dictionary());
}

void journal() {
    WordsArea::openJournal();
}

void practiceMode() {
    if (MainWindow* window = App::shared().window)
        window->push(GamesArea::practiceMode());
}

void quickPlay() {
    GamesArea::quickPlay();
}

void statistics() {
    if (MainWindow* window = App::shared().window)
        window->push(GamesArea::statistics());
}

void achievements() {
    if (MainWindow* window = App::shared().window)
        window->push(GamesArea::achievements());
}

void highScores() {
    if (MainWindow* window = App::shared().window)
        window->push(GamesArea::highScores());
}

void quickNote() {
    WordsArea::quickNote();
}

void checkUpdates() {
    UpdateUI::checkNow();
}

void feedback() {
    FeedbackPanel::show();
}

void keyboardCheck() {
    KeyboardCheckPanel().run();
}

// The static initializer connects to the quit signal on the first call only, so repeated calls do
// not stack up handlers. It uses qApp, so the application object must exist by then.
void sendQueuedFeedback() {
    // The goodbye never waits on a slow feedback host for more than the record on its way.
    static const bool watching = [] {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { Feedback::stopSending(); });
        return true;
    }();
    (void)watching;
    Feedback::flushInBackground();
}

void backgroundUpdateCheck() {
    UpdateUI::backgroundCheck();
}

void cleanUpdateLeftovers() {
    AppUpdate::cleanLeftovers();
}

// The wait for pending saves is bounded by the timeout passed on here.
void finishSaving() {
    SaveSlot::finishAll(SavedGames::flushTimeout);
}

// Collects bare file names, without a folder, from the constants of the classes that use them. A
// new file of the user's has to be added here to be included.
std::vector<std::string> userFiles() {
    std::vector<std::string> names;
    for (std::string_view name : {JournalStore::quickNoteDraftFile, Feedback::queueFile,
                                  FeedbackDraft::fileName, Feedback::installFile, AppUpdate::stampFile})
        names.emplace_back(name);
    for (const auto& [key, name] : SavedGames::fileNames)
        names.emplace_back(name);
    return names;
}

// Goes through the whole stack, because an editor may lie beneath other screens. Screens of other
// types, and null entries, fail the cast and are passed over.
void keepUnsaved(const std::vector<std::shared_ptr<Screen>>& stack) {
    for (const auto& screen : stack)
        if (auto* editor = dynamic_cast<JournalEditorScreen*>(screen.get()))
            editor->keepUnsaved();
}

} // namespace Areas
