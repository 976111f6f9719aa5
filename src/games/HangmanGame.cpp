/*
 * Runs a word guessing game in rounds. loadWord picks a word and resets the round, guess reveals
 * letters or takes lives, and wordWon or wordLost closes it. After a win waitingForNext is set and
 * the next word comes only when Return is pressed; a loss ends the whole game. Each lasting change
 * within a round is autosaved, and restoreState with resumeRestored brings such a save back. Words
 * and guesses are kept in lower case and raised only for display and speech.
 */
#include "games/HangmanGame.h"

#include "data/Numbers.h"
#include "data/SafeJSON.h"
#include "data/Unicode.h"
#include "games/GameKeys.h"
#include "games/SavedGames.h"
#include "speech/CharacterNames.h"

#include <algorithm>

namespace {

using json = nlohmann::json;
using Numbers::decimal;

// The separator is added only once there is text in front of it, so an empty list gives an empty
// string and a single part stands alone.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty())
            out += separator;
        out += part;
    }
    return out;
}

} // namespace

// A given word list is filtered into queue and played first, in its order. With no list, or none
// that can be guessed, the game draws from the shared words.
HangmanGame::HangmanGame(std::string difficulty, Scores& scores,
                         std::optional<std::vector<HangmanWord>> words)
    : GameEngine("hangman", std::move(difficulty), scores)
    , queue(playableEntries(words.value_or(std::vector<HangmanWord>{}))) {
    // The parameter has the same name as the member and has been moved from, so this-> is needed
    // to read the real value. Easy gives 8 lives, hard 4 and anything else 6.
    maxLives = this->difficulty == "easy" ? 8 : this->difficulty == "hard" ? 4 : 6;
}

std::vector<HangmanWord> HangmanGame::playableEntries(const std::vector<HangmanWord>& entries) {
    // A word with a space, a digit or an accent could never be guessed with the letter keys.
    std::vector<HangmanWord> out;
    for (const HangmanWord& entry : entries)
        if (std::string lower = Unicode::lower(entry.word); isPlainWord(lower))
            out.push_back({std::move(lower), entry.hint});
    return out;
}

// The queue is tested first, which spares filtering the shared list while given words remain.
bool HangmanGame::hasWords() const {
    return !queue.empty() || !playableEntries(WordData::shared().hangman).empty();
}

std::string HangmanGame::livesPhrase(std::int64_t n) {
    return n == 1 ? "1 life" : decimal(n) + " lives";
}

std::string HangmanGame::wordsDone() const {
    return plural(wordsCompleted, "word");
}

// Keeps one place per letter, in order: for "cat" with only "a" guessed the result is "_ A _". A
// repeated letter is revealed everywhere at once.
std::string HangmanGame::pattern() const {
    std::vector<std::string> parts;
    for (char c : word) {
        const std::string letter(1, c);
        const bool found = std::find(guessed.begin(), guessed.end(), letter) != guessed.end();
        parts.push_back(found ? Unicode::upper(letter) : "_");
    }
    return joined(parts, " ");
}

std::string HangmanGame::spokenPattern() const {
    return spokenBoard(pattern());
}

// For an empty word this would be true, so guess turns back before reaching it when no word is
// loaded.
bool HangmanGame::isComplete() const {
    return std::all_of(word.begin(), word.end(), [&](char c) {
        return std::find(guessed.begin(), guessed.end(), std::string(1, c)) != guessed.end();
    });
}

std::string HangmanGame::progressLine() const {
    std::vector<std::string> letters;
    for (const std::string& g : guessed)
        letters.push_back(Unicode::upper(g));
    // Sorted for listening, so the letters come in alphabetical order and not in the order they
    // were tried. It works on a copy and leaves guessed as it was.
    std::sort(letters.begin(), letters.end());
    return "Word: " + spokenPattern() + ". Lives: " + decimal(lives) +
           ". Guessed letters: " + (letters.empty() ? std::string("none") : joined(letters, ", ")) + ".";
}

void HangmanGame::start() {
    // Checked before beginGame, so a game without any words stops before it has properly begun.
    if (!hasWords()) {
        cannotContinue(noWordsSentence());
        return;
    }
    beginGame();
    say("Hangman! " + difficultyTitle() + " difficulty. " + livesPhrase(maxLives) + " per word. Let's go!",
        introInterrupt);
    loadWord();
}

