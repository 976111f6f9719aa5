#pragma once

#include <memory>
#include <string>
#include <vector>

class Screen;

// The ways from the shell into the feature areas: the games, the typing
// tutor, the writing tools, and the updater's and feedback's panels. Each
// shows its area on the main window; the shell knows the areas only by these.
// They are defined beside the program's entry point, the one place that knows
// every area, so the shell never includes one.
namespace Areas {

void gamesMenu();
void typingMenu();
void dictionary();
void journal();
void practiceMode();
void quickPlay();
void statistics();
void achievements();
void highScores();
void quickNote();
void checkUpdates();
void feedback();
void keyboardCheck();

// Start-up's background work of the updater and the feedback queue.
void sendQueuedFeedback();
void backgroundUpdateCheck();
// What an update left behind: the staging folder and the copy it replaced.
void cleanUpdateLeftovers();
// Waits for every saved game's writer, at quit.
void finishSaving();
// The files the areas keep in the data folder.
std::vector<std::string> userFiles();
// Writes what the areas' open screens still hold unsaved (the journal editor's entry).
void keepUnsaved(const std::vector<std::shared_ptr<Screen>>& stack);

} // namespace Areas
