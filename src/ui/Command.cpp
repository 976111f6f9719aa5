/*
 * Translates between commands and their text names through a single compile-time table. rawValue
 * uses the command's number as an index into the table, whereas fromRaw searches the text column,
 * so only the first depends on the order of the rows. A compile-time check guards that order, and
 * all() hands out the command column as a list.
 */
#include "ui/Command.h"

namespace Commands {

namespace {

struct Entry {
    Command command;
    std::string_view raw;
};

// One row per case, in declaration order.
constexpr std::array<Entry, count> table{{
    {Command::about, "about"},
    {Command::preferences, "preferences"},
    {Command::checkUpdates, "checkUpdates"},
    {Command::quickNote, "quickNote"},
    {Command::save, "save"},
    {Command::exportStats, "exportStats"},
    {Command::showDataFolder, "showDataFolder"},
    {Command::closeWindow, "closeWindow"},
    {Command::wordCount, "wordCount"},
    {Command::checkSpelling, "checkSpelling"},
    {Command::thesaurus, "thesaurus"},
    {Command::biggerText, "biggerText"},
    {Command::smallerText, "smallerText"},
    {Command::toggleAnimations, "toggleAnimations"},
    {Command::back, "back"},
    {Command::mainMenu, "mainMenu"},
    {Command::playTime, "playTime"},
    {Command::quote, "quote"},
    {Command::wordOfDay, "wordOfDay"},
    {Command::definitions, "definitions"},
    {Command::synonyms, "synonyms"},
    {Command::antonyms, "antonyms"},
    {Command::hint, "hint"},
    {Command::repeatPrompt, "repeatPrompt"},
    {Command::score, "score"},
    {Command::skip, "skip"},
    {Command::defineLast, "defineLast"},
    {Command::giveUp, "giveUp"},
    {Command::spellSlowly, "spellSlowly"},
    {Command::endGame, "endGame"},
    {Command::switchOutput, "switchOutput"},
    {Command::keyboardEcho, "keyboardEcho"},
    {Command::faster, "faster"},
    {Command::slower, "slower"},
    {Command::pitchUp, "pitchUp"},
    {Command::pitchDown, "pitchDown"},
    {Command::stopSpeaking, "stopSpeaking"},
    {Command::musicDown, "musicDown"},
    {Command::musicUp, "musicUp"},
    {Command::effectsDown, "effectsDown"},
    {Command::effectsUp, "effectsUp"},
    {Command::toggleMusic, "toggleMusic"},
    {Command::toggleEffects, "toggleEffects"},
    {Command::soundTest, "soundTest"},
    {Command::showSounds, "showSounds"},
    {Command::help, "help"},
    {Command::website, "website"},
    {Command::emailDeveloper, "emailDeveloper"},
    {Command::feedback, "feedback"},
    {Command::keyboardCheck, "keyboardCheck"},
    {Command::userGuide, "userGuide"},
    {Command::acknowledgements, "acknowledgements"},
}};

// Checks that row i holds the command numbered i, so a swapped or skipped row stops the build. A
// count raised without a new row is caught too, because the empty last row holds command 0. An
// enumerator appended beyond count goes unnoticed here, so a new case needs its row and a higher
// count along with it.
constexpr bool inDeclarationOrder() {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<std::size_t>(table[i].command) != i)
            return false;
    return true;
}
static_assert(inDeclarationOrder(), "the command table must follow the enumeration");

} // namespace

const std::array<Command, count>& all() {
    // The list is filled on the first call and lives until the program ends, so the returned
    // reference stays valid for callers that keep it.
    static const auto commands = [] {
        std::array<Command, count> out{};
        for (std::size_t i = 0; i < count; ++i)
            out[i] = table[i].command;
        return out;
    }();
    return commands;
}

std::string_view rawValue(Command command) {
    const auto index = static_cast<std::size_t>(command);
    // A number outside the table, possible through a cast, gives an empty view instead of reading
    // past the end.
    return index < table.size() ? table[index].raw : std::string_view{};
}

// The whole text must match exactly: "save" finds its command, "Save" and an empty text find none.
std::optional<Command> fromRaw(std::string_view raw) {
    for (const auto& entry : table)
        if (entry.raw == raw)
            return entry.command;
    return std::nullopt;
}

} // namespace Commands
