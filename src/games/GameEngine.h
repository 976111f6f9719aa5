#pragma once

#include "data/Scores.h"
#include "games/GameHost.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class SaveSlot;

// The base of the word games. It owns what every game shares: the key and
// difficulty, the running score (in the application's Scores), the answer
// counts, the lifecycle flags, the prompt generation that keeps keys typed
// ahead of a prompt from counting, the end line and high-score entry, saving
// with autosave, suspend and restore, and the play statistics a save carries.
//
// A game never speaks, plays, reads the clock or waits by itself: all of that
// goes through its host (the game screen, or the self-test's recording host).
// A game is a small subclass that overrides the operations below whose base
// versions do nothing. Make games with std::make_shared, so callbacks that
// arrive later can hold them weakly (weakly()). Main thread only.
class GameEngine : public std::enable_shared_from_this<GameEngine> {
public:
    using Progress = std::pair<double, double>; // done, total

    struct StatsMark {
        std::int64_t correct = 0;
        std::int64_t wrong = 0;
        double time = 0;
    };

    static constexpr std::string_view lettersOnly = "Only the letters A to Z can be typed here.";
    static constexpr std::string_view oneWord = "One word. Type it without spaces.";

    virtual ~GameEngine();
    GameEngine(const GameEngine&) = delete;
    GameEngine& operator=(const GameEngine&) = delete;

    const std::string key;        // "word_scramble", "hangman", "speed_spell", "category", "word_chain"
    const std::string difficulty; // "easy", "medium" or "hard"
    Scores& scores;               // the running score and streak live here
    std::weak_ptr<GameHost> host;
    int correctCount = 0; // right answers in this run of the engine (not restored)
    int wrongCount = 0;
    bool finished = false;  // ended or suspended: nothing more is scored
    bool suspended = false; // ended by being saved and left
    bool started = false;
    bool introInterrupt = true; // whether the opening line cuts off speech already queued
    std::int64_t generation = 0;
    double promptPostedAt = 0; // host clock
    bool acceptingInput = true;
    std::string endLine;
    std::optional<Scores::GameEnd> result;
    std::shared_ptr<SaveSlot> saveSlot;

    void setHost(GameHost& newHost) { host = newHost.weakSelf(); }
    // The host while it exists.
    GameHost* currentHost() const { return host.lock().get(); }

    // --- What a game overrides -------------------------------------------------------
    virtual std::string scoreKey() const;
    virtual std::string name() const;
    virtual std::string difficultyTitle() const;
    virtual std::string musicName() const;
    virtual void start() {}
    virtual void submit(const std::string& text) { (void)text; }
    virtual bool takesLetterGuesses() const { return false; }
    // A typed letter, already folded to a to z, when the game takes letter guesses (Hangman).
    virtual void guess(const std::string& letter) { (void)letter; }
    virtual int maxInput() const { return 40; }
    virtual bool supportsHint() const { return false; }
    virtual bool supportsSkip() const { return false; }
    virtual bool supportsDefine() const { return false; }
    virtual bool supportsGiveUp() const { return false; }
    virtual void hint() {}
    virtual void skip() {}
    virtual void define() {}
    virtual void repeatPrompt() {}
    virtual void sayScore() {}
    // After the player chose to go on (leave menu, a question answered No, back from another screen).
    virtual void continueAfterCancel() {}
    virtual std::string quitQuestion() const { return "Quit game?"; }
    virtual void keepPlaying() { continueAfterCancel(); }
    virtual void endNow() { finishGame(); }
    virtual void resumeRestored() {}
    virtual void returnPressed(const std::string& text) { submit(text); }
    // Every 0.1 s while the game screen shows the game.
    virtual void tick() {}
    virtual void pause() {}
    virtual void resume() {}
    // A global answer is being spoken for this long.
    virtual void addTime(double seconds) { (void)seconds; }
    // The host will report the end of this prompt's speech, as observed: a
    // clock that starts when the prompt is heard waits for it.
    virtual void awaitPromptHeard(std::int64_t promptGeneration) { (void)promptGeneration; }
    // The prompt's speech ended at `heardAt` on the host's clock.
    virtual void promptHeard(std::int64_t promptGeneration, double heardAt) {
        (void)promptGeneration;
        (void)heardAt;
    }
    virtual std::string heading() const { return {}; }
    virtual std::string puzzle() const { return {}; }
    virtual std::string info() const;
    virtual std::optional<std::string> extra() const { return std::nullopt; }
    virtual std::optional<Progress> progress() const { return std::nullopt; }
    virtual std::string footer() const { return {}; }
    virtual std::string inputLabel() const { return "Your answer"; }
    virtual bool saves() const { return false; }
    virtual bool hasProgress() const { return false; }
    virtual nlohmann::json snapshotState() const { return nlohmann::json::object(); }
    virtual void restoreState(const nlohmann::json& state) { (void)state; }
    virtual std::string savedMessage() const;
    virtual std::string scorePhrase() const { return "Your score"; }

