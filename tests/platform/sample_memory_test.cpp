// Memory for decoded samples: shared blocks for small sounds, own mappings for large ones.
#include "platform/desktop/SampleMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using platform::desktop::SampleMemory;

namespace {

TEST(SampleMemory, AllocationsAreAlignedAndNeverOverlap) {
    SampleMemory memory;
    std::vector<std::pair<char*, std::size_t>> spans;
    std::vector<SampleMemory::Allocation> held;
    // Odd sizes, enough of them to fill more than one shared block, and one large sound.
    for (std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{250'001},
                             SampleMemory::blockBytes / 2, std::size_t{777}, std::size_t{1'000'000}})
        for (int i = 0; i < 6; ++i) {
            auto a = memory.allocate(size);
            ASSERT_NE(a.data, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.data) % 64, 0u);
            std::memset(a.data, static_cast<int>(spans.size() & 0xff), size);
            spans.emplace_back(static_cast<char*>(a.data), size);
            // Holding every allocation keeps its memory in use; if one were released, its space
            // could be handed out again and the spans could overlap without a fault.
            held.push_back(std::move(a));
        }
    std::sort(spans.begin(), spans.end());
    // Sorted by address, the spans need comparing only with their neighbours. An end equal to the
    // next start is allowed, as the end is exclusive.
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].first + spans[i - 1].second, spans[i].first);
    EXPECT_EQ(memory.allocate(0).data, nullptr);
}

TEST(SampleMemory, SamplesOutliveTheStoreWhileTheirSoundHoldsThem) {
    // Declared outside the block so that both allocations are still held after the store is
    // destroyed.
    SampleMemory::Allocation small;
    SampleMemory::Allocation large;
    {
        SampleMemory memory;
        small = memory.allocate(100);
        large = memory.allocate(SampleMemory::blockBytes);
    }
    ASSERT_NE(small.data, nullptr);
    ASSERT_NE(large.data, nullptr);
    // Writing the full sizes after the store has gone needs both memories still mapped and
    // writable; reading the last large byte checks the far end.
    std::memset(small.data, 1, 100);
    std::memset(large.data, 2, SampleMemory::blockBytes);
    EXPECT_EQ(static_cast<char*>(large.data)[SampleMemory::blockBytes - 1], 2);
}

} // namespace
