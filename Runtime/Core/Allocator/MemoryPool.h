#pragma once

#include <cstddef>
#include <cstdint>

// Hands out blocks of one fixed size from larger chunks; freed blocks go on a free list, so that
// small objects made and destroyed at a high rate cost a pointer swap. Not thread-safe: one
// owner thread at a time.
class MemoryPool
{
public:
    MemoryPool(bool threadCheck, const char* name, int blockSize, int chunkSize, int32_t label, int alignment = 16);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    void* Allocate();
    void* Allocate(size_t size);
    void Deallocate(void* block);

    int GetBlockSize() const { return static_cast<int>(m_BlockSize); }
    int GetChunkSize() const { return static_cast<int>(m_ChunkSize); }
    int GetBlocksPerChunk() const { return static_cast<int>(m_BlocksPerChunk); }
    int GetChunkCount() const { return static_cast<int>(m_ChunkCount); }

private:
    void AddChunk();

    uint32_t m_BlockSize;
    uint32_t m_ChunkSize;
    uint32_t m_BlocksPerChunk;
    void** m_Chunks = nullptr;
    uint32_t m_ChunkCount = 0;
    uint32_t m_ChunkCapacity = 0;
    void* m_FreeList = nullptr;
    int32_t m_Alignment;
    int32_t m_Label;
};

// The process-wide pool of 32-byte blocks ("mempoolalloc") that small ordered sets share; made
// on first use and kept for the life of the process.
MemoryPool& GetSharedNodePool();

// Enters a pool in the registry, which destroys it at engine shutdown.
void RegisterMemoryPool(MemoryPool* pool);
