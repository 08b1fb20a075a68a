#include "Runtime/Core/Allocator/MemoryPool.h"

#include <cstdio>
#include <new>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Core/Logging/LogAssert.h"

MemoryPool::MemoryPool(bool, const char*, int blockSize, int chunkSize, int32_t label, int alignment)
    : m_Alignment(alignment), m_Label(label)
{
    uint32_t size = static_cast<uint32_t>(blockSize) & 0x7FFFFFFFu;
    m_BlockSize = size < 8 ? 8 : size;
    m_ChunkSize = (static_cast<uint32_t>(chunkSize) + 4095u) & ~4095u;
    m_BlocksPerChunk = m_ChunkSize / m_BlockSize;
}

MemoryPool::~MemoryPool()
{
    for (uint32_t i = 0; i < m_ChunkCount; ++i)
        FreeLabelled(m_Chunks[i], m_Label);
    FreeLabelled(m_Chunks, m_Label);
    m_Chunks = nullptr;
    m_ChunkCount = m_ChunkCapacity = 0;
    m_FreeList = nullptr;
}

void MemoryPool::AddChunk()
{
    if (m_BlocksPerChunk == 0)
        return;  // a chunk smaller than one block holds nothing
    if (m_ChunkCount == m_ChunkCapacity)
    {
        const uint32_t capacity = m_ChunkCapacity == 0 ? 8 : m_ChunkCapacity * 2;
        void* grown = ReallocateLabelled(m_Chunks, capacity * sizeof(void*), 16, m_Label, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
        if (grown == nullptr)
            return;
        m_Chunks = static_cast<void**>(grown);
        m_ChunkCapacity = capacity;
    }
    uint8_t* chunk = static_cast<uint8_t*>(AllocateLabelled(m_ChunkSize, m_Alignment, m_Label, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    if (chunk == nullptr)
        return;
    m_Chunks[m_ChunkCount++] = chunk;
    // Link in address order; the last block leads on to what was free before.
    for (uint32_t i = 0; i + 1 < m_BlocksPerChunk; ++i)
        *reinterpret_cast<void**>(chunk + i * m_BlockSize) = chunk + (i + 1) * m_BlockSize;
    *reinterpret_cast<void**>(chunk + (m_BlocksPerChunk - 1) * m_BlockSize) = m_FreeList;
    m_FreeList = chunk;
}

void* MemoryPool::Allocate()
{
    return Allocate(m_BlockSize);
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > m_BlockSize)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "requested larger amount than block size! requested: %d, blocksize: %d", static_cast<int>(size),
                      static_cast<int>(m_BlockSize));
        LogDebugMessage(text, 0, "", __LINE__, kLogError, 0, 0);
        return nullptr;
    }
    if (m_FreeList == nullptr)
    {
        AddChunk();
        if (m_FreeList == nullptr)
        {
            LogDebugMessage("out of memory!", 0, "", __LINE__, kLogError, 0, 0);
            return nullptr;
        }
    }
    void* block = m_FreeList;
    m_FreeList = *static_cast<void**>(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    *static_cast<void**>(block) = m_FreeList;
    m_FreeList = block;
}

namespace
{
struct PoolRegistry
{
    MemoryPool** pools = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};

PoolRegistry* s_PoolRegistry = nullptr;

void CreatePoolRegistry(void*)
{
    if (s_PoolRegistry == nullptr)
        s_PoolRegistry = PALVO_NEW(PoolRegistry, kMemPoolAlloc);
}

void DestroyPoolRegistry(void*)
{
    if (s_PoolRegistry == nullptr)
        return;
    for (uint32_t i = 0; i < s_PoolRegistry->count; ++i)
        PALVO_DELETE(s_PoolRegistry->pools[i], kMemPoolAlloc);
    FreeLabelled(s_PoolRegistry->pools, kMemPoolAlloc);
    PALVO_DELETE(s_PoolRegistry, kMemPoolAlloc);
    s_PoolRegistry = nullptr;
}

InitCleanupRegistrar s_PoolRegistryRegistrar(&CreatePoolRegistry, &DestroyPoolRegistry);
}

void RegisterMemoryPool(MemoryPool* pool)
{
    CreatePoolRegistry(nullptr);
    PoolRegistry& r = *s_PoolRegistry;
    if (r.count == r.capacity)
    {
        const uint32_t capacity = r.capacity == 0 ? 16 : r.capacity * 2;
        r.pools = static_cast<MemoryPool**>(ReallocateLabelled(r.pools, capacity * sizeof(MemoryPool*), 16, kMemPoolAlloc, kAllocateOptionNone, "", __LINE__));
        r.capacity = capacity;
    }
    r.pools[r.count++] = pool;
}

MemoryPool& GetSharedNodePool()
{
    // Never destroyed: set nodes may be returned to it during static destruction.
    static MemoryPool* const s_Pool = new MemoryPool(false, "mempoolalloc", 32, 0x8000, kMemPoolAlloc);
    return *s_Pool;
}
