/*
 * Runs a timed spelling game. start, countdown and go follow one another through host timers;
 * loadWord then speaks a word and sets its clock, and submit or a tick at zero closes it and loads
 * the next. startTime is the host time the clock counts from and may lie ahead while the word is
 * being spoken. pausedAt freezes the clock, awaitingHeard holds it at zero until promptHeard, and
 * timerRunning is true while a word is open.
 */
#include "games/SpeedSpellGame.h"

#include "data/Numbers.h"
#include "data/Unicode.h"
#include "data/WordData.h"
#include "games/GameKeys.h"
#include "speech/CharacterNames.h"
#include "speech/Spelling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using Numbers::decimal;

// Rounds to one place: 2.46 becomes "2.5".
std::string oneDecimal(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

} // namespace

SpeedSpellGame::SpeedSpellGame(std::string difficulty, Scores& scores,
                               std::optional<std::vector<std::string>> words_)
    : GameEngine("speed_spell", std::move(difficulty), scores)
    , wordsOverride(std::move(words_)) {}

// An estimate, not a measurement: 0.05 seconds a character plus 1.8. "Word 1: planet" has 14
// characters, so 0.7 + 1.8 = 2.5 seconds.
double SpeedSpellGame::speechSeconds(std::string_view text) {
    return static_cast<double>(CharacterNames::characters(text).size()) * 0.05 + 1.8;
}

int SpeedSpellGame::limit() const {
    if (difficulty == "easy")
        return 15;
    if (difficulty == "hard")
        return 6;
    // Medium, and also any other text.
    return 10;
}

double SpeedSpellGame::hostNow() const {
    auto* h = currentHost();
    // Without a host the time reads 0, which is no real clock value, so elapsed, promptHeard and
    // tick test for a host themselves.
    return h ? h->now() : 0;
}

double SpeedSpellGame::elapsed() const {
    if (!currentHost() || awaitingHeard)
        return 0;
    // While paused, the moment of the pause stands in for now, so the figure holds still. A start
    // still ahead gives a negative value, counted as 0: an answer typed during the speech takes no
    // time.
    const double since = pausedAt.value_or(hostNow()) - startTime;
    return since > 0 ? since : 0;
}

double SpeedSpellGame::remaining() const {
    if (!currentHost())
        return limit();
    return std::max(0.0, limit() - elapsed());
}

std::string SpeedSpellGame::current() const {
    return index >= 0 && index < static_cast<std::int64_t>(words.size())
               ? words[static_cast<std::size_t>(index)]
               : std::string();
}

// The host may run the step after the game is gone; the weak pointer lets it lapse then and does
// not keep the game alive. Without a host the step is dropped and the chain ends.
void SpeedSpellGame::later(double seconds, std::function<void(SpeedSpellGame&)> step) {
    auto* h = currentHost();
    if (!h)
        return;
    std::weak_ptr<GameEngine> weak = weak_from_this();
    h->after(seconds, [weak, step = std::move(step)] {
        if (auto self = weak.lock())
            step(static_cast<SpeedSpellGame&>(*self));
    });
}

// Has room for one step, so a second would replace the first. True means the step now waits for
// resume and the caller must return at once.
bool SpeedSpellGame::holdWhilePaused(std::function<void()> step) {
    if (!isPaused)
        return false;
    pendingStep = std::move(step);
    return true;
}

void SpeedSpellGame::start() {
    words = playable(wordsOverride ? *wordsOverride : WordData::shared().wordList(wordsPerGame, difficulty));
    if (words.empty()) {
        cannotContinue(noWordsSentence());
        return;
    }
    beginGame();
    const std::string intro = "Speed Spell! " + difficultyTitle() + " difficulty. " + decimal(limit()) +
                              " seconds per word. Get ready!";
    say(intro, true);
    acceptingInput = false;
    // Waits for the estimated length of the introduction, so the countdown does not begin over it.
    later(speechSeconds(intro), [](SpeedSpellGame& g) { g.countdown(3); });
}

// Says 3, 2 and 1 with 0.8 seconds between them; step 0 says "Go!" and leads to go 0.3 seconds
// later. A held call keeps its step, so a pause before 2 carries on at 2.
void SpeedSpellGame::countdown(int step) {
    if (finished)
        return;
    std::weak_ptr<GameEngine> weak = weak_from_this();
    if (holdWhilePaused([weak, step] {
            if (auto self = weak.lock())
                static_cast<SpeedSpellGame&>(*self).countdown(step);
        }))
        return;
    if (step > 0) {
        play("countdown");
        say(decimal(step), true);
        later(0.8, [step](SpeedSpellGame& g) { g.countdown(step - 1); });
        return;
    }
    play("countdown_go");
    say("Go!", true);
    later(0.3, [](SpeedSpellGame& g) { g.go(); });
}

void SpeedSpellGame::go() {
    if (finished)
        return;
    std::weak_ptr<GameEngine> weak = weak_from_this();
    if (holdWhilePaused([weak] {
            if (auto self = weak.lock())
                static_cast<SpeedSpellGame&>(*self).go();
        }))
        return;
    acceptingInput = true;
    index = 0;
    loadWord();
}

