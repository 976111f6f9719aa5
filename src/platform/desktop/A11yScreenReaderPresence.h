#pragma once

#include "platform/ScreenReaderPresence.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <mutex>

// Whether a screen reader (Orca) runs, from the accessibility bus's status
// property on the session bus, kept current by its change signal.
// TARVELO_SCREEN_READER=1/0 fixes the answer and turns the watch off.
class A11yScreenReaderPresence : public QObject, public platform::ScreenReaderPresence {
    Q_OBJECT
public:
    // The session bus, unless TARVELO_SCREEN_READER fixes the answer.
    explicit A11yScreenReaderPresence(QObject* parent = nullptr);
    // Another bus, whatever the environment says (tests run their own bus).
    explicit A11yScreenReaderPresence(const QDBusConnection& bus, QObject* parent = nullptr);

    bool isRunning() override { return running_; }
    void watch(std::function<void()> changed) override;

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

private:
    void readNow();

    QDBusConnection bus_;
    std::atomic<bool> running_{false};
    bool fixed_ = false;
    bool subscribed_ = false;
    std::mutex mutex_;
    std::function<void()> changed_;
};
