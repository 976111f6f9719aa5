/*
 * Each turn has two halves: submit rejects what it can judge on the spot and passes the rest to
 * the host, and verdict completes the turn when the answer arrives. Between the two, checking
 * stays raised so that no second word can enter. A valid verdict adds the word to chain and
 * chainSet and moves letter on, so the three change together. define and defined split a spoken
 * definition the same way, with definitionPending as the mark. Both answers come back through weak
 * pointers, so a game destroyed in the meantime is simply skipped.
 */
#include "games/WordChainGame.h"

#include "data/Numbers.h"
#include "data/SafeJSON.h"
#include "data/Unicode.h"
#include "data/WordData.h"
#include "games/GameKeys.h"
#include "games/SavedGames.h"
#include "lookup/LookupResult.h"
#include "lookup/WordService.h"

#include <algorithm>
#include <cctype>

namespace {

using json = nlohmann::json;
using Numbers::decimal;

// Joins the half-open range from..to. The end may lie past the last part: a limit of 5 on three
// words joins those three.
std::string joined(const std::vector<std::string>& parts, std::size_t from, std::size_t to,
                   std::string_view separator) {
    std::string out;
    for (std::size_t i = from; i < to && i < parts.size(); ++i) {
        if (i > from)
            out += separator;
        out += parts[i];
    }
    return out;
}

} // namespace

WordChainGame::WordChainGame(std::string difficulty, Scores& scores, std::optional<char> startLetter_)
    : GameEngine("word_chain", std::move(difficulty), scores)
    , startLetter(startLetter_ ? std::optional<char>(static_cast<char>(std::tolower(*startLetter_)))
                               : std::nullopt) {
    // this-> matters here: the parameter of the same name has already been moved from.
    online = this->difficulty != "easy";
    minLength = this->difficulty == "hard" ? 4 : 3;
}

// toupper is defined only for unsigned char values, hence the cast before the call.
std::string WordChainGame::upper() const {
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
}

std::string WordChainGame::words() const {
    return SavedGames::countPhrase(chainLength(), "word");
}

std::vector<char> WordChainGame::availableStartLetters(std::int64_t minLength, WordData& data) {
    // A start letter no built-in word begins with would leave the player nothing to type
    // whenever the dictionary cannot be reached.
    std::set<char> found;
    // Both lists pass the same test, and the set keeps one entry per letter however many words
    // begin with it.
    auto scan = [&](const auto& list) {
        for (const std::string& word : list)
            if (static_cast<std::int64_t>(word.size()) >= minLength && isPlainWord(word) &&
                startLetters.find(word[0]) != std::string_view::npos)
                found.insert(word[0]);
    };
    scan(data.curated);
    // The larger list is consulted only when the curated words leave some start letter uncovered.
    if (found.size() < startLetters.size())
        scan(*data.spellingWords());
    std::vector<char> out;
    // Walking startLetters rather than the set gives the result in the order of that constant.
    for (char c : startLetters)
        if (found.contains(c))
            out.push_back(c);
    return out;
}

void WordChainGame::start() {
    std::vector<char> letters;
    // A letter given to the constructor is taken as it is, without a look at the word lists.
    if (startLetter)
        letters.push_back(*startLetter);
    else
        letters = availableStartLetters(minLength, WordData::shared());
    // Must come before the draw below, which needs at least one letter to pick from.
    if (letters.empty()) {
        cannotContinue(noWordsSentence());
        return;
    }
    letter = letters[randomBelow(letters.size())];
    beginGame();
    newPrompt();
    say("Word Chain! " + difficultyTitle() + " difficulty. " +
            (online ? "Online dictionary" : "Offline word list") + ". Starting letter: " + upper() + ". Go!",
        introInterrupt);
    if (auto* h = currentHost())
        h->refresh();
}

