/*
 * Drives a real MainWindow through its stack of screens and checks the order of calls, the focus
 * and key handling, the texts, the scrolling, the repainting and what assistive technology sees.
 * The fixture installs a host that records music requests and returns to the menu, and its
 * LoggingScreen writes each lifecycle call into a log shared by all screens of a test. Most tests
 * push, pop or replace screens and then compare that log, the stack and the speech recorder with
 * what is expected. Several change a setting and call applyTheme() to see the window follow. Where
 * a result arrives through posted events, the test processes them before it looks.
 */
#include "KeyInput.h"
#include "UiTestSupport.h"
#include "ui/Accessibility.h"
#include "ui/BackgroundView.h"
#include "ui/BoardView.h"
#include "ui/ListScreen.h"
#include "ui/ListTable.h"
#include "ui/MainWindow.h"
#include "ui/PromptField.h"
#include "ui/ReadingScreen.h"
#include "ui/StatusLine.h"
#include "ui/TextPromptScreen.h"
#include "ui/ThemedLabel.h"
#include "ui/TypingSurface.h"

#include <QAccessible>
#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

using Log = std::vector<std::string>;

// A screen that writes down what the window does to it.
class LoggingScreen : public Screen {
public:
    // Keeps a reference to the log, so the log must outlive the screen. The title is moved into
    // the base class and read from there for each entry.
    LoggingScreen(std::string title, Log& log)
        : Screen(std::move(title))
        , log_(log) {}
    void willDisappear() override { log_.push_back(title + " willDisappear"); }
    void didClose() override { log_.push_back(title + " didClose"); }
    // Logs first and then calls the base version, so that the normal arrival work still happens.
    // The other lifecycle overrides here only log.
    void didAppear() override {
        log_.push_back(title + " didAppear");
        Screen::didAppear();
    }
    void applyTheme() override { log_.push_back(title + " applyTheme"); }

    std::vector<Button> buttons() override { return buttonsToShow; }
    // Has to be filled before the screen is pushed for the window to find the buttons when it
    // shows the screen.
    std::vector<Button> buttonsToShow;
    // Stays null unless a test supplies a widget, so by default this screen has no body.
    QWidget* view = nullptr;

protected:
    // Counts its calls, which lets a test tell a remembered body from one that is made again.
    QWidget* makeView() override {
        ++made;
        return view;
    }

public:
    int made = 0;

private:
    Log& log_;
};

// Stands in for the application around the window. It only records, so a test can count the
// returns to the menu and see which music each arriving screen asked for, in order.
class CountingHost : public ScreenHost {
public:
    void backAtMenu() override { ++backs; }
    void playMusic(const Screen& screen) override { music.push_back(screen.music); }
    int backs = 0;
    std::vector<MusicChoice> music;
};

class WindowTest : public UiTest {
protected:
    // The host is installed before the window is built, so the window cannot meet an earlier
    // test's host.
    void SetUp() override {
        UiTest::SetUp();
        ScreenHost::install(host);
        window = std::make_unique<MainWindow>();
    }
    // The window closes while the host, the log and the base fixture's state still exist, because
    // closing may still call into them.
    void TearDown() override {
        window.reset();
        UiTest::TearDown();
    }
    std::shared_ptr<LoggingScreen> screen(const std::string& title) {
        return std::make_shared<LoggingScreen>(title, log);
    }
    // The generator captures the count by value: the list may call it long after this function has
    // returned. A count of 0 gives an empty list.
    std::shared_ptr<ListScreen> rows(int count) {
        return std::make_shared<ListScreen>("Many", std::nullopt, [count] {
            std::vector<ListItem> out;
            // Labels count from 1 and row indexes from 0, so "Row 4" is row 3.
            for (int i = 1; i <= count; ++i)
                out.push_back({.label = "Row " + std::to_string(i)});
            return out;
        });
    }

    // The window's own steps, without the theme passes.
    Log steps() const {
        // Theme passes can occur at several points and would make exact comparisons of the log
        // brittle, so entries that mention applyTheme are left out here.
        Log out;
        for (const auto& line : log)
            if (line.find("applyTheme") == std::string::npos)
                out.push_back(line);
        return out;
    }

