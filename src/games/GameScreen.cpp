/*
 * Connects one game engine to the window, the keyboard, speech and sound. Keys come in through
 * keyDown, which turns them into guesses, typed letters or commands for the engine; the engine
 * calls back through the host methods to speak, play sounds, schedule work and have the board
 * redrawn. The engine is paused before a leaving question or menu appears and is told to go on
 * when the player stays. A game that ends or is saved goes through bookkeeping and then
 * leaveAfterLastLine. Callbacks hold the screen weakly, and the tick, the delayed work and the
 * prompt callback also check closed before they touch the engine.
 */
#include "games/GameScreen.h"

#include "app/App.h"
#include "app/Shell.h"
#include "data/Unicode.h"
#include "games/GameChoiceMenu.h"
#include "games/GameEngine.h"
#include "games/SavedGames.h"
#include "lookup/WordService.h"
#include "platform/Dispatch.h"
#include "platform/Uptime.h"
#include "speech/Audio.h"
#include "speech/CharacterNames.h"
#include "speech/Speaker.h"
#include "ui/BoardView.h"
#include "ui/MainWindow.h"
#include "ui/ThemedLabel.h"
#include "ui/TypingSurface.h"

#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace {

// Looks at the first code point only. U8_NEXT yields a negative value for ill-formed UTF-8, which
// the c >= 0 test turns into false. Accented and non-Latin letters count as letters here, so the
// callers still have to fold them.
bool isLetter(const std::string& character) {
    int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), i, static_cast<int32_t>(character.size()), c);
    return c >= 0 && u_isalpha(c);
}

// Negative counts become 0 and counts beyond the int range become the largest int, where a plain
// cast would give an unrelated number.
int asInt(std::int64_t n) {
    return static_cast<int>(std::clamp<std::int64_t>(n, 0, std::numeric_limits<int>::max()));
}

} // namespace

// The base class is initialised before the members, so engine_->name() is read before the pointer
// is moved away. From then on engine_ is empty, and the body must use engine.
GameScreen::GameScreen(std::shared_ptr<GameEngine> engine_)
    : Screen(engine_->name())
    , engine(std::move(engine_)) {
    music = MusicChoice::bed(engine->musicName());
    footer = engine->footer();
    // Achievements and play-time notices wait while a game is shown.
    isBusy = true;
    engine->setHost(*this);
}

// A screen can be destroyed without didClose having run, so delayed work is cancelled here too.
// After didClose the list is already empty.
GameScreen::~GameScreen() {
    for (auto& item : pendingWork)
        item->cancel();
}

std::shared_ptr<GameChoiceMenu> GameScreen::leaveMenu(const std::string& name,
                                                      std::function<void(const std::string&)> choose) {
    // Each row passes its fixed string to choose. leaveChosen compares the same strings, so a
    // change here needs the same change there. Capturing the bare pointer is enough because the
    // strings are literals.
    auto pick = [choose](const char* choice) { return [choose, choice] { choose(choice); }; };
    return std::make_shared<GameChoiceMenu>(SavedGames::leaveTitle(name),
                                            std::vector<GameChoiceMenu::Item>{
                                                {std::string(SavedGames::leaveSave), pick("save")},
                                                {std::string(SavedGames::leaveEnd), pick("end")},
                                                {std::string(SavedGames::leaveContinue), pick("continue")},
                                            },
                                            0, pick("continue"));
}

// Allows 0.07 seconds for each character and one second on top: a text of 100 characters gives 100
// * 0.07 + 1 = 8 seconds. An empty text still gives one second.
double GameScreen::voiceOverSeconds(const std::string& text) {
    return static_cast<double>(CharacterNames::characters(text).size()) * 0.07 + 1;
}

