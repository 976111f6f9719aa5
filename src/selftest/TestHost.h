#pragma once

#include "games/GameHost.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The game screen's stand-in while the self-test drives a game: it records
// every line, sound, word and music change, keeps a clock that moves only when
// the game asks for a delay, runs delayed work at once, answers every question
// yes, checks Word Chain words against the built-in lists and looks words up
// on the calling thread. A suite keeps its own reference to the host, since
// the game holds it only weakly.
class TestHost : public GameHost {
public:
    struct Line {
        std::string text;
        bool interrupt = false;
    };
    struct Reported {
        std::string word;
        bool correct = false;
    };

    std::vector<Line> lines;
    std::vector<std::string> sounds;
    std::vector<Reported> reported;
    double clock = 100.0;
    bool ended = false;
    int cleared = 0;
    std::optional<std::string> music;
    // Run with the word each time a chain word is checked, before the verdict.
    std::function<void(const std::string&)> beforeVerdict;
    bool forceValid = false;

    // The last line's text, or "".
    std::string last() const;
    std::vector<std::string> all() const;
    bool said(const std::string& text) const;

    void say(const std::string& text, bool interrupt) override;
    void play(const std::string& sound) override;
    void reportWord(const std::string& word, bool correct) override;
    void refresh() override {}
    void clearInput() override { ++cleared; }
    double now() override { return clock; }
    // The clock moves on by the delay, then the work runs before this returns.
    void after(double seconds, std::function<void()> work) override;
    void confirm(const std::string& question, const std::string& yes, const std::string& no,
                 std::function<void(bool)> answer) override;
    void validateChain(const std::string& word, bool online, std::function<void(Verdict)> verdict) override;
    void lookup(const std::string& word, std::function<void(const LookupResult&)> result) override;
    void startMusic(const std::string& name) override { music = name; }
    void stopMusic() override { music.reset(); }
    void promptPosted(const std::string& text, double estimate) override;
    void gameEnded(GameEngine& engine) override;
};
