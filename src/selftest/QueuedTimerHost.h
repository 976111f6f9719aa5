#pragma once

#include "selftest/TestHost.h"

#include <functional>
#include <vector>

// A test host whose delayed work waits in a queue of timers until the suite
// lets time pass, for games whose timing matters (Speed Spell's countdown).
class QueuedTimerHost : public TestHost {
public:
    struct Timer {
        double at = 0;
        std::function<void()> block;
    };
    std::vector<Timer> timers;

    // Queues the work at the clock plus the delay; nothing runs, the clock stays.
    void after(double seconds, std::function<void()> work) override;
    // Lets the seconds pass, running each timer that falls due on the way, in time order.
    void advance(double seconds);
};
