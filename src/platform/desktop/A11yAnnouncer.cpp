#include "platform/desktop/A11yAnnouncer.h"

#include "platform/Dispatch.h"
#include "platform/SpeechMarker.h"
#include "platform/Uptime.h"
#include "platform/desktop/OrcaSettings.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Orca drops an event that a later one of the same kind from the same object
// makes obsolete, so texts shown in quick succession take turns among a few
// notifications.
constexpr int slotCount = 4;

struct Slot {
    QString text;
    QAccessible::Id notification = 0;
    QAccessible::Id label = 0;
    std::uint64_t serial = 0; // which announcement it shows
};

struct Region {
    QPointer<QWidget> host;
    Slot slot[slotCount];
    int next = 0;
    std::uint64_t shown = 0;
    // While a notification is being shown: reads then come from the bridge, not the screen reader.
    bool showing = false;
};

Region& region() {
    static Region r;
    return r;
}

QRect hostRect() {
    const QWidget* host = region().host;
    return host ? QRect(host->mapToGlobal(QPoint(0, 0)), host->size()) : QRect();
}

QWindow* hostWindow() {
    return region().host ? region().host->window()->windowHandle() : nullptr;
}

// The text itself, as a label: Orca flashes a notification's labels on braille.
class LabelInterface : public QAccessibleInterface {
public:
    explicit LabelInterface(int slot)
        : slot_(slot) {}
    bool isValid() const override { return region().host; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return hostWindow(); }
    QAccessibleInterface* parent() const override {
        return QAccessible::accessibleInterface(region().slot[slot_].notification);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return {};
        A11yAnnouncer::labelRead(region().slot[slot_].serial);
        return region().slot[slot_].text;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return hostRect(); }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }

private:
    int slot_;
};

// A notification without a name of its own, so its text is read once (from the label).
class NotificationInterface : public QAccessibleInterface {
public:
    explicit NotificationInterface(int slot)
        : slot_(slot) {}
    bool isValid() const override { return region().host; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return hostWindow(); }
    QAccessibleInterface* parent() const override {
        return region().host ? QAccessible::queryAccessibleInterface(region().host.data()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::accessibleInterface(region().slot[slot_].label) : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 1; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child == QAccessible::accessibleInterface(region().slot[slot_].label) ? 0 : -1;
    }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return hostRect(); }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

private:
    int slot_;
};

void ensureObjects() {
    for (int i = 0; i < slotCount; ++i) {
        Slot& s = region().slot[i];
        if (!s.notification || !QAccessible::accessibleInterface(s.notification))
            s.notification = QAccessible::registerAccessibleInterface(new NotificationInterface(i));
        if (!s.label || !QAccessible::accessibleInterface(s.label))
            s.label = QAccessible::registerAccessibleInterface(new LabelInterface(i));
    }
}

std::string lastText;
std::function<void()> heldFocus;
QPointer<QWidget> heldList;
A11yAnnouncer* currentAnnouncer = nullptr;

// Orca stops speaking when the window the user was in reports that it lost
// the keyboard, and then reads the window that takes it. A confirmation shown
// before the first is cut off; one shown after the second waits behind the
// reading of the whole window. So from the moment the focused window closes,
// announcements wait, and go out as the next window takes the keyboard:
// before Qt tells the screen reader about that window.
struct Changeover {
    bool waiting = false;
    struct Held {
        bool arrival = false;
        std::function<void()> present;
    };
    std::vector<Held> held;
    std::shared_ptr<Dispatch::Delayed> timeout;
};

Changeover& changeover() {
    static Changeover c;
    return c;
}

void endChangeover() {
    Changeover& c = changeover();
    if (!c.waiting)
        return;
    c.waiting = false;
    if (c.timeout) {
        c.timeout->cancel();
        c.timeout.reset();
    }
    auto held = std::move(c.held);
    c.held.clear();
    std::vector<std::function<void()>> arrivals;
    for (auto& item : held) {
        if (item.arrival)
            arrivals.push_back(std::move(item.present));
        else
            item.present();
    }
    if (currentAnnouncer && currentAnnouncer->flushGathered)
        currentAnnouncer->flushGathered();
    // An arrival's row is read by the screen reader as focus: that must come
    // after the screen reader has taken in the window the focus is in.
    Dispatch::toMain([arrivals = std::move(arrivals)] {
        for (const auto& present : arrivals)
            present();
        A11yAnnouncer::releaseFocus();
    });
}