    // Declared before the window, so it is destroyed after it. Screens still held by the window
    // refer to this log.
    Log log;
    std::shared_ptr<CountingHost> host = std::make_shared<CountingHost>();
    std::unique_ptr<MainWindow> window;
};

// A screen that was never pushed has no window, counts no appearances and asks for the menu music.
TEST_F(WindowTest, ANewScreenStartsEmpty) {
    Screen s("Plain");
    EXPECT_EQ(s.appearances, 0);
    EXPECT_EQ(s.music, MusicChoice::menu());
    EXPECT_TRUE(s.footer.empty());
    EXPECT_FALSE(s.detail);
    EXPECT_FALSE(s.window);
    s.cancel(); // never pushed: nothing happens
}

// The missing body has to be remembered as already asked for. A test for a null pointer alone
// would call makeView() again on the second body(), and made would be 2.
TEST_F(WindowTest, TheBodyIsMadeOnceEvenWhenThereIsNone) {
    auto s = screen("Body");
    EXPECT_EQ(s->body(), nullptr);
    EXPECT_EQ(s->body(), nullptr);
    EXPECT_EQ(s->made, 1);
}

// A choice is a kind plus, for a bed, a name. A bed named "menu_music" is still not the menu
// choice, so comparing names alone would be wrong.
TEST_F(WindowTest, MusicChoicesAreEqualOnlyToTheSameChoice) {
    EXPECT_EQ(MusicChoice::bed("hangman_music"), MusicChoice::bed("hangman_music"));
    EXPECT_NE(MusicChoice::bed("hangman_music"), MusicChoice::bed("chain_music"));
    EXPECT_NE(MusicChoice::bed("menu_music"), MusicChoice::menu());
    const std::vector<MusicChoice> plain = {MusicChoice::menu(), MusicChoice::silence(), MusicChoice::keep()};
    // Compares each of the three plain kinds with each of them, itself included: nine pairs, equal
    // only where the indexes match.
    for (std::size_t i = 0; i < plain.size(); ++i)
        for (std::size_t j = 0; j < plain.size(); ++j)
            EXPECT_EQ(plain[i] == plain[j], i == j);
}

// The first arrival may cut off speech; a return to a screen must not, so the title is queued with
// interrupt false.
TEST_F(WindowTest, ArrivalsInterruptTheFirstTimeOnlyAndAskForTheirMusic) {
    auto root = screen("Root");
    root->music = MusicChoice::bed("hangman_music");
    window->push(root);
    window->push(screen("Top"));
    // Clears the speech records but not the host's music list, which is why three requests are
    // counted below.
    clearRecords();
    window->pop();
    EXPECT_EQ(root->appearances, 2);
    const auto entries = recorder->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "Root");
    EXPECT_FALSE(entries[0].interrupt);
    // One request for each arrival: Root, Top, then Root again. Returning to Root must ask for its
    // own music once more, or Top's would go on playing.
    ASSERT_EQ(host->music.size(), 3u);
    EXPECT_EQ(host->music[0], MusicChoice::bed("hangman_music"));
    EXPECT_EQ(host->music[2], MusicChoice::bed("hangman_music"));
}

// The stack is never emptied by pop(). On the last screen it makes no lifecycle calls and does not
// report a return to the menu.
TEST_F(WindowTest, PopWithOneScreenDoesNothing) {
    window->push(screen("Root"));
    log.clear();
    window->pop();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(host->backs, 0);
}

// Unlike pop(), this acts even when the root is already on top: the root appears again and the
// host is told once. No willDisappear comes first, since nothing leaves.
TEST_F(WindowTest, PopToRootWithOnlyTheRootShowsItAgain) {
    auto root = screen("Root");
    window->push(root);
    clearRecords();
    log.clear();
    window->popToRoot();
    EXPECT_EQ(steps(), Log{"Root didAppear"});
    EXPECT_EQ(host->backs, 1);
    ASSERT_EQ(recorder->entries().size(), 1u);
    EXPECT_FALSE(recorder->entries()[0].interrupt);
}

