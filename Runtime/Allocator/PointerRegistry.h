#pragma once

#include <cstddef>
#include <cstdint>

// One bit per 16 bytes of address space, in a four-level tree under up to five 32-bit high words,
// so that an allocator can answer "is this one of my blocks?" with a few dependent loads.
// Not thread-safe: the owning allocator locks around it.
class PointerRegistry
{
public:
    static constexpr int kEntries = 5;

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
    size_t m_BookkeepingBytes = 0;
};
