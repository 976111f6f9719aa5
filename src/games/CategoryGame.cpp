/*
 * Runs a game of naming words that belong to a category. start() leads into loadRound(), which
 * draws the category and a hint word; submit() screens the typed text and hands it to judge(),
 * which either scores and calls loadRound() again or leaves the round open. skip() also moves on
 * through loadRound(), which ends the game once the round limit is reached. usedWords and
 * usedCategories carry over between rounds. snapshotState() and restoreState() must agree on their
 * keys, because a resumed game continues from those values without passing through start().
 */
#include "games/CategoryGame.h"

#include "data/Numbers.h"
#include "data/SafeJSON.h"
#include "data/Unicode.h"
#include "data/WordData.h"
#include "games/GameKeys.h"
#include "games/SavedGames.h"
#include "speech/CharacterNames.h"
#include "speech/Plurals.h"
#include "speech/Spelling.h"

#include <algorithm>

namespace {

using json = nlohmann::json;
using Numbers::decimal;

std::string firstLetter(const std::string& word) {
    const auto letters = CharacterNames::characters(Unicode::upper(word));
    return letters.empty() ? std::string() : letters.front();
}

std::string lastLetter(const std::string& word) {
    const auto letters = CharacterNames::characters(Unicode::upper(word));
    return letters.empty() ? std::string() : letters.back();
}

std::vector<std::string> sorted(const std::set<std::string>& set) {
    return {set.begin(), set.end()};
}

// The pointer refers to the shared list itself, not to a copy. Null when no category has the name.
const Category* categoryNamed(const std::string& name) {
    for (const Category& c : WordData::shared().categories)
        if (c.name == name)
            return &c;
    return nullptr;
}

// An answer of a few words ("new zealand") as it arrives from the answer field, where a
// space cannot be typed.
std::string joined(std::string_view entry) {
    std::string out;
    for (char c : entry)
        if (c != ' ')
            out += c;
    return out;
}

// Lower-case words of a to z with one space between them.
bool isAnswerText(std::string_view entry) {
    // Outer and double spaces are refused because answerFor() splits an entry at its last space
    // and expects a word on both sides.
    if (entry.empty() || entry.front() == ' ' || entry.back() == ' ' || entry.find("  ") != entry.npos)
        return false;
    return std::all_of(entry.begin(), entry.end(), [](char c) { return c == ' ' || (c >= 'a' && c <= 'z'); });
}

// Only a noun has a plural ("sing" has none), and the offline dictionary knows every
// category answer's part of speech.
bool isNoun(const std::string& entry) {
    const auto& definitions = WordData::shared().offlineDefinitions;
    const auto it = definitions.find(entry);
    return it != definitions.end() && it->second.pos == "noun";
}

} // namespace

CategoryGame::CategoryGame(std::string difficulty, Scores& scores,
                           std::optional<std::vector<std::string>> categories)
    : GameEngine("category", std::move(difficulty), scores)
    , orderOverride(std::move(categories)) {
    // The parameter of the same name has been moved into the base class by now, so the member is
    // read. A difficulty other than these two keeps the header's 10 rounds and 3 hints.
    if (this->difficulty == "easy") {
        maxRounds = 12;
        maxHints = 3;
    } else if (this->difficulty == "hard") {
        maxRounds = 8;
        maxHints = 1;
    }
}

std::vector<std::string> CategoryGame::wordsOf(const std::string& name) {
    for (const Category& c : WordData::shared().categories)
        if (c.name == name)
            return playable(c.words);
    return {};
}

std::vector<std::string> CategoryGame::playableNames() const {
    std::vector<std::string> names;
    if (orderOverride)
        names = *orderOverride;
    else
        for (const Category& c : WordData::shared().categories)
            names.push_back(c.name);
    // A category without one answer a player can type could only be skipped, and its
    // round could not be saved (the hint word must be a word): it is left out.
    std::erase_if(names, [](const std::string& name) { return wordsOf(name).empty(); });
    return names;
}

