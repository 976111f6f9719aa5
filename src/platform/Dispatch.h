#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The program's queues: the main queue (where every screen, store and speech
// call runs), a pool of background workers, and delayed work on the main queue.
// The running application installs the Qt-backed implementation; until then,
// and in tests, a manual backend holds the work until it is drained.
namespace Dispatch {

using Work = std::function<void()>;

class Backend {
public:
    virtual ~Backend() = default;
    virtual void toMain(Work work) = 0;
    virtual void toGlobal(Work work) = 0;
    virtual void after(double seconds, Work work) = 0;
    virtual bool isMainThread() const = 0;
};

// Delayed work that can still be called off before it runs.
class Delayed {
public:
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

private:
    std::atomic<bool> cancelled_{false};
};

void install(std::shared_ptr<Backend> backend);
std::shared_ptr<Backend> backend();

void toMain(Work work);
void toGlobal(Work work);
// Runs on the main queue after the delay unless cancelled first.
std::shared_ptr<Delayed> after(double seconds, Work work);
bool isMainThread();

// A deterministic backend: nothing runs until the owner drains it. Main and
// global work run in order on the draining thread; delayed work waits for the
// manual clock to reach its time.
class ManualBackend : public Backend {
public:
    void toMain(Work work) override;
    void toGlobal(Work work) override;
    void after(double seconds, Work work) override;
    bool isMainThread() const override { return true; }

    // Runs queued work (and work it queues) until the queue is empty.
    // Returns the number of items run.
    int runPending();
    // Moves the clock forward, running due delayed work and queued work in time order.
    void advance(double seconds);
    double now() const;
    std::size_t pendingCount() const;
    std::size_t delayedCount() const;

private:
    struct Timed {
        double due;
        long seq;
        Work work;
    };
    mutable std::mutex mutex_;
    std::vector<Work> queue_;
    std::vector<Timed> timed_;
    double now_ = 0;
    long seq_ = 0;
};

} // namespace Dispatch
