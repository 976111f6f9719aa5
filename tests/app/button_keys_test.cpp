#include "KeyInput.h"
#include "ShellFixture.h"
#include "app/App.h"
#include "app/KeyRouter.h"
#include "app/QuestionDialog.h"
#include "app/WelcomeScreen.h"
#include "ui/JournalTextView.h"
#include "ui/PromptField.h"
#include "ui/ReadOnlyTextView.h"
#include "ui/ReadingScreen.h"
#include "ui/TextPromptScreen.h"
#include "update/FeedbackPanel.h"
#include "update/FeedbackTextView.h"
#include "update/UpdateDialog.h"
#include "update/UpdateUI.h"
#include "writing/ChoiceDialog.h"
#include "writing/EntryViewerScreen.h"
#include "writing/FindBarView.h"
#include "writing/JournalEditorScreen.h"
#include "writing/JournalScreens.h"
#include "writing/JournalStore.h"
#include "writing/QuickNotePanel.h"
#include "writing/SpellCheckSheet.h"
#include "writing/WordsArea.h"

#include <QAccessible>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

// Return by keys on every button of the program's screens and dialogs, with
// the screen reader's bridge on: Return presses the button that has the
// focus, never another one. And a key that opens a screen or a question is
// never delivered again to what it opened, however long the program was too
// busy to take its keys.
namespace {

class ButtonKeys : public ShellTest {
protected:
    void SetUp() override {
        // Each case of a table starts again from an empty data folder (no entries, no draft).
        std::error_code ignored;
        for (const auto& file : std::filesystem::directory_iterator(dir.path(), ignored))
            std::filesystem::remove_all(file.path(), ignored);
        ShellTest::SetUp();
        WordData::shared().loadSpellingNow();
        JournalStore::shared().failWrites = false;
        JournalStore::shared().load();
        window->setRoot(Shell::mainMenu());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        qApp->installEventFilter(&router);
        said.clear();
    }
    void TearDown() override {
        qApp->removeEventFilter(&router);
        FeedbackPanel::discardOpen();
        ShellTest::TearDown();
    }

    static JournalStore& store() { return JournalStore::shared(); }
    JournalEditorScreen* editor() const { return dynamic_cast<JournalEditorScreen*>(top()); }
    static QuestionDialog* question() { return qobject_cast<QuestionDialog*>(Shell::currentSheet()); }
    template <class T>
    static T* shown() {
        return qobject_cast<T*>(QApplication::activeModalWidget());
    }

    // The viewer of an entry "Milk", opened from All Entries.
    void openViewer() {
        store().create("Milk", "Buy oat milk.");
        auto list = std::dynamic_pointer_cast<ListScreen>(JournalScreens::entryList(false));
        window->push(list);
        list->activate(0);
    }

    // An editor of a new entry "Keys", holding the text.
    JournalEditorScreen* openEditor(const QString& text) {
        JournalEditorScreen::startNewEntry();
        if (auto* prompt = dynamic_cast<TextPromptScreen*>(top())) {
            prompt->field->setText(QStringLiteral("Keys"));
            prompt->submit();
        }
        JournalEditorScreen* e = editor();
        if (e && !text.isEmpty()) {
            e->text->setFocus();
            e->text->insertPlainText(text);
            dispatch->runPending();
        }
        return e;
    }

    // The shown button of that title in the dialog in front, or else in the main window.
    QPushButton* button(const QString& title) const {
        QWidget* scope = QApplication::activeModalWidget();
        if (!scope)
            scope = window;
        for (QPushButton* b : scope->findChildren<QPushButton*>())
            if (b->isVisible() && b->text().remove(QLatin1Char('&')) == title)
                return b;
        return nullptr;
    }

    KeyRouter router;
};

} // namespace