void CategoryGame::start() {
    if (playableNames().empty()) {
        cannotContinue(noWordsSentence());
        return;
    }
    // Must come before loadRound(): it sets started, without which autosave() writes nothing.
    beginGame();
    say("Category Challenge! " + difficultyTitle() + " difficulty. " + decimal(maxRounds) +
            " rounds. Let's go!",
        introInterrupt);
    round = 0;
    loadRound();
}

void CategoryGame::loadRound() {
    // With 10 rounds, the call after round 10 finds round equal to maxRounds and ends the game.
    if (round >= maxRounds) {
        finishGame();
        return;
    }
    const std::vector<std::string> names = playableNames();
    // Checked again because a resumed game gets here from judge() or skip() without having run
    // start().
    if (names.empty()) {
        cannotContinue(noWordsSentence());
        return;
    }
    ++round;
    std::vector<std::string> remaining;
    for (const std::string& name : names)
        if (!usedCategories.contains(name))
            remaining.push_back(name);
    // More rounds than categories: with 6 categories, round 7 empties the set and all 6 are open
    // again.
    if (remaining.empty()) {
        usedCategories.clear();
        remaining = names;
    }
    category = orderOverride ? remaining.front() : remaining[randomBelow(remaining.size())];
    usedCategories.insert(category);
    hintLevel = 0;
    const std::vector<std::string> answers = wordsOf(category);
    std::vector<std::string> candidates;
    for (const std::string& word : answers)
        if (!usedWords.contains(word))
            candidates.push_back(word);
    if (candidates.empty())
        candidates = answers;
    hintWord = candidates.empty() ? std::string() : candidates[randomBelow(candidates.size())];
    if (auto* h = currentHost())
        h->clearInput();
    newPrompt();
    // Queued, not interrupting, so that the verdict on the last answer is heard first.
    say(roundLine(), false);
    if (auto* h = currentHost())
        h->refresh();
    // Last, so that the save holds the new round, category and hint word together.
    autosave();
}

std::string CategoryGame::roundLine() const {
    return "Round " + decimal(round) + " of " + decimal(maxRounds) + ". Category: " + category +
           ". Name a word that fits.";
}

// The filter comes before the later checks because those branches speak the guess aloud. Each
// check that turns a guess away here returns without touching score or streak.
void CategoryGame::submit(const std::string& text) {
    if (finished)
        return;
    const std::string guess = Unicode::lower(Unicode::trimSpaces(text));
    if (guess.empty()) {
        say("Type your guess first.", true);
        return;
    }
    if (inappropriate(guess)) {
        refuse();
        return;
    }
    if (refuseUnlessPlain(guess))
        return;
    // usedWords spans the whole game, so a word that scored in one category is turned away in a
    // later one as well.
    if (usedWords.contains(guess)) {
        play("menu_back");
        if (auto* h = currentHost())
            h->clearInput();
        // Said as it was listed: "new zealand", not "newzealand".
        const auto known = answerFor(guess);
        // known is empty when the word was used in an earlier category and is not an answer of
        // this one; the guess is then said as typed.
        say("You already used " + (known ? known->said : guess) + ". Try another one!", true);
        return;
    }
    if (auto* h = currentHost())
        h->clearInput();
    judge(guess);
}

std::vector<std::string> CategoryGame::answersOf(const std::string& name) {
    std::vector<std::string> out;
    if (const Category* c = categoryNamed(name))
        for (const std::string& word : c->words)
            if (std::string lower = Unicode::lower(word); isAnswerText(lower))
                out.push_back(std::move(lower));
    return out;
}