QWidget* GameScreen::makeView() {
    auto* view = new BoardView(QString::fromStdString(engine->inputLabel()));
    // board is a QPointer, so it turns null by itself when Qt deletes the view. That is why the
    // other methods test it before each use.
    board = view;
    std::weak_ptr<Screen> weak = weak_from_this();
    // The view stores this handler. A weak pointer keeps the view from holding its own screen
    // alive, and a key that arrives after the screen is gone is ignored.
    view->surface->onKey = [weak](const KeyPress& press) {
        auto self = std::static_pointer_cast<GameScreen>(weak.lock());
        return self ? self->keyDown(press) : KeyVerdict::ignore;
    };
    view->surface->onCancel = weakly<GameScreen>([](GameScreen& s) { s.cancel(); });
    view->surface->onTextChanged = [weak](const std::string& text) {
        if (auto self = std::static_pointer_cast<GameScreen>(weak.lock()))
            self->textChanged(text);
    };
    // Must come after board is set, since redraw fills in the texts only when there is a board.
    redraw();
    return view;
}

QWidget* GameScreen::firstResponder() {
    body();
    // Back from the leave menu with the game saved or ended, the answer field
    // takes no more answers: focusing it only had the screen reader announce
    // it before the game's last words.
    return board && !leaving ? board->surface : nullptr;
}

// --- Keys ------------------------------------------------------------------------

KeyVerdict GameScreen::keyDown(const KeyPress& press) {
    if (closed)
        return KeyVerdict::ignore;
    GameEngine& game = *engine;
    if (game.finished)
        return KeyVerdict::ignore;
    // Typed before the question was asked: it does not answer it.
    if (press.timestamp() < game.promptPostedAt)
        return KeyVerdict::ignore;

    // Tested before acceptingInput, so the score or the prompt can be asked for while no answer is
    // taken. A letter with no command is reported as handled too, and so never reaches the answer
    // field as text.
    if (auto letter = press.optionLetter()) {
        if (*letter == "h")
            handle(Command::hint);
        else if (*letter == "r")
            game.repeatPrompt();
        else if (*letter == "s")
            game.sayScore();
        else if (*letter == "k")
            handle(Command::skip);
        else if (*letter == "d")
            handle(Command::defineLast);
        else if (*letter == "g")
            handle(Command::giveUp);
        return KeyVerdict::handled;
    }
    if (press.isCancel()) {
        cancel();
        return KeyVerdict::handled;
    }
    // Tab is the skip key, so it is used up here and does not move the focus. In a game without
    // skipping, handle speaks the refusal.
    if (press.isTab()) {
        handle(Command::skip);
        return KeyVerdict::handled;
    }
    TypingSurface* field = board ? board->surface : nullptr;
    // Return works in two states: it hands in the typed answer, or it moves on between words, when
    // acceptingInput may be false. In any other state it is swallowed without effect.
    if (press.isReturn()) {
        if (game.acceptingInput || game.waitsForNextWord())
            game.returnPressed(field ? field->text() : std::string());
        return KeyVerdict::handled;
    }
    if (!game.acceptingInput)
        return KeyVerdict::ignore;

    const auto typed = press.typed();
    // In a game of single letters nothing is ever inserted in the field: a letter goes straight to
    // guess, and every other key that gets this far is swallowed. A letter that fold cannot reduce
    // is answered with a spoken explanation and does not count as a guess.
    if (game.takesLetterGuesses()) {
        if (typed && isLetter(*typed)) {
            if (auto folded = GameEngine::fold(*typed))
                game.guess(*folded);
            else
                answer(std::string(GameEngine::lettersOnly));
        }
        return KeyVerdict::handled;
    }
    if (press.isDelete())
        return field ? field->backspace() : KeyVerdict::ignore;
    // Left and right go to the field so that the player can move through the typed word. The other
    // arrows are left to whoever handles the key next.
    if (press.isArrow()) {
        const bool sideways =
            press.keyCode() == platform::KeyCode::left || press.keyCode() == platform::KeyCode::right;
        return sideways ? KeyVerdict::insert : KeyVerdict::ignore;
    }
    // Every answer is one word, and a dropped space would make no sound at all.
    if (typed && *typed == " ") {
        answer(std::string(GameEngine::oneWord));
        return KeyVerdict::handled;
    }
    if (!typed || !isLetter(*typed))
        return KeyVerdict::ignore;
    // fold gives the form the game accepts, or nothing. The empty case is spoken, because a key
    // that silently does nothing would puzzle a player who cannot see the field.
    const auto folded = GameEngine::fold(*typed);
    if (!folded) {
        answer(std::string(GameEngine::lettersOnly));
        return KeyVerdict::handled;
    }
    // The length is counted in characters, not bytes. The test stands before the sound and the
    // echo, so a letter that no longer fits is not announced as typed.
    if (field &&
        static_cast<std::int64_t>(CharacterNames::characters(field->text()).size()) >= game.maxInput())
        return KeyVerdict::ignore;
    Audio::shared().play("letter_type");
    Speaker::shared().echo(*folded);
    // An unchanged letter is left for the field to insert itself. When folding changed it, the
    // folded form is put in by hand and the key is reported as handled; otherwise the original
    // letter would be inserted as well.
    if (*folded == *typed)
        return KeyVerdict::insert;
    if (field)
        field->insertText(*folded);
    return KeyVerdict::handled;
}

