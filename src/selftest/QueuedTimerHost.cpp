/*
 * Runs delayed work on a simulated clock: after() stores each piece with its due time, and
 * advance() moves the clock from one due time to the next, so a suite decides how time passes.
 */
#include "selftest/QueuedTimerHost.h"

#include <algorithm>

void QueuedTimerHost::after(double seconds, std::function<void()> work) {
    timers.push_back({clock + seconds, std::move(work)});
}

void QueuedTimerHost::advance(double seconds) {
    const double target = clock + seconds;
    while (!timers.empty()) {
        // The earliest; of equal ones, the one queued first.
        const auto next = std::min_element(timers.begin(), timers.end(),
                                           [](const Timer& a, const Timer& b) { return a.at < b.at; });
        // A timer due exactly at the target still runs. One queued by a running block is looked at
        // in the same call too, so a single long advance() can play a whole chain of timers.
        if (target < next->at)
            break;
        // Moved out and erased before it runs, because the block may call after(), which can
        // reallocate the vector and leave next dangling.
        Timer due = std::move(*next);
        timers.erase(next);
        // The clock never steps back for a timer whose due time has already passed.
        clock = std::max(due.at, clock);
        if (due.block)
            due.block();
    }
    clock = target;
}
