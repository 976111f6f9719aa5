#pragma once

#include "typing/Countdown.h"
#include "typing/TypingBoardScreen.h"
#include "typing/TypingOutput.h"

#include <cstdint>
#include <functional>
#include <string>

// What the word test and free typing share: the introduction, a spoken
// countdown once it has been heard, a fixed length measured on the uptime
// clock with a tick every 0.1 s, and an end that shows the results (once the
// screen is on top again, when something covers it). The length counts from
// the moment the learner has heard "Go!", or from a key that types, if the
// learner starts before that. Typing counts only while the test runs; Escape
// cancels it and records nothing.
class TimedTestScreen : public TypingBoardScreen {
public:
    TimedTestScreen(std::string title, const std::string& surfaceLabel, std::int64_t duration);

    const std::int64_t duration;
    bool running = false;
    // "Go!" has been said and the clock waits for it to be heard.
    bool awaitingGo = false;
    double endsAt = 0;
    Countdown countdown;
    std::function<double()> clock;

    double remaining() const;
    virtual void refresh() = 0;
    void tick();

    void announceArrival(bool first) override;
    void cancel() override;
    void didClose() override;

    static constexpr double tickSeconds = 0.1;

protected:
    virtual std::string introduction() const = 0;
    // How long the introduction may take before the countdown starts anyway.
    virtual double introductionTimeout() const = 0;
    virtual std::vector<Countdown::Step> countdownSteps() = 0;
    virtual void willStart() {}
    virtual void didStart() {}
    virtual TypingOutputs warnings(double remaining) = 0;
    // Gathers the results now, and returns the step that shows them.
    virtual std::function<void()> end() = 0;
    virtual void arrivedAgain() {}

    void startTest(double startedAt);
    // A key pressed while "Go!" is still being said: one that types starts the
    // test at once (and is then taken as typed). False while the test does not run.
    bool startsOnKey(const KeyPress& press);
    // The word just finished, as free typing and the word test's echo say it.
    static void sayWord(const std::string& word);
    // The keys both tests leave to the field: Tab is kept out, Delete sounds and says the character
    // about to go, arrows move the caret, a typed character sounds and is handed to typedCharacter().
    KeyVerdict typeInField(const KeyPress& press);
    // What is said for a character about to be typed: keyboard echo.
    virtual void typedCharacter(const std::string& ch);

private:
    void startCountdown();
    void goSaid();
    void finishTest();
};
