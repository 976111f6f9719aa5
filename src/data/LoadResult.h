#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// What loading a user file gave: its contents, a sentence for the user when
// something was wrong, and whether the file may be written during this run.
struct LoadResult {
    std::optional<nlohmann::json> value;
    std::optional<std::string> error;
    bool canSave = true;
};
