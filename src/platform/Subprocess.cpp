/*
 * Starts a program with posix_spawn, its three standard streams on /dev/null, and waits for that
 * child to end. With a time limit the loop polls waitpid without blocking and, at the deadline,
 * kills and collects the child; without one it blocks. statusOf folds the raw wait status into the
 * one number run returns.
 */
#include "platform/Subprocess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Subprocess {

namespace {

int statusOf(int raw) {
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    // Signal 9 (SIGKILL), for example, gives 137.
    if (WIFSIGNALED(raw))
        return 128 + WTERMSIG(raw);
    return couldNotStart;
}

} // namespace

int run(const std::string& program, const std::vector<std::string>& arguments, double timeoutSeconds) {
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    // posix_spawn finds the end by this null; the other pointers lead into args, which must stay
    // unchanged until then.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return couldNotStart;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int raw = 0;
    // Pauses run 1, 2, 4, 8, 16, 32, then 50 ms, so short programs are noticed quickly.
    for (auto pause = std::chrono::milliseconds(1);;
         pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
        const pid_t done = waitpid(pid, &raw, timeoutSeconds > 0 ? WNOHANG : 0);
        if (done == pid)
            return statusOf(raw);
        if (done < 0 && errno != EINTR)
            return couldNotStart;
        if (timeoutSeconds > 0 && Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, so no zombie stays behind.
            while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
            }
            return timedOut;
        }
        if (timeoutSeconds > 0)
            std::this_thread::sleep_for(pause);
    }
}

} // namespace Subprocess