TEST_F(ButtonKeys, ReturnPressesTheFocusedButtonOfEveryScreenAndDialog) {
    std::optional<int> chosen;
    std::optional<bool> answered;
    bool continued = false;
    const auto openUpdate = [&] {
        UpdateUI::show("Tarvelo has an update.", "Version 9 is ready.", {"Update", "Not now"},
                       [&](int index) { chosen = index; });
    };
    const auto gone = [](QWidget* open) { return !open || !open->isVisible(); };
    const auto askTitle = [&] {
        JournalEditorScreen::startNewEntry();
        if (auto* prompt = dynamic_cast<TextPromptScreen*>(top()))
            prompt->field->setText(QStringLiteral("Keys"));
    };
    const auto hasEntry = [] { return store().entries.size() == 1u; };
    const auto sheetTitled = [](const char* title) {
        QDialog* sheet = qobject_cast<QDialog*>(Shell::currentSheet());
        return sheet && sheet->windowTitle() == QString::fromUtf8(title);
    };

    struct Case {
        const char* where;
        const char* button;
        std::function<void()> open;
        std::function<bool()> ran; // the button's own action ran, and no other
    };
    const Case cases[] = {
        {"entry viewer", "Edit Entry", [&] { openViewer(); }, [&] { return editor() && !question(); }},
        {"entry viewer", "Delete Entry", [&] { openViewer(); },
         [&] { return sheetTitled("Delete 'Milk'?") && dynamic_cast<EntryViewerScreen*>(top()); }},
        {"entry viewer", "Back", [&] { openViewer(); },
         [&] { return topTitle().starts_with("All Entries") && !question(); }},
        {"reading screen", "Continue",
         [&] {
             window->push(std::make_shared<ReadingScreen>(
                 "Notes", std::vector<std::string>{"Bring a pen.", "Bring paper."}));
         },
         [&] { return topTitle() != "Notes"; }},
        {"reading screen", "Read All",
         [&] {
             window->push(std::make_shared<ReadingScreen>(
                 "Notes", std::vector<std::string>{"Bring a pen.", "Bring paper."}));
         },
         [&] { return topTitle() == "Notes" && last().find("Bring paper.") != std::string::npos; }},
        {"welcome screen", "Continue",
         [&] {
             window->push(std::make_shared<WelcomeScreen>("Welcome", std::vector<std::string>{"Hello."},
                                                          [&] { continued = true; }));
         },
         [&] { return continued; }},
        {"title prompt", "OK", askTitle, [&] { return editor() != nullptr; }},
        {"title prompt", "Cancel", askTitle,
         [&] { return !dynamic_cast<TextPromptScreen*>(top()) && !editor(); }},
        {"update offer", "Update", openUpdate, [&] { return chosen == 0; }},
        {"update offer", "Not now", openUpdate, [&] { return chosen == 1; }},
        {"up to date", "OK", [] { UpdateUI::upToDate(); }, [&] { return gone(UpdateDialog::current()); }},
        {"could not check", "OK", [] { UpdateUI::couldNotCheck("Could not reach the update server."); },
         [&] { return gone(UpdateDialog::current()); }},
        {"question sheet", "Yes",
         [&] { Shell::confirm("Clear all scores and progress?", [&](bool yes) { answered = yes; }); },
         [&] { return answered == true; }},
        {"question sheet", "No",
         [&] { Shell::confirm("Clear all scores and progress?", [&](bool yes) { answered = yes; }); },
         [&] { return answered == false; }},
        {"unsaved changes", "Save and Exit", [&] { openEditor("Milk")->cancel(); },
         [&] { return hasEntry() && !editor(); }},
        {"unsaved changes", "Keep Editing", [&] { openEditor("Milk")->cancel(); },
         [&] { return heard("Still editing.") && editor() && store().entries.empty(); }},
        {"unsaved changes", "Discard My Changes and Exit", [&] { openEditor("Milk")->cancel(); },
         // Discarding written words asks once more.
         [&] { return sheetTitled("Really discard 1 word?") && store().entries.empty(); }},
        {"thesaurus prompt", "Find Synonyms",
         [&] {
             openEditor({});
             App::shared().perform(Command::thesaurus);
         },
         [&] { return heard("Please type a word.") && !heard("Cancelled."); }},
        {"thesaurus prompt", "Cancel",
         [&] {
             openEditor({});
             App::shared().perform(Command::thesaurus);
         },
         [&] { return heard("Cancelled.") && !shown<ChoiceDialog>(); }},
        {"spell check", "1. the",
         [&] {
             openEditor("Teh cat sat.")->startSpellCheck();
             dispatch->runPending();
         },
         [&] { return editor() && editor()->content() == "The cat sat."; }},
        {"spell check", "Finish",
         [&] {
             openEditor("Teh cat sat.")->startSpellCheck();
             dispatch->runPending();
         },
         [&] { return heard("Spell check finished.") && editor() && editor()->content() == "Teh cat sat."; }},
        {"find bar", "Next",
         [&] {
             JournalEditorScreen* e = openEditor("red fish\nblue fish");
             e->showFind();
             e->findBar->field()->setText(QStringLiteral("fish"));
         },
         [&] { return heard("fish") && !heard("Find closed."); }},
        {"find bar", "Done",
         [&] {
             JournalEditorScreen* e = openEditor("red fish\nblue fish");
             e->showFind();
         },
         [&] { return heard("Find closed.") && editor() && editor()->findBar->isHidden(); }},
        {"dictionary", "Look Up", [&] { window->push(WordsArea::dictionary()); },
         [&] { return heard("Type a word first, then press Return to look it up."); }},
        {"Send Feedback", "Send",
         [&] {
             App::shared().perform(Command::feedback);
             if (FeedbackPanel* panel = FeedbackPanel::open())
                 panel->text->setPlainText(QStringLiteral("Return works."));
         },
         [&] { return sheetTitled("Send this feedback?"); }},
        {"Send Feedback", "Cancel", [&] { App::shared().perform(Command::feedback); },
         [&] {
             QApplication::processEvents();
             return heard("Feedback cancelled. Nothing was sent.") && !FeedbackPanel::open();
         }},
        {"quick note", "Save",
         [&] {
             App::shared().perform(Command::quickNote);
             if (QuickNotePanel* note = QuickNotePanel::current()) {
                 note->titleField->setText(QStringLiteral("Groceries"));
                 note->message->setPlainText(QStringLiteral("milk"));
             }
         },
         [&] { return heard("Quick note saved: Groceries"); }},
        {"quick note", "Cancel", [&] { App::shared().perform(Command::quickNote); },
         [&] {
             QApplication::processEvents();
             return !QuickNotePanel::current() && store().entries.empty();
         }},
        {"statistics save panel", "Save",
         [&] {
             App::shared().perform(Command::exportStats);
             if (auto* panel = shown<QFileDialog>()) {
                 panel->setDirectory(QString::fromStdString(Paths::dataDir()));
                 panel->selectFile(QStringLiteral("Tarvelo Stats.txt"));
             }
         },
         [&] { return heard("Stats exported to Tarvelo Stats in "); }},
        {"statistics save panel", "Cancel", [] { App::shared().perform(Command::exportStats); },
         [&] { return heard("Export cancelled."); }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + ": " + c.button);
        TearDown();
        SetUp();
        chosen.reset();
        answered.reset();
        continued = false;
        c.open();
        QApplication::processEvents();
        QPointer<QPushButton> target = button(QString::fromUtf8(c.button));
        ASSERT_TRUE(target) << "no button " << c.button << " in " << c.where;
        target->window()->activateWindow();
        target->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return target && target->hasFocus(); }, 5000)) << "never focused";
        said.clear();
        keys::click(target, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(c.ran()) << allSaid();
    }
}

