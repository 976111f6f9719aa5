/*
 * Checks the menu that offers a game's choices, and the key names spoken for a game's commands.
 */
#include "games/GameChoiceMenu.h"
#include "games/GameKeys.h"

#include <gtest/gtest.h>

TEST(GameChoiceMenu, OpensOnTheRowAskedForAndEscapeLeavesTheDecisionToItsCaller) {
    std::vector<std::string> ran;
    auto item = [&](const std::string& label) {
        // The label is copied because the action runs after this call has returned; the list is
        // shared so the order of the calls can be compared.
        return GameChoiceMenu::Item{label, [&ran, label] { ran.push_back(label); }};
    };
    GameChoiceMenu menu("Pick", {item("one"), item("two"), item("three")}, 2,
                        [&] { ran.push_back("escape"); });
    EXPECT_EQ(menu.selectedRow(), 2);
    EXPECT_EQ(menu.music, MusicChoice::keep());
    EXPECT_FALSE(menu.detail.has_value());
    // Row 0 runs although row 2 is selected: activate() goes by its argument.
    menu.activate(0);
    menu.cancel();
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "escape"}));
    EXPECT_EQ(menu.rowCount(), 3);
}

TEST(GameKeys, LabelsAreTheLinuxKeysAndBothNamesTheMenuKeyToo) {
    EXPECT_EQ(GameKeys::hint, "Alt+H");
    EXPECT_EQ(GameKeys::giveUp, "Alt+G");
    EXPECT_EQ(GameKeys::skip, "Tab");
    // The game's own key comes first, then the menu's.
    EXPECT_EQ(GameKeys::both(GameKeys::hint, Command::hint), "Alt+H or Control+Shift+H");
    EXPECT_EQ(GameKeys::both(GameKeys::repeatKey, Command::repeatPrompt), "Alt+R or Control+R");
}
