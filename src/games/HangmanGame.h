#pragma once

#include "data/WordData.h"
#include "games/GameEngine.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

// Hangman: a built-in word hidden behind blanks, guessed one letter key at a
// time with a fixed number of lives a word. A found word scores and, once the
// player presses Return, the next follows; the first word lost ends the game.
// A paid hint speaks the word's clue. Saved after every guess.
class HangmanGame : public GameEngine {
public:
    HangmanGame(std::string difficulty, Scores& scores,
                std::optional<std::vector<HangmanWord>> words = std::nullopt);

    std::string word; // lower case
    std::string hintText;
    std::vector<std::string> guessed; // one letter each, in the order guessed
    std::int64_t lives = 0;
    std::int64_t wordsCompleted = 0;
    bool hintBought = false;
    bool waitingForNext = false;
    std::set<std::string> used;
    std::vector<HangmanWord> queue;
    std::int64_t maxLives = 6;
    bool resumeBetweenWords = false;

    static constexpr std::string_view readyLine =
        "Ready for the next word? Press Enter to continue or Escape to quit.";
    static std::string livesPhrase(std::int64_t n);
    static std::string resumeLabel(const nlohmann::json& save);
    static std::string confirmText(const nlohmann::json& save);

    std::string pattern() const;
    std::string spokenPattern() const;
    bool isComplete() const;
    std::string progressLine() const;

    void start() override;
    bool takesLetterGuesses() const override { return true; }
    void guess(const std::string& letter) override;
    bool supportsHint() const override { return true; }
    void hint() override;
    void repeatPrompt() override;
    void sayScore() override;
    void continueAfterCancel() override { repeatPrompt(); }
    void endNow() override;
    void returnPressed(const std::string& text) override;
    void resumeRestored() override;
    std::string heading() const override;
    std::string puzzle() const override { return pattern(); }
    std::string info() const override;
    std::optional<std::string> extra() const override { return "Hint: " + hintText; }
    std::optional<Progress> progress() const override;
    std::string footer() const override;
    std::string inputLabel() const override { return "Guess a letter"; }
    bool saves() const override { return true; }
    bool hasProgress() const override { return !word.empty(); }
    nlohmann::json snapshotState() const override;
    void restoreState(const nlohmann::json& state) override;
    std::string scorePhrase() const override { return "Score"; }
    bool waitsForNextWord() const override { return waitingForNext; }

private:
    // The built-in entries a player can guess: plain words only.
    static std::vector<HangmanWord> playableEntries(const std::vector<HangmanWord>& entries);
    bool hasWords() const;
    void loadWord();
    void wordWon();
    void wordLost();
    std::string wordsDone() const;
};
