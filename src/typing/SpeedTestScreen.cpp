/*
 * Fits SpeedTestRun into the timed frame of TimedTestScreen. The base class decides when the
 * introduction, countdown, start, ticks and end happen, and the overrides here supply what is
 * said, played and shown at those moments. Words are typed into the board's field, and Space or
 * Return hands its text to the run. The run keeps the counts, which refresh() reads back onto the
 * board.
 */
#include "typing/SpeedTestScreen.h"

#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "typing/TypingArea.h"
#include "typing/TypingKeys.h"
#include "typing/TypingPerform.h"
#include "typing/TypingText.h"
#include "ui/BoardView.h"
#include "ui/ThemedLabel.h"
#include "ui/TypingSurface.h"

#include <algorithm>

SpeedTestScreen::SpeedTestScreen(std::int64_t seconds)
    : TimedTestScreen("Typing Speed Test", "Your typing", seconds)
    , test(seconds) {
    board->surface->maxLength = 40;
    footer = "Space or Return: submit   " + TypingText::repeatKeys() + ": repeat   " +
             TypingText::spellKeys() + ": spell   Delete: delete   Escape: cancel";
    board->setLine(board->heading, std::string("Get ready"));
    board->setLine(board->puzzle, std::nullopt);
}

std::string SpeedTestScreen::introduction() const {
    return test.instructions();
}

double SpeedTestScreen::introductionTimeout() const {
    return Speaker::shared().estimate(test.instructions());
}

std::vector<Countdown::Step> SpeedTestScreen::countdownSteps() {
    // Makes one countdown step. The two texts are captured as pointers, which is sound because the
    // callers pass string literals that last as long as the program.
    const auto step = [](const char* said, const char* sound) {
        return [said, sound] {
            Speaker::shared().answer(said, true);
            Audio::shared().play(sound);
        };
    };
    // The last step has to be the one that says "Go!": the base class wraps that step and
    // estimates the waiting time from the same word.
    return {{0, step("3", "countdown")},
            {1, step("2", "countdown")},
            {1, step("1", "countdown")},
            {1, step("Go!", "countdown_go")}};
}

void SpeedTestScreen::willStart() {
    Audio::shared().playMusic("typing_test_music");
}

// Called before the base class redraws, so the first word is already drawn when refresh() shows
// it.
void SpeedTestScreen::didStart() {
    TypingPerform::run(test.start());
}

void SpeedTestScreen::refresh() {
    if (!board)
        return;
    // A tick can come slightly after the end, so time left is held at 0 or above. With 45 of 60
    // seconds left the progress shown is 15 of 60.
    const double left = std::max(remaining(), 0.0);
    board->setLine(board->heading, std::string(running ? "Type this word:" : "Get ready"));
    board->setLine(board->puzzle, test.word);
    board->setLine(board->info, "Words typed: " + std::to_string(test.wordsTyped));
    board->setLine(board->extra, "Time remaining: " + fmt0(left) + "s");
    board->setProgress(static_cast<double>(duration) - left, static_cast<double>(duration));
}

TypingOutputs SpeedTestScreen::warnings(double left) {
    return test.tick(left);
}

// Splits the closing outputs: sounds are kept to be played, and the spoken texts are joined with
// spaces into the summary. The returned step captures copies and not the screen, so it can run
// later, when the screen is on top, with the figures of the moment the test ended.
std::function<void()> SpeedTestScreen::end() {
    const TypingOutputs closing = test.results();
    std::string summary;
    TypingOutputs sounds;
    for (const auto& event : closing) {
        if (event.isSound()) {
            sounds.push_back(event);
        } else {
            if (!summary.empty())
                summary += ' ';
            summary += event.text;
        }
    }
    const double wpm = test.wpm();
    const auto words = test.wordsTyped;
    const double accuracy = test.accuracy();
    const auto seconds = duration;
    return [sounds, summary, wpm, words, accuracy, seconds] {
        Audio::shared().stopMusic(false);
        // The spoken text is the results screen's summary.
        TypingPerform::run(sounds);
        TypingArea::showSpeedResults(summary, wpm, words, accuracy, seconds, true);
    };
}

void SpeedTestScreen::arrivedAgain() {
    if (running)
        TypingPerform::run(test.sayWord(true));
}

// startsOnKey() comes first because it may start the test; the same key then goes on through the
// rest and counts as typed.
KeyVerdict SpeedTestScreen::key(const KeyPress& press) {
    if (!startsOnKey(press))
        return KeyVerdict::handled;
    // A held key is taken once, except Delete, which may go on removing characters.
    if (press.isRepeat() && !press.isDelete())
        return KeyVerdict::handled;
    // Looked up before keys with Command or Control are dropped, so that a repeat or spell command
    // using one of them still gets through.
    if (const auto command = TypingKeys::tutorCommand(press.event)) {
        TypingPerform::run(*command == 'r' ? test.sayWord(true) : test.spellWord());
        return KeyVerdict::handled;
    }
    if (press.mods() & (ModifierFlags::command | ModifierFlags::control))
        return KeyVerdict::handled;
    const bool space = press.keyCode() == platform::KeyCode::space && press.plain();
    if (press.isReturn() || space) {
        // The text is read before the field is cleared. An empty field is submitted too, and the
        // length of its word is still added to the target count.
        TypingPerform::run(test.submit(board->surface->text()));
        board->surface->setText("");
        refresh();
        return KeyVerdict::handled;
    }
    return typeInField(press);
}

bool SpeedTestScreen::canHandle(Command command) {
    return command == Command::repeatPrompt || command == Command::spellSlowly;
}

bool SpeedTestScreen::handle(Command command) {
    if (command != Command::repeatPrompt && command != Command::spellSlowly)
        return false;
    // Outside the running test the command is still reported as taken, but nothing is said.
    if (running)
        TypingPerform::run(command == Command::repeatPrompt ? test.sayWord(true) : test.spellWord());
    return true;
}

void SpeedTestScreen::cancel() {
    Audio::shared().stopMusic(false);
    TimedTestScreen::cancel();
}
