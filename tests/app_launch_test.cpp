/*
 * Runs two copies of the claim inside one process and sends that process its own signals. Two
 * SingleInstance objects on one socket path play the copies: the first claim returns false and
 * goes on, a later one returns true and makes the first's onRaise run. Callbacks may come after
 * the call that caused them, so the tests wait up to three seconds for the count.
 */
#include "ScratchDir.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/desktop/TerminationSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

QString socketIn(const ScratchDir& dir) {
    return QString::fromStdString(dir.file("copy.sock"));
}

} // namespace

TEST(SingleInstance, ALaterCopyRaisesTheFirstAndLeaves) {
    ScratchDir dir;
    SingleInstance first(socketIn(dir));
    int raised = 0;
    first.onRaise = [&] { ++raised; };
    EXPECT_FALSE(first.claimOrRaiseOther(0));

    SingleInstance second(socketIn(dir));
    EXPECT_TRUE(second.claimOrRaiseOther(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 3000));
}

TEST(SingleInstance, ASocketLeftByAKilledCopyDoesNotBlockAStart) {
    ScratchDir dir;
    // What a killed copy leaves: the socket's file, with nobody answering.
    QFile stale(socketIn(dir));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    SingleInstance next(socketIn(dir));
    EXPECT_FALSE(next.claimOrRaiseOther(0));
    // And it answers later copies itself.
    int raised = 0;
    next.onRaise = [&] { ++raised; };
    SingleInstance later(socketIn(dir));
    EXPECT_TRUE(later.claimOrRaiseOther(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 3000));
}

TEST(TerminationSignals, ALogoutSignalBecomesACallOnTheMainThread) {
    int calls = 0;
    {
        TerminationSignals watcher([&] { ++calls; });
        // The watcher has to exist by now, since an unhandled SIGTERM or SIGHUP ends the test
        // process.
        std::raise(SIGTERM);
        std::raise(SIGHUP);
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls >= 1; }, 3000));
    }
    EXPECT_GE(calls, 1);
}
