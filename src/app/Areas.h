#pragma once

// The ways from the shell into the feature areas: the games, the typing
// tutor, the writing tools, and the updater's and feedback's panels. Each
// shows its area on the main window; the shell knows the areas only by these.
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

} // namespace Areas
