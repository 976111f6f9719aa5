#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

namespace platform::desktop {

// Memory for decoded samples. The effects are many small sounds that are all
// decoded at once at launch and then kept; giving each its own allocation
// costs a page fault per 4 KiB, which adds up to a good part of the start-up
// time. Here small sounds share large blocks that the kernel may back with huge
// pages, and large sounds (music beds) get a mapping of their own, returned as
// soon as they are let go. Any thread.
class SampleMemory {
public:
    struct Allocation {
        void* data = nullptr;
        // Keeps the memory alive; the memory goes when the last holder does.
        std::shared_ptr<void> holder;
    };

    // Zero-filled memory for `bytes`, aligned for any sample type; no data
    // when the system has no memory to give.
    Allocation allocate(std::size_t bytes);

    static constexpr std::size_t blockBytes = std::size_t{8} << 20;

private:
    struct Block;
    std::mutex mutex_;
    std::shared_ptr<Block> current_;
    std::size_t used_ = 0;
};

} // namespace platform::desktop
