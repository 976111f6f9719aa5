#include "ScratchDir.h"
#include "platform/FolderLock.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Another copy of the program: a process of its own that holds the folder
// until it ends, by itself after `holdSeconds` or killed. Answers once it holds it.
pid_t holderProcess(const std::string& folder, double holdSeconds) {
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        FolderLock lock(folder);
        const char answer = lock.acquire() == FolderLock::State::held ? 'y' : 'n';
        [[maybe_unused]] const auto n = write(ready[1], &answer, 1);
        std::this_thread::sleep_for(std::chrono::duration<double>(holdSeconds));
        _exit(0);
    }
    close(ready[1]);
    char answer = 'n';
    const bool told = read(ready[0], &answer, 1) == 1;
    close(ready[0]);
    return told && answer == 'y' ? pid : -1;
}

} // namespace

TEST(FolderLock, OneHolderAtATimeAndItSaysWhoItIs) {
    ScratchDir dir;
    const std::string folder = (dir.path() / "data").string();
    FolderLock first(folder);
    ASSERT_EQ(first.acquire(), FolderLock::State::held) << "the folder is made when missing";

    FolderLock second(folder);
    EXPECT_EQ(second.acquire(), FolderLock::State::heldElsewhere);
    const auto holder = second.holder();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->host, FolderLock::hostName());
    EXPECT_EQ(holder->pid, getpid());

    first.release();
    EXPECT_EQ(second.acquire(), FolderLock::State::held);
}

// A copy that crashed or was killed with kill -9 never blocks the next start,
// and a start waits a moment for a copy that is just ending.
TEST(FolderLock, AHolderThatEndsLetsGoHoweverItEnds) {
    ScratchDir dir;
    const std::string folder = dir.path().string();

    const pid_t killed = holderProcess(folder, 60);
    ASSERT_GT(killed, 0);
    FolderLock next(folder);
    EXPECT_EQ(next.acquire(), FolderLock::State::heldElsewhere);
    EXPECT_EQ(next.holder()->pid, killed);
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    EXPECT_EQ(next.acquire(), FolderLock::State::held);
    next.release();

    const pid_t ending = holderProcess(folder, 0.5);
    ASSERT_GT(ending, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(next.acquire(5), FolderLock::State::held);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    waitpid(ending, nullptr, 0);
}

// A folder that cannot be held is no reason to refuse a start: the caller
// goes on without the hold.
TEST(FolderLock, AFolderThatCannotBeLockedIsNotHeldElsewhere) {
    ScratchDir dir;
    // The lock file's place is taken by a folder, and by a link.
    std::filesystem::create_directories(dir.path() / "a" / FolderLock::fileName);
    std::filesystem::create_directories(dir.path() / "b");
    std::filesystem::create_symlink("/etc/hostname", dir.path() / "b" / FolderLock::fileName);
    for (const char* folder : {"a", "b"}) {
        FolderLock lock((dir.path() / folder).string());
        EXPECT_EQ(lock.acquire(), FolderLock::State::unavailable) << folder;
    }
    // A lock file with anything in it says nothing that could be read out.
    std::filesystem::create_directories(dir.path() / "c");
    ScratchDir::write((dir.path() / "c" / FolderLock::fileName).string(), "\x01\x02\n12\n");
    EXPECT_FALSE(FolderLock((dir.path() / "c").string()).holder());
}