void beginChangeover() {
    Changeover& c = changeover();
    if (c.timeout)
        c.timeout->cancel();
    c.waiting = true;
    c.timeout = Dispatch::after(A11yAnnouncer::windowWait, [] { endChangeover(); });
}

bool hasKeyboard(const QWidget* window) {
    if (window == QApplication::activeWindow())
        return true;
    const QWindow* handle = window->windowHandle();
    return handle && handle == QGuiApplication::focusWindow();
}

class WindowWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Hide:
            if (watched->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(watched);
                const Qt::WindowType type = widget->windowType();
                if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && hasKeyboard(widget) &&
                    A11yAnnouncer::reachesBus())
                    beginChangeover();
            }
            break;
        case QEvent::FocusIn:
            // The window, not a widget: it hears of the keyboard before its widgets do.
            if (watched->isWindowType() && static_cast<QWindow*>(watched)->isVisible())
                endChangeover();
            break;
        default:
            break;
        }
        return false;
    }
};

void watchWindows() {
    static QPointer<WindowWatch> watch;
    if (watch || !qApp)
        return;
    watch = new WindowWatch(qApp);
    qApp->installEventFilter(watch);
}

// The heading without the name the reader is about to say itself: "Practice
// Mode. Pick a list." less "Practice Mode" is "Pick a list."; a heading that
// does not begin with the name stays whole.
std::string withoutName(const std::string& heading, const QString& name) {
    const std::string said = name.trimmed().toStdString();
    if (said.empty() || heading.compare(0, said.size(), said) != 0)
        return heading;
    std::size_t rest = said.size();
    if (rest < heading.size() && std::string_view(".!?:,").find(heading[rest]) == std::string_view::npos &&
        heading[rest] != ' ')
        return heading; // the name is only the start of a longer word
    while (rest < heading.size() && std::string_view(".!?:, ").find(heading[rest]) != std::string_view::npos)
        ++rest;
    return heading.substr(rest);
}

// --- When the screen reader has spoken ------------------------------------------------

// TV_DEBUG_HEARD traces the texts shown, the reads, the markers and their turns on standard
// error, on the uptime clock and on the wall clock, which speech-dispatcher's log uses.
void trace(const char* what, std::uint64_t number, double at) {
    static const bool on = std::getenv("TV_DEBUG_HEARD") != nullptr;
    if (!on)
        return;
    const double wall =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
        (platform::uptime() - at);
    std::fprintf(stderr, "heard: %s %llu at %.3f wall %.3f\n", what, static_cast<unsigned long long>(number),
                 at, wall);
}

// The screen reader's reads of the notifications' labels.
struct Reads {
    std::uint64_t latest = 0;           // the newest announcement read
    std::map<std::uint64_t, double> at; // the last read of each recent announcement
};

Reads& reads() {
    static Reads r;
    return r;
}

double lastReadOf(std::uint64_t serial) {
    const auto& at = reads().at;
    const auto it = at.find(serial);
    return it == at.end() ? -std::numeric_limits<double>::infinity() : it->second;
}

// One wait for the screen reader to finish what it was given up to `target`.
struct Waiter {
    std::uint64_t target = 0;
    std::function<void(double)> heard;
    std::shared_ptr<platform::SpeechMarker> marker;
    double fallbackAt = 0;
    std::uint64_t round = 0; // the settling in progress; an older one does nothing
    bool settling = false;
    std::uint64_t posted = 0; // the marker waited for, 0 before there is one
    double postedAt = 0;
    bool done = false;
};

std::vector<std::shared_ptr<Waiter>>& waiters() {
    static std::vector<std::shared_ptr<Waiter>> all;
    return all;
}

std::uint64_t markerCount = 0;

