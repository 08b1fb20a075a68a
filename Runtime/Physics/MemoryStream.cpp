/*
 * Holds cooked mesh bytes in memory with separate write and read positions, so bytes just written
 * can be read from the start with no rewind. Writing appends at the written length, and reading
 * copies from the read position, cutting a request down to what is left.
 */
#include "Runtime/Physics/MemoryStream.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
constexpr uint32_t kStreamAlignment = 16;
constexpr uint32_t kStreamGrowStep = 4096;
}  // namespace

MemoryStream::MemoryStream(uint8_t* buffer, uint32_t size) : m_Buffer(buffer), m_OwnsBuffer(buffer == nullptr), m_Capacity(size)
{
    if (m_OwnsBuffer && size != 0)
        m_Buffer = static_cast<uint8_t*>(PALVO_MALLOC_ALIGNED(kMemFile, size, kStreamAlignment));
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer != nullptr)
        PALVO_FREE(kMemFile, m_Buffer);
}

physx::PxU32 MemoryStream::write(const void* src, physx::PxU32 count)
{
    // A wrapped buffer is the caller's: it is read, never written or regrown.
    if (!m_OwnsBuffer)
        return 0;
    if (uint64_t(m_WrittenLength) + count >= m_Capacity)
    {
        // A capacity of 4096 with 4000 bytes written and 5000 more to come grows to 4096 + 10000 =
        // 14096. The sum is taken in 64 bits so that a size past the 32-bit range is noticed and
        // refused with 0, leaving the bytes already written as they were.
        const uint64_t grown = uint64_t(m_Capacity) + (count <= kStreamGrowStep ? kStreamGrowStep : 2ull * count);
        if (grown > UINT32_MAX)
            return 0;
        uint8_t* buffer = static_cast<uint8_t*>(PALVO_MALLOC_ALIGNED(kMemFile, grown, kStreamAlignment));
        if (m_WrittenLength != 0)
            std::memcpy(buffer, m_Buffer, m_WrittenLength);
        if (m_Buffer != nullptr)
            PALVO_FREE(kMemFile, m_Buffer);
        m_Buffer = buffer;
        m_Capacity = static_cast<uint32_t>(grown);
    }
    if (count != 0)
        std::memcpy(m_Buffer + m_WrittenLength, src, count);
    m_WrittenLength += count;
    return count;
}

physx::PxU32 MemoryStream::read(void* dest, physx::PxU32 count)
{
    const uint32_t end = ReadableEnd();
    const uint32_t left = end > m_ReadPosition ? end - m_ReadPosition : 0;
    if (count > left)
        count = left;
    if (count != 0)
        std::memcpy(dest, m_Buffer + m_ReadPosition, count);
    m_ReadPosition += count;
    return count;
}
