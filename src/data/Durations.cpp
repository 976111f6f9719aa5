/*
 * Turns second counts and other counts into English phrases for speech. A duration is collected as
 * separate parts, leaving out those that are zero, and joined with commas.
 */
#include "data/Durations.h"

#include "data/Numbers.h"

#include <vector>

namespace Durations {

namespace {

using Numbers::decimal;

std::string unit(std::int64_t count, std::string_view noun) {
    std::string out = decimal(count) + " " + std::string(noun);
    if (count != 1)
        out += 's';
    return out;
}

} // namespace

std::string format(std::int64_t seconds) {
    if (seconds < 0)
        seconds = 0;
    std::vector<std::string> parts;
    if (seconds >= 3600)
        parts.push_back(unit(seconds / 3600, "hour"));
    // The remainder after whole hours: 3725 seconds leave 125, giving "1 hour, 2 minutes". 3605
    // leave only 5, giving just "1 hour".
    if (const std::int64_t rest = seconds % 3600; rest >= 60)
        parts.push_back(unit(rest / 60, "minute"));
    // From an hour on, seconds are too fine to be worth hearing.
    if (seconds < 3600 && seconds % 60 != 0)
        parts.push_back(unit(seconds % 60, "second"));
    // Only zero gets here, including negative input raised to zero above.
    if (parts.empty())
        return "0 seconds";
    std::string out = parts.front();
    for (size_t i = 1; i < parts.size(); ++i)
        out += ", " + parts[i];
    return out;
}

std::string plural(std::int64_t count, std::string_view singular,
                   std::optional<std::string_view> pluralNoun) {
    std::string noun;
    // Only exactly 1 is singular, so 0 takes the plural. An irregular plural must be passed in, or
    // an "s" is added to the singular.
    if (count == 1)
        noun = singular;
    else if (pluralNoun)
        noun = *pluralNoun;
    else
        noun = std::string(singular) + "s";
    return decimal(count) + " " + noun;
}

} // namespace Durations
