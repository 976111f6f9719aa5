/*
 * Drives a timed test from introduction to results. announceArrival() speaks the introduction,
 * then startCountdown() runs the steps, goSaid() waits until "Go!" has been heard, startTest()
 * sets the end time, and tick() calls finishTest() once that time is reached. The flag awaitingGo
 * marks the gap between countdown and start, and running marks the test itself. Subclasses fill in
 * the words, warnings and results through the virtual methods.
 */
#include "typing/TimedTestScreen.h"

#include "platform/Uptime.h"
#include "speech/Audio.h"
#include "speech/CharacterNames.h"
#include "speech/Speaker.h"
#include "typing/TypingKeys.h"
#include "typing/TypingPerform.h"
#include "ui/BoardView.h"
#include "ui/MainWindow.h"
#include "ui/TypingSurface.h"

#include <algorithm>

TimedTestScreen::TimedTestScreen(std::string title, const std::string& surfaceLabel, std::int64_t seconds)
    : TypingBoardScreen(std::move(title), surfaceLabel)
    , duration(seconds)
    , clock(&platform::uptime) {
    music = MusicChoice::silence();
}

// Before the start this is the full length. While running it can drop below 0 between the end time
// and the next tick, so callers that show it must clamp it.
double TimedTestScreen::remaining() const {
    return running ? endsAt - clock() : static_cast<double>(duration);
}

void TimedTestScreen::announceArrival(bool first) {
    if (!first) {
        arrivedAgain();
        return;
    }
    const std::string text = introduction();
    Speaker::shared().answer(text, true);
    // The screen may have left its window before the speech ends, in which case no countdown may
    // start.
    Speaker::shared().afterSpeech(introductionTimeout(), weakly<TimedTestScreen>([](TimedTestScreen& s) {
                                      if (s.window)
                                          s.startCountdown();
                                  }));
}

void TimedTestScreen::startCountdown() {
    // Must hold at least one step, as back() on an empty list is undefined.
    auto steps = countdownSteps();
    // After the last step's sounds and words the test waits for them to be heard.
    auto& last = steps.back().second;
    // The old action is copied into the capture before the assignment replaces it, so the new step
    // calls the original one and not itself.
    last = [say = last, go = weakly<TimedTestScreen>([](TimedTestScreen& s) { s.goSaid(); })] {
        say();
        go();
    };
    countdown.run(steps);
}

void TimedTestScreen::goSaid() {
    if (!window)
        return;
    awaitingGo = true;
    std::weak_ptr<Screen> weak = weak_from_this();
    Speaker& speaker = Speaker::shared();
    speaker.whenHeard(speaker.estimate("Go!"), [weak](double heardAt) {
        auto self = std::static_pointer_cast<TimedTestScreen>(weak.lock());
        // Reported a moment after the speech ended: the test runs from that end.
        const double ago = std::max(0.0, Speaker::shared().clock() - heardAt);
        // Whichever comes first, this report or a typing key, starts the test and clears
        // awaitingGo, so the other does nothing. If "Go!" ended 0.3 seconds ago, the start is set
        // 0.3 seconds back. Passing on an age and not a time means the speaker's clock and this
        // one need not agree.
        if (self && self->awaitingGo)
            self->startTest(self->clock() - ago);
    });
}

bool TimedTestScreen::startsOnKey(const KeyPress& press) {
    // Return counts as typing, but the repeat and spell commands do not, so asking for help does
    // not start the clock.
    const bool types =
        press.isReturn() || (TypingKeys::graded(press.event) && !TypingKeys::tutorCommand(press.event));
    if (!running && awaitingGo && !press.isRepeat() && types)
        startTest(clock());
    return running;
}

// The order matters: running and endsAt are set before didStart() and refresh(), so both already
// see a running test with its real time left.
void TimedTestScreen::startTest(double startedAt) {
    awaitingGo = false;
    if (!window)
        return;
    willStart();
    running = true;
    endsAt = startedAt + static_cast<double>(duration);
    didStart();
    refresh();
    startTimer(tickSeconds, weakly<TimedTestScreen>([](TimedTestScreen& s) { s.tick(); }));
}

void TimedTestScreen::tick() {
    if (!running)
        return;
    const double left = remaining();
    if (left <= 0) {
        finishTest();
        return;
    }
    // Warnings are used up under a help page, but only heard on top.
    const TypingOutputs said = warnings(left);
    if (isTop())
        TypingPerform::run(said);
    refresh();
}

// running is cleared first, so late ticks and keys are ignored. end() is called right here and
// gathers the results now; just the step it returns waits for the screen to be on top.
void TimedTestScreen::finishTest() {
    running = false;
    stopTimer();
    isBusy = false;
    refresh();
    whenOnTop(end());
}

void TimedTestScreen::cancel() {
    countdown.cancel();
    awaitingGo = false;
    stopTimer();
    running = false;
    isBusy = false;
    Speaker::shared().answer("Test cancelled.", true);
    if (window)
        window->pop();
}

// Covers closing by a way other than cancel(): a pending countdown or "Go!" report must not start
// a test on a closed screen.
void TimedTestScreen::didClose() {
    countdown.cancel();
    awaitingGo = false;
    TypingBoardScreen::didClose();
}

void TimedTestScreen::sayWord(const std::string& word) {
    if (word.empty())
        return;
    Speaker& speaker = Speaker::shared();
    if (speaker.isVoiceOver())
        speaker.echoWord(word);
    else
        speaker.answer(word, true);
}

KeyVerdict TimedTestScreen::typeInField(const KeyPress& press) {
    if (press.isTab() || !board)
        return KeyVerdict::handled;
    if (press.isDelete()) {
        const TypingSurface* field = board->surface;
        // The text before the caret is split into characters, so the one announced is the last
        // whole character in front of the caret. With nothing there the key stays silent but still
        // goes to the field.
        const int caret = field->textCursor().position();
        const auto before = CharacterNames::characters(field->toPlainText().left(caret).toStdString());
        if (!before.empty()) {
            Audio::shared().play("letter_delete");
            Speaker::shared().echo(before.back());
        }
        return KeyVerdict::insert;
    }
    const auto ch = TypingKeys::graded(press.event);
    // Keys that type nothing are kept out of the field, except the arrows that move the caret.
    if (!ch)
        return press.isArrow() ? KeyVerdict::insert : KeyVerdict::handled;
    Audio::shared().play("letter_type");
    typedCharacter(*ch);
    return KeyVerdict::insert;
}

void TimedTestScreen::typedCharacter(const std::string& ch) {
    Speaker::shared().echo(ch);
}
