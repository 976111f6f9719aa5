/*
 * Holds a screen reader state that is set by hand, and reads the environment variable that can fix
 * it.
 */
#include "platform/ManualScreenReaderPresence.h"

#include <cstdlib>
#include <cstring>

namespace platform {

// Only exactly "1" or "0" counts; "true" gives null, as if unset.
const char* ManualScreenReaderPresence::environmentOverride() {
    const char* value = std::getenv("TARVELO_SCREEN_READER");
    if (value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "0") == 0))
        return value;
    return nullptr;
}

bool ManualScreenReaderPresence::fromEnvironment() {
    const char* value = environmentOverride();
    return value && std::strcmp(value, "1") == 0;
}

void ManualScreenReaderPresence::watch(std::function<void()> changed) {
    std::lock_guard lock(mutex_);
    changed_ = std::move(changed);
}

void ManualScreenReaderPresence::set(bool running) {
    running_ = running;
    std::function<void()> changed;
    {
        // The callback is copied out and called unlocked, so it may call watch() or set() itself;
        // running_ already has the new value by then.
        std::lock_guard lock(mutex_);
        changed = changed_;
    }
    if (changed)
        changed();
}

} // namespace platform
