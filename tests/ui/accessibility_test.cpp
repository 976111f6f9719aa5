#include "platform/SpeechRecorder.h"
#include "platform/desktop/A11yAnnouncer.h"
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
