/*
 * Checks the screens that are stacked over a main menu: reading screens, which are read whole or
 * line by line, and text prompts, which check and echo what is typed. Keys and button clicks go in
 * through the real widgets, and the tests look at speech, sounds, the status line, the top of the
 * window's stack and the callbacks. The callbacks report into the fixtures, by a counter for
 * closed reading screens and a vector for submitted texts. Arrival on a screen speaks too, so the
 * records are cleared after a push unless the arrival itself is being tested.
 */
#include "KeyInput.h"
#include "UiTestSupport.h"
#include "ui/Command.h"
#include "ui/KeyMap.h"
#include "ui/ListScreen.h"
#include "ui/ListTable.h"
#include "ui/MainWindow.h"
#include "ui/PromptField.h"
#include "ui/ReadingScreen.h"
#include "ui/StatusLine.h"
#include "ui/TextPromptScreen.h"

#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

class ScreensTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_unique<MainWindow>();
        // The list at the bottom gives a screen something to return to. Tests recognise a
        // successful exit by its title, "Main Menu", on top of the stack.
        window->push(std::make_shared<ListScreen>("Main Menu", std::nullopt,
                                                  [] { return std::vector<ListItem>{{.label = "Games"}}; }));
        clearRecords();
    }
    void TearDown() override {
        // The window goes before the base fixture takes down its own setup, in the reverse order
        // of SetUp().
        window.reset();
        UiTest::TearDown();
    }

    // Real key events through the application, as a key on the keyboard sends them.
    void tableKey(int k, const QString& text = {}) {
        if (text.isEmpty())
            keys::click(window->table, Qt::Key(k));
        else
            keys::click(window->table, Qt::Key(k), text);
    }

    // canEscape decides whether Escape may leave the screen. The close callback only counts, so a
    // test can tell a screen that closed from one that merely lost its place on top.
    std::shared_ptr<ReadingScreen> reading(std::vector<std::string> lines, bool canEscape = true) {
        return std::make_shared<ReadingScreen>("Results", std::move(lines), canEscape, MusicChoice::keep(),
                                               [this] { ++closed; });
    }

    std::unique_ptr<MainWindow> window;
    int closed = 0;
};

TEST_F(ScreensTest, AReadingScreenReadsWholeWithTheSystemVoiceAndLineByLineWithTheKeys) {
    window->push(reading({"You scored 40.", "", "Well done."}));
    EXPECT_EQ(spoken(),
              std::vector<std::string>{"Results. You scored 40. Well done. Press Return to continue."});
    EXPECT_EQ(window->statusLabel->text(), "Results. You scored 40. Well done. Press Return to continue.");

    clearRecords();
    tableKey(Qt::Key_Down);
    EXPECT_EQ(spoken(), std::vector<std::string>{"blank, line 2 of 3"});
    tableKey(Qt::Key_Down);
    EXPECT_EQ(spoken().back(), "Well done., line 3 of 3");
    EXPECT_EQ(plays("menu_move"), 2u);

    // The key code is the same for both; the text differs as it does with Shift or Caps Lock, and
    // reading again must accept either case.
    for (const QString& r : {QString("r"), QString("R")}) {
        clearRecords();
        tableKey(Qt::Key_R, r);
        EXPECT_EQ(spoken(),
                  std::vector<std::string>{"Results. You scored 40. Well done. Press Return to continue."});
    }
    auto* top = static_cast<ReadingScreen*>(window->top());
    EXPECT_TRUE(top->handle(Command::repeatPrompt));
    EXPECT_FALSE(top->handle(Command::hint));
    EXPECT_FALSE(top->hotkey("x"));
}

TEST_F(ScreensTest, ReturnLeavesAReadingScreenWithTheSelectSoundThenRunsOnClose) {
    window->push(reading({"Line"}));
    clearRecords();
    tableKey(Qt::Key_Return, "\r");
    EXPECT_EQ(plays("menu_select"), 1u);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(window->top()->title, "Main Menu");
}

