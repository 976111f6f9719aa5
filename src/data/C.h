#pragma once

#include <string_view>

// Constants fixed when the program is built.
namespace C {
inline constexpr std::string_view appName = "Tarvelo";
inline constexpr std::string_view productName = "Tarvelo";
inline constexpr std::string_view appVersion = "1.2.0";
} // namespace C
