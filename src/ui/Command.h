#pragma once

#include <array>
#include <optional>
#include <string_view>

// Every action the user can start from the menu bar or a global key.
enum class Command {
    about,
    preferences,
    checkUpdates,
    quickNote,
    save,
    exportStats,
    showDataFolder,
    closeWindow,
    wordCount,
    checkSpelling,
    thesaurus,
    biggerText,
    smallerText,
    toggleAnimations,
    back,
    mainMenu,
    playTime,
    quote,
    wordOfDay,
    definitions,
    synonyms,
    antonyms,
    hint,
    repeatPrompt,
    score,
    skip,
    defineLast,
    giveUp,
    spellSlowly,
    endGame,
    switchOutput,
    keyboardEcho,
    faster,
    slower,
    pitchUp,
    pitchDown,
    stopSpeaking,
    musicDown,
    musicUp,
    effectsDown,
    effectsUp,
    toggleMusic,
    toggleEffects,
    soundTest,
    showSounds,
    help,
    website,
    emailDeveloper,
    feedback,
    keyboardCheck,
    userGuide,
    acknowledgements,
};

namespace Commands {

inline constexpr std::size_t count = 52;

// Every command in declaration order.
const std::array<Command, count>& all();

// The case name, which is also what a menu item carries.
std::string_view rawValue(Command command);

// Case-sensitive; none for any other text.
std::optional<Command> fromRaw(std::string_view raw);

} // namespace Commands

inline std::string_view rawValue(Command command) {
    return Commands::rawValue(command);
}