// Return where no button has the focus answers as the screen or dialog says:
// in the update offer's message it chooses Update, in the entry's text it edits.
TEST_F(ButtonKeys, ReturnAwayFromTheButtonsPressesTheFirst) {
    std::optional<int> chosen;
    UpdateUI::show("Tarvelo has an update.", "Version 9 is ready.", {"Update", "Not now"},
                   [&](int index) { chosen = index; });
    ASSERT_TRUE(UpdateDialog::current());
    QPointer<QWidget> message = UpdateDialog::current()->textView();
    message->setFocus();
    keys::click(message, Qt::Key_Return);
    EXPECT_EQ(chosen, 0);

    openViewer();
    auto* viewer = dynamic_cast<EntryViewerScreen*>(top());
    ASSERT_TRUE(viewer);
    viewer->text->setFocus();
    keys::click(viewer->text, Qt::Key_Return);
    EXPECT_TRUE(editor()) << allSaid();
}

namespace {

// Keys given to a window as the window system gives them, all at once while
// the main queue is busy (as under load), then waited for until the last one
// let go has come back from the screen reader's bridge.
struct Stroke {
    Qt::Key key;
    QString text;
    bool press = true;
    bool repeat = false;
};

class LetGo : public QObject {
public:
    int back = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // With the bridge on, the window system's own event goes to the screen reader and comes back posted.
        if (watched->isWindowType() && event->type() == QEvent::KeyRelease &&
            !static_cast<QKeyEvent*>(event)->isAutoRepeat() &&
            (!event->spontaneous() || !QAccessible::isActive()))
            ++back;
        return false;
    }
};

