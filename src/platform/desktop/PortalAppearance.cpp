/*
 * Reads the desktop's appearance settings from the settings portal and follows their changes. The
 * constructor reads everything once with a blocking call and then subscribes to the change signal.
 * Both routes pass each value through unwrap() into Values::apply(), and Values::state() derives
 * the answer from the stored raw values whenever it is asked.
 */
#include "platform/desktop/PortalAppearance.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QMap>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
// Older GNOME releases keep their high-contrast switch here instead of the portal's contrast key.
const QString gnomeA11y = QStringLiteral("org.gnome.desktop.a11y.interface");

using NamespaceMap = QMap<QString, QVariantMap>;

// Portal values arrive wrapped in one or two variants, depending on the call.
QVariant unwrap(QVariant value) {
    // Loops because a variant may hold another variant; the exact type check ends it at the first
    // value of another type.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // A value still in D-Bus's marshalled form is streamed out as a variant, and its content
    // taken.
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        QDBusVariant inner;
        value.value<QDBusArgument>() >> inner;
        value = inner.variant();
    }
    return value;
}

} // namespace

PortalAppearance::PortalAppearance(QObject* parent)
    : QObject(parent) {
    // ReadAll answers with a map of maps; both levels are made known to Qt D-Bus before the call.
    qDBusRegisterMetaType<QVariantMap>();
    qDBusRegisterMetaType<NamespaceMap>();
    readAll();
    // The subscription does not depend on the read having worked: changes are followed even if the
    // portal gave no answer in time, though portalFound_ then stays false.
    auto bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                    SLOT(settingChanged(QString, QString, QDBusVariant)));
}

void PortalAppearance::readAll() {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("ReadAll"));
    call << QStringList{appearanceNamespace, gnomeInterface, gnomeA11y};
    // Asked once at start, before the first screen is drawn; a portal that
    // does not answer quickly is treated as absent.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 700);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    // Any non-empty reply counts as a portal, even if it holds none of the keys followed here.
    portalFound_ = true;
    NamespaceMap all;
    reply.arguments().first().value<QDBusArgument>() >> all;
    for (auto ns = all.cbegin(); ns != all.cend(); ++ns)
        for (auto kv = ns.value().cbegin(); kv != ns.value().cend(); ++kv)
            values_.apply(ns.key(), kv.key(), unwrap(kv.value()));
}

platform::AppearanceState PortalAppearance::Values::state() const {
    platform::AppearanceState s;
    // Only 1 means dark; 0, 2 and any other number leave the style light.
    s.dark = colorScheme == 1;
    // Either source is enough: GNOME's switch raises contrast even while the portal's value is 0.
    s.increaseContrast = contrast == 1 || gnomeHighContrast;
    s.reduceMotion = !animations;
    return s;
}

// The result tells whether the key is followed, not whether its value changed. A colour scheme or
// contrast that does not convert to a number becomes 0, no preference.
bool PortalAppearance::Values::apply(const QString& nameSpace, const QString& key, const QVariant& value) {
    if (nameSpace == appearanceNamespace && key == QLatin1String("color-scheme"))
        colorScheme = value.toUInt();
    else if (nameSpace == appearanceNamespace && key == QLatin1String("contrast"))
        contrast = value.toUInt();
    else if (nameSpace == gnomeA11y && key == QLatin1String("high-contrast"))
        gnomeHighContrast = value.toBool();
    else if (nameSpace == gnomeInterface && key == QLatin1String("enable-animations"))
        animations = value.toBool();
    else
        return false;
    return true;
}

void PortalAppearance::settingChanged(const QString& nameSpace, const QString& key,
                                      const QDBusVariant& value) {
    // Compares the derived states, not the raw values: a colour scheme going from 0 to 2 is
    // stored, but both mean light, so onChange does not run.
    const auto before = values_.state();
    if (!values_.apply(nameSpace, key, unwrap(value.variant())) || values_.state() == before)
        return;
    if (onChange)
        onChange();
}
