#pragma once

#include "ui/ListScreen.h"

#include <functional>

// A list of the typing menus: it can build its rows again each time it shows
// (so counts and best results stay current), queue its first arrival behind
// speech already under way, and run its own action on Escape.
class TypingList : public ListScreen {
public:
    using ListScreen::ListScreen;

    bool queueFirstArrival = false;
    bool rebuildOnAppear = false;
    std::function<void()> onCancel;

    void didAppear() override;
    void announceArrival(bool first) override;
    void cancel() override;
};
