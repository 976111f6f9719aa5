#pragma once

#include "games/GameEngine.h"

#include <optional>
#include <string>
#include <vector>

// Word Scramble: ten words, one at a time, as jumbled letters read out; the
// player types the word, and any real word of exactly those letters counts.
// Three hints a word (first letter, last letter, length), a skip, and a save
// after every new word, wrong answer and hint.
class ScrambleGame : public GameEngine {
public:
    static constexpr int wordsPerGame = 10;

    ScrambleGame(std::string difficulty, Scores& scores,
                 std::optional<std::vector<std::string>> words = std::nullopt);

    std::vector<std::string> words;
    std::int64_t index = 0;
    std::string scrambled; // lower case
    std::int64_t hintsUsed = 0;
    const std::optional<std::vector<std::string>> wordsOverride;

    // The word in play, or "" past the end.
    std::string current() const;

    // The resume row for a saved game: "Resume your game: word 1 of 3, score -25".
    static std::string resumeLabel(const nlohmann::json& save);
    static std::string confirmText(const nlohmann::json& save);

    void start() override;
    void submit(const std::string& text) override;
    int maxInput() const override;
    bool supportsHint() const override { return true; }
    bool supportsSkip() const override { return true; }
    void hint() override;
    void skip() override;
    void repeatPrompt() override;
    void sayScore() override;
    void continueAfterCancel() override;
    void resumeRestored() override;
    std::string heading() const override;
    std::string puzzle() const override;
    std::string info() const override;
    std::optional<Progress> progress() const override;
    std::string footer() const override;
    bool saves() const override { return true; }
    bool hasProgress() const override;
    nlohmann::json snapshotState() const override;
    void restoreState(const nlohmann::json& state) override;

private:
    void loadWord();
    std::string letters() const;
};
