/*
 * Drives the dictionary screen as a user would, through typing, commands, Return and Escape, and
 * checks what was spoken, which rows are shown and where the focus sits. A lookup is answered away
 * from the main queue, so a test starts one, settles, and only then reads the result. The word
 * service is shared, so the fixture turns its network off before each test and on again
 * afterwards.
 */
#include "KeyInput.h"
#include "ShellFixture.h"
#include "TestPaths.h"
#include "lookup/Endpoints.h"
#include "lookup/WordService.h"
#include "lookup_mock_server.h"
#include "ui/ThemedLabel.h"
#include "writing/DictionaryScreen.h"
#include "writing/DictionarySearchField.h"
#include "writing/DictionaryTable.h"

#include <QKeyEvent>
#include <QTest>

namespace {

// The dictionary on the main window, answered offline from the built-in dictionary.
class DictionaryScreenTest : public ShellTest {
protected:
    // The network is switched off before the screen exists, so its lookups stay offline. Speech is
    // cleared last, which keeps the screen's own arrival out of what a test hears.
    void SetUp() override {
        ShellTest::SetUp();
        WordService::shared().resetForTest();
        WordService::shared().networkAllowed = false;
        window->setRoot(Shell::mainMenu());
        screen = std::make_shared<DictionaryScreen>();
        window->push(screen);
        said.clear();
    }
    void TearDown() override {
        screen.reset();
        // This flag lives on the shared service and would otherwise stay off for later tests.
        WordService::shared().networkAllowed = true;
        ShellTest::TearDown();
    }

    // Lets the lookup answer and its reply reach the main queue.
    void settle() {
        // The order matters: the wait ends once the service has answered, and running the queue
        // then delivers that answer. The other way round, the queue could be run before the reply
        // is in it.
        WordService::shared().waitIdleForTest();
        dispatch->runPending();
    }

    // Key presses that carry any character, as a keyboard layout would send them.
    void type(const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(screen->field, &press);
        }
    }

    // Goes through the field and its Return action, then settles. Tests that need an answer still
    // on its way start the lookup themselves.
    void lookUp(const std::string& word) {
        screen->field->setText(QString::fromStdString(word));
        screen->lookUpPressed();
        settle();
    }

    std::shared_ptr<DictionaryScreen> screen;
};

TEST_F(DictionaryScreenTest, ArrivesWithTheIntroAndSilence) {
    // The fixture's screen arrived before speech was cleared, so a fresh one is pushed to hear an
    // arrival.
    window->pop();
    said.clear();
    window->push(std::make_shared<DictionaryScreen>());
    EXPECT_EQ(said.front(), "Dictionary");
    EXPECT_TRUE(DictionaryScreen::intro().starts_with(
        "Dictionary and Thesaurus. Type any word and press Return to look it up. Then press Control 1 for "
        "definitions, Control 2 for synonyms, Control 3 for antonyms."));
    EXPECT_EQ(window->focusWidget(), static_cast<QWidget*>(window->top()->firstResponder()));
}

TEST_F(DictionaryScreenTest, TheFieldTakesLettersOnlyAndEchoes) {
    type("d7o\u00e9");
    EXPECT_EQ(screen->field->text(), QStringLiteral("do\u00e9"));
    EXPECT_TRUE(heard("Only letters, spaces, hyphens and apostrophes.")) << allSaid();
    said.clear();
    keys::click(screen->field, Qt::Key_Backspace);
    EXPECT_EQ(screen->previousText, "do");
    screen->field->clear();
    screen->lookUpPressed();
    EXPECT_EQ(last(), "Type a word first, then press Return to look it up.");
}

TEST_F(DictionaryScreenTest, AnAnswerBecomesRowsAndASummary) {
    const auto lookupsBefore = App::shared().session.dictionaryLookups;
    // The padding and the capital are dropped before the lookup: "  Big " is announced and listed
    // as big.
    lookUp("  Big ");
    EXPECT_TRUE(heard("Looking up big")) << allSaid();
    EXPECT_TRUE(last().starts_with("Definitions: big. 1 definition")) << allSaid();
    ASSERT_FALSE(screen->resultRows.empty());
    EXPECT_EQ(screen->resultRows.front().text, "Word: big");
    EXPECT_TRUE(last().ends_with("Word: big")) << "the system voice reads the first row";
    EXPECT_EQ(screen->resultsLabel->text(), QStringLiteral("Definitions: big"));
    EXPECT_EQ(screen->table->selectedRow(), 0);
    EXPECT_EQ(window->focusWidget(), screen->table.data());
    EXPECT_EQ(App::shared().session.dictionaryLookups, lookupsBefore + 1);
    EXPECT_TRUE(screen->field->text().isEmpty());

    // A word with nothing to say keeps the rows of the last answer.
    lookUp("zzqqxx");
    EXPECT_EQ(screen->lastWord, "big");
    EXPECT_EQ(screen->resultsLabel->text(), QStringLiteral("Definitions: big"));
}

