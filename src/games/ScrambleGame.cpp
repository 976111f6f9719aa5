/*
 * Runs a game of jumbled words. start picks the list, loadWord jumbles and reads out the word at
 * index, and a right answer or a skip raises index and calls loadWord again until the list runs
 * out. The list, index, jumble and hint count make up the state that snapshotState writes and
 * restoreState reads back, while points and streak sit in the shared Scores. A resumed game needs
 * restoreState before resumeRestored, which reads out the old jumble.
 */
#include "games/ScrambleGame.h"

#include "data/Numbers.h"
#include "data/SafeJSON.h"
#include "data/Unicode.h"
#include "data/WordData.h"
#include "games/GameKeys.h"
#include "games/SavedGames.h"
#include "speech/CharacterNames.h"

#include <algorithm>

namespace {

using json = nlohmann::json;
using Numbers::decimal;

std::int64_t intOr(const json* value, std::int64_t fallback) {
    return SavedGames::integer(value).value_or(fallback);
}

} // namespace

// Words given here take the place of the list from the word data; start is what reads them.
ScrambleGame::ScrambleGame(std::string difficulty, Scores& scores,
                           std::optional<std::vector<std::string>> words_)
    : GameEngine("word_scramble", std::move(difficulty), scores)
    , wordsOverride(std::move(words_)) {}

std::string ScrambleGame::current() const {
    // The lower bound counts too, because restoreState takes the index as it finds it, negative or
    // not.
    return index >= 0 && index < static_cast<std::int64_t>(words.size())
               ? words[static_cast<std::size_t>(index)]
               : std::string();
}

std::string ScrambleGame::letters() const {
    return spellOut(scrambled);
}

int ScrambleGame::maxInput() const {
    // Leaves five characters beyond the word in play: "planet" allows 11.
    return static_cast<int>(CharacterNames::characters(current()).size()) + 5;
}

// The list alone is not enough, since start fills it before loadWord has made the first jumble.
bool ScrambleGame::hasProgress() const {
    return !words.empty() && !scrambled.empty();
}

void ScrambleGame::start() {
    // Only words a player can type are asked: a list without one cannot be played.
    words = playable(wordsOverride ? *wordsOverride : WordData::shared().wordList(wordsPerGame, difficulty));
    // Returns before beginGame, so an empty list never counts as a game begun.
    if (words.empty()) {
        cannotContinue(noWordsSentence());
        return;
    }
    beginGame();
    say("Word Scramble! " + difficultyTitle() + " difficulty. " +
            decimal(static_cast<std::int64_t>(words.size())) + " words. Let's go!",
        introInterrupt);
    index = 0;
    loadWord();
}

void ScrambleGame::loadWord() {
    // An index equal to the count ends the game. Returning here also skips the autosave, whose
    // index checkWordScramble would refuse.
    if (index >= static_cast<std::int64_t>(words.size())) {
        finishGame();
        return;
    }
    hintsUsed = 0;
    scrambled = WordData::scramble(current());
    newPrompt();
    if (auto* h = currentHost())
        h->clearInput();
    say("Word " + decimal(index + 1) + " of " + decimal(static_cast<std::int64_t>(words.size())) +
            ". The letters are: " + letters(),
        false);
    if (auto* h = currentHost())
        h->refresh();
    // Saved last, when index, jumble and hint count all belong to the new word. Sooner, the old
    // jumble would go with the new index and fail validation.
    autosave();
}

void ScrambleGame::submit(const std::string& text) {
    if (finished)
        return;
    const std::string answer = Unicode::lower(Unicode::trimSpaces(text));
    if (answer.empty()) {
        say("Type your answer first.", true);
        return;
    }
    // Refused entries return before wrong() and autosave, so they do not count as answers.
    if (refuseUnlessPlain(answer))
        return;
    const std::string target = Unicode::lower(current());
    const bool exact = answer == target;
    // The exact word is exempt, so the word asked for is accepted even if the filter would stop
    // it.
    if (!exact && inappropriate(answer)) {
        refuse();
        return;
    }
    if (!exact && !WordData::shared().isAnagramAnswer(answer, target)) {
        // The streak is read before wrong() runs, so the sound goes by the streak the player had:
        // 3 or more plays "streak_lost".
        play(scores.currentStreak >= 3 ? "streak_lost" : "wrong");
        wrong();
        if (auto* h = currentHost())
            h->clearInput();
        // index and scrambled stay as they are, so the player goes on with the same letters.
        say("Not quite. Try again. The letters are: " + letters(), true);
        autosave();
        return;
    }
    // 100 is what goes in; the points and streak spoken below come from the award returned.
    const auto award = correct(100);
    play(streakSound(award.streak));
    const std::string streakText = award.streak >= 2 ? " " + decimal(award.streak) + " in a row!" : "";
    if (exact)
        say("Correct! Plus " + decimal(award.points) + " points." + streakText, true);
    else
        say("Correct! " + answer + " works too - I had " + current() + ". Plus " + decimal(award.points) +
                " points." + streakText,
            true);
    // Comes before index moves on, as current() would then name the next word. The word asked is
    // reported even when another anagram was typed.
    if (auto* h = currentHost())
        h->reportWord(current(), true);
    ++index;
    loadWord();
}

