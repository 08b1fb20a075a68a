#pragma once

#include <cstdint>

#include "Platform/Metal/PlatformMetal.h"

// How a texture is sampled: the sampler cache's key.
struct MetalSamplerKey
{
    uint8_t filter;      // 0 point
    uint8_t wrap;        // 0 repeat
    uint8_t anisotropy;
    uint8_t flags;       // bit 0 from the texture's parameter flag
};

// What the texture-id map holds for an id that has a device texture.
struct MetalTextureEntry
{
    plat::mtl::Texture* texture;  // owned
    MetalSamplerKey key;
};

// Entries come from 4 KiB chunks of 255, each chunk with its own free list: the map stays small
// and entries never move.
struct MetalTextureEntryChunk
{
    static constexpr int kEntries = 255;
    MetalTextureEntry entries[kEntries];
    MetalTextureEntryChunk* next;
    uint8_t freeHead;   // index of the first free entry
    uint8_t freeCount;
};

class MetalTextureEntryPool
{
public:
    MetalTextureEntryPool() = default;
    ~MetalTextureEntryPool() { FreeAll(); }
    MetalTextureEntryPool(const MetalTextureEntryPool&) = delete;
    MetalTextureEntryPool& operator=(const MetalTextureEntryPool&) = delete;

    // A zeroed entry.
    MetalTextureEntry* Take();
    void GiveBack(MetalTextureEntry* entry);
    void FreeAll();

    MetalTextureEntryChunk* FirstChunk() const { return m_First; }
    // The chunk that holds `entry`, or null.
    MetalTextureEntryChunk* ChunkOf(const MetalTextureEntry* entry) const;

private:
    MetalTextureEntryChunk* AddChunk();
    MetalTextureEntryChunk* m_First = nullptr;
    MetalTextureEntryChunk* m_Allocate = nullptr;
    MetalTextureEntryChunk* m_LastFreed = nullptr;
};

static_assert(sizeof(MetalTextureEntryChunk) <= 4096, "a chunk is one 4 KiB block");

// The process's pool.
MetalTextureEntryPool& GetMetalTextureEntryPool();
