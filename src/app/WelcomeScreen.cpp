#include "app/WelcomeScreen.h"

#include "app/Shell.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/ListTable.h"
#include "ui/MainWindow.h"

WelcomeScreen::WelcomeScreen(std::string title, std::vector<std::string> lines,
                             std::function<void()> onContinue)
    : ReadingScreen(std::move(title), std::move(lines), true, MusicChoice::menu(), std::move(onContinue)) {}

std::vector<Screen::Button> WelcomeScreen::buttons() {
    return {{"Continue", weakly<WelcomeScreen>([](WelcomeScreen& s) { s.close(); })}};
}

void WelcomeScreen::close() {
    // The next step resets the stack itself, so the screen does not pop.
    Audio::shared().play("menu_select");
    if (auto then = onClose)
        then();
}

void WelcomeScreen::announceArrival(bool) {
    auto& speaker = Speaker::shared();
    std::string all;
    std::string rest;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!all.empty())
            all += " ";
        all += lines[i];
        if (i == 0)
            continue;
        if (!rest.empty())
            rest += " ";
        rest += lines[i];
    }
    if (speaker.isVoiceOver()) {
        // The screen reader reads the first line as it lands on the list; told
        // again, it is heard even when the screen reader missed it the first time.
        speaker.note(title);
        if (window && window->table)
            window->table->presentAgainLater();
        if (!rest.empty())
            speaker.afterSettling(rest);
        return;
    }
    speaker.arrive(title, std::nullopt, all, !queueArrival);
}

void WelcomeScreen::cancel() {
    Speaker::shared().cancelSettling();
    Shell::confirm("Quit Tarvelo?", [](bool yes) {
        if (yes)
            Shell::terminate();
    });
}

void WelcomeScreen::willDisappear() {
    Speaker::shared().cancelSettling();
}
