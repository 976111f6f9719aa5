#pragma once

#include "ui/ReadingScreen.h"

#include <functional>

// The last screen before the main menu: any crash notice and load problems
// first, then the welcome. Return goes on; Escape asks whether to quit.
class WelcomeScreen : public ReadingScreen {
public:
    WelcomeScreen(std::string title, std::vector<std::string> lines, std::function<void()> onContinue);

    std::vector<Button> buttons() override;
    void close() override;
    void announceArrival(bool first) override;
    void cancel() override;
    void willDisappear() override;
    // Unnamed: the window and the title screen have said "Tarvelo" already.
    std::string listName() const override { return {}; }
};
