/*
 * Keeps the hooks a desktop installs for the keyboard layout and Caps Lock, and answers null,
 * false or no value for a hook that is not set.
 */
#include "platform/KeyboardLayout.h"

namespace platform {

namespace {

KeyboardLayoutSource& installed() {
    static KeyboardLayoutSource source;
    return source;
}

} // namespace

// Replaces all the hooks together; a callback given to the earlier source's watch is not passed on
// to the new one.
void installKeyboardLayoutSource(KeyboardLayoutSource source) {
    installed() = std::move(source);
}

std::shared_ptr<const KeyboardLayout> readKeyboardLayout() {
    const auto& source = installed();
    return source.read ? source.read() : nullptr;
}

bool watchKeyboardLayout(std::function<void()> changed) {
    const auto& source = installed();
    if (!source.watch)
        return false;
    source.watch(std::move(changed));
    return true;
}

std::optional<bool> capsLockOn() {
    const auto& source = installed();
    return source.capsLockOn ? source.capsLockOn() : std::nullopt;
}

} // namespace platform
