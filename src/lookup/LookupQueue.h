#pragma once

#include <functional>
#include <memory>

// The lookup service's own pool of worker threads. Lookups block for seconds on
// the network, so the pool grows past the number of cores (up to its limit)
// whenever every worker is busy: a queue of slow lookups never starves a Word
// Chain check, even on a two-core machine. Idle workers end after a while.
class LookupQueue {
public:
    explicit LookupQueue(int maxThreads = 0);
    ~LookupQueue();
    LookupQueue(const LookupQueue&) = delete;
    LookupQueue& operator=(const LookupQueue&) = delete;

    void async(std::function<void()> work);
    // Blocks until no job is queued or running (tests, before they remove their folders).
    void waitIdle();

    int maxThreads() const;

    // Shared with the workers, which outlive the queue by at most their current job.
    struct State;

private:
    std::shared_ptr<State> state_;
};
