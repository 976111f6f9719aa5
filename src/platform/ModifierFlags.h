#pragma once

#include <cstdint>

// The four modifier bits the key map and the screens compare, in the values
// the other editions store. On Linux Ctrl sets the command bit, Alt the option
// bit and Super the control bit.
namespace ModifierFlags {
inline constexpr std::uint32_t shift = 0x20000;
inline constexpr std::uint32_t control = 0x40000;
inline constexpr std::uint32_t option = 0x80000;
inline constexpr std::uint32_t command = 0x100000;
inline constexpr std::uint32_t mask = shift | control | option | command;
} // namespace ModifierFlags
