/*
 * Drives lists through a real main window and checks what a user gets from them: speech, sounds,
 * the status line, the selected row, the row actions and the accessible tree. Most keys go to the
 * window's table as key events, and the results are read back from the fixture's recorders, so a
 * test clears the records once its setup is done and then judges what the next key caused. The
 * rows built by the fixture report into one shared vector when they are chosen. A choice made by a
 * digit arrives late, so a test has to advance the queue before it can say that a row was or was
 * not chosen.
 */
#include "KeyInput.h"
#include "UiTestSupport.h"
#include "ui/Command.h"
#include "ui/ListScreen.h"
#include "ui/ListTable.h"
#include "ui/MainWindow.h"
#include "ui/StatusLine.h"

#include <QAccessible>
#include <QTest>
#include <memory>

namespace {

class ListTest : public MainWindowTest {
protected:
    // The screen gets a function that builds the rows, not the rows themselves. The labels are
    // captured by copy and each action copies its own label, so nothing points into a vector that
    // is gone by the time the row is chosen.
    std::shared_ptr<ListScreen> list(std::vector<std::string> labels, std::string title = "Letters") {
        return std::make_shared<ListScreen>(std::move(title), std::nullopt, [this, labels] {
            std::vector<ListItem> rows;
            for (const auto& l : labels)
                rows.push_back({.label = l, .action = [this, l] { chosen.push_back(l); }});
            return rows;
        });
    }

    // Real key events through the application, as a key on the keyboard sends them.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        // Movement keys such as Down are sent without text. A letter or digit has to bring its
        // text along, because the hot key and digit tests depend on the typed character as well as
        // the key code.
        if (text.isEmpty())
            keys::click(window->table, Qt::Key(k), mods);
        else
            keys::click(window->table, Qt::Key(k), text, mods);
    }
    // Qt's key codes for letters are those of the upper case characters, so 'd' is sent with the
    // code of 'D' and the text "d".
    void letter(char c) { key(QChar(c).toUpper().unicode(), Qt::NoModifier, QString(QChar(c))); }

    // Labels in the order their rows were chosen. Clearing the speech and sound records does not
    // touch it, so a test that chooses repeatedly empties it itself.
    std::vector<std::string> chosen;
};

TEST_F(ListTest, EachMoveOfTheUserIsHeardOnceWithItsPosition) {
    window->push(list({"Alpha", "Bravo", "Charlie", "Delta", "Echo"}));
    struct Step {
        const char* what;
        std::function<void()> press;
        const char* heard; // empty: nothing at all
        int row;
    };
    // The steps depend on their order, since each starts on the row the one before it left: 0,
    // then 1, 2, 1, 4, 4, 0, 0, 3 and 2. A step added in the middle changes what the later ones
    // must expect.
    const std::vector<Step> steps = {
        {"Down", [&] { key(Qt::Key_Down); }, "Bravo, 2 of 5", 1},
        {"Down", [&] { key(Qt::Key_Down); }, "Charlie, 3 of 5", 2},
        {"Up", [&] { key(Qt::Key_Up); }, "Bravo, 2 of 5", 1},
        {"End", [&] { key(Qt::Key_End); }, "Echo, 5 of 5", 4},
        {"Down at the last row", [&] { key(Qt::Key_Down); }, "", 4},
        {"Home", [&] { key(Qt::Key_Home); }, "Alpha, 1 of 5", 0},
        {"Up at the first row", [&] { key(Qt::Key_Up); }, "", 0},
        {"a letter jumps by the row texts", [&] { letter('d'); }, "Delta, 4 of 5", 3},
        {"a digit picks its row", [&] { key(Qt::Key_3, Qt::NoModifier, "3"); }, "Charlie, 3 of 5", 2},
    };
    // Clearing before each press is what makes "once" testable: the speech is compared as a whole
    // vector, so a repeated announcement fails just as a wrong one does.
    for (const auto& step : steps) {
        clearRecords();
        step.press();
        const auto heard = spoken();
        if (*step.heard) {
            EXPECT_EQ(heard, std::vector<std::string>{step.heard}) << step.what;
            EXPECT_EQ(plays("menu_move"), 1u) << step.what;
            EXPECT_EQ(window->statusLabel->text().toStdString(), step.heard) << step.what;
        } else {
            // At either end the selection cannot move, so the key must leave neither speech nor
            // sound behind, rather than read the same row again.
            EXPECT_TRUE(heard.empty()) << step.what;
            EXPECT_EQ(anyPlays(), 0u) << step.what;
        }
        EXPECT_EQ(static_cast<ListScreen*>(window->top())->selectedRow(), step.row) << step.what;
    }
    // The digit chooses its row a moment later.
    EXPECT_TRUE(chosen.empty());
    queue->advance(0.25);
    // Exactly one entry also shows that the jump to "Delta" by letter selected its row without
    // choosing it.
    EXPECT_EQ(chosen, std::vector<std::string>{"Charlie"});
}

