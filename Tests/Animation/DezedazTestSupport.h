#pragma once

// What the animation runtime's tests share: an allocator that gives every request its own block
// of exactly that size (so that a read or write past an array reaches the address checker) and
// counts what is still held, an arena in one buffer for memory images, comparisons, and clips
// put together by hand.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/Animation/Dezedaz/Memory.h"

inline constexpr float kHalfSqrt2 = 0.70710678f;

class ExactAllocator : public dezedaz::memory::Allocator
{
public:
    ExactAllocator() = default;
    ExactAllocator(const ExactAllocator&) = delete;
    ExactAllocator& operator=(const ExactAllocator&) = delete;
    ~ExactAllocator()
    {
        EXPECT_TRUE(m_Live.empty()) << m_Live.size() << " blocks not given back";
        for (void* p : m_Live)
            std::free(p);
    }

    void* Allocate(size_t size, size_t alignment) override
    {
        void* p = nullptr;
        if (posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size == 0 ? 1 : size) != 0)
            return nullptr;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        m_Live.insert(p);
        ++allocations;
        return p;
    }
    void Deallocate(void* pointer) override
    {
        if (pointer == nullptr)
        {
            ++nullDeallocations;
            return;
        }
        EXPECT_EQ(m_Live.erase(pointer), 1u) << "a block given back twice or never handed out";
        std::free(pointer);
    }
    size_t Live() const { return m_Live.size(); }

    int allocations = 0;
    int nullDeallocations = 0;

private:
    std::set<void*> m_Live;
};

// Bump allocation in one 16-aligned buffer, so that a record tree can be copied whole.
class ImageArena : public dezedaz::memory::Allocator
{
public:
    explicit ImageArena(size_t capacity) : m_Capacity(capacity), m_Base(static_cast<uint8_t*>(std::aligned_alloc(16, capacity)))
    {
        std::memset(m_Base, 0xCD, capacity);
    }
    ~ImageArena() { std::free(m_Base); }
    ImageArena(const ImageArena&) = delete;
    ImageArena& operator=(const ImageArena&) = delete;

    void* Allocate(size_t size, size_t alignment) override
    {
        const size_t at = (m_Used + alignment - 1) & ~(alignment - 1);
        if (at + size > m_Capacity)
            return nullptr;
        m_Used = at + size;
        return m_Base + at;
    }
    void Deallocate(void*) override {}
    uint8_t* Base() const { return m_Base; }
    size_t Used() const { return m_Used; }

private:
    size_t m_Capacity;
    uint8_t* m_Base;
    size_t m_Used = 0;
};

inline void ExpectFloat4Near(const dezedaz::float4& actual, const dezedaz::float4& expected, float tolerance, const char* what = "")
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " z";
    EXPECT_NEAR(actual.w, expected.w, tolerance) << what << " w";
}

inline void ExpectIdentity(const dezedaz::xform& x, const char* what = "")
{
    EXPECT_EQ(x.t, dezedaz::float4(0, 0, 0, 0)) << what;
    EXPECT_EQ(x.q, dezedaz::float4(0, 0, 0, 1)) << what;
    EXPECT_EQ(x.s, dezedaz::float4(1, 1, 1, 1)) << what;
}

// The integer words of a streamed frame as the float words around them.
inline float CurveWord(uint32_t index)
{
    float word;
    std::memcpy(&word, &index, 4);
    return word;
}

// Copies of values into an array of exactly their count, from the allocator.
template<class T>
T* ExactArray(ExactAllocator& allocator, const std::vector<T>& values)
{
    if (values.empty())
        return nullptr;
    T* data = static_cast<T*>(allocator.Allocate(sizeof(T) * values.size(), alignof(T)));
    std::copy(values.begin(), values.end(), data);
    return data;
}

// A clip put together by hand, every array exactly as long as its data.
class HandClip
{
public:
    explicit HandClip(ExactAllocator& allocator) : m_Allocator(allocator) {}
    ~HandClip()
    {
        for (void* p : m_Owned)
            m_Allocator.Deallocate(p);
    }
    HandClip(const HandClip&) = delete;
    HandClip& operator=(const HandClip&) = delete;

    // Frames of (time, key count, keys of (curve, c0, c1, c2, c3)), integers as CurveWord.
    HandClip& Streamed(const std::vector<float>& words, uint32_t curves)
    {
        std::vector<uint32_t> raw(words.size());
        std::memcpy(raw.data(), words.data(), 4 * words.size());
        clip.m_StreamedClip.data.Set(Own(ExactArray(m_Allocator, raw)));
        clip.m_StreamedClip.m_DataCount = static_cast<uint32_t>(words.size());
        clip.m_StreamedClip.curveCount = curves;
        return *this;
    }
    HandClip& Dense(const std::vector<float>& samples, uint32_t curves, int32_t frames, float sampleRate, float beginTime)
    {
        clip.m_DenseClip.m_SampleArray.Set(Own(ExactArray(m_Allocator, samples)));
        clip.m_DenseClip.m_SampleArrayCount = static_cast<uint32_t>(samples.size());
        clip.m_DenseClip.m_CurveCount = curves;
        clip.m_DenseClip.m_FrameCount = frames;
        clip.m_DenseClip.m_SampleRate = sampleRate;
        clip.m_DenseClip.m_BeginTime = beginTime;
        return *this;
    }
    HandClip& Constants(const std::vector<float>& values)
    {
        clip.m_ConstantClip.data.Set(Own(ExactArray(m_Allocator, values)));
        clip.m_ConstantClip.m_DataCount = static_cast<uint32_t>(values.size());
        return *this;
    }

    dezedaz::Clip clip;

private:
    template<class T>
    T* Own(T* p)
    {
        if (p != nullptr)
            m_Owned.push_back(p);
        return p;
    }
    ExactAllocator& m_Allocator;
    std::vector<void*> m_Owned;
};