// Pins the order in which screens leave. A closing screen gets willDisappear before didClose, and
// the new screen appears after the old ones are done.
TEST_F(WindowTest, StackOperationsCloseScreensInOrder) {
    window->push(screen("Root"));
    window->push(screen("Second"));
    log.clear();
    window->replaceTop(screen("Third"));
    // Root lies under the replaced screen and gets a willDisappear, but no didAppear: it must not
    // announce itself or start its music between Second and Third.
    EXPECT_EQ(steps(),
              (Log{"Second willDisappear", "Second didClose", "Root willDisappear", "Third didAppear"}));
    EXPECT_EQ(host->backs, 0);

    window->push(screen("Fourth"));
    log.clear();
    // The whole stack closes from the top down, Fourth, Third, Root, and only then does the new
    // root appear.
    window->setRoot(screen("New"));
    EXPECT_EQ(window->stack.size(), 1u);
    EXPECT_EQ(steps(), (Log{"Fourth willDisappear", "Fourth didClose", "Third willDisappear",
                            "Third didClose", "Root willDisappear", "Root didClose", "New didAppear"}));

    log.clear();
    window->push(screen("A"));
    window->push(screen("B"));
    // Two screens are closed here, but the host hears of one return to the menu; the count was
    // still 0 before this call.
    window->popToRoot();
    EXPECT_EQ(window->top()->title, "New");
    EXPECT_EQ(host->backs, 1);
}

// The test keeps its own reference, so the screen outlives its place in the stack. Its window
// pointer has to be cleared when it closes, and that makes a later cancel() harmless.
TEST_F(WindowTest, AClosedScreenNoLongerActsOnTheWindow) {
    auto gone = screen("Gone");
    window->push(screen("Root"));
    window->push(screen("Middle"));
    window->push(gone);
    window->pop();
    EXPECT_FALSE(gone->window);
    // A late Escape from it must not take the screen below away.
    gone->cancel();
    EXPECT_EQ(window->stack.size(), 2u);
}

