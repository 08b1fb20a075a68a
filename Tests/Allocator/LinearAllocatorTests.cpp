/*
 * Tests a temporary allocator that cuts slices from a fixed number of 4096-byte blocks and passes
 * on what does not fit. Such requests go to the allocator behind kMemTempOverflow, so the tests
 * need the memory manager set up by the fixture. A block takes slices until it is full and becomes
 * usable again once its last slice is freed. The last test repeats this with four threads that
 * free each other's slices.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"
#include "Tests/Allocator/AllocatorTestSupport.h"

namespace
{
constexpr int kBlock = 4096;

TEST_F(MemoryManagerSetUp, LinearRequestsThatCannotFitABlockOverflow)
{
    ThreadsafeLinearAllocator linear(kBlock, 4, "test");
    BaseAllocator* overflow = Allocator(kMemTempOverflow);
    const int before = overflow->GetNumberOfAllocations();
    // The limit moves with the alignment: at 16 it is 4096 - 16 - 15 = 4065, so 4064 fits and 4065
    // overflows. At 64 it is 4017, and at 1024 it is 3057, well above 100.
    const struct
    {
        size_t size;
        int alignment;
        bool overflows;
    } cases[] = {
        {kBlock - 16 - 15 - 1, 16, false},
        {kBlock - 16 - 15, 16, true},  // block size - alignment - 15 and more overflows
        {kBlock - 64 - 15, 64, true},
        {100, 1024, false},
    };
    for (const auto& c : cases)
    {
        void* p = linear.Allocate(c.size, c.alignment);
        ASSERT_NE(nullptr, p);
        EXPECT_TRUE(IsAligned(p, c.alignment));
        EXPECT_EQ(c.size, linear.GetPtrSize(p));
        // This counts live overflow blocks, not past ones: it is back at 0 for the last case,
        // after two overflows were freed.
        EXPECT_EQ(c.overflows ? 1 : 0, linear.GetOverflowAllocationCount()) << c.size;
        EXPECT_EQ(c.overflows ? before + 1 : before, overflow->GetNumberOfAllocations());
        Fill(p, c.size, 6);
        EXPECT_TRUE(Holds(p, c.size, 6));
        linear.Deallocate(p);
    }
    EXPECT_EQ(0, linear.GetNumberOfAllocations());
}

TEST_F(MemoryManagerSetUp, WithAllBlocksBusyRequestsOverflowUntilOneEmpties)
{
    ThreadsafeLinearAllocator linear(kBlock, 4, "test");
    std::vector<void*> perBlock[4];
    for (bool overflowed = false; !overflowed;)
    {
        void* p = linear.Allocate(1000, 16);
        // Checked before the block index is used: once a request overflows there is no current
        // block and the index is -1, which must not subscript perBlock.
        overflowed = linear.GetOverflowAllocationCount() != 0;
        if (overflowed)
            linear.Deallocate(p);
        else
            perBlock[linear.GetCurrentBlockIndex()].push_back(p);
    }
    EXPECT_EQ(4, linear.GetBlockCount());
    EXPECT_EQ(-1, linear.GetCurrentBlockIndex());
    for (void* p : perBlock[2])
        linear.Deallocate(p);
    EXPECT_EQ(2, linear.GetCurrentBlockIndex()) << "the emptied block takes allocations again";
    void* again = linear.Allocate(1000, 16);
    EXPECT_EQ(0, linear.GetOverflowAllocationCount());
    linear.Deallocate(again);
    for (int b : {0, 1, 3})
        for (void* p : perBlock[b])
            linear.Deallocate(p);
    EXPECT_EQ(0, linear.GetNumberOfAllocations());
    EXPECT_EQ(0u, linear.GetAllocatedMemorySize());
    EXPECT_EQ(4u * kBlock, linear.GetReservedMemorySize());
}

TEST_F(MemoryManagerSetUp, LinearReallocationAndDoubleFree)
{
    ThreadsafeLinearAllocator linear(kBlock, 4, "test");
    void* p = linear.Allocate(100, 16);
    Fill(p, 100, 2);
    EXPECT_EQ(p, linear.Reallocate(p, 50, 16)) << "shrinking keeps the slice";
    // 300 exceeds the slice, so the contents move and p is released. That makes the Deallocate(p)
    // below a second free.
    void* q = linear.Reallocate(p, 300, 16);
    EXPECT_NE(p, q);
    EXPECT_TRUE(Holds(q, 100, 2));
    ConsoleCapture console;
    linear.Deallocate(p);
    EXPECT_TRUE(console.Contains("twice in allocator test"));
    linear.Deallocate(q);
    EXPECT_EQ(0, linear.GetNumberOfAllocations());
}

TEST_F(MemoryManagerSetUp, ThreadsAllocateAndFreeEachOthersSlices)
{
    ThreadsafeLinearAllocator linear(kBlock, 8, "test");
    constexpr int kThreads = 4;
    constexpr int kPerThread = 3000;
    std::vector<std::atomic<void*>> handoff(kThreads * kPerThread);
    std::atomic<int> produced{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            // Each thread allocates its share and frees the share of the thread before it.
            const int mine = t * kPerThread;
            const int theirs = ((t + kThreads - 1) % kThreads) * kPerThread;
            for (int i = 0; i < kPerThread; ++i)
            {
                const size_t size = 8 + (i * 37) % 700;
                void* p = linear.Allocate(size, 16);
                Fill(p, 8, static_cast<uint8_t>(mine + i));
                handoff[mine + i].store(p);
                produced.fetch_add(1);
                void* other = nullptr;
                // Stays ten slots behind the producer. The threads wait in a ring, but each stores
                // slot i before waiting for slot i - 10, so they cannot all block. The produced
                // test ends the wait once all 12000 are stored, possibly leaving a slice behind.
                while (i >= 10 && (other = handoff[theirs + i - 10].exchange(nullptr)) == nullptr && produced.load() < kThreads * kPerThread)
                    std::this_thread::yield();
                if (other != nullptr)
                {
                    EXPECT_TRUE(Holds(other, 8, static_cast<uint8_t>(theirs + i - 10)));
                    linear.Deallocate(other);
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // Collects the last ten slices of each share, which no thread reaches, and those left by an
    // ended wait.
    for (auto& slot : handoff)
        if (void* p = slot.exchange(nullptr))
            linear.Deallocate(p);
    EXPECT_EQ(0, linear.GetNumberOfAllocations());
    EXPECT_EQ(0u, linear.GetAllocatedMemorySize());
}
}