void HangmanGame::loadWord() {
    HangmanWord chosen;
    // Given words are used up from the front, each once, without looking at used. They are still
    // added to used below, so a later random draw avoids them.
    if (!queue.empty()) {
        chosen = queue.front();
        queue.erase(queue.begin());
    } else {
        const std::vector<HangmanWord> list = playableEntries(WordData::shared().hangman);
        if (list.empty()) {
            cannotContinue(noWordsSentence());
            return;
        }
        bool found = false;
        // Up to 20 random draws look for a word not yet played. This bounds the work but does not
        // search the whole list: with 99 of 100 words used, all 20 draws may miss the last one.
        for (int draw = 0; draw < 20 && !found; ++draw) {
            const HangmanWord& entry = list[randomBelow(list.size())];
            if (used.empty() || !used.contains(entry.word)) {
                chosen = entry;
                found = true;
            }
        }
        if (!found) {
            // The history is forgotten and any word is taken, so a long game goes on. With a
            // single word in the list, that word simply comes again.
            used.clear();
            chosen = list[randomBelow(list.size())];
        }
    }
    word = chosen.word;
    hintText = chosen.hint;
    used.insert(word);
    // Everything that belongs to one word is reset here, before the prompt is spoken and the save
    // is made. A round value added later has to be reset here too, or it would leak into the next
    // word.
    guessed.clear();
    lives = maxLives;
    hintBought = false;
    waitingForNext = false;
    acceptingInput = true;
    newPrompt();
    std::vector<std::string> blanks(word.size(), "blank");
    say("New word! " + decimal(static_cast<std::int64_t>(word.size())) + " letters: " + joined(blanks, " ") +
            ". You have " + livesPhrase(lives) + ".",
        false);
    if (auto* h = currentHost())
        h->refresh();
    // Saved last, so the save holds the new word with full lives and no guesses.
    autosave();
}

void HangmanGame::guess(const std::string& letter) {
    // The engine can still pass a letter on between words or after the end; such a letter must not
    // cost a life or count.
    if (finished || waitingForNext || lives < 1 || word.empty())
        return;
    const std::string l = Unicode::lower(letter);
    if (!isPlainLetter(l))
        return;
    const std::string upper = Unicode::upper(l);
    // A repeated letter costs nothing and is not stored twice, whether it was right or wrong the
    // first time.
    if (std::find(guessed.begin(), guessed.end(), l) != guessed.end()) {
        say("You already guessed " + upper + ".", true);
        return;
    }
    guessed.push_back(l);
    // The count decides both the outcome and the wording. Guessing "a" in "banana" gives 3, so
    // "Yes! A appears 3 times."; a count of 0 goes on to the loss of a life below.
    const auto n = std::count(word.begin(), word.end(), l[0]);
    if (n >= 1) {
        play("hangman_correct");
        say(n == 1 ? "Yes! " + upper + " is in the word."
                   : "Yes! " + upper + " appears " + decimal(n) + " times.",
            true);
        if (auto* h = currentHost())
            h->refresh();
        // The last letter is not autosaved here, because wordWon saves the state once the win has
        // been booked.
        if (isComplete())
            wordWon();
        else
            autosave();
        return;
    }
    --lives;
    play("hangman_wrong");
    say("No " + upper + ". " + livesPhrase(lives) + " remaining.", true);
    if (auto* h = currentHost())
        h->refresh();
    if (lives < 1)
        wordLost();
    else
        autosave();
}

void HangmanGame::wordWon() {
    // A 5-letter word won with 4 lives left asks for 50 * 5 + 25 * 4 = 350 points. The line below
    // speaks the points and the streak that correct returns.
    const auto award = correct(50 * static_cast<std::int64_t>(word.size()) + 25 * lives);
    ++wordsCompleted;
    play("hangman_win");
    say("You got it! The word was " + word + ". Plus " + decimal(award.points) + " points with " +
            livesPhrase(lives) + " bonus!" +
            (award.streak >= 2 ? " " + decimal(award.streak) + " words in a row!" : ""),
        true);
    if (auto* h = currentHost())
        h->reportWord(word, true);
    play("menu_move");
    say(std::string(readyLine), false);
    // Set before newPrompt, refresh and autosave, so the footer offers the next word and the save
    // is marked as lying between words.
    waitingForNext = true;
    newPrompt();
    if (auto* h = currentHost())
        h->refresh();
    autosave();
}

void HangmanGame::wordLost() {
    // The miss is booked and the word reported before finishGame, so both are part of the game
    // when it is closed. wordsCompleted stays as it was, since the lost word does not count.
    wrong();
    play("hangman_lose");
    say("Out of lives! The word was " + CharacterNames::sayAndSpell(word) + ". You completed " + wordsDone() +
            ".",
        true);
    if (auto* h = currentHost())
        h->reportWord(word, false);
    finishGame("Game over! " + wordsDone() + " completed. ");
}

void HangmanGame::hint() {
    if (finished)
        return;
    if (waitingForNext) {
        say(std::string(readyLine), true);
        return;
    }
    if (word.empty())
        return;
    play("hint");
    // The 50 points are charged once per word; asking again repeats the hint for free. The flag is
    // saved at once, so leaving and resuming does not charge for the same hint twice.
    if (!hintBought) {
        hintBought = true;
        scores.addPoints(-50);
        autosave();
    }
    say("Hint: " + hintText, true);
    if (auto* h = currentHost())
        h->refresh();
}

void HangmanGame::repeatPrompt() {
    say(waitingForNext ? std::string(readyLine) : progressLine(), true);
}

void HangmanGame::sayScore() {
    say("Score: " + decimal(scores.currentScore) + ". Words completed: " + decimal(wordsCompleted) +
            ". Current streak: " + decimal(scores.currentStreak) + ".",
        true);
}

void HangmanGame::endNow() {
    finishGame("Game over! " + wordsDone() + " completed. ");
}

