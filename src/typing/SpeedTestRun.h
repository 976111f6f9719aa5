#pragma once

#include "typing/TypingOutput.h"

#include <cstdint>
#include <functional>
#include <string>

// The timed word test: one common word at a time is said, the user types it
// and presses Space or Return. Right words and right characters over the whole
// test length give the speed. The screen owns the clock and passes in the
// seconds left.
class SpeedTestRun {
public:
    explicit SpeedTestRun(std::int64_t duration);

    const std::int64_t duration;
    std::string word;
    std::int64_t wordsTyped = 0;
    std::int64_t errors = 0;
    std::int64_t correctChars = 0;
    std::int64_t targetChars = 0;
    bool warned10 = false;
    bool warned5 = false;
    // The word source; the self-test fixes it.
    std::function<std::string()> draw;

    double wpm() const;
    double accuracy() const;
    std::string instructions() const;

    TypingOutputs sayWord(bool interrupt) const;
    TypingOutputs spellWord() const;
    TypingOutputs start();
    TypingOutputs submit(const std::string& typed);
    TypingOutputs tick(double remaining);
    TypingOutputs results() const;
};
