// Start-up time: from starting the process to the first text the program
// speaks, against a Qt program that only opens one window, both measured in
// the same run. Once with recorded speech under the offscreen platform; once
// as a user meets it, on an X server with a window manager and a real
// speech-dispatcher (and espeak-ng) of the benchmark's own, where the first
// text counts when the whole of it has reached the server, and the peak memory
// of each program is read at that moment.
#include "../tests/ChildProcess.h"
#include "../tests/PrivateSpeechd.h"
#include "../tests/PrivateXvfb.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path buildDir() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "tarvelo-startup-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

bool hasContent(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && st.st_size > 0;
}

// The peak resident memory of a process so far, in KiB; 0 when unknown.
long peakKiB(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib;
}

struct Arrival {
    double seconds = -1; // negative on failure
    long peakKiB = 0;    // at the moment of arrival
};

// The process being timed; the relay stops it the moment its first text is through.
std::atomic<pid_t> timedProcess{0};

// How long from starting the program until `arrived` names the moment it got
// there (checked every half millisecond), and its peak memory then. The
// program starts with the overrides, minus the keys in `unset`; without a
// display unless the overrides name one.
Arrival arrival(const fs::path& program, const std::map<std::string, std::string>& overrides,
                std::initializer_list<const char*> unset,
                const std::function<std::optional<Clock::time_point>()>& arrived) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (const auto eq = entry.find('='); eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    env.erase("DISPLAY");
    env.erase("WAYLAND_DISPLAY");
    for (const char* key : unset)
        env.erase(key);
    for (const auto& [k, v] : overrides)
        env[k] = v;
    std::vector<std::string> entries;
    for (const auto& [k, v] : env)
        entries.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const auto start = Clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return {};
    timedProcess = pid;

    Arrival result;
    while (Clock::now() - start < std::chrono::seconds(30)) {
        if (const auto at = arrived()) {
            result.seconds = std::chrono::duration<double>(*at - start).count();
            result.peakKiB = peakKiB(pid);
            break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            timedProcess = 0;
            return {}; // ended without getting there
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    timedProcess = 0;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return result;
}

// Until the watched file has content.
Arrival arrivalAtFile(const fs::path& program, const std::map<std::string, std::string>& overrides,
                      const fs::path& watched) {
    std::error_code ec;
    fs::remove(watched, ec);
    return arrival(program, overrides, {}, [&]() -> std::optional<Clock::time_point> {
        if (hasContent(watched))
            return Clock::now();
        return std::nullopt;
    });
}

// Seconds until the watched file has content; negative on failure.
double timeUntil(const fs::path& program, const std::map<std::string, std::string>& overrides,
                 const fs::path& watched) {
    return arrivalAtFile(program, overrides, watched).seconds;
}

// Sits between the program and the speech server on a socket of its own and
// passes every byte on, noting when the first whole text (SPEAK, its lines and
// the closing dot) has gone through to the server.
class SpeechRelay {
public:
    SpeechRelay(const std::string& server, const std::string& socketPath)
        : server_(server)
        , path_(socketPath) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
        ::unlink(path_.c_str());
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0) {
            ::close(listener_);
            listener_ = -1;
            return;
        }
        thread_ = std::thread([this] { run(); });
    }
    ~SpeechRelay() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
        ::unlink(path_.c_str());
    }
    SpeechRelay(const SpeechRelay&) = delete;
    SpeechRelay& operator=(const SpeechRelay&) = delete;

    bool ready() const { return listener_ >= 0; }
    std::string address() const { return "unix_socket:" + path_; }
    void reset() {
        std::lock_guard lock(mutex_);
        firstText_.reset();
    }
    std::optional<Clock::time_point> firstText() const {
        std::lock_guard lock(mutex_);
        return firstText_;
    }

