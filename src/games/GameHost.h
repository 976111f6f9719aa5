#pragma once

#include "lookup/WordService.h"

#include <functional>
#include <memory>
#include <string>

class GameEngine;
struct LookupResult;

// Everything a game does to the world goes through its host: speech, sounds,
// the word history, the board, the answer field, the clock, delayed work,
// questions, word checks, music and the news that the game has ended. The
// game screen is one host; the self-test's recording host is another, so a
// game can be played silently on a clock of its own.
//
// A game holds its host weakly (weakSelf()), so a host may go away while its
// game lives on; every call then does nothing. Main thread only.
class GameHost {
public:
    using Verdict = WordService::ChainVerdict;

    GameHost();
    virtual ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // Spoken and written to the status line at every speech level.
    virtual void say(const std::string& text, bool interrupt) = 0;
    virtual void play(const std::string& sound) = 0;
    // The word counts in the user's word history, right or wrong.
    virtual void reportWord(const std::string& word, bool correct) = 0;
    // The board shows the game's current texts again.
    virtual void refresh() = 0;
    virtual void clearInput() = 0;
    // Seconds on a monotonic clock, the clock key events are stamped with.
    virtual double now() = 0;
    // Runs once on the main thread after the delay, never after the game's screen closed.
    virtual void after(double seconds, std::function<void()> work) = 0;
    // A two-button question; true when the first button was chosen.
    virtual void confirm(const std::string& question, const std::string& yes, const std::string& no,
                         std::function<void(bool)> answer) = 0;
    // Word Chain's verdict on a word, delivered later on the main thread.
    virtual void validateChain(const std::string& word, bool online,
                               std::function<void(Verdict)> verdict) = 0;
    // A dictionary result, delivered later on the main thread.
    virtual void lookup(const std::string& word, std::function<void(const LookupResult&)> result) = 0;
    virtual void startMusic(const std::string& name) = 0;
    virtual void stopMusic() = 0;
    // Once the prompt has been heard, the engine's promptHeard() gets the
    // generation current now and the moment the speech ended; estimate is the
    // game's guess of its speaking time, used when that end cannot be observed.
    virtual void promptPosted(const std::string& text, double estimate) = 0;
    virtual void gameEnded(GameEngine& engine) = 0;

    // A handle that expires when this host is destroyed.
    std::weak_ptr<GameHost> weakSelf() const { return anchor_; }

private:
    // Owns nothing: it only tells the weak handles that the host still exists.
    std::shared_ptr<GameHost> anchor_;
};
