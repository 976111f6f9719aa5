#include "platform/desktop/A11yAnnouncer.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>

namespace {

class NotificationInterface;

struct Region {
    QPointer<QWidget> host;
    QString text;
    QAccessible::Id notification = 0;
    QAccessible::Id label = 0;
};

Region& region() {
    static Region r;
    return r;
}

QRect hostRect() {
    const QWidget* host = region().host;
    return host ? QRect(host->mapToGlobal(QPoint(0, 0)), host->size()) : QRect();
}

// The text itself, as a label: Orca flashes a notification's labels on braille.
class LabelInterface : public QAccessibleInterface {
public:
    bool isValid() const override { return region().host; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return region().host ? region().host->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::accessibleInterface(region().notification);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? region().text : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return hostRect(); }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }
};

// A notification without a name of its own, so its text is read once (from the label).
class NotificationInterface : public QAccessibleInterface {
public:
    bool isValid() const override { return region().host; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return region().host ? region().host->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return region().host ? QAccessible::queryAccessibleInterface(region().host.data()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::accessibleInterface(region().label) : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 1; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child == QAccessible::accessibleInterface(region().label) ? 0 : -1;
    }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return hostRect(); }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
};

void ensureObjects() {
    Region& r = region();
    if (!r.notification || !QAccessible::accessibleInterface(r.notification))
        r.notification = QAccessible::registerAccessibleInterface(new NotificationInterface);
    if (!r.label || !QAccessible::accessibleInterface(r.label))
        r.label = QAccessible::registerAccessibleInterface(new LabelInterface);
}

std::string lastText;

} // namespace

A11yAnnouncer::A11yAnnouncer(Factory fallback)
    : makeFallback_(std::move(fallback)) {}

A11yAnnouncer::~A11yAnnouncer() = default;

void A11yAnnouncer::adopt(QWidget* host) {
    region().host = host;
}

QAccessibleInterface* A11yAnnouncer::notificationOf(const QWidget* host) {
    if (!host || region().host != host)
        return nullptr;
    ensureObjects();
    return QAccessible::accessibleInterface(region().notification);
}

bool A11yAnnouncer::reachesBus() {
    return region().host && QAccessible::isActive();
}

std::string A11yAnnouncer::lastShown() {
    return lastText;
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
    ensureObjects();
    Region& r = region();
    r.text = QString::fromStdString(text);
    lastText = text;
    QAccessibleInterface* notification = QAccessible::accessibleInterface(r.notification);
    QAccessibleEvent shown(notification, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void A11yAnnouncer::stop() {
    if (fallback_)
        fallback_->stop();
}
