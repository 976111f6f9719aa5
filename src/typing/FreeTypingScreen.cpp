/*
 * Runs the timed free typing test on screen, joining the base screen's timing and key handling to
 * a FreeTypingRun that does the counting. The typed text lives in the board's surface and is read
 * from there whenever the word count, the last word or the final result is needed. Keys are
 * filtered first, and what remains goes to the base class's field typing, except Return, which is
 * handled here.
 */
#include "typing/FreeTypingScreen.h"

#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "typing/TypingArea.h"
#include "typing/TypingKeys.h"
#include "typing/TypingPerform.h"
#include "ui/BoardView.h"
#include "ui/ThemedLabel.h"
#include "ui/TypingSurface.h"

#include <algorithm>
#include <cmath>

FreeTypingScreen::FreeTypingScreen(std::int64_t seconds)
    : TimedTestScreen("Free Typing", "You are typing", seconds)
    , test(seconds) {
    footer = "Type anything   Escape: stop";
    board->setLine(board->heading, std::to_string(seconds) + " seconds left");
    board->setLine(board->puzzle, std::nullopt);
}

std::string FreeTypingScreen::introduction() const {
    return test.intro();
}

double FreeTypingScreen::introductionTimeout() const {
    // The wait lasts as long as the introduction takes to say, but at least one second.
    return std::max(Speaker::shared().estimate(test.intro()), 1.0);
}

std::vector<Countdown::Step> FreeTypingScreen::countdownSteps() {
    const auto step = [](const char* sound, const char* said) {
        // The captured pointers refer to string literals, which outlive the delayed steps.
        return [said, sound] {
            Audio::shared().play(sound);
            Speaker::shared().answer(said, true);
        };
    };
    return {{0, step("countdown", "2...")},
            {1, step("countdown", "1...")},
            {1, step("countdown_go", "Go! Type anything!")}};
}

void FreeTypingScreen::refresh() {
    if (!board)
        return;
    const double left = std::max(remaining(), 0.0);
    // Rounding up keeps "1 seconds left" on show at 0.2, so 0 appears only when the time is used
    // up.
    board->setLine(board->heading, std::to_string(static_cast<long long>(std::ceil(left))) + " seconds left");
    board->setLine(board->info,
                   "Words so far: " + std::to_string(FreeTypingRun::words(board->surface->text())));
    board->setProgress(static_cast<double>(duration) - left, static_cast<double>(duration));
}

void FreeTypingScreen::textChanged(const std::string&) {
    refresh();
}

TypingOutputs FreeTypingScreen::warnings(double left) {
    return test.tick(left);
}

std::function<void()> FreeTypingScreen::end() {
    const std::string kept = board ? board->surface->text() : std::string();
    const double wpm = test.wpm(kept);
    const auto words = FreeTypingRun::words(kept);
    const auto seconds = duration;
    // Captures plain copies, so the results can be shown without touching this screen or its
    // field.
    return [wpm, words, seconds] {
        Audio::shared().play("game_over");
        // Free typing is not checked, so it never becomes the best speed.
        TypingArea::showSpeedResults("Time's up!", wpm, words, std::nullopt, seconds, false);
    };
}

KeyVerdict FreeTypingScreen::key(const KeyPress& press) {
    if (!startsOnKey(press))
        return KeyVerdict::handled;
    if (press.mods() & (ModifierFlags::command | ModifierFlags::control))
        return KeyVerdict::handled;
    // A held key types once; only a held delete key goes on repeating.
    if (press.isRepeat() && !press.isDelete())
        return KeyVerdict::handled;
    TypingSurface* field = board->surface;
    if (press.isReturn()) {
        const std::string word = FreeTypingRun::lastWord(field->text());
        // Return ends a word with a space rather than a line break.
        field->insertText(" ");
        Audio::shared().play("correct");
        sayWord(word);
        return KeyVerdict::handled;
    }
    return typeInField(press);
}

// lastWord() skips white space at the end, so the word is found whether or not the space has
// already reached the field.
void FreeTypingScreen::typedCharacter(const std::string& ch) {
    // A space ends a word: the word is said rather than the space.
    if (ch == " " && board)
        sayWord(FreeTypingRun::lastWord(board->surface->text()));
    else
        TimedTestScreen::typedCharacter(ch);
}