void finish(const std::shared_ptr<Waiter>& w, double at) {
    if (w->done)
        return;
    trace("heard", w->target, at);
    w->done = true;
    std::erase(waiters(), w);
    if (auto heard = std::move(w->heard))
        heard(at);
}

using Step = std::function<void(const std::shared_ptr<Waiter>&)>;

// Runs `step` after `seconds` while the waiter still waits for the same marker.
void later(const std::shared_ptr<Waiter>& w, double seconds, Step step) {
    Dispatch::after(seconds, [weak = std::weak_ptr<Waiter>(w), posted = w->posted, step = std::move(step)] {
        if (auto w = weak.lock(); w && !w->done && w->posted == posted)
            step(w);
    });
}

void finishNow(const std::shared_ptr<Waiter>& w) {
    finish(w, platform::uptime());
}

void mark(const std::shared_ptr<Waiter>& w) {
    w->posted = ++markerCount;
    w->postedAt = platform::uptime();
    trace("marker", w->posted, w->postedAt);
    // A server that never reports the marker's turn holds the wait no longer than this.
    later(w, A11yAnnouncer::longestWait, finishNow);
    w->marker->post([weak = std::weak_ptr<Waiter>(w), posted = w->posted](std::optional<double> at) {
        auto w = weak.lock();
        if (!w || w->done || w->posted != posted)
            return;
        trace("turn", posted, at.value_or(-1));
        if (!at) {
            // The server did not take it: the estimate stands.
            later(w, std::max(0.0, w->fallbackAt - platform::uptime()), finishNow);
            return;
        }
        // A read of the announcement after the marker went out means the
        // reader was still presenting it, so the marker may have gone ahead
        // of its speech: the marker that read brings on counts instead.
        later(w, A11yAnnouncer::readsSettle, [reached = *at](const std::shared_ptr<Waiter>& w) {
            if (lastReadOf(w->target) <= w->postedAt)
                finish(w, reached);
        });
    });
}

// The marker goes out once the reads have been quiet for a moment.
void settle(const std::shared_ptr<Waiter>& w) {
    const std::uint64_t round = ++w->round;
    w->settling = true;
    Dispatch::after(A11yAnnouncer::readsSettle, [weak = std::weak_ptr<Waiter>(w), round] {
        auto w = weak.lock();
        if (!w || w->done || w->round != round)
            return;
        w->settling = false;
        mark(w);
    });
}

} // namespace

A11yAnnouncer::A11yAnnouncer(Factory fallback, MarkerFactory marker)
    : readerRate(&OrcaSettings::speechRate)
    , makeFallback_(std::move(fallback))
    , makeMarker_(std::move(marker)) {
    currentAnnouncer = this;
}

A11yAnnouncer::~A11yAnnouncer() {
    if (currentAnnouncer == this)
        currentAnnouncer = nullptr;
}

void A11yAnnouncer::adopt(QWidget* host) {
    region().host = host;
    if (host)
        watchWindows();
}

bool A11yAnnouncer::waitingForWindow() {
    return changeover().waiting;
}

int A11yAnnouncer::notificationCount(const QWidget* host) {
    return host && region().host == host ? slotCount : 0;
}

QAccessibleInterface* A11yAnnouncer::notificationOf(const QWidget* host, int index) {
    if (index < 0 || index >= notificationCount(host))
        return nullptr;
    ensureObjects();
    return QAccessible::accessibleInterface(region().slot[index].notification);
}

bool A11yAnnouncer::reachesBus() {
    return region().host && QAccessible::isActive();
}

std::string A11yAnnouncer::lastShown() {
    return lastText;
}

std::uint64_t A11yAnnouncer::shownCount() {
    return region().shown;
}

void A11yAnnouncer::labelRead(std::uint64_t serial) {
    if (region().showing || serial == 0)
        return;
    Reads& r = reads();
    r.at[serial] = platform::uptime();
    trace("read", serial, r.at[serial]);
    r.latest = std::max(r.latest, serial);
    while (r.at.size() > 64)
        r.at.erase(r.at.begin());
    const auto all = waiters();
    for (const auto& w : all) {
        if (w->done || serial < w->target)
            continue;
        // The announcement waited for, read again, starts the settling anew; a
        // later one only shows that the reader has come past it.
        if (serial == w->target || (!w->posted && !w->settling))
            settle(w);
    }
}