// Both Escape and Ctrl+period cancel the top screen. The same screen object is pushed twice, so
// closing it must leave it fit to be shown again.
TEST_F(WindowTest, EscapeReachingTheWindowCancelsTheTopScreen) {
    auto s = screen("Buttons");
    s->buttonsToShow = {{"One", [] {}}};
    window->push(screen("Root"));
    window->push(s);
    // A button does not take Escape; it goes on to the window.
    keys::click(window->buttons().front(), Qt::Key_Escape);
    EXPECT_EQ(window->top()->title, "Root");
    window->push(s);
    keys::click(window->buttons().front(), Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(window->top()->title, "Root");
}

// A game screen that leaves the stack from its answer field's callbacks.
class LeavingBoard : public Screen {
public:
    LeavingBoard()
        : Screen("Board") {}
    // Does not own the board. It reads as null once the widget is deleted, and firstResponder()
    // relies on that.
    QPointer<BoardView> board;
    QWidget* firstResponder() override { return board ? board->surface : nullptr; }

protected:
    QWidget* makeView() override {
        board = new BoardView("Answer");
        // The callbacks copy this guarded pointer instead of capturing the screen. The pop may
        // release the last reference to the screen while a callback is still running, and reaching
        // the window through the screen would then read freed memory.
        QPointer<MainWindow> w = window;
        board->surface->onKey = [w](const KeyPress& p) {
            if (p.isReturn() && w)
                w->pop();
            // Runs after the pop and so uses nothing but the key press passed in; the screen and
            // its members may be gone by now.
            return p.isReturn() ? KeyVerdict::handled : KeyVerdict::insert;
        };
        // Leaves from inside the report of a text change. Typing "zz" reports "z" first, which
        // does not match, and then "zz", which pops while the surface is still handling the second
        // key.
        board->surface->onTextChanged = [w](const std::string& t) {
            if (t == "zz" && w)
                w->pop();
        };
        return board;
    }
};

// The code that calls a screen's callback must survive the screen being closed by it. Each case
// leaves by another way in, and afterwards the root must be on top again and alone on the stack.
TEST_F(WindowTest, AScreenCanLeaveTheStackFromInsideAnyOfItsOwnCallbacks) {
    QPointer<MainWindow> w = window.get();
    window->push(rows(1));
    // A plain pointer is enough because the stack holds the root throughout the test.
    Screen* root = window->top();
    // Builds a new screen for each case, since the case closes it. Row 0 acts when pressed and row
    // 1 when adjusted, and both pop the window.
    const auto leaving = [w] {
        return std::make_shared<ListScreen>("Leaving", std::nullopt, [w] {
            return std::vector<ListItem>{
                {.label = "back", .action = [w] { w->pop(); }},
                {.label = "adjust", .adjust = [w](std::int64_t) { w->pop(); }},
            };
        });
    };
    struct Case {
        const char* what;
        std::function<void()> leave;
    };
    const std::vector<Case> cases = {
        {"Return on a row", [&] { keys::click(window->table, Qt::Key_Return); }},
        {"an adjuster",
         [&] {
             // Moves down to row 1, the one with an adjuster, before Right changes its value.
             keys::click(window->table, Qt::Key_Down);
             keys::click(window->table, Qt::Key_Right);
         }},
        {"a row pressed by assistive technology",
         [&] {
             // Presses the row through its accessible object, as a screen reader would. That
             // object describes a row of the list that its own action takes away.
             QAccessible::queryAccessibleInterface(window->table)
                 ->child(0)
                 ->actionInterface()
                 ->doAction(QAccessibleActionInterface::pressAction());
         }},
        {"a hot key", [&] { keys::click(window->table, Qt::Key_H); }},
        {"a digit, after the screen went",
         [&] {
             // The pop falls between the digit and the moment the queue advances, so anything the
             // digit left waiting comes due after its screen has closed.
             keys::click(window->table, Qt::Key_1);
             window->pop();
             queue->advance(1);
         }},
    };
    for (const auto& c : cases) {
        auto screen = leaving();
        // The hot key captures the window pointer and not the screen. A shared pointer to the
        // screen, stored inside that same screen, would keep it alive for good.
        screen->hotkeys["h"] = [w] { w->pop(); };
        // Moving the pointer in leaves the window as the owner, so that the callback can really
        // destroy its screen. A reference kept here would hide a use after release.
        window->push(std::move(screen));
        c.leave();
        QApplication::processEvents();
        EXPECT_EQ(window->top(), root) << c.what;
        EXPECT_EQ(window->stack.size(), 1u) << c.what;
    }

    // A passage whose onClose shows the next one, and a prompt that closes on submit.
    window->push(std::make_shared<ReadingScreen>(
        "First", std::vector<std::string>{"a"}, true, MusicChoice::keep(),
        [w] { w->push(std::make_shared<ReadingScreen>("Second", std::vector<std::string>{"b"})); }));
    // The button closes First, and the close callback pushes Second, so the window must cope with
    // a push in the middle of its own pop.
    window->buttons().front()->click();
    QApplication::processEvents();
    EXPECT_EQ(window->top()->title, "Second");
    keys::click(window->table, Qt::Key_Return);
    auto prompt =
        std::make_shared<TextPromptScreen>("Name", "Who?", "Name:", [w](const std::string&) { w->pop(); });
    window->push(prompt);
    // The guarded pointer is taken while the prompt is still held. After the reset below, only the
    // window keeps the prompt alive.
    QPointer<PromptField> field = prompt->field;
    prompt.reset();
    keys::type(field, "ab");
    keys::click(field, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(window->top(), root);

    // A board left from its answer field's key and text callbacks.
    for (const char* keys : {"\r", "zz"}) {
        auto board = std::make_shared<LeavingBoard>();
        window->push(board);
        QPointer<TypingSurface> surface = board->board->surface;
        // Drops the test's reference, so that the pop from inside the callback releases the last
        // one.
        board.reset();
        if (std::string(keys) == "\r")
            keys::click(surface, Qt::Key_Return);
        else
            keys::type(surface, keys);
        // Widgets released with deleteLater() are not removed by an ordinary processEvents() call
        // made from here, so the deferred deletions are sent by name. The guarded pointer then
        // shows that the answer box is really gone.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window->top(), root) << keys;
        EXPECT_FALSE(surface) << keys;
    }
}

// No detail and an empty detail must look alike. setRoot() replaces the screen each time, so the
// label also has to go back to hidden or shown for each new screen.
TEST_F(WindowTest, TheDetailLineIsHiddenWhenEmpty) {
    for (const std::optional<std::string>& detail :
         {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        auto s = screen("T");
        s->detail = detail;
        window->setRoot(s);
        EXPECT_TRUE(window->detailLabel->isHidden());
    }
    auto s = screen("T");
    s->detail = "Pick one.";
    window->setRoot(s);
    EXPECT_FALSE(window->detailLabel->isHidden());
    EXPECT_EQ(window->detailLabel->text(), "Pick one.");
}

// Return pressed on the window itself runs the first button of a screen that has buttons and no
// list. Where the table is in use, Return belongs to the selected row.
TEST_F(WindowTest, TheFirstButtonAnswersReturnOnlyWhenTheScreenDoesNotUseTheTable) {
    int first = 0;
    int second = 0;
    auto s = screen("Buttons");
    s->buttonsToShow = {{"One", [&] { ++first; }}, {"Two", [&] { ++second; }}};
    window->show();
    window->activateWindow();
    // Stops here if the window never becomes active, because the key checks below depend on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->push(s);
    ASSERT_EQ(window->buttons().size(), 2u);
    keys::click(window.get(), Qt::Key_Return);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    // A list screen's buttons leave Return to the table.
    window->push(std::make_shared<ReadingScreen>("Read", std::vector<std::string>{"a"}));
    EXPECT_EQ(window->buttons().size(), 2u);
    keys::click(window.get(), Qt::Key_Return);
    EXPECT_EQ(first, 1);
}

// A single space becomes a non-breaking one, and a run of three spaces, which separates hints,
// stays as it is. "Alt+H: hint   Tab: skip" can therefore wrap between "hint" and "Tab" but not
// inside either hint. A trailing run is kept as well.
TEST_F(WindowTest, FootersWrapOnlyBetweenHints) {
    EXPECT_EQ(MainWindow::unbreakableHints("Alt+H: hint   Tab: skip"), "Alt+H:\u00a0hint   Tab:\u00a0skip");
    EXPECT_EQ(MainWindow::unbreakableHints("one hint"), "one\u00a0hint");
    EXPECT_EQ(MainWindow::unbreakableHints(""), "");
    EXPECT_EQ(MainWindow::unbreakableHints("a   b   "), "a   b   ");
}

TEST_F(WindowTest, TheStatusLineShowsWhatIsSaidInTwoLinesAtMostAndNeverGrows) {
    window->resize(640, 480);
    window->show();
    window->push(screen("Quiet"));
    QApplication::processEvents();
    // Taken after the events are processed, so that it is the settled size that the long text must
    // not change.
    const QSize before = window->size();
    std::string long_;
    // Twenty numbered sentences are far more than two lines hold in a window 640 pixels wide, so
    // the text has to be cut.
    for (int i = 0; i < 20; ++i)
        long_ += "This is sentence number " + std::to_string(i + 1) + " of a very long status text. ";
    Speaker::shared().answer(long_);
    QApplication::processEvents();
    EXPECT_EQ(window->statusLabel->text().toStdString(), long_);
    // Only the drawing is shortened: text() still returns the whole message, while the second
    // visible line ends in an ellipsis.
    const auto lines = window->statusLabel->visibleLines();
    EXPECT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026)));
    EXPECT_EQ(window->size(), before);

    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(window->statusLabel);
    EXPECT_EQ(status->role(), QAccessible::StatusBar);
    EXPECT_EQ(status->text(QAccessible::Name), "Status");
    // The accessible value is the full text, so a screen reader user does not lose the part that
    // is cut off on the screen.
    EXPECT_EQ(status->text(QAccessible::Value).toStdString(), long_);
}

