#pragma once

#include "platform/Appearance.h"

#include <QObject>
#include <QString>

class QDBusVariant;

// The desktop's dark style, contrast request and animation switch, read from
// the settings portal (org.freedesktop.portal.Settings) and followed as they
// change. Without a portal the desktop counts as light, normal contrast,
// motion allowed. The portal has no transparency option; it stays off.
class PortalAppearance : public QObject, public platform::Appearance {
    Q_OBJECT
public:
    explicit PortalAppearance(QObject* parent = nullptr);

    // The portal's values as they were last read.
    struct Values {
        unsigned colorScheme = 0; // 0 no preference, 1 dark, 2 light
        unsigned contrast = 0;    // 0 no preference, 1 higher
        bool gnomeHighContrast = false;
        bool animations = true;

        platform::AppearanceState state() const;
        // Takes one portal value; false when the key is not one we follow.
        bool apply(const QString& nameSpace, const QString& key, const QVariant& value);
    };

    platform::AppearanceState state() const override { return values_.state(); }
    bool portalFound() const { return portalFound_; }

private slots:
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void readAll();

    Values values_;
    bool portalFound_ = false;
};