TEST_F(ListTest, ShowingAListSelectsItsRowSilentlyAndAnnouncesOnce) {
    auto screen = list({"One", "Two", "Three"});
    // The row is set before the push, while the table does not show this list yet. The table must
    // take the row over from the screen, without the sound of a user's move.
    screen->setSelectedRow(2);
    window->push(screen);
    EXPECT_EQ(window->table->selectedRow(), 2);
    EXPECT_EQ(plays("menu_move"), 0u);
    EXPECT_EQ(spoken(), (std::vector<std::string>{"Letters", "Three, 3 of 3"}));
    EXPECT_EQ(screen->appearances, 1);
}

TEST_F(ListTest, ReturnSpaceAndEnterChooseTheSelectedRowAfterTheSelectSound) {
    // A new root for each key starts the selection at the first row again, so one Down reaches
    // "Second" every time.
    for (int k : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter}) {
        chosen.clear();
        window->setRoot(list({"First", "Second"}));
        key(Qt::Key_Down);
        clearRecords();
        // Qt reports Enter on the number pad with KeypadModifier. That modifier must not count as
        // a command modifier, or this key would stop choosing rows.
        key(k, k == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier, k == Qt::Key_Space ? " " : "\r");
        EXPECT_EQ(chosen, std::vector<std::string>{"Second"});
        EXPECT_EQ(plays("menu_select"), 1u);
    }
}

TEST_F(ListTest, RowsWithoutActionsSpeakAndAdjustersTakeLeftAndRight) {
    std::vector<std::int64_t> steps;
    auto screen = std::make_shared<ListScreen>("Options", std::nullopt, [&] {
        // Neither row has an action. The first can be adjusted and the second can do nothing,
        // which gives Return two different fallbacks to speak.
        return std::vector<ListItem>{
            {.label = "Volume", .adjust = [&](std::int64_t by) { steps.push_back(by); }},
            {.label = "Just a row"},
        };
    });
    window->push(screen);
    clearRecords();
    key(Qt::Key_Return);
    EXPECT_EQ(spoken(), std::vector<std::string>{"Volume. Use Left and Right to change."});
    key(Qt::Key_Left);
    key(Qt::Key_Right);
    // Left passes -1 and Right passes 1 to the row's adjuster. Both also play the move sound,
    // although the selection stays where it is.
    EXPECT_EQ(steps, (std::vector<std::int64_t>{-1, 1}));
    EXPECT_EQ(plays("menu_move"), 2u);

    key(Qt::Key_Down);
    clearRecords();
    key(Qt::Key_Return);
    EXPECT_EQ(spoken(), std::vector<std::string>{"Just a row"});
    EXPECT_EQ(anyPlays(), 0u);
    // No adjuster: Left is not the row's, and the list does not move.
    key(Qt::Key_Left);
    EXPECT_EQ(screen->selectedRow(), 1);
    EXPECT_EQ(steps.size(), 2u);
}

TEST_F(ListTest, HotKeysWinOverDigitsAndLargeDigitsDoNothing) {
    auto screen = list({"a", "b", "c"});
    int hot = 0;
    // "1" is also the digit of the first row, so the two meanings compete here and the hot key has
    // to win.
    screen->hotkeys["1"] = [&] { ++hot; };
    screen->hotkeys["x"] = [&] { ++hot; };
    window->push(screen);
    clearRecords();
    key(Qt::Key_1, Qt::NoModifier, "1");
    key(Qt::Key_X, Qt::ShiftModifier, "X"); // stored lower case, typed upper case
    EXPECT_EQ(hot, 2);
    EXPECT_EQ(screen->selectedRow(), 0);
    key(Qt::Key_9, Qt::NoModifier, "9");
    queue->advance(1);
    // Checked after the queue has advanced, because a digit chooses late. This covers both the 1
    // taken by the hot key and the 9, which has no row in a list of three.
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(anyPlays(), 0u);
    EXPECT_TRUE(spoken().empty());
}

