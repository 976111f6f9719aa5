/*
 * Builds the screen title from two list sizes, unlocked over existing, and renews it on each
 * showing, before the base class takes over.
 */
#include "games/AchievementsMenu.h"

#include "app/App.h"
#include "data/Numbers.h"
#include "data/WordData.h"
#include "ui/MainWindow.h"

std::string AchievementsMenu::countedTitle() {
    const auto unlocked = static_cast<std::int64_t>(App::shared().session.achievements.size());
    const auto all = static_cast<std::int64_t>(WordData::shared().achievements.size());
    return "Achievements (" + Numbers::decimal(unlocked) + "/" + Numbers::decimal(all) + ")";
}

void AchievementsMenu::didAppear() {
    // Before the arrival, so the heading spoken is the new one too.
    title = countedTitle();
    // Only the top screen refreshes the window's texts.
    if (window && window->top() == this)
        window->refreshTexts();
    ListScreen::didAppear();
}