// Catches text that did not pass through keyDown, such as a paste. It lowers the text, drops what
// is not a plain letter and stops at maxInput: with a limit of 2, "CAT" becomes "ca".
void GameScreen::textChanged(const std::string& text) {
    if (!board)
        return;
    std::string kept;
    for (const std::string& c : CharacterNames::characters(Unicode::lower(text))) {
        if (static_cast<std::int64_t>(kept.size()) >= engine->maxInput())
            break;
        if (GameEngine::isPlainLetter(c))
            kept += c;
    }
    // Writing only on a difference keeps the cursor in place for normal typing. It also ends the
    // recursion if setText reports a change again, since cleaned text comes through the loop
    // unchanged.
    if (kept != text)
        board->surface->setText(kept);
}

// --- Commands ----------------------------------------------------------------------

bool GameScreen::handle(Command command) {
    // A command the game does not support is still answered with a spoken refusal and counts as
    // handled. Only a finished game, a command unknown here or a game without a word to spell
    // returns false.
    GameEngine& game = *engine;
    if (game.finished)
        return false;
    const std::string name = game.name();
    switch (command) {
    case Command::hint:
        if (game.supportsHint())
            game.hint();
        else
            answer("There are no hints in " + name + ".");
        return true;
    case Command::repeatPrompt:
        game.repeatPrompt();
        return true;
    case Command::score:
        game.sayScore();
        return true;
    case Command::skip:
        if (game.supportsSkip())
            game.skip();
        else
            answer("You cannot skip in " + name + ".");
        return true;
    case Command::defineLast:
        if (game.supportsDefine())
            game.define();
        else
            answer("Define Last Word works in Word Chain.");
        return true;
    case Command::giveUp:
        if (game.supportsGiveUp())
            giveUp();
        else
            answer("Give Up works in Word Chain.");
        return true;
    case Command::spellSlowly:
        // There are three outcomes: no value means this game has nothing to spell and the command
        // is not handled, an empty word means it has not been given yet, and any other word is
        // spelled out.
        if (auto word = game.wordToSpellSlowly()) {
            answer(word->empty() ? std::string("Wait for the word first.")
                                 : CharacterNames::spellSlowly(*word));
            return true;
        }
        return false;
    case Command::endGame:
        cancel();
        return true;
    default:
        return false;
    }
}

// Asks what the game supports without speaking or changing anything. It is stricter than handle,
// which takes an unsupported hint or skip in order to explain the refusal.
bool GameScreen::canHandle(Command command) {
    const GameEngine& game = *engine;
    if (game.finished)
        return false;
    switch (command) {
    case Command::repeatPrompt:
    case Command::score:
    case Command::endGame:
        return true;
    case Command::hint:
        return game.supportsHint();
    case Command::skip:
        return game.supportsSkip();
    case Command::defineLast:
        return game.supportsDefine();
    case Command::giveUp:
        return game.supportsGiveUp();
    default:
        return false;
    }
}

// The pause comes before the question, so the time spent deciding is not play time. Both answers
// in askToEnd take the engine out of this pause, by ending the game or by going on.
void GameScreen::giveUp() {
    engine->pause();
    askToEnd("Give up?");
}

