#pragma once

#include "ui/ReadingScreen.h"

#include <functional>
#include <string>
#include <vector>

// The results of a timed test: a passage that says its summary on arrival,
// closed only with Return (Escape reminds the user), never with Escape.
class TypingResultsScreen : public ReadingScreen {
public:
    TypingResultsScreen(std::string title, std::string summary, std::vector<std::string> lines,
                        std::function<void()> onClose = {});

    const std::string summary;

    void announceArrival(bool first) override;
};
