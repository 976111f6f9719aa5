#pragma once

#include "ui/ListScreen.h"

// The Achievements menu: its title carries the unlocked count, "Achievements
// (3/24)", worked out afresh each time the menu is shown.
class AchievementsMenu : public ListScreen {
public:
    using ListScreen::ListScreen;

    void didAppear() override;

    // "Achievements (" + unlocked + "/" + all + ")"
    static std::string countedTitle();
};
