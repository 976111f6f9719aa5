#include "KeyInput.h"
#include "app/App.h"
#include "app/KeyRouter.h"
#include "app/ModalKeys.h"
#include "platform/ManualScreenReaderPresence.h"
#include "platform/ModifierFlags.h"
#include "platform/SpeechRecorder.h"
#include "speech/Speaker.h"
#include "ui/KeyMap.h"
#include "ui/KeyPress.h"
#include "ui/ListTable.h"
#include "ui/MainWindow.h"
#include "ui/Screen.h"
#include "update/FeedbackPanel.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace ModifierFlags;
using Type = platform::KeyEvent::Type;

namespace {

// A screen that notes what reaches it.
class ProbeScreen : public Screen {
public:
    explicit ProbeScreen(std::vector<std::string>& log)
        : Screen("Probe")
        , log_(log) {}

    bool captures = false;
    std::optional<Command> takes;

    bool capturesAllKeys() const override { return captures; }
    void rawKeyDown(const KeyPress& press) override {
        log_.push_back("raw " + std::to_string(press.keyCode()));
    }
    void rawFlagsChanged(const platform::KeyEvent&) override { log_.push_back("flags"); }
    void cancel() override { log_.push_back("cancel"); }
    bool handle(Command command) override {
        log_.push_back("handle " + std::string(rawValue(command)));
        return takes == command;
    }
    void announceArrival(bool) override {}

private:
    std::vector<std::string>& log_;
};

KeyPress key(std::uint16_t code, std::string base = {}, std::uint32_t mods = 0, Type type = Type::keyDown) {
    platform::KeyEvent e;
    e.type = type;
    e.keyCode = code;
    e.characters = base;
    e.charactersIgnoringModifiers = base;
    e.modifierFlags = mods;
    return KeyPress(e);
}

constexpr std::uint16_t escapeKey = 53, f1 = 122, f5 = 96, pageUp = 116, wKey = 13, qKey = 12, period = 47,
                        aKey = 0;

} // namespace

class KeyRouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder = std::make_shared<platform::SpeechRecorder>();
        Speaker::shared().use(recorder, recorder,
                              std::make_shared<platform::ManualScreenReaderPresence>(false));
        window = std::make_unique<MainWindow>();
        App::shared().window = window.get();
        screen = std::make_shared<ProbeScreen>(log);
        window->setRoot(screen);
        log.clear();
        ModalKeys::current = nullptr;
    }
    void TearDown() override {
        ModalKeys::current = nullptr;
        App::shared().window = nullptr;
        window.reset();
    }

    // Shown and made the active window by the window manager itself: Qt runs
    // no menu shortcut while no window of the program is active.
    void showActive() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    KeyRouter::Context mainWindowKey() const {
        KeyRouter::Context c;
        c.hasMainWindow = true;
        c.mainWindowKey = true;
        c.top = screen;
        return c;
    }

    std::shared_ptr<platform::SpeechRecorder> recorder;
    std::unique_ptr<MainWindow> window;
    std::vector<std::string> log;
    std::shared_ptr<ProbeScreen> screen;
};

TEST_F(KeyRouterTest, ModalHandlerComesFirstAndMayDecline) {
    screen->captures = true;
    int seen = 0;
    bool consume = true;
    ModalKeys::current = [&](const KeyPress&) {
        ++seen;
        return consume;
    };
    EXPECT_TRUE(KeyRouter::route(key(escapeKey), mainWindowKey()));
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(log.empty());

    // Even over a modal window the handler hears every key.
    auto modal = mainWindowKey();
    modal.modalWindow = true;
    EXPECT_TRUE(KeyRouter::route(key(f1), modal));
    EXPECT_EQ(seen, 2);

    // Declined: the key goes on as if no handler were there.
    consume = false;
    EXPECT_TRUE(KeyRouter::route(key(aKey, "a"), mainWindowKey()));
    EXPECT_EQ(log, std::vector<std::string>{"raw 0"});
}

