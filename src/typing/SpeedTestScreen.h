#pragma once

#include "typing/SpeedTestRun.h"
#include "typing/TimedTestScreen.h"

// The timed word test on the board: a word is said, the user types it in the
// field and submits it with Space or Return.
class SpeedTestScreen : public TimedTestScreen {
public:
    explicit SpeedTestScreen(std::int64_t duration);

    SpeedTestRun test;

    void refresh() override;
    KeyVerdict key(const KeyPress& press) override;
    bool handle(Command command) override;
    bool canHandle(Command command) override;
    void cancel() override;

protected:
    std::string introduction() const override;
    double introductionTimeout() const override;
    std::vector<Countdown::Step> countdownSteps() override;
    void willStart() override;
    void didStart() override;
    TypingOutputs warnings(double remaining) override;
    std::function<void()> end() override;
    void arrivedAgain() override;
};
