// Sampling a clip's streamed, dense and constant curves, and clips whose data breaks its own
// rules (as a file may): reads stay inside the arrays, values are as stated.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Dezedaz/BlobTransfer.h"
#include "Runtime/Animation/Dezedaz/ClipSampling.h"
#include "Runtime/BaseClasses/CacheStream.h"
#include "Tests/Animation/DezedazTestSupport.h"

using namespace dezedaz;

namespace
{
// Curve 0: t from 0, 10 from 1. Curve 1: 5 from 0, (t - 2)^3 from 2. Curve 2: first listed at 1,
// 3 + 2 (t - 1). The closing frame is never reached.
std::vector<float> ThreeCurveStream()
{
    return {0.0f, CurveWord(2), CurveWord(0), 0, 0, 1, 0, CurveWord(1), 0, 0, 0, 5,
            1.0f, CurveWord(2), CurveWord(0), 0, 0, 0, 10, CurveWord(2), 0, 0, 2, 3,
            2.0f, CurveWord(1), CurveWord(1), 1, 0, 0, 0,
            FLT_MAX, CurveWord(1), CurveWord(0), 0, 0, 0, 0};
}

struct Sampled
{
    ExactAllocator& allocator;
    ClipMemory* memory;
    Sampled(ExactAllocator& a, const Clip& clip, uint32_t curves) : allocator(a), memory(CreateClipMemory(clip, curves, a)) {}
    ~Sampled() { DestroyClipMemory(memory, allocator); }
};

std::vector<float> Evaluate(const Clip& clip, float time, ClipMemory& memory, size_t count)
{
    std::vector<float> values(count, 9.0f);
    EvaluateClip(clip, time, memory, values.data());
    return values;
}
}  // namespace

TEST(ClipSampling, PlayingForwardAppliesEachFrameOnceAndTheSameTimeAppliesNone)
{
    ExactAllocator allocator;
    HandClip hand(allocator);
    hand.Streamed(ThreeCurveStream(), 3);
    Sampled s(allocator, hand.clip, 3);
    EXPECT_EQ(s.memory->m_CachedTime, -INFINITY);
    EXPECT_EQ(s.memory->m_CacheCount, 3u);
    // Before its first frame a curve holds its zeroed entry.
    EXPECT_EQ(Evaluate(hand.clip, 0.5f, *s.memory, 3), (std::vector<float>{0.5f, 5.0f, 0.0f}));
    EXPECT_EQ(s.memory->m_ReadPosition, 48u);
    EXPECT_EQ(Evaluate(hand.clip, 1.5f, *s.memory, 3), (std::vector<float>{10.0f, 5.0f, 4.0f}));
    EXPECT_EQ(s.memory->m_ReadPosition, 96u);
    EXPECT_EQ(Evaluate(hand.clip, 2.5f, *s.memory, 3), (std::vector<float>{10.0f, 0.125f, 6.0f}));
    EXPECT_EQ(s.memory->m_ReadPosition, 124u);
    // Nothing is read again at the same time: a changed entry stays as it was changed.
    s.memory->m_StreamedCache[0].coeff[3] = 77.0f;
    EXPECT_EQ(Evaluate(hand.clip, 2.5f, *s.memory, 3)[0], 77.0f);
    EXPECT_EQ(EvaluateClipCurve(hand.clip, 2.5f, *s.memory, 0), 77.0f);
    EXPECT_EQ(s.memory->m_ReadPosition, 124u);
    // A frame's own time applies it.
    Sampled exact(allocator, hand.clip, 3);
    EXPECT_EQ(Evaluate(hand.clip, 1.0f, *exact.memory, 3), (std::vector<float>{10.0f, 5.0f, 3.0f}));
}

