#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Whole numbers as the stores and spoken texts need them.
namespace Numbers {

// a + b, held at the ends of the range instead of wrapping: totals grow from
// game input and saved files, and a runaway one must not turn negative.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b);

// Plain digits, whatever the process locale.
std::string decimal(std::int64_t value);

// A fixed number of decimals with a point, as printf's "%.1f" writes in the C
// locale, whatever the process locale: spoken and exported figures never take
// a decimal comma.
std::string fixed(double value, int digits);

// "12", "+7" and "-1" are whole numbers; " 12", "12a", "+" and "" are not.
std::optional<std::int64_t> parseDecimal(std::string_view text);

} // namespace Numbers
