/*
 * Asks the accessibility bus's status object over D-Bus whether a screen reader is enabled, and
 * keeps the answer in a flag. Each constructor settles a first value before it returns, from the
 * environment or by a blocking read. watch() stores the callback and subscribes to property
 * changes; from then on the slot updates the flag and runs the callback.
 */
#include "platform/desktop/A11yScreenReaderPresence.h"

#include "platform/ManualScreenReaderPresence.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {
const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString enabledProperty = QStringLiteral("ScreenReaderEnabled");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// The bus answers at once when it is there; a hung bus must not hold up the start.
constexpr int timeoutMs = 500;
} // namespace

A11yScreenReaderPresence::A11yScreenReaderPresence(QObject* parent)
    : QObject(parent)
    , bus_(QDBusConnection::sessionBus()) {
    if (platform::ManualScreenReaderPresence::environmentOverride()) {
        fixed_ = true;
        running_ = platform::ManualScreenReaderPresence::fromEnvironment();
        return;
    }
    readNow();
}

A11yScreenReaderPresence::A11yScreenReaderPresence(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , bus_(bus) {
    readNow();
}

// Leaves running_ as it was when the bus is not connected, the call fails or the reply is empty,
// so a failed first read counts as no screen reader.
void A11yScreenReaderPresence::readNow() {
    if (!bus_.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    call << statusInterface << enabledProperty;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    // Properties.Get wraps its result in a variant, so the bool sits one level down.
    running_ = reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

void A11yScreenReaderPresence::watch(std::function<void()> changed) {
    {
        std::lock_guard lock(mutex_);
        changed_ = std::move(changed);
    }
    // A later call only replaces the callback, since one subscription serves whichever callback is
    // stored.
    if (fixed_ || subscribed_)
        return;
    if (!bus_.isConnected())
        return;
    subscribed_ = bus_.connect(service, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                               SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void A11yScreenReaderPresence::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                                 const QStringList& invalidated) {
    if (interface != statusInterface)
        return;
    // The signal names a changed property with its new value or merely as invalidated; the second
    // form needs a fresh read.
    if (changed.contains(enabledProperty))
        running_ = changed.value(enabledProperty).toBool();
    else if (invalidated.contains(enabledProperty))
        readNow();
    else
        return;
    // The callback is copied under the lock and run outside it, so it may call watch() itself
    // without deadlocking on mutex_.
    std::function<void()> callback;
    {
        std::lock_guard lock(mutex_);
        callback = changed_;
    }
    if (callback)
        callback();
}
