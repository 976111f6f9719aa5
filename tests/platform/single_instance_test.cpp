#include "ChildProcess.h"
#include "ScratchDir.h"
#include "TestPaths.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/desktop/TerminationSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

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

TEST(SingleInstance, OneFolderHasOneNameHoweverItIsReached) {
    ScratchDir dir;
    const auto folder = dir.path() / "data";
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(folder, dir.path() / "link");
    auto name = [](const std::filesystem::path& p) {
        return SingleInstance::defaultName("org.example.Test", QString::fromStdString(p.string()));
    };
    const QString real = name(folder);
    EXPECT_EQ(name(dir.path() / "link"), real);
    EXPECT_EQ(name(dir.path() / "link" / ""), real);
    EXPECT_EQ(name(dir.path() / "link" / ".." / "data"), real);
    EXPECT_NE(name(dir.path() / "other"), real);
    // A folder not made yet is named as it will be once it is.
    EXPECT_EQ(name(dir.path() / "link" / "later"), name(folder / "later"));
}

// Two real copies of the program: the first on a data folder, the second on a
// link to that folder. The second must hand over to the first and leave.
TEST(SingleInstance, ASecondCopyOnALinkToTheFolderLeaves) {
    const auto program = testpaths::executableDir() / "tarvelo";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "the program is not built";
    ScratchDir dir;
    const auto data = dir.path() / "data";
    std::filesystem::create_directories(data);
    std::filesystem::create_symlink(data, dir.path() / "link");
    std::filesystem::create_directories(dir.path() / "run");
    std::filesystem::permissions(dir.path() / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    auto environment = [&](const std::filesystem::path& folder) {
        return std::vector<std::string>{"TARVELO_DATA_DIR=" + folder.string(),
                                        "XDG_RUNTIME_DIR=" + (dir.path() / "run").string(),
                                        "XDG_CONFIG_HOME=" + (dir.path() / "config").string(),
                                        "QT_QPA_PLATFORM=offscreen",
                                        "TARVELO_SPEECH=record",
                                        "SDL_AUDIODRIVER=dummy"};
    };
    auto waitFor = [](const std::function<bool()>& done, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done();
    };

    ChildProcess first({program.string()}, environment(data), {}, (dir.path() / "first.txt").string());
    ASSERT_TRUE(first.started());
    // The crash marker is written once the copy has claimed its folder.
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(data / ".running"); }, 30))
        << ScratchDir::read((dir.path() / "first.txt").string());

    ChildProcess second({program.string()}, environment(dir.path() / "link"), {},
                        (dir.path() / "second.txt").string());
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(waitFor([&] { return second.ended(); }, 15))
        << "the second copy kept running on the same folder";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(first.ended()) << "the first copy must go on";
}

TEST(TerminationSignals, ALogoutSignalBecomesACallOnTheMainThread) {
    int calls = 0;
    {
        TerminationSignals watcher([&] { ++calls; });
        std::raise(SIGTERM);
        std::raise(SIGHUP);
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls >= 1; }, 3000));
    }
    EXPECT_GE(calls, 1);
}