void WordChainGame::submit(const std::string& text) {
    if (finished)
        return;
    if (checking) {
        say("Still checking the last word.", true);
        return;
    }
    // chainSet and letter are compared in lower case, so "Apple " and "apple" have to become the
    // same word first.
    const std::string word = Unicode::lower(Unicode::trimSpaces(text));
    if (word.empty()) {
        say("Type a word starting with " + upper() + ".", true);
        return;
    }
    if (inappropriate(word)) {
        refuse();
        return;
    }
    if (refuseUnlessPlain(word))
        return;
    std::string broken;
    // Only the first broken rule is spoken. With the letter e and a minimum of 3, "ox" is called
    // too short and its wrong start goes unmentioned. The word was checked for being empty above,
    // so word[0] exists.
    if (static_cast<std::int64_t>(word.size()) < minLength)
        broken = "Word must be at least " + decimal(minLength) + " letters.";
    else if (word[0] != letter)
        broken = "Word must start with " + upper() + ".";
    else if (chainSet.contains(word))
        broken = "You already used that word!";
    // A broken rule is settled here without asking the host. It goes through wrong(), but chain
    // and letter stay as they were, so the player answers the same prompt again.
    if (!broken.empty()) {
        play("chain_break");
        wrong();
        if (auto* h = currentHost())
            h->clearInput();
        say(broken, true);
        if (auto* h = currentHost())
            h->refresh();
        autosave();
        return;
    }
    // Raised before the host is asked, so that even an immediate answer finds it set and verdict
    // can lower it.
    checking = true;
    auto* h = currentHost();
    if (h)
        h->clearInput();
    // This only decides whether the wait is announced. The host is asked for a verdict even when
    // the built-in lists know the word.
    if (online && !WordData::shared().isValidWord(word))
        say("Checking word...", true);
    // The callback owns a copy of the word and only a weak pointer to the game, so a pending check
    // neither keeps the game alive nor touches it once it is gone.
    if (h)
        h->validateChain(word, online, [weak = weak_from_this(), word](GameHost::Verdict v) {
            if (auto self = weak.lock())
                static_cast<WordChainGame&>(*self).verdict(word, v);
        });
}

void WordChainGame::verdict(const std::string& word, GameHost::Verdict v) {
    // A verdict after the game ended (given up, or saved and left) changes nothing.
    if (finished)
        return;
    // Lowered ahead of the early returns below; otherwise a refused word would leave submit
    // answering "Still checking" from then on.
    checking = false;
    auto clear = [this] {
        if (auto* h = currentHost())
            h->clearInput();
    };
    switch (v) {
    case GameHost::Verdict::valid: {
        // The word may have been learned as offensive while it was being checked.
        if (inappropriate(word)) {
            refuse();
            return;
        }
        if (refuseUnlessPlain(word))
            return;
        // The word joins the chain before scoring, so chainLength() already counts it. "apple" as
        // the third word passes 10 * 5 + 5 * 3 = 65 to correct(), and the next letter becomes e.
        // The points spoken are those correct() returns.
        chain.push_back(word);
        chainSet.insert(word);
        letter = word.back();
        const auto award = correct(10 * static_cast<std::int64_t>(word.size()) + 5 * chainLength());
        // The special sounds belong to lengths of exactly 5 and 10; a chain of 6 or 11 gets the
        // ordinary one.
        play(chainLength() == 10 ? "chain_10" : chainLength() == 5 ? "chain_5" : "chain_grow");
        newPrompt();
        say(word + "! Chain length: " + decimal(chainLength()) + ". Plus " + decimal(award.points) +
                " points. Next letter: " + upper() + ".",
            true);
        if (auto* h = currentHost())
            h->reportWord(word, true);
        clear();
        break;
    }
    case GameHost::Verdict::notAWord:
        play("chain_break");
        wrong();
        clear();
        say(online ? "'" + word + "' is not a recognized English word." : "I don't recognize that word.",
            true);
        break;
    // Here and in the unknown case wrong() is not called, since the word was never actually
    // judged. The chain and letter stand, ready for another try.
    case GameHost::Verdict::network:
        play("chain_break");
        clear();
        say("I can't reach the dictionary and that word isn't in the offline list. Try another word.", true);
        break;
    case GameHost::Verdict::unknown:
        play("chain_break");
        clear();
        say("Could not check that word. Try another.", true);
        break;
    }
    // Reached by the cases that break out of the switch; a word refused inside the valid case has
    // returned before this.
    if (auto* h = currentHost())
        h->refresh();
    autosave();
}

void WordChainGame::define() {
    if (chain.empty()) {
        say("No words in chain yet.", true);
        return;
    }
    if (definitionPending) {
        say("Still looking up " + *definitionPending + ".", true);
        return;
    }
    const std::string word = chain.back();
    // Set before the lookup starts. It blocks a second request, and defined matches the answer
    // against it.
    definitionPending = word;
    say("Looking up " + word + "...", true);
    if (auto* h = currentHost())
        h->lookup(word, [weak = weak_from_this(), word](const LookupResult& result) {
            if (auto self = weak.lock())
                static_cast<WordChainGame&>(*self).defined(word, result);
        });
}

void WordChainGame::defined(const std::string& word, const LookupResult& result) {
    // An empty optional equals no string, so an answer nobody is waiting for is dropped here, as
    // is one for a different word.
    if (definitionPending != word)
        return;
    definitionPending.reset();
    // The mark is cleared first, then a finished game stays silent.
    if (finished)
        return;
    // A result that is neither valid nor carries an error has nothing to format, so a fixed
    // sentence stands in.
    say(result.valid || result.error ? WordService::formatWordInfo(result)
                                     : std::string("The dictionary is not available right now."),
        true);
}

