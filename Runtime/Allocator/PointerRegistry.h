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

    Entry m_Entries[kEntries];
    int m_EntriesInUse = 0;  // entries at and above this index have never been used
    size_t m_BookkeepingBytes = 0;
};
