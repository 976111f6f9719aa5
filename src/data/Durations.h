#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers as words for speech: a spoken duration ("1 hour, 5 minutes", never a
// clock text) and a counted noun ("1 word", "3 words").
namespace Durations {

std::string format(std::int64_t seconds);
std::string plural(std::int64_t count, std::string_view singular,
                   std::optional<std::string_view> pluralNoun = std::nullopt);

} // namespace Durations
