#pragma once

#include "data/LoadResult.h"

#include <cstddef>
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

// Deeper nesting than any file or answer of ours has. Text nested deeper is
// refused as not JSON, so no copy, comparison or writer of a value ever
// recurses further than this, on any thread.
inline constexpr int maxDepth = 512;

// The one JSON parser for text from outside: user files, answers from the
// network, update envelopes and built-in resources. Top-level fragments are
// allowed; none for text that is not JSON or is nested deeper than maxDepth.
std::optional<nlohmann::json> parse(std::string_view text);
// Brackets nested deeper than maxDepth anywhere outside strings.
bool nestedTooDeeply(std::string_view text);

// The largest user file that is read. Real files are a few kilobytes to a
// few hundred (a 10,000-word chain is about 200 KB; settings, scores, the
// profile, personal words and the feedback queue far less), so this is far
// above real use, and a file at the limit still parses in a fraction of a
// second on the main thread. A file over it is kept aside like a damaged one.
// The journal and the dictionary cache have limits of their own.
inline constexpr std::size_t sizeLimit = std::size_t(8) << 20;

enum class Read { ok, missing, unreadable, tooLarge };
// The whole of a regular file of at most limit bytes. A pipe, a folder or a
// file that cannot be opened is unreadable; a link to nothing is missing.
Read readFile(const std::string& path, std::string& bytes, std::size_t limit = sizeLimit);
// A regular file at the path that this process may not open for reading.
bool cannotBeRead(const std::string& path);
// "<name> was larger than <N> MB, ...": the sentence for a file over its limit.
std::string tooLargeSentence(const std::string& name, std::size_t limit);

LoadResult load(const std::string& path, std::size_t limit = sizeLimit);

// load() for a file that should hold one object: any other value is not used,
// with notAnObject (when given) as the error, and the file is moved aside.
LoadResult loadObject(const std::string& path, std::optional<std::string> notAnObject = std::nullopt,
                      std::size_t limit = sizeLimit);

// Renames the file to the first free "<path>.corrupt-N" (N from 1 to 99).
std::optional<std::string> moveAside(const std::string& path);

struct SaveResult {
    bool ok = false;
    std::optional<std::string> error; // a sentence naming the failure
};
// Every file is written readable and writable by the user alone, whatever
// mode an older file had. A file that exists but cannot be read is never
// replaced: the save fails with load()'s "could not be opened" sentence.
struct SaveOptions {
    // Flushed to the disk before it replaces the old file. Without it the new
    // text still survives the program being killed, only not a power cut.
    bool durable = true;
};
SaveResult save(const nlohmann::json& value, const std::string& path, SaveOptions options = {});
// The same for text already serialised.
SaveResult saveText(std::string_view text, const std::string& path, SaveOptions options = {});

// Removes what interrupted saves of the named files left in the folder: the
// temporary copies save() makes (".<name>." and six letters or digits) and
// "<name>.tmp". Only regular files of this user, directly in the folder, are
// touched; anything else with a similar name stays. Run it only where no
// save of these files can be under way (at launch, before any store writes).
// Returns the names removed.
std::vector<std::string> removeLeftovers(const std::string& folder, const std::vector<std::string>& names);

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
