#pragma once

#include "games/GameHost.h"
#include "ui/KeyPress.h"
#include "ui/Screen.h"

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BoardView;
class GameChoiceMenu;
class GameEngine;
class QTimer;

namespace Dispatch {
class Delayed;
}

// The screen that shows one running game and drives it: it is the game's host.
// Keys typed in the answer field become answers, letter guesses and game
// commands (Alt with a letter); keys typed before the current prompt was
// posted do not count. It runs the game's tick, schedules its delayed work
// (which dies with the screen), offers to save and leave on Escape, saves or
// ends the game when the program quits, and leaves by itself once the last
// line of a finished game has been heard.
class GameScreen : public Screen, public GameHost {
public:
    explicit GameScreen(std::shared_ptr<GameEngine> engine);
    ~GameScreen() override;

    const std::shared_ptr<GameEngine> engine;
    QPointer<BoardView> board;
    std::unique_ptr<QTimer> timer;
    std::vector<std::shared_ptr<Dispatch::Delayed>> pendingWork;
    bool closed = false;
    std::int64_t tickCount = 0;
    bool resuming = false;       // the engine was restored from a save
    bool quietReturn = false;    // the next return to this screen re-poses nothing
    bool leaveWhenShown = false; // the game ended while covered: leave once shown again
    bool leaving = false;        // saved or ended from the leave menu: nothing more to type
    std::string spokenRun;       // the lines said since the last interrupting one

    // "Leave <name>?" with Save and leave, End the game now, Keep playing; Escape keeps playing.
    static std::shared_ptr<GameChoiceMenu> leaveMenu(const std::string& name,
                                                     std::function<void(const std::string&)> choose);
    // How long a screen reader takes to read a text, roughly.
    static double voiceOverSeconds(const std::string& text);

    // The key handler of the answer field, and what it does with a text that got there otherwise.
    KeyVerdict keyDown(const KeyPress& press);
    void textChanged(const std::string& text);
    // The board shows the engine's texts again.
    void redraw();

    // Screen
    QWidget* firstResponder() override;
    void cancel() override;
    bool handle(Command command) override;
    bool canHandle(Command command) override;
    void didAppear() override;
    void willDisappear() override;
    void didClose() override;
    void announceArrival(bool first) override;
    void globalAnswerSpoken(double seconds) override;
    void applyTheme() override;
    void appWillQuit() override;

    // GameHost
    void say(const std::string& text, bool interrupt) override;
    void play(const std::string& sound) override;
    void reportWord(const std::string& word, bool correct) override;
    void refresh() override;
    void clearInput() override;
    double now() override;
    void after(double seconds, std::function<void()> work) override;
    void confirm(const std::string& question, const std::string& yes, const std::string& no,
                 std::function<void(bool)> answer) override;
    void validateChain(const std::string& word, bool online, std::function<void(Verdict)> verdict) override;
    void lookup(const std::string& word, std::function<void(const LookupResult&)> result) override;
    void startMusic(const std::string& name) override;
    void stopMusic() override;
    void promptPosted(const std::string& text, double estimate) override;
    void gameEnded(GameEngine& engine) override;

protected:
    QWidget* makeView() override;

private:
    // The latest wait for a prompt to be heard; an earlier one that ends later counts for nothing.
    std::uint64_t promptWait_ = 0;
    // A sentence of the screen's own (a refusal), recorded and said at once.
    void answer(const std::string& text);
    void leaveChosen(const std::string& choice);
    // The end of a game, or of a saved-and-left one, as the application keeps it.
    void bookkeeping();
    void leaveAfterLastLine();
    void leaveNow();
    void focusField();
    void startTicking();
    void giveUp();
    // Yes ends the game; No goes on with it.
    void askToEnd(const std::string& question);
};
