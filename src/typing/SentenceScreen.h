#pragma once

#include "typing/SentenceRun.h"
#include "typing/TypingBoardScreen.h"

#include <functional>
#include <memory>

// A sentence-practice session on the board: keys are graded at once, the
// field never shows text; a wrong key spells the word in hand. The session
// closes once, with its results, when the last sentence is typed or on Escape.
class SentenceScreen : public TypingBoardScreen {
public:
    explicit SentenceScreen(std::shared_ptr<SentenceRun> run);

    const std::shared_ptr<SentenceRun> run;
    bool done = false;

    void refresh();
    KeyVerdict key(const KeyPress& press) override;
    void announceArrival(bool first) override;
    bool handle(Command command) override;
    bool canHandle(Command command) override;
    void cancel() override;

    std::function<double()> clock;

    // After the last sentence the results wait this long, so its praise starts first.
    static constexpr double resultsDelay = 0.6;

private:
    void finish(bool aborted);
};
