/*
 * Tests a snapshot of the user's statistics against fixed thresholds and looks up the texts that
 * go with a key. Nothing is remembered between calls, so a rule that still holds is reported again
 * every time and the caller has to work out what is new. The two halves meet only in the key text:
 * an earned key without a matching definition simply yields no texts.
 */
#include "data/Achievements.h"

namespace Achievements {

std::vector<std::string> earned(const Stats& s) {
    // Each condition is worked out as the table is built, so a new rule needs one row, and its
    // place decides its place in the result. Thresholds are inclusive and independent: a best
    // streak of 10 earns both streak_5 and streak_10.
    const struct {
        const char* key;
        bool holds;
    } rules[] = {
        {"first_word", s.totalWords >= 1},
        {"words_100", s.totalWords >= 100},
        {"words_500", s.totalWords >= 500},
        {"words_1000", s.totalWords >= 1000},
        {"streak_5", s.bestStreak >= 5},
        {"streak_10", s.bestStreak >= 10},
        {"streak_20", s.bestStreak >= 20},
        {"wpm_30", s.bestWPM >= 30},
        {"wpm_50", s.bestWPM >= 50},
        {"wpm_70", s.bestWPM >= 70},
        {"wpm_100", s.bestWPM >= 100},
        {"lesson_1", s.lessons >= 1},
        {"lesson_10", s.lessons >= 10},
        {"lesson_25", s.lessons >= 25},
        {"lesson_50", s.lessons >= 50},
        {"perfect_game", s.perfectGame},
        // Accuracy means little over a handful of words.
        {"accuracy_90", s.sessionWords >= 20 && s.sessionAccuracy >= 90},
        {"all_games", s.allGames},
        {"chain_10", s.bestChain >= 10},
        {"chain_20", s.bestChain >= 20},
        {"session_30", s.sessionMinutes >= 30},
        {"session_60", s.sessionMinutes >= 60},
        {"lookup_10", s.lookups >= 10},
        {"lookup_50", s.lookups >= 50},
    };
    std::vector<std::string> keys;
    for (const auto& rule : rules) {
        if (rule.holds)
            keys.emplace_back(rule.key);
    }
    return keys;
}

std::optional<AchievementDef> definition(std::string_view key,
                                         const std::vector<AchievementDef>& definitions) {
    for (const auto& d : definitions) {
        if (d.key == key)
            return d;
    }
    return std::nullopt;
}

std::optional<AchievementDef> definition(std::string_view key) {
    return definition(key, WordData::shared().achievements);
}

} // namespace Achievements
