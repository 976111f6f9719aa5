/*
 * Runs a private D-Bus daemon and the accessibility bus launcher, then checks that a presence
 * object follows the ScreenReaderEnabled property set over that bus. The order matters: the
 * daemon's socket must exist before the launcher starts, and org.a11y.Bus must be registered
 * before the presence is built. Changes arrive through the Qt event loop, so the test waits with
 * runUntil. A separate test covers the answer fixed by an environment variable.
 */
#include "ChildProcess.h"
#include "platform/desktop/A11yScreenReaderPresence.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Keeps the event loop turning while it waits, since a plain sleep would leave D-Bus signals
// undelivered. The last call to done lets a condition met just at the deadline still count.
bool runUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

const char* launcherPath() {
    for (const char* path : {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"})
        if (fs::exists(path))
            return path;
    return nullptr;
}

} // namespace

// The accessibility bus launcher of the desktop, on a session bus of the test's own.
TEST(ScreenReaderPresence, FollowsTheAccessibilityBus) {
    const char* launcher = launcherPath();
    if (!launcher || !fs::exists("/usr/bin/dbus-daemon"))
        GTEST_SKIP() << "no dbus-daemon or at-spi-bus-launcher here";

    // The process id keeps parallel runs apart; a directory left by an earlier process with the
    // same id is cleared first.
    const fs::path dir = fs::path("/tmp") / ("tarvelo-a11y-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string address = "unix:path=" + (dir / "bus").string();
    ChildProcess daemon({"dbus-daemon", "--session", "--nofork", "--address=" + address}, {}, {});
    ASSERT_TRUE(daemon.started());
    ASSERT_TRUE(runUntil([&] { return fs::exists(dir / "bus"); }));

    // Without a display, and with settings kept in memory, so nothing of the machine's changes.
    ChildProcess bus({launcher},
                     {"DBUS_SESSION_BUS_ADDRESS=" + address, "GSETTINGS_BACKEND=memory",
                      "XDG_RUNTIME_DIR=" + dir.string()},
                     {"DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_TRUE(bus.started());
    {
        QDBusConnection connection =
            QDBusConnection::connectToBus(QString::fromStdString(address), "a11y-test");
        ASSERT_TRUE(connection.isConnected());
        ASSERT_TRUE(
            runUntil([&] { return connection.interface()->isServiceRegistered("org.a11y.Bus").value(); }));

        A11yScreenReaderPresence presence(connection);
        EXPECT_FALSE(presence.isRunning());
        int reports = 0;
        presence.watch([&] { ++reports; });

        auto setEnabled = [&](bool on) {
            QDBusMessage set = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                              "org.freedesktop.DBus.Properties", "Set");
            // Set takes a variant as its third argument, so the bool is wrapped in QDBusVariant; a
            // bare bool would give the call another signature.
            set << QString("org.a11y.Status") << QString("ScreenReaderEnabled")
                << QVariant::fromValue(QDBusVariant(on));
            return connection.call(set).type() == QDBusMessage::ReplyMessage;
        };
        ASSERT_TRUE(setEnabled(true));
        ASSERT_TRUE(runUntil([&] { return presence.isRunning(); })) << "the start of Orca was not followed";
        // One change must give exactly one report, so the count goes to 1 here and to 2 after
        // switching off.
        EXPECT_EQ(reports, 1);
        ASSERT_TRUE(setEnabled(false));
        ASSERT_TRUE(runUntil([&] { return !presence.isRunning(); })) << "the end of Orca was not followed";
        EXPECT_EQ(reports, 2);

        // A new watcher reads the value the bus holds at its start.
        ASSERT_TRUE(setEnabled(true));
        // Lets the first watcher take in the change before the second one is built; the outcome of
        // the wait itself is not checked.
        runUntil([&] { return reports == 3; });
        A11yScreenReaderPresence later(connection);
        EXPECT_TRUE(later.isRunning());
    }
    QDBusConnection::disconnectFromBus("a11y-test");
    // With an error code, a failed clean-up does not throw and so cannot fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(ScreenReaderPresence, EnvironmentFixesTheAnswer) {
    // The test environment sets TARVELO_SCREEN_READER=0; the desktop is not asked.
    if (!std::getenv("TARVELO_SCREEN_READER"))
        GTEST_SKIP() << "TARVELO_SCREEN_READER is not set";
    A11yScreenReaderPresence presence;
    // Only the exact value "1" means running; with any other value the answer must be false.
    EXPECT_EQ(presence.isRunning(), std::string(std::getenv("TARVELO_SCREEN_READER")) == "1");
}
