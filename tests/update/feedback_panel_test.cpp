#include "KeyInput.h"
#include "MockFeedbackHost.h"
#include "ShellFixture.h"
#include "app/AppDelegate.h"
#include "app/QuestionDialog.h"
#include "update/Feedback.h"
#include "update/FeedbackPanel.h"
#include "update/FeedbackTextView.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <nlohmann/json.hpp>

using nlohmann::json;

class FeedbackPanelTest : public WithFeedbackHost<ShellTest> {
protected:
    void TearDown() override {
        FeedbackPanel::discardOpen();
        QApplication::processEvents();
        WithFeedbackHost::TearDown();
    }

    FeedbackPanel* panel() const { return FeedbackPanel::open(); }
    static QuestionDialog* sheet() { return qobject_cast<QuestionDialog*>(Shell::currentSheet()); }
    json posted() const { return host->log(); }
    // Runs the background send and the answer that comes back to the main queue.
    void finishSending() {
        dispatch->runPending();
        QApplication::processEvents();
    }
    bool closed() {
        QApplication::processEvents();
        return panel() == nullptr;
    }
};

TEST_F(FeedbackPanelTest, OpensOnceWithItsSpokenNamesAndSaysSo) {
    FeedbackPanel::show();
    ASSERT_TRUE(panel());
    EXPECT_EQ(last(),
              "Send Feedback. Choose what this is about, then type your message. Control Return sends.");
    QDialog* w = panel()->window;
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Send Feedback");
    EXPECT_EQ(w->windowModality(), Qt::WindowModal);
    EXPECT_EQ(w->parentWidget(), window);
    EXPECT_EQ(panel()->kind->count(), 7);
    EXPECT_EQ(panel()->kind->itemText(0), "Bug - something is broken or wrong");
    EXPECT_EQ(panel()->kind->accessibleName(), "What is this about?");
    EXPECT_EQ(panel()->text->accessibleName(), "Your message");
    EXPECT_EQ(w->focusWidget(), panel()->kind);

    FeedbackPanel* first = panel();
    FeedbackPanel::show();
    EXPECT_EQ(panel(), first);
    EXPECT_EQ(last(), "You are already writing feedback.");
}

TEST_F(FeedbackPanelTest, EscapeCancelAndCloseAllRunTheSameCancel) {
    const std::vector<std::pair<std::string, std::function<void(FeedbackPanel&)>>> ways{
        {"Cancel button", [](FeedbackPanel& p) { p.cancelButton->click(); }},
        {"Escape in the message", [](FeedbackPanel& p) { keys::click(p.text, Qt::Key_Escape); }},
        {"close button", [](FeedbackPanel& p) { p.window->close(); }},
    };
    for (const auto& [name, cancel] : ways) {
        SCOPED_TRACE(name);
        // Nothing written: closes at once.
        FeedbackPanel::show();
        ASSERT_TRUE(panel());
        cancel(*panel());
        EXPECT_EQ(last(), "Feedback cancelled. Nothing was sent.");
        EXPECT_TRUE(closed());

        // Something written: asked first, and Keep Writing keeps it.
        FeedbackPanel::show();
        panel()->text->setPlainText("half a thought");
        cancel(*panel());
        ASSERT_TRUE(sheet());
        EXPECT_EQ(sheet()->windowTitle(), "Discard this feedback?");
        EXPECT_EQ(sheet()->yesButton()->text(), "Discard");
        EXPECT_EQ(sheet()->noButton()->text(), "Keep Writing");
        EXPECT_EQ(sheet()->parentWidget(), panel()->window);
        sheet()->answer(false);
        EXPECT_EQ(last(), "Still writing. Control Return sends.");
        ASSERT_TRUE(panel());
        EXPECT_EQ(panel()->text->toPlainText(), "half a thought");

        cancel(*panel());
        ASSERT_TRUE(sheet());
        sheet()->answer(true);
        EXPECT_EQ(last(), "Feedback cancelled. Nothing was sent.");
        EXPECT_TRUE(closed());
    }
    EXPECT_TRUE(Feedback::queue().empty());
    EXPECT_TRUE(posted().empty());
}

