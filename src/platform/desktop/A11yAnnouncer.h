#pragma once

#include "platform/ScreenReaderChannel.h"

#include <cstdint>
#include <functional>
#include <memory>

class QAccessibleInterface;
class QWidget;

namespace platform {
class SpeechMarker;
}

// Announcements that the screen reader itself presents. Orca 43 with Qt 6.4
// reads no text an application hands it without focus moving except a
// notification that becomes visible: it speaks it in its own voice, queued
// with the rest of its speech and stopped by its own keys, keeps it in its
// notification list and flashes it on the braille display. So every
// announcement appears as such a notification inside the status line (where
// Orca leaves out the word "notification"). Without the accessibility bridge
// (no screen reader listening on the bus) announcements go to the fallback.
//
// When Orca has said an announcement is seen through the speech server:
// Orca reads a notification's label when it presents it, speaks it (a
// message queued at speech-dispatcher before Orca goes on) and reads the
// label again for braille. Once the reads have settled, a silent marker
// queued at Orca's priority waits behind Orca's speech; its turn is the
// moment Orca's speech before it ended.
class A11yAnnouncer : public platform::ScreenReaderChannel {
public:
    using Factory = std::function<std::shared_ptr<platform::ScreenReaderChannel>()>;
    using MarkerFactory = std::function<std::shared_ptr<platform::SpeechMarker>()>;
    // How long the screen reader's reads of a label stay quiet before its
    // speech counts as queued.
    static constexpr double readsSettle = 0.2;
    // The longest wait for a marker's turn once it is queued.
    static constexpr double longestWait = 30;
    // How long a busy screen reader may take to take an announcement up, on top of its
    // speaking time, before the estimate stands (measured up to 2 s on a loaded machine).
    static constexpr double takeUpAllowance = 2.5;

    // The fallback and the marker are made when first needed.
    explicit A11yAnnouncer(Factory fallback = {}, MarkerFactory marker = {});
    ~A11yAnnouncer() override;

    void announce(const std::string& text, int priority) override;
    void announceAround(const std::string& before, const std::string& after, const std::string& whole,
                        int priority) override;
    void stop() override;
    bool keepsGathered() const override { return reachesBus(); }
    bool whenSpoken(double fallback, std::function<void(double)> heard) override;
    std::optional<int> speechRate() const override;
    // Where the screen reader's rate is read; Orca's settings unless replaced.
    std::function<std::optional<int>()> readerRate;

    // The screen reader has read the label of the notification shown
    // `serial`-th (counted from 1): called by the label's accessible object.
    static void labelRead(std::uint64_t serial);
    // The number of announcements shown so far.
    static std::uint64_t shownCount();

    // A list row that has just become focused while its window was changing
    // screens: its focus event waits for the arrival, which lets the screen
    // reader read the row between heading and position. What is held is
    // presented by the next arrival or by release(), whichever comes first.
    // `enteredList` is the row's list when the reader's focus comes into it
    // from elsewhere: the reader then says the list's name (the screen's
    // title) before the row, so the arrival leaves it out of its heading.
    static void holdFocus(std::function<void()> present, QWidget* enteredList = nullptr);
    static void releaseFocus();
    static bool holdingFocus();

    // The widget whose accessible object holds the notification (the status
    // line); the latest one adopted wins.
    static void adopt(QWidget* host);
    // The notifications as the host's accessible children: none when the
    // widget is not the host.
    static int notificationCount(const QWidget* host);
    static QAccessibleInterface* notificationOf(const QWidget* host, int index);
    // Whether announcements reach the screen reader through the bus now.
    static bool reachesBus();
    // True from the moment the window that had the keyboard closes until the
    // next one takes it (or a second has passed): what is announced meanwhile
    // is shown once the next window has the keyboard, before the screen
    // reader reads that window.
    static bool waitingForWindow();
    // How long announcements wait at most for the next window.
    static constexpr double windowWait = 1.0;
    // The text of the last announcement shown.
    static std::string lastShown();

private:
    std::shared_ptr<platform::ScreenReaderChannel> fallback();
    static void show(const std::string& text);
    static void present(const std::string& before, const std::string& after);

    std::shared_ptr<platform::SpeechMarker> marker();

    Factory makeFallback_;
    std::shared_ptr<platform::ScreenReaderChannel> fallback_;
    MarkerFactory makeMarker_;
    std::shared_ptr<platform::SpeechMarker> marker_;
};
