#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// The keyboard layout selected now, as the typing tutor asks about it: what
// each physical key types with no modifier, with Shift, with the third-level
// key (AltGr) and with both.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;

    // "xkb:<layout>" or "xkb:<layout>(<variant>)".
    virtual std::string sourceID() const = 0;
    // The physical keyboard has the ISO shape: a key between left Shift and Z,
    // and Return two rows high.
    virtual bool isISO() const = 0;
    // The one character (UTF-8) the key types at that level; a dead key gives
    // its spacing character. Empty when the key types nothing or more than one
    // character. keyCode is the program's key code (KeyEvent.h).
    virtual std::string translate(std::uint16_t keyCode, bool shift, bool thirdLevel) const = 0;
};

// How the desktop reads the layout and tells about a switch. Until a desktop
// installs one, no layout can be read (the tutor then uses its US table).
struct KeyboardLayoutSource {
    std::function<std::shared_ptr<const KeyboardLayout>()> read;
    // Runs the callback on the main thread after every layout switch.
    std::function<void(std::function<void()>)> watch;
    // Whether Caps Lock is locked on now; none when the desktop cannot say.
    std::function<std::optional<bool>()> capsLockOn;
};

void installKeyboardLayoutSource(KeyboardLayoutSource source);
std::shared_ptr<const KeyboardLayout> readKeyboardLayout();
// False when no watch is installed (the callback then never runs).
bool watchKeyboardLayout(std::function<void()> changed);
std::optional<bool> capsLockOn();

} // namespace platform