TEST(ClipSampling, FourCurvesAtATimeAndTheRestOneByOne)
{
    ExactAllocator allocator;
    HandClip hand(allocator);
    // Six curves from 0: curve k is t^3 - t^2 + k t + 2k.
    std::vector<float> words = {0.0f, CurveWord(6)};
    for (uint32_t k = 0; k < 6; ++k)
        words.insert(words.end(), {CurveWord(k), 1.0f, -1.0f, float(k), float(2 * k)});
    words.insert(words.end(), {FLT_MAX, CurveWord(1), CurveWord(0), 0, 0, 0, 0});
    hand.Streamed(words, 6);
    Sampled s(allocator, hand.clip, 6);
    // At 0.5: 0.125 - 0.25 + 0.5 k + 2 k.
    EXPECT_EQ(Evaluate(hand.clip, 0.5f, *s.memory, 6), (std::vector<float>{-0.125f, 2.375f, 4.875f, 7.375f, 9.875f, 12.375f}));
}

TEST(ClipSampling, AnEarlierTimeRestartsAndGivesWhatAFreshMemoryGives)
{
    ExactAllocator allocator;
    HandClip hand(allocator);
    hand.Streamed(ThreeCurveStream(), 3);
    Sampled played(allocator, hand.clip, 3);
    Evaluate(hand.clip, 2.5f, *played.memory, 3);
    // Curve 2 is first listed at 1: back at 0.5 it holds zeros again, as in a new memory.
    const std::vector<float> back = Evaluate(hand.clip, 0.5f, *played.memory, 3);
    EXPECT_EQ(back, (std::vector<float>{0.5f, 5.0f, 0.0f}));
    EXPECT_EQ(played.memory->m_ReadPosition, 48u);
    Sampled fresh(allocator, hand.clip, 3);
    EXPECT_EQ(Evaluate(hand.clip, 0.5f, *fresh.memory, 3), back);
    // One curve at a time, through the same cache.
    EXPECT_EQ(EvaluateClipCurve(hand.clip, 1.5f, *fresh.memory, 2), 4.0f);
    EXPECT_EQ(EvaluateClipCurve(hand.clip, 1.5f, *fresh.memory, 1), 5.0f);
    // Before the first frame nothing is applied.
    Sampled early(allocator, hand.clip, 3);
    EXPECT_EQ(Evaluate(hand.clip, -1.0f, *early.memory, 3), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(early.memory->m_ReadPosition, 0u);
}

TEST(ClipSampling, DenseCurvesInterpolateBetweenFramesAndHoldOrExtrapolateOutside)
{
    ExactAllocator allocator;
    HandClip hand(allocator);
    // Frames every quarter second from 1: (0, 100), (1, 110), (2, 120).
    hand.Dense({0, 100, 1, 110, 2, 120}, 2, 3, 4.0f, 1.0f);
    Sampled s(allocator, hand.clip, 2);
    struct Case
    {
        float time;
        float a, b;
    } cases[] = {
        {1.125f, 0.5f, 105.0f},  // half-way between frames 0 and 1
        {1.25f, 1.0f, 110.0f},   // on frame 1
        {2.0f, 2.0f, 120.0f},    // past the last frame: the last row
        {100.0f, 2.0f, 120.0f},
        {0.875f, -0.5f, 95.0f},  // half a frame before the start: extrapolated from frames 0 and 1
        {0.75f, 0.0f, 100.0f},   // a whole frame before: frame 0
        {0.625f, 0.0f, 100.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Evaluate(hand.clip, c.time, *s.memory, 2), (std::vector<float>{c.a, c.b})) << c.time;
        EXPECT_EQ(EvaluateClipCurve(hand.clip, c.time, *s.memory, 1), c.b) << c.time;
    }
}

TEST(ClipSampling, CurvesAreNumberedStreamedDenseThenConstant)
{
    ExactAllocator allocator;
    HandClip hand(allocator);
    hand.Streamed({0.0f, CurveWord(1), CurveWord(0), 0, 0, 1, 0, FLT_MAX, CurveWord(1), CurveWord(0), 0, 0, 0, 0}, 1)
        .Dense({0, 10}, 1, 2, 1.0f, 0.0f)
        .Constants({7.0f, 8.0f});
    Sampled all(allocator, hand.clip, 4);
    EXPECT_EQ(all.memory->m_ConstantCount, 2u);
    EXPECT_EQ(Evaluate(hand.clip, 0.5f, *all.memory, 4), (std::vector<float>{0.5f, 5.0f, 7.0f, 8.0f}));
    const float expected[5] = {0.25f, 2.5f, 7.0f, 8.0f, 0.0f};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(EvaluateClipCurve(hand.clip, 0.25f, *all.memory, i), expected[i]) << i;
    // A memory made for one constant, or for s + d curves, copies that many.
    Sampled one(allocator, hand.clip, 3);
    EXPECT_EQ(Evaluate(hand.clip, 0.5f, *one.memory, 4), (std::vector<float>{0.5f, 5.0f, 7.0f, 9.0f}));
    Sampled none(allocator, hand.clip, 2);
    EXPECT_EQ(none.memory->m_ConstantCount, 0u);
    EXPECT_EQ(Evaluate(hand.clip, 0.5f, *none.memory, 4), (std::vector<float>{0.5f, 5.0f, 9.0f, 9.0f}));
    // More curves asked for than the clip has: its own constants only.
    Sampled more(allocator, hand.clip, 40);
    EXPECT_EQ(more.memory->m_ConstantCount, 2u);

    ClipOutput* output = CreateClipOutputForClip(hand.clip, allocator);
    ASSERT_EQ(output->m_Count, 4u);
    EXPECT_EQ(output->m_Values[3], 0.0f);
    DestroyClipOutput(output, allocator);
    ClipOutput* empty = CreateClipOutput(0, allocator);
    EXPECT_EQ(empty->m_Values, nullptr);
    DestroyClipOutput(empty, allocator);
    DestroyClipOutput(nullptr, allocator);
    DestroyClipMemory(nullptr, allocator);
}

TEST(ClipSampling, ConstantsAloneAreCopied)
{
    ExactAllocator allocator;
    HandClip hand(allocator);
    hand.Constants({1.5f, 2.5f});
    Sampled s(allocator, hand.clip, 2);
    EXPECT_TRUE(s.memory->m_StreamedCache.IsNull());
    EXPECT_EQ(Evaluate(hand.clip, 3.0f, *s.memory, 2), (std::vector<float>{1.5f, 2.5f}));
    Sampled none(allocator, hand.clip, 0);
    EXPECT_EQ(Evaluate(hand.clip, 3.0f, *none.memory, 2), (std::vector<float>{9.0f, 9.0f}));
}

TEST(ClipSamplingBadInput, AKeyNamingACurveTheClipDoesNotHaveIsSkipped)
{
    ExactAllocator allocator;
    HandClip hand(allocator);
    hand.Streamed({0.0f, CurveWord(2), CurveWord(9), 0, 0, 0, 42, CurveWord(0), 0, 0, 0, 7, FLT_MAX, CurveWord(1), CurveWord(0), 0, 0, 0, 0}, 1);
    Sampled s(allocator, hand.clip, 1);
    EXPECT_EQ(Evaluate(hand.clip, 0.5f, *s.memory, 1), (std::vector<float>{7.0f}));
    EXPECT_EQ(s.memory->m_ReadPosition, 48u);
}

TEST(ClipSamplingBadInput, AFrameCutShortEndsTheStream)
{
    ExactAllocator allocator;
    {
        // The second frame says two keys; the data ends two words into the second.
        HandClip hand(allocator);
        hand.Streamed({0.0f, CurveWord(1), CurveWord(0), 0, 0, 1, 0, 1.0f, CurveWord(2), CurveWord(0), 0, 0, 0, 3, CurveWord(0), 0}, 1);
        Sampled s(allocator, hand.clip, 1);
        EXPECT_EQ(Evaluate(hand.clip, 0.5f, *s.memory, 1)[0], 0.5f);
        EXPECT_EQ(Evaluate(hand.clip, 1.5f, *s.memory, 1)[0], 3.0f);
        EXPECT_EQ(s.memory->m_ReadPosition, 64u);
        EXPECT_EQ(Evaluate(hand.clip, 5.0f, *s.memory, 1)[0], 3.0f);
        EXPECT_EQ(s.memory->m_ReadPosition, 64u);
    }
    {
        // Only the time word of a second frame.
        HandClip hand(allocator);
        hand.Streamed({0.0f, CurveWord(1), CurveWord(0), 0, 0, 1, 0, 1.0f}, 1);
        Sampled s(allocator, hand.clip, 1);
        EXPECT_EQ(EvaluateClipCurve(hand.clip, 5.0f, *s.memory, 0), 5.0f);
        EXPECT_EQ(s.memory->m_ReadPosition, 28u);
    }
    {
        // A key count that runs far past the data.
        HandClip hand(allocator);
        hand.Streamed({0.0f, CurveWord(0xFFFFFFFFu), CurveWord(0), 0, 0, 0, 6}, 1);
        Sampled s(allocator, hand.clip, 1);
        EXPECT_EQ(EvaluateClipCurve(hand.clip, 1.0f, *s.memory, 0), 6.0f);
        EXPECT_EQ(s.memory->m_ReadPosition, 28u);
    }
}

TEST(ClipSamplingBadInput, DenseFramesBeyondTheSamplesAreNotRead)
{
    ExactAllocator allocator;
    HandClip hand(allocator);
    // 100 frames said, ten samples of two curves held: frames 0 to 4, (f, 10 f).
    hand.Dense({0, 0, 1, 10, 2, 20, 3, 30, 4, 40}, 2, 100, 1.0f, 0.0f);
    EXPECT_EQ(DenseFramesHeld(hand.clip.m_DenseClip), 5);
    Sampled s(allocator, hand.clip, 2);
    EXPECT_EQ(Evaluate(hand.clip, 50.0f, *s.memory, 2), (std::vector<float>{4.0f, 40.0f}));
    EXPECT_EQ(Evaluate(hand.clip, 3.5f, *s.memory, 2), (std::vector<float>{3.5f, 35.0f}));
    EXPECT_EQ(Evaluate(hand.clip, 4.5f, *s.memory, 2), (std::vector<float>{4.0f, 40.0f}));
    hand.clip.m_DenseClip.m_CurveCount = 3;
    EXPECT_EQ(DenseFramesHeld(hand.clip.m_DenseClip), 3);
    // Fewer samples than one frame: no frame, every dense curve 0.
    hand.clip.m_DenseClip.m_CurveCount = 11;
    EXPECT_EQ(DenseFramesHeld(hand.clip.m_DenseClip), 0);
    EXPECT_EQ(SampleDenseClipCurve(hand.clip.m_DenseClip, 1.0f, 10), 0.0f);
    hand.clip.m_DenseClip.m_CurveCount = 2;
    hand.clip.m_DenseClip.m_FrameCount = -4;
    EXPECT_EQ(DenseFramesHeld(hand.clip.m_DenseClip), 0);
}

namespace
{
struct ClipBytes
{
    std::vector<uint8_t> data;
    ClipBytes& U32(uint32_t v)
    {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&v);
        data.insert(data.end(), b, b + 4);
        return *this;
    }
    ClipBytes& F32(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return U32(u);
    }
};
}  // namespace

TEST(ClipSamplingBadInput, StoredCurveCountsAreHeldToTheArraysThatHoldThem)
{
    // Streamed: three words said to hold 1000 curves; dense: 100 curves over two samples.
    ClipBytes b;
    b.U32(3).U32(0).U32(1).U32(2).U32(1000);
    b.U32(5).U32(100).F32(1.0f).F32(0.0f).U32(2).F32(1.0f).F32(2.0f);
    b.U32(1).F32(4.0f);
    b.U32(0);
    dezedaz::memory::ChainedAllocator arena(256);
    MemoryCacheReader source(b.data.data(), b.data.size(), 16);
    StreamedReadTransfer reader(0, kMemAnimation);
    reader.GetCache().InitRead(source, 0, b.data.size());
    reader.SetUserData(dezedaz::transfer::AsUserData(arena));
    Clip clip;
    reader.Transfer(clip, "m_Clip");
    EXPECT_FALSE(reader.GetCache().HasFailed());
    EXPECT_EQ(clip.m_StreamedClip.curveCount, 3u);
    EXPECT_EQ(clip.m_DenseClip.m_CurveCount, 2u);
    EXPECT_EQ(clip.m_ConstantClip.m_DataCount, 1u);
}
