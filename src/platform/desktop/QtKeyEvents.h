#pragma once

#include "platform/KeyEvent.h"

#include <Qt>
#include <cstdint>

class QKeyEvent;

// Turns Qt's key events into the program's KeyEvent: key codes by position
// from the hardware scan code where the platform gives evdev codes (X11,
// Wayland), otherwise from Qt's key; characters as the key handling expects
// them; Control, Alt, Super and Shift as the command, option, control and
// shift bits. This is the one table of key positions in the program.
namespace QtKeyEvents {

platform::KeyEvent from(const QKeyEvent& event);

// The key code of an X11/Wayland key code (evdev code + 8); unknown when not a known key.
std::uint16_t keyCodeFromNative(std::uint32_t nativeScanCode);
// The key code of a Qt key; unknown when not a known key.
std::uint16_t keyCodeFromQtKey(int key, Qt::KeyboardModifiers modifiers);
std::uint32_t modifierFlags(Qt::KeyboardModifiers modifiers);
// Shift, Control, Alt, Super, Hyper and Caps Lock: keys that only change others.
bool isModifierKey(int qtKey);

} // namespace QtKeyEvents
