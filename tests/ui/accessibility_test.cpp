#include "platform/Dispatch.h"
#include "platform/SpeechMarker.h"
#include "platform/SpeechRecorder.h"
#include "platform/Uptime.h"
#include "platform/desktop/A11yAnnouncer.h"
#include "platform/desktop/OrcaSettings.h"
#include "ui/StatusLine.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the accessibility bridge would have been handed.
struct Sent {
    QAccessible::Event type;
    QAccessible::Role role;
    QString text; // the notification's label, or the status line's new text
};
std::vector<Sent>* sent = nullptr;

void record(QAccessibleEvent* event) {
    if (!sent)
        return;
    QAccessibleInterface* iface = event->accessibleInterface();
    Sent s{event->type(), iface ? iface->role() : QAccessible::NoRole, {}};
    if (event->type() == QAccessible::ObjectShow && iface && iface->childCount() == 1)
        s.text = iface->child(0)->text(QAccessible::Name);
    if (event->type() == QAccessible::TextUpdated)
        s.text = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
    sent->push_back(s);
}

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        sent = &events;
        previous = QAccessible::installUpdateHandler(record);
        status = std::make_unique<StatusLine>();
        status->resize(400, 40);
        status->show();
        fallback = std::make_shared<platform::SpeechRecorder>();
        announcer = std::make_shared<A11yAnnouncer>([this] { return fallback; });
    }
    // Accessibility events are only sent while the bridge is on (the tests' desktop).
    bool bridgeOn() const { return QAccessible::isActive(); }
    void TearDown() override {
        QAccessible::installUpdateHandler(previous);
        sent = nullptr;
        status.reset();
    }

    std::vector<Sent> events;
    QAccessible::UpdateHandler previous = nullptr;
    std::unique_ptr<StatusLine> status;
    std::shared_ptr<platform::SpeechRecorder> fallback;
    std::shared_ptr<A11yAnnouncer> announcer;
};

} // namespace

// Orca 43 reads a notification that shows inside a status bar, in its own
// voice and on braille, without the word "notification": the text is its
// label, so it is read once.
TEST_F(AccessibilityTest, AnnouncementsShowAsANotificationInTheStatusLine) {
    if (!bridgeOn())
        GTEST_SKIP() << "needs the accessibility bridge (the tests' desktop)";
    announcer->announce("Speech rate: Normal", platform::ScreenReaderChannel::highPriority);
    announcer->announce("Speech rate: Normal", platform::ScreenReaderChannel::mediumPriority);

    std::vector<Sent> shown;
    for (const Sent& s : events)
        if (s.type == QAccessible::ObjectShow && s.role == QAccessible::Notification)
            shown.push_back(s);
    ASSERT_EQ(shown.size(), 2u) << "each announcement shows again, the same text too";
    EXPECT_EQ(shown[0].role, QAccessible::Notification);
    EXPECT_EQ(shown[0].text, QStringLiteral("Speech rate: Normal"));
    EXPECT_TRUE(fallback->entries().empty());

    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(status.get());
    ASSERT_GE(bar->childCount(), 2) << "texts in quick succession take turns among notifications";
    QAccessibleInterface* note = bar->child(0);
    EXPECT_NE(bar->child(1), note);
    EXPECT_EQ(note->role(), QAccessible::Notification);
    EXPECT_TRUE(note->text(QAccessible::Name).isEmpty()) << "a name would be read before the label";
    EXPECT_EQ(note->parent(), bar);
    EXPECT_EQ(bar->indexOfChild(note), 0);
    EXPECT_EQ(note->child(0)->role(), QAccessible::StaticText);
    EXPECT_EQ(note->child(0)->parent(), note);
}

