#include "KeyInput.h"
#include "ShellFixture.h"
#include "app/App.h"
#include "app/AppDelegate.h"
#include "app/KeyRouter.h"
#include "app/ModalKeys.h"
#include "app/PreferencesWindow.h"
#include "app/QuestionDialog.h"
#include "ui/JournalTextView.h"
#include "ui/ListTable.h"
#include "ui/PromptField.h"
#include "ui/ReadOnlyTextView.h"
#include "ui/TextPromptScreen.h"
#include "update/FeedbackPanel.h"
#include "update/FeedbackTextView.h"
#include "update/KeyboardCheckPanel.h"
#include "update/UpdateDialog.h"
#include "update/UpdateUI.h"
#include "writing/ChoiceDialog.h"
#include "writing/JournalEditorScreen.h"
#include "writing/JournalStore.h"
#include "writing/QuickNotePanel.h"
#include "writing/SpellCheckSheet.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

// The dialogs of the program, opened the way the user opens them and driven by
// keys through the key routing, with the screen reader's bridge on. A panel
// in front of the main window keeps every key, command keys included: nothing
// runs behind it. A sheet on the main window still lets the alias keys run
// their commands (F1 opens help behind a question), while Escape and the rest
// stay with the sheet.
namespace {

// What the user opens, the dialog's own keys and the proof that they worked,
// and what is heard once it is left with Escape.
struct DialogCase {
    const char* name;
    std::function<QWidget*()> open;                  // the focused control of the opened dialog
    std::function<void(QWidget*)> ownKeys = nullptr; // the dialog's own keys, before it is left
    std::function<bool()> closed;                    // the dialog is gone or answered
    const char* saysOnLeaving = nullptr;             // heard once it is left
    const char* helpSays = nullptr;                  // the help key says the dialog's own help
    // The key that opens the dialog, pressed inside it, says that it is open already.
    std::optional<std::pair<Qt::Key, Qt::KeyboardModifiers>> opensIt = std::nullopt;
    const char* alreadyOpen = nullptr;
};

class DialogKeys : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        WordData::shared().loadSpellingNow();
        JournalStore::shared().load();
        // The menu bar, so the menu keys (Control with a letter) are there to leak.
        delegate = std::make_unique<AppDelegate>();
        window->setMenuBar(delegate->buildMenus());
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
        ModalKeys::current = nullptr;
        ShellTest::TearDown();
        delegate.reset(); // after the window, which holds its menu bar
    }

    // What the command keys change when they leak past a dialog: the screen
    // stack, the quick note, Preferences and the settings they step.
    struct Behind {
        std::size_t screens = 0;
        bool helpOpen = false;
        bool quickNote = false;
        bool preferences = false;
        int soundVolume = 0;
        int musicVolume = 0;
        int speechRate = 0;
        int speechPitch = 0;
        bool operator==(const Behind&) const = default;
    };
    Behind behind() const {
        const Settings& s = App::shared().settings;
        const PreferencesWindow* prefs = PreferencesWindow::shared();
        return {window->stack.size(),
                App::shared().helpOpen,
                QuickNotePanel::current() != nullptr,
                prefs && prefs->window && prefs->window->isVisible(),
                static_cast<int>(s.soundVolume),
                static_cast<int>(s.musicVolume),
                static_cast<int>(s.speechRate),
                static_cast<int>(s.speechPitch)};
    }

    // Help, a quick note, both volumes, rate and pitch, the speech output and
    // the word of the day by their function keys; help, a quick note and
    // Preferences by their menu keys.
    void pressCommandKeys(QWidget* target) {
        for (Qt::Key k : {Qt::Key_F1, Qt::Key_F11, Qt::Key_F3, Qt::Key_F5, Qt::Key_F9, Qt::Key_F10})
            keys::click(target, k);
        keys::click(target, Qt::Key_PageUp);
        keys::click(target, Qt::Key_PageDown, Qt::ShiftModifier);
        keys::click(target, Qt::Key_Slash, Qt::ControlModifier);
        keys::click(target, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        keys::click(target, Qt::Key_Comma, Qt::ControlModifier);
    }

    // The dialog's own keys work, and Escape leaves the dialog, not the screen behind.
    void ownKeysThenEscape(const DialogCase& c, QWidget* target, std::size_t screens) {
        if (c.ownKeys)
            c.ownKeys(target);
        said.clear();
        keys::click(target, Qt::Key_Escape);
        EXPECT_TRUE(c.closed()) << allSaid();
        if (c.saysOnLeaving) {
            EXPECT_TRUE(heard(c.saysOnLeaving)) << allSaid();
        }
        EXPECT_EQ(window->stack.size(), screens) << "Escape reached the screen behind";
    }

    // The main window has its keys back: F1 opens help.
    void expectMainWindowKeysBack() {
        QApplication::processEvents();
        ASSERT_FALSE(QApplication::activeModalWidget());
        window->table->setFocus();
        keys::click(window->table, Qt::Key_F1);
        EXPECT_EQ(topTitle(), "Help Topics");
    }

    std::unique_ptr<AppDelegate> delegate;
    KeyRouter router;
};

