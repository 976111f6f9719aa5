/*
 * Turns a save status into its text and back by scanning one table, so a status added there is
 * known in both directions at once.
 */
#include "games/SaveStatus.h"

#include <array>
#include <utility>

namespace SaveStatuses {

namespace {

constexpr std::array<std::pair<SaveStatus, std::string_view>, 6> names{{
    {SaveStatus::none, "none"},
    {SaveStatus::ok, "ok"},
    {SaveStatus::corrupt, "corrupt"},
    {SaveStatus::invalid, "invalid"},
    {SaveStatus::unreadable, "unreadable"},
    {SaveStatus::newer, "newer"},
}};

} // namespace

std::string_view rawValue(SaveStatus status) {
    for (const auto& [s, name] : names)
        if (s == status)
            return name;
    // Reached just when the value has no row in the table.
    return "none";
}

std::optional<SaveStatus> fromRaw(std::string_view raw) {
    for (const auto& [s, name] : names)
        if (name == raw)
            return s;
    return std::nullopt;
}

} // namespace SaveStatuses
