/*
 * Runs one LessonRun on the typing board: key presses and commands go to the run, the outputs that
 * come back are played, and refresh copies the run's state to the board. The first arrival starts
 * the run, and later ones only read the current prompt again. Once the run is finished the
 * callback is called a single time, while leaving early pops the screen without calling it.
 */
#include "typing/LessonScreen.h"

#include "platform/Uptime.h"
#include "speech/Audio.h"
#include "speech/CharacterNames.h"
#include "speech/Speaker.h"
#include "typing/TypingKeys.h"
#include "typing/TypingPerform.h"
#include "typing/TypingText.h"
#include "ui/BoardView.h"
#include "ui/MainWindow.h"
#include "ui/ThemedLabel.h"

// The base is initialized ahead of the members, so it takes lesson.name before the lesson is moved
// into the run.
LessonScreen::LessonScreen(Lesson lesson, std::function<void(LessonRun&)> finish)
    : TypingBoardScreen(lesson.name, "Type here")
    , run(std::make_shared<LessonRun>(std::move(lesson)))
    , onFinish(std::move(finish))
    , clock(&platform::uptime) {
    music = MusicChoice::bed("lesson_music");
    footer =
        TypingText::repeatKeys() + ": repeat   " + TypingText::spellKeys() + ": spell slowly   Escape: exit";
    board->inputLabel->hide();
    refresh();
}

void LessonScreen::refresh() {
    const LessonRun& r = *run;
    showTask("Exercise", r.exercise, r.exerciseCount(), r.currentText(), r.typedSoFar(), r.nextChar(),
             r.lastWrong);
}

void LessonScreen::play(const TypingOutputs& outputs) {
    TypingPerform::run(outputs);
}

KeyVerdict LessonScreen::key(const KeyPress& press) {
    // Only the first press of a held key counts.
    if (press.isRepeat())
        return KeyVerdict::handled;
    // Tutor commands are taken before grading, so asking for help doesn't count as a typed key.
    if (const auto command = TypingKeys::tutorCommand(press.event)) {
        play(*command == 'r' ? run->repeatPrompt(clock()) : run->spellSlowly());
        return KeyVerdict::handled;
    }
    if (press.isDelete() || press.isForwardDelete()) {
        Speaker::shared().answer(LessonRun::backspaceLine, true);
        return KeyVerdict::handled;
    }
    if (press.isReturn() || press.isTab())
        return KeyVerdict::handled;
    const auto ch = TypingKeys::graded(press.event);
    if (!ch)
        return KeyVerdict::handled;
    play(run->type(*ch, clock()));
    refresh();
    // Comes last, because the callback may replace this screen.
    finishIfDone();
    return KeyVerdict::handled;
}

void LessonScreen::finishIfDone() {
    if (!run->finished || finishCalled_)
        return;
    // Set before the callback runs, so a key that arrives during it or afterwards can't finish the
    // lesson twice.
    finishCalled_ = true;
    isBusy = false;
    // The callback usually replaces this screen: keep it alive until the call is over.
    auto keep = weak_from_this().lock();
    if (onFinish)
        onFinish(*run);
}

void LessonScreen::announceArrival(bool first) {
    Speaker::shared().note(title);
    if (!first) {
        play({TypingOutput::say(TypingText::prompt(run->currentText()))});
        return;
    }
    if (!run->hasExercises()) {
        // Nothing in this lesson can be typed (a fault in the lesson data): nothing is stored.
        isBusy = false;
        Speaker::shared().answer("This lesson has nothing to type. Choose another lesson.", false);
        Audio::shared().play("menu_back");
        if (window)
            window->pop();
        return;
    }
    // hasExercises was true, so start stops at an exercise with text and the run can't be finished
    // yet.
    play(run->start());
    refresh();
}

bool LessonScreen::canHandle(Command command) {
    return command == Command::repeatPrompt || command == Command::spellSlowly;
}

bool LessonScreen::handle(Command command) {
    if (command == Command::repeatPrompt) {
        // Uses the same 0.8 second window in the run as key does, so this command soon after the
        // repeat key spells the text out.
        play(run->repeatPrompt(clock()));
        return true;
    }
    if (command == Command::spellSlowly) {
        play(run->spellSlowly());
        return true;
    }
    return false;
}

void LessonScreen::cancel() {
    // The unfinished lesson is dropped; nothing is stored.
    Audio::shared().play("menu_back");
    isBusy = false;
    if (window)
        window->pop();
}
