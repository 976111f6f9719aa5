#pragma once

#include "typing/TypingOutput.h"

#include <cstdint>
#include <string>
#include <string_view>

// Timed free typing: the user types anything; only the amount of text kept
// counts, nothing is graded, and the speed never becomes the best speed.
class FreeTypingRun {
public:
    explicit FreeTypingRun(std::int64_t duration)
        : duration(duration) {}

    const std::int64_t duration;
    bool warned10 = false;
    bool warned5 = false;

    std::string intro() const;
    TypingOutputs tick(double remaining);
    // Characters kept (spaces too) / 5 per minute of the test length, at most 250.
    double wpm(std::string_view kept) const;
    // Words are runs of characters between white space.
    static std::int64_t words(std::string_view text);
    static std::string lastWord(std::string_view text);
};