TEST_F(KeyRouterTest, CaptureAllScreenGetsRawKeysButControlQStillQuits) {
    screen->captures = true;
    EXPECT_TRUE(KeyRouter::route(key(escapeKey), mainWindowKey()));
    EXPECT_TRUE(KeyRouter::route(key(wKey, "w", command), mainWindowKey()));
    EXPECT_TRUE(KeyRouter::route(key(f1), mainWindowKey()));
    EXPECT_FALSE(KeyRouter::route(key(qKey, "q", command), mainWindowKey()));
    EXPECT_FALSE(KeyRouter::route(key(0xFFFF, "", shift, Type::flagsChanged), mainWindowKey()));
    EXPECT_EQ(log, (std::vector<std::string>{"raw 53", "raw 13", "raw 122", "flags"}));
}

TEST_F(KeyRouterTest, EscapeAndControlPeriodCancelOnlyWithoutOtherModifiers) {
    struct Case {
        KeyPress press;
        bool swallowed;
        bool cancels;
    };
    const Case cases[] = {
        {key(escapeKey), true, true},
        {key(period, ".", command), true, true},
        {key(period, ">", command | shift), false, false},
        {key(escapeKey, "", shift), false, false},
        {key(escapeKey, "", command), false, false},
        {key(escapeKey, "", 0, Type::keyUp), false, false},
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(KeyRouter::route(c.press, mainWindowKey()), c.swallowed) << c.press.keyCode();
        EXPECT_EQ(log == std::vector<std::string>{"cancel"}, c.cancels) << c.press.keyCode();
    }
    // No screen yet: Escape is still taken, and nothing breaks.
    auto empty = mainWindowKey();
    empty.top = nullptr;
    EXPECT_TRUE(KeyRouter::route(key(escapeKey), empty));
}

TEST_F(KeyRouterTest, AliasesRunTheirCommandThroughTheTopScreenFirst) {
    screen->takes = Command::help;
    EXPECT_TRUE(KeyRouter::route(key(f1), mainWindowKey()));
    EXPECT_EQ(log, std::vector<std::string>{"handle help"});

    // A menu key is left to the menu bar.
    log.clear();
    EXPECT_FALSE(KeyRouter::route(key(44, "/", command), mainWindowKey()));
    EXPECT_TRUE(log.empty());

    // Page Up keeps its meaning in a text the user edits.
    auto editing = mainWindowKey();
    editing.editableTextFocus = true;
    EXPECT_FALSE(KeyRouter::route(key(pageUp), editing));
    screen->takes = Command::faster;
    EXPECT_TRUE(KeyRouter::route(key(pageUp), mainWindowKey()));
    EXPECT_EQ(log, std::vector<std::string>{"handle faster"});
}

TEST_F(KeyRouterTest, AnotherWindowOrASheetStillRunsAliasesButKeepsEscapeAndTextKeys) {
    KeyRouter::Context other;
    other.hasMainWindow = true;
    other.keyWindow = true;
    other.top = screen;
    auto sheet = mainWindowKey();
    sheet.sheet = true;
    for (KeyRouter::Context c : {other, sheet}) {
        log.clear();
        screen->takes = Command::effectsUp;
        EXPECT_TRUE(KeyRouter::route(key(f5), c));
        // Escape belongs to the panel or sheet, not to the screen below, and
        // so do raw keys, even on a screen that takes them all.
        EXPECT_FALSE(KeyRouter::route(key(escapeKey), c));
        EXPECT_FALSE(KeyRouter::route(key(period, ".", command), c));
        screen->captures = true;
        EXPECT_FALSE(KeyRouter::route(key(aKey, "a"), c));
        screen->captures = false;
        c.textFocus = true;
        EXPECT_FALSE(KeyRouter::route(key(pageUp), c));
        EXPECT_EQ(log, std::vector<std::string>{"handle effectsUp"});
    }
}

TEST_F(KeyRouterTest, ModalWindowsAndNoWindowPassEverything) {
    // A modal panel on the main window or in front of another window:
    // commands, cancel and raw keys all stay with it.
    KeyRouter::Context panel;
    panel.hasMainWindow = true;
    panel.keyWindow = true;
    panel.top = screen;
    for (KeyRouter::Context modal : {mainWindowKey(), panel}) {
        modal.modalWindow = true;
        for (const KeyPress& press :
             {key(f1), key(f5), key(pageUp), key(escapeKey), key(period, ".", command)})
            EXPECT_FALSE(KeyRouter::route(press, modal)) << press.keyCode();
        screen->captures = true;
        EXPECT_FALSE(KeyRouter::route(key(aKey, "a"), modal));
        screen->captures = false;
    }
    KeyRouter::Context none;
    EXPECT_FALSE(KeyRouter::route(key(f1), none));
    EXPECT_TRUE(log.empty());
}

