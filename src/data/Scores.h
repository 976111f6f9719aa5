#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The running game's score and streak, the lifetime game totals and a top-ten
// table per game, kept in scores.json in the Windows edition's form.
class Scores {
public:
    struct Entry {
        std::int64_t score = 0;
        std::string date; // "yyyy-MM-dd HH:mm", local time
        std::int64_t streak = 0;
        bool operator==(const Entry&) const = default;
    };

    struct Award {
        std::int64_t points = 0;
        std::int64_t streak = 0;
    };

    struct GameEnd {
        std::int64_t score = 0;
        bool isRecord = false;
        std::optional<std::int64_t> rank; // 1 to 10
    };

    static constexpr std::size_t maxEntries = 10;
    // Category Challenge's table is "category_guess", as the other edition files it.
    static constexpr std::array<std::string_view, 5> knownGames{"word_scramble", "hangman", "word_chain",
                                                                "speed_spell", "category_guess"};

    std::int64_t currentScore = 0;
    std::int64_t currentStreak = 0;
    std::int64_t bestStreak = 0;
    std::int64_t gamesPlayed = 0;
    std::int64_t totalCorrect = 0;
    std::int64_t totalWrong = 0;
    std::map<std::string, std::vector<Entry>> highScores = emptyTables();
    std::optional<std::string> loadError;
    bool canSave = true;
    nlohmann::json unknown = nlohmann::json::object();

    void resetCurrent();
    std::int64_t addPoints(std::int64_t points);
    Award correctAnswer(std::int64_t basePoints);
    void wrongAnswer();
    GameEnd endGame(std::string_view key);
    bool isNewRecord(std::string_view key, std::int64_t score) const;
    std::optional<std::int64_t> checkHighScore(std::string_view key, std::int64_t score);
    bool save();
    void load();
    void clearAll();
    double accuracy() const;

    static std::string path();

private:
    static std::map<std::string, std::vector<Entry>> emptyTables();
};