TEST_F(AccessibilityTest, WithoutTheBusAnnouncementsGoToTheFallback) {
    A11yAnnouncer::adopt(nullptr); // no status line to show them in
    announcer->announce("Correct.", platform::ScreenReaderChannel::highPriority);
    ASSERT_EQ(fallback->entries().size(), 1u);
    EXPECT_EQ(fallback->entries()[0].text, "Correct.");
    EXPECT_EQ(fallback->entries()[0].priority, platform::ScreenReaderChannel::highPriority);
    announcer->stop();
    EXPECT_EQ(fallback->stops(), 1);
}

// Braille follows the status line through its text and the change events
// that carry the new text.
TEST_F(AccessibilityTest, TheStatusLineIsTextThatSaysWhenItChanges) {
    if (!bridgeOn())
        GTEST_SKIP() << "needs the accessibility bridge (the tests' desktop)";
    status->setStatus(QStringLiteral("Main Menu. Play Games. 1 of 13."));
    status->setStatus(QStringLiteral("Main Menu. Play Games. 1 of 13."));
    std::vector<QString> changes;
    for (const Sent& s : events)
        if (s.type == QAccessible::TextUpdated)
            changes.push_back(s.text);
    EXPECT_EQ(changes, std::vector<QString>{QStringLiteral("Main Menu. Play Games. 1 of 13.")})
        << "one event per change, none for the same text";

    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(status.get());
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Status"));
    QAccessibleTextInterface* text = bar->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 31);
    EXPECT_EQ(text->text(0, 9), QStringLiteral("Main Menu"));
    int start = 0, end = 0;
    EXPECT_EQ(text->textAtOffset(5, QAccessible::WordBoundary, &start, &end), QStringLiteral("Menu. "));
    EXPECT_EQ(start, 5);
    EXPECT_EQ(text->textAtOffset(3, QAccessible::LineBoundary, &start, &end),
              QStringLiteral("Main Menu. Play Games. 1 of 13."));
    EXPECT_EQ(text->textAfterOffset(0, QAccessible::WordBoundary, &start, &end), QStringLiteral("Menu. "));
    EXPECT_TRUE(text->textBeforeOffset(2, QAccessible::WordBoundary, &start, &end).isEmpty());
}

namespace {

// Notes when a window is told it is active again, in the order of the events sent.
class ActivationMark : public QObject {
public:
    ActivationMark(QWidget* window, std::vector<Sent>& into)
        : window_(window)
        , into_(into) {
        qApp->installEventFilter(this);
    }
    ~ActivationMark() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::WindowActivate)
            into_.push_back({QAccessible::InvalidEvent, QAccessible::Window, QStringLiteral("activated")});
        return false;
    }

private:
    QWidget* window_;
    std::vector<Sent>& into_;
};

// speech-dispatcher's side of the markers: the test says when each one's turn came.
class QueuedMarkers : public platform::SpeechMarker {
public:
    std::vector<std::function<void(std::optional<double>)>> posted;
    void post(std::function<void(std::optional<double>)> reached) override {
        posted.push_back(std::move(reached));
    }
};

// The wait for Orca's speech, on a main queue and a clock of the test's own.
class OrcaSpeechTest : public AccessibilityTest {
protected:
    void SetUp() override {
        AccessibilityTest::SetUp();
        previous = Dispatch::backend();
        Dispatch::install(queue);
        announcer = std::make_shared<A11yAnnouncer>([this] { return fallback; }, [this] { return markers; });
    }
    void TearDown() override {
        Dispatch::install(previous);
        AccessibilityTest::TearDown();
    }
    // Orca reads the label of the notification that shows the text (it reads them all; only that one counts).
    void orcaReads(const QString& text) {
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(status.get());
        bool found = false;
        for (int i = 0; i < bar->childCount(); ++i)
            found = bar->child(i)->child(0)->text(QAccessible::Name) == text || found;
        ASSERT_TRUE(found) << text.toStdString();
    }
    void wait(double seconds) { queue->advance(seconds); }

