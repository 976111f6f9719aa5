/*
 * Plays a chain of words on the real engine, with the engine's own scoring, prompts and saving. A
 * submitted word goes through the refusals, then the first letter check, and an accepted one sets
 * the letter for the next turn. The chain and the letter are the state that a save carries and a
 * restore reads back. The other fields are switches a test sets beforehand or records of the calls
 * the engine and the screen made.
 */
#pragma once

#include "data/SafeJSON.h"
#include "games/GameEngine.h"
#include "games/SavedGames.h"

#include <string>
#include <vector>

// The smallest real game, for testing the engine, the screen and the menus:
// each word must start with the letter asked for, and its last letter is the
// next one. It saves as a Word Chain would, so its saves pass validation.
// The switches let a test give it the traits of the other games.
class MiniGame : public GameEngine {
public:
    MiniGame(std::string difficulty, Scores& scores)
        : GameEngine("word_chain", std::move(difficulty), scores) {}

    std::vector<std::string> chain;
    // One lower case letter; upper() reads its first character.
    std::string letter = "s";
    bool saving = true;
    bool letterGuesses = false;
    bool betweenWords = false;
    bool hints = true;
    bool noWords = false; // as if its built-in list were empty
    int limit = 40;
    std::vector<std::string> guesses;
    // Holds refused and wrong texts too, since submit() adds the text before judging it.
    std::vector<std::string> submitted;
    int pauses = 0;
    int resumes = 0;
    int ticks = 0;
    double addedTime = 0;

    // Works on a to z by distance: 's' is 18 past 'a', and 18 past 'A' is 'S'.
    std::string upper() const { return std::string(1, static_cast<char>(letter[0] - 'a' + 'A')); }

    void start() override {
        // Stops before beginGame(), so a game without words never starts.
        if (noWords) {
            cannotContinue(noWordsSentence());
            return;
        }
        beginGame();
        say("Mini! Starting letter: " + upper() + ".", introInterrupt);
        newPrompt();
        // The host may have gone away, so it is asked for anew at each use.
        if (auto* h = currentHost())
            h->refresh();
    }

    void submit(const std::string& text) override {
        submitted.push_back(text);
        // Also turns away the empty text, so the last letter can be taken further down. A refusal
        // returns early: no miss is counted and nothing is saved.
        if (refuseUnlessPlain(text))
            return;
        if (inappropriate(text)) {
            refuse();
            return;
        }
        if (text.substr(0, 1) != letter) {
            wrong();
            say("Word must start with " + upper() + ".", true);
        } else {
            // From the letter "s", "sun" joins the chain, the letter becomes "n" and a first
            // answer earns 10 points. A word already in the chain is accepted again.
            chain.push_back(text);
            letter = text.substr(text.size() - 1);
            const auto award = correct(10);
            newPrompt();
            say(text + "! Plus " + std::to_string(award.points) + " points. Next letter: " + upper() + ".",
                true);
            if (auto* h = currentHost())
                h->reportWord(text, true);
        }
        if (auto* h = currentHost()) {
            h->clearInput();
            h->refresh();
        }
        // Reached after a wrong answer too, so a miss is part of the save.
        autosave();
    }

    void resumeRestored() override {
        beginResumedGame();
        newPrompt();
        say("Welcome back. Next letter: " + upper() + ".", true);
    }

    bool supportsHint() const override { return hints; }
    void hint() override { say("Hint: think of a word starting with " + upper() + ".", true); }
    void repeatPrompt() override { say("Current letter: " + upper() + ".", true); }
    void sayScore() override { say("Score: " + std::to_string(scores.currentScore) + ".", true); }
    void continueAfterCancel() override { say("Continue! Current letter: " + upper() + ".", true); }
    bool takesLetterGuesses() const override { return letterGuesses; }
    void guess(const std::string& l) override { guesses.push_back(l); }
    bool waitsForNextWord() const override { return betweenWords; }
    int maxInput() const override { return limit; }
    void pause() override { ++pauses; }
    void resume() override { ++resumes; }
    void tick() override { ++ticks; }
    void addTime(double seconds) override { addedTime += seconds; }
    std::optional<std::int64_t> chainToRecord() const override {
        return static_cast<std::int64_t>(chain.size());
    }

    std::string heading() const override { return "Chain length: " + std::to_string(chain.size()); }
    std::string puzzle() const override { return "Next letter: " + upper(); }
    std::string footer() const override { return "Type a word   Escape: save or end"; }
    bool saves() const override { return saving; }
    bool hasProgress() const override { return !chain.empty(); }
    // The last two values are constants; restoreState() does not read them back.
    nlohmann::json snapshotState() const override {
        return {{"chain", chain}, {"current_letter", letter}, {"min_word_length", 1}, {"use_online", false}};
    }
    void restoreState(const nlohmann::json& state) override {
        // A chain that is missing or cannot be read becomes an empty one.
        chain = SavedGames::words(SafeJSON::member(state, "chain"), 0).value_or(std::vector<std::string>{});
        // If the letter is missing or not a string, the present one stays.
        if (const auto* l = SafeJSON::member(state, "current_letter"); l && l->is_string() && !l->empty())
            letter = l->get<std::string>().substr(0, 1);
    }
};