QWidget* focusOf(QWidget* dialog) {
    if (!dialog)
        return nullptr;
    QWidget* focus = dialog->focusWidget();
    return focus ? focus : dialog;
}

QDialog* openSheet() {
    return qobject_cast<QDialog*>(Shell::currentSheet());
}

JournalEditorScreen* newEntry(MainWindow* window, const std::string& text) {
    JournalEditorScreen::startNewEntry();
    if (auto* prompt = dynamic_cast<TextPromptScreen*>(window->top())) {
        prompt->field->setText(QStringLiteral("Keys"));
        prompt->submit();
    }
    auto* editor = dynamic_cast<JournalEditorScreen*>(window->top());
    if (editor && !text.empty()) {
        editor->text->setFocus();
        editor->text->insertPlainText(QString::fromStdString(text));
    }
    return editor;
}

} // namespace

TEST_F(DialogKeys, APanelInFrontOfTheMainWindowKeepsEveryKeyCommandsIncluded) {
    std::optional<int> updateChoice;
    const DialogCase cases[] = {
        {"Send Feedback",
         [] {
             App::shared().perform(Command::feedback);
             FeedbackPanel* panel = FeedbackPanel::open();
             if (!panel)
                 return static_cast<QWidget*>(nullptr);
             panel->text->setFocus();
             return static_cast<QWidget*>(panel->text);
         },
         [](QWidget* w) {
             auto* text = qobject_cast<FeedbackTextView*>(w);
             ASSERT_NE(text, nullptr);
             EXPECT_TRUE(text->toPlainText().isEmpty()) << "the command keys typed nothing";
             keys::type(text, "ok");
             EXPECT_EQ(text->toPlainText(), QStringLiteral("ok"));
             keys::click(text, Qt::Key_Backspace);
             keys::click(text, Qt::Key_Backspace);
         },
         [] {
             QApplication::processEvents();
             return FeedbackPanel::open() == nullptr;
         },
         "Feedback cancelled. Nothing was sent.", "Send Feedback. Choose what this is about",
         std::pair{Qt::Key_F, Qt::ControlModifier | Qt::AltModifier}, "You are already writing feedback."},
        {"quick note",
         [] {
             App::shared().perform(Command::quickNote);
             QuickNotePanel* note = QuickNotePanel::current();
             return note ? static_cast<QWidget*>(note->titleField) : nullptr;
         },
         [](QWidget* w) {
             auto* title = qobject_cast<QLineEdit*>(w);
             ASSERT_NE(title, nullptr);
             EXPECT_TRUE(title->text().isEmpty()) << "the command keys typed nothing";
             keys::type(title, "Milk");
             EXPECT_EQ(title->text(), QStringLiteral("Milk"));
             title->clear();
         },
         [] {
             QApplication::processEvents();
             return QuickNotePanel::current() == nullptr;
         },
         nullptr, "Quick Note. Type a title", std::pair{Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier},
         "You are already writing a quick note."},
        {"update dialog",
         [&] {
             UpdateUI::show("Tarvelo has an update.", "Version 9 is ready.", {"Update", "Not now"},
                            [&](int chosen) { updateChoice = chosen; });
             UpdateDialog* dialog = UpdateDialog::current();
             return dialog ? static_cast<QWidget*>(dialog->textView()) : nullptr;
         },
         nullptr, [&] { return updateChoice == 1 && !UpdateDialog::current(); }},
    };

    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        QPointer<QWidget> target = c.open();
        ASSERT_TRUE(target) << "the dialog did not open";
        ASSERT_TRUE(QApplication::activeModalWidget()) << "the dialog is not modal";
        const Behind before = behind();
        said.clear();

        pressCommandKeys(target);
        ASSERT_TRUE(target) << "a command key closed the dialog";
        EXPECT_TRUE(before == behind()) << "a command ran behind the dialog: " << allSaid();
        if (c.helpSays) {
            EXPECT_TRUE(heard(c.helpSays)) << "the help key was silent: " << allSaid();
        }
        // Only inside the quick note do the quick-note keys say anything.
        const bool inQuickNote =
            c.alreadyOpen && std::string_view(c.alreadyOpen) == "You are already writing a quick note.";
        EXPECT_EQ(heard("You are already writing a quick note."), inQuickNote) << allSaid();
        if (c.opensIt) {
            said.clear();
            keys::click(target, c.opensIt->first, c.opensIt->second);
            ASSERT_TRUE(target) << "its own key closed the dialog";
            EXPECT_TRUE(heard(c.alreadyOpen)) << allSaid();
            EXPECT_TRUE(before == behind()) << allSaid();
            EXPECT_EQ(QApplication::activeModalWidget(), target->window());
        }

        ownKeysThenEscape(c, target, before.screens);
        expectMainWindowKeysBack();
    }
}

