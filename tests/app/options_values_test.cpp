// The Options list reads out values; whatever changes a setting while it is
// open, its rows must say the value now in force.
#include "ShellFixture.h"
#include "app/AppDelegate.h"
#include "app/PreferencesWindow.h"
#include "ui/ListTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <functional>

namespace {

ListScreen* topList(MainWindow* window) {
    return dynamic_cast<ListScreen*>(window->top());
}

// The row of the open list whose text starts with a label, as the list shows it.
std::string shownRow(MainWindow* window, const std::string& label) {
    ListTableRows* rows = window->table->rows();
    for (int i = 0; i < rows->rowCount(); ++i) {
        const std::string text = rows->data(rows->index(i), Qt::DisplayRole).toString().toStdString();
        if (text.starts_with(label))
            return text;
    }
    return {};
}

} // namespace

using OptionsValues = ShellTest;

TEST_F(OptionsValues, RowsFollowEverySettingChangedWhileTheListIsOpen) {
    window->setRoot(Shell::mainMenu());
    window->push(Shell::options());
    App& app = App::shared();
    AppDelegate delegate;

    const struct {
        const char* how;
        std::function<void()> change;
        std::string row;
    } cases[] = {
        {"a global key", [&] { app.perform(Command::toggleMusic); }, "Music: Off"},
        {"a global key", [&] { app.perform(Command::biggerText); }, "Font Size: Large"},
        {"the menu bar", [&] { delegate.pickScheme("high-contrast"); }, "Color Scheme: High Contrast"},
        {"Preferences",
         [&] {
             PreferencesWindow::show();
             auto* prefs = PreferencesWindow::shared();
             prefs->scheme->setCurrentIndex(2);
             prefs->changed(prefs->scheme);
             prefs->window->hide();
         },
         "Color Scheme: Light"},
        {"Preferences",
         [&] {
             PreferencesWindow::show();
             auto* prefs = PreferencesWindow::shared();
             prefs->effects->setChecked(false);
             prefs->window->hide();
         },
         "Sound Effects: Off"},
    };
    for (const auto& c : cases) {
        said.clear();
        c.change();
        const std::string label = c.row.substr(0, c.row.find(':') + 1);
        EXPECT_EQ(shownRow(window, label), c.row) << "changed through " << c.how;
        // What the row says when the user moves onto it.
        ListScreen* list = topList(window);
        ASSERT_NE(list, nullptr);
        for (std::int64_t i = 0; i < list->rowCount(); ++i) {
            if (list->rowText(i).starts_with(label)) {
                EXPECT_EQ(list->focusText(i).substr(0, c.row.size()), c.row) << "changed through " << c.how;
            }
        }
    }
    EXPECT_EQ(topList(window)->title, "Options");
    // The list stayed where the user was and said nothing of its own.
    for (const auto& s : said)
        EXPECT_EQ(s.find("Options"), std::string::npos) << s;
}

TEST_F(OptionsValues, AListUnderAnotherScreenCatchesUpWithoutTouchingTheScreenOnTop) {
    window->setRoot(Shell::mainMenu());
    auto options = Shell::options();
    window->push(options);
    window->push(Shell::info());
    App::shared().perform(Command::toggleEffects);
    // The list on top is not redrawn with the other list's rows.
    EXPECT_EQ(shownRow(window, "About"), "About This App");
    window->pop();
    EXPECT_EQ(shownRow(window, "Sound Effects:"), "Sound Effects: Off");
}
