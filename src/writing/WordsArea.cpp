/*
 * Forwards each call to the dictionary, journal or quick-note code; dictionary() builds a new
 * screen every time, and nothing is kept here.
 */
#include "writing/WordsArea.h"

#include "ui/ListScreen.h"
#include "writing/DictionaryScreen.h"
#include "writing/JournalScreens.h"
#include "writing/QuickNotePanel.h"

namespace WordsArea {

std::shared_ptr<Screen> dictionary() {
    return std::make_shared<DictionaryScreen>();
}

std::shared_ptr<Screen> journal() {
    return JournalScreens::menu();
}

void openJournal() {
    JournalScreens::open();
}

void quickNote() {
    QuickNotePanel::show();
}

} // namespace WordsArea