bool A11yAnnouncer::whenSpoken(double fallbackSeconds, std::function<void(double)> heard) {
    if (!reachesBus()) {
        auto f = fallback();
        return f && f->whenSpoken(fallbackSeconds, std::move(heard));
    }
    auto m = marker();
    if (!m)
        return false;
    auto w = std::make_shared<Waiter>();
    w->target = region().shown;
    trace("wait", w->target, platform::uptime());
    w->heard = std::move(heard);
    w->marker = std::move(m);
    w->fallbackAt = platform::uptime() + fallbackSeconds;
    waiters().push_back(w);
    // Until the reader has taken up the announcement, the estimate stands.
    later(w, fallbackSeconds + takeUpAllowance, finishNow);
    if (reads().latest >= w->target)
        settle(w);
    return true;
}

std::optional<int> A11yAnnouncer::speechRate() const {
    return readerRate ? readerRate() : std::nullopt;
}

std::shared_ptr<platform::SpeechMarker> A11yAnnouncer::marker() {
    if (!marker_ && makeMarker_)
        marker_ = makeMarker_();
    return marker_;
}

std::shared_ptr<platform::ScreenReaderChannel> A11yAnnouncer::fallback() {
    if (!fallback_ && makeFallback_) {
        fallback_ = makeFallback_();
        if (fallback_)
            fallback_->onUnavailable = onUnavailable;
    }
    return fallback_;
}

void A11yAnnouncer::announce(const std::string& text, int priority) {
    if (!reachesBus()) {
        if (auto f = fallback())
            f->announce(text, priority);
        return;
    }
    // Orca 43 never cuts its own speech for a new text (only a key press
    // does), so both priorities are shown alike: what the user just did has
    // already silenced what was being said.
    show(text);
}

void A11yAnnouncer::announceAround(const std::string& before, const std::string& after,
                                   const std::string& whole, int priority) {
    if (!reachesBus() || !heldFocus) {
        releaseFocus();
        announce(whole, priority);
        return;
    }
    if (changeover().waiting) {
        changeover().held.push_back({true, [before, after] { present(before, after); }});
        return;
    }
    present(before, after);
}

void A11yAnnouncer::present(const std::string& before, const std::string& after) {
    // The row may have been presented already (the list was left meanwhile): the rest still comes.
    const std::string heading =
        heldFocus && heldList ? withoutName(before, heldList->accessibleName()) : before;
    if (!heading.empty())
        show(heading);
    releaseFocus();
    if (!after.empty())
        show(after);
}

void A11yAnnouncer::show(const std::string& text) {
    if (changeover().waiting) {
        changeover().held.push_back({false, [text] { show(text); }});
        return;
    }
    ensureObjects();
    Region& r = region();
    Slot& slot = r.slot[r.next];
    r.next = (r.next + 1) % slotCount;
    slot.text = QString::fromStdString(text);
    slot.serial = ++r.shown;
    lastText = text;
    trace(("show '" + text + "'").c_str(), slot.serial, platform::uptime());
    QAccessibleInterface* notification = QAccessible::accessibleInterface(slot.notification);
    QAccessibleEvent shown(notification, QAccessible::ObjectShow);
    r.showing = true;
    QAccessible::updateAccessibility(&shown);
    r.showing = false;
}

void A11yAnnouncer::holdFocus(std::function<void()> present, QWidget* enteredList) {
    heldFocus = std::move(present);
    heldList = enteredList;
}

bool A11yAnnouncer::holdingFocus() {
    return static_cast<bool>(heldFocus);
}

void A11yAnnouncer::releaseFocus() {
    // Held on until the next window has the keyboard (see endChangeover).
    if (changeover().waiting)
        return;
    heldList = nullptr;
    if (auto present = std::exchange(heldFocus, nullptr))
        present();
}

void A11yAnnouncer::stop() {
    if (fallback_)
        fallback_->stop();
}
