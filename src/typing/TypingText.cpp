/*
 * Builds the tutor's texts from lesson data, the keyboard layout and the installed command key
 * labels. The labels are the only state that changes: useCommandKeys stores them, and the repeat
 * and spell builders read them afresh on each call, so macTip follows a change at once. Written
 * labels are made first and the spoken forms are derived from them.
 */
#include "typing/TypingText.h"

#include "data/Unicode.h"
#include "data/WordData.h"
#include "platform/PlatformWords.h"
#include "speech/CharacterNames.h"
#include "typing/CharacterClass.h"
#include "typing/KeyGuidance.h"

#include <cstdio>

std::string fmt0(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

namespace TypingText {

const std::vector<std::string> correctPhrases{
    "yup, that's it!", "okay, nice!",   "perfect!",  "got it!", "right on!",
    "excellent!",      "that's right!", "good one!", "yes!",    "correct!",
};

const std::vector<std::string> wrongPhrases{
    "oooh, close. try again.",     "not quite, try again.",     "almost! try again.",
    "nope, give it another shot.", "that's not it, try again.", "oops! try again.",
    "wrong key, try again.",       "missed it, try again.",
};

const std::vector<std::string>& homophones() {
    return WordData::shared().homophones;
}

// The ranges follow one another without gaps or overlaps from 1 to 50, so a lesson id falls in at
// most one section.
const std::vector<Section> sections{
    {"home_row", "Home Row (1-15)", 1, 15},           {"top_q_t", "Top Row Q-T (16-20)", 16, 20},
    {"top_y_p", "Top Row Y-P (21-25)", 21, 25},       {"bottom_z_v", "Bottom Z-V (26-30)", 26, 30},
    {"bottom_b_slash", "Bottom B-/ (31-35)", 31, 35}, {"full", "Full Keyboard (36-45)", 36, 45},
    {"advanced", "Advanced (46-50)", 46, 50},
};

namespace {

CommandKeys& installedKeys() {
    // Created on first use with empty labels, so the builders work before useCommandKeys is called
    // and then name only the option key combination.
    static CommandKeys keys;
    return keys;
}

// With 'R' and "Control+R" this gives the option key's name followed by "+R or Control+R"; with an
// empty command key the "or" part is left out.
std::string withOption(char letter, const std::string& commandKey) {
    std::string out = std::string(PlatformWords::optionKey) + "+" + letter;
    if (!commandKey.empty())
        out += " or " + commandKey;
    return out;
}

std::string spoken(std::string written) {
    for (auto& c : written)
        if (c == '+')
            c = ' ';
    return written;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains the searched
    // phrase is not replaced again. The phrase must not be empty, or the loop would never end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

using CharacterClass::isNumber;

bool isLetterOrNumber(std::string_view ch) {
    return CharacterClass::isLetter(ch) || isNumber(ch);
}

} // namespace

// Both ends count: lesson 20 gives index 1 and lesson 21 gives index 2. Ids such as 0 or 51 lie in
// no section and give no value.
std::optional<std::size_t> section(std::int64_t lessonId) {
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (lessonId >= sections[i].first && lessonId <= sections[i].last)
            return i;
    return std::nullopt;
}

void useCommandKeys(CommandKeys keys) {
    installedKeys() = std::move(keys);
}

std::string repeatKeys() {
    return withOption('R', installedKeys().repeat);
}

std::string spellKeys() {
    return withOption('S', installedKeys().spell);
}

std::string repeatSaid() {
    return spoken(repeatKeys());
}

std::string spellSaid() {
    return spoken(spellKeys());
}

// Tips without these phrases come back unchanged. A tip that opens with the shifted symbols
// sentence is replaced whole, including whatever follows that opening.
std::string macTip(std::string_view tip) {
    std::string out(tip);
    replaceAll(out, "Press Alt plus R to hear the sentence again, Alt plus S to spell it out.",
               "Press " + repeatSaid() + " to hear the sentence again, " + spellSaid() + " to spell it out.");
    replaceAll(out, "Alt plus R", repeatSaid());
    replaceAll(out, "Alt plus S", spellSaid());
    // The built-in tip assumes a US keyboard; the layout in use says where the symbols really are.
    if (out.starts_with("Shifted symbols are Shift plus a number-row key: at sign is Shift plus 2"))
        return symbolsTip(KeyGuidance::current());
    return out;
}

std::string symbolsTip(const KeyGuidance& layout) {
    const auto at = layout.how("@");
    const auto hash = layout.how("#");
    // Both signs must be found on the layout; if either is missing, the general text is used
    // instead of half an answer.
    if (at && hash)
        return "Symbols are typed with a modifier and another key. On your keyboard, at sign is " + *at +
               " and hash is " + *hash + ". Keyboard Feedback tells you where any key is.";
    return "Symbols are typed with a modifier and another key, and where they are depends on your keyboard. "
           "Keyboard Feedback tells you where any key is.";
}

std::string keysLine(const Lesson& lesson) {
    // An empty list and the single entry "all" mean the same. Next to other keys, "all" is listed
    // like any other name.
    if (lesson.keys.empty() || (lesson.keys.size() == 1 && lesson.keys.front() == "all"))
        return "Keys to practice: every key on the keyboard";
    std::string out = "Keys to practice: ";
    for (std::size_t i = 0; i < lesson.keys.size(); ++i) {
        if (i > 0)
            out += ", ";
        const std::string& key = lesson.keys[i];
        // A single character is spoken by its name, while a longer key name is put in capitals, so
        // "shift" becomes "SHIFT".
        out += CharacterNames::characters(key).size() == 1 ? CharacterNames::speak(key) : Unicode::upper(key);
    }
    return out;
}

std::string prompt(std::string_view exercise) {
    return "Type: " + CharacterNames::describe(exercise);
}

// Letters, digits and apostrophes gather in word until another sign ends it. "It's 186,000 km."
// becomes the parts "It's", "186,000", "km" and the spoken name of the full stop, joined by single
// spaces.
std::string readSentence(std::string_view sentence) {
    const auto chars = CharacterNames::characters(sentence);
    std::vector<std::string> parts;
    std::string word;
    const auto endWord = [&] {
        if (!word.empty())
            parts.push_back(std::move(word));
        // A moved-from string has no guaranteed content, so it is cleared before the next word
        // starts.
        word.clear();
    };
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const std::string& ch = chars[i];
        if (isLetterOrNumber(ch) || ch == "'") {
            word += ch;
            continue;
        }
        // "186,000" stays one number.
        if (ch == "," && !word.empty() && isNumber(chars[i - 1]) && i + 1 < chars.size() &&
            isNumber(chars[i + 1])) {
            word += ch;
            continue;
        }
        // The word must be stored before the sign that ended it, to keep the reading order. A
        // space only separates words and adds no part, so repeated spaces leave no trace.
        endWord();
        if (ch != " ")
            parts.push_back(CharacterNames::speak(ch));
    }
    // A sentence that ends in a letter or digit still has its last word pending here; without this
    // call it would be lost.
    endWord();
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty())
            out += ' ';
        out += part;
    }
    return out;
}

} // namespace TypingText
