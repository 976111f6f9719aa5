// The global actions of the commands that no screen took.
#include "app/App.h"
#include "app/KeyMap.h"
#include "platform/PlatformWords.h"
#include "speech/Speaker.h"
#include "ui/MainWindow.h"
#include "ui/Screen.h"

#include <QApplication>

void App::globalAction(Command command) {
    Screen* top = window ? window->top() : nullptr;
    switch (command) {
    case Command::back:
        if (top)
            top->cancel();
        return;
    case Command::repeatPrompt:
        if (top)
            top->announceArrival(true);
        return;
    case Command::mainMenu:
        if (!top)
            return;
        if (top->isBusy)
            plainAnswer("Finish or leave this first. Escape leaves.");
        else if (window->stack.size() < 2)
            top->didAppear();
        else
            window->popToRoot();
        return;
    case Command::closeWindow:
        if (QWidget* key = QApplication::activeWindow(); key && window && key != window.data()) {
            key->close();
            return;
        }
        if (!window || window->stack.size() < 2)
            plainAnswer("This is the main menu. " + std::string(PlatformWords::commandKey) +
                        " Q quits Tarvelo.");
        else if (top)
            top->cancel();
        return;
    case Command::stopSpeaking:
        speaker().silence();
        return;
    default:
        break;
    }
    // Never silence: a command whose action is still to come says so.
    std::string title = KeyMap::title(command);
    if (const std::string ellipsis = "\u2026"; title.ends_with(ellipsis))
        title.resize(title.size() - ellipsis.size());
    plainAnswer(title + " is not in this build yet.");
}

bool App::isChecked(Command command) const {
    switch (command) {
    case Command::toggleAnimations:
        return settings.animations;
    case Command::keyboardEcho:
        return speaker().echoOn();
    case Command::toggleMusic:
        return settings.musicEnabled;
    case Command::toggleEffects:
        return settings.soundEnabled;
    default:
        return false;
    }
}
