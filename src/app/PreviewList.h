#pragma once

#include "ui/ListScreen.h"

#include <cstdint>
#include <functional>

// A chooser that tries each option as the user moves onto it and puts back
// the value in force on opening when the user presses Escape.
class PreviewList : public ListScreen {
public:
    PreviewList(std::string title, std::function<void(std::int64_t)> preview, Build build);

    std::function<void(std::int64_t)> preview;
    std::int64_t original = 0; // the row selected on opening
    mutable std::int64_t lastPreviewed = -1;

    std::string focusText(std::int64_t row) const override;
    void cancel() override;
};
