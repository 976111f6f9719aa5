#pragma once

#include "data/WordData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rules of the 24 achievements: which ones a snapshot of the user's
// statistics earns. Which are unlocked is the session's business.
namespace Achievements {

struct Stats {
    std::int64_t totalWords = 0;
    std::int64_t bestStreak = 0;
    std::int64_t lessons = 0;
    std::int64_t bestChain = 0;
    std::int64_t lookups = 0;
    double bestWPM = 0;
    bool perfectGame = false;
    double sessionAccuracy = 0;
    std::int64_t sessionWords = 0;
    bool allGames = false;
    std::int64_t sessionMinutes = 0;
};

// Every key whose rule holds, in the fixed order of the rules.
std::vector<std::string> earned(const Stats& stats);

// The display texts of a key: the first definition with exactly that key.
std::optional<AchievementDef> definition(std::string_view key,
                                         const std::vector<AchievementDef>& definitions);
// The same, from the built-in achievements.
std::optional<AchievementDef> definition(std::string_view key);

} // namespace Achievements
