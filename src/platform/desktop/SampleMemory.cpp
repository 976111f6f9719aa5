/*
 * Maps anonymous memory in blocks and cuts small requests from the current one by moving an offset
 * forward under the mutex. Space is not reused within a block. Each result shares ownership of its
 * block, whose destructor unmaps it.
 */
#include "platform/desktop/SampleMemory.h"

#include <sys/mman.h>

namespace platform::desktop {

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;
constexpr std::size_t alignment = 64;

std::size_t roundUp(std::size_t n, std::size_t to) {
    // Rounds up by integer division: 100 bytes to a multiple of 64 gives 163 / 64 = 2, so 128.
    return (n + to - 1) / to * to;
}

} // namespace

struct SampleMemory::Block {
    explicit Block(std::size_t bytes)
        : size(roundUp(bytes, hugePage)) {
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return;
        base = p;
        // Only a hint: without huge pages the memory works all the same.
        madvise(base, size, MADV_HUGEPAGE);
    }
    ~Block() {
        if (base)
            munmap(base, size);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    std::size_t size = 0;
    void* base = nullptr;
};

SampleMemory::Allocation SampleMemory::allocate(std::size_t bytes) {
    // The 1 TiB cap also keeps the rounding below from overflowing.
    if (bytes == 0 || bytes > (std::size_t{1} << 40))
        return {};
    const std::size_t needed = roundUp(bytes, alignment);
    if (needed > blockBytes / 4) {
        auto own = std::make_shared<Block>(needed);
        if (!own->base)
            return {};
        return {own->base, own};
    }
    std::lock_guard lock(mutex_);
    // The old block's tail, under 2 MiB, is given up; its holders keep that block mapped.
    if (!current_ || used_ + needed > current_->size) {
        auto fresh = std::make_shared<Block>(blockBytes);
        if (!fresh->base)
            return {};
        current_ = std::move(fresh);
        used_ = 0;
    }
    void* data = static_cast<char*>(current_->base) + used_;
    used_ += needed;
    return {data, current_};
}

} // namespace platform::desktop
