/*
 * Tells a spell check when to stop and which quarter of its progress is due to be spoken.
 */
#include "writing/SpellCheckRun.h"

namespace {
std::atomic<bool> quitting{false};
} // namespace

void SpellCheckRun::stopAll() {
    quitting = true;
}

bool SpellCheckRun::shouldStop() const {
    return cancelled.load() || quitting.load();
}

std::optional<std::string> SpellCheckRun::progress(std::int64_t done, std::int64_t total, double elapsed) {
    if (elapsed <= quietSeconds)
        return std::nullopt;
    // With no words this gives 4, so nothing is said; 120 of 200 words gives 2, spoken as 50
    // percent.
    const std::int64_t quarter = total == 0 ? 4 : done * 4 / total;
    if (quarter > 3 || quarter <= lastQuarter_)
        return std::nullopt;
    lastQuarter_ = quarter;
    return std::to_string(quarter * 25) + " percent. Press Escape to stop.";
}
