#include "update/Feedback.h"

#include "data/C.h"
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "data/Settings.h"
#include "data/Unicode.h"
#include "platform/Dispatch.h"
#include "platform/Http.h"
#include "platform/KernelRelease.h"
#include "speech/Speaker.h"
#include "update/AppUpdate.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <vector>

namespace Feedback {

namespace {

using nlohmann::json;

std::string path(std::string_view name) {
    return Paths::file(name);
}

std::mutex& lookLock() {
    static std::mutex m;
    return m;
}

std::function<Look()>& lookSource() {
    static std::function<Look()> source;
    return source;
}

Look currentLook() {
    std::function<Look()> source;
    {
        std::lock_guard g(lookLock());
        source = lookSource();
    }
    if (source)
        return source();
    const Settings& s = Speaker::shared().settings();
    return {s.colorScheme, s.colorScheme == Settings::highContrastScheme, s.animations};
}

// "2026-05-04T09:08:07.123Z"
std::string utcStamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
    return text;
}

std::string asText(const json* value) {
    if (!value)
        return {};
    if (value->is_string())
        return value->get<std::string>();
    return value->dump();
}

// --- The queue file ------------------------------------------------------------------
// Every read-modify-write of the file holds this lock, so an append from the
// main thread and a removal from a flush never interleave.
std::mutex& queueLock() {
    static std::mutex m;
    return m;
}

// Records delivered in this run; a submitter compares it before and after.
std::atomic<long>& delivered() {
    static std::atomic<long> n{0};
    return n;
}

struct Loaded {
    json records = json::array();
    bool writable = true;
};

// The sentence of the last load that met a problem, until someone says it. Guarded by queueLock().
std::optional<std::string>& problem() {
    static std::optional<std::string> sentence;
    return sentence;
}

// Caller holds queueLock().
Loaded load() {
    const std::string file = path(queueFile);
    LoadResult result = SafeJSON::load(file);
    Loaded out;
    out.writable = result.canSave;
    if (result.error)
        problem() = result.error;
    if (!result.value)
        return out;
    if (SafeJSON::arrayOfObjects(&*result.value)) {
        out.records = std::move(*result.value);
        return out;
    }
    // Valid JSON of another shape: kept aside, not overwritten by the next record.
    const auto copy = SafeJSON::moveAside(file);
    if (!copy)
        out.writable = false;
    problem() =
        std::string(queueFile) + " was not a list of messages and was not used." +
        (copy ? " A copy was saved as " + std::filesystem::path(*copy).filename().string() + "." : "");
    return out;
}

std::optional<std::string> takeProblem() {
    std::lock_guard g(queueLock());
    return std::exchange(problem(), std::nullopt);
}

bool save(const json& records) {
    return SafeJSON::save(records, path(queueFile)).ok;
}

// Appends under the lock; before, when given, is the count of records
// delivered up to that moment.
bool append(const json& rec, long* before) {
    std::lock_guard g(queueLock());
    if (before)
        *before = delivered();
    Loaded q = load();
    // A file we could not read is never replaced by one holding only this record.
    if (!q.writable)
        return false;
    q.records.push_back(rec);
    return save(q.records);
}

// Takes the first copy of a sent record out of the file as it is now.
// False when the file could not be rewritten.
bool remove(const json& sent) {
    std::lock_guard g(queueLock());
    Loaded q = load();
    for (auto it = q.records.begin(); it != q.records.end(); ++it)
        if (*it == sent) {
            q.records.erase(it);
            ++delivered();
            return q.writable && save(q.records);
        }
    return true;
}

std::optional<json> head(int* count) {
    std::lock_guard g(queueLock());
    Loaded q = load();
    if (count)
        *count = static_cast<int>(q.records.size());
    if (q.records.empty())
        return std::nullopt;
    return q.records.front();
}

int queuedCount() {
    int n = 0;
    head(&n);
    return n;
}

bool post(const json& record) {
    const std::string url = endpoint();
    if (url.empty())
        return false;
    std::string body;
    try {
        body = record.dump();
    } catch (const json::exception&) {
        return false;
    }
    Http::Request request;
    request.url = url;
    request.method = "POST";
    request.body = std::move(body);
    request.timeout = requestTimeout;
    // Only the status says whether the host took the record: a long answer is
    // read and dropped, not taken for a failure (the record would go again at
    // every launch). The message and install id never leave for another host.
    request.discardBody = true;
    request.sameHostRedirectsOnly = true;
    request.headers = {{"Content-Type", "application/json"},
                       {"User-Agent", "Tarvelo/" + std::string(C::appVersion)}};
    const Http::Response response = Http::perform(request);
    return response.error == Http::Error::none && response.status >= 200 && response.status <= 299;
}

std::atomic<bool> stopped{false};

// One flush at a time, whoever asks.
std::mutex& flushGate() {
    static std::mutex m;
    return m;
}

// Background flushes: while one runs, another request only asks it to go
// round once more, so no worker waits idle for the gate and a record queued
// during a slow flush is still sent by it, once.
struct Waiter {
    long deliveredBefore = 0;
    std::function<void(Submitted)> completion;
    std::optional<std::string> problem;
};

struct Background {
    std::mutex lock;
    bool running = false;
    bool again = false;
    std::vector<Waiter> waiters;
};

Background& background() {
    static Background b;
    return b;
}

void runFlushes() {
    Background& b = background();
    for (;;) {
        {
            std::lock_guard g(b.lock);
            b.again = false;
        }
        flush();
        std::vector<Waiter> done;
        {
            std::lock_guard g(b.lock);
            if (b.again)
                continue;
            b.running = false;
            done.swap(b.waiters);
        }
        const int left = queuedCount();
        for (auto& waiter : done) {
            Submitted outcome;
            outcome.sent = static_cast<int>(delivered() - waiter.deliveredBefore);
            outcome.queued = left;
            outcome.problem = std::move(waiter.problem);
            Dispatch::toMain([outcome, completion = std::move(waiter.completion)] {
                if (completion)
                    completion(outcome);
            });
        }
        // A queue file met in a state of its own (unreadable, damaged, far too
        // large) is told once, also when no one is sending.
        if (auto sentence = takeProblem())
            Dispatch::toMain([sentence = *sentence] { Speaker::shared().announce(sentence, false); });
        return;
    }
}

void requestFlush(std::optional<Waiter> waiter) {
    Background& b = background();
    {
        std::lock_guard g(b.lock);
        if (waiter)
            b.waiters.push_back(std::move(*waiter));
        if (b.running) {
            b.again = true;
            return;
        }
        b.running = true;
    }
    Dispatch::toGlobal(runFlushes);
}

} // namespace