// Which dialogs are sheets: window-modal on the main window, unless the panel
// keeps its keys; anything modal elsewhere, or to the whole program, is not.
TEST_F(KeyRouterTest, ADialogIsASheetOnlyWhenItHangsOnTheMainWindow) {
    window->show();
    QWidget other;
    other.show();
    struct Case {
        const char* name;
        QWidget* parent;
        Qt::WindowModality modality;
        bool keepsKeys;
        bool sheet;
        bool modal;
    };
    const Case cases[] = {
        {"sheet", window.get(), Qt::WindowModal, false, true, false},
        {"panel that keeps its keys", window.get(), Qt::WindowModal, true, false, true},
        {"modal to the whole program", window.get(), Qt::ApplicationModal, false, false, true},
        {"sheet on another window", &other, Qt::WindowModal, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog(c.parent);
        dialog.setWindowModality(c.modality);
        if (c.keepsKeys)
            KeyRouter::keepKeysIn(&dialog, "A panel of its own.");
        auto* field = new QLineEdit(&dialog);
        dialog.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
        const KeyRouter::Context context = KeyRouter::contextFor(field, window.get());
        EXPECT_EQ(context.sheet, c.sheet);
        EXPECT_EQ(context.modalWindow, c.modal);
        EXPECT_FALSE(context.mainWindowKey);
    }
    const KeyRouter::Context none = KeyRouter::contextFor(window->table, window.get());
    EXPECT_FALSE(none.sheet || none.modalWindow);
}

TEST_F(KeyRouterTest, PerformOffersTheTopScreenFirst) {
    screen->takes = Command::back;
    App::shared().perform(Command::back);
    EXPECT_EQ(log, std::vector<std::string>{"handle back"});

    log.clear();
    screen->takes.reset();
    App::shared().perform(Command::back);
    EXPECT_EQ(log, (std::vector<std::string>{"handle back", "cancel"}));
}

TEST_F(KeyRouterTest, PerformRunsTheGlobalActionNoScreenTook) {
    recorder->clear();
    App::shared().perform(Command::feedback);
    const auto said = recorder->texts(platform::SpeechRecorder::Channel::systemVoice);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(),
              "Send Feedback. Choose what this is about, then type your message. Control Return sends.");
    EXPECT_EQ(log, std::vector<std::string>{"handle feedback"});
    FeedbackPanel::discardOpen();
}

TEST_F(KeyRouterTest, EveryAliasIsRecognisedFromAQtKeyEvent) {
    // Qt's keys for the keys our aliases use.
    const std::map<std::string, int> qtKeys{
        {KeyMap::pageUp(), Qt::Key_PageUp}, {KeyMap::pageDown(), Qt::Key_PageDown}, {"+", Qt::Key_Plus}};
    int checked = 0;
    for (const auto& [cmd, list] : KeyMap::bindings())
        for (const auto& b : list) {
            if (b.primary)
                continue;
            int qtKey = 0;
            for (int n = 1; n <= 12; ++n)
                if (b.key == KeyMap::fn(n))
                    qtKey = Qt::Key_F1 + n - 1;
            if (auto it = qtKeys.find(b.key); it != qtKeys.end())
                qtKey = it->second;
            ASSERT_NE(qtKey, 0) << KeyMap::spell(b.key, b.mods);
            Qt::KeyboardModifiers mods;
            if (b.mods & shift)
                mods |= Qt::ShiftModifier;
            if (b.mods & command)
                mods |= Qt::ControlModifier;
            const QString text = b.key == "+" ? QStringLiteral("+") : QString();
            QKeyEvent event(QEvent::KeyPress, qtKey, mods, text);
            EXPECT_EQ(KeyMap::aliasCommand(KeyPress::from(event)), cmd) << KeyMap::spell(b.key, b.mods);
            ++checked;
        }
    EXPECT_GT(checked, 0);
}

