#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// The user's name, the date it was first given, and the play time carried over
// from the Windows edition (read and written back, never changed here).
class Profile {
public:
    std::string name;
    std::string createdDate; // "MMMM d, yyyy"
    std::int64_t totalPlayTime = 0;
    std::optional<std::string> loadError;
    bool canSave = true;
    nlohmann::json unknown = nlohmann::json::object();

    static constexpr std::string_view defaultName = "Vantrel";

    std::string displayName() const;
    bool hasName() const { return !name.empty(); }
    void setName(std::string_view typed);
    static std::string titleCase(std::string_view text);
    void load();
    bool save();

    static std::string path();
};