// Works in two passes. The first looks through the whole list for a direct match or a spelling
// variant, the second tries plurals and singulars; a word listed in its own right therefore wins
// over being taken as the plural of an earlier entry.
std::optional<CategoryGame::Answer> CategoryGame::answerFor(const std::string& guess) const {
    const std::vector<std::string> entries = answersOf(category);
    for (const std::string& entry : entries) {
        const std::string key = joined(entry);
        if (guess == key)
            return Answer{key, entry};
        // The key keeps the listed spelling while said keeps the player's, so both spellings count
        // as one answer.
        if (Spelling::variants(key).contains(guess))
            return Answer{key, guess};
    }
    const Category* c = categoryNamed(category);
    if (!c || !c->plurals)
        return std::nullopt;
    WordData& data = WordData::shared();
    for (const std::string& entry : entries) {
        if (!isNoun(entry))
            continue;
        // Of "hot dog" only the last word takes the plural: "hot dogs".
        const std::size_t space = entry.rfind(' ');
        // For "hot dog" head is "hot " and last is "dog"; prefix is "hot", as typed without the
        // space. The guess "hotdogs" leaves "dogs" as rest, and the result is key "hotdog", said
        // "hot dogs".
        const std::string head = space == std::string::npos ? std::string() : entry.substr(0, space + 1);
        const std::string last = entry.substr(head.size());
        const std::string prefix = joined(head);
        if (!guess.starts_with(prefix) || guess.size() == prefix.size())
            continue;
        const std::string rest = guess.substr(prefix.size());
        for (const std::string& plural : Plurals::of(last))
            if (plural == rest && plural != last && data.isValidWord(plural))
                return Answer{joined(entry), head + rest};
        // The singular of a listed plural; a name such as "athletics" has none.
        if (rest != last && !last.ends_with("ics") && data.isValidWord(rest)) {
            // Tested in reverse: with "eggs" listed and "egg" guessed, the plurals of "egg" are
            // searched for "eggs", so no rule for forming singulars is needed.
            const auto plurals = Plurals::of(rest);
            if (std::find(plurals.begin(), plurals.end(), last) != plurals.end())
                return Answer{joined(entry), head + rest};
        }
    }
    return std::nullopt;
}

void CategoryGame::judge(const std::string& guess) {
    if (const auto answer = answerFor(guess)) {
        // "eggs" after "egg" is the same answer again.
        if (usedWords.contains(answer->key)) {
            play("menu_back");
            say("You already used " + answer->said + ". Try another one!", true);
            return;
        }
        // "eggs" has 4 letters, so 100 + 10 * 4 = 140 points go to correct(). The typed guess is
        // measured, not the listed answer.
        const auto award =
            correct(100 + 10 * static_cast<std::int64_t>(CharacterNames::characters(guess).size()));
        // Both forms are stored: the guess lets submit() stop an exact repeat, the key lets
        // judge() stop another form of the answer.
        usedWords.insert(guess);
        usedWords.insert(answer->key);
        play("correct");
        say("Correct! " + answer->said + " fits " + category + ". Plus " + decimal(award.points) +
                " points." + (award.streak >= 2 ? " " + decimal(award.streak) + " in a row!" : ""),
            true);
        if (auto* h = currentHost())
            h->reportWord(answer->said, true);
        loadRound();
        return;
    }
    if (WordData::shared().isValidWord(guess)) {
        play("menu_back");
        say("I don't have " + guess + " on my list for " + category + ". Try another one!", true);
        return;
    }
    play("wrong");
    wrong();
    say(guess + " doesn't fit " + category + ". Try again!", true);
    // wrong() changed the counts, and the save has to match.
    autosave();
}

// The cost grows with the level: 25, 25 and 50, so three hints take 100 points. The hard limit of
// 1 stops after the first.
void CategoryGame::hint() {
    if (finished)
        return;
    if (hintLevel >= maxHints) {
        say("No more hints available!", true);
        return;
    }
    ++hintLevel;
    play("hint");
    std::string line;
    if (hintLevel == 1) {
        scores.addPoints(-25);
        line = "Hint 1: One answer starts with " + firstLetter(hintWord) + ".";
    } else if (hintLevel == 2) {
        scores.addPoints(-25);
        line = "Hint 2: It ends with " + lastLetter(hintWord) + ".";
    } else {
        scores.addPoints(-50);
        line = "Hint 3: Pattern is " + outline(hintWord, "blank", " ") + ".";
    }
    say(line, true);
    if (auto* h = currentHost())
        h->refresh();
    // Saved at once, so that leaving and resuming does not give the hint back.
    autosave();
}

// Counts as a wrong answer. The hint word must be spoken before loadRound() replaces it.
void CategoryGame::skip() {
    if (finished)
        return;
    play("menu_back");
    wrong();
    say("Skipped. One answer was " + hintWord + ".", true);
    loadRound();
}