TEST_F(ScreensTest, EscapeOnAReadingScreenFollowsItsEscapeRule) {
    window->push(reading({"Must read"}, false));
    clearRecords();
    tableKey(Qt::Key_Escape, "\x1b");
    EXPECT_EQ(spoken(), std::vector<std::string>{"Press Return to continue."});
    EXPECT_EQ(window->top()->title, "Results");
    // A refused Escape must not run the close callback, since whatever follows this screen would
    // then start too early.
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(anyPlays(), 0u);

    window->replaceTop(reading({"May leave"}, true));
    clearRecords();
    tableKey(Qt::Key_Escape, "\x1b");
    EXPECT_EQ(plays("menu_back"), 1u);
    // The counter is still at 1 after two screens, so replaceTop() did not run the close callback
    // of the screen it removed.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(window->top()->title, "Main Menu");
}

TEST_F(ScreensTest, ReadingScreenButtonsAndFooter) {
    window->push(reading({"a", "b"}));
    const auto buttons = window->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->text(), "Continue");
    EXPECT_EQ(buttons[1]->text(), "Read All");
    // The shortcut is spelled by KeyMap instead of being written out, so the expected footer
    // follows the key that is really assigned.
    EXPECT_EQ(window->top()->footer, "Up/Down: read lines   Return: continue   " +
                                         KeyMap::spell(Command::repeatPrompt, true) + " or R: read all");
    clearRecords();
    buttons[1]->click();
    EXPECT_EQ(spoken(), std::vector<std::string>{"Results. a. b. Press Return to continue."});
    buttons[0]->click();
    EXPECT_EQ(closed, 1);
}

TEST_F(ScreensTest, AScreenReaderHearsTheHeadingTheLineAndTheNumberOfLines) {
    Speaker::shared().voiceOverRunning = true;
    window->push(reading({}));
    // Speech for the screen reader is read from its own channel after the queue has advanced.
    queue->advance(1);
    const auto heard = recorder->texts(platform::SpeechRecorder::Channel::screenReader);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].find("Results"), std::string::npos);
    EXPECT_NE(heard[0].find("1 line"), std::string::npos);
    // "1 line" is also found inside "1 lines", so the plural has to be ruled out separately.
    EXPECT_EQ(heard[0].find("1 lines"), std::string::npos);
    EXPECT_EQ(static_cast<ReadingScreen*>(window->top())->focusText(0), "blank, line 1 of 1");
}

TEST_F(ScreensTest, QueuedArrivalWaitsForCurrentSpeech) {
    auto screen = reading({"Later"});
    // Has to be set before the push, because the arrival is spoken when the window shows the
    // screen.
    screen->queueArrival = true;
    window->push(screen);
    const auto entries = recorder->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FALSE(entries[0].interrupt);
}

// --- Prompts -------------------------------------------------------------------

class PromptTest : public ScreensTest {
protected:
    // Pushes the prompt and drops the records of its arrival, so each test starts from silence.
    // Any sound counted later was made after this call.
    std::shared_ptr<TextPromptScreen> prompt(TextPromptOptions options = {}) {
        auto screen = std::make_shared<TextPromptScreen>(
            "Your Name", "What should we call you?",
            "Name:", [this](const std::string& text) { submitted.push_back(text); }, std::move(options));
        window->push(screen);
        clearRecords();
        return screen;
    }
    // Takes one character as a string. Anything longer than a byte, such as an accented letter in
    // UTF-8, is refused by the size check. The cast is needed because isalpha is undefined for
    // negative char values.
    static bool lettersOnly(const std::string& c) {
        return c.size() == 1 && std::isalpha(static_cast<unsigned char>(c[0]));
    }

    std::vector<std::string> submitted;
};

TEST_F(PromptTest, TypingEchoesEachCharacterAndDeletingEchoesWhatWentAway) {
    auto screen = prompt();
    keys::type(screen->field, "Ab");
    EXPECT_EQ(plays("letter_type"), 2u);
    EXPECT_EQ(spoken(), (std::vector<std::string>{"A", "b"}));
    clearRecords();
    keys::click(screen->field, Qt::Key_Backspace);
    EXPECT_EQ(plays("letter_delete"), 1u);
    EXPECT_EQ(spoken(), std::vector<std::string>{"b"});
    // The screen's own copy of the text has to follow every edit, deletions included, or the next
    // change would be measured against outdated text.
    EXPECT_EQ(screen->previous, "A");
}

TEST_F(PromptTest, AScreenReaderUserHearsTheSoundsButNoEcho) {
    Speaker::shared().voiceOverRunning = true;
    auto screen = prompt();
    queue->advance(1); // the arrival
    clearRecords();
    keys::type(screen->field, "x");
    queue->advance(1);
    EXPECT_EQ(plays("letter_type"), 1u);
    // Adds one failure per entry, so a failing run shows the unwanted speech itself and not just a
    // count.
    for (auto& e : recorder->entries())
        ADD_FAILURE() << e.text;
}

