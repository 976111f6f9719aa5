/*
 * Routes the board's answer field to overridable key, text and cancel handlers, and gives typing
 * screens one repeating timer and one deferred action. Input runs from the field through the
 * callbacks set in the constructor to the virtual methods; the key and text versions here change
 * nothing. The timer lasts until stopTimer, which closing and destruction also call, while a
 * deferred action waits in pendingOnReturn until didAppear takes it.
 */
#include "typing/TypingBoardScreen.h"

#include "speech/CharacterNames.h"
#include "ui/BoardView.h"
#include "ui/MainWindow.h"
#include "ui/TypingSurface.h"

#include <QTimer>
#include <algorithm>

TypingBoardScreen::TypingBoardScreen(std::string title, const std::string& surfaceLabel)
    : Screen(std::move(title))
    , board(new BoardView(QString::fromStdString(surfaceLabel))) {
    setBody(board);
    isBusy = true;
    // The field holds the screen weakly: it may outlive it for a moment while Qt cleans up.
    TypingSurface* surface = board->surface;
    // Once life_ is gone the key still counts as handled, and the destroyed screen is not touched.
    surface->onKey = [this, alive = std::weak_ptr<bool>(life_)](const KeyPress& press) {
        return alive.lock() ? key(press) : KeyVerdict::handled;
    };
    surface->onTextChanged = [this, alive = std::weak_ptr<bool>(life_)](const std::string& text) {
        if (alive.lock())
            textChanged(text);
    };
    surface->onCancel = [this, alive = std::weak_ptr<bool>(life_)] {
        if (alive.lock())
            cancel();
    };
}

TypingBoardScreen::~TypingBoardScreen() {
    stopTimer();
    // The QPointer reads null once Qt has deleted the board, so the callbacks are cleared only on
    // a field that still exists.
    if (board && board->surface) {
        board->surface->onKey = nullptr;
        board->surface->onTextChanged = nullptr;
        board->surface->onCancel = nullptr;
    }
}

QWidget* TypingBoardScreen::makeView() {
    return board;
}

KeyVerdict TypingBoardScreen::key(const KeyPress&) {
    return KeyVerdict::handled;
}

void TypingBoardScreen::textChanged(const std::string&) {}

bool TypingBoardScreen::isTop() const {
    return window && window->top() == this;
}

void TypingBoardScreen::whenOnTop(std::function<void()> action) {
    if (!window || isTop()) {
        action();
        return;
    }
    // There is a single slot: a second action deferred before the screen returns replaces the
    // first.
    pendingOnReturn = std::move(action);
}

void TypingBoardScreen::startTimer(double interval, std::function<void()> action) {
    // Ending the earlier timer first keeps one tick at a time, so calling this again restarts the
    // count.
    stopTimer();
    timer = std::make_unique<QTimer>();
    // The interval is in seconds and is cut to whole milliseconds: 0.25 becomes 250.
    timer->setInterval(static_cast<int>(interval * 1000));
    QObject::connect(timer.get(), &QTimer::timeout, [action = std::move(action)] { action(); });
    timer->start();
}

void TypingBoardScreen::showTask(const std::string& noun, std::int64_t index, std::int64_t total,
                                 const std::string& text, const std::string& typed,
                                 const std::optional<std::string>& next,
                                 const std::optional<std::string>& wrong) {
    if (!board)
        return;
    // The index counts from zero, so 0 of 10 shows as 1 of 10. After the last item index equals
    // total, and min keeps the heading at 10 of 10 rather than 11, while the progress below gets
    // the plain index and reaches 10.
    board->setLine(board->heading,
                   noun + " " + std::to_string(std::min(index + 1, total)) + " of " + std::to_string(total));
    board->setLine(board->puzzle, text);
    board->setLine(board->info, typed.empty() ? std::string() : "Typed so far: " + typed);
    board->setLine(board->extra, next ? "Next key: " + CharacterNames::speak(*next) : std::string());
    board->setLine(board->error, wrong ? "Wrong: " + CharacterNames::speak(*wrong) : std::string());
    board->setProgress(static_cast<double>(index), static_cast<double>(total));
}

void TypingBoardScreen::stopTimer() {
    if (timer)
        timer->stop();
    timer.reset();
}

QWidget* TypingBoardScreen::firstResponder() {
    return board ? board->surface : nullptr;
}

void TypingBoardScreen::applyTheme() {
    if (board)
        board->restyle();
}

void TypingBoardScreen::didClose() {
    stopTimer();
}

void TypingBoardScreen::didAppear() {
    if (pendingOnReturn) {
        // The slot is emptied before the action runs, so the action can defer another one or bring
        // the screen back here without running twice. The base class's arrival is skipped this
        // time.
        auto action = std::move(pendingOnReturn);
        pendingOnReturn = nullptr;
        action();
        return;
    }
    Screen::didAppear();
}