    std::shared_ptr<Dispatch::ManualBackend> queue = std::make_shared<Dispatch::ManualBackend>();
    std::shared_ptr<Dispatch::Backend> previous;
    std::shared_ptr<QueuedMarkers> markers = std::make_shared<QueuedMarkers>();
    std::vector<double> heard;
    std::function<void(double)> note = [this](double at) { heard.push_back(at); };
};

} // namespace

// Orca stops speaking when the window the user was in loses the keyboard, and
// then reads the window that takes it. A confirmation said as a dialog closes
// ("Quick note saved") waits for that moment: shown before it, it was cut
// off; after it, it came behind Orca's reading of the whole window.
TEST_F(AccessibilityTest, AConfirmationAsADialogClosesComesBeforeTheWindowBehind) {
    if (!bridgeOn())
        GTEST_SKIP() << "needs the accessibility bridge (the tests' desktop)";
    status->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(status.get()));
    // As the program's panels are: modal to the window behind.
    QDialog dialog(status.get());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.resize(200, 100);
    dialog.open();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 5000));

    ActivationMark mark(status.get(), events);
    events.clear();
    dialog.hide();
    announcer->announce("Quick note saved: Buy milk.", platform::ScreenReaderChannel::highPriority);
    EXPECT_TRUE(A11yAnnouncer::waitingForWindow());
    const auto shownAt = [this] {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i].role == QAccessible::Notification && events[i].type == QAccessible::ObjectShow)
                return static_cast<int>(i);
        return -1;
    };
    EXPECT_EQ(shownAt(), -1) << "shown while the dialog was still being left";
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt() >= 0; }, 3000));
    EXPECT_EQ(events[static_cast<std::size_t>(shownAt())].text,
              QStringLiteral("Quick note saved: Buy milk."));
    ASSERT_TRUE(QTest::qWaitForWindowActive(status.get()));
    int activatedAt = -1;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].text == QStringLiteral("activated"))
            activatedAt = static_cast<int>(i);
    EXPECT_LT(shownAt(), activatedAt) << "the window behind was taken in first";
    EXPECT_FALSE(A11yAnnouncer::waitingForWindow());
}

// Orca presents a notification by reading its label, speaking it and reading
// it again for braille. A marker sent before that could go ahead of Orca's
// speech: it goes once the reads have settled, and its turn is the end.
TEST_F(OrcaSpeechTest, OrcasSpeechIsOverWhenAMarkerQueuedBehindItHasItsTurn) {
    if (!bridgeOn())
        GTEST_SKIP() << "needs the accessibility bridge (the tests' desktop)";
    announcer->announce("Word 1: cat", platform::ScreenReaderChannel::mediumPriority);
    ASSERT_TRUE(announcer->whenSpoken(5, note));
    wait(1);
    EXPECT_TRUE(markers->posted.empty()) << "no marker before Orca has taken the text up";
    orcaReads("Word 1: cat");
    orcaReads("Word 1: cat");
    wait(A11yAnnouncer::readsSettle - 0.05);
    EXPECT_TRUE(markers->posted.empty()) << "the reads have not settled yet";
    wait(0.1);
    ASSERT_EQ(markers->posted.size(), 1u);
    // Long past the estimate: Orca's speech before the marker is what counts.
    wait(10);
    EXPECT_TRUE(heard.empty());
    const double end = platform::uptime();
    markers->posted[0](end);
    wait(A11yAnnouncer::readsSettle);
    EXPECT_EQ(heard, std::vector<double>{end});
    markers->posted[0](end + 1);
    EXPECT_EQ(heard.size(), 1u) << "heard once";
}