// A question sheet: F1 still opens help (behind the question), but Escape
// answers the question instead of leaving the screen.
TEST_F(DialogKeys, AQuestionSheetLetsHelpRunButEscapeAnswersIt) {
    std::optional<bool> answered;
    Shell::confirm("Clear all scores and progress?", [&](bool yes) { answered = yes; });
    QPointer<QWidget> target = focusOf(openSheet());
    ASSERT_TRUE(target);
    keys::click(target, Qt::Key_F1);
    EXPECT_EQ(topTitle(), "Help Topics");
    ASSERT_TRUE(target) << "help closed the question";
    EXPECT_FALSE(answered.has_value());

    keys::click(target, Qt::Key_Escape);
    EXPECT_EQ(answered, std::optional<bool>(false));
    EXPECT_FALSE(openSheet());
    EXPECT_EQ(topTitle(), "Help Topics") << "Escape answered the question, not the screen";
}

// The editor's and the statistics' sheets: a volume key still runs, the sheet's
// own keys work, and Escape closes the sheet and leaves the screen below.
TEST_F(DialogKeys, SheetsRunAliasKeysAndKeepEscapeAndTheirOwnKeys) {
    std::size_t stackBefore = 0;
    const DialogCase cases[] = {
        {"statistics save panel",
         [] {
             App::shared().perform(Command::exportStats);
             return focusOf(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
         },
         nullptr, [] { return !qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
         "Export cancelled."},
        {"thesaurus prompt in the journal editor",
         [&] {
             JournalEditorScreen* editor = newEntry(window, "");
             stackBefore = window->stack.size();
             if (!editor)
                 return static_cast<QWidget*>(nullptr);
             // No word at the caret: the editor asks for one.
             App::shared().perform(Command::thesaurus);
             auto* dialog = qobject_cast<ChoiceDialog*>(QApplication::activeModalWidget());
             return dialog ? static_cast<QWidget*>(dialog->field()) : nullptr;
         },
         [](QWidget* w) {
             auto* field = qobject_cast<QLineEdit*>(w);
             ASSERT_NE(field, nullptr);
             keys::type(field, "calm");
             EXPECT_EQ(field->text(), QStringLiteral("calm"));
         },
         [] { return !qobject_cast<ChoiceDialog*>(QApplication::activeModalWidget()); }, "Cancelled."},
        {"spell-check sheet",
         [&] {
             JournalEditorScreen* editor = newEntry(window, "Teh cat sat.");
             stackBefore = window->stack.size();
             if (!editor)
                 return static_cast<QWidget*>(nullptr);
             editor->startSpellCheck();
             dispatch->runPending();
             auto sheet = SpellCheckSheet::current();
             return sheet ? static_cast<QWidget*>(sheet->prompt) : nullptr;
         },
         [this](QWidget* w) {
             keys::click(w, Qt::Key_P);
             EXPECT_EQ(last(), "First word.");
         },
         [] { return !SpellCheckSheet::current(); }, "Spell check finished."},
    };

    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto& s = App::shared().settings;
        s.soundVolume = 50;
        stackBefore = 0;
        QPointer<QWidget> target = c.open();
        ASSERT_TRUE(target) << "the sheet did not open";
        ASSERT_TRUE(QApplication::activeModalWidget()) << "the sheet is not modal";
        const std::size_t screens = window->stack.size();

        keys::click(target, Qt::Key_F5);
        EXPECT_EQ(s.soundVolume, 60) << allSaid();
        ASSERT_TRUE(target) << "the volume key closed the sheet";

        ownKeysThenEscape(c, target, screens);
        if (stackBefore) {
            // The editor below has the keys again.
            EXPECT_EQ(window->stack.size(), stackBefore);
            EXPECT_FALSE(QApplication::activeModalWidget());
        } else {
            expectMainWindowKeysBack();
        }
    }
}

namespace {

// Runs an action once, as a widget is hidden.
class OnHide : public QObject {
public:
    OnHide(QWidget* widget, std::function<void()> action)
        : QObject(widget)
        , action_(std::move(action)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide && action_)
            std::exchange(action_, nullptr)();
        return false;
    }

private:
    std::function<void()> action_;
};

} // namespace

