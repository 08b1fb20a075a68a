/*
 * Checks the tlsf pool functions on memory the test owns, then the heap template that takes its
 * regions from a system type. The heap tests judge from outside: after a step they compare
 * reserved bytes, allocation counts and console text, since a region or large block that comes or
 * goes changes the reserved size. Two tests use a system type that refuses memory on demand; its
 * state is static, so it has to be set before the allocation it should affect. The tests free
 * their blocks before the heap goes out of scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Core/Allocator/DynamicHeapAllocatorImpl.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/TLSF.h"
#include "Tests/Allocator/AllocatorTestSupport.h"

namespace
{
constexpr size_t kPool = 1024 * 1024;
typedef DynamicHeapAllocator<LowLevelAllocator> Heap;

// A system that refuses requests of at least `refuseFrom` bytes a given number of times.
struct RefusingSystem
{
    // The heap receives this type as a template argument and no object of it, so the state has to
    // be static. It outlives a test, and each test using the type sets refuseFrom and refusals
    // anew.
    static inline int refusals = 0;
    static inline size_t refuseFrom = SIZE_MAX;
    static inline int requests = 0;
    static void* Malloc(size_t size)
    {
        ++requests;
        // A smaller request passes without using up a refusal, so other allocations do not disturb
        // the count. With refuseFrom 2000000 and refusals 4, four large requests fail and the
        // fifth reaches malloc.
        if (size >= refuseFrom && refusals > 0)
        {
            --refusals;
            return nullptr;
        }
        return std::malloc(size);
    }
    static void* Realloc(void* p, size_t size) { return std::realloc(p, size); }
    static void Free(void* p) { std::free(p); }
    static void* Calloc(size_t n, size_t m) { return std::calloc(n, m); }
};
TEST(TLSF, PoolLayoutAndMinimumSize)
{
    // 6576 - 6552 leaves 24 bytes, so the smallest accepted region holds one 24-byte block beside
    // the pool's own data.
    EXPECT_EQ(6552u, tlsf::PoolOverhead());
    EXPECT_EQ(6576u, tlsf::MinimumRegionSize());
    std::vector<uint8_t> region(6575);
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, tlsf::Create(region.data(), region.size()));
    EXPECT_EQ("tlsf_create: Pool size must be at least 6576 bytes.\n", testing::internal::GetCapturedStdout());

    std::vector<uint64_t> exact(6576 / 8);
    tlsf::Control* control = tlsf::Create(exact.data(), 6576);
    ASSERT_NE(nullptr, control);
    void* only = tlsf::Malloc(control, 24);
    ASSERT_NE(nullptr, only);
    EXPECT_EQ(nullptr, tlsf::Malloc(control, 8)) << "the one 24-byte block is taken";
    EXPECT_EQ(nullptr, tlsf::Malloc(control, 0));
    tlsf::Free(control, only);
    EXPECT_EQ(0, tlsf::Check(control));
}

TEST(TLSF, RandomWorkloadStaysConsistentAndMergesBack)
{
    std::vector<uint64_t> region(kPool / 8);
    tlsf::Control* control = tlsf::Create(region.data(), kPool);
    ASSERT_NE(nullptr, control);
    size_t whole = 0;
    // Sums the block sizes of the untouched pool as the baseline for the last check. The callback
    // captures nothing, so the running total travels through the user pointer.
    tlsf::WalkPool(control, [](void*, size_t size, int, void* user) { *static_cast<size_t*>(user) += size; }, &whole);
    std::mt19937 rng(7);
    std::vector<std::pair<void*, size_t>> live;
    for (int i = 0; i < 4000; ++i)
    {
        // About two steps in three allocate. An empty list forces an allocation, because the other
        // branch computes rng() % live.size() and would divide by zero.
        if (live.empty() || rng() % 3 != 0)
        {
            const size_t size = 1 + rng() % 3000;
            const size_t alignment = size_t(8) << (rng() % 5);
            void* p = tlsf::MemAlign(control, alignment, size);
            if (p == nullptr)
                continue;
            EXPECT_TRUE(IsAligned(p, alignment));
            EXPECT_GE(tlsf::BlockSize(p), size);
            Fill(p, size, static_cast<uint8_t>(i));
            live.emplace_back(p, size);
        }
        else
        {
            const size_t k = rng() % live.size();
            auto [p, size] = live[k];
            if (rng() % 2 == 0)
            {
                const size_t grown = size + rng() % 2000;
                void* q = tlsf::Realloc(control, p, 16, grown);
                if (q != nullptr)
                {
                    EXPECT_TRUE(Holds(q, size, static_cast<uint8_t>(*static_cast<uint8_t*>(q))));
                    // Records the new address with the old size. The bytes gained by growing were
                    // not filled, so a later content check must not reach into them.
                    live[k] = {q, size};
                }
                continue;
            }
            tlsf::Free(control, p);
            live.erase(live.begin() + static_cast<long>(k));
        }
    }
    EXPECT_EQ(0, tlsf::Check(control));
    for (auto& [p, size] : live)
        tlsf::Free(control, p);
    EXPECT_EQ(0, tlsf::Check(control));
    size_t blocks = 0;
    // Adds 1000 for a used block and 1 for a free one, so a total of 1 means a single free block.
    // Two unmerged free blocks would give 2, one forgotten block at least 1000.
    tlsf::WalkPool(control, [](void*, size_t, int used, void* user) { *static_cast<size_t*>(user) += used ? 1000 : 1; }, &blocks);
    EXPECT_EQ(1u, blocks) << "everything merged back into one free block";
    size_t after = 0;
    tlsf::WalkPool(control, [](void*, size_t size, int, void* user) { *static_cast<size_t*>(user) += size; }, &after);
    EXPECT_EQ(whole, after);
}

TEST(DynamicHeapAllocator, EveryBlockIsAlignedAndReallocationKeepsContents)
{
    Heap heap(kPool, 0, true, "test");
    std::vector<std::pair<void*, size_t>> blocks;
    for (int alignment : {16, 32, 64, 128, 4096})
    {
        for (size_t size : {1, 24, 33, 40, 255, 256, 1000, 70000, 300000, 2000000})
        {
            void* p = heap.Allocate(size, alignment);
            ASSERT_NE(nullptr, p);
            EXPECT_TRUE(IsAligned(p, alignment)) << size << " @ " << alignment;
            EXPECT_TRUE(heap.Contains(p));
            Fill(p, size, static_cast<uint8_t>(size));
            blocks.emplace_back(p, size);
        }
    }
    EXPECT_TRUE(heap.CheckIntegrity());
    for (auto& [p, size] : blocks)
    {
        // p and size are references into blocks, so assigning p below updates the entry and the
        // final loop frees the moved block. Each call grows its block, from 1 to 12 bytes at the
        // low end, so the full old length must survive.
        const size_t keep = size;
        p = heap.Reallocate(p, size * 2 + 10, 32);
        ASSERT_NE(nullptr, p);
        EXPECT_TRUE(IsAligned(p, 32));
        EXPECT_TRUE(Holds(p, keep, static_cast<uint8_t>(keep))) << keep;
    }
    EXPECT_TRUE(heap.CheckIntegrity());
    for (auto& [p, size] : blocks)
        heap.Deallocate(p);
    EXPECT_EQ(0, heap.GetNumberOfAllocations());
    EXPECT_EQ(0u, heap.GetAllocatedMemorySize());
    EXPECT_EQ(0u, heap.GetReservedMemorySize()) << "empty pools and large blocks are all returned";
    EXPECT_EQ(0u, heap.GetBookkeepingMemorySize());
}

TEST(DynamicHeapAllocator, PoolsGrowWithDemandAndGoAwayWhenEmpty)
{
    Heap heap(kPool, 0, true, "test");
    void* first = heap.Allocate(100, 16);
    EXPECT_EQ(kPool, heap.GetReservedMemorySize());
    // Fill past one region: a second one is taken.
    std::vector<void*> blocks{first};
    // A region has 1048576 bytes, so at most ten of these blocks fit and the eleventh at the
    // latest needs a second region. The loop stops right then, which makes the last entry the sole
    // block of the new pool.
    while (heap.GetReservedMemorySize() == kPool)
        blocks.push_back(heap.Allocate(100000, 16));
    EXPECT_EQ(2 * kPool, heap.GetReservedMemorySize());
    heap.Deallocate(blocks.back());
    blocks.pop_back();
    EXPECT_EQ(kPool, heap.GetReservedMemorySize()) << "the only block of a pool takes the region with it";
    for (void* p : blocks)
        heap.Deallocate(p);
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
    void* again = heap.Allocate(100, 16);
    EXPECT_EQ(kPool, heap.GetReservedMemorySize());
    heap.Deallocate(again);
}

TEST(DynamicHeapAllocator, LargeRequestsTryTheFrontPoolOnlyOrGetTheirOwnBlock)
{
    Heap heap(kPool, 0, true, "test");
    void* anchor = heap.Allocate(64, 16);  // the front pool
    const struct
    {
        size_t size;
        bool inPool;
    } cases[] = {
        {300000, true},     // below the pool size: the front pool has room
        {600000, true},
        {600000, false},    // no room left in the front pool, and no new pool for it
        {1048576, false},   // the pool size or more: always its own block
        {5000000, false},
    };
    std::vector<void*> blocks;
    // Order matters, because the blocks stay live until the loop ends. 64 + 300000 + 600000 bytes
    // fit in the front pool; the second 600000 does not, so reserved goes from 1048576 to 1648576,
    // then to 2697152 and 7697152.
    for (const auto& c : cases)
    {
        const size_t reserved = heap.GetReservedMemorySize();
        void* p = heap.Allocate(c.size, 16);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(c.inPool ? reserved : reserved + c.size, heap.GetReservedMemorySize()) << c.size;
        blocks.push_back(p);
    }
    for (void* p : blocks)
        heap.Deallocate(p);
    heap.Deallocate(anchor);
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
}

TEST(DynamicHeapAllocator, RequestsAreRoundedToTheirSizeClass)
{
    Heap heap(kPool, 0, true, "test");
    const struct
    {
        size_t size;
        int alignment;
        // Bytes counted after rounding: 40 becomes 48 and 33 at alignment 8 becomes 40, the next
        // multiples of the alignment. 3010 skips 3024 and lands on 3072, because steps are 64 wide
        // at this size: 3008 is 47 * 64, 3072 is 48 * 64.
        size_t used;
    } cases[] = {{40, 16, 48}, {33, 8, 33 + 7}, {200, 16, 208}, {1000, 16, 1008}, {3000, 16, 3008}, {3010, 16, 3072}};
    for (const auto& c : cases)
    {
        void* p = heap.Allocate(c.size, c.alignment);
        EXPECT_EQ(c.used, heap.GetAllocatedMemorySize()) << c.size;
        heap.Deallocate(p);
    }
    ConsoleCapture console;
    EXPECT_EQ(nullptr, heap.Allocate(SIZE_MAX - 40, 16));
    EXPECT_TRUE(console.Contains("Size overflow in allocator."));
}

TEST(DynamicHeapAllocator, FreesOfForeignOrFreedBlocksAreReported)
{
    Heap heap(kPool, 0, true, "test");
    // Keeps the pool open. If p were its sole block, the first free would return the region, and
    // the second would pass an address the heap no longer covers.
    void* keep = heap.Allocate(64, 16);
    void* p = heap.Allocate(64, 16);
    heap.Deallocate(p);
    ConsoleCapture console;
    heap.Deallocate(p);
    EXPECT_TRUE(console.Contains("twice in allocator test"));
    int local = 0;
    EXPECT_FALSE(heap.TryDeallocate(&local));
    EXPECT_EQ(1, heap.GetNumberOfAllocations());
    EXPECT_TRUE(heap.CheckIntegrity());
    heap.Deallocate(keep);
}

TEST(DynamicHeapAllocator, RefusedLargeRequestsAreProbedFiveTimes)
{
    DynamicHeapAllocator<RefusingSystem> heap(kPool, 0, true, "test");
    RefusingSystem::refuseFrom = 2000000;
    // Four refusals against five attempts: the fifth succeeds, and comparing the whole text shows
    // that success adds no further line.
    RefusingSystem::refusals = 4;
    ConsoleCapture console;
    void* p = heap.Allocate(2000000, 16);
    EXPECT_NE(nullptr, p);
    EXPECT_EQ("DynamicHeapAllocator allocation probe 1 failed - Could not get memory for large allocation 2000000.\n"
              "DynamicHeapAllocator allocation probe 2 failed - Could not get memory for large allocation 2000000.\n"
              "DynamicHeapAllocator allocation probe 3 failed - Could not get memory for large allocation 2000000.\n"
              "DynamicHeapAllocator allocation probe 4 failed - Could not get memory for large allocation 2000000.\n",
              console.text());
    heap.Deallocate(p);

    console.Clear();
    RefusingSystem::refusals = 5;
    EXPECT_EQ(nullptr, heap.Allocate(2000000, 16));
    EXPECT_TRUE(console.Contains("DynamicHeapAllocator out of memory - Could not get memory for large allocation 2000000!\n"));
    EXPECT_EQ(0, heap.GetNumberOfAllocations());
}

TEST(DynamicHeapAllocator, ARefusedRegionIsHalvedButNeverBelowTwiceTheRequest)
{
    DynamicHeapAllocator<RefusingSystem> heap(kPool, 0, true, "test");
    RefusingSystem::refuseFrom = kPool;  // only the first, full-size region is refused
    RefusingSystem::refusals = 1;
    void* p = heap.Allocate(1000, 16);
    ASSERT_NE(nullptr, p);
    // The retry asks for 524288 bytes, which is below refuseFrom and far above twice the request,
    // 2000.
    EXPECT_EQ(kPool / 2, heap.GetReservedMemorySize());
    // A failed move leaves the block where it was.
    Fill(p, 1000, 2);
    RefusingSystem::refuseFrom = 3000000;
    RefusingSystem::refusals = 5;
    ConsoleCapture console;
    EXPECT_EQ(nullptr, heap.Reallocate(p, 3000000, 16));
    EXPECT_TRUE(Holds(p, 1000, 2));
    EXPECT_TRUE(heap.Contains(p));
    heap.Deallocate(p);
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
}

TEST(DynamicHeapAllocator, SmallAndLargeRequestsUseSeparatePoolsBySplitSize)
{
    // Split size 256 puts 100 and 1000 on different sides. Both would fit in one region, so two
    // reserved regions show that the lists do not share a pool.
    Heap heap(kPool, 256, false, "test");
    void* small = heap.Allocate(100, 16);
    void* large = heap.Allocate(1000, 16);
    EXPECT_EQ(2 * kPool, heap.GetReservedMemorySize()) << "one pool per list";
    heap.Deallocate(small);
    heap.Deallocate(large);
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
}
}

TEST(DynamicHeapAllocator, ManyLargeBlocksAreFoundUntilFreedInAnyOrder)
{
    // Pool size 0: every request is a large block, as in the sanitizer builds' fallback heap.
    DynamicHeapAllocator<LowLevelAllocator> heap(0, 0, true, "test");
    std::vector<void*> live;
    std::mt19937 random(7);
    for (int round = 0; round < 3; ++round)
    {
        // Tops the set up to 3000: the first round allocates 3000 blocks, later ones 2000, since
        // each round keeps 1000.
        while (live.size() < 3000)
        {
            void* p = heap.Allocate(16 + random() % 64, 16);
            ASSERT_NE(nullptr, p);
            Fill(p, 16, static_cast<uint8_t>(live.size()));
            live.push_back(p);
        }
        std::shuffle(live.begin(), live.end(), random);
        // Free two thirds; each freed block is gone, every other one still held.
        const size_t keep = live.size() / 3;
        while (live.size() > keep)
        {
            void* p = live.back();
            live.pop_back();
            ASSERT_TRUE(heap.TryDeallocate(p));
            EXPECT_FALSE(heap.Contains(p));
        }
        for (void* p : live)
            ASSERT_TRUE(heap.Contains(p));
        EXPECT_EQ(static_cast<int>(live.size()), heap.GetNumberOfAllocations());
    }
    int local = 0;
    EXPECT_FALSE(heap.Contains(&local));
    EXPECT_FALSE(heap.TryDeallocate(&local));
    for (void* p : live)
        heap.Deallocate(p);
    EXPECT_EQ(0, heap.GetNumberOfAllocations());
}