TEST_F(FeedbackPanelTest, SendReadsBackThenSends) {
    FeedbackPanel::show();
    panel()->sendButton->click();
    EXPECT_EQ(last(), "Nothing to send yet. Type your message first.");
    EXPECT_FALSE(sheet());

    panel()->kind->setCurrentIndex(2);
    panel()->text->setPlainText("\n  The voice stops after a hint.  \n");
    panel()->sendButton->click();
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->windowTitle(), "Send this feedback?");
    // The read-back is the sheet's text, said once by the screen reader: with its labels, and not
    // again as the sheet's description.
    EXPECT_TRUE(sheet()->accessibleDescription().isEmpty());
    std::string readBack;
    for (const QLabel* label : sheet()->findChildren<QLabel*>())
        if (label->text().startsWith("Send this speech problem?"))
            readBack = label->text().toStdString();
    EXPECT_EQ(
        readBack.rfind("Send this speech problem? The voice stops after a hint. Also attached: version ", 0),
        0u)
        << readBack;
    EXPECT_EQ(last(), "Send this feedback? " + readBack + " Send or Don't Send.");

    // Not yet: nothing is queued or sent, and the panel stays as it was.
    sheet()->answer(false);
    EXPECT_EQ(last(), "Not sent. You can keep writing.");
    finishSending();
    EXPECT_TRUE(Feedback::queue().empty());
    ASSERT_TRUE(panel());

    panel()->sendButton->click();
    ASSERT_TRUE(sheet());
    sheet()->answer(true);
    EXPECT_EQ(last(), "Sending your feedback.");
    // Still there while it goes out.
    EXPECT_TRUE(panel());
    finishSending();
    EXPECT_EQ(last(), "Thank you. Your feedback has been sent.");
    EXPECT_TRUE(closed());
    const json log = posted();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["record"]["type"], "speech");
    EXPECT_EQ(log[0]["record"]["message"], "The voice stops after a hint.");
    EXPECT_TRUE(Feedback::queue().empty());
}

TEST_F(FeedbackPanelTest, WithoutTheHostTheFeedbackWaitsOnThisComputer) {
    setenv("TARVELO_TEST_FEEDBACK_URL", "http://127.0.0.1:9/beta/feedback", 1);
    ASSERT_TRUE(Feedback::record(Feedback::build("bug", "from last week")));
    FeedbackPanel::show();
    panel()->text->setPlainText("and another");
    panel()->sendButton->click();
    ASSERT_TRUE(sheet());
    sheet()->answer(true);
    finishSending();
    EXPECT_EQ(last(),
              "Your feedback is saved on this computer and will be sent automatically the next time you "
              "are online. 2 waiting.")
        << allSaid();
    EXPECT_TRUE(closed());
    ASSERT_EQ(Feedback::queue().size(), 2u);
    EXPECT_EQ(Feedback::queue()[1]["message"], "and another");
}

TEST_F(FeedbackPanelTest, FeedbackThatCannotBeKeptStaysInThePanel) {
    setenv("TARVELO_TEST_FEEDBACK_URL", "http://127.0.0.1:9/beta/feedback", 1);
    std::filesystem::create_directories(file("feedback_queue.json"));
    FeedbackPanel::show();
    panel()->text->setPlainText("precious words");
    panel()->sendButton->click();
    ASSERT_TRUE(sheet());
    sheet()->answer(true);
    finishSending();
    // Which file, and why, first.
    EXPECT_EQ(last(),
              "feedback_queue.json could not be opened, so nothing new will be saved to it this time. "
              "Your feedback could not be sent, and it could not be saved on this computer either. Your "
              "message is still here, so you can try again.");
    ASSERT_TRUE(panel());
    EXPECT_EQ(panel()->text->toPlainText(), "precious words");
}

