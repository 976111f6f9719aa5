/*
 * Opens the feature areas on behalf of the shell. The games menu, the dictionary and the journal
 * are built here and pushed on the main window, while quick play, the quick note and the update
 * checks are passed straight on to their area. An entry with no area behind it yet answers with a
 * sentence through App, so the key or menu item is not met with silence.
 */
#include "app/Areas.h"

#include "app/App.h"
#include "app/Shell.h"
#include "games/GamesArea.h"
#include "ui/ListScreen.h"
#include "ui/MainWindow.h"
#include "update/UpdateUI.h"
#include "writing/WordsArea.h"

namespace Areas {

namespace {

void missing(const char* sentence) {
    App::shared().plainAnswer(sentence);
}

} // namespace

void gamesMenu() {
    // Without a window the area's screen is not even built, because the call that makes it stands
    // inside the test.
    if (MainWindow* window = App::shared().window)
        window->push(GamesArea::gamesMenu());
}

void typingMenu() {
    missing("The typing tutor is not in this build yet.");
}

void dictionary() {
    if (MainWindow* window = App::shared().window)
        window->push(WordsArea::dictionary());
}

void journal() {
    if (MainWindow* window = App::shared().window)
        window->push(WordsArea::journal());
}

void practiceMode() {
    missing("Practice Mode is not in this build yet.");
}

void quickPlay() {
    GamesArea::quickPlay();
}

void statistics() {
    missing("The statistics screen is not in this build yet.");
}

void achievements() {
    missing("The achievements screen is not in this build yet.");
}

void highScores() {
    missing("High scores are not in this build yet.");
}

void quickNote() {
    WordsArea::quickNote();
}

void checkUpdates() {
    UpdateUI::checkNow();
}

void feedback() {
    missing("Sending feedback is not in this build yet.");
}

void keyboardCheck() {
    missing("The keyboard check is not in this build yet.");
}

void sendQueuedFeedback() {
    // Nothing is queued until feedback can be written.
}

void backgroundUpdateCheck() {
    UpdateUI::backgroundCheck();
}

} // namespace Areas
