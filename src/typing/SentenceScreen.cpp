/*
 * Connects a SentenceRun to the board. Each key press is sorted into command, Delete, ignored key
 * or graded character; what the run answers is performed as sound and speech, and the board is
 * redrawn from the run after a graded key. The run holds the progress, while the screen adds the
 * clock and the done flag. Both ends of a session, the last sentence typed and Escape, meet in
 * finish(), which lets just the first of them through.
 */
#include "typing/SentenceScreen.h"

#include "platform/Dispatch.h"
#include "platform/Uptime.h"
#include "speech/CharacterNames.h"
#include "speech/Speaker.h"
#include "typing/TypingArea.h"
#include "typing/TypingKeys.h"
#include "typing/TypingPerform.h"
#include "typing/TypingText.h"
#include "ui/BoardView.h"
#include "ui/MainWindow.h"
#include "ui/ThemedLabel.h"

// The base class is initialised before the run member, so r is still valid when the title reads
// its level name and is moved from after that.
SentenceScreen::SentenceScreen(std::shared_ptr<SentenceRun> r)
    : TypingBoardScreen("Sentence Practice - " + r->level.name, "Type here")
    , run(std::move(r))
    , clock(&platform::uptime) {
    music = MusicChoice::bed("lesson_music");
    footer = TypingText::repeatKeys() + ": repeat   " + TypingText::spellKeys() +
             ": spell this word   Escape: finish";
    board->inputLabel->hide();
    refresh();
}

void SentenceScreen::refresh() {
    const SentenceRun& r = *run;
    showTask("Sentence", r.index, static_cast<std::int64_t>(r.sentences.size()), r.current(), r.typedSoFar(),
             r.nextChar(), r.lastWrong);
}

// The order of the tests matters: commands are taken out before grading, so asking for a repeat is
// not counted as a wrong key. Keys that are swallowed still return handled, which keeps them out
// of the field.
KeyVerdict SentenceScreen::key(const KeyPress& press) {
    if (press.isRepeat() || done)
        return KeyVerdict::handled;
    if (const auto command = TypingKeys::tutorCommand(press.event)) {
        TypingPerform::run(*command == 'r' ? run->repeatSentence(clock()) : run->spellCurrentWord());
        return KeyVerdict::handled;
    }
    if (press.isDelete()) {
        Speaker::shared().answer(SentenceRun::backspaceLine, true);
        return KeyVerdict::handled;
    }
    if (press.isReturn() || press.isTab())
        return KeyVerdict::handled;
    const auto ch = TypingKeys::graded(press.event);
    if (!ch)
        return KeyVerdict::handled;
    TypingPerform::run(run->type(*ch, clock()));
    refresh();
    // Tested after the redraw, so the board shows the last character as typed before the session
    // closes.
    if (run->finished())
        finish(false);
    return KeyVerdict::handled;
}

void SentenceScreen::announceArrival(bool first) {
    Speaker::shared().note(title);
    if (first) {
        TypingPerform::run(run->announce());
        refresh();
        // A session with nothing to type closes at once, saying so.
        if (run->finished())
            finish(false);
        return;
    }
    TypingPerform::run({TypingOutput::say(TypingText::readSentence(run->current()))});
}

bool SentenceScreen::canHandle(Command command) {
    return command == Command::repeatPrompt || command == Command::spellSlowly;
}

bool SentenceScreen::handle(Command command) {
    if (command != Command::repeatPrompt && command != Command::spellSlowly)
        return false;
    // While the session closes the commands are taken and nothing is said.
    if (done)
        return true;
    TypingPerform::run(command == Command::repeatPrompt ? run->repeatSentence(clock())
                                                        : run->spellCurrentWord());
    return true;
}

void SentenceScreen::cancel() {
    finish(true);
}

// Takes the results at once but may show them later. On Escape the closing step runs immediately;
// after the last sentence it waits resultsDelay, and done keeps keys and commands out meanwhile.
void SentenceScreen::finish(bool aborted) {
    if (done)
        return;
    done = true;
    isBusy = false;
    const TypingOutputs closing = run->results(aborted);
    // The step holds the run itself but the screen just weakly, so waiting does not keep a closed
    // screen alive. If the screen is gone by then, the results are still spoken and 0 is passed as
    // the speed.
    auto close = [closing, aborted, weak = std::weak_ptr<Screen>(weak_from_this()), run = run] {
        TypingPerform::run(closing);
        if (!aborted)
            TypingArea::recordWPM(static_cast<double>(weak.lock() ? run->score().wpm : 0), "sentence");
        // Popped once it is on top: a help page opened over it closes first.
        if (auto self = std::static_pointer_cast<SentenceScreen>(weak.lock()))
            self->whenOnTop([weak] {
                if (auto screen = weak.lock();
                    screen && screen->window && screen->window->top() == screen.get())
                    screen->window->pop();
            });
    };
    if (aborted)
        close();
    else
        Dispatch::after(resultsDelay, std::move(close));
}