TEST_F(ListTest, KeysWithCommandModifiersNeverReachHotKeysOrDigits) {
    auto screen = list({"a", "b", "c"});
    int hot = 0;
    screen->hotkeys["r"] = [&] { ++hot; };
    window->push(screen);
    // Control with R produces the control character 0x12 as its text, while Alt with 2 still
    // carries a plain "2". For the second key the text alone would look like a digit, so the
    // modifier has to be checked.
    key(Qt::Key_R, Qt::ControlModifier, "\x12");
    key(Qt::Key_2, Qt::AltModifier, "2");
    queue->advance(1);
    EXPECT_EQ(hot, 0);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(ListTest, EscapePopsAPlainListSilentlyAndTheListBelowIsQueued) {
    auto root = list({"Games", "Typing"}, "Main Menu");
    window->push(root);
    window->push(list({"x"}, "Sub"));
    clearRecords();
    key(Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_EQ(window->top(), root.get());
    EXPECT_EQ(anyPlays(), 0u);
    // The return to a list waits behind what is being said.
    const auto entries = recorder->entries();
    // Stops the test here when nothing was said, since front() on an empty vector is undefined.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().text, "Main Menu");
    EXPECT_FALSE(entries.front().interrupt);
    // Escape on the root does nothing.
    key(Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_EQ(window->stack.size(), 1u);
}

TEST_F(ListTest, AListKeepsItsRowWhileCovered) {
    auto first = list({"a", "b", "c", "d", "e"});
    window->push(first);
    // The two lists share one table, so the row has to be stored in the screen it belongs to.
    // Moving to row 0 in the covering list must not overwrite the 3 stored in the first.
    window->table->moveTo(3);
    window->push(list({"x", "y"}));
    window->table->moveTo(0);
    window->pop();
    EXPECT_EQ(first->selectedRow(), 3);
    EXPECT_EQ(window->table->selectedRow(), 3);
}

TEST_F(ListTest, RebuildKeepsTheSelectionInsideTheNewRows) {
    std::vector<std::string> labels(8, "row");
    // The labels are captured by reference, so changing the vector and calling rebuild() gives the
    // list new rows.
    auto screen = std::make_shared<ListScreen>("L", std::nullopt, [&] {
        std::vector<ListItem> rows;
        for (auto& l : labels)
            rows.push_back({.label = l});
        return rows;
    });
    window->push(screen);
    window->table->moveTo(7);
    // Row 7 of 8 no longer exists among 3 rows, so the selection falls back to the last one, row
    // 2. With no rows left, the screen reports 0, not -1.
    labels.resize(3);
    screen->rebuild();
    EXPECT_EQ(screen->selectedRow(), 2);
    EXPECT_EQ(window->table->selectedRow(), 2);
    labels.clear();
    screen->rebuild();
    EXPECT_EQ(screen->selectedRow(), 0);
}

TEST_F(ListTest, TheRepeatCommandReannouncesTheListInterrupting) {
    auto screen = list({"One", "Two"});
    window->push(screen);
    window->table->moveTo(1);
    clearRecords();
    EXPECT_TRUE(screen->canHandle(Command::repeatPrompt));
    EXPECT_TRUE(screen->handle(Command::repeatPrompt));
    // The false return tells the caller that the list did not take this command.
    EXPECT_FALSE(screen->handle(Command::hint));
    const auto entries = recorder->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "Letters");
    // The heading cuts off current speech, unlike the queued return to a list after Escape. The
    // row follows as an entry of its own.
    EXPECT_TRUE(entries[0].interrupt);
    EXPECT_EQ(entries[1].text, "Two, 2 of 2");
}

TEST_F(ListTest, AnEmptyListAnnouncesOnlyItsHeadingAndReturnChoosesNothing) {
    auto screen = std::make_shared<ListScreen>("Nothing Yet", std::string("No saved words."),
                                               [] { return std::vector<ListItem>{}; });
    window->push(screen);
    // The heading and the detail text form one utterance, and no row position such as "1 of 0" may
    // follow it.
    EXPECT_EQ(spoken(), std::vector<std::string>{"Nothing Yet. No saved words."});
    key(Qt::Key_Return);
    key(Qt::Key_Home);
    key(Qt::Key_End);
    EXPECT_EQ(anyPlays(), 0u);
}

TEST_F(ListTest, RowsAreNamedPressableListItemsOnTheAccessibilityBus) {
    auto screen = std::make_shared<ListScreen>("Options", std::nullopt, [this] {
        return std::vector<ListItem>{
            {.label = "Music",
             .action = [this] { chosen.push_back("Music"); },
             .hint = "Turns the music on or off"},
            {.label = "Effects", .action = [this] { chosen.push_back("Effects"); }},
        };
    });
    window->push(screen);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window->table);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), "Options");
    // The children are exactly the rows, so a child's index is its row number, as the indexOfChild
    // check below confirms.
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface* row = list->child(0);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->text(QAccessible::Name), "Music");
    EXPECT_EQ(row->text(QAccessible::Description), "Turns the music on or off");
    EXPECT_EQ(list->indexOfChild(row), 0);

    clearRecords();
    QAccessibleInterface* second = list->child(1);
    ASSERT_NE(second->actionInterface(), nullptr);
    // Presses the second row while the first is selected, which shows that the action works on its
    // own row and not on the current selection.
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(chosen, std::vector<std::string>{"Effects"});
    // Pressing moves there as the user would, then chooses.
    EXPECT_EQ(spoken().front(), "Effects, 2 of 2");
    EXPECT_EQ(plays("menu_select"), 1u);
}

} // namespace
