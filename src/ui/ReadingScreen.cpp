/*
 * Shows a passage as a table of lines, speaks it, and closes it again. Return on a row and the
 * Continue button both reach close(), Escape reaches cancel(), and the two meet in leave(), which
 * changes the window's stack before it runs onClose. Reading aloud goes through allText(), whether
 * asked for by button, hot key, command or arrival.
 */
#include "ui/ReadingScreen.h"

#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/KeyMap.h"
#include "ui/MainWindow.h"

ReadingScreen::ReadingScreen(std::string title, std::vector<std::string> lines, bool canEscape,
                             MusicChoice music, std::function<void()> onClose)
    : Screen(std::move(title))
    , lines(lines.empty() ? std::vector<std::string>{""} : std::move(lines))
    , canEscape(canEscape)
    , onClose(std::move(onClose)) {
    // The parameter hides the member of the same name, so this-> is needed to set the screen's own
    // music.
    this->music = std::move(music);
    footer = "Up/Down: read lines   Return: continue   " + KeyMap::spell(Command::repeatPrompt, true) +
             " or R: read all";
}

std::vector<Screen::Button> ReadingScreen::buttons() {
    return {
        {"Continue", weakly<ReadingScreen>([](ReadingScreen& s) { s.close(); })},
        {"Read All", weakly<ReadingScreen>([](ReadingScreen& s) { s.readAll(); })},
    };
}

void ReadingScreen::leave(const char* sound) {
    Audio::shared().play(sound);
    // Popping may release this screen; keep it alive until onClose has run.
    auto self = weak_from_this().lock();
    // The stack is touched only while this screen is on top, so a late call cannot remove another
    // one. onClose still runs in that case.
    if (window && window->top() == this) {
        if (auto next = followedBy ? followedBy() : nullptr)
            window->replaceTop(std::move(next));
        else
            window->pop();
    }
    if (onClose) {
        // Running a copy lets the callback reassign onClose without destroying the function being
        // executed.
        auto then = onClose;
        then();
    }
}

void ReadingScreen::close() {
    leave("menu_select");
}

void ReadingScreen::cancel() {
    if (!canEscape) {
        Speaker::shared().announce("Press Return to continue.", true);
        return;
    }
    leave("menu_back");
}

std::string ReadingScreen::allText() const {
    // Lines that end in their own punctuation ("Welcome!", "NAVIGATION:") get no extra full stop.
    std::vector<std::optional<std::string>> parts{title};
    parts.insert(parts.end(), lines.begin(), lines.end());
    parts.emplace_back("Press Return to continue.");
    return Speaker::sentences(parts);
}

void ReadingScreen::readAll() {
    Speaker::shared().answer(allText(), true);
}

std::int64_t ReadingScreen::rowCount() const {
    return static_cast<std::int64_t>(lines.size());
}

std::string ReadingScreen::rowText(std::int64_t row) const {
    // The index may be out of range, such as a negative selection; that gives empty text instead
    // of a bad access.
    if (row < 0 || row >= rowCount())
        return {};
    return lines[static_cast<std::size_t>(row)];
}

void ReadingScreen::activate(std::int64_t) {
    close();
}

bool ReadingScreen::hotkey(const std::string& character) {
    if (character != "r" && character != "R")
        return false;
    readAll();
    return true;
}

std::string ReadingScreen::focusText(std::int64_t row) const {
    const std::string line = rowText(row);
    return (line.empty() ? std::string("blank") : line) + ", line " + std::to_string(row + 1) + " of " +
           std::to_string(rowCount());
}

void ReadingScreen::announceArrival(bool) {
    Speaker& speaker = Speaker::shared();
    if (!speaker.isVoiceOver()) {
        speaker.note(title);
        // The flag is inverted: a queued arrival must not cut off the answer still being spoken.
        speaker.answer(allText(), !queueArrival);
        return;
    }
    const std::string count = std::to_string(rowCount()) + (rowCount() == 1 ? " line" : " lines");
    speaker.arriveAtList(title, std::nullopt, rowText(selectedRow_), count, true);
}

bool ReadingScreen::canHandle(Command command) {
    return command == Command::repeatPrompt;
}

bool ReadingScreen::handle(Command command) {
    if (command != Command::repeatPrompt)
        return false;
    readAll();
    return true;
}
