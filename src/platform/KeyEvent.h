#pragma once

#include "platform/ModifierFlags.h"

#include <cstdint>
#include <string>

namespace platform {

// Set with the modifier bits of ModifierFlags for keys of the numeric keypad.
inline constexpr std::uint32_t numericPadFlag = 0x200000;

// Key codes by position on an ANSI keyboard, the numbering the key handling uses.
namespace KeyCode {
inline constexpr std::uint16_t a = 0, s = 1, d = 2, f = 3, h = 4, g = 5, z = 6, x = 7, c = 8, v = 9;
inline constexpr std::uint16_t isoSection = 10, b = 11, q = 12, w = 13, e = 14, r = 15, y = 16, t = 17;
inline constexpr std::uint16_t one = 18, two = 19, three = 20, four = 21, six = 22, five = 23;
inline constexpr std::uint16_t equal = 24, nine = 25, seven = 26, minus = 27, eight = 28, zero = 29;
inline constexpr std::uint16_t rightBracket = 30, o = 31, u = 32, leftBracket = 33, i = 34, p = 35;
inline constexpr std::uint16_t returnKey = 36, l = 37, j = 38, quote = 39, k = 40, semicolon = 41;
inline constexpr std::uint16_t backslash = 42, comma = 43, slash = 44, n = 45, m = 46, period = 47;
inline constexpr std::uint16_t tab = 48, space = 49, grave = 50, deleteKey = 51, escape = 53;
inline constexpr std::uint16_t rightCommand = 54, command = 55, shift = 56, capsLock = 57, option = 58;
inline constexpr std::uint16_t control = 59, rightShift = 60, rightOption = 61, rightControl = 62;
inline constexpr std::uint16_t keypadDecimal = 65, keypadMultiply = 67, keypadPlus = 69, keypadClear = 71;
inline constexpr std::uint16_t keypadDivide = 75, keypadEnter = 76, keypadMinus = 78, keypadEquals = 81;
inline constexpr std::uint16_t keypad0 = 82, keypad1 = 83, keypad2 = 84, keypad3 = 85, keypad4 = 86;
inline constexpr std::uint16_t keypad5 = 87, keypad6 = 88, keypad7 = 89, keypad8 = 91, keypad9 = 92;
inline constexpr std::uint16_t f5 = 96, f6 = 97, f7 = 98, f3 = 99, f8 = 100, f9 = 101, f11 = 103;
inline constexpr std::uint16_t f13 = 105, f16 = 106, f14 = 107, f10 = 109, contextMenu = 110, f12 = 111;
inline constexpr std::uint16_t f15 = 113, help = 114, home = 115, pageUp = 116, forwardDelete = 117;
inline constexpr std::uint16_t f4 = 118, end = 119, f2 = 120, pageDown = 121, f1 = 122;
inline constexpr std::uint16_t left = 123, right = 124, down = 125, up = 126;
inline constexpr std::uint16_t f17 = 64, f18 = 79, f19 = 80, f20 = 90;
// No key: an event we could not place.
inline constexpr std::uint16_t unknown = 0xFFFF;
} // namespace KeyCode

// The characters keys that type nothing report, as the key map spells them.
namespace FunctionKey {
inline constexpr char32_t up = 0xF700, down = 0xF701, left = 0xF702, right = 0xF703;
inline constexpr char32_t f1 = 0xF704; // F2 to F20 follow
inline constexpr char32_t forwardDelete = 0xF728, home = 0xF729, end = 0xF72B;
inline constexpr char32_t pageUp = 0xF72C, pageDown = 0xF72D, help = 0xF746;
} // namespace FunctionKey

// One key event, free of any toolkit.
struct KeyEvent {
    enum class Type { keyDown, keyUp, flagsChanged };

    Type type = Type::keyDown;
    std::string characters;                  // UTF-8, with every modifier applied
    std::string charactersIgnoringModifiers; // UTF-8, with Shift alone applied
    std::uint16_t keyCode = KeyCode::unknown;
    std::uint32_t modifierFlags = 0; // ModifierFlags bits, and numericPadFlag
    bool isRepeat = false;
    // Of a modifier change: the modifier key went down (false: it was let go).
    bool modifierPressed = false;
    double timestamp = 0; // seconds on the uptime clock
};

} // namespace platform