void SpeedSpellGame::loadWord() {
    if (finished)
        return;
    std::weak_ptr<GameEngine> weak = weak_from_this();
    // Held before anything changes, so the call can run again from the top after the pause.
    if (holdWhilePaused([weak] {
            if (auto self = weak.lock())
                static_cast<SpeedSpellGame&>(*self).loadWord();
        }))
        return;
    if (index >= static_cast<std::int64_t>(words.size())) {
        timerRunning = false;
        finishGame();
        return;
    }
    // These flags belong to one word; left set, they would silence its warnings or deny it the
    // credit for a repeat.
    warned5 = warned2 = repeatCredited = awaitingHeard = false;
    if (auto* h = currentHost())
        h->clearInput();
    const std::string line = "Word " + decimal(index + 1) + ": " + current();
    newPrompt();
    say(line, false);
    const double estimate = speechSeconds(line);
    // Sets the start ahead so that listening costs nothing: at host time 100 with an estimate of
    // 2.5, the clock counts from 102.5.
    startTime = hostNow() + estimate;
    pausedAt.reset();
    timerRunning = true;
    // Comes after the clock is set, because awaitPromptHeard and promptHeard ignore a prompt while
    // timerRunning is false.
    if (auto* h = currentHost()) {
        h->promptPosted(line, estimate);
        h->refresh();
    }
}

void SpeedSpellGame::awaitPromptHeard(std::int64_t promptGeneration) {
    // A generation from an earlier prompt is ignored, so a late call cannot stop the clock of the
    // present word.
    if (promptGeneration == generation && timerRunning)
        awaitingHeard = true;
}

void SpeedSpellGame::promptHeard(std::int64_t promptGeneration, double heardAt) {
    if (promptGeneration != generation || !timerRunning || !currentHost())
        return;
    const double now = hostNow();
    // Never later than now, or the clock would begin in the future.
    const double heard = std::min(heardAt, now);
    if (awaitingHeard) {
        // The word's clock starts when its speech ended (reported a moment
        // later), or stands still from now when a dialog has come up meanwhile.
        awaitingHeard = false;
        if (isPaused) {
            // With both set to the same moment elapsed is 0, and resume later moves the start by
            // exactly the time spent paused.
            startTime = now;
            pausedAt = now;
        } else {
            startTime = heard;
        }
        return;
    }
    // When nothing was waiting, a report can only bring the start forward: 101.8 replaces an
    // estimate of 102.5, while 103 changes nothing. A frozen clock is left alone.
    if (!pausedAt && heard < startTime)
        startTime = heard;
}

void SpeedSpellGame::tick() {
    if (!timerRunning || pausedAt || finished || awaitingHeard || !currentHost())
        return;
    const double now = hostNow();
    // The word is taken to be still sounding, so no warning is due.
    if (now < startTime)
        return;
    const double left = limit() - (now - startTime);
    // The flag lets the warning sound once though tick keeps running. At the limit of 6 it comes
    // after one second.
    if (left <= 5 && !warned5) {
        warned5 = true;
        play("time_warning");
        say("5 seconds", false);
    }
    if (left <= 2 && !warned2) {
        warned2 = true;
        play("time_critical");
        say("2 seconds", false);
    }
    if (left <= 0) {
        // Closed first, so the same word cannot time out twice or still be answered.
        timerRunning = false;
        play("wrong");
        wrong();
        const std::string word = current();
        say("Time's up! The word was " + CharacterNames::sayAndSpell(word) + ".", true);
        if (auto* h = currentHost())
            h->reportWord(word, false);
        ++index;
        loadWord();
    }
}

void SpeedSpellGame::submit(const std::string& text) {
    const std::string typed = Unicode::trimSpaces(text);
    // Tested before the clock, so an empty entry gets its reminder even when no word is open, and
    // costs nothing.
    if (typed.empty()) {
        say("Type the word first.", true);
        return;
    }
    if (!timerRunning || finished)
        return;
    // Whole milliseconds, as keys are stamped, so the points never depend on a rounding error.
    const std::int64_t ms = std::llround(elapsed() * 1000);
    const double t = static_cast<double>(ms) / 1000;
    timerRunning = false;
    // Cleared only after elapsed() was read: that gives 0 while the flag is set, and would
    // otherwise measure from the estimated start.
    awaitingHeard = false;
    const std::string word = current();
    if (Spelling::matches(typed, word)) {
        // One point for each full 50 milliseconds left: a limit of 10 and 2300 ms give 7700 / 50 =
        // 154. The floor of 0 covers an answer that comes after the time is up but before the next
        // tick.
        const std::int64_t bonus = std::max<std::int64_t>(0, (limit() * 1000 - ms) / 50);
        const auto letters = static_cast<std::int64_t>(CharacterNames::characters(word).size());
        // For "planet" with a bonus of 154 this passes 50 + 60 + 154 = 264.
        const auto award = correct(50 + 10 * letters + bonus);
        play("correct");
        // The bounds are strict, so exactly 2 seconds is "Quick!" and exactly 4 gets no opening.
        const std::string opening = t < 2 ? "Lightning fast! " : t < 4 ? "Quick! " : "";
        const std::string streakText = award.streak >= 2 ? " Streak: " + decimal(award.streak) + "!" : "";
        say(opening + "Correct! " + oneDecimal(t) + " seconds. Plus " + decimal(award.points) + " points." +
                streakText,
            true);
        if (auto* h = currentHost())
            h->reportWord(word, true);
    } else {
        play("wrong");
        wrong();
        // A blocked word is never said back.
        if (inappropriate(typed))
            say("Not quite! The word was " + CharacterNames::sayAndSpell(word) + ".", true);
        else
            say("Not quite! You typed " + CharacterNames::sayAndSpell(Unicode::lower(typed)) +
                    ". The word was " + CharacterNames::sayAndSpell(word) + ".",
                true);
        if (auto* h = currentHost())
            h->reportWord(word, false);
    }
    // Right or wrong, the game moves on; there is no second try at a word.
    ++index;
    loadWord();
}