TEST_F(KeyRouterTest, TheMonitorSeesKeysBeforeWidgetsAndMenuShortcuts) {
    KeyRouter router;
    qApp->installEventFilter(&router);
    auto* field = new QLineEdit(window->centralWidget());
    ASSERT_NO_FATAL_FAILURE(showActive());
    field->setFocus();
    int shortcutFired = 0;
    QAction closeItem(QStringLiteral("Close"));
    closeItem.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    closeItem.setShortcutContext(Qt::ApplicationShortcut);
    window->addAction(&closeItem);
    QObject::connect(&closeItem, &QAction::triggered, [&] { ++shortcutFired; });

    // The screen takes every key: the menu shortcut must not fire and the field gets nothing.
    screen->captures = true;
    keys::click(field, Qt::Key_W, Qt::ControlModifier);
    keys::click(field, Qt::Key_X);
    EXPECT_EQ(shortcutFired, 0);
    EXPECT_TRUE(field->text().isEmpty());
    // Control going down and up reaches the screen as modifier changes.
    EXPECT_EQ(log, (std::vector<std::string>{"flags", "raw 13", "flags", "raw 7"}));

    // Passed on: the field types and the shortcut fires.
    screen->captures = false;
    log.clear();
    keys::click(field, Qt::Key_X);
    EXPECT_EQ(field->text(), QStringLiteral("x"));
    keys::click(field, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(shortcutFired, 1);

    // An alias is decided once, though the key travels up the parents.
    screen->takes = Command::help;
    keys::click(field, Qt::Key_F1);
    EXPECT_EQ(log, std::vector<std::string>{"handle help"});
    qApp->removeEventFilter(&router);
    window->removeAction(&closeItem);
}

TEST_F(KeyRouterTest, ClosingTheMainWindowAsksForTheQuitInstead) {
    KeyRouter router;
    int asked = 0;
    router.onMainWindowClose = [&] { ++asked; };
    qApp->installEventFilter(&router);
    window->show();
    EXPECT_FALSE(window->close());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window->isVisible());

    // Other windows close as usual.
    QWidget panel;
    panel.show();
    EXPECT_TRUE(panel.close());
    EXPECT_EQ(asked, 1);
    qApp->removeEventFilter(&router);
}