void deliverWhileBusy(
    QWindow* window, const std::vector<Stroke>& strokes,
    const std::function<bool()>& arrived = [] { return true; }) {
    LetGo letGo;
    qApp->installEventFilter(&letGo);
    int releases = 0;
    for (const Stroke& s : strokes) {
        qt_handleKeyEvent(window, s.press ? QEvent::KeyPress : QEvent::KeyRelease, s.key, Qt::NoModifier,
                          s.text, s.repeat);
        releases += !s.press && !s.repeat;
    }
    // Busy a while longer: whatever the screen reader hands back waits too.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!QTest::qWaitFor([&] { return letGo.back >= releases && arrived(); }, 5000))
        ADD_FAILURE() << "a key never came back";
    QApplication::processEvents();
    qApp->removeEventFilter(&letGo);
}

std::vector<Stroke> heldReturn(int repeats) {
    std::vector<Stroke> out{{Qt::Key_Return, QStringLiteral("\r")}};
    for (int i = 0; i < repeats; ++i)
        out.push_back({Qt::Key_Return, QStringLiteral("\r"), true, true});
    return out;
}

} // namespace

// Held a moment too long, or taken late by a busy program, a key comes again
// as the window system's repeats: the screen or question it opened must not
// get them (a line break in the entry, a Yes to "Delete 'Milk'?").
TEST_F(ButtonKeys, AKeyThatOpensAScreenIsNeverDeliveredToIt) {
    openViewer();
    auto* viewer = dynamic_cast<EntryViewerScreen*>(top());
    ASSERT_TRUE(viewer);
    window->makeFirstResponder(viewer->text);

    // Return held in the entry's text: the editor opens once, its text as stored.
    auto keys = heldReturn(3);
    keys.push_back({Qt::Key_Return, QStringLiteral("\r"), false});
    deliverWhileBusy(window->windowHandle(), keys);
    JournalEditorScreen* e = editor();
    ASSERT_TRUE(e) << allSaid();
    EXPECT_EQ(e->content(), "Buy oat milk.");
    EXPECT_FALSE(e->dirty) << "the key that opened the editor typed into it";
    EXPECT_EQ(std::count_if(window->stack.begin(), window->stack.end(),
                            [](const auto& s) { return dynamic_cast<JournalEditorScreen*>(s.get()); }),
              1);

    // Tab, Tab, Return on Delete Entry: the question opens, and the repeats
    // that reach its window do not answer it.
    e->cancel();
    ASSERT_EQ(top(), viewer);
    window->makeFirstResponder(viewer->text);
    deliverWhileBusy(window->windowHandle(),
                     {{Qt::Key_Tab, QStringLiteral("\t")},
                      {Qt::Key_Tab, QStringLiteral("\t"), false},
                      {Qt::Key_Tab, QStringLiteral("\t")},
                      {Qt::Key_Tab, QStringLiteral("\t"), false},
                      {Qt::Key_Return, QStringLiteral("\r")}},
                     [] { return question() != nullptr; });
    QPointer<QuestionDialog> asked = question();
    ASSERT_TRUE(asked) << allSaid();
    EXPECT_EQ(asked->windowTitle(), "Delete 'Milk'?");
    ASSERT_TRUE(QTest::qWaitForWindowActive(asked));
    auto repeats = heldReturn(3);
    repeats.erase(repeats.begin());
    repeats.push_back({Qt::Key_Return, QStringLiteral("\r"), false});
    deliverWhileBusy(asked->windowHandle(), repeats);
    EXPECT_TRUE(asked) << "a repeat answered the question: " << allSaid();
    EXPECT_EQ(store().entries.size(), 1u);

    // A fresh press is the user's answer.
    if (asked) {
        deliverWhileBusy(asked->windowHandle(), {{Qt::Key_Return, QStringLiteral("\r")},
                                                 {Qt::Key_Return, QStringLiteral("\r"), false}});
        EXPECT_TRUE(store().entries.empty()) << allSaid();
    }
}