void ScrambleGame::hint() {
    // Nothing to hint about once the words have run out.
    if (finished || current().empty())
        return;
    if (hintsUsed >= 3) {
        say("No more hints available.", true);
        return;
    }
    // Raised first, because the choice of hint and the number left both use the new value: the
    // first hint makes it 1 and leaves 3 - 1 = 2.
    ++hintsUsed;
    scores.addPoints(-25);
    play("hint");
    const std::string word = Unicode::upper(current());
    // front() and back() below need at least one character; the test for an empty word above sees
    // to that.
    const auto letterList = CharacterNames::characters(word);
    const std::string remaining = plural(3 - hintsUsed, "hint") + " remaining.";
    std::string line;
    if (hintsUsed == 1)
        line = "Hint: The word starts with the letter " + letterList.front() + ". " + remaining;
    else if (hintsUsed == 2)
        line = "Hint: The word ends with the letter " + letterList.back() + ". " + remaining;
    else
        line = "Hint: " + decimal(static_cast<std::int64_t>(letterList.size())) + " letters. " +
               outline(word, "blank", ", ") + ". " + remaining;
    say(line, true);
    if (auto* h = currentHost())
        h->refresh();
    // Saved at once, so a resumed game remembers that the hint was used.
    autosave();
}

void ScrambleGame::skip() {
    if (finished || current().empty())
        return;
    play("menu_back");
    // A skip counts as a wrong answer and costs 50 points on top, then moves on where a wrong
    // answer would stay.
    wrong();
    scores.addPoints(-50);
    say("Skipped. The word was " + CharacterNames::sayAndSpell(current()) + ".", true);
    if (auto* h = currentHost())
        h->reportWord(current(), false);
    ++index;
    loadWord();
}

void ScrambleGame::repeatPrompt() {
    say("Letters: " + letters(), true);
}

void ScrambleGame::sayScore() {
    say("Score: " + decimal(scores.currentScore) + ". Streak: " + decimal(scores.currentStreak) + ".", true);
}

void ScrambleGame::continueAfterCancel() {
    say("Current letters: " + letters(), true);
}

// Does not go through loadWord, which would set the hint count to 0 and jumble the letters afresh.
void ScrambleGame::resumeRestored() {
    beginResumedGame();
    newPrompt();
    say("Welcome back to Word Scramble. " + difficultyTitle() + " difficulty. Word " + decimal(index + 1) +
            " of " + decimal(static_cast<std::int64_t>(words.size())) + ". The letters are: " + letters(),
        true);
    if (auto* h = currentHost())
        h->refresh();
}

std::string ScrambleGame::heading() const {
    const auto count = static_cast<std::int64_t>(words.size());
    // Capped because index equals the count after the last word: with ten words it would read
    // "Word 11 of 10". The inner maximum keeps the cap at 1 for an empty list.
    return "Word " + decimal(std::min(index + 1, std::max<std::int64_t>(count, 1))) + " of " + decimal(count);
}

std::string ScrambleGame::puzzle() const {
    std::string out;
    // The space goes before a character unless it is the first: "tac" becomes "T A C".
    for (const std::string& c : CharacterNames::characters(Unicode::upper(scrambled))) {
        if (!out.empty())
            out += ' ';
        out += c;
    }
    return out;
}

std::string ScrambleGame::info() const {
    return "Score: " + decimal(scores.currentScore) + "   Streak: " + decimal(scores.currentStreak);
}

std::optional<GameEngine::Progress> ScrambleGame::progress() const {
    return Progress{static_cast<double>(index), static_cast<double>(words.size())};
}

std::string ScrambleGame::footer() const {
    return "Type letters   Return: submit   " + GameKeys::hint + ": hint   Tab: skip   " +
           GameKeys::repeatKey + ": letters   " + GameKeys::score + ": score   Escape: save or quit";
}

// These keys must match those in checkWordScramble and restoreState; renaming one here alone makes
// new saves fail validation.
json ScrambleGame::snapshotState() const {
    return {{"words", words}, {"index", index}, {"scrambled", scrambled}, {"hints_used", hintsUsed}};
}

// Checks no ranges: a missing number becomes 0 and a jumble that is not text becomes empty.
void ScrambleGame::restoreState(const json& state) {
    words = SafeJSON::stringList(SafeJSON::member(state, "words"));
    index = intOr(SafeJSON::member(state, "index"), 0);
    hintsUsed = intOr(SafeJSON::member(state, "hints_used"), 0);
    const json* letters = SafeJSON::member(state, "scrambled");
    scrambled = letters && letters->is_string() ? letters->get<std::string>() : std::string();
}

std::string ScrambleGame::resumeLabel(const json& save) {
    const json* state = SafeJSON::member(save, "state");
    const auto count =
        static_cast<std::int64_t>(SafeJSON::stringList(SafeJSON::member(state, "words")).size());
    // The saved index counts from 0, so 0 in a list of three reads "word 1 of 3".
    return "Resume your game: word " + decimal(intOr(SafeJSON::member(state, "index"), 0) + 1) + " of " +
           decimal(count) + ", score " + SavedGames::grouped(intOr(SafeJSON::member(save, "score"), 0));
}

std::string ScrambleGame::confirmText(const json&) {
    return "Delete your saved game and start a new one?";
}