// A move to another control is read once. The focus coming back to where it
// was is not: without a window manager the keyboard can leave the panel and
// come back on its own after a question closes, and reading the message field
// again cut off the sentence that had just been said.
TEST_F(FeedbackPanelTest, OnlyAMoveToAnotherControlIsRead) {
    FeedbackPanel::show();
    panel()->window->activateWindow();
    QApplication::setActiveWindow(panel()->window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->kind->hasFocus(); }, 5000));
    keys::click(panel()->kind, Qt::Key_Tab);
    ASSERT_TRUE(panel()->text->hasFocus());
    EXPECT_EQ(last(), "Your message, text");

    said.clear();
    panel()->text->clearFocus();
    panel()->text->setFocus(Qt::ActiveWindowFocusReason);
    ASSERT_TRUE(panel()->text->hasFocus());
    EXPECT_TRUE(said.empty()) << allSaid();

    keys::click(panel()->text, Qt::Key_Tab);
    EXPECT_EQ(last(), "Send, button");
}

// What is typed is on disk from the first key, for the user alone, so a
// logout or a crash loses nothing: the next panel brings it back. Once the
// record is queued for sending, or the feedback put away, there is no draft.
TEST_F(FeedbackPanelTest, WhatIsTypedComesBackAfterTheProgramWentAway) {
    const std::string draft = file("feedback_draft.json");
    FeedbackPanel::show();
    panel()->kind->setCurrentIndex(1);
    panel()->text->setPlainText("Orca skips the hint");
    ASSERT_TRUE(std::filesystem::exists(draft));
    EXPECT_EQ(std::filesystem::status(draft).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The program goes away without a word from the panel, as at a logout.
    const std::string kept = ScratchDir::read(draft);
    FeedbackPanel::discardOpen();
    QApplication::processEvents();
    ScratchDir::write(draft, kept);

    FeedbackPanel::show();
    EXPECT_EQ(last(), "Your unfinished feedback is back. Send Feedback. Choose what this is about, then type "
                      "your message. Control Return sends.");
    EXPECT_EQ(panel()->kind->currentIndex(), 1);
    EXPECT_EQ(panel()->text->toPlainText(), "Orca skips the hint");
    EXPECT_TRUE(posted().empty()) << "a draft is never sent by itself";

    panel()->sendButton->click();
    ASSERT_TRUE(sheet());
    sheet()->answer(true);
    EXPECT_FALSE(std::filesystem::exists(draft)) << "queued and kept as a draft: it would be sent twice";
    finishSending();
    EXPECT_TRUE(closed());

    // Put away on purpose: gone as well.
    FeedbackPanel::show();
    panel()->text->setPlainText("never mind");
    ASSERT_TRUE(std::filesystem::exists(draft));
    panel()->cancelButton->click();
    ASSERT_TRUE(sheet());
    sheet()->answer(true);
    EXPECT_FALSE(std::filesystem::exists(draft));
}

// A logout while the message is being written: the goodbye is said and the
// program ends with no question nobody can answer, and the message waits in
// the draft, neither sent nor queued.
TEST_F(FeedbackPanelTest, ALogoutWithThePanelOpenKeepsTheTypedMessage) {
    FeedbackPanel::show();
    panel()->kind->setCurrentIndex(1);
    keys::type(panel()->text, "The hint key is silent");

    AppDelegate delegate;
    int exits = 0;
    delegate.exit = [&exits](int code) {
        EXPECT_EQ(code, 0);
        ++exits;
    };
    // What a logout signal ends in.
    delegate.applicationShouldTerminate();
    ASSERT_TRUE(heard("Goodbye!"));
    dispatch->advance(10);
    finishSending();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(sheet()) << allSaid();
    delegate.tearDown();

    const json kept = json::parse(ScratchDir::read(file("feedback_draft.json")));
    EXPECT_EQ(kept.value("type", ""), "accessibility");
    EXPECT_EQ(kept.value("message", ""), "The hint key is silent");
    EXPECT_TRUE(Feedback::queue().empty());
    EXPECT_TRUE(posted().empty());
}

TEST_F(FeedbackPanelTest, ControlReturnSendsFromTheMessage) {
    FeedbackPanel::show();
    panel()->window->activateWindow();
    QApplication::setActiveWindow(panel()->window);
    panel()->text->setFocus();
    keys::type(panel()->text, "Typed by keys");
    keys::click(panel()->text, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(sheet()) << allSaid();
    EXPECT_EQ(panel()->text->toPlainText(), "Typed by keys");
    sheet()->answer(false);
}