TEST_F(OrcaSpeechTest, AMarkerThatWentAheadOfOrcasSpeechDoesNotCount) {
    if (!bridgeOn())
        GTEST_SKIP() << "needs the accessibility bridge (the tests' desktop)";
    announcer->announce("Word 2: dog", platform::ScreenReaderChannel::mediumPriority);
    ASSERT_TRUE(announcer->whenSpoken(5, note));
    orcaReads("Word 2: dog");
    wait(A11yAnnouncer::readsSettle + 0.05);
    ASSERT_EQ(markers->posted.size(), 1u);
    // Orca was slow between speaking and braille: a read after the marker went out.
    orcaReads("Word 2: dog");
    markers->posted[0](platform::uptime());
    wait(A11yAnnouncer::readsSettle + 0.05);
    EXPECT_TRUE(heard.empty()) << "that marker may have gone before Orca's speech";
    ASSERT_EQ(markers->posted.size(), 2u) << "the read brings on another";
    const double end = platform::uptime();
    markers->posted[1](end);
    wait(A11yAnnouncer::readsSettle);
    EXPECT_EQ(heard, std::vector<double>{end});
}

TEST_F(OrcaSpeechTest, WhatCannotBeFollowedCountsAsHeardAtTheEstimate) {
    if (!bridgeOn())
        GTEST_SKIP() << "needs the accessibility bridge (the tests' desktop)";
    // Never taken up by the reader: the estimate, once a busy reader would have taken it up.
    announcer->announce("Go!", platform::ScreenReaderChannel::highPriority);
    ASSERT_TRUE(announcer->whenSpoken(2, note));
    wait(1.9 + A11yAnnouncer::takeUpAllowance);
    EXPECT_TRUE(heard.empty());
    wait(0.2);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_TRUE(markers->posted.empty());

    // The speech server would not take the marker: the estimate still stands.
    announcer->announce("Word 3: owl", platform::ScreenReaderChannel::mediumPriority);
    ASSERT_TRUE(announcer->whenSpoken(2, note));
    orcaReads("Word 3: owl");
    wait(A11yAnnouncer::readsSettle + 0.05);
    ASSERT_EQ(markers->posted.size(), 1u);
    markers->posted[0](std::nullopt);
    wait(1);
    EXPECT_EQ(heard.size(), 1u);
    wait(1);
    EXPECT_EQ(heard.size(), 2u);

    // A marker whose turn never comes holds the wait no longer than this.
    announcer->announce("Word 4: elk", platform::ScreenReaderChannel::mediumPriority);
    ASSERT_TRUE(announcer->whenSpoken(2, note));
    orcaReads("Word 4: elk");
    wait(A11yAnnouncer::readsSettle + 0.05);
    wait(A11yAnnouncer::longestWait - 0.1);
    EXPECT_EQ(heard.size(), 2u);
    wait(0.2);
    EXPECT_EQ(heard.size(), 3u);

    // Without the bus nothing can be followed, unless the fallback can.
    A11yAnnouncer::adopt(nullptr);
    EXPECT_FALSE(announcer->whenSpoken(2, note));
}

TEST(OrcaSettings, TheRateIsTheActiveProfilesOnSpeechDispatchersScale) {
    struct Row {
        const char* file;
        std::optional<int> rate;
    };
    for (const Row& row : std::vector<Row>{
             {"{}", 2}, // Orca's default of 50
             {R"({"general": {"voices": {"default": {"rate": 80}}}})", 62},
             {R"({"general": {"voices": {"default": {"rate": 99}}}})", 100},
             {R"({"general": {"voices": {"default": {"rate": 0}}}})", -98},
             {R"({"general": {"activeProfile": ["Work", "work"], "voices": {"default": {"rate": 80}}},
                  "profiles": {"work": {"voices": {"default": {"rate": 20}}}}})",
              -58},
             {R"({"general": {"activeProfile": ["Work", "work"], "voices": {"default": {"rate": 80}}},
                  "profiles": {"default": {"voices": {"default": {"rate": 20}}}}})",
              62},
             {"not json", std::nullopt},
         })
        EXPECT_EQ(OrcaSettings::speechRateIn(row.file), row.rate) << row.file;
}
