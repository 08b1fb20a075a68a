/*
 * Hands out small fixed-size entries from 4 KiB chunks that are linked in a list. Each chunk
 * threads its free entries together through their first byte, so the list costs no extra memory.
 * Take prefers the chunk it used last and GiveBack the chunk it last freed into; both search the
 * list when that guess fails. Chunks are returned to the system by FreeAll, not when they become
 * empty.
 */
#include "Runtime/GfxDeviceMetal/MetalTextureEntryPool.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
bool EntryInChunk(const MetalTextureEntryChunk* chunk, const MetalTextureEntry* entry)
{
    return entry >= chunk->entries && entry < chunk->entries + MetalTextureEntryChunk::kEntries;
}
}

MetalTextureEntryChunk* MetalTextureEntryPool::AddChunk()
{
    void* block = std::aligned_alloc(16, 4096);
    if (block == nullptr)
        throw std::bad_alloc();
    std::memset(block, 0, 4096);
    auto* chunk = static_cast<MetalTextureEntryChunk*>(block);
    // Every free entry names the next one in its first byte. The last holds 255, which is no valid
    // index, but freeCount is 0 by the time it becomes the head, so it is not followed.
    for (int i = 0; i < MetalTextureEntryChunk::kEntries; ++i)
        reinterpret_cast<uint8_t*>(&chunk->entries[i])[0] = static_cast<uint8_t>(i + 1);
    chunk->freeHead = 0;
    chunk->freeCount = MetalTextureEntryChunk::kEntries;
    MetalTextureEntryChunk** tail = &m_First;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = chunk;
    m_Allocate = chunk;
    m_LastFreed = chunk;
    return chunk;
}

MetalTextureEntry* MetalTextureEntryPool::Take()
{
    if (m_Allocate == nullptr || m_Allocate->freeCount == 0)
    {
        m_Allocate = nullptr;
        for (MetalTextureEntryChunk* c = m_First; c != nullptr; c = c->next)
            if (c->freeCount != 0)
            {
                m_Allocate = c;
                break;
            }
        if (m_Allocate == nullptr)
            AddChunk();
    }
    MetalTextureEntryChunk* chunk = m_Allocate;
    MetalTextureEntry* entry = &chunk->entries[chunk->freeHead];
    // The link must be read before the entry is zeroed, as it lives in the entry's first byte.
    chunk->freeHead = reinterpret_cast<uint8_t*>(entry)[0];
    --chunk->freeCount;
    std::memset(static_cast<void*>(entry), 0, sizeof(*entry));
    return entry;
}

MetalTextureEntryChunk* MetalTextureEntryPool::ChunkOf(const MetalTextureEntry* entry) const
{
    for (MetalTextureEntryChunk* c = m_First; c != nullptr; c = c->next)
        if (EntryInChunk(c, entry))
            return c;
    return nullptr;
}

void MetalTextureEntryPool::GiveBack(MetalTextureEntry* entry)
{
    if (entry == nullptr)
        return;
    if (m_LastFreed == nullptr || !EntryInChunk(m_LastFreed, entry))
        m_LastFreed = ChunkOf(entry);
    MetalTextureEntryChunk* chunk = m_LastFreed;
    if (chunk == nullptr)
        return;  // not ours
    // The link overwrites part of the entry's texture pointer, so the owner must release the
    // texture before giving the entry back. With head 3, returning entry 7 stores 3 in it and
    // makes 7 the head, so it is the next one taken from this chunk.
    reinterpret_cast<uint8_t*>(entry)[0] = chunk->freeHead;
    chunk->freeHead = static_cast<uint8_t>(entry - chunk->entries);
    ++chunk->freeCount;
}

// Entries still handed out become invalid, and no texture they hold is released.
void MetalTextureEntryPool::FreeAll()
{
    for (MetalTextureEntryChunk* c = m_First; c != nullptr;)
    {
        MetalTextureEntryChunk* next = c->next;
        std::free(c);
        c = next;
    }
    m_First = m_Allocate = m_LastFreed = nullptr;
}

MetalTextureEntryPool& GetMetalTextureEntryPool()
{
    static MetalTextureEntryPool pool;
    return pool;
}
