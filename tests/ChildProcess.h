#pragma once

#include "ScratchDir.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// A program a test starts and stops by its process id. It gets the test's own
// environment, with `set` ("NAME=value") replacing or adding entries and the
// names in `drop` removed; with `output`, its standard output and error go to
// that file. It is ended when the object goes: SIGTERM, then SIGKILL after a
// few seconds.
class ChildProcess {
public:
    ChildProcess(std::vector<std::string> args, const std::vector<std::string>& set,
                 const std::vector<std::string>& drop = {}, const std::string& output = {}) {
        std::vector<std::string> env = set;
        for (char** e = environ; e && *e; ++e) {
            const std::string entry(*e);
            bool replaced = false;
            for (const auto& name : drop)
                replaced = replaced || entry.rfind(name + "=", 0) == 0;
            for (const auto& extra : set)
                replaced = replaced || entry.rfind(extra.substr(0, extra.find('=') + 1), 0) == 0;
            if (!replaced)
                env.push_back(entry);
        }
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!output.empty()) {
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~ChildProcess() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Whether it has ended by itself; an ended program is not signalled again.
    bool ended() {
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            status_ = status;
        }
        return pid_ <= 0;
    }
    // Its exit code once ended() saw it exit; -1 before that or after a signal.
    int exitCode() const { return status_ >= 0 && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// The environment of a copy of the program started as if by another login on the
// same data folder: a runtime folder of its own, speech recorded to `<login>.speech`
// in `scratch`, no display and no sound card.
inline std::vector<std::string> otherLoginEnvironment(const std::filesystem::path& data,
                                                      const std::filesystem::path& scratch,
                                                      const std::string& login) {
    const auto runtime = scratch / ("run-" + login);
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    return {"TARVELO_DATA_DIR=" + data.string(),
            "XDG_RUNTIME_DIR=" + runtime.string(),
            "XDG_CONFIG_HOME=" + (scratch / "config").string(),
            "QT_QPA_PLATFORM=offscreen",
            "TARVELO_SPEECH=record",
            "TARVELO_SPEECH_LOG=" + (scratch / (login + ".speech")).string(),
            "SDL_AUDIODRIVER=dummy"};
}

// Polls `done` until it holds or `seconds` have passed; whether it holds.
inline bool waitUntil(const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

// Every file of a folder by name, with its bytes.
inline std::map<std::string, std::string> filesIn(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = ScratchDir::read(entry.path().string());
    return files;
}
