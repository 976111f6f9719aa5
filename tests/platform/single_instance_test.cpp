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
#include <map>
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
    EXPECT_EQ(first.claimOrRaiseOther(0), SingleInstance::Claim::ours);

    SingleInstance second(socketIn(dir));
    EXPECT_EQ(second.claimOrRaiseOther(0), SingleInstance::Claim::raisedOther);
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 3000));
}

TEST(SingleInstance, ASocketLeftByAKilledCopyDoesNotBlockAStart) {
    ScratchDir dir;
    // What a killed copy leaves: the socket's file, with nobody answering.
    QFile stale(socketIn(dir));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    SingleInstance next(socketIn(dir));
    EXPECT_EQ(next.claimOrRaiseOther(0), SingleInstance::Claim::ours);
    // And it answers later copies itself.
    int raised = 0;
    next.onRaise = [&] { ++raised; };
    SingleInstance later(socketIn(dir));
    EXPECT_EQ(later.claimOrRaiseOther(0), SingleInstance::Claim::raisedOther);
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
    auto waitFor = waitUntil;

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

// A home folder shared by two logins, or by two computers over NFS: the copy
// that comes second reaches no socket of the first (each login has its own
// runtime folder), but finds the data folder held. It says so on the command
// line and aloud, touches nothing in the folder, and leaves; once the first is
// killed with kill -9, the next start runs.
TEST(SingleInstance, ACopyOfAnotherLoginOnTheSameFolderSaysSoAndLeaves) {
    const auto program = testpaths::executableDir() / "tarvelo";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "the program is not built";
    ScratchDir dir;
    const auto data = dir.path() / "data";
    std::filesystem::create_directories(data);
    auto environment = [&](const std::string& login) {
        return otherLoginEnvironment(data, dir.path(), login);
    };
    auto waitFor = waitUntil;
    auto folder = [&] { return filesIn(data); };
    const std::string sentence = "Tarvelo is already open in another login on this computer, with the same "
                                 "Tarvelo folder. Quit it there first, then start Tarvelo again.";

    ChildProcess first({program.string()}, environment("a"), {}, (dir.path() / "a.txt").string());
    // Up and waiting at its title: it writes nothing more until a key.
    ASSERT_TRUE(waitFor(
        [&] {
            return ScratchDir::read((dir.path() / "a.speech").string()).find("Tarvelo") != std::string::npos;
        },
        30))
        << ScratchDir::read((dir.path() / "a.txt").string());
    const auto before = folder();

    ChildProcess second({program.string()}, environment("b"), {}, (dir.path() / "b.txt").string());
    EXPECT_TRUE(waitFor(
        [&] {
            return ScratchDir::read((dir.path() / "b.speech").string()).find(sentence) != std::string::npos;
        },
        20))
        << "not said: " << ScratchDir::read((dir.path() / "b.speech").string());
    EXPECT_NE(ScratchDir::read((dir.path() / "b.txt").string()).find("Tarvelo: " + sentence),
              std::string::npos)
        << ScratchDir::read((dir.path() / "b.txt").string());
    // The notice is read until the user closes it; a logout closes it too.
    kill(second.pid(), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return second.ended(); }, 10));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_FALSE(first.ended()) << "the first copy must go on";
    EXPECT_EQ(folder(), before) << "the second copy wrote to the folder";

    kill(first.pid(), SIGKILL);
    ASSERT_TRUE(waitFor([&] { return first.ended(); }, 10));
    ChildProcess third({program.string()}, environment("b"), {}, (dir.path() / "c.txt").string());
    // Its crash marker note says it went past the folder's hold, and it keeps running.
    EXPECT_TRUE(waitFor(
        [&] {
            return ScratchDir::read((data / "crash.log").string()).find("did not close cleanly") !=
                   std::string::npos;
        },
        30))
        << ScratchDir::read((dir.path() / "c.txt").string());
    EXPECT_FALSE(third.ended());
    EXPECT_EQ(ScratchDir::read((dir.path() / "c.txt").string()).find("already open"), std::string::npos);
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
