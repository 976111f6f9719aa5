#pragma once

#include <memory>

class Screen;

// The writing tools' ways in: the dictionary and the journal from the main
// menu, the quick note from its command anywhere, and their self-test suites.
namespace WordsArea {

std::shared_ptr<Screen> dictionary();
std::shared_ptr<Screen> journal();
// The journal menu on the main window, read on a worker when it is large.
void openJournal();
void quickNote();

} // namespace WordsArea