void useLook(std::function<Look()> source) {
    std::lock_guard g(lookLock());
    lookSource() = std::move(source);
}

std::string installID() {
    const std::string file = path(installFile);
    const LoadResult loaded = SafeJSON::load(file);
    if (loaded.value)
        if (auto id = SafeJSON::asString(SafeJSON::member(*loaded.value, "id")); id && !id->empty())
            return *id;
    unsigned char bytes[4] = {};
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    char id[9];
    std::snprintf(id, sizeof id, "%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3]);
    // A file that cannot be written only means a fresh identifier next time.
    if (loaded.canSave)
        SafeJSON::save(json{{"id", id}}, file);
    return id;
}

std::string platformLine() {
    return "Linux " + platform::kernelRelease(3);
}

json diagnostics() {
    const Settings& s = Speaker::shared().settings();
    const Look look = currentLook();
    return json{
        {"product", std::string(C::productName)},
        {"version", std::string(C::appVersion)},
        {"platform", platformLine()},
        {"speech_output", Speaker::shared().outputLabel()},
        {"speech_rate", s.speechRate},
        {"speech_pitch", s.speechPitch},
        {"font_size", s.fontSize},
        {"color_scheme", look.schemeKey},
        {"high_contrast", look.highContrast},
        {"animations", look.animations},
    };
}

json build(std::string_view type, std::string_view message) {
    std::string label(type);
    for (const auto& [key, text] : types)
        if (key == type) {
            label = text;
            break;
        }
    json record = json::object();
    record["type"] = std::string(type);
    record["type_label"] = label;
    record["message"] = Unicode::trimWhitespace(message);
    record["install"] = installID();
    record["written_at"] = utcStamp();
    record["diagnostics"] = diagnostics();
    return record;
}

std::string readBack(const json& record) {
    static const json empty = json::object();
    const json* found = SafeJSON::member(record, "diagnostics");
    const json& d = found && found->is_object() ? *found : empty;
    std::string kind = SafeJSON::asString(SafeJSON::member(record, "type_label")).value_or("");
    kind = Unicode::lower(kind.substr(0, kind.find(" - ")));
    const std::string message = SafeJSON::asString(SafeJSON::member(record, "message")).value_or("");
    return "Send this " + kind + "? " + message + " Also attached: version " + std::string(C::appVersion) +
           ", " + asText(SafeJSON::member(d, "platform")) + ", speech output " +
           asText(SafeJSON::member(d, "speech_output")) + ", colour scheme " +
           asText(SafeJSON::member(d, "color_scheme")) +
           ". No journal entries, scores or lookups are included. Your report is numbered when it arrives, "
           "so it can be answered without knowing who you are.";
}

bool record(const json& rec) {
    return append(rec, nullptr);
}

json queue() {
    std::lock_guard g(queueLock());
    return load().records;
}

Counts flush() {
    std::lock_guard gate(flushGate());
    Counts counts;
    for (;;) {
        int waiting = 0;
        const auto next = head(&waiting);
        counts.queued = waiting;
        if (!next || stopped || !post(*next))
            break;
        ++counts.sent;
        // The file is read again for the removal: records added meanwhile stay.
        // When it cannot be rewritten the flush stops, or the same record
        // would be posted again at once.
        if (!remove(*next)) {
            counts.queued = queuedCount();
            break;
        }
    }
    return counts;
}

void stopSending() {
    stopped = true;
}

void flushInBackground() {
    // Only a look at the file on this thread: reading it is the worker's.
    struct stat st {};
    const std::string file = path(queueFile);
    if (::lstat(file.c_str(), &st) != 0 || (S_ISREG(st.st_mode) && st.st_size <= 2))
        return; // no file, or "[]"
    requestFlush(std::nullopt);
}

void submit(std::string_view type, std::string_view message, std::function<void(Submitted)> completion) {
    const json rec = build(type, message);
    long before = 0;
    const bool stored = append(rec, &before);
    std::optional<std::string> problem = takeProblem();
    if (stored) {
        requestFlush(Waiter{before, std::move(completion), std::move(problem)});
        return;
    }
    // Not even on this computer: one direct try, and the user hears how it went.
    Dispatch::toGlobal([rec, completion = std::move(completion), problem = std::move(problem)] {
        Submitted outcome;
        outcome.stored = false;
        outcome.problem = problem;
        outcome.sent = post(rec) ? 1 : 0;
        outcome.queued = queuedCount();
        Dispatch::toMain([outcome, completion] {
            if (completion)
                completion(outcome);
        });
    });
}

std::string endpoint() {
    if (C::testBuild)
        if (const char* url = std::getenv("TARVELO_TEST_FEEDBACK_URL"); url && *url)
            return AppUpdate::isAllowedAddress(url) ? std::string(url) : std::string();
    return C::feedbackURL();
}

} // namespace Feedback
