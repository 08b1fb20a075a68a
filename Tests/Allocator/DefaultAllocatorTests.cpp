/*
 * Checks how blocks are laid out, aligned, counted and owned, from the header in front of a user
 * pointer up to whole allocators. The header test pins exact bytes, while the allocator tests use
 * Fill and Holds to show that contents survive a move. The registry tests use made-up addresses
 * that are never dereferenced, so pointers can be placed in chosen regions. Allocator and registry
 * tests give back what they took, so a leftover count or bookkeeping byte reveals a leak.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Core/Allocator/AllocationHeader.h"
#include "Runtime/Core/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/PalvoDefaultAllocator.h"
#include "Runtime/Core/Allocator/PointerRegistry.h"
#include "Tests/Allocator/AllocatorTestSupport.h"

namespace
{
TEST(AllocationHeader, GapFlagAndGapBytesFollowTheSystemAddress)
{
    alignas(64) uint8_t storage[256];
    // The gap is what makes offset + gap + 8 a multiple of the alignment: 0 + 56 + 8 = 64, and 40
    // + 16 + 8 = 64.
    const struct
    {
        size_t offset, alignment, gap;
    } cases[] = {
        {0, 16, 8},   // a 16-aligned system block needs 8 bytes so that block + 8 + header is aligned
        {8, 16, 0},   // already aligned after the header: no gap
        {0, 64, 56},
        {40, 64, 16},
    };
    for (const auto& c : cases)
    {
        std::memset(storage, 0, sizeof(storage));
        void* user = AllocationHeader::Write(storage + c.offset, 100, c.alignment);
        EXPECT_EQ(storage + c.offset + c.gap + 8, user);
        EXPECT_TRUE(IsAligned(user, c.alignment));
        uint64_t word;
        std::memcpy(&word, static_cast<uint8_t*>(user) - 8, 8);
        // The header word holds the size shifted left by one, with the low bit telling whether a
        // gap precedes it: 100 gives 200 without a gap and 201 with one.
        EXPECT_EQ((uint64_t(100) << 1) | (c.gap != 0 ? 1 : 0), word);
        EXPECT_EQ(c.gap, AllocationHeader::Gap(user));
        EXPECT_EQ(storage + c.offset, AllocationHeader::SystemBlock(user));
        // The last 4 gap bytes, just before the header, hold the gap's length and the rest is 0xAA
        // filler: 52 filler bytes for a gap of 56, 4 for a gap of 8. Without a gap those bytes lie
        // outside the block.
        if (c.gap != 0)
        {
            uint32_t stored;
            std::memcpy(&stored, static_cast<uint8_t*>(user) - 12, 4);
            EXPECT_EQ(c.gap, stored);
            for (size_t i = 0; i + 4 < c.gap; ++i)
                EXPECT_EQ(0xAA, storage[c.offset + i]) << i;
        }
    }
}

TEST(PalvoDefaultAllocator, BlocksAreAlignedCountedAndOwned)
{
    PalvoDefaultAllocator<LowLevelAllocator> a("test");
    std::vector<void*> blocks;
    for (int alignment : {16, 32, 64, 256, 4096})
    {
        for (size_t size : {1, 15, 16, 17, 100, 4000, 70000})
        {
            void* p = a.Allocate(size, alignment);
            ASSERT_NE(nullptr, p);
            EXPECT_TRUE(IsAligned(p, alignment));
            // The reported size is the requested one, without header, gap or rounding.
            EXPECT_EQ(size, a.GetPtrSize(p));
            EXPECT_TRUE(a.Contains(p));
            EXPECT_FALSE(a.Contains(static_cast<uint8_t*>(p) + 16)) << "interior pointers are not blocks";
            Fill(p, size, 1);
            blocks.push_back(p);
        }
    }
    // Five alignments times seven sizes make 35 live blocks.
    EXPECT_EQ(35, a.GetNumberOfAllocations());
    for (void* p : blocks)
    {
        a.Deallocate(p);
        EXPECT_FALSE(a.Contains(p));
    }
    EXPECT_EQ(0, a.GetNumberOfAllocations());
    EXPECT_EQ(0u, a.GetAllocatedMemorySize());
    EXPECT_EQ(0u, a.GetBookkeepingMemorySize()) << "registry nodes are released when they empty";
}

// Raises the alignment from 16 to 128 with sizes that grow and shrink, so the gap can differ from
// one system address to the next and the contents have to follow the user pointer.
TEST(PalvoDefaultAllocator, ReallocationMovesContentsToANewGap)
{
    PalvoDefaultAllocator<LowLevelAllocator> a("test");
    void* p = a.Allocate(50, 16);
    Fill(p, 50, 7);
    for (size_t size : {5000u, 30u, 100000u, 8u})
    {
        p = a.Reallocate(p, size, 128);
        ASSERT_NE(nullptr, p);
        EXPECT_TRUE(IsAligned(p, 128));
        // The smallest size in the list is 8 and a shrink drops the rest, so the first 8 bytes are
        // the part that must survive every step.
        EXPECT_TRUE(Holds(p, size < 8 ? size : 8, 7));
        EXPECT_TRUE(a.Contains(p));
        EXPECT_EQ(1, a.GetNumberOfAllocations());
        EXPECT_EQ(size, a.GetAllocatedMemorySize());
    }
    a.Deallocate(p);
    EXPECT_EQ(0, a.GetNumberOfAllocations());
}

TEST(PointerRegistry, EmptyRegionsGiveTheirNodesBack)
{
    PointerRegistry r;
    // Two pointers in one 2^25-byte region, one in another.
    const uintptr_t base = uintptr_t(0x7f12) << 32;
    // Both addresses lie within the first 0x2000 bytes after base and share one level-4 node; far
    // is 5 * 32 MiB further on and needs nodes of its own.
    const void* a = reinterpret_cast<void*>(base + 0x10);
    const void* b = reinterpret_cast<void*>(base + 0x1230);
    const void* far = reinterpret_cast<void*>(base + (uintptr_t(5) << 25));
    EXPECT_TRUE(r.Register(a));
    const size_t oneRegion = r.GetBookkeepingBytes();
    EXPECT_TRUE(r.Register(b));
    EXPECT_EQ(oneRegion, r.GetBookkeepingBytes()) << "same level-4 node";
    EXPECT_TRUE(r.Register(far));
    EXPECT_GT(r.GetBookkeepingBytes(), oneRegion);
    EXPECT_FALSE(r.Contains(reinterpret_cast<void*>(base + 0x20)));
    EXPECT_TRUE(r.Unregister(far));
    EXPECT_EQ(oneRegion, r.GetBookkeepingBytes());
    EXPECT_FALSE(r.Unregister(far));
    EXPECT_TRUE(r.Unregister(a));
    EXPECT_TRUE(r.Unregister(b));
    EXPECT_EQ(0u, r.GetBookkeepingBytes());
}

// Steps that go back and forth between regions (the registry remembers the level-4 nodes it used
// lately, and regions 512 KiB apart share one memory of them), free a region's last pointer and
// fill it again: every answer and the bookkeeping stay exact.
TEST(PointerRegistry, AnswersStayExactAcrossRegionChanges)
{
    PointerRegistry r;
    const uintptr_t base = uintptr_t(0x7f12) << 32;
    const uintptr_t next8k = base + 0x2000;             // another level-4 node, same level-3 node
    const uintptr_t otherHigh = uintptr_t(0x5612) << 32;  // another entry
    const uintptr_t sameSlot = base + 0x80000;            // remembered in the same place as base
    struct Step
    {
        char op;   // 'r' register, 'u' unregister (expects the result), 'c' contains
        uintptr_t address;
        bool result;
    };
    // The order matters, as each step relies on the state left by those before it. For example,
    // sameSlot + 0x30 must be absent while base + 0x30 is registered: both are remembered in the
    // same place, and a lookup that did not compare the region would answer true.
    const Step steps[] = {
        {'r', base + 0x10, true},     {'c', base + 0x10, true},     {'c', base + 0x20, false},   {'r', next8k + 0x40, true},
        {'c', base + 0x10, true},     {'u', base + 0x10, true},     {'c', base + 0x10, false},   {'u', base + 0x10, false},
        {'c', next8k + 0x40, true},   {'r', base + 0x30, true},     {'c', base + 0x30, true},    {'r', otherHigh + 0x10, true},
        {'u', next8k + 0x40, true},   {'c', next8k + 0x40, false},  {'u', next8k + 0x50, false}, {'c', otherHigh + 0x10, true},
        {'u', otherHigh + 0x10, true}, {'c', otherHigh + 0x10, false}, {'r', sameSlot + 0x10, true}, {'c', base + 0x30, true},
        {'c', sameSlot + 0x10, true},  {'c', sameSlot + 0x30, false},  {'u', base + 0x30, true},     {'c', sameSlot + 0x10, true},
        {'c', base + 0x30, false},     {'u', sameSlot + 0x10, true},   {'c', sameSlot + 0x10, false}, {'r', sameSlot + 0x20, true},
        {'c', base + 0x30, false},     {'u', base + 0x30, false},      {'u', sameSlot + 0x20, true},
    };
    size_t oneRegion = 0;
    for (const Step& step : steps)
    {
        const void* p = reinterpret_cast<const void*>(step.address);
        // The first 'c' step comes second, when base + 0x10 is the only pointer registered, so
        // this captures the cost of one region; later steps leave it alone because it is no longer
        // 0.
        if (oneRegion == 0 && step.op == 'c')
            oneRegion = r.GetBookkeepingBytes();
        if (step.op == 'r')
            EXPECT_TRUE(r.Register(p));
        else if (step.op == 'u')
            EXPECT_EQ(r.Unregister(p), step.result) << std::hex << step.address;
        else
            EXPECT_EQ(r.Contains(p), step.result) << std::hex << step.address;
    }
    EXPECT_EQ(0u, r.GetBookkeepingBytes());
    // A region emptied and filled again gets a fresh node, not the freed one.
    EXPECT_TRUE(r.Register(reinterpret_cast<void*>(base + 0x10)));
    EXPECT_EQ(oneRegion, r.GetBookkeepingBytes());
    EXPECT_TRUE(r.Contains(reinterpret_cast<void*>(base + 0x10)));
    EXPECT_TRUE(r.Unregister(reinterpret_cast<void*>(base + 0x10)));
    EXPECT_EQ(0u, r.GetBookkeepingBytes());
}

// Each different value of the upper 32 address bits takes an entry of its own, so kEntries of them
// fill the registry and the next is refused. Counting from 1 keeps the null pointer out.
TEST(PointerRegistry, OneHighWordTooManyIsReportedAndNotTracked)
{
    PointerRegistry r;
    constexpr uintptr_t kEntries = PointerRegistry::kEntries;
    for (uintptr_t high = 1; high <= kEntries; ++high)
        EXPECT_TRUE(r.Register(reinterpret_cast<void*>(high << 32)));
    ConsoleCapture console;
    const void* extra = reinterpret_cast<void*>((kEntries + 1) << 32);
    EXPECT_FALSE(r.Register(extra));
    EXPECT_FALSE(r.Contains(extra));
    EXPECT_TRUE(console.Contains("Using memoryadresses from more that 16GB of memory"));
    // The refused pointer must not have displaced an entry: each earlier one can still be
    // unregistered.
    for (uintptr_t high = 1; high <= kEntries; ++high)
        EXPECT_TRUE(r.Unregister(reinterpret_cast<void*>(high << 32)));
}

// Blocks up to 16-byte alignment come from plain malloc and realloc: still aligned, the bytes kept.
TEST(IphoneNewLabelAllocator, PlainBlocksKeepTheirAlignmentThroughReallocation)
{
    IphoneNewLabelAllocator a("IOS new_delete");
    for (size_t size : {1u, 15u, 16u, 17u, 100u, 4000u, 70000u})
    {
        for (int alignment : {1, 8, 16})
        {
            void* p = a.Allocate(size, alignment);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(IsAligned(p, 16)) << size << " " << alignment;
            Fill(p, size, 7);
            // Growing to 3 * size + 5, from 1 to 8 or from 100 to 305, lets the block move; only
            // the first size bytes have known contents afterwards.
            p = a.Reallocate(p, 3 * size + 5, alignment);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(IsAligned(p, 16)) << size << " " << alignment;
            EXPECT_TRUE(Holds(p, size, 7)) << size << " " << alignment;
            EXPECT_TRUE(a.Contains(p));
            EXPECT_TRUE(a.TryDeallocate(p));
        }
    }
    EXPECT_EQ(0, a.GetNumberOfAllocations());
}

TEST(IphoneNewLabelAllocator, OwnsOnlyTheStartsOfItsOwnBlocks)
{
    IphoneNewLabelAllocator a("IOS new_delete");
    PalvoDefaultAllocator<LowLevelAllocator> other("other");
    void* mine = a.Allocate(100, 16);
    void* theirs = other.Allocate(100, 16);
    void* system = std::malloc(64);
    EXPECT_TRUE(a.Contains(mine));
    EXPECT_FALSE(a.Contains(static_cast<uint8_t*>(mine) + 16));
    EXPECT_FALSE(a.Contains(theirs));
    EXPECT_FALSE(a.Contains(system));
    EXPECT_FALSE(a.TryDeallocate(theirs));
    // A lower bound, because the usable size may exceed the request, unlike the exact size
    // PalvoDefaultAllocator reports.
    EXPECT_GE(a.GetPtrSize(mine), 100u);
    Fill(mine, 100, 4);
    // The alignment rises from 16 to 64 here, beyond what plain realloc guarantees, so the first
    // 100 bytes have to be carried over to a suitably aligned place.
    mine = a.Reallocate(mine, 3000, 64);
    EXPECT_TRUE(IsAligned(mine, 64));
    EXPECT_TRUE(Holds(mine, 100, 4));
    EXPECT_EQ(1, a.GetNumberOfAllocations());
    EXPECT_TRUE(a.TryDeallocate(mine));
    EXPECT_EQ(0, a.GetNumberOfAllocations());
    other.Deallocate(theirs);
    std::free(system);
}
}
