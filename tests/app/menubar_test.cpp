/*
 * Builds the application's menu bar through AppDelegate and compares its items with the command
 * and key tables in Commands and KeyMap. Submenus are flattened into one list of items, and the
 * string in an item's data ties it back to its command. The checks cover titles, keys, shortcut
 * contexts, check marks and what is spoken after a choice. The App and Speaker objects are shared
 * by the whole program, so tests that change the settings keep a copy and put it back at the end.
 */
#include "KeyInput.h"
#include "app/App.h"
#include "app/AppDelegate.h"
#include "platform/ManualScreenReaderPresence.h"
#include "platform/SpeechRecorder.h"
#include "speech/Speaker.h"
#include "ui/KeyMap.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// Every action of a menu and its submenus.
void collect(QMenu* menu, std::vector<QAction*>& out) {
    // An item that opens a submenu is walked into and not listed itself, so out receives only the
    // items a user can run, in menu order.
    for (QAction* a : menu->actions()) {
        if (a->menu())
            collect(a->menu(), out);
        else if (!a->isSeparator())
            out.push_back(a);
    }
}

// The written key in the words Qt reads: Control is Ctrl, Super is Meta.
QKeySequence fromWritten(std::string written) {
    // The plus sign is part of the match, so only a modifier prefix is replaced: "Control+W"
    // becomes "Ctrl+W".
    for (const auto& [ours, qts] :
         std::map<std::string, std::string>{{"Control+", "Ctrl+"}, {"Super+", "Meta+"}})
        if (auto at = written.find(ours); at != std::string::npos)
            written.replace(at, ours.size(), qts);
    // Portable text is read the same way whatever the language or platform, so the expected keys
    // don't depend on the machine.
    return QKeySequence::fromString(QString::fromStdString(written), QKeySequence::PortableText);
}

} // namespace

class MenuBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture takes ownership of the bar that buildMenus returns as a plain pointer.
        bar.reset(delegate.buildMenus());
        for (QAction* top : bar->actions())
            if (top->menu())
                collect(top->menu(), actions);
    }

    AppDelegate delegate;
    // Declared after the delegate, so it is destroyed first, while the delegate that built it
    // still exists.
    std::unique_ptr<QMenuBar> bar;
    std::vector<QAction*> actions;
};

TEST_F(MenuBarTest, TenMenusWithoutMnemonics) {
    QStringList titles;
    for (QAction* top : bar->actions())
        titles << top->text();
    // The comparison is exact: order counts, and an ampersand in a title would fail here.
    EXPECT_EQ(titles, (QStringList{"Tarvelo", "File", "Edit", "View", "Go", "Game", "Speech", "Sound",
                                   "Window", "Help"}));
    for (QAction* a : actions)
        EXPECT_FALSE(a->text().contains('&')) << a->text().toStdString();
}

TEST_F(MenuBarTest, EveryCommandHasOneItemCarryingItsKey) {
    std::map<Command, int> seen;
    for (QAction* a : actions) {
        // Items whose data names no command are not counted.
        const auto command = Commands::fromRaw(a->data().toString().toStdString());
        if (!command)
            continue;
        ++seen[*command];
        EXPECT_EQ(a->text().toStdString(), KeyMap::title(*command));
        if (const auto key = KeyMap::menuKey(*command)) {
            const std::string written = KeyMap::spell(key->key, key->mods);
            EXPECT_EQ(a->shortcut(), fromWritten(written)) << written << " on " << rawValue(*command);
            // Colon and plus are also answered in the form Qt names them once a key is
            // handed back without its scan code (Shift with : or +); no other key has two.
            const bool shifted = key->key == ":" || key->key == "+";
            EXPECT_EQ(a->shortcuts().size(), shifted ? 2 : 1) << written << " on " << rawValue(*command);
            // The key must work from whichever of the program's windows is active.
            EXPECT_EQ(a->shortcutContext(), Qt::ApplicationShortcut);
        } else if (const auto& keys = KeyMap::bindings(*command); !keys.empty()) {
            // Without a menu key, the menu shows the first extra key, for the eye only.
            const std::string written = KeyMap::spell(keys.front().key, keys.front().mods);
            EXPECT_EQ(a->shortcut(), fromWritten(written)) << written << " on " << rawValue(*command);
            EXPECT_EQ(a->shortcutContext(), Qt::WidgetShortcut) << rawValue(*command);
        } else {
            EXPECT_TRUE(a->shortcut().isEmpty()) << rawValue(*command);
        }
    }
    // Indexing the map yields 0 for a command that no item carried, so a missing item fails just
    // as a doubled one does.
    for (Command c : Commands::all())
        EXPECT_EQ(seen[c], 1) << rawValue(c);
}