void GameScreen::askToEnd(const std::string& question) {
    Shell::confirm(question, std::string(SavedGames::confirmYes), std::string(SavedGames::confirmNo),
                   [weak = weak_from_this()](bool yes) {
                       auto self = std::static_pointer_cast<GameScreen>(weak.lock());
                       if (!self)
                           return;
                       if (yes)
                           self->engine->endNow();
                       else
                           self->engine->continueAfterCancel();
                       // Runs after the engine has dealt with the answer. If the game has just
                       // ended, focusField sees it as finished and leaves the field alone.
                       self->focusField();
                   });
}

// --- Leaving ------------------------------------------------------------------------

void GameScreen::cancel() {
    GameEngine& game = *engine;
    // There is nothing left to save or confirm, so Escape closes the screen without waiting for
    // the last line. If another screen covers this one, it cannot be popped now, and the wish is
    // kept for didAppear.
    if (game.finished) {
        if (closed)
            return;
        if (window && window->top() == this)
            window->pop();
        else
            leaveWhenShown = true;
        return;
    }
    game.pause();
    // A game that can be saved and has something worth saving gets the three-way menu. Any other
    // gets a plain yes or no question.
    if (game.saves() && game.hasProgress()) {
        if (!window)
            return;
        std::weak_ptr<Screen> weak = weak_from_this();
        window->push(leaveMenu(game.name(), [weak](const std::string& choice) {
            if (auto self = std::static_pointer_cast<GameScreen>(weak.lock()))
                self->leaveChosen(choice);
        }));
        return;
    }
    askToEnd(game.quitQuestion());
}

void GameScreen::leaveChosen(const std::string& choice) {
    // Both flags have to be set before the pop, because the pop brings this screen back: didAppear
    // reads quietReturn and firstResponder reads leaving.
    quietReturn = true;
    leaving = choice == "save" || choice == "end";
    // The top screen is popped only if it is a choice menu, so a choice that arrives after the
    // menu has gone does not close something else.
    if (window && dynamic_cast<GameChoiceMenu*>(window->top()))
        window->pop();
    GameEngine& game = *engine;
    if (game.finished)
        return;
    if (choice == "save") {
        // suspend reports whether the save worked. Only then is the game booked as saved and the
        // screen left; on failure the player goes back to the running game and hears why.
        if (game.suspend()) {
            answer(game.savedMessage());
            bookkeeping();
            leaveAfterLastLine();
        } else {
            // Not saved: the game goes on, in its answer field.
            leaving = false;
            focusField();
            game.resume();
            answer(std::string(SavedGames::saveFailed));
        }
    } else if (choice == "end") {
        game.endNow();
    } else {
        // The clock is started again before the game is told to carry on. The leave menu replaces
        // continueAfterCancel here, which quietReturn has held back in didAppear.
        game.resume();
        game.keepPlaying();
    }
}

void GameScreen::gameEnded(GameEngine&) {
    bookkeeping();
    leaveAfterLastLine();
}

// Shared by a finished game, a suspended one and a saving quit. The timer stops in every case,
// even when neither a result nor a save exists and nothing is recorded.
void GameScreen::bookkeeping() {
    music = MusicChoice::keep();
    if (timer)
        timer->stop();
    // A game that could not be played at all (no words to play with) is not counted.
    if (engine->result || engine->suspended) {
        App& app = App::shared();
        // The chain is handed over for a saved game as well as for a finished one, so it does not
        // depend on the game being resumed later.
        if (auto chain = engine->chainToRecord())
            app.session.updateChain(*chain);
        if (engine->result) {
            // Judged on the whole game, so a resumed game's earlier misses still count.
            const auto [correct, wrong] = engine->answersInWholeGame();
            app.gameFinished(engine->key, asInt(correct), asInt(wrong));
        } else {
            // A saved game is played, and perhaps perfect, only once it ends.
            app.gameSaved();
        }
    }
    redraw();
}

// With a screen reader the wait is estimated from spokenRun, the lines since the last interrupting
// one, because those are still to be read. Otherwise 10 seconds are passed. Anything the game says
// last must therefore be said before this call.
void GameScreen::leaveAfterLastLine() {
    Speaker& speaker = Speaker::shared();
    const double wait = speaker.isVoiceOver() ? voiceOverSeconds(spokenRun) : 10;
    speaker.afterSpeech(wait, weakly<GameScreen>([](GameScreen& s) { s.leaveNow(); }));
}

