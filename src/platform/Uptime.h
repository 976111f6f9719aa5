#pragma once

#include <chrono>

namespace platform {
// Seconds on a monotonic clock: game and typing clocks never follow the wall clock.
inline double uptime() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace platform
