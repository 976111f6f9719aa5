#pragma once

#include "games/GameEngine.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

// Category Challenge: each round names a built-in category and the player
// types one word of it. A right word scores and moves on; a word that is not
// a word breaks the streak; a real word not on the list is turned away
// without cost. Hints spell out one answer a little at a time; a round can be
// skipped. Saved when a round is drawn, after a hint and after a wrong word.
class CategoryGame : public GameEngine {
public:
    CategoryGame(std::string difficulty, Scores& scores,
                 std::optional<std::vector<std::string>> categories = std::nullopt);

    std::int64_t round = 0;
    std::string category;
    std::string hintWord;
    std::int64_t hintLevel = 0;
    std::set<std::string> usedWords;
    std::set<std::string> usedCategories;
    const std::optional<std::vector<std::string>> orderOverride;
    std::int64_t maxRounds = 10;
    std::int64_t maxHints = 3;

    // The answers of a category: its list's words a player can type ("" names none).
    static std::vector<std::string> wordsOf(const std::string& name);
    // Every answer of a category, a few words ("new zealand") included, lower case.
    static std::vector<std::string> answersOf(const std::string& name);

    // The listed answer a guess stands for: the answer itself, its words typed together,
    // its other national spelling, or the plural or singular of a listed noun.
    struct Answer {
        std::string key;  // the answer's words typed together: once used, no form of it counts again
        std::string said; // what is said back: "new zealand" for "newzealand", "eggs" for "eggs"
    };
    std::optional<Answer> answerFor(const std::string& guess) const;

    static std::string resumeLabel(const nlohmann::json& save);
    static std::string confirmText(const nlohmann::json& save);

    void start() override;
    void submit(const std::string& text) override;
    bool supportsHint() const override { return true; }
    bool supportsSkip() const override { return true; }
    void hint() override;
    void skip() override;
    void repeatPrompt() override;
    void sayScore() override;
    void continueAfterCancel() override;
    void resumeRestored() override;
    std::string heading() const override;
    std::string puzzle() const override { return category; }
    std::string info() const override;
    std::optional<std::string> extra() const override;
    std::optional<Progress> progress() const override;
    std::string footer() const override;
    std::string inputLabel() const override { return "Your guess"; }
    bool saves() const override { return true; }
    bool hasProgress() const override { return !category.empty() && round > 0; }
    nlohmann::json snapshotState() const override;
    void restoreState(const nlohmann::json& state) override;

private:
    // The categories rounds draw from, in order: those with at least one answer.
    std::vector<std::string> playableNames() const;
    void loadRound();
    void judge(const std::string& guess);
    std::string roundLine() const;
};