TEST_F(MenuBarTest, CommandsWhoseKeysMovedOffTheDesktopsKeysShowThemAndQtLeavesThemToTheKeyMonitor) {
    const std::map<std::string, QString> moved{
        {"playTime", "F6"},
        {"faster", "PgUp"},
        {"slower", "PgDown"},
        {"pitchUp", "Shift+PgUp"},
        {"pitchDown", "Shift+PgDown"},
        {"musicDown", "F2"},
        {"musicUp", "F3"},
        {"effectsDown", "F4"},
        {"effectsUp", "F5"},
    };
    // Items without data all land under the empty key, which no lookup below uses.
    std::map<std::string, QAction*> items;
    for (QAction* a : actions)
        items[a->data().toString().toStdString()] = a;
    for (const auto& [command, shown] : moved) {
        ASSERT_TRUE(items.count(command)) << command;
        EXPECT_EQ(items[command]->shortcut().toString(QKeySequence::PortableText), shown) << command;
    }

    // In a window with the menu bar, the key reaches the focused widget and
    // never runs the item by itself: the key monitor runs the command once.
    QMainWindow window;
    auto* field = new QLineEdit;
    window.setCentralWidget(field);
    // The window takes ownership of the menu bar, so the fixture must let go of it or it would be
    // deleted twice.
    window.setMenuBar(bar.release());
    window.show();
    window.activateWindow();
    // With no active window Qt would run no shortcut at all, and a count of zero would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    int runs = 0;
    for (const auto& [command, shown] : moved)
        QObject::connect(items[command], &QAction::triggered, [&runs] { ++runs; });
    // The key to press comes from the item itself: "Shift+PgUp" is split into Page Up and the
    // Shift modifier.
    for (const auto& [command, shown] : moved)
        keys::click(field, items[command]->shortcut()[0].key(),
                    items[command]->shortcut()[0].keyboardModifiers());
    // Lets events still in the queue run, so that a late trigger is counted too.
    QApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

TEST_F(MenuBarTest, ChecksFollowTheSettings) {
    App& app = App::shared();
    const Settings saved = app.settings;
    // The two switches get opposite values, so items that ignored the settings and shared one
    // state would fail.
    app.settings.musicEnabled = false;
    app.settings.soundEnabled = true;
    app.settings.colorScheme = "light";
    for (QAction* top : bar->actions())
        if (QMenu* menu = top->menu()) {
            // Check marks are brought up to date here, after the settings change and before they
            // are read below.
            delegate.validate(menu);
            for (QAction* a : menu->actions())
                if (a->menu())
                    delegate.validate(a->menu());
        }
    int checkedSchemes = 0;
    for (QAction* a : actions) {
        if (a->data().toString() == "toggleMusic") {
            EXPECT_FALSE(a->isChecked());
        }
        if (a->data().toString() == "toggleEffects") {
            EXPECT_TRUE(a->isChecked());
        }
        if (a->property("colorScheme").isValid() && a->isChecked()) {
            ++checkedSchemes;
            EXPECT_EQ(a->text(), QStringLiteral("Light"));
        }
        // Items without data pass whatever their state; those with data must be enabled.
        EXPECT_TRUE(a->data().isNull() || a->isEnabled()) << a->text().toStdString();
    }
    // The loop alone would not notice if no scheme were checked.
    EXPECT_EQ(checkedSchemes, 1);
    app.settings = saved;
}

TEST_F(MenuBarTest, SchemeAndLevelChoicesAreSaidAtEveryLevel) {
    App& app = App::shared();
    const Settings saved = app.settings;
    app.settings.canSave = false; // nothing reaches the user's files
    auto recorder = std::make_shared<platform::SpeechRecorder>();
    Speaker::shared().use(recorder, recorder, std::make_shared<platform::ManualScreenReaderPresence>(false));

    delegate.pickScheme("system");
    EXPECT_EQ(app.settings.colorScheme, "system");
    EXPECT_TRUE(app.settings.schemeChosen);
    delegate.pickLevel("none");
    EXPECT_EQ(app.settings.speechLevel, "none");
    const auto said = recorder->texts(platform::SpeechRecorder::Channel::systemVoice);
    // Stops the test before size() - 2, which is unsigned and would wrap to a huge index with
    // fewer than two entries.
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[said.size() - 2], "Color scheme set to match system.");
    EXPECT_EQ(said.back(), "Nothing \u2014 let my screen reader do all of it");
    // This also brings back the earlier canSave value.
    app.settings = saved;
}