    // What the game screen asks of particular games without knowing them:
    // Return goes to returnPressed() while input is off (Hangman between words);
    virtual bool waitsForNextWord() const { return false; }
    // the word the spell-slowly command spells (Speed Spell's word in play);
    virtual std::optional<std::string> wordToSpellSlowly() const { return std::nullopt; }
    // the chain length that may raise the best chain when the game ends or is left (Word Chain);
    virtual std::optional<std::int64_t> chainToRecord() const { return std::nullopt; }
    // whether the board shows a running clock, redrawn twice a second (Speed Spell).
    virtual bool showsClock() const { return false; }

    // --- What games call ----------------------------------------------------------------
    void say(const std::string& text, bool interrupt);
    void play(const std::string& sound);
    // The opening every new game shares: started, the running score and streak
    // reset, the statistics started afresh, the start sound and the game's music.
    void beginGame();
    // The same for a game resumed from a save, whose score and statistics came with it.
    void beginResumedGame();
    // A new question: keys stamped before now no longer count.
    void newPrompt();
    Scores::Award correct(std::int64_t points);
    void wrong();
    // True (and refused aloud) unless the text is a non-empty run of a to z.
    bool refuseUnlessPlain(const std::string& text);
    // A word the content filter blocks: neither right nor wrong.
    void refuse();
    // Ends the game once: the score is recorded, the end line said, the host told.
    void finishGame(const std::string& prefix = "Game over! ");
    // The game cannot go on because its built-in words are missing or damaged:
    // says so in one sentence and ends without scoring; a save is left as it was.
    void cannotContinue(const std::string& sentence);
    // "<name> cannot be played: its built-in word list is empty or damaged."
    std::string noWordsSentence() const;
    // The game's save slot, made with the default path on first use.
    SaveSlot& slot();
    void statsStart(const nlohmann::json* stats);
    std::map<std::string, std::int64_t> statsNow();
    // Right and wrong answers of the whole game: those of the runs before it was
    // saved and resumed, which correctCount and wrongCount do not hold, included.
    std::pair<std::int64_t, std::int64_t> answersInWholeGame();
    nlohmann::json buildSave();
    // Queues a snapshot when there is something worth resuming; never waits.
    void autosave();
    // Writes a snapshot and waits for it (at most the slot's five seconds).
    bool saveNow();
    // Saves, then ends the game without scoring it; false (and still open) when the save failed.
    bool suspend();
    // From a validated save, before the game screen first shows.
    void restore(const nlohmann::json& data);

    // --- Shared text functions ------------------------------------------------------------
    // The music bed of a game key; the menu music for any other key.
    static std::string musicFor(std::string_view key);
    static std::string streakSound(std::int64_t streak);
    static std::string plural(std::int64_t n, std::string_view noun);
    static bool isPlainWord(std::string_view text);
    static bool isPlainLetter(std::string_view character);
    // A typed character as one plain letter: compatibility form, marks dropped,
    // lower case; none unless exactly one of a to z is left ('É' gives 'e', 'ß' none).
    static std::optional<std::string> fold(std::string_view character);
    // Every "_" of a board line read as "blank".
    static std::string spokenBoard(std::string_view text);
    // "cat" -> "C, A, T".
    static std::string spellOut(std::string_view word);
    // The words a player can type: lower-cased, and only those made of a to z.
    static std::vector<std::string> playable(const std::vector<std::string>& words);
    // A word's outline: its first letter, the filler once for each letter
    // between, its last letter, joined by the separator ("P, blank, blank, T").
    static std::string outline(std::string_view word, std::string_view filler, std::string_view separator);
    static bool inappropriate(std::string_view word);
    // A uniformly random index below count (count above 0).
    static std::size_t randomBelow(std::size_t count);

protected:
    GameEngine(std::string key, std::string difficulty, Scores& scores);

    // Work for later (a verdict, a lookup) that does nothing once the game is gone.
    template <class G, class... Args>
    std::function<void(Args...)> weakly(std::function<void(G&, Args...)> work) {
        std::weak_ptr<GameEngine> weak = weak_from_this();
        return [weak, work = std::move(work)](Args... args) {
            if (auto self = weak.lock())
                work(static_cast<G&>(*self), std::forward<Args>(args)...);
        };
    }

private:
    double hostNow() const;

    // Play statistics carried in from a save, and where this run's count started.
    std::map<std::string, std::int64_t> statsBase{
        {"correct", 0}, {"wrong", 0}, {"best_streak", 0}, {"play_seconds", 0}};
    StatsMark statsMark;
    std::int64_t bestStreakSeen = 0;
};
