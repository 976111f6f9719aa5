/*
 * Converts numbers to and from text with std::to_chars and std::from_chars, which ignore the
 * locale, and adds integers without wrapping.
 */
#include "data/Numbers.h"

#include <algorithm>
#include <charconv>

namespace Numbers {

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    // Overflow needs two operands of the same sign, so the sign of b tells which end was passed:
    // INT64_MAX + 1 stays INT64_MAX.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

std::string decimal(std::int64_t value) {
    // INT64_MIN is the longest value at 20 characters, so the conversion always fits and ec needs
    // no check.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::string fixed(double value, int digits) {
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::optional<std::int64_t> parseDecimal(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    // from_chars alone would take a leading minus but not a plus, and stop
    // quietly at the first stray character.
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    // Only digits are left by now, so a failure means out of range: "9223372036854775808" gives
    // nullopt.
    if (auto [p, ec] = std::from_chars(first, text.data() + text.size(), value);
        ec != std::errc() || p != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace Numbers