// The player may have pressed Escape while the last line was spoken, so the screen can already be
// closed. If it is covered, didAppear finishes the job.
void GameScreen::leaveNow() {
    if (closed)
        return;
    if (window && window->top() == this)
        window->pop();
    else
        leaveWhenShown = true;
}

void GameScreen::focusField() {
    // An ended game's field takes no answer: focused again, the screen reader
    // would read it among the game's last words.
    if (closed || !window || !board || engine->finished)
        return;
    if (window->top() == this)
        window->makeFirstResponder(board->surface);
}

// --- Showing -------------------------------------------------------------------------

void GameScreen::announceArrival(bool) {
    // The game speaks its own opening; the title goes to the status line only.
    Speaker::shared().note(title);
}

void GameScreen::didAppear() {
    // Read before the base call, so nothing done there can change the answer. The first appearance
    // starts or restores the game; later ones are returns from a screen on top.
    const bool first = appearances == 0;
    Screen::didAppear();
    GameEngine& game = *engine;
    if (first) {
        if (!game.finished) {
            if (resuming)
                game.resumeRestored();
            else
                game.start();
        }
        startTicking();
        return;
    }
    // The flag is good for one return only. It is set when the leave menu has answered, since
    // leaveChosen then decides what is said; a return from any other screen goes through
    // continueAfterCancel.
    if (quietReturn)
        quietReturn = false;
    else if (!game.finished)
        game.continueAfterCancel();
    if (!game.finished) {
        game.resume();
        return;
    }
    // The pop is put off to a later turn of the main loop, so the window is not changed while it
    // is still showing this screen. By then another screen may be on top, hence the second check.
    if (leaveWhenShown)
        Dispatch::toMain(weakly<GameScreen>([](GameScreen& s) {
            if (!s.closed && s.window && s.window->top() == &s)
                s.window->pop();
        }));
}

// The timer is created at most once, and not for a game that start or resumeRestored has already
// ended, for instance for lack of words.
void GameScreen::startTicking() {
    if (timer || engine->finished)
        return;
    timer = std::make_unique<QTimer>();
    timer->setInterval(100);
    std::weak_ptr<Screen> weak = weak_from_this();
    QObject::connect(timer.get(), &QTimer::timeout, [weak] {
        auto self = std::static_pointer_cast<GameScreen>(weak.lock());
        if (!self || self->closed)
            return;
        // The engine is ticked every 100 ms, but a visible clock is redrawn only on every fifth
        // tick, about twice a second. Ticks 5, 10 and 15 redraw the board.
        self->engine->tick();
        ++self->tickCount;
        if (self->engine->showsClock() && self->tickCount % 5 == 0)
            self->redraw();
    });
    timer->start();
}

void GameScreen::willDisappear() {
    engine->pause();
}

// closed is set first, so a callback that is already on its way finds it. Clearing isBusy releases
// the notices held back during the game.
void GameScreen::didClose() {
    closed = true;
    isBusy = false;
    if (timer)
        timer->stop();
    for (auto& item : pendingWork)
        item->cancel();
    pendingWork.clear();
}

// The time taken by an answer that the application itself spoke is passed to the engine, so that
// it can allow for it in its timing.
void GameScreen::globalAnswerSpoken(double seconds) {
    engine->addTime(seconds);
}

void GameScreen::applyTheme() {
    if (!board)
        return;
    board->restyle();
    redraw();
}

void GameScreen::appWillQuit() {
    GameEngine& game = *engine;
    if (!game.started || game.finished)
        return;
    // The tests run from left to right, so suspend is tried only for a game worth saving. If it
    // fails, the game is ended instead and its result is not lost.
    if (game.saves() && game.hasProgress() && game.suspend())
        bookkeeping();
    else
        game.endNow();
}

