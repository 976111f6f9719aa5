#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

// One spell check of a journal entry: the cancel flag that Escape sets on the
// main thread and the background check reads, and the quarters of progress
// already said, so each is said at most once and never falls back.
class SpellCheckRun {
public:
    // A check that ends within this many seconds says only its result.
    static constexpr double quietSeconds = 1.5;

    std::atomic<bool> cancelled{false};

    // At quit: every check, running or about to, stops at its next step.
    static void stopAll();
    // Whether this check should stop: Escape, or the program is quitting.
    bool shouldStop() const;

    // The sentence to say after `done` of `total` words, `elapsed` seconds in;
    // none when nothing is due. Called on the checking thread only.
    std::optional<std::string> progress(std::int64_t done, std::int64_t total, double elapsed);

private:
    std::int64_t lastQuarter_ = 0;
};
