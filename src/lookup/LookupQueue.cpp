/*
 * Runs jobs on detached threads that are started on demand and share one State. async queues a job
 * and adds a thread when too few are idle, and workerLoop takes jobs from the front until it finds
 * none. All counters and the queue change under the one lock, which is released while a job runs.
 */
#include "lookup/LookupQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

struct LookupQueue::State {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable settled;
    std::deque<std::function<void()>> work;
    int threads = 0;
    int idle = 0;
    int running = 0;
    int max = 16;
    bool stopping = false;
};

namespace {

void workerLoop(std::shared_ptr<LookupQueue::State> s) {
    std::unique_lock g(s->lock);
    for (;;) {
        ++s->idle;
        // Waiting releases the lock, so async sees this worker counted as idle. Both wake-ups and
        // timeouts return with the lock held again.
        const bool woke =
            s->wake.wait_for(g, std::chrono::seconds(30), [&] { return !s->work.empty() || s->stopping; });
        --s->idle;
        // A worker leaves only when the queue is empty, after 30 quiet seconds or on stopping;
        // jobs still queued are taken first.
        if (!woke || s->work.empty()) {
            --s->threads;
            return;
        }
        auto job = std::move(s->work.front());
        s->work.pop_front();
        ++s->running;
        g.unlock();
        try {
            job();
        } catch (...) {
            // A job never takes a worker down with it.
        }
        g.lock();
        --s->running;
        if (s->running == 0 && s->work.empty())
            s->settled.notify_all();
    }
}

} // namespace

LookupQueue::LookupQueue(int maxThreads)
    : state_(std::make_shared<State>()) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // The core count may be reported as 0, hence the floor of 1 above. Two cores give 16 threads,
    // eight give 32.
    state_->max = maxThreads > 0 ? maxThreads : std::max(16, 4 * cores);
}

LookupQueue::~LookupQueue() {
    // Workers hold the state themselves; they finish their job and end.
    std::lock_guard g(state_->lock);
    state_->stopping = true;
    state_->wake.notify_all();
}

int LookupQueue::maxThreads() const {
    return state_->max;
}

void LookupQueue::waitIdle() {
    std::unique_lock g(state_->lock);
    state_->settled.wait(g, [&] { return state_->running == 0 && state_->work.empty(); });
}

void LookupQueue::async(std::function<void()> work) {
    std::function<void()> inline_;
    {
        std::lock_guard g(state_->lock);
        state_->work.push_back(std::move(work));
        // Compares waiting workers with waiting jobs: one idle worker and two queued jobs call for
        // another thread, up to max.
        if (state_->idle < static_cast<int>(state_->work.size()) && state_->threads < state_->max) {
            ++state_->threads;
            try {
                // The thread gets its own shared pointer to the state, which therefore outlives
                // the queue if need be.
                std::thread(workerLoop, state_).detach();
            } catch (const std::system_error&) {
                // Out of threads: the workers there are take the job; with none at all it runs
                // here, late rather than never.
                --state_->threads;
                if (state_->threads == 0) {
                    // The lock has been held since the push, so the last job is the one just
                    // added.
                    inline_ = std::move(state_->work.back());
                    state_->work.pop_back();
                }
            }
        }
        state_->wake.notify_one();
    }
    // Runs after the lock is released, so the job may itself call async.
    if (inline_) {
        try {
            inline_();
        } catch (...) {
        }
    }
}