void GameScreen::redraw() {
    const GameEngine& game = *engine;
    footer = game.footer();
    // The window's own texts belong to the top screen, so they are refreshed only when that is
    // this one. The board is updated even while covered.
    if (window && window->top() == this)
        window->refreshTexts();
    if (!board)
        return;
    board->setLine(board->heading, game.heading());
    const std::string puzzle = game.puzzle();
    board->setLine(board->puzzle, puzzle);
    board->setLine(board->info, game.info());
    const auto extra = game.extra();
    board->setLine(board->extra, extra);
    // A screen reader reads each "_" of the board as "blank".
    board->puzzle->setAccessibleName(QString::fromStdString(GameEngine::spokenBoard(puzzle)));
    board->extra->setAccessibleName(QString::fromStdString(GameEngine::spokenBoard(extra.value_or(""))));
    // A game without a progress value hides the bar; one with a value passes the current and the
    // largest figure.
    if (const auto progress = game.progress())
        board->setProgress(progress->first, progress->second);
    else
        board->progress->hide();
}

// --- The game's host -------------------------------------------------------------------

void GameScreen::answer(const std::string& text) {
    say(text, true);
}

void GameScreen::say(const std::string& text, bool interrupt) {
    // Keeps spokenRun in step with what is still being spoken: an interrupting line replaces the
    // run, a queued one is appended. leaveAfterLastLine measures this text, so lines that bypass
    // say are missing from its estimate.
    if (interrupt || spokenRun.empty())
        spokenRun = text;
    else
        spokenRun += " " + text;
    Speaker::shared().answer(text, interrupt);
}

void GameScreen::play(const std::string& sound) {
    Audio::shared().play(sound);
}

void GameScreen::reportWord(const std::string& word, bool correct) {
    App::shared().session.addWord(word, correct);
}

void GameScreen::refresh() {
    redraw();
}

void GameScreen::clearInput() {
    if (board)
        board->surface->setText("");
}

double GameScreen::now() {
    return platform::uptime();
}

// The handle is kept so that didClose or the destructor can cancel the work. The closed test
// covers work that comes due between closing and destruction.
void GameScreen::after(double seconds, std::function<void()> work) {
    pendingWork.push_back(
        Dispatch::after(seconds, weakly<GameScreen>([work = std::move(work)](GameScreen& s) {
                            if (!s.closed && work)
                                work();
                        })));
}

void GameScreen::confirm(const std::string& question, const std::string& yes, const std::string& no,
                         std::function<void(bool)> answerCallback) {
    std::weak_ptr<Screen> weak = weak_from_this();
    Shell::confirm(question, yes, no, [weak, answerCallback = std::move(answerCallback)](bool chosen) {
        // The game hears the answer first and the field is focused afterwards, so an answer that
        // ends the game also keeps the focus away.
        if (answerCallback)
            answerCallback(chosen);
        if (auto self = std::static_pointer_cast<GameScreen>(weak.lock()))
            self->focusField();
    });
}

void GameScreen::validateChain(const std::string& word, bool online, std::function<void(Verdict)> verdict) {
    WordService::shared().validateChainWord(word, online, std::move(verdict));
}

void GameScreen::lookup(const std::string& word, std::function<void(const LookupResult&)> result) {
    WordService::shared().lookup(word, true, std::move(result));
}

void GameScreen::startMusic(const std::string& name) {
    Audio::shared().playMusic(name);
}

void GameScreen::stopMusic() {
    Audio::shared().stopMusic(true);
}

void GameScreen::promptPosted(const std::string&, double estimate) {
    // The prompt counts as heard when its speech has really ended, also when it
    // waited behind a longer line: the system voice reports that end, and Orca's
    // is seen through the speech server (the estimate stands where it cannot be).
    const std::int64_t promptGeneration = engine->generation;
    engine->awaitPromptHeard(promptGeneration);
    std::weak_ptr<Screen> weak = weak_from_this();
    const std::uint64_t wait = ++promptWait_;
    Speaker::shared().whenHeard(estimate, [weak, promptGeneration, wait](double heardAt) {
        auto self = std::static_pointer_cast<GameScreen>(weak.lock());
        // Reported a moment after the speech ended: on the game's clock, that end.
        const double ago = std::max(0.0, Speaker::shared().clock() - heardAt);
        if (self && !self->closed && self->promptWait_ == wait)
            self->engine->promptHeard(promptGeneration, self->now() - ago);
    });
}
