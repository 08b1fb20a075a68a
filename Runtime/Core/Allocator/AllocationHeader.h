#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The 8-byte header in front of blocks cut from a system block with an alignment gap:
// (requested size << 1) | gap flag. With the flag set, the 4 bytes before the header hold the
// gap, and the gap bytes are filled with 0xAA.
namespace AllocationHeader
{
constexpr size_t kHeaderSize = 8;

// Bytes to request from the system for a block of size and alignment.
inline size_t SystemSize(size_t size, size_t alignment)
{
    return size + alignment - 1 + kHeaderSize;
}

// Smallest gap that puts the returned pointer (system block + gap + 8) on the alignment.
inline size_t GapFor(const void* systemBlock, size_t alignment)
{
    return (alignment - 1) & (static_cast<size_t>(0) - reinterpret_cast<uintptr_t>(systemBlock) - kHeaderSize);
}

inline void* Write(void* systemBlock, size_t size, size_t alignment)
{
    const size_t gap = GapFor(systemBlock, alignment);
    uint8_t* bytes = static_cast<uint8_t*>(systemBlock);
    uint8_t* user = bytes + gap + kHeaderSize;
    const uint64_t word = (static_cast<uint64_t>(size) << 1) | (gap != 0 ? 1u : 0u);
    std::memcpy(user - kHeaderSize, &word, sizeof(word));
    if (gap != 0)
    {
        // Eight is the gap of every 16-byte-aligned block from a 16-byte-aligned system block.
        if (gap == 8)
        {
            const uint64_t fill = 0xAAAAAAAAAAAAAAAAull;
            std::memcpy(bytes, &fill, sizeof(fill));
        }
        else
        {
            std::memset(bytes, 0xAA, gap);
        }
        const uint32_t gap32 = static_cast<uint32_t>(gap);
        std::memcpy(user - kHeaderSize - 4, &gap32, sizeof(gap32));
    }
    return user;
}

inline uint64_t Word(const void* user)
{
    uint64_t word;
    std::memcpy(&word, static_cast<const uint8_t*>(user) - kHeaderSize, sizeof(word));
    return word;
}

inline size_t Size(const void* user)
{
    return static_cast<size_t>(Word(user) >> 1);
}

inline size_t Gap(const void* user)
{
    if ((Word(user) & 1) == 0)
        return 0;
    uint32_t gap;
    std::memcpy(&gap, static_cast<const uint8_t*>(user) - kHeaderSize - 4, sizeof(gap));
    return gap;
}

inline void* SystemBlock(void* user)
{
    return static_cast<uint8_t*>(user) - Gap(user) - kHeaderSize;
}
}