// With a screen reader, Qt's accessibility bridge holds each key press back,
// hands it to the screen reader, and delivers it again later as a posted event
// of its own, with a second shortcut check; a key the screen reader keeps never
// comes back. Either way a press must run once, and only once it came back.
TEST_F(KeyRouterTest, AKeyHandedBackByTheScreenReaderRunsOnce) {
    KeyRouter router;
    qApp->installEventFilter(&router);
    ASSERT_NO_FATAL_FAILURE(showActive());
    window->table->setFocus();
    int menuRuns = 0;
    QAction helpItem(QStringLiteral("Help"));
    helpItem.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Slash));
    helpItem.setShortcutContext(Qt::ApplicationShortcut);
    window->addAction(&helpItem);
    QObject::connect(&helpItem, &QAction::triggered, [&] { ++menuRuns; });

    // The press as the window system gives it first: only its shortcut check.
    auto firstCheck = [&](int key, Qt::KeyboardModifiers mods) {
        qt_sendShortcutOverrideEvent(window->table, 0, key, mods);
    };
    // The same press handed back by the bridge.
    auto handBack = [&](int key, Qt::KeyboardModifiers mods) {
        QCoreApplication::postEvent(window->windowHandle(), new QKeyEvent(QEvent::KeyPress, key, mods));
        QCoreApplication::postEvent(window->windowHandle(), new QKeyEvent(QEvent::KeyRelease, key, mods));
        QCoreApplication::processEvents();
    };

    screen->takes = Command::faster;
    firstCheck(Qt::Key_PageUp, Qt::NoModifier);
    EXPECT_TRUE(log.empty()) << "nothing runs before the screen reader has had the key";
    handBack(Qt::Key_PageUp, Qt::NoModifier);
    EXPECT_EQ(log, std::vector<std::string>{"handle faster"});

    firstCheck(Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(menuRuns, 0) << "a menu key waits for the screen reader too";
    handBack(Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(menuRuns, 1);

    // Kept by the screen reader: the first check alone runs nothing.
    log.clear();
    firstCheck(Qt::Key_Escape, Qt::NoModifier);
    firstCheck(Qt::Key_Slash, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(menuRuns, 1);

    // Pressed on the keyboard: once as well, whether the tests' desktop hands
    // it to its screen reader first or not.
    keys::click(window->table, Qt::Key_PageUp);
    keys::click(window->table, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(log, std::vector<std::string>{"handle faster"});
    EXPECT_EQ(menuRuns, 2);
    qApp->removeEventFilter(&router);
    window->removeAction(&helpItem);
}

// Qt's shortcut check, where a press is decided, names a key by what it types
// and drops its scan code: a key Qt has no name for (a dead accent key) still
// reaches a screen that takes raw keys with its place on the keyboard.
TEST_F(KeyRouterTest, ARawKeyQtCannotNameArrivesWithItsPlace) {
    KeyRouter router;
    qApp->installEventFilter(&router);
    window->show();
    screen->captures = true;
    // The circumflex of a French keyboard, right of P (kernel code 26, plus 8 under X11 and Wayland).
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Dead_Circumflex, Qt::NoModifier, 26 + 8, 0, 0);
    QCoreApplication::sendEvent(window->table, &press);
    EXPECT_EQ(log, std::vector<std::string>{"raw " + std::to_string(platform::KeyCode::leftBracket)});
    qApp->removeEventFilter(&router);
}

TEST_F(KeyRouterTest, TheTraceSaysWhereEachKeyWent) {
    setenv("TV_DEBUG_KEYS", "1", 1);
    struct Case {
        bool hasMainWindow, keyWindow, mainWindowKey, modal;
        const char* line;
    };
    const Case cases[] = {
        {true, true, true, false, "monitor 122 claim=false key=true modal=false fr=QLineEdit\n"},
        {true, true, false, true, "monitor 122 claim=false key=false modal=true fr=QLineEdit\n"},
        {false, true, false, false, "monitor 122 claim=false key=false modal=false fr=QLineEdit\n"},
        {false, false, false, false, "monitor 122 claim=false key=true modal=false fr=QLineEdit\n"},
    };
    for (const Case& c : cases) {
        KeyRouter::Context context;
        context.hasMainWindow = c.hasMainWindow;
        context.keyWindow = c.keyWindow;
        context.mainWindowKey = c.mainWindowKey;
        context.modalWindow = c.modal;
        context.focusType = "QLineEdit";
        ::testing::internal::CaptureStderr();
        KeyRouter::route(key(f1), context);
        KeyRouter::route(key(f1, "", 0, Type::keyUp), context);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    }
    unsetenv("TV_DEBUG_KEYS");
}

TEST_F(KeyRouterTest, EscapeInTheMenuBarClosesItNotTheScreen) {
    KeyRouter::Context c = KeyRouter::contextFor(window->menuBar(), window.get());
    EXPECT_TRUE(c.modalWindow);
    EXPECT_FALSE(KeyRouter::route(key(escapeKey), c));
    EXPECT_TRUE(log.empty());
}

// The GUI tests' desktop gives every key the screen reader's way (Qt's bridge
// holds it back, hands it to the listener and delivers it again), so a key
// decided twice fails the tests that press it.
TEST_F(KeyRouterTest, OnTheTestDesktopKeysComeBackFromTheScreenReader) {
    if (!std::getenv("TARVELO_GUI_DESKTOP") || !QAccessible::isActive())
        GTEST_SKIP() << "runs on the tests' desktop (make test)";
    struct Arrivals : QObject {
        std::vector<bool> spontaneous;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress)
                spontaneous.push_back(e->spontaneous());
            return false;
        }
    } arrivals;
    QLineEdit field;
    field.show();
    field.installEventFilter(&arrivals);
    keys::click(&field, Qt::Key_A);
    EXPECT_EQ(arrivals.spontaneous, std::vector<bool>{false}) << "handed back, once";
    EXPECT_EQ(field.text(), QStringLiteral("a"));
}
