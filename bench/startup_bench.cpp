// Start-up time: from starting the process to the first text the program
// speaks, against a Qt program that only opens one window, both measured in
// the same run under the offscreen platform.
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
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

// Seconds from starting the program until the watched file has content; negative on failure.
double timeUntil(const fs::path& program, const std::map<std::string, std::string>& overrides,
                 const fs::path& watched) {
    std::error_code ec;
    fs::remove(watched, ec);

    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (const auto eq = entry.find('='); eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    env.erase("DISPLAY");
    env.erase("WAYLAND_DISPLAY");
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
        return -1;

    double seconds = -1;
    while (Clock::now() - start < std::chrono::seconds(30)) {
        if (hasContent(watched)) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return -1; // ended without getting there
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return seconds;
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
