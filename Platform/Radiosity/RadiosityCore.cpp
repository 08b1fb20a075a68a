/*
 * Supplies the kit's base services: guid byte order, a replaceable allocator, a stream in memory,
 * gamma curves and RGBM encoding. Allocate and Free each look up the current allocator when
 * called, so a block must be freed while the allocator that made it is still set. MemoryStream has
 * one position for reading and writing; reading back what was just written needs a Seek to 0
 * first.
 */
#include "Platform/Radiosity/RadiosityCore.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Radiosity
{
// Each word is stored lowest byte first, so the loop starts at byte 7 and shifts down to byte 0: a
// first byte of 1 and zeros after it give words[0] = 1. ToBytes is the exact inverse.
Guid Guid::FromBytes(const uint8_t bytes[16])
{
    Guid guid;
    for (int w = 0; w < 2; ++w)
        for (int b = 7; b >= 0; --b)
            guid.words[w] = guid.words[w] << 8 | bytes[w * 8 + b];
    return guid;
}

void Guid::ToBytes(uint8_t bytes[16]) const
{
    for (int w = 0; w < 2; ++w)
        for (int b = 0; b < 8; ++b)
            bytes[w * 8 + b] = static_cast<uint8_t>(words[w] >> (8 * b));
}

void* AnsiAllocator::Allocate(size_t size, size_t alignment, const char*)
{
    // posix_memalign refuses alignments below the size of a pointer; larger ones must still be
    // powers of two. A size of 0 becomes 1 so that success gives a real block.
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    void* block = nullptr;
    if (posix_memalign(&block, alignment, size == 0 ? 1 : size) != 0)
        return nullptr;
    return block;
}

void AnsiAllocator::Free(void* block, const char*)
{
    std::free(block);
}

namespace
{
AnsiAllocator g_RadiosityDefaultAllocator;
std::atomic<IAllocator*> g_RadiosityAllocator{nullptr};
}  // namespace

// Null brings back the default. The allocator is not owned and must outlive its use; release here
// pairs with acquire in GetAllocator, so other threads see it fully built.
void SetAllocator(IAllocator* allocator)
{
    g_RadiosityAllocator.store(allocator, std::memory_order_release);
}

IAllocator& GetAllocator()
{
    IAllocator* allocator = g_RadiosityAllocator.load(std::memory_order_acquire);
    return allocator != nullptr ? *allocator : g_RadiosityDefaultAllocator;
}

void* Allocate(size_t size, size_t alignment, const char* label)
{
    return GetAllocator().Allocate(size, alignment, label);
}

void Free(void* block, const char* label)
{
    if (block != nullptr)
        GetAllocator().Free(block, label);
}

MemoryStream::MemoryStream(const void* bytes, size_t size)
    : m_Bytes(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size)
{
}

// Writes all elements or none. The division guards position plus size against wrapping.
size_t MemoryStream::Write(const void* source, size_t size, size_t count)
{
    if (size == 0 || count == 0)
        return 0;
    if (count > (SIZE_MAX - m_Position) / size)
    {
        m_Ok = false;
        return 0;
    }
    const size_t n = size * count;
    if (m_Position + n > m_Bytes.size())
        m_Bytes.resize(m_Position + n);
    std::memcpy(m_Bytes.data() + m_Position, source, n);
    m_Position += n;
    return count;
}

// Only whole elements are read: with 10 bytes left, three 4-byte elements give 2, and the last 2
// bytes stay unread.
size_t MemoryStream::Read(void* destination, size_t size, size_t count)
{
    if (size == 0 || count == 0)
        return 0;
    const size_t left = m_Position < m_Bytes.size() ? m_Bytes.size() - m_Position : 0;
    const size_t whole = std::min(count, left / size);
    if (whole > 0)
        std::memcpy(destination, m_Bytes.data() + m_Position, whole * size);
    m_Position += whole * size;
    if (whole < count)
        m_AtEnd = true;
    return whole;
}

// A position past the end is accepted; reads there give 0 and a write grows the buffer up to it.
bool MemoryStream::Seek(int64_t position)
{
    if (position < 0)
        return false;
    m_Position = static_cast<size_t>(position);
    return true;
}

// The sRGB curve up to 1 and a plain 2.2 power above it; 0.5 gives about 0.214.
float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

// Negative input becomes 0, so this undoes GammaToLinearSpace only for values from 0 up.
float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return 12.92f * value;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 1.0f / 2.2f);
}

// The range must be above zero. Negative and non-finite channels count as 0.
void EncodeRGBM(const float rgb[3], float range, uint8_t out[4])
{
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::isfinite(rgb[i]) && rgb[i] > 0.0f ? rgb[i] : 0.0f;
    const float m = std::min(1.0f, std::max(c[0], std::max(c[1], c[2])) / range);
    // Rounding up keeps the scale at or above the largest channel within range. For (1, 0.5, 0)
    // and range 8, 31.875 becomes 32, the scale is about 1.004, and the result is 254, 127, 0, 32.
    const float alpha = std::ceil(m * 255.0f);
    // Black leaves here, as its scale would be a zero divisor.
    if (alpha <= 0.0f)
    {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    const float scale = range * alpha / 255.0f;
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<uint8_t>(std::lround(std::min(1.0f, c[i] / scale) * 255.0f));
    out[3] = static_cast<uint8_t>(alpha);
}
}  // namespace Radiosity
