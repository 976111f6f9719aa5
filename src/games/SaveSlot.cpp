#include "games/SaveSlot.h"

#include "data/SafeJSON.h"
#include "games/SavedGames.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

Clock::time_point deadlineAfter(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Anything at the path, a dangling link included.
bool present(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void removeQuietly(const std::string& path) {
    ::unlink(path.c_str());
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The rename is only durable once the folder's entry is on disk too.
void syncFolder(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    const int fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The first of "<path>.bad-N" (N from first to 99) with nothing there.
std::optional<std::string> freeBadName(const std::string& path, int first) {
    for (int n = first; n <= 99; ++n) {
        std::string candidate = path + ".bad" + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (!present(candidate))
            return candidate;
    }
    return std::nullopt;
}

// Two slots of one game (a finished game's and a new one's) must never write
// one temporary file at the same time.
std::mutex& writeMutex() {
    // Never destroyed, like the registry below.
    static std::mutex* m = new std::mutex;
    return *m;
}

// Every slot with a writer, and how many writers run, for finishAll().
struct Writers {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<std::weak_ptr<SaveSlot>> slots;
    int running = 0;
    bool finished = false;
};

Writers& writers() {
    // Never destroyed: a writer may still be leaving while the process ends.
    static Writers* w = new Writers;
    return *w;
}

} // namespace

SaveSlot::SaveSlot(std::string key_, std::optional<std::string> path_)
    : key(std::move(key_))
    , path(path_ ? std::move(*path_) : SavedGames::path(key)) {}

SaveSlot::~SaveSlot() = default;

bool SaveSlot::exists() const {
    return present(path);
}

// A write cut off by a crash leaves its temporary file behind; the save itself is whole.
void SaveSlot::removeStaleTemporary() const {
    const std::string tmp = path + ".tmp";
    std::lock_guard lock(writeMutex());
    if (present(tmp))
        removeQuietly(tmp);
}

SaveSlot::Loaded SaveSlot::load() {
    if (!present(path)) {
        removeStaleTemporary();
        return {SaveStatus::none, std::nullopt};
    }
    std::string bytes;
    const SafeJSON::Read read = SafeJSON::readFile(path, bytes);
    if (read == SafeJSON::Read::missing) // a link to a file that is gone
        return {SaveStatus::none, std::nullopt};
    if (read == SafeJSON::Read::unreadable) {
        canSave = false;
        return {SaveStatus::unreadable, std::nullopt};
    }
    // A file far larger than any game is kept aside unread, as a damaged one is.
    std::optional<json> parsed;
    if (read == SafeJSON::Read::ok) {
        std::string_view text(bytes);
        if (text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);
        parsed = SafeJSON::parse(text);
        std::string().swap(bytes);
    }
    if (!parsed) {
        if (!SafeJSON::moveAside(path) && present(path))
            canSave = false;
        return {SaveStatus::corrupt, std::nullopt};
    }
    json& value = *parsed;
    if (value.is_object()) {
        const json* format = SafeJSON::member(value, "format");
        if (format && format->is_string() && format->get_ref<const std::string&>() == SavedGames::format &&
            SavedGames::integer(SafeJSON::member(value, "version"), 2)) {
            canSave = false;
            return {SaveStatus::newer, std::nullopt};
        }
    }
    if (SavedGames::validate(value, key)) {
        if (!moveToBad(path))
            canSave = false;
        return {SaveStatus::invalid, std::nullopt};
    }
    removeStaleTemporary();
    return {SaveStatus::ok, std::move(value)};
}

bool SaveSlot::save(json snapshot, bool wait) {
    if (!canSave)
        return false;
    std::int64_t target = 0;
    std::optional<Pending> replaced;
    {
        std::unique_lock lock(mutex_);
        target = ++submitted_;
        replaced = std::exchange(pending_, Pending{target, std::move(snapshot)});
        if (!workerRunning_)
            startWriter();
        cond_.notify_all();
    }
    // A snapshot overtaken before it was written is dropped here, outside the lock.
    replaced.reset();
    if (!wait)
        return true;
    return waitFor(target, SavedGames::flushTimeout);
}

bool SaveSlot::flush(double timeout) {
    std::int64_t target = 0;
    {
        std::lock_guard lock(mutex_);
        target = submitted_;
    }
    return waitFor(target, timeout);
}

bool SaveSlot::waitFor(std::int64_t target, double timeout) {
    const auto deadline = deadlineAfter(timeout);
    std::unique_lock lock(mutex_);
    while (true) {
        if (written_ >= target)
            return lastOK_;
        if (discarded_ >= target)
            return false;
        if (cond_.wait_until(lock, deadline) == std::cv_status::timeout && written_ < target &&
            discarded_ < target)
            return false;
    }
}

void SaveSlot::discard() {
    {
        std::unique_lock lock(mutex_);
        discarded_ = submitted_;
        pending_.reset();
        const auto giveUp = deadlineAfter(SavedGames::flushTimeout);
        while (busy_ && Clock::now() < giveUp)
            cond_.wait_until(lock, std::min(giveUp, deadlineAfter(0.05)));
    }
    if (!canSave)
        return;
    removeQuietly(path);
    removeQuietly(path + ".tmp");
}

// Called with the lock held.
void SaveSlot::startWriter() {
    std::weak_ptr<SaveSlot> weak = weak_from_this();
    Writers& w = writers();
    std::unique_lock registry(w.mutex);
    if (weak.expired() || w.finished) {
        // Not shared, or the program is ending: write here and now instead.
        registry.unlock();
        auto [sequence, snapshot] = std::move(*pending_);
        pending_.reset();
        const bool ok = writeSnapshot(snapshot);
        if (discarded_ < sequence) {
            written_ = sequence;
            lastOK_ = ok;
        }
        return;
    }
    std::erase_if(w.slots, [](const std::weak_ptr<SaveSlot>& s) { return s.expired(); });
    w.slots.push_back(weak);
    try {
        std::thread([weak] {
            // Held from here to the end of the loop; a slot gone before its writer started needs none.
            if (auto self = weak.lock()) {
                // Linux keeps 15 bytes of a thread's name.
                pthread_setname_np(pthread_self(), ("save-" + self->key).substr(0, 15).c_str());
                self->writerLoop();
            }
            Writers& w = writers();
            std::lock_guard registry(w.mutex);
            --w.running;
            w.ended.notify_all();
        }).detach();
        ++w.running;
        workerRunning_ = true;
    } catch (const std::system_error&) {
        // No thread to be had: the snapshot stays pending for the next save to try again.
    }
}

void SaveSlot::writerLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
        auto idleUntil = deadlineAfter(idleSeconds);
        while (!pending_ && !stopWriter_) {
            if (cond_.wait_until(lock, idleUntil) == std::cv_status::timeout && !pending_) {
                workerRunning_ = false;
                return;
            }
            if (!pending_)
                idleUntil = deadlineAfter(idleSeconds);
        }
        if (!pending_) {
            workerRunning_ = false;
            return;
        }
        auto [sequence, snapshot] = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        lock.unlock();

        if (const double delay = writeDelay.load(); delay > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        const bool ok = failWrites.load() ? false : writeSnapshot(snapshot);
        json().swap(snapshot);

        lock.lock();
        busy_ = false;
        if (discarded_ < sequence) {
            written_ = sequence;
            lastOK_ = ok;
        } else {
            // Discarded while it was being written: it must not bring the file back.
            removeQuietly(path);
        }
        cond_.notify_all();
    }
}

bool SaveSlot::writeSnapshot(const json& snapshot) {
    if (!SavedGames::validate(snapshot, key))
        return atomicWrite(snapshot, path);
    // A bad snapshot goes beside the save, never over it. A ".bad" that was
    // there before this slot wrote one may be the user's own game moved aside
    // at load time: it moves on to the next free name first.
    const std::string bad = path + ".bad";
    if (!badKept_) {
        if (present(bad)) {
            auto free = freeBadName(path, 2);
            if (!free || ::rename(bad.c_str(), free->c_str()) != 0)
                return false;
        }
        badKept_ = true;
    }
    removeQuietly(bad);
    atomicWrite(snapshot, bad);
    return false;
}

bool SaveSlot::atomicWrite(const json& object, const std::string& path) {
    const auto text = SafeJSON::serialise(object);
    if (!text)
        return false;
    std::error_code ec;
    if (const fs::path parent = fs::path(path).parent_path(); !parent.empty())
        fs::create_directories(parent, ec);
    const std::string tmp = path + ".tmp";
    std::lock_guard lock(writeMutex());
    // For the user alone, like every file of the data folder; a temporary file
    // left by a crash keeps its old mode through O_TRUNC, so the mode is set here.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    const bool written = writeAll(fd, *text);
    const bool synced = written && ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || ::rename(tmp.c_str(), path.c_str()) != 0) {
        removeQuietly(tmp);
        return false;
    }
    syncFolder(path);
    return true;
}

std::optional<std::string> SaveSlot::moveToBad(const std::string& path) {
    auto target = freeBadName(path, 1);
    if (!target || ::rename(path.c_str(), target->c_str()) != 0)
        return std::nullopt;
    return target;
}

void SaveSlot::finishAll(double timeout) {
    const auto deadline = deadlineAfter(timeout);
    std::vector<std::shared_ptr<SaveSlot>> slots;
    {
        Writers& w = writers();
        std::lock_guard registry(w.mutex);
        w.finished = true;
        for (auto& weak : w.slots)
            if (auto slot = weak.lock())
                slots.push_back(std::move(slot));
        w.slots.clear();
    }
    for (auto& slot : slots) {
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        slot->flush(std::max(0.0, left));
        std::lock_guard lock(slot->mutex_);
        slot->stopWriter_ = true;
        slot->cond_.notify_all();
    }
    slots.clear();
    Writers& w = writers();
    std::unique_lock registry(w.mutex);
    w.ended.wait_until(registry, deadline, [&] { return w.running == 0; });
}

int SaveSlot::runningWriters() {
    Writers& w = writers();
    std::lock_guard registry(w.mutex);
    return w.running;
}

void SaveSlot::restartWriters() {
    Writers& w = writers();
    std::lock_guard registry(w.mutex);
    w.finished = false;
}
