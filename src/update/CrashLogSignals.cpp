// The fatal-signal note. Everything the handler does is async-signal-safe:
// no allocation, no stdio, no locks; the log's path and the time zone offset
// are worked out beforehand, and the time is formatted by hand.
#include "data/CrashLog.h"
#include "platform/ThreadSignalStack.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace CrashLog {

void installSignalHandlers(const std::string& logPath);
void markRecorded();

namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

char logPath[PATH_MAX] = {};
// Seconds east of UTC when the handlers were installed.
std::atomic<long> zoneOffset{0};
// A crash is noted once: an exception record already written, or a first signal.
std::atomic<bool> recorded{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<long>::is_always_lock_free);

const char* describe(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "a segmentation fault (SIGSEGV)";
    case SIGABRT:
        return "an abort (SIGABRT)";
    case SIGBUS:
        return "a bus error (SIGBUS)";
    case SIGFPE:
        return "an arithmetic error (SIGFPE)";
    case SIGILL:
        return "an illegal instruction (SIGILL)";
    default:
        return "a fatal signal";
    }
}

struct Writer {
    char* out;
    std::size_t size;
    std::size_t used = 0;

    void text(const char* s) {
        while (*s && used + 1 < size)
            out[used++] = *s++;
    }
    // A number with at least `width` digits.
    void number(long long value, int width) {
        char digits[24];
        int n = 0;
        if (value < 0)
            value = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 && n < 20);
        while (n < width && n < 20)
            digits[n++] = '0';
        while (n > 0 && used + 1 < size)
            out[used++] = digits[--n];
    }
};

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civil(long long days, long long& year, int& month, int& day) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2);
}

void onFatalSignal(int signal) {
    const int saved = errno;
    if (!recorded.exchange(true)) {
        char note[256];
        const std::size_t length = signalNote(signal, note, sizeof note);
        const int fd = ::open(logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(fd, note, length);
            ::close(fd);
        }
    }
    errno = saved;
    // The handler was reset on entry: the signal, raised again, ends the
    // process as it would have without us (a core dump included).
    ::raise(signal);
}

} // namespace

void markRecorded() {
    recorded = true;
}

std::size_t signalNote(int signal, char* buffer, std::size_t size) {
    if (!buffer || size == 0)
        return 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long local = static_cast<long long>(now.tv_sec) + zoneOffset.load();
    long long days = local / 86400;
    long long seconds = local % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    long long year = 0;
    int month = 0, day = 0;
    civil(days, year, month, day);

    Writer w{buffer, size};
    w.text("\n===== ");
    w.number(year, 4);
    w.text("-");
    w.number(month, 2);
    w.text("-");
    w.number(day, 2);
    w.text("T");
    w.number(seconds / 3600, 2);
    w.text(":");
    w.number(seconds / 60 % 60, 2);
    w.text(":");
    w.number(seconds % 60, 2);
    w.text(".");
    w.number(now.tv_nsec / 1000, 6);
    w.text(" =====\nTarvelo stopped on ");
    w.text(describe(signal));
    w.text(".\n");
    buffer[w.used] = '\0';
    return w.used;
}

void installSignalHandlers(const std::string& path) {
    std::strncpy(logPath, path.c_str(), sizeof logPath - 1);
    logPath[sizeof logPath - 1] = '\0';
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    if (::localtime_r(&t, &tm))
        zoneOffset = tm.tm_gmtoff;

    // A stack of its own, so a stack overflow can still be noted; every other
    // thread gets one as it starts.
    ThreadSignalStack::ensure();

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int signal : fatalSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace CrashLog