// The typed text is not used, since letters are guessed as they are pressed. Return matters only
// after a win.
void HangmanGame::returnPressed(const std::string&) {
    if (waitingForNext && !finished)
        loadWord();
}

void HangmanGame::resumeRestored() {
    beginResumedGame();
    say("Welcome back to Hangman. " + difficultyTitle() + " difficulty. " +
            SavedGames::countPhrase(wordsCompleted, "word") + " completed.",
        true);
    // The saved word has already been solved and scored, so it is not offered again. loadWord
    // makes its own prompt and refresh, hence the early return.
    if (resumeBetweenWords) {
        // Saved at the next-word question: a fresh word, without asking again.
        resumeBetweenWords = false;
        loadWord();
        return;
    }
    newPrompt();
    say(progressLine(), false);
    if (auto* h = currentHost())
        h->refresh();
}

std::string HangmanGame::heading() const {
    return "Word " + decimal(wordsCompleted + 1) + "   Lives: " + decimal(lives) + " of " + decimal(maxLives);
}

// Letters appear in the order they were guessed. A snapshot stores them sorted, so after a resume
// the earlier ones are in alphabetical order.
std::string HangmanGame::info() const {
    std::vector<std::string> hits;
    std::vector<std::string> misses;
    for (const std::string& g : guessed)
        (word.find(g) != std::string::npos ? hits : misses).push_back(Unicode::upper(g));
    auto list = [](const std::vector<std::string>& letters) {
        return letters.empty() ? std::string("none") : joined(letters, " ");
    };
    return "Correct: " + list(hits) + "   Wrong: " + list(misses) +
           "   Score: " + decimal(scores.currentScore);
}

// The bar shows lives, not words: it is full at the start of each word and shrinks with every
// wrong letter.
std::optional<GameEngine::Progress> HangmanGame::progress() const {
    return Progress{static_cast<double>(lives), static_cast<double>(maxLives)};
}

std::string HangmanGame::footer() const {
    if (waitingForNext)
        return "Return: next word   Escape: save or quit";
    return "Type a letter to guess   " + GameKeys::hint + ": hint   " + GameKeys::repeatKey + ": repeat   " +
           GameKeys::score + ": score   Escape: save or quit";
}

json HangmanGame::snapshotState() const {
    std::vector<std::string> letters = guessed;
    std::sort(letters.begin(), letters.end());
    return {
        {"word", word},
        {"hint", hintText},
        {"guessed", letters},
        // A save is made only while the word is still being played, so at least one life is left.
        {"lives", std::max<std::int64_t>(lives, 1)},
        {"max_lives", maxLives},
        {"words_completed", wordsCompleted},
        {"used_words", std::vector<std::string>(used.begin(), used.end())},
        {"hint_charged", hintBought},
        {"between_words", waitingForNext},
    };
}

// Reads each value with a fallback, so a missing or wrongly typed entry gives a default: 0 words
// completed, an empty text or a false flag. used comes back from a list as a set, which drops
// duplicates.
void HangmanGame::restoreState(const json& state) {
    auto number = [&](const char* name) { return SavedGames::integer(SafeJSON::member(state, name)); };
    auto text = [&](const char* name) {
        const json* value = SafeJSON::member(state, name);
        return value && value->is_string() ? value->get<std::string>() : std::string();
    };
    auto flag = [&](const char* name) {
        const json* value = SafeJSON::member(state, name);
        return value && value->is_boolean() && value->get<bool>();
    };
    // Read before lives, because a save without a lives value starts the word with this maximum.
    maxLives = number("max_lives").value_or(maxLives);
    wordsCompleted = number("words_completed").value_or(0);
    const auto usedList = SafeJSON::stringList(SafeJSON::member(state, "used_words"));
    used = std::set<std::string>(usedList.begin(), usedList.end());
    word = text("word");
    hintText = text("hint");
    guessed.clear();
    // Takes only the first character of each entry and skips empty ones, since the rest of the
    // game compares guesses as single letters.
    for (const std::string& g : SafeJSON::stringList(SafeJSON::member(state, "guessed")))
        if (const auto letters = CharacterNames::characters(g); !letters.empty())
            guessed.push_back(letters.front());
    lives = number("lives").value_or(maxLives);
    hintBought = flag("hint_charged");
    // The saved state goes into its own flag and waitingForNext is cleared, so the game does not
    // wait for Return; resumeRestored sees the flag and loads a new word.
    resumeBetweenWords = flag("between_words");
    waitingForNext = false;
}

// Works from the save alone, without building a game, so a menu can show the label. A missing
// count or score is shown as 0.
std::string HangmanGame::resumeLabel(const json& save) {
    const json* state = SafeJSON::member(save, "state");
    return "Resume your game: " +
           SavedGames::countPhrase(
               SavedGames::integer(SafeJSON::member(state, "words_completed")).value_or(0), "word") +
           " completed, score " +
           SavedGames::grouped(SavedGames::integer(SafeJSON::member(save, "score")).value_or(0));
}

std::string HangmanGame::confirmText(const json&) {
    return "Delete your saved game and start a new one?";
}
