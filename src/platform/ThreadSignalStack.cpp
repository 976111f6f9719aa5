#include "platform/ThreadSignalStack.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <dlfcn.h>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Room for the fatal-signal handler with plenty to spare, and never less than
// the kernel asks for (wide vector registers make its own minimum grow).
std::size_t stackBytes() {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t bytes = 64 * 1024;
    if (const long minimum = ::sysconf(_SC_MINSIGSTKSZ); minimum > 0)
        bytes = std::max(bytes, 4 * static_cast<std::size_t>(minimum));
    return (bytes + page - 1) / page * page;
}

std::size_t pageBytes() {
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The calling thread's stack, when this file made it. Plain data, so reading
// it never sets anything up.
thread_local void* mapping = nullptr;
thread_local std::size_t mappingBytes = 0;

// Touched only on threads other than the main one: their stack goes back when
// the thread ends, while the main thread keeps its own to the very end of the
// process, through the destructors of the exit.
struct Release {
    bool armed = false;
    ~Release() {
        if (!armed || !mapping)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(mapping, mappingBytes);
        mapping = nullptr;
    }
};
thread_local Release release;

struct Start {
    void* (*routine)(void*);
    void* argument;
};

void* startThread(void* raw) {
    const Start start = *static_cast<Start*>(raw);
    delete static_cast<Start*>(raw);
    ThreadSignalStack::ensure();
    return start.routine(start.argument);
}

} // namespace

namespace ThreadSignalStack {

bool installed() {
    stack_t current{};
    return ::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE);
}

void ensure() {
    if (installed())
        return;
    const std::size_t guard = pageBytes();
    const std::size_t usable = stackBytes();
    void* base = ::mmap(nullptr, guard + usable, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (base == MAP_FAILED)
        return;
    // A page below the stack that nothing may touch: a handler that ran out of
    // room stops there instead of writing over whatever lies beneath.
    ::mprotect(base, guard, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(base) + guard;
    stack.ss_size = usable;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(base, guard + usable);
        return;
    }
    mapping = base;
    mappingBytes = guard + usable;
    if (::syscall(SYS_gettid) != ::getpid())
        release.armed = true;
}

} // namespace ThreadSignalStack

// Every thread the program or its libraries start passes here first. The
// executable exports its symbols, so this definition comes before the C
// library's for every caller in the process, libraries opened later included.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (!real)
        return EAGAIN;
    auto* start = new (std::nothrow) Start{routine, argument};
    if (!start)
        return real(thread, attributes, routine, argument);
    const int result = real(thread, attributes, startThread, start);
    if (result != 0)
        delete start;
    return result;
}
