#pragma once

#include "games/GameEngine.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Speed Spell: fifteen words spoken one after another, each typed against a
// clock of 15, 10 or 6 seconds, one try a word, after a 3-2-1 countdown. A
// word's clock starts once the word has been heard, stops while a dialog
// covers the game and is extended by the time other spoken answers take;
// warnings come at 5 and 2 seconds. Never saved.
class SpeedSpellGame : public GameEngine {
public:
    static constexpr int wordsPerGame = 15;

    SpeedSpellGame(std::string difficulty, Scores& scores,
                   std::optional<std::vector<std::string>> words = std::nullopt);

    std::vector<std::string> words;
    std::int64_t index = 0;
    double startTime = 0; // host clock: when the word's clock started or will start
    bool timerRunning = false;
    std::optional<double> pausedAt;
    bool isPaused = false;
    std::function<void()> pendingStep; // the countdown or word step held back by a dialog
    bool warned5 = false;
    bool warned2 = false;
    bool repeatCredited = false;
    // The host reports the end of the word's speech: the clock waits for it.
    bool awaitingHeard = false;
    const std::optional<std::vector<std::string>> wordsOverride;

    // Seconds a text takes to say, roughly: 1.8 s and 0.05 s a character.
    static double speechSeconds(std::string_view text);
    int limit() const;
    double elapsed() const;
    double remaining() const;
    std::string current() const;

    void start() override;
    void submit(const std::string& text) override;
    int maxInput() const override { return 40; }
    void repeatPrompt() override;
    void sayScore() override;
    void continueAfterCancel() override;
    void tick() override;
    void pause() override;
    void resume() override;
    void addTime(double seconds) override;
    void awaitPromptHeard(std::int64_t promptGeneration) override;
    void promptHeard(std::int64_t promptGeneration, double heardAt) override;
    std::string heading() const override;
    std::string puzzle() const override;
    std::string info() const override;
    std::optional<Progress> progress() const override;
    std::string footer() const override;
    std::optional<std::string> wordToSpellSlowly() const override;
    bool showsClock() const override { return true; }

private:
    void countdown(int step);
    void go();
    void loadWord();
    // Runs the step now, or holds it until the dialog in front of the game closes.
    bool holdWhilePaused(std::function<void()> step);
    void later(double seconds, std::function<void(SpeedSpellGame&)> step);
    double hostNow() const;
};
