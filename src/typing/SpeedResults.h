#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The lines of the results screen shared by the word test and free typing.
namespace SpeedResults {

inline constexpr const char* freeTypingNote =
    "Free Typing does not change your best speed, because it does not check what you type.";

// accuracy is none for free typing, which does not measure it.
std::vector<std::string> lines(double wpm, std::int64_t words, std::optional<double> accuracy,
                               std::int64_t duration, bool newBest, double bestWPM);

} // namespace SpeedResults
