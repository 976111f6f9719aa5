/*
 * Builds the teaching text of each game's page as a list of strings, one string a line and "" for
 * a blank line. lines() picks a builder by game key, and each builder makes its page afresh from
 * fixed text and from values read at that moment: the keys passed in, the word lists, the category
 * names and two game lengths. Small helpers write the key pairs, the length ranges and the control
 * lines that several pages share. The other figures, such as points, lives, seconds and rounds,
 * are plain text here, so a change to a game's rules has to be made here too.
 */
#include "games/HowToPlay.h"

#include "data/Numbers.h"
#include "data/WordData.h"
#include "games/ScrambleGame.h"
#include "games/SpeedSpellGame.h"
#include "platform/PlatformWords.h"
#include "speech/CharacterNames.h"

#include <algorithm>

namespace HowToPlay {

namespace {

using Numbers::decimal;

// "Alt+H or Control+Shift+H": the game's own key, then the key map's.
std::string both(char letter, const std::string& mapped) {
    // The modifier's name comes from PlatformWords, while the letter is fixed by the page that
    // calls this. Only the part after "or" follows the key map, so a page's letter must be changed
    // by hand if the game's own key changes.
    return std::string(PlatformWords::optionKey) + "+" + std::string(1, letter) + " or " + mapped;
}

// " 3 to 6 letters" after "words of", or nothing at all for an empty list.
std::string range(const std::vector<std::string>& words) {
    // The leading space is added here, not by the callers, so they write "words of" with nothing
    // after it. Lengths of 3 to 6 give "words of 3 to 6 letters."; an empty list gives "words of."
    // with no stray space before the full stop.
    const std::string span = lengths(words);
    return span.empty() ? span : " " + span;
}

// Joins the category names into one sentence for the Category Challenge page, in the order
// WordData holds them.
std::string categoriesLine() {
    const auto& categories = WordData::shared().categories;
    std::string out;
    for (std::size_t i = 0; i < categories.size(); ++i) {
        // The separator goes in front of a name, so the first gets none and the last is found by i
        // + 1 reaching the count. Three names read "A, B, and C."; two read "A, and B.", as the
        // comma is kept there too.
        if (i > 0)
            out += i + 1 == categories.size() ? ", and " : ", ";
        out += categories[i].name;
    }
    return out + ".";
}

// Shared by the pages where Return submits an answer. Word Chain writes its own line, since there
// the player submits a word.
const std::string returnLine = "Return: Submit your answer.";
// The key is named as a PC keyboard labels it: Backspace deletes the letter
// before the caret. A Mac calls that key Delete, which here is the other key
// (the one that deletes after the caret), so the Mac's word would send the
// player to the wrong key.
const std::string backspaceLine = "Backspace: Delete last letter.";
// Not used by Speed Spell, where Escape pauses and asks to quit, so that page has its own Escape
// line.
const std::string escapeLine = "Escape: Save and leave, end the game, or keep playing.";
// For the pages with no more to say about saving. Word Chain explains its saved chain in a section
// of its own, and Speed Spell says nothing about saving.
const std::string savedLine = "Your game is saved as you play. Choose this game again to resume it.";

// For the pages whose score key is described by the score alone. Hangman and Category Challenge
// write their own line, because they also mention the streak or the round number.
std::string scoreLine(const CommandKeys& keys) {
    return both('S', keys.score) + ": Check your current score.";
}

// The word lengths and the number of words come from the lists and from ScrambleGame, so they
// follow a change there. The points, the penalties and the limit of 3 hints are fixed text.
std::vector<std::string> scramble(const CommandKeys& keys) {
    const WordData& data = WordData::shared();
    // Each comma ends one line of the page. Literals with no comma between them are joined by the
    // compiler, which is how the long hint line stays a single entry. A comma lost between two
    // plain literals would merge two lines of the page without any error.
    return {
        "WORD SCRAMBLE",
        "",
        "OBJECTIVE:",
        "Unscramble the letters to form the correct word.",
        "",
        "HOW TO PLAY:",
        "You will be given a set of scrambled letters.",
        "Type the letters in the correct order to form a word.",
        "Any real word that uses all the letters counts.",
        "Press Return to submit your answer.",
        "There are " + decimal(ScrambleGame::wordsPerGame) + " words in a game.",
        "",
        "DIFFICULTY LEVELS:",
        "Easy: common words of" + range(data.easy) + ".",
        "Medium: words of" + range(data.medium) + ".",
        "Hard: challenging words of" + range(data.hard) + ".",
        "",
        "SCORING:",
        "100 base points per correct word.",
        "Streak bonus: 10% extra per consecutive correct answer, up to double.",
        "Hint penalty: minus 25 points per hint used, up to 3 hints a word.",
        "Skip penalty: minus 50 points.",
        "",
        "CONTROLS:",
        "Type letters to spell your answer.",
        returnLine,
        backspaceLine,
        "Tab, " + both('K', keys.skip) + ": Skip this word.",
        both('H', keys.hint) + ": A hint. The first gives the first letter, the second the last letter, the "
                               "third the length and "
                               "both ends.",
        both('R', keys.repeat) + ": Repeat the scrambled letters.",
        scoreLine(keys),
        escapeLine,
        savedLine,
        "",
        "TIPS:",
        "Look for common letter patterns.",
        "Try rearranging vowels and consonants.",
        "Sound out possible combinations.",
    };
}

// Needs no word data, because the words are the same at every level and no lengths are given. The
// lives for each level are fixed text, so they must be kept in step with the game by hand.
std::vector<std::string> hangman(const CommandKeys& keys) {
    return {
        "HANGMAN",
        "",
        "OBJECTIVE:",
        "Guess the hidden word one letter at a time.",
        "Don't run out of lives!",
        "",
        "HOW TO PLAY:",
        "A secret word is chosen and shown as blanks.",
        "Press any letter key to guess that letter.",
        "Correct guesses reveal the letter in the word.",
        "Wrong guesses cost you one life.",
        "Win a word and the next one follows, until you lose one or quit.",
        "Ask for a hint to hear a clue about the word; it costs points.",
        "",
        "DIFFICULTY LEVELS:",
        "Easy: 8 lives per word.",
        "Medium: 6 lives per word.",
        "Hard: 4 lives per word.",
        "The words are the same at every level.",
        "",
        "SCORING:",
        "Base points: 50 times word length.",
        "Life bonus: 25 points per remaining life.",
        "Streak bonus for consecutive words.",
        "Hint penalty: minus 50 points, once a word.",
        "",
        "CONTROLS:",
        "Press any letter A to Z to guess.",
        both('H', keys.hint) + ": Hear a hint about the word.",
        both('R', keys.repeat) + ": Repeat the word progress and guessed letters.",
        both('S', keys.score) + ": Check your current score and streak.",
        escapeLine,
        savedLine,
        "",
        "TIPS:",
        "Start with common letters: E, T, A, O, I, N.",
        "Use the hint if you're stuck.",
        "Listen carefully to how many blanks there are.",
    };
}

// Describes the same three word lists as the Word Scramble page, through the same range() helper,
// so both pages give the same lengths for a level.
std::vector<std::string> speedSpell(const CommandKeys& keys) {
    const WordData& data = WordData::shared();
    // The tip near the end names only the game's own key with R, to keep it short to listen to;
    // the line under CONTROLS gives the mapped key as well.
    return {
        "SPEED SPELL",
        "",
        "OBJECTIVE:",
        "Type words as fast as you can!",
        "Race against the clock.",
        "",
        "HOW TO PLAY:",
        "A word will be spoken aloud.",
        "Type the word as quickly as possible.",
        "Press Return to submit before time runs out.",
        "You have one try at each of " + decimal(SpeedSpellGame::wordsPerGame) + " words.",
        "The clock starts when the word has been read to you. British and American spellings both count.",
        "",
        "DIFFICULTY LEVELS:",
        "Easy: 15 seconds per word, words of" + range(data.easy) + ".",
        "Medium: 10 seconds per word, words of" + range(data.medium) + ".",
        "Hard: 6 seconds per word, words of" + range(data.hard) + ".",
        "",
        "SCORING:",
        "Base points: 50 plus 10 per letter.",
        "Speed bonus: 20 points per second remaining.",
        "The faster you type, the more points you earn!",
        "",
        "CONTROLS:",
        "Type the word you hear.",
        returnLine,
        backspaceLine,
        both('R', keys.repeat) +
            ": Repeat the current word. The first repeat puts its time back on the clock.",
        scoreLine(keys),
        "Escape: Pause and ask to quit.",
        "",
        "TIPS:",
        "Focus on accuracy first, then speed.",
        "Don't look at the keyboard.",
        "Use " + std::string(PlatformWords::optionKey) + "+R if you didn't hear the word clearly.",
        "There's a 3-2-1 countdown before the game starts.",
    };
}

// The three hint lines that start with two spaces belong to the hint key's line above them. They
// are separate entries, so each is a line of its own on the page, and they must stay directly
// below that key.
std::vector<std::string> category(const CommandKeys& keys) {
    return {
        "CATEGORY CHALLENGE",
        "",
        "OBJECTIVE:",
        "Name words that belong to the given category.",
        "",
        "HOW TO PLAY:",
        "A category will be announced.",
        "Name any word that belongs to it.",
        "Answers are one word: type yours without spaces and press Return.",
        "",
        "DIFFICULTY LEVELS:",
        "Easy: 3 hints available, 12 rounds.",
        "Medium: 3 hints available, 10 rounds.",
        "Hard: 1 hint available, 8 rounds.",
        "",
        "THE CATEGORIES:",
        categoriesLine(),
        "",
        "SCORING:",
        "Base points: 100 plus 10 per letter.",
        "Hint penalty: minus 25 points for the first and second hints, 50 for the third.",
        "Streak bonus for consecutive correct answers.",
        "A real word that is not on the list keeps your streak; a word that is not a word breaks it.",
        "",
        "CONTROLS:",
        "Type your word.",
        returnLine,
        backspaceLine,
        "Tab, " + both('K', keys.skip) + ": Skip this round.",
        both('H', keys.hint) + ": Get a hint.",
        "  Hint 1: First letter of one answer.",
        "  Hint 2: Last letter of that answer.",
        "  Hint 3: Pattern with blanks.",
        both('R', keys.repeat) + ": Repeat the round and category.",
        both('S', keys.score) + ": Check your score and round number.",
        escapeLine,
        savedLine,
        "",
        "TIPS:",
        "Any word in the category counts.",
        "Short common words are fastest to type.",
        "A word only counts once per game.",
    };
}

// The one page that uses the define and giveUp keys; it names no hint or skip key. The example
// chain has to obey the rule it teaches: Cat ends in t, so Tiger follows, and its r leads to
// Rabbit. Check each joint if a word there is replaced.
std::vector<std::string> wordChain(const CommandKeys& keys) {
    return {
        "WORD CHAIN",
        "",
        "OBJECTIVE:",
        "Build the longest chain of connected words!",
        "Each word must start with the last letter of the previous word.",
        "",
        "HOW TO PLAY:",
        "You're given a starting letter.",
        "Type any English word that starts with that letter.",
        "The last letter of your word becomes the next starting letter.",
        "Keep the chain going as long as possible!",
        "",
        "DIFFICULTY LEVELS:",
        "Easy: Words checked against the built-in word list only, 3 or more letters.",
        "Medium: Words the built-in list does not know are checked online, 3 or more letters.",
        "Hard: Checked online the same way, 4 or more letters required.",
        "",
        "RULES:",
        "Words must be at least 3 letters long, or 4 on Hard.",
        "No repeating words in the same chain.",
        "If the online dictionary cannot be reached, only the built-in list is used.",
        "",
        "SCORING:",
        "Base points: 10 times word length.",
        "Chain bonus: 5 points per word in chain.",
        "Longer words and longer chains earn more!",
        "",
        "CONTROLS:",
        "Type a word starting with the given letter.",
        "Return: Submit your word.",
        backspaceLine,
        both('R', keys.repeat) + ": Repeat the current letter and chain length.",
        scoreLine(keys),
        both('D', keys.define) + ": Hear the definition of your last word.",
        both('G', keys.giveUp) + ": Give up and end the game.",
        escapeLine,
        "",
        "SAVING:",
        "Your chain is saved after every word.",
        "Choose Word Chain again to resume it, even after closing Tarvelo.",
        "Starting a new chain asks before it deletes the saved one.",
        "Words that are not allowed in Tarvelo are refused without costing you anything.",
        "",
        "EXAMPLE CHAIN:",
        "Cat -> Tiger -> Rabbit -> Turtle -> Elephant",
        "",
        "TIPS:",
        "Avoid ending with difficult letters like X, Q, Z.",
        "Think ahead to keep your options open.",
        "Longer words give more points but might limit options.",
    };
}

} // namespace

// The keys are compared as whole strings, so case and underscores must match exactly.
std::vector<std::string> lines(const std::string& key, const CommandKeys& keys) {
    if (key == "word_scramble")
        return scramble(keys);
    if (key == "hangman")
        return hangman(keys);
    if (key == "speed_spell")
        return speedSpell(keys);
    if (key == "category")
        return category(keys);
    // Word Chain's key is not tested for, so a misspelt or new key ends here without any error. A
    // further game needs its own test above this line.
    return wordChain(keys);
}

// Finds the shortest and longest word in a single pass, so the list need not be sorted.
std::string lengths(const std::vector<std::string>& words) {
    // Without this return the loop below would not run and shortest would still be SIZE_MAX in the
    // text. The empty string is also what range() tests for.
    if (words.empty())
        return {};
    // Both start at the far end, so the first word replaces them. Word lengths of 5, 3 and 6 take
    // shortest from 5 to 3 and longest from 5 to 6, giving "3 to 6 letters".
    std::size_t shortest = SIZE_MAX;
    std::size_t longest = 0;
    for (const std::string& word : words) {
        // Counts characters as CharacterNames splits them. word.size() would count bytes, and an
        // accented letter takes more than one byte in UTF-8.
        const std::size_t n = CharacterNames::characters(word).size();
        shortest = std::min(shortest, n);
        longest = std::max(longest, n);
    }
    // Words that all have the same length still give a span, such as "5 to 5 letters".
    return decimal(static_cast<std::int64_t>(shortest)) + " to " +
           decimal(static_cast<std::int64_t>(longest)) + " letters";
}

} // namespace HowToPlay