void WordChainGame::repeatPrompt() {
    say("Current letter: " + upper() + ". Chain length: " + decimal(chainLength()) + ".", true);
}

void WordChainGame::sayScore() {
    say("Score: " + decimal(scores.currentScore) + ". Chain: " + words() + ".", true);
}

void WordChainGame::continueAfterCancel() {
    say("Continue! Current letter: " + upper() + ".", true);
}

// Names at most the first five words and counts the others: a chain of seven lists five, then "...
// and 2 more".
std::string WordChainGame::endPrefix() const {
    std::string out = "Game over! Chain of " + words() + ". ";
    if (chain.empty())
        return out;
    out += "Your chain: " + joined(chain, 0, 5, ", ");
    if (chain.size() > 5)
        out += "... and " + decimal(chainLength() - 5) + " more";
    return out + ". ";
}

void WordChainGame::endNow() {
    finishGame(endPrefix());
}

// Speaks from chain and letter, so restoreState has to run first. Unlike start, it draws no new
// letter.
void WordChainGame::resumeRestored() {
    beginResumedGame();
    newPrompt();
    say("Welcome back to Word Chain. " + difficultyTitle() + " difficulty. " + words() +
            " in your chain. The last word was " + (chain.empty() ? std::string() : chain.back()) +
            ". Next letter: " + upper() + ".",
        true);
    if (auto* h = currentHost())
        h->refresh();
}

std::string WordChainGame::heading() const {
    return "Chain length: " + decimal(chainLength());
}

std::string WordChainGame::puzzle() const {
    return "Next letter: " + upper();
}

std::string WordChainGame::info() const {
    const std::string score = "Score: " + decimal(scores.currentScore);
    if (chain.empty())
        return score;
    // Shows the newest five words, where endPrefix names the oldest five. With seven words, from
    // is 2.
    const std::size_t from = chain.size() > 5 ? chain.size() - 5 : 0;
    return joined(chain, from, chain.size(), " -> ") + "   " + score;
}

std::string WordChainGame::footer() const {
    return "Type a word starting with the letter shown   Return: submit   " + GameKeys::define +
           ": define   " + GameKeys::giveUp + ": give up   Escape: save or end";
}

std::string WordChainGame::savedMessage() const {
    return "Chain saved, " + words() + ". Choose Word Chain from the Games menu to carry on.";
}

// The keys must match those read by restoreState and savedChain. chainSet is left out because it
// can be rebuilt from chain, and a check or lookup under way is not saved.
json WordChainGame::snapshotState() const {
    return {
        {"chain", chain},
        {"current_letter", std::string(1, letter)},
        {"min_word_length", minLength},
        {"use_online", online},
    };
}

void WordChainGame::restoreState(const json& state) {
    chain = SafeJSON::stringList(SafeJSON::member(state, "chain"));
    // Without this rebuild, words from before the save could be played again.
    chainSet = std::set<std::string>(chain.begin(), chain.end());
    // A missing, empty or non-text entry leaves letter unchanged; of a longer text only the first
    // character counts.
    if (const json* current = SafeJSON::member(state, "current_letter");
        current && current->is_string() && !current->get<std::string>().empty())
        letter = current->get<std::string>()[0];
    // The saved limit and online flag replace those the constructor derived from the difficulty;
    // unusable entries keep the constructor's values.
    minLength = SavedGames::integer(SafeJSON::member(state, "min_word_length")).value_or(minLength);
    if (const json* flag = SafeJSON::member(state, "use_online"); flag && flag->is_boolean())
        online = flag->get<bool>();
}

namespace {

// Reads the chain straight from the save's "state" entry, so the menu texts below need no game
// object.
std::vector<std::string> savedChain(const json& save) {
    return SafeJSON::stringList(SafeJSON::member(SafeJSON::member(save, "state"), "chain"));
}

} // namespace

std::string WordChainGame::resumeLabel(const json& save) {
    const auto chain = savedChain(save);
    return "Resume your chain: " + SavedGames::countPhrase(static_cast<std::int64_t>(chain.size()), "word") +
           ", last word " + (chain.empty() ? std::string() : chain.back());
}

std::string WordChainGame::confirmText(const json& save) {
    return "Delete your saved chain of " +
           SavedGames::countPhrase(static_cast<std::int64_t>(savedChain(save).size()), "word") +
           " and start a new chain?";
}
