#pragma once

#include "typing/LessonRun.h"
#include "typing/TypingBoardScreen.h"

#include <functional>
#include <memory>

// One typing lesson on the board: every key is graded at once and answered
// by speech and sound; the field never shows text. The board shows the
// exercise, what is typed right, the next key and the last wrong key.
class LessonScreen : public TypingBoardScreen {
public:
    LessonScreen(Lesson lesson, std::function<void(LessonRun&)> onFinish);

    const std::shared_ptr<LessonRun> run;
    std::function<void(LessonRun&)> onFinish;

    void refresh();
    KeyVerdict key(const KeyPress& press) override;
    void announceArrival(bool first) override;
    bool handle(Command command) override;
    bool canHandle(Command command) override;
    void cancel() override;

    // The time a key is graded at; the uptime clock unless a test sets another.
    std::function<double()> clock;

private:
    void play(const TypingOutputs& outputs);
    void finishIfDone();
    bool finishCalled_ = false;
};
