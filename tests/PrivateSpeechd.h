#pragma once

#include "ChildProcess.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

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
        child_.emplace(args, own, std::vector<std::string>{}, (dir_ / "logs" / "stdout.txt").string());
        if (!child_->started()) {
            why = "speech-dispatcher could not be started";
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(socket)) {
            if (child_->ended()) {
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
        child_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    PrivateSpeechd(const PrivateSpeechd&) = delete;
    PrivateSpeechd& operator=(const PrivateSpeechd&) = delete;

    bool running() const { return !address_.empty(); }
    // The value for SPEECHD_ADDRESS.
    const std::string& address() const { return address_; }
    pid_t pid() const { return child_ ? child_->pid() : -1; }

    std::string why;

private:
    static int& count() {
        static int n = 0;
        return n;
    }

    std::filesystem::path dir_;
    std::string address_;
    std::optional<ChildProcess> child_;
};
