/*
 * Keeps a marker file while the program runs and appends notes, exceptions and stacks to the crash
 * log. At launch an old marker is noticed and noted first, then replaced, and only then are the
 * terminate and signal handlers installed. Uncaught exceptions arrive through the terminate
 * handler, caught ones through the recording function, and both end in the same append. The
 * marker's modification time also decides which core dumps count, so it must not be rewritten
 * before the old run has been noted.
 */
#include "data/CrashLog.h"

#include "data/C.h"
#include "data/Dates.h"
#include "data/Paths.h"
#include "platform/Dispatch.h"
#include "platform/PlatformWords.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace CrashLog {

namespace fs = std::filesystem;

// Shared with the signal handler (CrashLogSignals.cpp).
void installSignalHandlers(const std::string& logPath);
void markRecorded();

namespace {

// More records than this in one run is one fault repeating, not news.
constexpr int recordLimit = 20;
// Atomic because exceptions may be recorded from several threads at once.
std::atomic<int> recordsThisRun{0};

// Guards the report folder; hold it for every use of the reference that reportFolder() returns.
std::mutex& folderLock() {
    static std::mutex m;
    return m;
}

std::string& reportFolder() {
    static std::string folder = "/var/lib/systemd/coredump";
    return folder;
}

// Best effort: the log is only ever appended to, in one write, so two
// threads' records never mix.
void append(const std::string& record) {
    // O_APPEND places each write at the current end of the file, and mode 0600 lets only the user
    // read a newly created log.
    const std::string path = Paths::file(Paths::crashLog);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // A short write goes on from the first unwritten byte and an interrupted one is retried. Any
    // other error drops the rest of the record, since there is nowhere left to report it.
    std::size_t done = 0;
    while (done < record.size()) {
        const ssize_t n = ::write(fd, record.data() + done, record.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

std::string header() {
    return "\n===== " + Dates::localStamp() + " =====\n";
}

// Has to run while the old marker is still in place, because newestReport() takes its time limit
// from that file.
void appendNote() {
    std::string note = header() + "Tarvelo did not close cleanly last time.";
    if (const auto report = newestReport())
        note += " systemd-coredump report: " + *report;
    append(note + "\n");
}

// "support@tarvelo.org" -> "support at tarvelo dot org", so speech reads it as an address.
std::string spokenAddress(std::string_view address) {
    std::string out;
    for (char c : address) {
        if (c == '@')
            out += " at ";
        else if (c == '.')
            out += " dot ";
        else
            out += c;
    }
    return out;
}

// The names a dump of this program is filed under: systemd-coredump uses the
// process name, the executable's first fifteen bytes.
std::vector<std::string> programNames() {
    // The process name may repeat an entry here; that does no harm, as the names only serve as
    // alternatives when matching.
    std::vector<std::string> names{std::string(C::appName), "tarvelo"};
    std::ifstream in("/proc/self/comm");
    std::string comm;
    if (std::getline(in, comm) && !comm.empty())
        names.push_back(comm);
    return names;
}

// Calls itself until the stack runs out; the frame it writes keeps the
// compiler from turning it into a loop.
[[gnu::noinline]] int overflow(int depth) {
    volatile char frame[512];
    frame[depth % sizeof frame] = static_cast<char>(depth);
    // Stops before depth + 1 would overflow the int, which is undefined.
    if (depth == std::numeric_limits<int>::max())
        return frame[0];
    // Reading the frame after the call returns means the call is not the last step, so each level
    // has to keep its own frame.
    return overflow(depth + 1) + frame[depth % sizeof frame];
}

void onTerminate() {
    // Written once, whatever follows: abort() raises SIGABRT, which would add a second note.
    markRecorded();
    // An uncaught exception is still current here and can be rethrown to learn its type and
    // message. A direct call to std::terminate has none, so a fixed text stands in, with this
    // handler's own frame left off the stack.
    if (std::current_exception())
        recordCurrentException();
    else
        appendException("std::terminate", "called with no exception in flight", stack(1));
    std::abort();
}

} // namespace

std::string marker() {
    return Paths::file(Paths::runningMarker);
}

bool startRun() {
    try {
        Paths::ensureDataDir();
    } catch (const std::exception&) {
        // Without a folder there is no marker; nothing is said.
    }
    std::error_code ec;
    // An error while checking counts as no marker, so the run before is taken as clean.
    const bool unclean = fs::exists(marker(), ec);
    if (unclean)
        appendNote();
    {
        // Truncating gives the marker a fresh modification time, the start of this run, against
        // which the next launch compares core dumps. If the file cannot be opened, the write does
        // nothing and raises no error.
        std::ofstream out(marker(), std::ios::binary | std::ios::trunc);
        out << Dates::localStamp();
    }
    std::set_terminate(onTerminate);
    installSignalHandlers(Paths::file(Paths::crashLog));
    armTestCrash();
    return unclean;
}

void cleanExit() {
    std::error_code ec;
    fs::remove(marker(), ec);
}

std::string notice() {
    return "Tarvelo closed unexpectedly last time. Details were saved to crash dot log in your Tarvelo "
           "folder, "
           "which " +
           std::string(PlatformWords::showDataFolderTitle) + " in the File menu opens. Please email it to " +
           spokenAddress(C::supportEmail) + ".";
}

void useReportFolder(std::string folder) {
    std::lock_guard g(folderLock());
    reportFolder() = std::move(folder);
}

std::optional<std::string> newestReport() {
    std::string folder;
    {
        // Copied under the lock, so the slow walk through the directory runs without holding it.
        std::lock_guard g(folderLock());
        folder = reportFolder();
    }
    std::error_code ec;
    // Only a dump of the run that did not end: the old marker is as old as that run.
    std::optional<fs::file_time_type> since;
    // Without a readable marker there is no time limit, and any matching dump may be chosen.
    if (const auto t = fs::last_write_time(marker(), ec); !ec)
        since = t;
    std::vector<std::string> prefixes;
    const std::string uid = std::to_string(::getuid());
    // User 1000 gives "core.tarvelo.1000.". The final dot matters: without it, user 100 would also
    // match the dumps of user 1000.
    for (const auto& name : programNames())
        prefixes.push_back("core." + name + "." + uid + ".");

    std::optional<std::string> best;
    fs::file_time_type bestTime{};
    // A missing or unreadable folder sets ec, so the loop is never entered and the result is
    // empty. An error while advancing ends the walk but keeps the best match so far.
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        bool ours = false;
        for (const auto& prefix : prefixes)
            ours = ours || name.rfind(prefix, 0) == 0;
        if (!ours)
            continue;
        std::error_code timeError;
        const auto modified = fs::last_write_time(it->path(), timeError);
        // A dump can vanish during the walk, so one whose time cannot be read is passed over. One
        // exactly as old as the marker still counts.
        if (timeError || (since && modified < *since))
            continue;
        if (!best || modified > bestTime) {
            best = it->path().string();
            bestTime = modified;
        }
    }
    return best;
}

void appendException(const std::string& type, const std::string& message,
                     const std::vector<std::string>& frames) {
    // Joined into one string first, so that append() can hand the whole record over at once.
    std::string record = header() + type + ": " + message + "\n";
    for (const auto& frame : frames)
        record += frame + "\n";
    append(record);
}

bool recordCurrentException(const std::string& where) {
    // fetch_add returns the count before this call: the first twenty calls see 0 to 19 and go on,
    // the twenty-first sees 20 and is refused.
    if (recordsThisRun.fetch_add(1) >= recordLimit)
        return false;
    std::string type = "unknown exception";
    // This also names thrown values that are not std::exception: for a thrown int the record says
    // "int" with an empty message.
    if (const std::type_info* info = abi::__cxa_current_exception_type())
        type = demangle(info->name());
    std::string message;
    try {
        // Rethrows the current exception just to reach its message. With none in flight a bare
        // throw calls std::terminate, so callers must be handling one.
        throw;
    } catch (const std::exception& e) {
        type = demangle(typeid(e).name());
        message = e.what();
    } catch (...) {
    }
    std::vector<std::string> frames;
    if (!where.empty())
        frames.push_back(where);
    for (auto& frame : stack(1))
        frames.push_back(std::move(frame));
    appendException(type, message, frames);
    return true;
}

std::string demangle(const char* name) {
    if (!name)
        return {};
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free, not
    // delete.
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

std::vector<std::string> stack(int skip) {
    // At most 64 addresses are captured; in a deeper stack the outermost callers are cut off.
    void* addresses[64];
    const int count = ::backtrace(addresses, 64);
    std::vector<std::string> frames;
    // Index 0 is this function itself. With skip 1 the loop starts at index 2, leaving out the
    // caller too, and that frame is printed as number 0.
    for (int i = skip + 1; i < count; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%-3d %p ", i - skip - 1, addresses[i]);
        std::string frame = line;
        Dl_info info{};
        if (::dladdr(addresses[i], &info) && info.dli_fname) {
            frame += fs::path(info.dli_fname).filename().string();
            // With a known symbol the offset is decimal and counts from its start. Otherwise it is
            // hexadecimal from where the module was loaded, which stays comparable between runs
            // although the addresses move.
            if (info.dli_sname) {
                char offset[32];
                std::snprintf(offset, sizeof offset, " + %zu",
                              static_cast<std::size_t>(static_cast<char*>(addresses[i]) -
                                                       static_cast<char*>(info.dli_saddr)));
                frame += " " + demangle(info.dli_sname) + offset;
            } else if (info.dli_fbase) {
                char offset[40];
                std::snprintf(offset, sizeof offset, " + 0x%zx",
                              static_cast<std::size_t>(static_cast<char*>(addresses[i]) -
                                                       static_cast<char*>(info.dli_fbase)));
                frame += offset;
            }
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

void armTestCrash() {
    if (!C::testBuild)
        return;
    const char* how = std::getenv("TARVELO_TEST_CRASH");
    if (!how || !*how)
        return;
    // Copied, because the lambda runs after this function has returned.
    const std::string kind = how;
    // Once the program is up: the first turn of the main queue.
    Dispatch::toMain([kind] {
        if (kind == "event")
            throw std::runtime_error("a failure thrown on purpose from an event handler");
        // Nothing on that thread catches the exception, so it ends in onTerminate(). Detaching
        // matters: destroying a joinable std::thread would itself call std::terminate on the main
        // thread.
        if (kind == "thread")
            std::thread([] {
                throw std::logic_error("a failure thrown on purpose on a worker thread");
            }).detach();
        if (kind == "segv")
            std::raise(SIGSEGV);
        // A stack overflow away from the main thread: on a worker of the pool and on a thread of its own.
        if (kind == "overflow-pool")
            Dispatch::toGlobal([] { overflow(0); });
        if (kind == "overflow-thread")
            std::thread([] { overflow(0); }).detach();
    });
}

} // namespace CrashLog
