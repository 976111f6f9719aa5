#pragma once

#include "speech/Speaker.h"
#include "ui/ListScreen.h"

#include <functional>
#include <vector>

// Chooses how Tarvelo speaks: each row switches the output as the user moves
// onto it, so every option is heard in its own voice; Return keeps it.
class SpeechChooserScreen : public ListScreen {
public:
    SpeechChooserScreen(std::string title, std::vector<Speaker::Output> outputs, Speaker::Output start,
                        bool firstRun, std::function<void()> then);

    const std::vector<Speaker::Output> outputs;
    const Speaker::Output start;
    const bool firstRun;
    std::function<void()> then;

    // Makes the output permanent and goes on.
    void keep(Speaker::Output output);
    // What the screen reader reads of a row after its name.
    static std::string rowDescription(Speaker::Output output, bool screenReaderRuns);

    std::string focusText(std::int64_t row) const override;
    void announceArrival(bool first) override;
    void cancel() override;
};