// The body demands 3000 pixels in a window 480 high. If its minimum height reached the window's
// layout, the window would be forced to grow.
TEST_F(WindowTest, ATallBodyScrollsInsteadOfGrowingTheWindow) {
    for (const char* size : {"small", "medium", "large", "extra-large"}) {
        settings.fontSize = size;
        // A new screen for each size, because a screen makes its body once and the earlier one has
        // been closed by setRoot().
        auto s = screen("Tall");
        s->view = new QWidget;
        s->view->setMinimumHeight(3000);
        window->resize(640, 480);
        window->show();
        window->setRoot(s);
        QApplication::processEvents();
        EXPECT_EQ(window->size(), QSize(640, 480)) << size;
    }
}

// At the top the line mentions only rows below; in the middle it mentions both directions, above
// first.
TEST_F(WindowTest, TheMoreLineCountsRowsOutOfView) {
    window->resize(640, 480);
    window->show();
    window->push(rows(60));
    QApplication::processEvents();
    window->updateMore();
    const QString atTop = window->moreLabel->text();
    EXPECT_TRUE(atTop.endsWith(" more below")) << atTop.toStdString();
    EXPECT_FALSE(atTop.contains("above"));

    auto* bar = window->table->verticalScrollBar();
    // Half of the maximum lies strictly between the two ends, so rows are out of view on both
    // sides.
    bar->setValue(bar->maximum() / 2);
    // updateMore() is not called this time: the scroll itself has to refresh the line.
    QApplication::processEvents();
    const QString middle = window->moreLabel->text();
    EXPECT_TRUE(middle.contains(" more above, ")) << middle.toStdString();
    EXPECT_TRUE(middle.endsWith(" more below")) << middle.toStdString();

    // Two rows fit, so the line is empty, and it is also hidden from assistive technology so that
    // nobody lands on a blank label.
    window->setRoot(rows(2));
    QApplication::processEvents();
    window->updateMore();
    EXPECT_EQ(window->moreLabel->text(), "");
    EXPECT_TRUE(Accessibility::isHidden(window->moreLabel));
}

