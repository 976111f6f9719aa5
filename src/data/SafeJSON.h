#pragma once

#include "data/LoadResult.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one way user files are read and written: a missing file means defaults,
// a file that cannot be opened is never overwritten, a damaged file is moved
// aside before anything replaces it, and writes are atomic. The readers take
// values one by one, so a bad value never spoils the rest of a file.
namespace SafeJSON {

// The largest magnitude the number readers accept: below 2^53, so every whole
// number within it is exact as a double.
inline constexpr double largest = 9e15;

LoadResult load(const std::string& path);

// load() for a file that should hold one object: any other value is not used,
// with notAnObject (when given) as the error, and the file is moved aside.
LoadResult loadObject(const std::string& path, std::optional<std::string> notAnObject = std::nullopt);

// Renames the file to the first free "<path>.corrupt-N" (N from 1 to 99).
std::optional<std::string> moveAside(const std::string& path);

struct SaveResult {
    bool ok = false;
    std::optional<std::string> error; // a sentence naming the failure
};
struct SaveOptions {
    // Readable and writable by the user alone, whatever mode the old file had.
    bool privateFile = false;
    // Flushed to the disk before it replaces the old file. Without it the new
    // text still survives the program being killed, only not a power cut.
    bool durable = true;
};
SaveResult save(const nlohmann::json& value, const std::string& path, SaveOptions options = {});
// The same for text already serialised.
SaveResult saveText(std::string_view text, const std::string& path, SaveOptions options = {});

// The text written to a file: pretty, sorted keys, slashes as they are.
// Fails (nullopt) only on text that is not valid UTF-8.
std::optional<std::string> serialise(const nlohmann::json& value);

// The strict readers. A null pointer stands for an absent value.
std::optional<std::int64_t> asInt(const nlohmann::json* value);
std::optional<double> asDouble(const nlohmann::json* value);
std::optional<bool> asBool(const nlohmann::json* value);
std::optional<std::string> asString(const nlohmann::json* value);
std::vector<std::string> stringList(const nlohmann::json* value);
// An array whose every element is an object; one stray element voids it all,
// so a half-broken list never looks complete.
const nlohmann::json* arrayOfObjects(const nlohmann::json* value);

inline std::optional<std::int64_t> asInt(const nlohmann::json& value) {
    return asInt(&value);
}
inline std::optional<double> asDouble(const nlohmann::json& value) {
    return asDouble(&value);
}
inline std::optional<bool> asBool(const nlohmann::json& value) {
    return asBool(&value);
}
inline std::optional<std::string> asString(const nlohmann::json& value) {
    return asString(&value);
}
inline std::vector<std::string> stringList(const nlohmann::json& value) {
    return stringList(&value);
}

// The value under a key of an object; null when it is not an object or lacks the key.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key);
inline const nlohmann::json* member(const nlohmann::json* object, std::string_view key) {
    return object ? member(*object, key) : nullptr;
}

// Every entry of an object whose key is not among the known ones, as read.
nlohmann::json unknownEntries(const nlohmann::json& object, const std::vector<std::string_view>& known);

} // namespace SafeJSON
