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
    Speaker::shared().afterSpeech(introductionTimeout(), weakly<TimedTestScreen>([](TimedTestScreen& s) {
                                      if (s.window)
                                          s.startCountdown();
                                  }));
}

void TimedTestScreen::startCountdown() {
    auto steps = countdownSteps();
    // The last step starts the test, after its own sounds and words.
    auto& last = steps.back().second;
    last = [say = last, start = weakly<TimedTestScreen>([](TimedTestScreen& s) { s.startTest(); })] {
        say();
        start();
    };
    countdown.run(steps);
}

void TimedTestScreen::startTest() {
    if (!window)
        return;
    willStart();
    running = true;
    endsAt = clock() + static_cast<double>(duration);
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

void TimedTestScreen::finishTest() {
    running = false;
    stopTimer();
    isBusy = false;
    refresh();
    whenOnTop(end());
}

void TimedTestScreen::cancel() {
    countdown.cancel();
    stopTimer();
    running = false;
    isBusy = false;
    Speaker::shared().answer("Test cancelled.", true);
    if (window)
        window->pop();
}

void TimedTestScreen::didClose() {
    countdown.cancel();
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
        const int caret = field->textCursor().position();
        const auto before = CharacterNames::characters(field->toPlainText().left(caret).toStdString());
        if (!before.empty()) {
            Audio::shared().play("letter_delete");
            Speaker::shared().echo(before.back());
        }
        return KeyVerdict::insert;
    }
    const auto ch = TypingKeys::graded(press.event);
    if (!ch)
        return press.isArrow() ? KeyVerdict::insert : KeyVerdict::handled;
    Audio::shared().play("letter_type");
    typedCharacter(*ch);
    return KeyVerdict::insert;
}

void TimedTestScreen::typedCharacter(const std::string& ch) {
    Speaker::shared().echo(ch);
}
