/*
 * Drills the user on a fixed list of words. ask() posts the word at index, keyDown() fills the
 * answer field, and submit() grades it, moves index on and either finishes the run or schedules
 * the next ask() after a short pause. Two flags guard these steps: betweenWords holds from a
 * graded answer to the next ask(), and done, once set by finish(), leave() or didClose(), is not
 * cleared again. The scheduled ask() is kept in nextWord_ so that leaving, closing or destroying
 * the screen can cancel it.
 */
#include "games/PracticeScreen.h"

#include "app/App.h"
#include "data/Numbers.h"
#include "data/Unicode.h"
#include "games/ProgressScreens.h"
#include "platform/Dispatch.h"
#include "platform/PlatformWords.h"
#include "platform/Uptime.h"
#include "speech/Audio.h"
#include "speech/CharacterNames.h"
#include "speech/Speaker.h"
#include "ui/BoardView.h"
#include "ui/MainWindow.h"
#include "ui/ReadingScreen.h"
#include "ui/ThemedLabel.h"
#include "ui/TypingSurface.h"

#include <cmath>

using Numbers::decimal;

namespace {

// The gap between the verdict on one word and the asking of the next. Escape still works during
// it; answer keys do not.
constexpr double pauseBeforeNextWord = 0.3;

// Makes two spellings comparable: lower case first, then one composed form, so an accented letter
// matches whether it came as one code point or as a letter plus a combining mark. Used for
// comparing only; messages use the word as listed.
std::string folded(std::string_view word) {
    return Unicode::nfc(Unicode::lower(word));
}

} // namespace

// The run owns its copy of the words, so indexes stay valid while correct answers take words off
// the session's missed list.
PracticeScreen::PracticeScreen(std::vector<std::string> words_, std::string listName_)
    : Screen("Practice")
    , words(std::move(words_))
    , listName(std::move(listName_)) {
    music = MusicChoice::keep();
    // Achievement and milestone notices wait until the run is over.
    isBusy = true;
    footer = "Return: submit   " + std::string(PlatformWords::backspaceKey) + ": delete   Escape: quit";
}

PracticeScreen::~PracticeScreen() {
    if (nextWord_)
        nextWord_->cancel();
}

std::string PracticeScreen::prompt() const {
    // After the last answer index equals the number of words, so it is checked before it is used
    // to read the list.
    const std::string word = index < static_cast<std::int64_t>(words.size()) ? words[index] : std::string();
    return "Word " + decimal(index + 1) + " of " + decimal(static_cast<std::int64_t>(words.size())) +
           ". Type: " + word;
}

std::vector<std::string> PracticeScreen::resultLines(std::int64_t correct, std::int64_t total) {
    // Halves round away from zero: 2 of 3 is 67 percent.
    const auto percent = total > 0 ? std::lround(static_cast<double>(correct) / total * 100) : 0L;
    // This message stays for 80 to 99 percent. The tests use the rounded figure: 4 of 5 is 80 and
    // keeps it, 2 of 3 is 67 and gets the last one. A total of 0 counts as 0 percent.
    std::string message = "Well done! Keep practicing!";
    if (percent == 100)
        message = "Perfect score! Great job!";
    else if (percent < 80)
        message = "Keep practicing, you'll improve!";
    return {"Practice Complete!", "Words correct: " + decimal(correct) + " out of " + decimal(total),
            "Accuracy: " + decimal(percent) + " percent", message};
}

QWidget* PracticeScreen::makeView() {
    auto* view = new BoardView(QStringLiteral("Your answer"));
    board = view;
    // The key handler is stored in the view, so it holds the screen weakly; a strong pointer would
    // let the view keep its own screen alive.
    std::weak_ptr<Screen> weak = weak_from_this();
    view->surface->onKey = [weak](const KeyPress& press) {
        auto self = std::static_pointer_cast<PracticeScreen>(weak.lock());
        return self ? self->keyDown(press) : KeyVerdict::ignore;
    };
    view->surface->onCancel = weakly<PracticeScreen>([](PracticeScreen& s) { s.leave(); });
    view->setLine(view->puzzle, std::nullopt);
    return view;
}

QWidget* PracticeScreen::firstResponder() {
    // Has to come before board is read, because board is null until makeView() has run.
    body();
    return board ? board->surface : nullptr;
}

// --- Keys -------------------------------------------------------------------------------

KeyVerdict PracticeScreen::keyDown(const KeyPress& press) {
    if (done)
        return KeyVerdict::ignore;
    // Typed before the word was asked: it does not answer it.
    if (press.timestamp() < promptAt)
        return KeyVerdict::ignore;
    // Tested before betweenWords, so the user can leave during the pause too.
    if (press.isCancel()) {
        leave();
        return KeyVerdict::handled;
    }
    // The word just answered is over and the next one not asked yet: an
    // answer now would be graded against a word the user has not heard.
    if (betweenWords)
        return KeyVerdict::ignore;
    if (press.isReturn()) {
        submit();
        return KeyVerdict::handled;
    }
    TypingSurface* field = board ? board->surface : nullptr;
    if (press.isDelete())
        return field ? field->backspace() : KeyVerdict::ignore;
    const auto typed = press.typed();
    if (!typed || !ProgressScreens::wordCharacters(*typed) || !field)
        return KeyVerdict::ignore;
    // The field gets lower case only. A capital in the listed word does no harm, since submit()
    // folds both sides.
    const std::string lower = Unicode::lower(*typed);
    field->insertText(lower);
    Audio::shared().play("letter_type");
    Speaker::shared().echo(lower);
    return KeyVerdict::handled;
}