// The keyboard check takes every key first, Escape included, and lists it:
// F1 is listed, not run, and nothing behind it changes. Its outcome is said
// before it closes: said after, the screen reader read it behind the whole
// window it went back to.
TEST_F(DialogKeys, CheckTheKeyboardListsCommandKeysInsteadOfRunningThem) {
    KeyboardCheckPanel check;
    const Behind before = behind();
    std::string logText;
    bool toldBeforeClosing = false;
    QTimer::singleShot(0, [&] {
        QPointer<QPlainTextEdit> log = check.log;
        new OnHide(check.dialog, [&] { toldBeforeClosing = heard("These never arrived"); });
        keys::click(log, Qt::Key_F1);
        keys::click(log, Qt::Key_F11);
        keys::click(log, Qt::Key_PageUp);
        keys::click(log, Qt::Key_Escape);
        logText = log->toPlainText().toStdString();
        keys::click(log, Qt::Key_Escape);
    });
    check.run();
    EXPECT_EQ(logText, "Waiting for a key.\nF1\nF11\nPage Up\nEscape\n");
    EXPECT_TRUE(toldBeforeClosing) << allSaid();
    EXPECT_EQ(std::count_if(said.begin(), said.end(),
                            [](const std::string& s) { return s.starts_with("These never arrived"); }),
              1)
        << "said once: " << allSaid();
    EXPECT_TRUE(before == behind()) << allSaid();
    EXPECT_FALSE(ModalKeys::current);
}

// Preferences is a window beside the main window, not a dialog in front of it:
// the volume and help keys still work there, and Escape closes it.
TEST_F(DialogKeys, PreferencesKeepTheCommandKeysAndEscapeClosesIt) {
    auto& s = App::shared().settings;
    s.soundVolume = 70;
    App::shared().perform(Command::preferences);
    PreferencesWindow* prefs = PreferencesWindow::shared();
    ASSERT_TRUE(prefs && prefs->window && prefs->window->isVisible());
    ASSERT_FALSE(QApplication::activeModalWidget());
    prefs->effectsVol->setFocus();
    keys::click(prefs->effectsVol, Qt::Key_F5);
    EXPECT_EQ(s.soundVolume, 80);
    EXPECT_EQ(prefs->effectsVol->value(), 80);
    EXPECT_TRUE(heard("Sound volume: 80 percent")) << allSaid();
    keys::click(prefs->effectsVol, Qt::Key_Escape);
    EXPECT_FALSE(prefs->window->isVisible());
    EXPECT_EQ(window->stack.size(), 1u) << "Escape closed the window, not the screen";
}

// Choosers and the volume dialogs are screens of the main window: their own
// keys (arrows, Return, Escape) and the command keys both work.
TEST_F(DialogKeys, ChoosersAndVolumeDialogsTakeTheirKeysAndTheCommands) {
    auto& s = App::shared().settings;
    s.musicVolume = 30;
    s.soundVolume = 70;
    window->push(Shell::volume(true));
    ASSERT_EQ(topTitle(), "Music volume");
    window->table->setFocus();
    keys::click(window->table, Qt::Key_Right);
    EXPECT_EQ(s.musicVolume, 40);
    keys::click(window->table, Qt::Key_F5);
    EXPECT_EQ(s.soundVolume, 80);
    keys::click(window->table, Qt::Key_Return);
    EXPECT_TRUE(heard("Music volume set to 40 percent.")) << allSaid();
    EXPECT_EQ(window->stack.size(), 1u);

    std::vector<std::int64_t> previewed;
    window->push(Shell::choice(
        "Difficulty", {"Easy", "Medium", "Hard"}, 1, [&](std::int64_t row) { previewed.push_back(row); },
        [](std::int64_t) {}));
    window->table->setFocus();
    keys::click(window->table, Qt::Key_Down);
    keys::click(window->table, Qt::Key_Escape);
    EXPECT_EQ(previewed, (std::vector<std::int64_t>{2, 1})) << "moved, then put back by Escape";
    EXPECT_EQ(window->stack.size(), 1u);
}
