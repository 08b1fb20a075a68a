/*
 * Checks keyframe curves through three ways of evaluating them. Evaluate applies the wrap modes
 * and keeps the last segment's cubic in m_EvalCache, EvaluateClamped ignores the wrap modes and
 * has a cache of its own, and EvaluateUncached works from the keys at each call. A cache answers
 * for the times in its interval without looking at the keys, so writing to m_Curve directly calls
 * for InvalidateCaches afterwards. InsertKey, EraseKeys, ScaleTime and a reading Transfer do that
 * themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Math/AnimationCurve.h"
#include "Tests/Math/MathTestUtils.h"

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Keys (0, 1), (1, 3), (2, 2) with flat slopes. Between flat keys the curve is a smoothstep:
// at a quarter of a segment 0.15625 of the rise, at half 0.5.
AnimationCurve MakeCurve(int pre, int post)
{
    AnimationCurve c;
    c.m_Curve.push_back(Keyframe(0.0f, 1.0f));
    c.m_Curve.push_back(Keyframe(1.0f, 3.0f));
    c.m_Curve.push_back(Keyframe(2.0f, 2.0f));
    c.m_PreInfinity = pre;
    c.m_PostInfinity = post;
    return c;
}

TEST(AnimationCurve, NewCurveDefaults)
{
    AnimationCurve c;
    EXPECT_EQ(c.m_PreInfinity, kWrapClamp);
    EXPECT_EQ(c.m_PostInfinity, kWrapClamp);
    EXPECT_EQ(c.m_RotationOrder, 4);
    // A new cache must contain no time at all, not even infinity; otherwise the first evaluation
    // would use a cubic that was never filled.
    EXPECT_FALSE(c.m_EvalCache.Contains(0.0f));
    EXPECT_FALSE(c.m_ClampedEvalCache.Contains(kInf));
    // The empty range is inverted, so merging it with another range by minimum and maximum gives
    // that other range.
    EXPECT_EQ(c.GetTimeRange(), std::make_pair(kInf, -kInf));
    EXPECT_EQ(c.Evaluate(3.0f), 0.0f);
}

TEST(AnimationCurve, EvaluatesInsideTheKeyRange)
{
    const float cases[][2] = {{0.0f, 1.0f}, {0.25f, 1.3125f}, {0.5f, 2.0f}, {1.0f, 3.0f}, {1.25f, 2.84375f}, {1.5f, 2.5f}, {1.75f, 2.15625f}};
    // This curve keeps its cache from one time to the next, so going from 0.5 to 1.25 has to miss
    // and move to the next segment. The fresh curve starts each case with an empty cache. At 1.25
    // the value is 3 - 1 x 0.15625 = 2.84375.
    AnimationCurve sequential = MakeCurve(kWrapClamp, kWrapClamp);
    for (const auto& c : cases)
    {
        AnimationCurve fresh = MakeCurve(kWrapClamp, kWrapClamp);
        EXPECT_NEAR(fresh.Evaluate(c[0]), c[1], 1e-6f) << c[0];
        EXPECT_NEAR(fresh.EvaluateUncached(c[0]), c[1], 1e-6f) << c[0];
        EXPECT_NEAR(fresh.EvaluateClamped(c[0]), c[1], 1e-6f) << c[0];
        EXPECT_NEAR(sequential.Evaluate(c[0]), c[1], 1e-6f) << c[0];
    }
}

TEST(AnimationCurve, HermiteSlopesEnterTheCubic)
{
    // (0, 0) leaving with slope 2 and (1, 0) arriving with slope -1: 2(s³-2s²+s) - (s³-s²) at 0.5.
    AnimationCurve c;
    // Keyframe takes time, value, inSlope and outSlope. At 0.5 the left slope adds 2 x 0.125 and
    // the right one 0.125, which makes 0.375; the outer slopes belong to no segment.
    c.m_Curve.push_back(Keyframe(0.0f, 0.0f, 0.0f, 2.0f));
    c.m_Curve.push_back(Keyframe(1.0f, 0.0f, -1.0f, 0.0f));
    EXPECT_NEAR(c.Evaluate(0.5f), 0.375f, 1e-6f);
    EXPECT_NEAR(c.EvaluateUncached(0.5f), 0.375f, 1e-6f);
}

struct WrapCase
{
    int pre, post;
    float t, expected;
    // NaN marks a case where both paths agree. It is unequal to itself, so the test asks with
    // isnan.
    float uncachedExpected = kNaN;   // where the uncached path differs
};

TEST(AnimationCurve, WrapModesOutsideTheKeyRange)
{
    // The keys span a length of 2. Repeating, 3.25 becomes 1.25 and -1.75 becomes 0.25. Mirrored,
    // 3.5 becomes 4 - 3.5 = 0.5, and 4.5 is already in the next forward run, at 0.5.
    const WrapCase cases[] = {
        // repeat: on the cached path the wrapped time of last is first; the uncached path
        // leaves last itself unwrapped
        {kWrapClamp, kWrapRepeat, 2.0f, 1.0f, 2.0f},
        {kWrapClamp, kWrapRepeat, 2.5f, 2.0f},
        {kWrapClamp, kWrapRepeat, 3.25f, 2.84375f},
        {kWrapClamp, kWrapRepeat, 4.5f, 2.0f},
        {kWrapRepeat, kWrapClamp, -0.5f, 2.5f},
        {kWrapRepeat, kWrapClamp, -1.75f, 1.3125f},
        // clamp
        {kWrapClamp, kWrapClamp, 2.0f, 2.0f},
        {kWrapClamp, kWrapClamp, 100.0f, 2.0f},
        {kWrapClamp, kWrapClamp, -5.0f, 1.0f},
        // ping-pong mirrors: last + d gives the value at last - d
        {kWrapClamp, kWrapPingPong, 2.5f, 2.5f},
        {kWrapClamp, kWrapPingPong, 2.75f, 2.84375f},
        {kWrapClamp, kWrapPingPong, 3.5f, 2.0f},
        {kWrapClamp, kWrapPingPong, 4.0f, 1.0f},
        {kWrapClamp, kWrapPingPong, 4.5f, 2.0f},
        {kWrapPingPong, kWrapClamp, -0.5f, 2.0f},
        // other values repeat
        {kWrapClamp, 7, 2.5f, 2.0f},
        {-3, kWrapClamp, -0.5f, 2.5f},
    };
    for (const WrapCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "pre " << c.pre << " post " << c.post << " t " << c.t);
        AnimationCurve fresh = MakeCurve(c.pre, c.post);
        EXPECT_NEAR(fresh.Evaluate(c.t), c.expected, 1e-5f);
        EXPECT_NEAR(fresh.Evaluate(c.t), c.expected, 1e-5f);   // again, from the cache where one was made
        EXPECT_NEAR(fresh.EvaluateUncached(c.t), std::isnan(c.uncachedExpected) ? c.expected : c.uncachedExpected, 1e-5f);
    }
}

TEST(AnimationCurve, ClampedEvaluationIgnoresWrapModes)
{
    // Both modes differ from clamp, so a clamped call that used them would show: the mirror gives
    // 2.5 at time 2.5, where the last key's value is 2.
    AnimationCurve c = MakeCurve(kWrapRepeat, kWrapPingPong);
    EXPECT_EQ(c.EvaluateClamped(2.5f), 2.0f);
    EXPECT_EQ(c.EvaluateClamped(-7.0f), 1.0f);
    // The wrapped cache is separate.
    EXPECT_FALSE(c.m_EvalCache.Contains(2.5f));
    EXPECT_NEAR(c.Evaluate(2.5f), 2.5f, 1e-6f);
}

TEST(AnimationCurve, CacheIntervals)
{
    AnimationCurve c = MakeCurve(kWrapClamp, kWrapClamp);
    c.Evaluate(0.5f);
    // The cache holds the index of the left key and the interval its cubic is good for, here that
    // of the first two keys.
    EXPECT_EQ(c.m_EvalCache.index, 0);
    EXPECT_EQ(c.m_EvalCache.time, 0.0f);
    EXPECT_EQ(c.m_EvalCache.timeEnd, 1.0f);

    // A hit uses the cached cubic: changing a key behind the cache's back shows it.
    c.m_Curve[1].value = 100.0f;
    // The smoothstep at 0.75 is 0.84375. The stale cubic still rises by 2 and gives 2.6875, while
    // the uncached path sees the new key and gives 84.53125.
    EXPECT_NEAR(c.Evaluate(0.75f), 1.0f + 2.0f * 0.84375f, 1e-6f);
    EXPECT_NEAR(c.EvaluateUncached(0.75f), 1.0f + 99.0f * 0.84375f, 1e-4f);
    c.InvalidateCaches();
    EXPECT_NEAR(c.Evaluate(0.75f), 1.0f + 99.0f * 0.84375f, 1e-4f);
    c.m_Curve[1].value = 3.0f;
    c.InvalidateCaches();

    // Clamp after the end: [last, +inf).
    c.Evaluate(2.0f);
    EXPECT_EQ(c.m_EvalCache.time, 2.0f);
    // Past the last key the value is constant, so one fill serves all later times.
    EXPECT_EQ(c.m_EvalCache.timeEnd, kInf);
    EXPECT_TRUE(c.m_EvalCache.Contains(1e30f));

    // Clamp before the start: [t - 1000, first); far earlier misses and refills.
    c.Evaluate(-5.0f);
    // The interval starts 1000 before the requested time, -5 - 1000 = -1005. A time of -1006 lies
    // outside it and moves the start to -2006.
    EXPECT_EQ(c.m_EvalCache.time, -1005.0f);
    EXPECT_EQ(c.m_EvalCache.timeEnd, 0.0f);
    EXPECT_TRUE(c.m_EvalCache.Contains(-1004.0f));
    EXPECT_EQ(c.Evaluate(-1006.0f), 1.0f);
    EXPECT_EQ(c.m_EvalCache.time, -2006.0f);
}

TEST(AnimationCurve, RepeatCacheSitsInTheCurrentRepetition)
{
    AnimationCurve c = MakeCurve(kWrapClamp, kWrapRepeat);
    // 2.5 wraps to 0.5 in the first segment, but the cached interval is moved to the repetition it
    // was asked for, [2, 3). So 2.75 is a hit without being wrapped again.
    c.Evaluate(2.5f);
    EXPECT_EQ(c.m_EvalCache.index, 0);
    EXPECT_EQ(c.m_EvalCache.time, 2.0f);
    EXPECT_EQ(c.m_EvalCache.timeEnd, 3.0f);
    EXPECT_NEAR(c.Evaluate(2.75f), 1.0f + 2.0f * 0.84375f, 1e-6f);
    EXPECT_EQ(c.m_EvalCache.time, 2.0f);

    // Ping-pong never fills the cache.
    AnimationCurve p = MakeCurve(kWrapClamp, kWrapPingPong);
    // The first call is inside the keys and fills the cache; the mirrored one at 3 must leave that
    // interval as it was.
    p.Evaluate(0.5f);
    p.Evaluate(3.0f);
    EXPECT_EQ(p.m_EvalCache.time, 0.0f);
    EXPECT_EQ(p.m_EvalCache.timeEnd, 1.0f);
}

TEST(AnimationCurve, SingleKeyAndEmptyCurves)
{
    AnimationCurve one;
    one.m_Curve.push_back(Keyframe(3.0f, 7.5f));
    // The caches are not invalidated between modes. With one key each interval holds the same
    // constant, so a stale one gives the right value too.
    for (int mode : {kWrapPingPong, kWrapRepeat, kWrapClamp})
    {
        one.m_PreInfinity = one.m_PostInfinity = mode;
        for (float t : {-100.0f, 3.0f, 4.0f, 1e9f})
        {
            EXPECT_EQ(one.Evaluate(t), 7.5f);
            EXPECT_EQ(one.EvaluateUncached(t), 7.5f);
            EXPECT_EQ(one.EvaluateClamped(t), 7.5f);
        }
    }

    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(1.0f), 0.0f);
    EXPECT_EQ(empty.EvaluateUncached(1.0f), 0.0f);
    EXPECT_EQ(empty.EvaluateClamped(1.0f), 0.0f);

    // All keys at one time: repeat and ping-pong do not divide by the zero length.
    AnimationCurve flat;
    flat.m_Curve.push_back(Keyframe(1.0f, 2.0f));
    flat.m_Curve.push_back(Keyframe(1.0f, 5.0f));
    for (int mode : {kWrapPingPong, kWrapRepeat})
    {
        // The time 3 is past both keys, so only the mode after the end matters. Just NaN is ruled
        // out; which key's value comes back is left open.
        flat.m_PostInfinity = mode;
        flat.InvalidateCaches();
        EXPECT_FALSE(std::isnan(flat.Evaluate(3.0f))) << mode;
        EXPECT_FALSE(std::isnan(flat.EvaluateUncached(3.0f))) << mode;
    }
}

TEST(AnimationCurve, PlusInfinitySlopeSteps)
{
    AnimationCurve c;
    // An infinite outSlope holds the left value through the whole segment, and the jump to 3 comes
    // exactly at the next key.
    c.m_Curve.push_back(Keyframe(0.0f, 1.0f, 0.0f, kInf));
    c.m_Curve.push_back(Keyframe(1.0f, 3.0f));
    EXPECT_EQ(c.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(c.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(c.EvaluateUncached(0.5f), 1.0f);
    EXPECT_EQ(c.EvaluateClamped(0.5f), 1.0f);
    EXPECT_EQ(c.Evaluate(1.0f), 3.0f);

    // The right key's inSlope steps as well.
    c.m_Curve[0].outSlope = 0.0f;
    c.m_Curve[1].inSlope = kInf;
    c.InvalidateCaches();
    EXPECT_EQ(c.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(c.EvaluateUncached(0.5f), 1.0f);

    // Minus infinity is an ordinary (if useless) slope.
    c.m_Curve[1].inSlope = 0.0f;
    c.m_Curve[0].outSlope = -kInf;
    c.InvalidateCaches();
    // This shows only that the left value is not held as it is for plus infinity; the result
    // itself is not pinned down.
    EXPECT_NE(c.Evaluate(0.5f), 1.0f);
}

TEST(AnimationCurve, VectorCurvesStepPerComponentQuaternionsAsAWhole)
{
    AnimationCurveVec3 v;
    // Only x has an infinite slope, so x stays at 0 while y and z reach 1, half of their rise to
    // 2.
    v.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0), Vector3f(), Vector3f(kInf, 0, 0)));
    v.m_Curve.push_back(KeyframeTpl<Vector3f>(1.0f, Vector3f(2, 2, 2)));
    EXPECT_TRUE(VectorNear(v.EvaluateClamped(0.5f), Vector3f(0, 1, 1), 1e-6f));
    EXPECT_TRUE(VectorNear(v.EvaluateClamped(5.0f), Vector3f(2, 2, 2), 0.0f));
    EXPECT_TRUE(VectorNear(v.EvaluateClamped(-5.0f), Vector3f(0, 0, 0), 0.0f));
    EXPECT_EQ(v.GetTimeRange(), std::make_pair(0.0f, 1.0f));

    const Quaternionf zero(0, 0, 0, 0);
    AnimationCurveQuat q;
    // One infinite component is enough here to hold all four, since a rotation with some
    // components held and others moving would be neither key.
    q.m_Curve.push_back(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1), zero, Quaternionf(0, 0, kInf, 0)));
    q.m_Curve.push_back(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(1, 1, 1, 0)));
    EXPECT_TRUE(QuaternionNear(q.EvaluateClamped(0.5f), Quaternionf(0, 0, 0, 1), 0.0f));
    q.m_Curve[0].outSlope = zero;
    q.InvalidateCaches();
    // Not normalised.
    EXPECT_TRUE(QuaternionNear(q.EvaluateClamped(0.5f), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), 1e-6f));

    AnimationCurveQuat emptyQ;
    // Without keys the result is the identity, not zero as for numbers, because a zero quaternion
    // is no rotation.
    EXPECT_EQ(emptyQ.EvaluateClamped(1.0f), Quaternionf::Identity());
}

TEST(AnimationCurve, ZeroWidthSegmentUsesTheFloorOnTheCachedPath)
{
    AnimationCurve c;
    c.m_Curve.push_back(Keyframe(1.0f, 2.0f));
    c.m_Curve.push_back(Keyframe(1.0f, 7.0f));
    AnimationCurve::Cache cache;
    cache.Invalidate();
    // Filled directly, since the interval is empty and Evaluate would have no time inside it. Near
    // 1 a float moves in steps of about 0.1 percent of the 0.0001 width, hence the wide tolerance
    // on the halfway value.
    c.FillSegmentCache(cache, 0, 1, 0.0f);
    EXPECT_EQ(cache.time, 1.0f);
    EXPECT_EQ(cache.timeEnd, 1.0f);
    // Computed over 0.0001: halfway through that width is halfway between the values.
    EXPECT_NEAR(cache.Evaluate(1.0f + 0.00005f), 4.5f, 0.05f);
    EXPECT_EQ(cache.Evaluate(1.0f), 2.0f);
}

TEST(AnimationCurve, FindSegmentWithAndWithoutHints)
{
    // Keys sit at the times 0 to 7, so the left index expected is the whole part of the time.
    AnimationCurve c;
    for (int i = 0; i < 8; ++i)
        c.m_Curve.push_back(Keyframe(float(i), 0.0f));
    struct Case
    {
        int hint;
        float t;
        int lhs, rhs;
    };
    // A hint only shortens the search, and the result must not depend on it, even when it is
    // outside the keys like 100 or -7. At the last key there is no segment to the right, so both
    // indices are 7.
    const Case cases[] = {
        {2, 2.5f, 2, 3}, {2, 4.5f, 4, 5}, {2, 6.5f, 6, 7},   // forward scan and beyond it
        {5, 3.5f, 3, 4}, {5, 0.5f, 0, 1},                    // backward scan and beyond it
        {3, 3.0f, 3, 4}, {0, 7.0f, 7, 7}, {7, 7.0f, 7, 7},   // exactly on a key; the last key
        {-1, 5.25f, 5, 6}, {100, 1.5f, 1, 2}, {-7, 0.0f, 0, 1}, // no hint, stale hints
    };
    for (const Case& k : cases)
    {
        AnimationCurve::Cache hint;
        hint.Invalidate();
        hint.index = k.hint;
        // Starting from -5, which is no valid index, a search that left an output unset would
        // fail.
        int lhs = -5, rhs = -5;
        c.FindSegment(hint, k.t, lhs, rhs);
        EXPECT_EQ(lhs, k.lhs) << k.hint << " " << k.t;
        EXPECT_EQ(rhs, k.rhs) << k.hint << " " << k.t;
    }
}

TEST(AnimationCurve, EditingKeepsOrderAndInvalidates)
{
    AnimationCurve c = MakeCurve(kWrapClamp, kWrapClamp);
    c.Evaluate(0.5f);
    // The return value is the index of the new key, here between the keys at 1 and 2.
    EXPECT_EQ(c.InsertKey(Keyframe(1.5f, 0.0f)), 2);
    EXPECT_FALSE(c.m_EvalCache.Contains(0.5f));
    // A time that is already taken is refused with -1; the old key keeps its value 3 and the count
    // does not change.
    EXPECT_EQ(c.InsertKey(Keyframe(1.0f, 9.0f)), -1);
    EXPECT_EQ(c.GetKeyCount(), 4);
    EXPECT_EQ(c.GetKey(1).value, 3.0f);
    EXPECT_EQ(c.InsertKey(Keyframe(-1.0f, 0.0f)), 0);
    EXPECT_EQ(c.InsertKey(Keyframe(9.0f, 0.0f)), 5);
    const float times[] = {-1, 0, 1, 1.5f, 2, 9};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(c.GetKey(i).time, times[i]);

    // Fills the cache again, so that the check after the erase tests EraseKeys and not the inserts
    // before it.
    c.Evaluate(1.25f);
    // The end index is exclusive: the keys at -1 and 0 go and the one at 1 becomes the first.
    c.EraseKeys(0, 2);
    EXPECT_FALSE(c.m_EvalCache.Contains(1.25f));
    EXPECT_EQ(c.GetKeyCount(), 4);
    EXPECT_EQ(c.GetKey(0).time, 1.0f);
}

TEST(AnimationCurve, ScaleTimeStretchesTimesAndSlopes)
{
    AnimationCurve c;
    c.m_Curve.push_back(Keyframe(0.0f, 0.0f, 4.0f, 2.0f));
    c.m_Curve.push_back(Keyframe(1.0f, 0.0f, -1.0f, 6.0f));
    c.Evaluate(0.5f);
    // A slope is value per time, so doubling the times halves the slopes: 4 becomes 2 and -1
    // becomes -0.5. The outer slopes, which no segment uses, are scaled as well.
    c.ScaleTime(2.0f);
    EXPECT_EQ(c.GetKey(1).time, 2.0f);
    EXPECT_EQ(c.GetKey(0).inSlope, 2.0f);
    EXPECT_EQ(c.GetKey(0).outSlope, 1.0f);
    EXPECT_EQ(c.GetKey(1).inSlope, -0.5f);
    EXPECT_EQ(c.GetKey(1).outSlope, 3.0f);
    // The same shape, twice as long: the value at 1 is the old value at 0.5.
    EXPECT_NEAR(c.Evaluate(1.0f), 0.375f, 1e-6f);
}

TEST(AnimationCurve, RemoveNonFiniteKeys)
{
    struct Case
    {
        std::vector<Keyframe> keys;
        std::vector<float> remainingTimes;
    };
    // A key goes when its time or its value is not finite. The first case has two bad keys in a
    // row, which a loop that steps on after erasing would get wrong by skipping the second.
    const Case cases[] = {
        {{Keyframe(0, 1), Keyframe(1, kNaN), Keyframe(2, kNaN)}, {0}},
        {{Keyframe(0, 1), Keyframe(1, 2), Keyframe(2, kInf)}, {0, 1}},
        {{Keyframe(-kInf, 1), Keyframe(1, 2), Keyframe(kNaN, 0), Keyframe(3, -kInf), Keyframe(4, 5)}, {1, 4}},
    };
    for (const Case& k : cases)
    {
        AnimationCurve c;
        c.m_Curve.assign(k.keys.begin(), k.keys.end());
        c.RemoveNonFiniteKeys();
        ASSERT_EQ(c.GetKeyCount(), int(k.remainingTimes.size()));
        for (size_t i = 0; i < k.remainingTimes.size(); ++i)
            EXPECT_EQ(c.GetKey(int(i)).time, k.remainingTimes[i]);
    }
}

TEST(AnimationCurve, TransferNamesFieldsInOrderAndReadingInvalidates)
{
    AnimationCurve c = MakeCurve(kWrapClamp, kWrapClamp);
    c.Evaluate(0.5f);
    RecordingTransfer writer;
    // Writing does not change the keys, so the cache filled above remains usable; reading may
    // replace them and has to drop it.
    c.Transfer(writer);
    // Names and order are those of the stored data, so changing either would break reading data
    // written before.
    EXPECT_EQ(writer.names, (std::vector<std::string>{"m_Curve", "m_PreInfinity", "m_PostInfinity", "m_RotationOrder"}));
    EXPECT_TRUE(c.m_EvalCache.Contains(0.5f));

    RecordingTransfer reader;
    reader.reading = true;
    c.Transfer(reader);
    EXPECT_FALSE(c.m_EvalCache.Contains(0.5f));

    RecordingTransfer key;
    Keyframe k(1.0f, 2.0f);
    k.Transfer(key);
    EXPECT_EQ(key.names, (std::vector<std::string>{"time", "value", "inSlope", "outSlope"}));
}
}