// --- The run ------------------------------------------------------------------------------

void PracticeScreen::ask() {
    betweenWords = false;
    const auto total = static_cast<std::int64_t>(words.size());
    if (done || index >= total)
        return;
    if (board) {
        board->setLine(board->heading, "Word " + decimal(index + 1) + " of " + decimal(total));
        board->setLine(board->puzzle, std::nullopt);
        board->setLine(board->info, "Type: " + words[index]);
        board->setProgress(static_cast<double>(index), static_cast<double>(total));
        board->surface->setText("");
    }
    // Keys pressed before this moment, such as those hit during the pause, carry an older
    // timestamp and keyDown() drops them.
    promptAt = platform::uptime();
    Speaker::shared().answer(prompt(), false);
}

void PracticeScreen::submit() {
    const auto total = static_cast<std::int64_t>(words.size());
    // Repeats the guards of keyDown(), because submit() is public and can be called without a key
    // press.
    if (done || betweenWords || index >= total)
        return;
    const std::string typed = Unicode::trimSpaces(board ? board->surface->text() : std::string());
    Speaker& speaker = Speaker::shared();
    // An empty answer costs nothing: index stays put and the same word is still being asked.
    if (typed.empty()) {
        speaker.answer("Type the word first.", true);
        return;
    }
    const std::string& word = words[index];
    if (folded(typed) == folded(word)) {
        ++correct;
        Audio::shared().play("word_mastered");
        speaker.answer("Correct!", true);
        App::shared().session.mastered(word);
    } else {
        Audio::shared().play("wrong");
        speaker.answer("The word was " + CharacterNames::sayAndSpell(word) + ".", true);
    }
    // Moves on after a wrong answer as well, so each word is graded once in a run. With 5 words
    // the last answer takes index from 4 to 5, which ends the run.
    ++index;
    if (index >= total) {
        finish();
        return;
    }
    // The typed answer stays in the field until the next word is asked.
    betweenWords = true;
    nextWord_ =
        Dispatch::after(pauseBeforeNextWord, weakly<PracticeScreen>([](PracticeScreen& s) { s.ask(); }));
}

void PracticeScreen::finish() {
    // Set before the screen is replaced, so a leave() that comes later does nothing and "Practice
    // ended." is not said after a finished run.
    done = true;
    isBusy = false;
    Audio::shared().play("practice_complete");
    auto results = std::make_shared<ReadingScreen>(
        "Practice Results", resultLines(correct, static_cast<std::int64_t>(words.size())), false);
    if (window)
        window->replaceTop(results);
}

void PracticeScreen::leave() {
    // Escape in keyDown(), the surface's onCancel and cancel() all lead here; the first call does
    // the work and later ones stop at this line.
    if (done)
        return;
    done = true;
    isBusy = false;
    if (nextWord_)
        nextWord_->cancel();
    Speaker::shared().answer("Practice ended.", true);
    // Words already answered keep their effect on the missed-words list.
    if (window && window->top() == this)
        window->pop();
}

// --- Screen ---------------------------------------------------------------------------------

void PracticeScreen::cancel() {
    leave();
}

bool PracticeScreen::canHandle(Command command) {
    return !done && (command == Command::repeatPrompt || command == Command::spellSlowly);
}

bool PracticeScreen::handle(Command command) {
    if (!canHandle(command))
        return false;
    // Between words the next one is on its way; saying it now would give it twice.
    if (betweenWords)
        return true;
    if (command == Command::repeatPrompt)
        Speaker::shared().answer(prompt(), true);
    else
        Speaker::shared().answer(CharacterNames::spellSlowly(words[index]), true);
    return true;
}

void PracticeScreen::didAppear() {
    // Read before the base call, which may change the count. Coming back from a screen on top must
    // not ask again, as that would clear the typed text.
    const bool first = appearances == 0;
    Screen::didAppear();
    if (first)
        ask();
}

void PracticeScreen::didClose() {
    done = true;
    isBusy = false;
    if (nextWord_)
        nextWord_->cancel();
}

// The first arrival speaks just the title, because didAppear() posts the first prompt through
// ask().
void PracticeScreen::announceArrival(bool first) {
    Speaker& speaker = Speaker::shared();
    speaker.note(title);
    // Back from a notice shown on top: the word in play again (none is in play between words).
    if (!first && !done && !betweenWords)
        speaker.answer(prompt(), true);
}

void PracticeScreen::applyTheme() {
    if (board)
        board->restyle();
}
