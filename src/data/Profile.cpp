/*
 * Holds the user's profile in memory and mirrors it to one JSON file. load() has to run before
 * setName() or save(): it fills the fields, learns whether the file may be written, and keeps the
 * entries it doesn't recognise, which save() writes back.
 */
#include "data/Profile.h"

#include "data/Dates.h"
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "data/Unicode.h"

#include <chrono>

std::string Profile::path() {
    return Paths::file(Paths::profileFile);
}

std::string Profile::displayName() const {
    return name.empty() ? std::string(defaultName) : name;
}

void Profile::setName(std::string_view typed) {
    name = titleCase(Unicode::trimWhitespace(typed));
    // A later rename keeps the first date.
    if (createdDate.empty())
        createdDate = Dates::format(std::chrono::system_clock::now(), "MMMM d, yyyy");
    save();
}

std::string Profile::titleCase(std::string_view text) {
    return Unicode::titleCase(text);
}

void Profile::load() {
    LoadResult result = SafeJSON::loadObject(path());
    loadError = result.error;
    canSave = result.canSave;
    // With no usable value the fields stay as they were; loadError and canSave are already
    // updated.
    if (!result.value)
        return;
    const nlohmann::json& d = *result.value;
    unknown = SafeJSON::unknownEntries(d, {"name", "created_date", "total_play_time"});
    // A missing or wrongly typed entry becomes empty or zero without affecting the others.
    name = Unicode::trimSpaces(SafeJSON::asString(SafeJSON::member(d, "name")).value_or(""));
    createdDate = SafeJSON::asString(SafeJSON::member(d, "created_date")).value_or("");
    totalPlayTime = SafeJSON::asInt(SafeJSON::member(d, "total_play_time")).value_or(0);
}

bool Profile::save() {
    if (!canSave)
        return false;
    nlohmann::json d = unknown.is_object() ? unknown : nlohmann::json::object();
    d["name"] = name;
    d["created_date"] = createdDate;
    d["total_play_time"] = totalPlayTime;
    return SafeJSON::save(d, path()).ok;
}
