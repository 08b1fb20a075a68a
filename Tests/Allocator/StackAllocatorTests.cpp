/*
 * Checks a stack allocator whose space returns from the top down, along with the per-thread
 * instances that serve kMemTempAlloc. Requests too large for the block spill into the temp-job
 * allocator, and the overflow seen there decides how far the block grows at the next
 * FrameMaintenance once it is empty. The thread test calls ThreadInitialize before the worker
 * allocates and ThreadCleanup before it ends.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/TLSAllocator.h"
#include "Tests/Allocator/AllocatorTestSupport.h"

namespace
{
TEST_F(MemoryManagerSetUp, StackSpaceReturnsOnlyFromTheTop)
{
    StackAllocator stack(4096, "test");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(100, 16);
    void* c = stack.Allocate(100, 16);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // Freeing the middle block lowers the count, but its 100 bytes stay out of use while c lies
    // above them.
    stack.Deallocate(b);
    EXPECT_EQ(2, stack.GetNumberOfAllocations());
    void* d = stack.Allocate(100, 16);
    EXPECT_GT(d, c) << "a hole below the top is not reused";
    stack.Deallocate(d);
    stack.Deallocate(c);
    EXPECT_TRUE(stack.Contains(a));
    stack.Deallocate(a);
    EXPECT_EQ(0, stack.GetNumberOfAllocations());
    EXPECT_EQ(0u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(0u, stack.GetBookkeepingMemorySize());
    EXPECT_EQ(a, stack.Allocate(100, 16)) << "B, C, A freed: the block is empty again";
}

TEST_F(MemoryManagerSetUp, StackBlocksAreAlignedAndResizedInPlaceAtTheTop)
{
    StackAllocator stack(64 * 1024, "test");
    std::vector<void*> blocks;
    for (int alignment : {16, 32, 64, 128, 1024})
    {
        // The sizes run 1, 6, 11, 16 and 21 bytes, so the end of one block seldom suits the
        // alignment of the next. The last one's 21 bytes are what Fill writes below.
        void* p = stack.Allocate(1 + blocks.size() * 5, alignment);
        EXPECT_TRUE(IsAligned(p, alignment)) << alignment;
        EXPECT_TRUE(stack.Contains(p));
        blocks.push_back(p);
    }
    void* top = blocks.back();
    Fill(top, 21, 3);
    EXPECT_EQ(top, stack.Reallocate(top, 2000, 1024)) << "the topmost block grows in place";
    EXPECT_TRUE(Holds(top, 21, 3));
    void* lower = blocks[1];
    Fill(lower, 6, 8);
    void* moved = stack.Reallocate(lower, 500, 16);
    EXPECT_NE(lower, moved) << "a block below the top moves to grow";
    EXPECT_TRUE(Holds(moved, 6, 8));
    // The moved block is now the topmost, so it goes first. The loop then frees from the top down
    // and skips lower, which Reallocate has already released.
    stack.Deallocate(moved);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        if (*it != lower)
            stack.Deallocate(*it);
    EXPECT_EQ(0, stack.GetNumberOfAllocations());
}

TEST_F(MemoryManagerSetUp, AFullStackSpillsIntoTempJobAndGrowsAtTheNextMaintenance)
{
    BaseAllocator* job = Allocator(kMemTempJobAlloc);
    StackAllocator stack(4096, "test");
    void* small = stack.Allocate(1000, 16);
    void* big = stack.Allocate(10000, 16);
    EXPECT_EQ(job, GetMemoryManager().FindOwningAllocator(big));
    EXPECT_TRUE(stack.Contains(big)) << "the stack answers for its overflow too";
    EXPECT_EQ(10000, stack.GetOverflowBytes());
    Fill(big, 10000, 1);
    big = stack.Reallocate(big, 12000, 16);
    EXPECT_TRUE(Holds(big, 10000, 1));
    stack.FrameMaintenance(false);
    EXPECT_EQ(4096u, stack.GetBlockSize()) << "no growth while blocks are live";
    stack.Deallocate(big);
    stack.Deallocate(small);
    EXPECT_EQ(0, stack.GetOverflowBytes());
    EXPECT_EQ(0, job->GetNumberOfAllocations());
    // Both blocks are gone now, so this pass may replace the block: 4096 + 12000 = 16096, which
    // rounds up to 16384.
    stack.FrameMaintenance(false);
    EXPECT_EQ(16384u, stack.GetBlockSize()) << "4096 + the 12000-byte peak, rounded to a power of two";
    EXPECT_EQ(16384u, stack.GetReservedMemorySize());
    void* fits = stack.Allocate(12000, 16);
    EXPECT_EQ(0, stack.GetOverflowBytes());
    stack.Deallocate(fits);

    // Past one megabyte the block grows a megabyte at a time.
    StackAllocator large(1 << 20, "large");
    // 1048576 + 1500000 = 2548576 bytes, which needs three megabytes; a power of two would have
    // given four.
    void* spill = large.Allocate(1500000, 16);
    large.Deallocate(spill);
    large.FrameMaintenance(true);
    EXPECT_EQ(3u << 20, large.GetBlockSize());
}

TEST_F(MemoryManagerSetUp, DoubleFreesOnTheStackAreReported)
{
    StackAllocator stack(4096, "test");
    void* a = stack.Allocate(64, 16);
    void* b = stack.Allocate(64, 16);
    stack.Deallocate(a);
    ConsoleCapture console;
    // Block a lies under the live b, so its space has not been given back when the second free
    // arrives. The count must not drop again, since b is still allocated.
    stack.Deallocate(a);
    EXPECT_TRUE(console.Contains("twice in allocator test"));
    EXPECT_EQ(1, stack.GetNumberOfAllocations());
    stack.Deallocate(b);
}

TEST_F(MemoryManagerSetUp, TempAllocUsesTheCallingThreadsStack)
{
    StackAllocator* mainStack = TLSAllocator<StackAllocator>::GetCurrentAllocator();
    void* p = AllocateLabelled(256, 16, kMemTempAlloc, kAllocateOptionNone, "", __LINE__);
    EXPECT_EQ(1, mainStack->GetNumberOfAllocations());
    StackAllocator* workerStack = nullptr;
    std::thread([&] {
        GetMemoryManager().ThreadInitialize(4096);
        workerStack = TLSAllocator<StackAllocator>::GetCurrentAllocator();
        void* q = AllocateLabelled(256, 16, kMemTempAlloc, kAllocateOptionNone, "", __LINE__);
        EXPECT_EQ(1, workerStack->GetNumberOfAllocations());
        EXPECT_FALSE(mainStack->Contains(q));
        FreeLabelled(q, kMemTempAlloc);
        // The stack is empty after the free, so it can be resized at once. 6000 bytes would
        // overflow the first 4096 but fit in 8192.
        GetMemoryManager().SetTempAllocatorSize(8192);
        EXPECT_EQ(8192u, workerStack->GetBlockSize());
        q = AllocateLabelled(6000, 16, kMemTempAlloc, kAllocateOptionNone, "", __LINE__);
        EXPECT_EQ(0, workerStack->GetOverflowBytes());
        FreeLabelled(q, kMemTempAlloc);
        GetMemoryManager().ThreadCleanup();
    }).join();
    // join has finished the worker, so its write to workerStack is visible here. Just the address
    // is compared, since the thread's stack has been cleaned up.
    EXPECT_NE(mainStack, workerStack);
    FreeLabelled(p, kMemTempAlloc);
    EXPECT_EQ(0, mainStack->GetNumberOfAllocations());
}

TEST(TLSAllocator, ASecondInstanceIsReportedAndStillWorks)
{
    TLSAllocator<StackAllocator> first("first");
    ConsoleCapture console;
    TLSAllocator<StackAllocator> second("second");
    EXPECT_TRUE(console.Contains("Only one instance of the TLS allocator is allowed because of TLS implementation"));
    EXPECT_EQ(nullptr, second.Allocate(16, 16)) << "no stack on this thread yet";
    EXPECT_FALSE(second.IsUsableOnThread());
}
}
