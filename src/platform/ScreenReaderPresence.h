#pragma once

#include <functional>

namespace platform {

// Whether a screen reader runs, and a watch on it.
class ScreenReaderPresence {
public:
    virtual ~ScreenReaderPresence() = default;
    virtual bool isRunning() = 0;
    // Reports later changes only, never the value at the start; the callback may
    // run on any thread. A second call replaces the first callback.
    virtual void watch(std::function<void()> changed) = 0;
};

} // namespace platform
