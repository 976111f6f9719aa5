#pragma once

#include "games/SaveStatus.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// One game's save file. It is loaded once, when the game is chosen; snapshots
// of the running game are written on a writer thread of the slot's own, so a
// turn never waits for the disk; a caller that needs the answer (leaving,
// quitting) waits for its write. Writes are atomic, so the previous save
// survives any failure, a crash included.
//
// Make slots with std::make_shared: the writer holds its slot while it works,
// so a slot outlives its game until its writer has been idle for a while.
// Used from the main thread; the writer is the only other thread.
class SaveSlot : public std::enable_shared_from_this<SaveSlot> {
public:
    struct Loaded {
        SaveStatus status = SaveStatus::none;
        std::optional<nlohmann::json> data; // the save's object, with status ok only
    };

    // A writer with nothing to do ends after this long.
    static constexpr double idleSeconds = 30.0;

    // Without a path, the game's file in the data folder. Reads nothing.
    explicit SaveSlot(std::string key, std::optional<std::string> path = std::nullopt);
    ~SaveSlot();
    SaveSlot(const SaveSlot&) = delete;
    SaveSlot& operator=(const SaveSlot&) = delete;

    const std::string key;
    const std::string path;
    // Whether this slot may write or delete its file; only load() turns it off.
    bool canSave = true;
    // Test hooks: the writer waits this long before each write, or fails every write.
    std::atomic<double> writeDelay{0};
    std::atomic<bool> failWrites{false};

    bool exists() const;
    Loaded load();
    // Without waiting: true once the snapshot is queued. With waiting: whether
    // this snapshot (or a newer one) was written within five seconds. False at
    // once, queuing nothing, when the slot may not save.
    bool save(nlohmann::json snapshot, bool wait);
    // Waits until everything submitted so far is done; true when the last write succeeded.
    bool flush(double timeout);
    // Cancels every snapshot not yet written, waits a little for a write under
    // way, then deletes the file so no game can be resumed from it.
    void discard();

    // Writes pretty, sorted JSON to "<path>.tmp", syncs it to disk and renames
    // it over the path. True when the new file is in place.
    static bool atomicWrite(const nlohmann::json& object, const std::string& path);
    // Moves the file to the first free of "<path>.bad", "<path>.bad-2" ... "<path>.bad-99".
    static std::optional<std::string> moveToBad(const std::string& path);

    // At quit: waits for every slot's writes (at most timeout seconds in all)
    // and ends their writers, so nothing writes while the process goes away.
    // Saves after this run on the caller's thread.
    static void finishAll(double timeout);
    // Writer threads running now, for tests.
    static int runningWriters();
    // Lets slots start writer threads again after finishAll(), for a program that goes on (tests).
    static void restartWriters();

private:
    struct Pending {
        std::int64_t sequence = 0;
        nlohmann::json snapshot;
    };

    void removeStaleTemporary() const;
    void startWriter();
    void writerLoop();
    // Validates and writes one snapshot; the save path is never given a bad one.
    bool writeSnapshot(const nlohmann::json& snapshot);
    bool waitFor(std::int64_t target, double timeout);

    std::mutex mutex_;
    std::condition_variable cond_;
    std::optional<Pending> pending_;
    std::int64_t submitted_ = 0;
    std::int64_t written_ = 0;
    std::int64_t discarded_ = 0;
    bool busy_ = false;
    bool lastOK_ = true;
    bool workerRunning_ = false;
    bool stopWriter_ = false;
    // Writer only: whether a ".bad" found before this slot's first rejected
    // snapshot has been moved out of its way.
    bool badKept_ = false;
};
