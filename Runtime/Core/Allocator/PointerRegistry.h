#pragma once

#include <cstddef>
#include <cstdint>

// One bit per 16 bytes of address space, in a four-level tree under a fixed number of 32-bit high
// words, so that an allocator can answer "is this one of my blocks?" with a few dependent loads.
// Linux scatters mappings (thread arenas, large blocks) over more 4 GiB areas than a phone does,
// and the sanitizer's allocator uses one area per size class, hence the entry counts.
// Not thread-safe: the owning allocator locks around it.
class PointerRegistry
{
public:
#if defined(PALVO_ASAN)
    static constexpr int kEntries = 256;
#else
    static constexpr int kEntries = 64;
#endif

    PointerRegistry() = default;
    PointerRegistry(const PointerRegistry&) = delete;
    PointerRegistry& operator=(const PointerRegistry&) = delete;

    // Registers a block start; false when a sixth high word is met (the pointer stays untracked).
    bool Register(const void* pointer);
    // Clears the pointer's bit; false when it was not set.
    bool Unregister(const void* pointer);
    bool Contains(const void* pointer) const;

    // Bytes held by the tree's nodes.
    size_t GetBookkeepingBytes() const { return m_BookkeepingBytes; }

private:
    struct Level4;
    struct Level3;
    struct Level2;
    struct Level1;
    struct Entry
    {
        uint32_t highWord = 0;
        Level1* root = nullptr;
    };

    Entry* FindEntry(uint32_t highWord) const;
    Level4* FindLeaf(const void* pointer) const;

    // Level-4 nodes met lately, by address >> 13: the walk down is a chain of dependent loads, and
    // blocks allocated together mostly fall in the few 8 KiB regions these remember. A slot always
    // names the tree's current node for its key, or nothing.
    static constexpr int kLeafSlots = 64;
    static constexpr uint64_t kNoLeaf = ~uint64_t(0);
    struct LeafSlot
    {
        uint64_t key = kNoLeaf;
        Level4* leaf = nullptr;
    };
    static uint64_t LeafKey(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer) >> 13; }
    LeafSlot& SlotOf(uint64_t key) { return m_LeafSlots[key & (kLeafSlots - 1)]; }
    const LeafSlot& SlotOf(uint64_t key) const { return m_LeafSlots[key & (kLeafSlots - 1)]; }

    LeafSlot m_LeafSlots[kLeafSlots];
    Entry m_Entries[kEntries];
    int m_EntriesInUse = 0;  // entries at and above this index have never been used
    size_t m_BookkeepingBytes = 0;
};