// The list and the labels count how often they draw themselves. Letters moving behind them may
// change the pixels around the text, but must not raise those counts.
TEST_F(WindowTest, LettersDriftingBehindTheListAndLabelsHaveNothingOfThemDrawnAgain) {
    window->resize(640, 480);
    window->show();
    // Activation moves the focus and repaints the window whole a moment after it shows: not what is counted
    // here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->push(rows(8));
    window->statusLabel->setStatus("Row 1");
    BackgroundView* view = window->background;
    view->setAnimating(true);
    ASSERT_NE(view->findChild<QTimer*>(), nullptr);
    // With the timer stopped, the letters move only when step() is called below, so the number of
    // frames is fixed.
    view->findChild<QTimer*>()->stop();
    // Two columns of letters climb through the whole window: under the title, the rows and the status line.
    for (std::size_t i = 0; i < view->letters.size(); ++i) {
        view->letters[i].x = i % 2 ? 60 : 300;
        // The division is done on integers before the cast, so letters 0 and 1 share height 0,
        // letters 2 and 3 height 34, and so on, one in each column.
        view->letters[i].y = static_cast<double>(i / 2) * 34;
        view->letters[i].vx = 0;
        view->letters[i].vy = -24;
    }
    // Several full rounds of events and painting let first-time drawing finish before the counts
    // are read.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        window->repaint();
    }
    const int list = window->table->redraws();
    const int title = window->titleLabel->redraws();
    const int status = window->statusLabel->redraws();
    // Collects the area changed in all eight frames. Unchanged counts mean something only if the
    // letters did pass behind the widgets, which the three assertions after the loop make sure of.
    QRegion crossed;
    for (int frame = 0; frame < 8; ++frame) {
        const QRegion dirty = view->step(0.05);
        ASSERT_FALSE(dirty.isEmpty());
        crossed += dirty;
        // Delivers just the pending paint requests, so each step gets its own repaint and no other
        // queued event disturbs the counts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    // Gives a widget's area in the background's coordinates, the same ones that step() reports in.
    // mapTo() requires the background to be an ancestor of the widget.
    const auto areaOf = [view](QWidget* w) { return QRect(w->mapTo(view, QPoint(0, 0)), w->size()); };
    ASSERT_TRUE(crossed.intersects(areaOf(window->table)));
    ASSERT_TRUE(crossed.intersects(areaOf(window->titleLabel)));
    ASSERT_TRUE(crossed.intersects(areaOf(window->statusLabel)));
    EXPECT_EQ(window->table->redraws(), list) << "the rows were drawn again for letters passing behind";
    EXPECT_EQ(window->titleLabel->redraws(), title);
    EXPECT_EQ(window->statusLabel->redraws(), status);
    // Copied, not drawn: what the window shows is what a whole fresh repaint shows.
    const QImage shown =
        window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    // Both pictures are converted to one pixel format, so the comparison is about colours and not
    // about how the two images happen to be stored.
    const QImage whole = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), whole.size());
    EXPECT_TRUE(shown == whole);

    // What changes in them is drawn anew at once.
    window->table->selectQuietly(3, false);
    window->statusLabel->setStatus("Row 4");
    window->repaint();
    // The counterpart of the equal counts above: a changed selection and a changed status must
    // really be drawn and not served from the kept picture.
    EXPECT_GT(window->table->redraws(), list);
    EXPECT_GT(window->statusLabel->redraws(), status);
    EXPECT_EQ(window->statusLabel->visibleLines(), QStringList{"Row 4"});
}

