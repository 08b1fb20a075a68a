/*
 * Checks a pool that hands out fixed-size blocks carved from larger chunks. The tests build pools
 * that take their chunks from the allocator behind kMemPoolAlloc and compare that allocator's
 * allocation count before and after, so a leaked chunk shows up as a higher count. They also pin
 * down the rounding of sizes, the order of reuse and the refusal of oversized requests.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Runtime/Core/Allocator/MemoryPool.h"
#include "Runtime/Core/InitCleanup.h"
#include "Tests/Allocator/AllocatorTestSupport.h"

namespace
{
TEST(MemoryPool, SizesAreRoundedAsTheEngineExpects)
{
    const struct
    {
        // The block count per chunk is the whole quotient of the rounded sizes: 4096 / 24 gives
        // 170 with 16 bytes left over, and 32768 / 40 gives 819.
        int blockSize, chunkSize, expectedBlock, expectedChunk, perChunk;
    } cases[] = {
        {3, 5000, 8, 8192, 1024},
        {24, 4096, 24, 4096, 170},
        {int(0x80000000u | 40u), 32768, 40, 32768, 819},  // the top bit of the size is a flag
    };
    for (const auto& c : cases)
    {
        MemoryPool pool(true, "test", c.blockSize, c.chunkSize, kMemPoolAlloc);
        EXPECT_EQ(c.expectedBlock, pool.GetBlockSize());
        EXPECT_EQ(c.expectedChunk, pool.GetChunkSize());
        EXPECT_EQ(c.perChunk, pool.GetBlocksPerChunk());
    }
}

TEST_F(MemoryManagerSetUp, PoolsGrowByChunksAndReuseFreedBlocksLastFirst)
{
    BaseAllocator* owner = Allocator(kMemPoolAlloc);
    const int before = owner->GetNumberOfAllocations();
    {
        MemoryPool pool(true, "EventManager", 24, 4096, kMemPoolAlloc);
        std::set<void*> seen;
        std::vector<void*> blocks;
        // 170 blocks fill a chunk, so these 511 allocations fill three and open a fourth.
        for (int i = 0; i < 170 * 3 + 1; ++i)
        {
            void* p = pool.Allocate();
            ASSERT_NE(nullptr, p);
            EXPECT_TRUE(IsAligned(p, 8));
            EXPECT_TRUE(seen.insert(p).second) << "a block handed out twice";
            blocks.push_back(p);
        }
        EXPECT_EQ(4, pool.GetChunkCount());
        // The first chunk's blocks are in address order.
        EXPECT_EQ(static_cast<uint8_t*>(blocks[0]) + 24, blocks[1]);
        pool.Deallocate(blocks[5]);
        pool.Deallocate(blocks[9]);
        EXPECT_EQ(blocks[9], pool.Allocate());
        EXPECT_EQ(blocks[5], pool.Allocate());
        for (void* p : blocks)
            pool.Deallocate(p);
        // A request for 16 bytes still takes a whole 24-byte block, so 511 of them use up exactly
        // the blocks just freed.
        for (size_t i = 0; i < blocks.size(); ++i)
            pool.Allocate(16);
        EXPECT_EQ(4, pool.GetChunkCount()) << "freed blocks are reused before a chunk is added";
        EXPECT_GT(owner->GetNumberOfAllocations(), before);
    }
    EXPECT_EQ(before, owner->GetNumberOfAllocations()) << "destroying the pool frees every chunk";
}

TEST(MemoryPool, OversizedRequestsAreRefused)
{
    MemoryPool pool(true, "test", 24, 4096, kMemPoolAlloc);
    ConsoleCapture console;
    EXPECT_EQ(nullptr, pool.Allocate(25));
    EXPECT_TRUE(console.Contains("requested larger amount than block size! requested: 25, blocksize: 24"));
    // The refusal leaves the pool usable, and a request of exactly the block size fits.
    EXPECT_NE(nullptr, pool.Allocate(24));
}

TEST_F(MemoryManagerSetUp, RegisteredPoolsAreDestroyedWithTheRegistry)
{
    // Counted before the pool object itself is created, because that comes from the same
    // allocator.
    const int before = Allocator(kMemPoolAlloc)->GetNumberOfAllocations();
    MemoryPool* pool = PALVO_NEW(MemoryPool, kMemPoolAlloc, true, "mempoolalloc", 64, 32768, kMemPoolAlloc);
    RegisterMemoryPool(pool);
    EXPECT_NE(nullptr, pool->Allocate());
    EXPECT_GT(Allocator(kMemPoolAlloc)->GetNumberOfAllocations(), before);
    RunCleanupCallbacks();
    EXPECT_GE(before, Allocator(kMemPoolAlloc)->GetNumberOfAllocations()) << "the pool, its chunks and the registry are freed";
}
}