private:
    struct Pair {
        int client;
        int server;
        std::string seen; // what the client sent, while looking for its first text
    };

    static int connectTo(const std::string& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    void look(Pair& p, const char* data, std::size_t n) {
        if (firstText())
            return;
        // Commands are not case-sensitive (the speech library writes "speak").
        for (std::size_t i = 0; i < n; ++i)
            p.seen += static_cast<char>(std::toupper(static_cast<unsigned char>(data[i])));
        const auto speak = p.seen.find("SPEAK\r\n");
        if (speak != std::string::npos && p.seen.find("\r\n.\r\n", speak) != std::string::npos) {
            std::lock_guard lock(mutex_);
            if (!firstText_) {
                firstText_ = Clock::now();
                // Held where it is, so its memory is read as it was at the first word.
                if (const pid_t pid = timedProcess; pid > 0)
                    kill(pid, SIGSTOP);
            }
        }
        if (p.seen.size() > 65536)
            p.seen.erase(0, p.seen.size() - 16);
    }

    void run() {
        const std::string serverPath = server_.substr(server_.find(':') + 1);
        std::vector<Pair> pairs;
        char buffer[65536];
        while (!stop_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (const auto& p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            // Only the pairs that were polled are read; one accepted now waits for the next round.
            const std::size_t polled = pairs.size();
            if (fds[0].revents & POLLIN) {
                const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = client >= 0 ? connectTo(serverPath) : -1;
                if (server >= 0)
                    pairs.push_back({client, server, {}});
                else if (client >= 0)
                    ::close(client);
            }
            std::vector<bool> closed(pairs.size(), false);
            for (std::size_t i = 0; i < polled; ++i) {
                for (int side = 0; side < 2; ++side) {
                    const pollfd& f = fds[1 + 2 * i + static_cast<std::size_t>(side)];
                    if (!(f.revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    const ssize_t n = ::read(f.fd, buffer, sizeof buffer);
                    if (n <= 0) {
                        closed[i] = true;
                        continue;
                    }
                    const int to = side == 0 ? pairs[i].server : pairs[i].client;
                    // The whole text is at the server once it is written there.
                    for (ssize_t done = 0; done < n;) {
                        const ssize_t w =
                            ::send(to, buffer + done, static_cast<std::size_t>(n - done), MSG_NOSIGNAL);
                        if (w <= 0)
                            break;
                        done += w;
                    }
                    if (side == 0)
                        look(pairs[i], buffer, static_cast<std::size_t>(n));
                }
            }
            for (std::size_t i = pairs.size(); i-- > 0;)
                if (closed[i]) {
                    ::close(pairs[i].client);
                    ::close(pairs[i].server);
                    pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
                }
        }
        for (const auto& p : pairs) {
            ::close(p.client);
            ::close(p.server);
        }
    }

    std::string server_;
    std::string path_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::optional<Clock::time_point> firstText_;
};

// Until the relay saw the program's first text.
Arrival arrivalAtText(const fs::path& program, const std::map<std::string, std::string>& overrides,
                      SpeechRelay& relay) {
    relay.reset();
    return arrival(program, overrides, {"TARVELO_SPEECH"}, [&] { return relay.firstText(); });
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_StartupToFirstTextAtASpeechServer(benchmark::State& state) {
    const fs::path tarvelo = buildDir() / "tarvelo";
    const fs::path minimal = buildDir() / "minimal_window";
    if (!fs::exists(tarvelo) || !fs::exists(minimal)) {
        state.SkipWithError("tarvelo and minimal_window must be built beside the benchmark");
        return;
    }
    PrivateSpeechd server;
    if (!server.running()) {
        state.SkipWithError(("no speech server: " + server.why).c_str());
        return;
    }
    SpeechRelay relay(server.address(), "/tmp/tarvelo-relay-" + std::to_string(getpid()) + ".sock");
    if (!relay.ready()) {
        state.SkipWithError("the relay socket could not be made");
        return;
    }
    PrivateXvfb x("1280x1024x24");
    if (!x.running()) {
        state.SkipWithError("no X server (Xvfb)");
        return;
    }
    Scratch scratch;
    const fs::path home = scratch.path / "home";
    fs::create_directories(home);
    // Windows are placed and activated by a window manager, as on a desktop.
    ChildProcess windowManager(
        {"openbox", "--sm-disable"},
        {"DISPLAY=" + x.display(), "HOME=" + home.string(), "XDG_CONFIG_HOME=" + home.string()}, {},
        (scratch.path / "openbox.log").string());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const fs::path data = scratch.path / "data";
    const fs::path runtime = scratch.path / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const fs::path signal = scratch.path / "shown";
    const std::map<std::string, std::string> common{{"QT_QPA_PLATFORM", "xcb"},
                                                    {"DISPLAY", x.display()},
                                                    {"XDG_RUNTIME_DIR", runtime.string()},
                                                    {"XDG_CONFIG_HOME", (scratch.path / "config").string()}};
    auto app = common;
    app.insert({{"SDL_AUDIODRIVER", "dummy"},
                {"TARVELO_SCREEN_READER", "0"},
                {"TARVELO_DATA_DIR", data.string()},
                {"SPEECHD_ADDRESS", relay.address()},
                // Never the user's own server: only the benchmark's answers.
                {"SPEECHD_CMD", "/nonexistent/tarvelo-bench/speech-dispatcher"}});
    auto baseline = common;
    baseline["TARVELO_BENCH_SIGNAL"] = signal.string();

    // One untimed start of each fills the disk cache.
    arrivalAtText(tarvelo, app, relay);
    arrivalAtFile(minimal, baseline, signal);

    std::vector<double> appTimes, baseTimes, appPeaks, basePeaks;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(data / ".running", ec);
        const Arrival a = arrivalAtText(tarvelo, app, relay);
        const Arrival b = arrivalAtFile(minimal, baseline, signal);
        if (a.seconds < 0 || b.seconds < 0) {
            state.SkipWithError(a.seconds < 0 ? "Tarvelo did not get to its first text"
                                              : "the minimal window did not get to its first text");
            return;
        }
        appTimes.push_back(a.seconds);
        baseTimes.push_back(b.seconds);
        appPeaks.push_back(static_cast<double>(a.peakKiB));
        basePeaks.push_back(static_cast<double>(b.peakKiB));
        state.SetIterationTime(a.seconds);
    }
    state.counters["tarvelo_median_ms"] = median(appTimes) * 1000.0;
    state.counters["minimal_window_median_ms"] = median(baseTimes) * 1000.0;
    state.counters["ratio"] = median(appTimes) / median(baseTimes);
    state.counters["tarvelo_peak_MiB"] = median(appPeaks) / 1024.0;
    state.counters["minimal_window_peak_MiB"] = median(basePeaks) / 1024.0;
    state.counters["memory_ratio"] = median(appPeaks) / median(basePeaks);
    std::printf(
        "first text at a speech server, X server with a window manager: %.2fx the minimal window's time "
        "(goal 1.5x or less), %.2fx its peak memory (goal 1.6x or less)\n",
        median(appTimes) / median(baseTimes), median(appPeaks) / median(basePeaks));
}

void BM_StartupToFirstSpeech(benchmark::State& state) {
    const fs::path tarvelo = buildDir() / "tarvelo";
    const fs::path minimal = buildDir() / "minimal_window";
    if (!fs::exists(tarvelo) || !fs::exists(minimal)) {
        state.SkipWithError("tarvelo and minimal_window must be built beside the benchmark");
        return;
    }
    Scratch scratch;
    const fs::path data = scratch.path / "data";
    const fs::path runtime = scratch.path / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const fs::path speechLog = scratch.path / "speech.log";
    const fs::path signal = scratch.path / "shown";
    const std::map<std::string, std::string> common{{"QT_QPA_PLATFORM", "offscreen"},
                                                    {"XDG_RUNTIME_DIR", runtime.string()},
                                                    {"XDG_CONFIG_HOME", (scratch.path / "config").string()}};
    auto app = common;
    app.insert({{"SDL_AUDIODRIVER", "dummy"},
                {"TARVELO_SPEECH", "record"},
                {"TARVELO_SPEECH_LOG", speechLog.string()},
                {"TARVELO_SCREEN_READER", "0"},
                {"TARVELO_DATA_DIR", data.string()}});
    auto baseline = common;
    baseline["TARVELO_BENCH_SIGNAL"] = signal.string();

    // One untimed start of each fills the disk cache and writes nothing that later starts depend on.
    timeUntil(tarvelo, app, speechLog);
    timeUntil(minimal, baseline, signal);

    double appTotal = 0;
    double baseTotal = 0;
    for (auto _ : state) {
        // Every start is a clean start: the marker of the killed run would add a crash notice.
        std::error_code ec;
        fs::remove(data / ".running", ec);
        const double a = timeUntil(tarvelo, app, speechLog);
        const double b = timeUntil(minimal, baseline, signal);
        if (a < 0 || b < 0) {
            state.SkipWithError("a program did not get to its first text");
            return;
        }
        appTotal += a;
        baseTotal += b;
        state.SetIterationTime(a);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["tarvelo_ms"] = appTotal / n * 1000.0;
    state.counters["minimal_window_ms"] = baseTotal / n * 1000.0;
    state.counters["ratio"] = appTotal / baseTotal;
}

} // namespace

BENCHMARK(BM_StartupToFirstSpeech)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToFirstTextAtASpeechServer)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
