#pragma once

#include "platform/ScreenReaderPresence.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace platform {

// A screen reader that is on or off because someone says so: tests switch it,
// and TARVELO_SCREEN_READER=1/0 fixes it for a whole run.
class ManualScreenReaderPresence : public ScreenReaderPresence {
public:
    explicit ManualScreenReaderPresence(bool running = false)
        : running_(running) {}
    // On when TARVELO_SCREEN_READER is "1", off otherwise.
    static bool fromEnvironment();
    // The override TARVELO_SCREEN_READER gives, when it gives one.
    static const char* environmentOverride();

    bool isRunning() override { return running_; }
    void watch(std::function<void()> changed) override;
    // Changes the state and reports it, as the desktop would.
    void set(bool running);

private:
    std::atomic<bool> running_;
    std::mutex mutex_;
    std::function<void()> changed_;
};

} // namespace platform