// A window that is never shown gets no layout from being shown, so updateMore() must work from a
// usable geometry without it. The height check guards against counting rows in a collapsed
// viewport.
TEST_F(WindowTest, TheMoreLineWorksWithoutShowingTheWindow) {
    window->push(rows(60));
    window->updateMore();
    EXPECT_TRUE(window->moreLabel->text().endsWith(" more below")) << window->moreLabel->text().toStdString();
    EXPECT_GT(window->table->viewport()->height(), 200);
}

// The pixel sizes do not rise steadily: medium gives 36 and large 32. The title is bold at each
// size, so it still stands out where it is no bigger than the body.
TEST_F(WindowTest, TheTitleTakesTheBodySizeAtTheTwoLargestTextSizes) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"small", 28}, {"medium", 36}, {"large", 32}, {"extra-large", 40}};
    for (const auto& [size, pixels] : cases) {
        settings.fontSize = size;
        window->applyTheme();
        EXPECT_EQ(window->titleLabel->font().pixelSize(), pixels) << size;
        EXPECT_TRUE(window->titleLabel->font().bold()) << size;
    }
}

// Rows must be measured again for the new font without being rebuilt. Rebuilding would hand the
// screen reader new row objects and could move the selection or announce the row again.
TEST_F(WindowTest, ATextSizeChangeRemeasuresTheRowsTheScreenReaderAlreadyKnows) {
    window->push(rows(3));
    window->table->moveTo(1);
    QApplication::processEvents();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window->table);
    // The id identifies the accessible object and not the row number, so comparing it later shows
    // whether the object survived.
    const QAccessible::Id before = QAccessible::uniqueId(list->child(1));
    const int height = window->table->visualRect(window->table->rows()->index(1)).height();
    // Selecting a row may itself have produced speech or sound, so the records are cleared before
    // the change that has to stay silent.
    clearRecords();

    settings.fontSize = "extra-large";
    window->applyTheme();
    QApplication::processEvents();
    EXPECT_GT(window->table->visualRect(window->table->rows()->index(1)).height(), height);
    EXPECT_EQ(window->table->selectedRow(), 1);
    // The same row object: a screen reader is not handed the row as if moved to.
    EXPECT_EQ(QAccessible::uniqueId(list->child(1)), before);
    EXPECT_TRUE(spoken().empty());
    EXPECT_EQ(anyPlays(), 0u);
}

