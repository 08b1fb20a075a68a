/*
 * Tests the labelled allocation functions and global operator new and delete on top of the memory
 * manager. A label selects an allocator, while a free or reallocation looks for the allocator that
 * owns the block, so the two may differ. The tests compare allocation counts, reserved bytes and
 * captured console text to see which allocator served a request and whether a failure was
 * reported. Most use a fixture that has the manager set up; the last one performs set-up and
 * clean-up itself to cover blocks that live across either.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/TLSAllocator.h"
#include "Tests/Allocator/AllocatorTestSupport.h"

#if defined(PALVO_ASAN)
// The out-of-memory tests ask for more than any machine has; the sanitizer must answer null.
extern "C" const char* __asan_default_options()
{
    // AddressSanitizer reads these options at start-up. By default it ends the process on a
    // request beyond its limit, so the tests would not see the null result.
    return "allocator_may_return_null=1";
}
#endif

namespace
{
// 70368744177664 bytes, the number the out-of-memory report prints. It is far enough below
// SIZE_MAX to fail as out of memory and not as an overflow.
constexpr size_t kHugeSize = size_t(1) << 46;

TEST_F(MemoryManagerSetUp, LabelsRouteToTheirAllocators)
{
    struct Case
    {
        int32_t label;
        const char* allocator;
    } cases[] = {
        {kMemDefault, "ALLOC_DEFAULT"},     {kMemTempOverflow, "ALLOC_DEFAULT"}, {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
        {kMemTempJobAlloc, "ALLOC_TEMP_JOB"}, {kMemNewDelete, "IOS new_delete"},  {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemTexture, "ALLOC_GFX"},         {kMemVertexData, "ALLOC_GFX"},      {kMemMemoryProfiler, "ALLOC_PROFILER"},
        {kMemEditorMetric, "ALLOC_DEFAULT"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.allocator, Allocator(c.label)->GetName()) << GetMemoryLabelName(c.label);
    EXPECT_EQ(nullptr, Allocator(kMemLabelFixedCount + 3)) << "a free custom slot has no allocator";
}

TEST_F(MemoryManagerSetUp, AlignmentIsRoundedToAMultipleOf16)
{
    // The rounded alignment is what the out-of-memory report names.
    const struct
    {
        size_t requested;
        // The result is the next multiple of 16, not the next power of two: 20 becomes 32, but 48
        // stays 48. The requests fail because of their size, which makes the rounded value
        // visible.
        const char* reported;
    } rounding[] = {{1, "with 16 alignment"}, {8, "with 16 alignment"}, {16, "with 16 alignment"}, {20, "with 32 alignment"}, {48, "with 48 alignment"}};
    for (const auto& c : rounding)
    {
        ConsoleCapture console;
        EXPECT_EQ(nullptr, AllocateLabelled(size_t(1) << 46, c.requested, kMemDefault, kAllocateOptionNone, "", __LINE__));
        EXPECT_TRUE(console.Contains(c.reported)) << c.requested;
    }
    for (int32_t label : {kMemDefault, kMemTempAlloc, kMemTempJobAlloc, kMemNewDelete, kMemTexture})
    {
        for (size_t alignment : {1, 8, 16, 32, 64, 4096})
        {
            void* p = AllocateLabelled(24, alignment, label, kAllocateOptionNone, "", __LINE__);
            ASSERT_NE(nullptr, p);
            EXPECT_TRUE(IsAligned(p, alignment < 16 ? 16 : alignment)) << "label " << label << " alignment " << alignment;
            FreeLabelled(p, label);
        }
    }
}

TEST_F(MemoryManagerSetUp, ZeroBytesGiveDistinctBlocksAndNullFreesAreIgnored)
{
    void* a = AllocateLabelled(0, 16, kMemDefault, kAllocateOptionNone, "", __LINE__);
    void* b = AllocateLabelled(0, 16, kMemDefault, kAllocateOptionNone, "", __LINE__);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    FreeLabelled(a, kMemDefault);
    FreeLabelled(b, kMemDefault);
    ConsoleCapture console;
    // Covers each fixed label, including those for temporary memory: a null pointer must not start
    // a search for an owner or print a report.
    for (int32_t label = 0; label < kMemLabelFixedCount; ++label)
        FreeLabelled(nullptr, label);
    EXPECT_EQ("", console.text());
}

TEST_F(MemoryManagerSetUp, SizesNearTheTopOfTheRangeReportOverflow)
{
    ConsoleCapture console;
    EXPECT_EQ(nullptr, AllocateLabelled(SIZE_MAX - 65536, 16, kMemDefault, kAllocateOptionNone, "", __LINE__));
    EXPECT_TRUE(console.Contains("Overflow in memory allocator"));
    console.Clear();
    void* p = AllocateLabelled(32, 16, kMemDefault, kAllocateOptionNone, "", __LINE__);
    // The failed reallocation leaves p allocated, so it still has to be freed below.
    EXPECT_EQ(nullptr, ReallocateLabelled(p, SIZE_MAX - 100, 16, kMemDefault, kAllocateOptionNone, "", __LINE__));
    EXPECT_TRUE(console.Contains("Overflow in memory allocator"));
    FreeLabelled(p, kMemDefault);
}

TEST_F(MemoryManagerSetUp, OutOfMemoryWritesTheReportUnlessAskedForNull)
{
    ConsoleCapture console;
    EXPECT_EQ(nullptr, AllocateLabelled(kHugeSize, 20, kMemTexture, kAllocateOptionNone, "Texture.cpp", 77));
    const std::string& text = console.text();
    EXPECT_NE(std::string::npos, text.find("Could not allocate memory: System out of memory!\n"
                                           "Trying to allocate: 70368744177664B with 32 alignment. MemoryLabel: Texture\n"
                                           "Allocation happend at: Line:77 in Texture.cpp\n"
                                           "Memory overview\n\n[ ALLOC_DEFAULT ] used: "));
    // Zero peak as well as zero use: the failed texture request was not counted, and nothing was
    // allocated from this allocator since set-up.
    EXPECT_NE(std::string::npos, text.find("[ ALLOC_GFX ] used: 0B | peak: 0B | reserved: 0B \n"));
    EXPECT_EQ(std::string::npos, text.find("ALLOC_FALLBACK"));

    console.Clear();
    EXPECT_EQ(nullptr, AllocateLabelled(kHugeSize, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    EXPECT_EQ(nullptr, AllocateLabelled(kHugeSize, 16, kMemLabelFixedCount + 5, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    EXPECT_EQ("", console.text());

    // Only 16 bytes, yet it ends in the same report, because this custom slot has no allocator to
    // ask. Labels past the fixed ones are named Custom.
    EXPECT_EQ(nullptr, AllocateLabelled(16, 16, kMemLabelFixedCount + 5, kAllocateOptionNone, "", 5));
    EXPECT_TRUE(console.Contains("MemoryLabel: Custom\n"));
}

TEST_F(MemoryManagerSetUp, GlobalNewThrowsAfterTheReport)
{
    ConsoleCapture console;
    EXPECT_THROW((void)::operator new(kHugeSize), std::bad_alloc);
    EXPECT_TRUE(console.Contains("MemoryLabel: NewDelete\n"));
    EXPECT_TRUE(console.Contains("Allocation happend at: Line:0 in Overloaded New\n"));
    // The nothrow form turns the same failure into null, as callers of that overload expect.
    EXPECT_EQ(nullptr, ::operator new(kHugeSize, std::nothrow));
}

TEST_F(MemoryManagerSetUp, GlobalOperatorsAllocateUnderNewDelete)
{
    BaseAllocator* newDelete = Allocator(kMemNewDelete);
    std::vector<std::string*> strings;
    // The vector's own storage also comes from operator new. Reserving before the count is read
    // keeps that block out of the difference, and 100 entries fit without growing.
    strings.reserve(100);
    const int before = newDelete->GetNumberOfAllocations();
    for (int i = 0; i < 100; ++i)
        strings.push_back(new std::string(100 + i, 'x'));
    EXPECT_EQ(newDelete, GetMemoryManager().FindOwningAllocator(strings[0]));
    // double has a trivial destructor, so the array can be released by calling operator delete[]
    // directly. That call must pass the alignment too, to match the aligned form used here.
    auto* aligned = new (std::align_val_t(64)) double[3];
    EXPECT_TRUE(IsAligned(aligned, 64));
    EXPECT_EQ(newDelete, GetMemoryManager().FindOwningAllocator(aligned));
    // Each string is two blocks, the object and its characters, since 100 or more characters do
    // not fit in the object itself. That makes 200, and the aligned array is one more.
    EXPECT_GE(newDelete->GetNumberOfAllocations(), before + 201);
    ::operator delete[](aligned, std::align_val_t(64));
    for (std::string* s : strings)
        delete s;
    EXPECT_EQ(before, newDelete->GetNumberOfAllocations());
}

TEST_F(MemoryManagerSetUp, StatisticsReturnToZeroAfterABalancedWorkload)
{
    // Allocators that nothing else uses in this process start and end at zero.
    for (int32_t label : {kMemTexture, kMemProfiler, kMemBaseObject})
    {
        BaseAllocator* a = Allocator(label);
        std::vector<void*> blocks;
        for (size_t i = 0; i < 200; ++i)
        {
            blocks.push_back(AllocateLabelled(1 + i * 13, 16, label, kAllocateOptionNone, "", __LINE__));
            // The new size exceeds the old one at each step, from 1 to 3 bytes up to 2588 to 3386.
            // A reallocation replaces a block, so the count must be 200 afterwards, not 400.
            blocks.back() = ReallocateLabelled(blocks.back(), 3 + i * 17, 16, label, kAllocateOptionNone, "", __LINE__);
        }
        EXPECT_EQ(200, a->GetNumberOfAllocations());
        EXPECT_GT(a->GetAllocatedMemorySize(), 0u);
        EXPECT_GE(a->GetPeakAllocatedMemorySize(), a->GetAllocatedMemorySize());
        for (void* p : blocks)
            FreeLabelled(p, label);
        EXPECT_EQ(0, a->GetNumberOfAllocations()) << a->GetName();
        EXPECT_EQ(0u, a->GetAllocatedMemorySize()) << a->GetName();
        EXPECT_EQ(0u, a->GetReservedMemorySize()) << a->GetName();
        EXPECT_EQ(0u, a->GetBookkeepingMemorySize()) << a->GetName();
    }
    // Temporary memory: the thread's stack and the job allocator come back to where they were.
    StackAllocator* stack = TLSAllocator<StackAllocator>::GetCurrentAllocator();
    ASSERT_NE(nullptr, stack);
    BaseAllocator* job = Allocator(kMemTempJobAlloc);
    std::vector<void*> temp, jobs;
    for (size_t i = 0; i < 50; ++i)
    {
        temp.push_back(AllocateLabelled(1 + i * 31, 16, kMemTempAlloc, kAllocateOptionNone, "", __LINE__));
        jobs.push_back(AllocateLabelled(1 + i * 31, 16, kMemTempJobAlloc, kAllocateOptionNone, "", __LINE__));
    }
    EXPECT_EQ(50, stack->GetNumberOfAllocations());
    EXPECT_EQ(50, job->GetNumberOfAllocations());
    for (size_t i = 0; i < 50; ++i)
    {
        // The thread's stack is unwound in reverse order, last block first. The job blocks go in
        // allocation order, which shows that their allocator does not depend on reverse frees.
        FreeLabelled(temp[49 - i], kMemTempAlloc);
        FreeLabelled(jobs[i], kMemTempJobAlloc);
    }
    EXPECT_EQ(0, stack->GetNumberOfAllocations());
    EXPECT_EQ(0u, stack->GetAllocatedMemorySize());
    EXPECT_EQ(0, job->GetNumberOfAllocations());
    EXPECT_EQ(0u, job->GetAllocatedMemorySize());
}

TEST_F(MemoryManagerSetUp, ReallocationKeepsContentsAcrossAllocators)
{
    for (int32_t label : {kMemDefault, kMemTempAlloc, kMemTempJobAlloc, kMemNewDelete, kMemGeometry})
    {
        void* p = AllocateLabelled(40, 16, label, kAllocateOptionNone, "", __LINE__);
        Fill(p, 40, 3);
        p = ReallocateLabelled(p, 5000, 32, label, kAllocateOptionNone, "", __LINE__);
        ASSERT_NE(nullptr, p);
        EXPECT_TRUE(IsAligned(p, 32));
        EXPECT_TRUE(Holds(p, 40, 3)) << "label " << label;
        p = ReallocateLabelled(p, 10, 16, label, kAllocateOptionNone, "", __LINE__);
        EXPECT_TRUE(Holds(p, 10, 3)) << "label " << label;
        // Reallocating to zero bytes frees the block and gives null, so the loop has nothing left
        // to free.
        EXPECT_EQ(nullptr, ReallocateLabelled(p, 0, 16, label, kAllocateOptionNone, "", __LINE__));
    }
}

TEST_F(MemoryManagerSetUp, FreeingUnderAnotherLabelFreesThroughTheOwnerAndSaysSo)
{
    BaseAllocator* gfx = Allocator(kMemTexture);
    void* p = AllocateLabelled(100, 16, kMemTexture, kAllocateOptionNone, "", __LINE__);
    ConsoleCapture console;
    FreeLabelled(p, kMemDefault);
    EXPECT_EQ(0, gfx->GetNumberOfAllocations());
    EXPECT_TRUE(console.Contains("freed under label Default was allocated by allocator ALLOC_GFX"));

    // Moving a block to another label's allocator is a normal reallocation.
    void* q = AllocateLabelled(64, 16, kMemDefault, kAllocateOptionNone, "", __LINE__);
    Fill(q, 64, 9);
    // The new label decides where the block goes: it leaves the default allocator for ALLOC_GFX
    // and takes its 64 bytes along. Unlike the free above, the change of label is intended here.
    q = ReallocateLabelled(q, 128, 16, kMemTexture, kAllocateOptionNone, "", __LINE__);
    EXPECT_EQ(gfx, GetMemoryManager().FindOwningAllocator(q));
    EXPECT_TRUE(Holds(q, 64, 9));
    FreeLabelled(q, kMemTexture);
}

TEST_F(MemoryManagerSetUp, DoubleAndForeignFreesAreReportedNotPerformed)
{
    struct Case
    {
        int32_t label;
    } cases[] = {{kMemDefault}, {kMemNewDelete}, {kMemTexture}, {kMemTempJobAlloc}, {kMemTempAlloc}};
    for (const Case& c : cases)
    {
        // Stays live so that its allocator still has memory in use when p is freed twice. For the
        // thread's stack it lies beneath p, so freeing p first keeps the order.
        void* keep = AllocateLabelled(48, 16, c.label, kAllocateOptionNone, "", __LINE__);
        void* p = AllocateLabelled(48, 16, c.label, kAllocateOptionNone, "", __LINE__);
        FreeLabelled(p, c.label);
        ConsoleCapture console;
        FreeLabelled(p, c.label);
        // Either wording passes. The first comes from an allocator that still recognises the
        // address, the second when none claims it any more, and which one applies depends on the
        // label.
        EXPECT_TRUE(console.Contains(" twice") || console.Contains("that no allocator holds")) << "label " << c.label << ": " << console.text();
        FreeLabelled(keep, c.label);
    }
    int onTheStack = 0;
    ConsoleCapture console;
    FreeLabelled(&onTheStack, kMemDefault);
    EXPECT_TRUE(console.Contains("that no allocator holds"));
}

TEST_F(MemoryManagerSetUp, TempAllocWithoutAThreadStackIsServedByTheJobAllocator)
{
    BaseAllocator* job = Allocator(kMemTempJobAlloc);
    void* p = nullptr;
    // A plain thread that skips ThreadInitialize has no stack of its own, so the temporary label
    // falls back to the job allocator. The reallocation must find that owner as well, or the final
    // count would not return to 0.
    std::thread([&] {
        p = AllocateLabelled(200, 16, kMemTempAlloc, kAllocateOptionNone, "", __LINE__);
        EXPECT_EQ(job, GetMemoryManager().FindOwningAllocator(p));
        EXPECT_EQ(1, job->GetNumberOfAllocations());
        p = ReallocateLabelled(p, 400, 16, kMemTempAlloc, kAllocateOptionNone, "", __LINE__);
        FreeLabelled(p, kMemTempAlloc);
    }).join();
    EXPECT_EQ(0, job->GetNumberOfAllocations());
}

TEST_F(MemoryManagerSetUp, EngineThreadsGetAndReturnTheirStack)
{
    BaseAllocator* temp = Allocator(kMemTempAlloc);
    const size_t mainReserved = temp->GetReservedMemorySize();
    EXPECT_EQ(size_t(1) << 20, mainReserved);
    std::thread([&] {
        GetMemoryManager().ThreadInitialize();
        // The main thread's stack holds 1048576 bytes and this thread adds 65536, giving 1114112.
        // ThreadCleanup takes the addition back, and p is freed before it because it lives in that
        // stack.
        EXPECT_EQ(mainReserved + 65536, temp->GetReservedMemorySize());
        void* p = AllocateLabelled(100, 16, kMemTempAlloc, kAllocateOptionNone, "", __LINE__);
        EXPECT_EQ(temp, GetMemoryManager().FindOwningAllocator(p));
        FreeLabelled(p, kMemTempAlloc);
        GetMemoryManager().ThreadCleanup();
    }).join();
    EXPECT_EQ(mainReserved, temp->GetReservedMemorySize());
}

TEST_F(MemoryManagerSetUp, TempJobMemoryIsFreedByAnotherThread)
{
    BaseAllocator* job = Allocator(kMemTempJobAlloc);
    constexpr int kBlocks = 5000;  // several linear blocks' worth
    // Sized up front, so the producer only writes elements. It is joined before the consumer
    // starts, which orders the two threads without a lock.
    std::vector<void*> blocks(kBlocks);
    std::thread producer([&] {
        for (int i = 0; i < kBlocks; ++i)
        {
            blocks[i] = AllocateLabelled(16 + (i % 97) * 3, 16, kMemTempJobAlloc, kAllocateOptionNone, "", __LINE__);
            // The smallest block has 16 bytes and the largest 16 + 96 * 3 = 304, so this fill
            // stays inside each of them.
            Fill(blocks[i], 16, static_cast<uint8_t>(i));
        }
    });
    producer.join();
    std::thread consumer([&] {
        for (int i = 0; i < kBlocks; ++i)
        {
            EXPECT_TRUE(Holds(blocks[i], 16, static_cast<uint8_t>(i)));
            FreeLabelled(blocks[i], kMemTempJobAlloc);
        }
    });
    consumer.join();
    EXPECT_EQ(0, job->GetNumberOfAllocations());
    EXPECT_EQ(0u, job->GetAllocatedMemorySize());
}

// Uses no fixture, because the manager must still be inactive when the first blocks are made.
// Naming the main thread comes before those allocations, and set-up follows them.
TEST(MemoryManagerLifetime, BlocksMadeBeforeSetUpGoBackToTheFallbackHeap)
{
    SetCurrentThreadAsMainThread();
    MemoryManager& mm = GetMemoryManager();
    void* early = AllocateLabelled(100, 16, kMemDefault, kAllocateOptionNone, "", __LINE__);
    void* earlyTemp = AllocateLabelled(100, 16, kMemTempJobAlloc, kAllocateOptionNone, "", __LINE__);
    void* earlyMoved = AllocateLabelled(100, 16, kMemDefault, kAllocateOptionNone, "", __LINE__);
    Fill(earlyMoved, 100, 5);
    EXPECT_EQ(mm.GetFallbackAllocator(), mm.FindOwningAllocator(early));
    EXPECT_EQ(1, mm.GetPreSetupTempAllocationCount());
    // Read while the three early blocks are live, so the later check can expect exactly three
    // fewer. Other blocks in the fallback heap do not affect the difference.
    const int fallbackBlocks = mm.GetFallbackAllocator()->GetNumberOfAllocations();

    InitializeMainThreadMemory();
    ASSERT_TRUE(mm.IsActive());
    ConsoleCapture console;
    FreeLabelled(early, kMemDefault);
    FreeLabelled(earlyTemp, kMemTempJobAlloc);
    // Growing an early block moves it out of the fallback heap into the label's allocator, which
    // is now active. With the two frees above, this accounts for the third block that leaves.
    earlyMoved = ReallocateLabelled(earlyMoved, 300, 16, kMemDefault, kAllocateOptionNone, "", __LINE__);
    EXPECT_EQ(mm.GetAllocator(kMemDefault), mm.FindOwningAllocator(earlyMoved));
    EXPECT_TRUE(Holds(earlyMoved, 100, 5));
    EXPECT_EQ(fallbackBlocks - 3, mm.GetFallbackAllocator()->GetNumberOfAllocations());
    EXPECT_EQ(0, mm.GetPreSetupTempAllocationCount());
    EXPECT_EQ("", console.text()) << "no block is reported";

    // Blocks still live at the final clean-up can be freed afterwards; new ones come from the fallback.
    void* late = AllocateLabelled(64, 16, kMemNewDelete, kAllocateOptionNone, "", __LINE__);
    MemoryManagerFrameMaintenance(true);
    // late and earlyMoved are still live here, one from the allocator of kMemNewDelete and one
    // from that of kMemDefault. Clean-up must leave their memory usable.
    CleanupMainThreadMemory();
    EXPECT_FALSE(mm.IsActive());
    EXPECT_EQ(mm.GetFallbackAllocator(), mm.GetAllocator(kMemTexture));
    void* after = AllocateLabelled(64, 16, kMemTexture, kAllocateOptionNone, "", __LINE__);
    EXPECT_EQ(mm.GetFallbackAllocator(), mm.FindOwningAllocator(after));
    FreeLabelled(after, kMemTexture);
    // These two were allocated while the manager was active and are freed after it ended. The
    // console must stay empty, so neither is taken for a foreign or repeated free.
    FreeLabelled(late, kMemNewDelete);
    FreeLabelled(earlyMoved, kMemDefault);
    EXPECT_EQ("", console.text());
}
}
