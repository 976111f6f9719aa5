#include "platform/ThreadSignalStack.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <pthread.h>
#include <thread>

// Each way the program and its libraries start a thread: the thread has a
// signal stack of its own from its first instruction, so the fatal-signal
// handler can run there after a stack overflow.
TEST(ThreadSignalStack, EveryKindOfThreadStartsWithOne) {
    const std::vector<std::pair<const char*, std::function<bool()>>> starts{
        {"std::thread",
         [] {
             bool has = false;
             std::thread([&] { has = ThreadSignalStack::installed(); }).join();
             return has;
         }},
        {"QThread",
         [] {
             std::atomic<bool> has{false};
             std::unique_ptr<QThread> thread(QThread::create([&] { has = ThreadSignalStack::installed(); }));
             thread->start();
             thread->wait();
             return has.load();
         }},
        {"the thread pool",
         [] {
             std::atomic<bool> has{false};
             QThreadPool pool;
             pool.start([&] { has = ThreadSignalStack::installed(); });
             pool.waitForDone();
             return has.load();
         }},
        {"pthread_create",
         [] {
             bool has = false;
             pthread_t thread;
             if (pthread_create(
                     &thread, nullptr,
                     [](void* out) -> void* {
                         *static_cast<bool*>(out) = ThreadSignalStack::installed();
                         return nullptr;
                     },
                     &has) != 0)
                 return false;
             pthread_join(thread, nullptr);
             return has;
         }},
    };
    for (const auto& [name, hasStack] : starts)
        EXPECT_TRUE(hasStack()) << name;
}

// Threads come and go all the time (the pool lets idle ones end): each gives
// its stack back, and a thread that exits early through pthread_exit too.
TEST(ThreadSignalStack, AThreadThatEndsGivesItsStackBack) {
    auto mappings = [] {
        std::ifstream maps("/proc/self/maps");
        return std::count(std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>(), '\n');
    };
    for (int i = 0; i < 8; ++i)
        std::thread([] {}).join();
    const auto before = mappings();
    for (int i = 0; i < 200; ++i) {
        std::thread([] {}).join();
        pthread_t thread;
        ASSERT_EQ(pthread_create(
                      &thread, nullptr, [](void*) -> void* { pthread_exit(nullptr); }, nullptr),
                  0);
        pthread_join(thread, nullptr);
    }
    EXPECT_LT(mappings() - before, 20) << "signal stacks of ended threads were kept";
}
