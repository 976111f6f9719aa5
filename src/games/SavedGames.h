#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The saved-game file shared with the other editions: its envelope, each
// game's state keys, the validation a file must pass before it is resumed or
// written, and every label and sentence of saving. No state; safe on any
// thread (validation also runs on the save writers).
namespace SavedGames {

inline constexpr std::string_view format = "tarvelo-saved-game";
inline constexpr std::int64_t version = 1;
// What the menus and the game screen wait for a write at most.
inline constexpr double flushTimeout = 5.0;

// The games that save, with their file names and titles; Speed Spell never saves.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> fileNames{{
    {"word_chain", "saved_word_chain.json"},
    {"word_scramble", "saved_word_scramble.json"},
    {"hangman", "saved_hangman.json"},
    {"category", "saved_category.json"},
}};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> titles{{
    {"word_chain", "Word Chain"},
    {"word_scramble", "Word Scramble"},
    {"hangman", "Hangman"},
    {"category", "Category Challenge"},
}};
inline constexpr std::array<std::string_view, 3> difficulties{"easy", "medium", "hard"};
inline constexpr std::array<std::string_view, 4> statsKeys{"correct", "wrong", "best_streak", "play_seconds"};

// Labels of the leave, resume and delete menus.
inline constexpr std::string_view leaveSave = "Save and leave";
inline constexpr std::string_view leaveEnd = "End the game now";
inline constexpr std::string_view leaveContinue = "Keep playing";
inline constexpr std::string_view resumeBack = "Back";
inline constexpr std::string_view confirmYes = "Yes";
inline constexpr std::string_view confirmNo = "No";
inline constexpr std::string_view saveFailed =
    "Your game could not be saved, so it is still open. Try again, or choose End the game now.";
// Said after a notice when the slot may not write, so a later save does not fail by surprise.
inline constexpr std::string_view notSaved = "This game will not be saved.";

std::string leaveTitle(std::string_view name);
std::string resumeTitle(std::string_view title);
std::string savedMessage(std::string_view name);
std::string corruptMessage(std::string_view title);
std::string unreadableMessage(std::string_view title);
std::string newerMessage(std::string_view title);

// Whether the game saves at all, its file name and its title (the key when it has none).
bool saves(std::string_view key);
std::optional<std::string_view> fileName(std::string_view key);
std::string title(std::string_view key);
// The save file in the data folder; "saved_<key>.json" for a key without an entry.
std::string path(std::string_view key);

// A save as the engine builds it, stamped now with the running version.
nlohmann::json envelope(std::string_view game, std::string_view difficulty, std::int64_t score,
                        std::int64_t streak, const std::map<std::string, std::int64_t>& stats,
                        const nlohmann::json& state);
// Now in UTC, "yyyy-MM-dd'T'HH:mm:ss'Z'".
std::string utcNow();

// None when the value is a valid save of that game, else the key path of the
// first rule it breaks ("format", "stats.correct", "chain has repeats" ...).
std::optional<std::string> validate(const nlohmann::json* value, std::string_view expectedKey);
inline std::optional<std::string> validate(const nlohmann::json& value, std::string_view expectedKey) {
    return validate(&value, expectedKey);
}
std::optional<std::string> checkWordChain(const nlohmann::json& state);
std::optional<std::string> checkWordScramble(const nlohmann::json& state);
std::optional<std::string> checkHangman(const nlohmann::json& state);
std::optional<std::string> checkCategory(const nlohmann::json& state);

// A JSON integer within the bounds given (both inclusive). Booleans, numbers
// read as floating point and unsigned values beyond int64 never pass. A null
// pointer stands for an absent value.
std::optional<std::int64_t> integer(const nlohmann::json* value,
                                    std::optional<std::int64_t> lower = std::nullopt,
                                    std::optional<std::int64_t> upper = std::nullopt);
inline std::optional<std::int64_t> integer(const nlohmann::json& value,
                                           std::optional<std::int64_t> lower = std::nullopt,
                                           std::optional<std::int64_t> upper = std::nullopt) {
    return integer(&value, lower, upper);
}
// A non-empty text of the letters a to z only.
bool isWord(const nlohmann::json* value);
bool isPlainWord(std::string_view text);
// A list of at least minimum plain words; one stray element voids it all.
std::optional<std::vector<std::string>> words(const nlohmann::json* value, std::size_t minimum);
bool isBool(const nlohmann::json* value);

// "9,214", "-1,234": grouped by commas whatever the user's locale.
std::string grouped(std::int64_t value);
// "9,214 words", "1 word"; the plural when given, else the singular and "s".
std::string countPhrase(std::int64_t count, std::string_view singular,
                        std::optional<std::string_view> plural = std::nullopt);

} // namespace SavedGames