TEST_F(PromptTest, RefusedCharactersAreRemovedWithTheSpokenReason) {
    auto screen = prompt({.refusal = "Please use letters only.", .allowed = lettersOnly});
    keys::type(screen->field, "Jo");
    clearRecords();
    keys::type(screen->field, "7");
    EXPECT_EQ(screen->field->text(), "Jo");
    EXPECT_EQ(spoken(), std::vector<std::string>{"Please use letters only."});
    // The refused "7" is taken out again without the typing or the deleting sound, so the spoken
    // reason is all the user hears.
    EXPECT_EQ(anyPlays(), 0u);
    EXPECT_EQ(window->statusLabel->text(), "Please use letters only.");
}

TEST_F(PromptTest, PastingSeveralCharactersAtOnceIsFilteredButNotEchoed) {
    auto screen = prompt({.refusal = "Please use letters only.", .allowed = lettersOnly});
    // Replaces the whole text in one change, as a paste does. The filter drops 1 and 2 from
    // "a1b2c" and gives the reason once, not once for each removed character.
    screen->field->setText("a1b2c");
    screen->textDidChange();
    EXPECT_EQ(screen->field->text(), "abc");
    EXPECT_EQ(spoken(), std::vector<std::string>{"Please use letters only."});
    EXPECT_EQ(plays("letter_type"), 0u);
}

TEST_F(PromptTest, SubmittingTrimsAndAnEmptyAnswerIsRefusedAloud) {
    auto screen = prompt({.emptyMessage = "Please type your name."});
    // Three spaces are an empty answer, because the text is trimmed before it is checked. The
    // prompt then stays open for another try.
    keys::type(screen->field, "   ");
    clearRecords();
    keys::click(screen->field, Qt::Key_Return);
    EXPECT_TRUE(submitted.empty());
    EXPECT_EQ(spoken(), std::vector<std::string>{"Please type your name."});
    EXPECT_EQ(window->top(), screen.get());

    keys::type(screen->field, " Ann ");
    keys::click(screen->field, Qt::Key_Return);
    EXPECT_EQ(submitted, std::vector<std::string>{"Ann"});
}

TEST_F(PromptTest, TheDefaultEmptyMessage) {
    auto screen = prompt();
    screen->submit();
    EXPECT_EQ(spoken(), std::vector<std::string>{"Please type something."});
}

TEST_F(PromptTest, EscapeInTheFieldAndTheCancelButtonBothGoBackWithASound) {
    // Without onCancel the prompt pops itself.
    auto screen = prompt();
    keys::click(screen->field, Qt::Key_Escape);
    EXPECT_EQ(plays("menu_back"), 1u);
    EXPECT_EQ(window->top()->title, "Main Menu");

    // With onCancel, the callback decides.
    int cancelled = 0;
    // prompt() clears the records, so the single menu_back expected below belongs to this Cancel
    // and not to the Escape above.
    auto second = prompt({.onCancel = [&] { ++cancelled; }});
    QPushButton* cancel = nullptr;
    for (auto* b : second->body()->findChildren<QPushButton*>())
        if (b->text() == "Cancel")
            cancel = b;
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(plays("menu_back"), 1u);
    // This callback does not pop anything, so the prompt must still be on top. With onCancel set,
    // leaving is up to the callback.
    EXPECT_EQ(window->top(), second.get());
}

TEST_F(PromptTest, TheFieldIsNamedForAssistiveTechnologyAndHasTheFocus) {
    auto screen = prompt({.initial = "Sam"});
    // The label shown is "Name:", but the accessible name drops the colon.
    EXPECT_EQ(screen->field->accessibleName(), "Name");
    EXPECT_EQ(screen->field->text(), "Sam");
    // The stored text starts out equal to the initial text, so "Sam" does not count as something
    // the user has just typed.
    EXPECT_EQ(screen->previous, "Sam");
    EXPECT_EQ(window->focusWidget(), screen->field.data());
    EXPECT_EQ(window->top()->footer, "Return: confirm   Escape: cancel");
    EXPECT_EQ(window->detailLabel->text(), "What should we call you?");
}

} // namespace
