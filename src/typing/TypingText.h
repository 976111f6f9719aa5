#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct KeyGuidance;
struct Lesson;

// A speed or an accuracy as the tutor says and shows it: printf's "%.0f",
// which rounds an exact half to the even neighbour (2.5 gives 2, 3.5 gives 4).
std::string fmt0(double value);

// The typing tutor's fixed texts and the builders of what it says before and
// during a lesson. No state beyond the key labels the application hands in.
namespace TypingText {

struct Section {
    std::string key;
    std::string label;
    std::int64_t first = 0; // lesson ids, inclusive
    std::int64_t last = 0;
};

extern const std::vector<std::string> correctPhrases;
extern const std::vector<std::string> wrongPhrases;
// Words the word test spells after saying them: they sound like other words.
const std::vector<std::string>& homophones();
extern const std::vector<Section> sections;

// The index of the section that holds the lesson, if any.
std::optional<std::size_t> section(std::int64_t lessonId);

// The written keys of the repeat and spell commands in the key map, as
// "Control+R"; the application hands them in from its key map.
struct CommandKeys {
    std::string repeat;
    std::string spell;
};
void useCommandKeys(CommandKeys keys);

// "Alt+R or Control+R", "Alt+S or Control+L", and the same as spoken ("Alt R or Control R").
std::string repeatKeys();
std::string spellKeys();
std::string repeatSaid();
std::string spellSaid();

// A built-in tip, written with the keys of another edition, in this edition's keys.
std::string macTip(std::string_view tip);
// How the at sign and the hash are typed on the layout.
std::string symbolsTip(const KeyGuidance& layout);
std::string keysLine(const Lesson& lesson);
std::string prompt(std::string_view exercise);
// A practice sentence as it is read aloud: words whole, other signs by name.
std::string readSentence(std::string_view sentence);

} // namespace TypingText
