#pragma once

#include "typing/FreeTypingRun.h"
#include "typing/TimedTestScreen.h"

// Timed free typing: anything typed is kept in the field and counted at the end.
class FreeTypingScreen : public TimedTestScreen {
public:
    explicit FreeTypingScreen(std::int64_t duration);

    FreeTypingRun test;

    void refresh() override;
    KeyVerdict key(const KeyPress& press) override;
    void textChanged(const std::string& text) override;

protected:
    std::string introduction() const override;
    double introductionTimeout() const override;
    std::vector<Countdown::Step> countdownSteps() override;
    TypingOutputs warnings(double remaining) override;
    std::function<void()> end() override;
    void typedCharacter(const std::string& ch) override;
};
