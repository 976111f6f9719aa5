#pragma once

#include "data/Achievements.h"
#include "data/Profile.h"
#include "data/Scores.h"
#include "data/Session.h"
#include "data/Settings.h"
#include "ui/Command.h"

#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Audio;
class MainWindow;
class Screen;
class Speaker;

// The one application state object: it owns the user's four stores and the
// main window, runs every command, and keeps the achievement queue, the
// play-time milestones and the main menu's notices. Main thread only.
class App {
public:
    static App& shared();

    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Settings settings;
    Scores scores;
    Session session;
    Profile profile;
    QPointer<MainWindow> window; // set once at launch
    bool hadPerfectGame = false;
    std::vector<std::string> mainMenuNotices;
    std::vector<std::string> pendingAchievements;
    std::set<int> milestonesFired;
    std::unique_ptr<QTimer> milestoneTimer;
    bool helpOpen = false;

    static constexpr int milestones[] = {30, 60};

    Speaker& speaker() const;
    Audio& audio() const;

    // Loads the four stores; returns the sentences to tell the user. First
    // removes what saves cut off by a crash or a kill left in the data folder.
    std::vector<std::string> load();
    // The name of every file the program keeps in the data folder.
    static std::vector<std::string> userFiles();
    // Saves the settings; a failure's reason is announced.
    void saveSettings();
    void applyTheme();
    void playMusic(const Screen& screen);
    // The last bookkeeping at quit; runs once, whoever asks first.
    void shutdown();

    // Offers the command to the top screen, then runs its global action.
    void perform(Command command);
    // Speaks an answer and tells the top screen how long it takes.
    void globalAnswer(std::string_view text);
    void plainAnswer(std::string_view text);
    bool isEnabled(Command command) const;
    bool isChecked(Command command) const;

    // The switches and steppers behind the speech, sound and text-size commands.
    std::string playTimeText() const;
    void switchOutput();
    void toggleEcho();
    void toggleMusic();
    void toggleEffects();
    void stepTextSize(int step);
    void stepRate(int step);
    void stepPitch(int step);
    void stepMusic(int step);
    void stepEffects(int step);

    // A game played to its end; correct and wrong count the whole game, runs before a resume included.
    void gameFinished(std::string_view key, int correct, int wrong);
    // A game saved and left: not played yet, so neither counted as played nor judged perfect.
    void gameSaved();
    Achievements::Stats stats() const;
    void queueNewAchievements();
    // Shows the oldest pending achievement: one notice at a time, never over a
    // busy screen, and only once what is being said (the arrival of the screen
    // below) has been heard.
    void showPendingAchievements();
    // The notice for the oldest pending achievement, or none; closing a notice
    // puts the next one in its place.
    std::shared_ptr<Screen> nextNotice();
    void backAtMenu();
    // True once the goodbye has begun.
    bool quitting() const;
    void startTimers();
    void checkMilestones(bool onlyIfIdle);

    // Longest wait for speech to end before a notice shows anyway.
    static constexpr double noticeWait = 15;

private:
    // The global action of a command that no screen took.
    void globalAction(Command command);
    bool noticeOnStack() const;

    bool shutDown_ = false;
    bool noticeWaiting_ = false;
    std::weak_ptr<Screen> notice_;
    // Work queued for later holds this weakly, so it does nothing once the object is gone.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