// The scheme outranks the user's choice of animations: the setting is still on when the scheme
// changes, yet the animation stops. The letters are removed too, so no frozen ones remain behind
// the text.
TEST_F(WindowTest, HighContrastNeverAnimatesTheBackground) {
    settings.animations = true;
    settings.animationsChosen = true;
    window->applyTheme();
    EXPECT_TRUE(window->background->animating());
    settings.colorScheme = "high-contrast";
    settings.schemeChosen = true;
    window->applyTheme();
    EXPECT_FALSE(window->background->animating());
    EXPECT_TRUE(window->background->letters.empty());
}

TEST_F(WindowTest, AWindowLargerThanTheScreenIsFittedInside) {
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    // Shown first because the size of the frame that the window system adds is known only after
    // that.
    window->show();
    // Makes the window stick out on all four sides: 100 pixels on the left, 50 at the top, 300 on
    // the right and 250 at the bottom. fitToScreen() therefore has to both move and shrink it,
    // counting the frame as well.
    window->setGeometry(visible.left() - 100, visible.top() - 50, visible.width() + 400,
                        visible.height() + 300);
    window->fitToScreen();
    EXPECT_TRUE(visible.contains(window->frameGeometry())) << window->frameGeometry().x();
}

// Assigning to title or footer changes nothing on the screen by itself; refreshTexts() copies them
// to the labels and the window title. It must do so silently, because the screen has not arrived
// anew.
TEST_F(WindowTest, AScreenThatChangesItsTextsWhileShownCanShowThemAtOnce) {
    auto s = screen("Hangman");
    window->push(s);
    s->title = "Hangman, round 2";
    s->footer = "Alt+H: hint   Tab: skip";
    EXPECT_EQ(window->titleLabel->text(), "Hangman");
    clearRecords();
    window->refreshTexts();
    EXPECT_EQ(window->titleLabel->text(), "Hangman, round 2");
    EXPECT_EQ(window->windowTitle(), "Hangman, round 2");
    EXPECT_EQ(window->footerLabel->text().toStdString(), MainWindow::unbreakableHints(s->footer));
    EXPECT_TRUE(recorder->entries().empty());
}

// Applies the accessible rows to a plain QListView with a standard model, which shows that they do
// not depend on the game's own table.
TEST_F(WindowTest, OtherListsOfOursGetPressableRowsToo) {
    QListView view;
    QStandardItemModel model;
    for (const char* word : {"bright", "clever"}) {
        // The model takes ownership of the item when the row is appended, so it is not deleted
        // here.
        auto* item = new QStandardItem(word);
        item->setData(QString("a meaning of ") + word, Qt::AccessibleDescriptionRole);
        model.appendRow(item);
    }
    view.setModel(&model);
    Accessibility::pressableRows(&view);
    std::vector<int> activated;
    QObject::connect(&view, &QListView::activated,
                     [&](const QModelIndex& i) { activated.push_back(i.row()); });

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), "clever");
    EXPECT_EQ(list->child(1)->text(QAccessible::Description), "a meaning of clever");
    // Pressing the row has to do what activating it by hand does: emit activated with its index
    // and make it the current row.
    list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(activated, std::vector<int>{1});
    EXPECT_EQ(view.currentIndex().row(), 1);

    // The row is added after the accessible objects were first read, so the count must follow the
    // model and not a list made earlier.
    model.appendRow(new QStandardItem("quick"));
    EXPECT_EQ(list->childCount(), 3);
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), "quick");
}

// The table is reused by the screens, so its accessible name has to change with each one. Before
// the first push it is "Menu", and then it is the title of the screen.
TEST_F(WindowTest, TheListTableIsTitledForAssistiveTechnology) {
    EXPECT_EQ(window->table->accessibleName(), "Menu");
    window->push(rows(3));
    EXPECT_EQ(window->table->accessibleName(), "Many");
    EXPECT_EQ(window->windowTitle(), "Many");
    EXPECT_EQ(window->titleLabel->text(), "Many");
    // An empty list is named for itself, not for the list shown before it.
    window->push(
        std::make_shared<ListScreen>("Saved Words", std::nullopt, [] { return std::vector<ListItem>{}; }));
    EXPECT_EQ(window->table->accessibleName(), "Saved Words");
}

} // namespace
