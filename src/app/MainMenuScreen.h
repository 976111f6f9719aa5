#pragma once

#include "ui/ListScreen.h"

#include <memory>

// The main menu: the root of the stack for the rest of the run. It wraps the
// plain list the shell builds, renames itself from the profile each time it
// is shown, speaks the notices saved up for it, and asks before quitting.
class MainMenuScreen : public ListScreen {
public:
    explicit MainMenuScreen(std::shared_ptr<ListScreen> wrapping);

    std::shared_ptr<ListScreen> inner;

    void didAppear() override;
    void announceArrival(bool first) override;
    void cancel() override;
};
