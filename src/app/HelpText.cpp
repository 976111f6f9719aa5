/*
 * Writes the help pages as lists of lines, with the commands' keys looked up at the moment a page
 * is built. Lookups go to KeyMap through k and primary; keys and key wrap these two and fall back
 * to the menu title, so a line still has a beginning when a command has no key. Each page function
 * returns a fresh list in which an empty string is a blank line, pages joins them with their
 * titles, and dump turns the whole into plain text. Keys written out in a sentence, such as
 * Escape, are not looked up and must be changed by hand.
 */
#include "app/HelpText.h"

#include "BuildConfig.h"
#include "data/C.h"
#include "data/WordData.h"
#include "platform/ModifierFlags.h"
#include "platform/PlatformWords.h"
#include "ui/KeyMap.h"

#include <string_view>

namespace HelpText {

namespace {

using ModifierFlags::command;
using ModifierFlags::option;
using ModifierFlags::shift;

// Needed wherever a view from PlatformWords or C is joined to other text, since + does not take a
// std::string and a string_view together here.
std::string str(std::string_view s) {
    return std::string(s);
}

// A command without a key is named by its menu title, so a line never starts
// with a bare ": " and the listener still learns where to find it.
std::string named(Command c, std::string keys) {
    if (!keys.empty())
        return keys;
    // Held as a string of its own, so cutting the ellipsis off changes only the text on the page.
    std::string title = KeyMap::title(c);
    const std::string ellipsis = "\u2026";
    if (title.size() >= ellipsis.size() && title.ends_with(ellipsis))
        title.erase(title.size() - ellipsis.size());
    return title;
}

// The form for pages that use what k returns. It is the wrapper to use at the start of a line,
// because k itself can return an empty string.
std::string keys(Command c) {
    return named(c, k(c));
}

// The same fallback around primary. It differs from keys only in the flag that reaches
// KeyMap::spoken.
std::string key(Command c) {
    return named(c, primary(c));
}

// "Alt+H or Control+Shift+H", leaving out a command key that is not there.
std::string orKey(const std::string& first, Command c) {
    // Asks primary directly and not key, because here the menu title would be wrong: the first key
    // already begins the line. If the command has no key, "R" stays "R" instead of becoming "R or"
    // followed by a title.
    const std::string second = primary(c);
    return second.empty() ? first : first + " or " + second;
}

// Every key a page names is read aloud, so punctuation keys are named in words.
std::string spell(std::string_view k, std::uint32_t mods) {
    // For keys that are given here by character and modifier and not through a Command. KeyMap
    // only words them, so a changed binding does not reach these calls and their arguments have to
    // be changed with it.
    return KeyMap::spoken(k, mods);
}

std::string serviceAddress() {
    // Taken from the build's configuration, so the page names the host this build is set up with.
    return build_config::freeDictionaryHost;
}

} // namespace

// Returns KeyMap's wording as it is, which may be empty. Text that needs something to stand there
// goes through keys instead.
std::string k(Command c) {
    return KeyMap::spoken(c, true);
}

// May be empty as well; orKey relies on that to leave out the second key.
std::string primary(Command c) {
    return KeyMap::spoken(c, false);
}

// The strings are read in this order, with capitals for headings. Neighbouring literals without a
// comma between them are joined into one line, as in the sentence about function keys, so a comma
// lost between two entries would merge them without any error.
std::vector<std::string> navigation() {
    return {
        "GENERAL NAVIGATION",
        "",
        "Up and Down arrows: Move through menu options",
        "Return or Space: Choose the current option",
        "Escape or " + spell(".", command) + ": Go back or cancel",
        key(Command::back) + ": Back, from the Go menu",
        key(Command::mainMenu) + ": Straight to the main menu",
        "Home and End (Fn+Left and Fn+Right on a laptop): First and last item",
        "Number keys 1 to 9: Choose that item, counting items only",
        "A letter: Jump to the next item starting with it",
        key(Command::repeatPrompt) + ": Say where you are again",
        "",
        "On a reading screen like this one:",
        "Up and Down: Read line by line",
        orKey("R", Command::repeatPrompt) + ": Read everything again",
        "Return: Continue",
        "",
        "In text fields:",
        "Type to enter text. " + str(PlatformWords::backspaceKey) +
            " removes the character before the cursor, " + str(PlatformWords::forwardDeleteKey) +
            " the one after it.",
        "Return: Confirm. Escape: Cancel.",
        "",
        "Every command is also in the menu bar. Press and release Alt to reach it, then use the arrow keys.",
        "Function keys work directly on most keyboards. On a laptop whose top row sets brightness and "
        "volume, "
        "hold Fn, turn on its Fn Lock, or use the " +
            str(PlatformWords::commandKey) + " keys listed here.",
    };
}

// Lists the commands that App::globalAction carries out when no screen has taken them. Each line
// starts with keys, so a command that loses its key is still listed, under its menu title. The
// rate and pitch commands stand under the system voice because App::stepRate and App::stepPitch
// refuse them while the screen reader is the output.
std::vector<std::string> globalKeys() {
    const std::string screenReader(PlatformWords::screenReader);
    const std::string theSystemVoice(PlatformWords::theSystemVoice);
    return {
        "GLOBAL KEYS",
        "These work anywhere in the app:",
        "",
        keys(Command::help) + ": Open this Help",
        keys(Command::musicDown) + ": Music quieter",
        keys(Command::musicUp) + ": Music louder",
        keys(Command::effectsDown) + ": Sound effects quieter",
        keys(Command::effectsUp) + ": Sound effects louder",
        keys(Command::toggleMusic) + ": Music on or off",
        keys(Command::toggleEffects) + ": Sound effects on or off",
        keys(Command::playTime) + ": Your total play time",
        keys(Command::website) + ": Open the Ostrand website (Help menu)",
        keys(Command::quote) + ": A motivational quote",
        keys(Command::switchOutput) + ": Switch between " + screenReader + " and " + theSystemVoice,
        keys(Command::wordOfDay) + ": The Word of the Day",
        keys(Command::quickNote) + ": Write a quick note to your journal",
        keys(Command::keyboardEcho) + ": Keyboard echo on or off",
        "",
        str(PlatformWords::systemVoice) + " only:",
        keys(Command::faster) + ": Speak faster",
        keys(Command::slower) + ": Speak slower",
        keys(Command::pitchUp) + ": Higher pitch",
        keys(Command::pitchDown) + ": Lower pitch",
        keys(Command::stopSpeaking) + ": Stop speaking",
        "",
        "Seeing the screen:",
        keys(Command::biggerText) + ": Bigger text",
        keys(Command::smallerText) + ": Smaller text",
        "",
        "Other commands:",
        keys(Command::preferences) + ": Preferences",
        keys(Command::feedback) + ": Send feedback",
        keys(Command::save) + ": Save, in the journal",
        keys(Command::closeWindow) + ": Close a window, or go back",
        keys(Command::exportStats) + ": Export your statistics (File menu)",
    };
}

// Each of these lines pairs a game key spelled out here with the command's own key, if it has one.
// The games named in brackets are plain text and have to be kept in step with the games by hand.
// Outside a game, the hint, score, skip, define and give up commands are answered by
// App::globalAction with a sentence saying where they work.
std::vector<std::string> games() {
    return {
        "GAMES OVERVIEW",
        "",
        "Word Scramble: unscramble the letters to make a word. Type it and press Return. Any real word made "
        "from all the letters counts.",
        "Hangman: guess the word one letter at a time by pressing letter keys.",
        "Speed Spell: hear a word and type it before the time runs out.",
        "Category Challenge: name a word that fits the category.",
        "Word Chain: each word starts with the last letter of the word before.",
        "",
        "IN ALL GAMES:",
        orKey(spell("h", option), Command::hint) + ": A hint (Word Scramble, Hangman, Category Challenge)",
        orKey(spell("r", option), Command::repeatPrompt) + ": Repeat the word or clue",
        orKey(spell("s", option), Command::score) + ": Your score",
        orKey("Tab, " + spell("k", option), Command::skip) + ": Skip (Word Scramble, Category Challenge)",
        orKey(spell("d", option), Command::defineLast) + ": Define the last word (Word Chain)",
        orKey(spell("g", option), Command::giveUp) + ": Give up (Word Chain)",
        "Escape: Save and leave, end the game, or keep playing. Word Chain, Word Scramble, Hangman and "
        "Category Challenge are saved as you play; choose the game again to resume it.",
        "",
        "Each game's own Learn to Play page has its rules and scoring.",
    };
}

// The number of lessons is written into the sentence here and again in learnToPlay, so both change
// together. The Option key with S means the score on the games page and slow spelling here: the
// same key serves two commands, depending on what is open.
std::vector<std::string> typing() {
    return {
        "TYPING TUTOR",
        "",
        "50 lessons, from the home row to the full keyboard. Type each exercise exactly as it is read to "
        "you.",
        "",
        "During lessons and sentence practice:",
        orKey(spell("r", option), Command::repeatPrompt) +
            ": Repeat the exercise. Press twice quickly to spell it all.",
        orKey(spell("s", option), Command::spellSlowly) + ": Spell it slowly, one key at a time",
        "Escape: Leave the lesson",
        "",
        "After each lesson: next lesson, repeat this lesson, or back to the list.",
        "",
        "Speed Test: Word Test (type the words you hear) or Free Typing (type anything).",
        "Keyboard Feedback: press any key to hear where it is and which finger to use.",
        "Key positions and fingers follow the keyboard layout you are using.",
    };
}

// Uses key for the commands, so each line begins with the wording from primary or with the menu
// title. The lines about what is sent, and to whom, describe what the lookups do and have to
// follow any change in them. The last line is the credit that the Creative Commons licence asks
// for, so it must stay while definitions come from Wiktionary.
std::vector<std::string> dictionary() {
    return {
        "DICTIONARY AND THESAURUS",
        "",
        "Type a word in the search field and press Return to look it up.",
        "The results are listed below the field: definitions, then synonyms, then antonyms.",
        "",
        key(Command::definitions) + ": Move to the definitions",
        key(Command::synonyms) + ": Move to the synonyms",
        key(Command::antonyms) + ": Move to the antonyms",
        key(Command::repeatPrompt) + ": Hear a summary of the last word again",
        "Escape: Back to the search field, then out of the Dictionary",
        "",
        "Words you look up are sent to Wiktionary, and to " + serviceAddress() +
            " if Wiktionary has no answer, with a generic app name and nothing about you. Words already "
            "looked up work offline.",
        "Definitions come from Wiktionary, by its contributors, under the Creative Commons "
        "Attribution-ShareAlike licence 4.0.",
    };
}

std::vector<std::string> journal() {
    // A string of its own, so it can be joined to the literals around it. The movement keys built
    // from it belong to the text system and not to a Command, which is why they are written out;
    // GuideCheck::explained lists the same ones with that reason.
    const std::string ctrl(PlatformWords::commandKey);
    return {
        "PERSONAL JOURNAL",
        "",
        "Write in the text area like any text field: the arrow keys, " + ctrl + "+Left and " + ctrl +
            "+Right by word, Home and End to the start and end of a line, " + ctrl + "+Home and " + ctrl +
            "+End to the start and end of the entry. " + str(PlatformWords::screenReader) +
            " reads the current line with Keypad 8, or " + str(PlatformWords::screenReader) +
            "+I in its laptop layout.",
        spell("z", command) + " undoes, " + spell("f", command) + " finds, " + spell("g", command) + " and " +
            spell("g", command | shift) + " find the next and previous match.",
        "",
        key(Command::save) + ": Save the entry",
        key(Command::wordCount) + ": Word count",
        key(Command::checkSpelling) + ": Check spelling, one word at a time",
        key(Command::thesaurus) + ": Synonyms for the word at the cursor",
        orKey("Escape", Command::closeWindow) + ": Leave; if there are unsaved changes you are asked first",
        "",
        "Your journal stays on this " + str(PlatformWords::computer) + ". It is never sent anywhere.",
        "",
        "Quick Note (" + keys(Command::quickNote) + "): a title, a message, then Save.",
    };
}

// The closing count is taken from the loaded word data, so a new achievement is counted without
// touching this page. The limits in the other lines, such as 90 percent over 20 words or 30 and 60
// minutes, are plain text and must be changed along with the rules they describe.
std::vector<std::string> achievements() {
    return {
        "ACHIEVEMENTS",
        "",
        "Earn achievements by playing games, completing lessons and improving your skills.",
        "",
        "Word count: type words to unlock",
        "Streaks: get several right in a row",
        "Typing speed: reach words-per-minute milestones",
        "Lessons: complete typing lessons",
        "Accuracy: a perfect game, or 90 percent over 20 words in one session",
        "Games: play all five games, build long chains",
        "Dictionary: look up words",
        "Time: play for 30 and 60 minutes",
        "",
        "View them from the main menu. There are " + std::to_string(WordData::shared().achievements.size()) +
            " achievements to unlock!",
    };
}

// The names of the sizes and schemes are typed out here, while App::stepTextSize walks the list in
// Settings::fontSizes. A size added there works at once but is missing from this page until it is
// added here as well.
std::vector<std::string> visual() {
    return {
        "SEEING THE SCREEN",
        "",
        "Text size: Small, Medium, Large or Extra Large. " + key(Command::biggerText) + " and " +
            key(Command::smallerText) + " change it anywhere.",
        "",
        "Colour schemes:",
        "Default: dark blue background with white text",
        "Dark: black background with grey text",
        "Light: light grey background with dark text",
        "High Contrast: black background with bright yellow, white and cyan, meeting the strictest contrast "
        "standard",
        "Match System: dark or light, following your " + str(PlatformWords::computer),
        "",
        "If high contrast is on in your desktop's accessibility settings, Tarvelo uses High Contrast until "
        "you "
        "choose a scheme.",
        "If animations are off in your desktop's settings, the animations stay off until you turn them on.",
        "",
        "Change these in Options, in Preferences (" + key(Command::preferences) + "), or in the View menu.",
    };
}

std::vector<std::string> speech() {
    const std::string screenReader(PlatformWords::screenReader);
    // This page is put together in three steps, because the speech levels in its middle come from
    // a table: first the opening lines, then one line for each level, then the closing notes.
    std::vector<std::string> lines{
        "SPEECH",
        "",
        "Tarvelo speaks in one of two ways:",
        screenReader + ": " + screenReader +
            " reads the menus and controls, and Tarvelo tells you what happens: answers, hints, timers and "
            "scores.",
        str(PlatformWords::systemVoice) + ": " + str(PlatformWords::theSystemVoice) +
            " reads everything, menus included.",
        keys(Command::switchOutput) + " switches between them.",
        "",
        str(C::speechLevelTitle) + ", in Options and the Speech menu:",
    };
    // Only the label is shown. The order of the table is the order on the page, and a level added
    // to the table appears here by itself.
    for (const auto& [levelKey, label] : C::speechLevels)
        lines.push_back(str(label));
    // Has to come after the loop. Appended earlier, these notes would separate the heading from
    // the levels it announces. The remark on echo fits App::toggleEcho, which keeps a separate
    // switch for the screen reader.
    lines.insert(lines.end(),
                 {
                     "Whatever you choose, everything the app says is also written in the status line at the "
                     "bottom of the window.",
                     "",
                     "Keyboard echo (" + keys(Command::keyboardEcho) +
                         ") says each character you type. It is off by default under " + screenReader +
                         ", which echoes typing itself.",
                     "",
                     "Help, Check the Keyboard lists every key that reaches Tarvelo, to find keys " +
                         screenReader + " keeps for itself.",
                 });
    return lines;
}

// A short tour that repeats facts from the fuller pages, such as the lesson count, the keys and
// the rules of the games. A change to one of those pages usually has to be made here too. Paired
// commands share one line, and the menu title fallback keeps such a line readable when one of the
// two has no key.
std::vector<std::string> learnToPlay() {
    return {
        "Welcome to Tarvelo!",
        "This app helps you improve your typing and vocabulary.",
        "",
        "NAVIGATION:",
        "Use Up and Down arrows to move through menus.",
        "Press Return to choose an option.",
        "Press Escape to go back.",
        "",
        "GLOBAL KEYS:",
        keys(Command::help) + ": Help",
        keys(Command::musicDown) + " and " + keys(Command::musicUp) + ": Music volume",
        keys(Command::effectsDown) + " and " + keys(Command::effectsUp) + ": Sound volume",
        keys(Command::playTime) + ": Your total play time",
        keys(Command::website) + ": The Ostrand website",
        keys(Command::quote) + ": A motivational quote",
        keys(Command::switchOutput) + ": " + str(PlatformWords::screenReader) + " or " +
            str(PlatformWords::theSystemVoice),
        keys(Command::wordOfDay) + ": Word of the Day",
        keys(Command::quickNote) + ": Write a quick note",
        keys(Command::keyboardEcho) + ": Keyboard echo on or off",
        keys(Command::faster) + " and " + keys(Command::slower) + ": " + str(PlatformWords::systemVoice) +
            " speed",
        "",
        "GAMES:",
        "Word Scramble: Unscramble letters to form words",
        "Hangman: Guess letters to reveal a hidden word",
        "Speed Spell: Type words as fast as you can",
        "Category Challenge: Name words that fit a theme",
        "Word Chain: Each word starts with the last letter",
        "",
        "TYPING:",
        "50 lessons to master the keyboard",
        "Speed tests to track your progress",
        "Keyboard feedback to learn key positions",
        "Sentence practice",
        "",
        "DICTIONARY:",
        "Look up any word for definitions",
        "Find synonyms and antonyms",
        "",
        "JOURNAL:",
        "Write personal notes",
        "Spell check your writing",
        "Use the thesaurus",
        "",
        "Good luck and have fun!",
    };
}

// Unlike the other pages it has no blank lines: headings end in a colon and the steps follow
// directly. The three game keys are spelled by character, so they must match the ones in games,
// while the dictionary and help keys are looked up.
std::vector<std::string> infoHowToPlay() {
    return {
        "Menu Navigation:",
        "Use Up and Down arrows to move between options",
        "Press Return to choose an option",
        "Press Escape to go back",
        "In Games:",
        "Type letters to spell your answer",
        "Press Return to submit your answer",
        "Press " + str(PlatformWords::backspaceKey) + " to delete a letter",
        "Press " + spell("h", option) + " for a hint in Word Scramble, Hangman and Category Challenge",
        "Press " + spell("r", option) + " to repeat the word",
        "Press " + spell("s", option) + " to hear your score",
        "In Typing Lessons:",
        "Type each character as it is read to you",
        "Accuracy and speed are tracked automatically",
        "In Dictionary:",
        "Type a word and press Return to look it up",
        "Press " + key(Command::definitions) + " for definitions",
        "Press " + key(Command::synonyms) + " for synonyms",
        "Press " + key(Command::antonyms) + " for antonyms",
        "Use the arrow keys to move through the results",
        "Quick Tip: Press " + keys(Command::help) + " any time for help",
    };
}

// Builds every page anew on each call and keeps nothing, so the text follows the key bindings and
// word data of that moment. The order here is the order in which dump writes the pages. The title
// is separate from the page's own first line: "Games Help" opens with "GAMES OVERVIEW". A new page
// function has to be added to this list to be part of the dump.
std::vector<Page> pages() {
    return {
        {"Navigation Help", navigation()},
        {"Global Keys", globalKeys()},
        {"Games Help", games()},
        {"Typing Help", typing()},
        {"Dictionary Help", dictionary()},
        {"Journal Help", journal()},
        {"Achievements Help", achievements()},
        {"Visual Settings Help", visual()},
        {"Speech Help", speech()},
        {"Learn to Play", learnToPlay()},
        {"How to Play", infoHowToPlay()},
    };
}

// Puts all pages into one text: a title line, the page's lines, then an empty line. A page "A"
// with the single line "b" becomes "== A", "b" and a blank line.
std::string dump() {
    std::string out;
    // The list returned by pages() is a temporary that the range-for keeps alive until the loop
    // ends, so the references to title and lines stay valid.
    for (const auto& [title, lines] : pages()) {
        out += "== " + title + "\n";
        for (const auto& line : lines)
            out += line + "\n";
        // Pages contain blank lines of their own, so this one does not mark the end of a page by
        // itself; the "== " in front of a title shows where the next one starts.
        out += "\n";
    }
    return out;
}

} // namespace HelpText
