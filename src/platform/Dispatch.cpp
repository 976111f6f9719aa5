/*
 * Routes work to whichever backend is installed, and implements the manual one that stands there
 * at first. The free functions fetch the backend and pass the work on. In the manual backend, main
 * and global work share one queue and delayed work sits in a separate list with a due time;
 * runPending() drains the queue, and advance() also moves the clock.
 */
#include "platform/Dispatch.h"

#include <algorithm>

namespace Dispatch {

namespace {
std::mutex backendMutex;
std::shared_ptr<Backend>& current() {
    static std::shared_ptr<Backend> b = std::make_shared<ManualBackend>();
    return b;
}
} // namespace

void install(std::shared_ptr<Backend> b) {
    std::lock_guard lock(backendMutex);
    current() = std::move(b);
}

// Hands out a shared copy, so a backend replaced during a call lives until that call returns.
std::shared_ptr<Backend> backend() {
    std::lock_guard lock(backendMutex);
    return current();
}

void toMain(Work work) { backend()->toMain(std::move(work)); }
void toGlobal(Work work) { backend()->toGlobal(std::move(work)); }
bool isMainThread() { return backend()->isMainThread(); }

std::shared_ptr<Delayed> after(double seconds, Work work) {
    auto item = std::make_shared<Delayed>();
    // Cancelling only sets the flag: the item stays with the backend until its time comes, then
    // does nothing.
    backend()->after(std::max(0.0, seconds), [item, work = std::move(work)] {
        if (!item->isCancelled())
            work();
    });
    return item;
}

void ManualBackend::toMain(Work work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
}

void ManualBackend::toGlobal(Work work) { toMain(std::move(work)); }

void ManualBackend::after(double seconds, Work work) {
    std::lock_guard lock(mutex_);
    timed_.push_back({now_ + seconds, seq_++, std::move(work)});
}

int ManualBackend::runPending() {
    int ran = 0;
    for (;;) {
        Work next;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return ran;
            next = std::move(queue_.front());
            queue_.erase(queue_.begin());
        }
        // Run with the mutex released, since the work may queue more work and the mutex is not
        // recursive.
        next();
        ++ran;
    }
}

void ManualBackend::advance(double seconds) {
    double target;
    {
        std::lock_guard lock(mutex_);
        target = now_ + std::max(0.0, seconds);
    }
    // Work queued earlier runs before the clock moves, so delays it asks for count from the old
    // time.
    runPending();
    for (;;) {
        Work next;
        {
            std::lock_guard lock(mutex_);
            auto it = std::min_element(timed_.begin(), timed_.end(), [](const Timed& a, const Timed& b) {
                // Equal due times run in the order they were added.
                return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
            if (it == timed_.end() || it->due > target) {
                now_ = target;
                break;
            }
            // The clock stops at each due time. From 0, advance(2) runs an item due at 1; if that
            // asks for 0.5 more, it is due at 1.5 and still runs in this call.
            now_ = std::max(now_, it->due);
            next = std::move(it->work);
            timed_.erase(it);
        }
        next();
        runPending();
    }
}

double ManualBackend::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

std::size_t ManualBackend::pendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::size_t ManualBackend::delayedCount() const {
    std::lock_guard lock(mutex_);
    return timed_.size();
}

} // namespace Dispatch
