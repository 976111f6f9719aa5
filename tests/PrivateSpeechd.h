#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// A speech-dispatcher of the test's own: its own configuration folder, its own
// socket, and an ALSA set-up whose default device is the null plugin, so it
// speaks (and reports begin and end) on a machine without a sound card. It is
// stopped by its process id when the object goes.
class PrivateSpeechd {
public:
    PrivateSpeechd() {
        namespace fs = std::filesystem;
        // Unix socket paths are short: stay in /tmp whatever TMPDIR says.
        dir_ = fs::path("/tmp") /
               ("tarvelo-speechd-" + std::to_string(getpid()) + "-" + std::to_string(++count()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "conf" / "modules");
        fs::create_directories(dir_ / "logs");

        const bool espeak = fs::exists("/usr/lib/speech-dispatcher-modules/sd_espeak-ng") ||
                            fs::exists("/usr/lib/x86_64-linux-gnu/speech-dispatcher-modules/sd_espeak-ng");
        std::ofstream(dir_ / "conf" / "speechd.conf")
            << "AudioOutputMethod \"alsa\"\n"
            << (espeak
                    ? "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\nDefaultModule espeak-ng\n"
                    : "AddModule \"dummy\" \"sd_dummy\" \"\"\nDefaultModule dummy\n");
        std::ofstream(dir_ / "conf" / "modules" / "espeak-ng.conf") << "";
        std::ofstream(dir_ / "asound.conf")
            << "pcm.!default { type null }\nctl.!default { type hw card 0 }\n";

        const std::string socket = (dir_ / "sock").string();
        std::vector<std::string> args = {"speech-dispatcher",
                                         "-s",
                                         "-t",
                                         "60",
                                         "-C",
                                         (dir_ / "conf").string(),
                                         "-S",
                                         socket,
                                         "-L",
                                         (dir_ / "logs").string(),
                                         "-P",
                                         (dir_ / "pid").string()};
        // The server and its modules keep their caches, logs and sound-server
        // state in its own folder, never in the user's home or in /tmp.
        fs::create_directories(dir_ / "run");
        fs::permissions(dir_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        const std::vector<std::string> own = {"ALSA_CONFIG_PATH=" + (dir_ / "asound.conf").string(),
                                              "HOME=" + dir_.string(),
                                              "XDG_RUNTIME_DIR=" + (dir_ / "run").string(),
                                              "XDG_CACHE_HOME=" + (dir_ / "cache").string(),
                                              "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
                                              "XDG_DATA_HOME=" + (dir_ / "data").string()};
        std::vector<std::string> env = own;
        for (char** e = environ; e && *e; ++e) {
            const std::string_view entry(*e);
            const auto name = entry.substr(0, entry.find('=') + 1);
            if (std::none_of(own.begin(), own.end(),
                             [&](const std::string& o) { return o.rfind(name, 0) == 0; }))
                env.emplace_back(*e);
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
        const std::string out = (dir_ / "logs" / "stdout.txt").string();
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = posix_spawnp(&pid_, "speech-dispatcher", &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = -1;
            why = "speech-dispatcher could not be started";
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(socket)) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                why = "speech-dispatcher ended at once";
                return;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                why = "speech-dispatcher did not open its socket";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        address_ = "unix_socket:" + socket;
    }

    ~PrivateSpeechd() {
        if (pid_ > 0) {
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
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    PrivateSpeechd(const PrivateSpeechd&) = delete;
    PrivateSpeechd& operator=(const PrivateSpeechd&) = delete;

    bool running() const { return !address_.empty(); }
    // The value for SPEECHD_ADDRESS.
    const std::string& address() const { return address_; }
    pid_t pid() const { return pid_; }

    std::string why;

private:
    static int& count() {
        static int n = 0;
        return n;
    }

    std::filesystem::path dir_;
    std::string address_;
    pid_t pid_ = -1;
};