void CategoryGame::repeatPrompt() {
    say(roundLine(), true);
}

void CategoryGame::sayScore() {
    say("Score: " + decimal(scores.currentScore) + ". Round " + decimal(round) + " of " + decimal(maxRounds) +
            ".",
        true);
}

void CategoryGame::continueAfterCancel() {
    say("Category: " + category + ". Name a word that fits.", true);
}

void CategoryGame::resumeRestored() {
    beginResumedGame();
    newPrompt();
    say("Welcome back to Category Challenge. " + difficultyTitle() + " difficulty. " + roundLine(), true);
    if (auto* h = currentHost())
        h->refresh();
}

std::string CategoryGame::heading() const {
    return "Round " + decimal(round) + " of " + decimal(maxRounds);
}

std::string CategoryGame::info() const {
    return "Score: " + decimal(scores.currentScore) + "   Streak: " + decimal(scores.currentStreak) +
           "   Hints left: " + decimal(maxHints - hintLevel);
}

// Unlike the spoken hints, which add one fact at a time, this text repeats what is known so far
// and marks gaps with "_".
std::optional<std::string> CategoryGame::extra() const {
    switch (hintLevel) {
    case 0:
        return std::nullopt;
    case 1:
        return "Hint: starts with " + firstLetter(hintWord);
    case 2:
        return "Hint: starts with " + firstLetter(hintWord) + ", ends with " + lastLetter(hintWord);
    default:
        return "Hint: " + outline(hintWord, "_", " ");
    }
}

// Counts finished rounds: in round 3 of 10 it is 2 out of 10. The max() keeps round 0, before the
// first draw, from giving -1.
std::optional<GameEngine::Progress> CategoryGame::progress() const {
    return Progress{static_cast<double>(std::max<std::int64_t>(round - 1, 0)),
                    static_cast<double>(maxRounds)};
}

std::string CategoryGame::footer() const {
    return "Type your guess   Return: submit   " + GameKeys::hint + ": hint   Tab: skip   " +
           GameKeys::repeatKey + ": repeat   " + GameKeys::score + ": score   Escape: save or quit";
}

// "rounds_played" holds the number of the round under way, not of those finished; restoreState()
// and resumeLabel() read it that way.
json CategoryGame::snapshotState() const {
    return {
        {"rounds_played", round},          {"max_rounds", maxRounds},
        {"max_hints", maxHints},           {"category", category},
        {"hint_word", hintWord},           {"hint_level", hintLevel},
        {"used_words", sorted(usedWords)}, {"used_categories", sorted(usedCategories)},
    };
}

void CategoryGame::restoreState(const json& state) {
    auto number = [&](const char* name) { return SavedGames::integer(SafeJSON::member(state, name)); };
    auto text = [&](const char* name) {
        const json* value = SafeJSON::member(state, name);
        return value && value->is_string() ? value->get<std::string>() : std::string();
    };
    auto set = [&](const char* name) {
        const auto list = SafeJSON::stringList(SafeJSON::member(state, name));
        return std::set<std::string>(list.begin(), list.end());
    };
    // A save without these numbers falls back to round 1, no hints taken and the limits the
    // constructor set for the difficulty.
    round = number("rounds_played").value_or(1);
    maxRounds = number("max_rounds").value_or(maxRounds);
    maxHints = number("max_hints").value_or(maxHints);
    category = text("category");
    hintWord = text("hint_word");
    hintLevel = number("hint_level").value_or(0);
    usedWords = set("used_words");
    usedCategories = set("used_categories");
}

std::string CategoryGame::resumeLabel(const json& save) {
    const json* state = SafeJSON::member(save, "state");
    const auto round = SavedGames::integer(SafeJSON::member(state, "rounds_played")).value_or(1);
    const auto rounds = SavedGames::integer(SafeJSON::member(state, "max_rounds")).value_or(10);
    return "Resume your game: round " + decimal(round) + " of " + decimal(rounds) + ", score " +
           SavedGames::grouped(SavedGames::integer(SafeJSON::member(save, "score")).value_or(0));
}

std::string CategoryGame::confirmText(const json&) {
    return "Delete your saved game and start a new one?";
}