TEST_F(DictionaryScreenTest, JumpsAndRowsByKeys) {
    screen->handle(Command::synonyms);
    EXPECT_EQ(last(), "Look up a word first by typing it and pressing Return.");
    lookUp("big");
    said.clear();
    screen->handle(Command::antonyms);
    // Whether big has antonyms depends on the dictionary data, so the message is checked only when
    // the list is empty.
    if (screen->last && DictionaryScreen::antonymItems(*screen->last).empty()) {
        EXPECT_EQ(last(), "No antonyms found for big.");
    }
    screen->handle(Command::synonyms);
    ASSERT_TRUE(last().starts_with("Browsing ")) << allSaid();
    const int row = screen->table->selectedRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(screen->resultRows[static_cast<std::size_t>(row)].kind, DictionaryScreen::Row::Kind::synonym);

    // Moving by keys says the row and its place; Return on a synonym looks it up.
    said.clear();
    // Up and then Down come back to the same row, so row still points at the synonym when Return
    // is pressed.
    keys::click(screen->table, Qt::Key_Up);
    EXPECT_TRUE(last().ends_with(" of " + std::to_string(screen->resultRows.size()))) << allSaid();
    keys::click(screen->table, Qt::Key_Down);
    const std::string synonym = *screen->resultRows[static_cast<std::size_t>(row)].word;
    keys::click(screen->table, Qt::Key_Return);
    EXPECT_TRUE(heard("Looking up " + synonym)) << allSaid();
    settle();

    // Return on a row that is not a word reads it again.
    screen->table->selectQuietly(0);
    said.clear();
    screen->activate(0);
    EXPECT_EQ(last(), screen->resultRows[0].text);
}

TEST_F(DictionaryScreenTest, EscapeStopsALookupThenLeavesByWayOfTheField) {
    screen->field->setText("big");
    screen->lookUpPressed();
    // Escape comes before settling, while the answer is still on its way; settling then delivers
    // it, and no rows may appear.
    screen->cancel();
    EXPECT_EQ(last(), "Stopped looking up big.");
    settle();
    EXPECT_TRUE(screen->resultRows.empty()) << "the late answer is dropped";

    lookUp("big");
    ASSERT_EQ(window->focusWidget(), screen->table.data());
    said.clear();
    // With the rows in focus the first Escape only returns to the search field. The second, from
    // the field, leaves the screen, and one screen remains on the stack.
    screen->cancel();
    EXPECT_TRUE(last().starts_with("Back to the search field. Type a new word, or press Control 1"))
        << allSaid();
    EXPECT_TRUE(last().ends_with(" to browse big again."));
    EXPECT_EQ(window->focusWidget(), screen->field.data());
    screen->cancel();
    EXPECT_TRUE(heard("Exiting dictionary."));
    EXPECT_EQ(window->stack.size(), 1u);
}

TEST_F(DictionaryScreenTest, OnlyTheNewestOfTwoLookupsIsShown) {
    screen->lookUp("big");
    screen->lookUp("happy");
    settle();
    EXPECT_EQ(screen->lastWord, "happy");
    said.clear();
    screen->handle(Command::repeatPrompt);
    EXPECT_TRUE(last().starts_with("happy.")) << allSaid();
}

TEST_F(DictionaryScreenTest, ASlowLookupIsReportedOnceAndThenShown) {
    MockDictionaryServer server("127.0.0.1");
    ASSERT_TRUE(server.running());
    // Both endpoints point at the mock server until the override is taken back below. The network
    // flag turned on here needs no undoing, as TearDown leaves it on.
    Endpoints::overrideForTests(server.base(), server.base());
    const std::string page =
        ScratchDir::read((testpaths::fixturesDir() / "lookup/wiktionary/lantern.wiki").string());
    server.program("/w/rest.php/v1/page/lantern", 200,
                   nlohmann::json{{"title", "lantern"}, {"source", page}}.dump(), nlohmann::json::object(),
                   1.0);
    WordService::shared().networkAllowed = true;
    screen->lookUp("lantern");
    // Time is moved by hand to the moment the reminder is due, before the reply is delivered. The
    // same step after the answer shows that no second reminder follows.
    dispatch->advance(DictionaryScreen::stillLookingAfter);
    EXPECT_EQ(last(), "Still looking up lantern.");
    settle();
    dispatch->advance(DictionaryScreen::stillLookingAfter);
    Endpoints::overrideForTests(std::nullopt, std::nullopt);
    EXPECT_TRUE(last().starts_with("Definitions: lantern.")) << allSaid();
    EXPECT_EQ(std::count_if(said.begin(), said.end(),
                            [](const auto& s) { return s == "Still looking up lantern."; }),
              1);
}

TEST_F(DictionaryScreenTest, TheFieldIsTallerThanItsFontAtEverySize) {
    DictionarySearchField field;
    for (int pixels : {14, 30, 60}) {
        QFont font = field.font();
        font.setPixelSize(pixels);
        field.setFont(font);
        // The height hint must follow the font: at 14, 30 and 60 pixels the field asks for at
        // least 8 pixels more than the font's own height.
        EXPECT_GE(field.sizeHint().height(), QFontMetrics(font).height() + 8) << pixels;
    }
}

} // namespace
