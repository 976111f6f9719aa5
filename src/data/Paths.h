#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where the user's data folder and the built-in resources are, and what the
// shared data files are called.
namespace Paths {

// Set only by the self-test, to keep every store inside a scratch folder.
inline std::optional<std::string> overrideDataDir;

inline constexpr std::string_view settingsFile = "visual_settings.json";
inline constexpr std::string_view scoresFile = "scores.json";
inline constexpr std::string_view sessionFile = "session_data.json";
inline constexpr std::string_view profileFile = "user_profile.json";
inline constexpr std::string_view journalFile = "journal_entries.json";
inline constexpr std::string_view draftFile = "journal_draft.json";
inline constexpr std::string_view personalWordsFile = "personal_words.json";
inline constexpr std::string_view dictionaryCacheFile = "dictionary_cache.json";
inline constexpr std::string_view crashLog = "crash.log";
inline constexpr std::string_view runningMarker = ".running";

// Resolved anew on every call; never creates anything.
std::string dataDir();
std::string file(std::string_view name);
std::string soundsDir();

// Creates the data folder and its parents. Throws std::filesystem::filesystem_error.
void ensureDataDir();

std::string resourceDir();
std::string resource(std::string_view name);

} // namespace Paths
