#pragma once

#include <optional>
#include <string_view>

// What loading a saved game found.
enum class SaveStatus {
    none,       // no file: a new game saves freely
    ok,         // a valid save of this game
    corrupt,    // not UTF-8 or not JSON: moved aside as ".corrupt-N"
    invalid,    // JSON that is not a save of this game: moved aside as ".bad"
    unreadable, // there but cannot be read: left alone, never written
    newer,      // from a newer version: left alone, never written
};

namespace SaveStatuses {

std::string_view rawValue(SaveStatus status);
// Exactly one of the six raw values; none for any other text.
std::optional<SaveStatus> fromRaw(std::string_view raw);

} // namespace SaveStatuses

inline std::string_view rawValue(SaveStatus status) {
    return SaveStatuses::rawValue(status);
}