void SpeedSpellGame::repeatPrompt() {
    const std::string word = current();
    if (!timerRunning || word.empty())
        return;
    say(word, true);
    if (awaitingHeard) {
        // A clock still waiting for the word to be heard waits for the repeat as well
        // (the key that asked for it has cut the screen reader's speech short).
        if (auto* h = currentHost())
            h->promptPosted(word, speechSeconds(word));
        return;
    }
    // Time is given back once a word; otherwise repeated requests could stretch the clock without
    // end.
    if (repeatCredited)
        return;
    repeatCredited = true;
    // A later start means more time: for six letters 0.3 + 1.8 = 2.1 seconds.
    startTime += speechSeconds(word);
}

void SpeedSpellGame::sayScore() {
    say("Score: " + decimal(scores.currentScore), true);
}

void SpeedSpellGame::pause() {
    isPaused = true;
    // A second pause keeps the first moment. A clock waiting to be heard has nothing to freeze
    // yet; promptHeard freezes it if the game is still paused.
    if (timerRunning && !pausedAt && !awaitingHeard && currentHost())
        pausedAt = hostNow();
}

void SpeedSpellGame::resume() {
    isPaused = false;
    if (pausedAt && currentHost()) {
        // Moves the start by the length of the pause: started at 100, paused at 104 and resumed at
        // 134, it becomes 130 and elapsed is still 4.
        startTime += hostNow() - *pausedAt;
        pausedAt.reset();
        // Marks warnings already passed, so they do not sound again: with 4 seconds left the first
        // is marked and the second is still to come. pausedAt must be cleared by now, or remaining
        // would set the new start against the old moment.
        warned5 = remaining() <= 5;
        warned2 = remaining() <= 2;
    }
    if (pendingStep) {
        // Taken out before it runs, so a step that stores a new one does not have it wiped
        // afterwards.
        auto step = std::move(pendingStep);
        pendingStep = nullptr;
        step();
    }
}

void SpeedSpellGame::addTime(double seconds) {
    // Skipped while waiting, since promptHeard will set the start anew and the shift would be
    // lost.
    if (timerRunning && !awaitingHeard)
        startTime += seconds;
}

void SpeedSpellGame::continueAfterCancel() {
    // Read before resume, which may run a held loadWord. That starts the clock and speaks the word
    // itself, so testing afterwards would have it said twice.
    const bool running = timerRunning;
    resume();
    if (running)
        say("Spell: " + current(), true);
}

std::string SpeedSpellGame::heading() const {
    const auto count = static_cast<std::int64_t>(words.size());
    // The cap keeps the number within the count after the last word, when index equals it.
    return "Word " + decimal(std::min(index + 1, std::max<std::int64_t>(count, 1))) + " of " + decimal(count);
}

std::string SpeedSpellGame::puzzle() const {
    // The word is on the board only once its clock runs: during the countdown
    // a player who reads the screen would have it before the others hear it,
    // and before the time it takes is counted.
    return timerRunning ? current() : std::string();
}

std::string SpeedSpellGame::info() const {
    // With no clock running the full limit is shown, as during the countdown.
    return "Time remaining: " + oneDecimal(timerRunning ? remaining() : limit()) +
           "s   Score: " + decimal(scores.currentScore);
}

std::optional<GameEngine::Progress> SpeedSpellGame::progress() const {
    return Progress{static_cast<double>(index), static_cast<double>(words.size())};
}

std::string SpeedSpellGame::footer() const {
    return "Type the word   Return: submit   " + GameKeys::repeatKey + ": repeat word   " + GameKeys::score +
           ": score   Escape: quit";
}

std::optional<std::string> SpeedSpellGame::wordToSpellSlowly() const {
    // Only the word in play: spelling it during the countdown would give it away.
    return timerRunning ? current() : std::string();
}
