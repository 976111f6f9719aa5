#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// This run's statistics and the lifetime totals that outlive it, kept in
// session_data.json. Every change of a stored value is saved at once; only
// this run's play time waits until endSession() at quit.
class Session {
public:
    Session();

    // Monotonic seconds (platform::uptime()), so a changed wall clock never
    // adds or removes play time.
    double sessionStart = 0;
    std::vector<std::string> wordsEncountered;
    std::vector<std::string> wordsCorrect;
    std::set<std::string> gamesPlayedThisSession;
    std::vector<std::string> wordsMissed;
    std::vector<std::string> wordHistory;
    std::int64_t totalWords = 0;
    std::int64_t totalCorrect = 0;
    std::int64_t bestStreak = 0;
    double bestWPM = 0;
    std::int64_t lessonsCompleted = 0;
    std::int64_t bestChain = 0;
    std::int64_t dictionaryLookups = 0;
    std::int64_t totalSessionTime = 0;
    std::vector<std::string> achievements;
    std::vector<std::string> customWords;
    std::optional<std::string> loadError;
    bool canSave = true;
    nlohmann::json unknown = nlohmann::json::object();

    static constexpr std::size_t historyLimit = 500;
    static constexpr std::array<std::string_view, 14> known{
        "version",           "total_words", "total_correct",      "best_streak",        "best_wpm",
        "lessons_completed", "best_chain",  "dictionary_lookups", "total_session_time", "achievements",
        "custom_words",      "last_played", "words_missed",       "word_history"};

    static std::string path();

    void load();
    bool save();

    std::int64_t sessionSeconds() const;
    void endSession();

    void addWord(std::string_view word, bool correct);
    void mastered(std::string_view word);
    double sessionAccuracy() const;
    bool addCustomWord(std::string_view word);
    void removeCustomWord(std::string_view word);
    void removeMissedWord(std::string_view word);
    void recordGamePlayed(std::string_view gameKey);
    bool allGamesPlayed() const;
    void updateStreak(std::int64_t streak);
    bool updateWPM(double wpm);
    void updateChain(std::int64_t chain);
    void incrementLessons();
    void incrementLookups(std::int64_t count);
    bool unlock(std::string_view key);
    void clearProgress();

    // The statistics export, counting against the built-in achievements.
    std::string statsText(std::int64_t lessonsDone) const;
    std::string statsText(std::int64_t lessonsDone, std::int64_t achievementTotal) const;
};
