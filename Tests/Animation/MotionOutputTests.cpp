// Root-motion records: accumulation and blending by the flags and the human pose mask, and the
// conversions between velocities and deltas.
#include <gtest/gtest.h>

#include "Runtime/Animation/Dezedaz/MotionOutput.h"
#include "Tests/Animation/DezedazTestSupport.h"

using namespace dezedaz;

namespace
{
// Checks how root-motion records combine by two routes: accumulation, which clears a record, adds
// each weighted input and finishes with the weight sum, and a direct blend or copy into an
// existing record. The helpers build a source whose values differ from the defaults, so a field
// that was scaled, copied or left alone can be told apart. Later tests turn deltas into velocities
// and back over m_DeltaTime, and pin what a reset keeps.
const float4 kQuarterTurnY(0.0f, 0.70710678f, 0.0f, 0.70710678f);

// m_PrevMotionX is left out because blending never copies it and a reset keeps it. The pointers
// lead into the argument, so they are good only while that record lives.
std::vector<xform*> AccumulatedFields(MotionOutput& out)
{
    return {&out.m_MotionX, &out.m_MotionStartX, &out.m_MotionStopX, &out.m_PrevRootX, &out.m_PrevLeftFootX, &out.m_PrevRightFootX, &out.m_TargetX};
}

// These translations scale by a quarter or a half without rounding, so results can be compared
// exactly. The scale of 2 shows whether a scale was blended, copied or left at 1.
MotionOutput Source(const float4& q)
{
    MotionOutput src;
    for (xform* x : AccumulatedFields(src))
    {
        x->t = float4(4, 8, -4, 0);
        x->q = q;
        x->s = float4(2, 2, 2, 2);
    }
    src.m_Velocity = float4(1, 2, 3, 0);
    src.m_AngularVelocity = float4(0, 0.5f, 0, 0);
    src.m_GravityWeight = 0.8f;
    src.m_PivotWeightFactor = 0.4f;
    return src;
}
}  // namespace

TEST(MotionOutput, OneInputOfAQuarterWeightTurnsEveryRotationAQuarterOfTheWayFromTheIdentity)
{
    MotionOutput dst;
    ClearMotionOutputForBlend(dst);
    const MotionOutput src = Source(kQuarterTurnY);
    AccumulateMotionOutput(dst, src, true, true, FullHumanPoseMask(), 0.25f);
    float sum = 0.25f;
    FinishMotionOutputBlend(dst, true, true, FullHumanPoseMask(), sum);
    // normalize(0.25 q + (0, 0, 0, 0.75)).
    for (xform* x : AccumulatedFields(dst))
    {
        ExpectFloat4Near(x->q, float4(0.0f, 0.18736555f, 0.0f, 0.98229026f), 1e-6f);
        // Translations stay weighted sums; scales are not accumulated.
        EXPECT_EQ(x->t, float4(1, 2, -1, 0));
        EXPECT_EQ(x->s, float4(1, 1, 1, 1));
    }
    EXPECT_EQ(dst.m_Velocity, float4(0.25f, 0.5f, 0.75f, 0));
    // Scalar weights are divided by the weight sum: 0.25 * 0.8 = 0.2, then 0.2 / 0.25 = 0.8. The
    // velocity is not, so it keeps a quarter of its source.
    EXPECT_NEAR(dst.m_GravityWeight, 0.8f, 1e-6f);
    EXPECT_NEAR(dst.m_PivotWeightFactor, 0.4f, 1e-6f);
}

// q and -q are the same rotation, yet a plain sum 0.5 q + 0.5 (-q) is zero and cannot be
// normalised. The second input has to be flipped to the side of the first, whose sign the result
// keeps.
TEST(MotionOutput, OppositeSignsOfOneRotationAccumulateToThatRotation)
{
    MotionOutput dst;
    ClearMotionOutputForBlend(dst);
    const float4 negated(-kQuarterTurnY.x, -kQuarterTurnY.y, -kQuarterTurnY.z, -kQuarterTurnY.w);
    AccumulateMotionOutput(dst, Source(kQuarterTurnY), true, true, FullHumanPoseMask(), 0.5f);
    AccumulateMotionOutput(dst, Source(negated), true, true, FullHumanPoseMask(), 0.5f);
    float sum = 1.0f;
    FinishMotionOutputBlend(dst, true, true, FullHumanPoseMask(), sum);
    for (xform* x : AccumulatedFields(dst))
        ExpectFloat4Near(x->q, kQuarterTurnY, 1e-6f);
}

TEST(MotionOutput, AWeightSumOfZeroGivesIdentityRotationsAndDividesNothing)
{
    MotionOutput dst;
    ClearMotionOutputForBlend(dst);
    // Set after the clear, so these are the values the finish finds; dividing them by the zero sum
    // would give infinities.
    dst.m_GravityWeight = 0.6f;
    dst.m_PivotWeightFactor = 0.3f;
    float sum = 0.0f;
    FinishMotionOutputBlend(dst, true, true, FullHumanPoseMask(), sum);
    for (xform* x : AccumulatedFields(dst))
        EXPECT_EQ(x->q, float4(0, 0, 0, 1));
    EXPECT_EQ(dst.m_GravityWeight, 0.6f);
    EXPECT_EQ(dst.m_PivotWeightFactor, 0.3f);
}

TEST(MotionOutput, AWeightOfOneAndAHalfCopiesExactlyWhatTheFlagsSelect)
{
    const MotionOutput src = Source(kQuarterTurnY);
    MotionOutput dst;
    dst.m_DeltaTime = 0.5f;
    dst.m_PrevMotionX.t = float4(9, 9, 9, 0);
    // Extrapolating would carry the translation's x from 0 past 4 to 6; from a weight of one
    // upwards the source is taken as it is.
    BlendMotionOutput(dst, src, true, true, FullHumanPoseMask(), 1.5f);
    EXPECT_EQ(dst.m_MotionX, src.m_MotionX);
    EXPECT_EQ(dst.m_MotionStopX, src.m_MotionStopX);
    EXPECT_EQ(dst.m_TargetX, src.m_TargetX);
    EXPECT_EQ(dst.m_PrevRightFootX.s, float4(2, 2, 2, 2));
    EXPECT_EQ(dst.m_Velocity, src.m_Velocity);
    EXPECT_EQ(dst.m_GravityWeight, 0.8f);
    // Delta time and the previous motion transform are never copied.
    EXPECT_EQ(dst.m_DeltaTime, 0.5f);
    EXPECT_EQ(dst.m_PrevMotionX.t, float4(9, 9, 9, 0));

    // Human only, with the left foot goal alone: no velocities, no root, no right foot.
    HumanPoseMask leftFoot;
    leftFoot.Set(kMaskGoalStartIndex, true);
    MotionOutput other;
    // The first flag is off, so the motion transforms and velocities stay at their defaults
    // although the source has them set.
    CopyMotionOutput(other, src, false, true, leftFoot);
    EXPECT_EQ(other.m_PrevLeftFootX, src.m_PrevLeftFootX);
    ExpectIdentity(other.m_PrevRightFootX, "right foot");
    ExpectIdentity(other.m_PrevRootX, "root");
    ExpectIdentity(other.m_MotionX, "motion");
    EXPECT_EQ(other.m_Velocity, float4());
    // The pivot weight comes across with the root and right foot masked out and the first flag
    // off.
    EXPECT_EQ(other.m_PivotWeightFactor, 0.4f);
}

TEST(MotionOutput, SpeedsKeepTheMaximumWhetherBlendedOrAccumulated)
{
    MotionOutput src;
    const float srcSpeeds[4] = {3, 4, 2, 7};
    std::copy(srcSpeeds, srcSpeeds + 4, src.m_Speeds);
    for (bool accumulate : {false, true})
    {
        // A fresh record for each pass, since a maximum kept from the first pass would hide a
        // failure in the second.
        MotionOutput dst;
        const float dstSpeeds[4] = {1, 5, 2, 0};
        std::copy(dstSpeeds, dstSpeeds + 4, dst.m_Speeds);
        if (accumulate)
            AccumulateMotionOutput(dst, src, false, true, FullHumanPoseMask(), 0.1f);
        else
            BlendMotionOutput(dst, src, false, true, FullHumanPoseMask(), 0.1f);
        // The larger value wins per element and the weight plays no part: element 0 is max(1, 3) =
        // 3, where a blend by 0.1 would give 1.2.
        const float expected[4] = {3, 5, 2, 7};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dst.m_Speeds[i], expected[i]) << i << (accumulate ? " accumulated" : " blended");
    }
}

TEST(MotionOutput, BlendingHalfWayInterpolatesAndNormalises)
{
    MotionOutput dst;
    const MotionOutput src = Source(kQuarterTurnY);
    BlendMotionOutput(dst, src, true, false, FullHumanPoseMask(), 0.5f);
    // normalize(lerp((0, 0, 0, 1), q, 0.5)) is the eighth turn about y.
    ExpectFloat4Near(dst.m_MotionX.q, float4(0.0f, 0.38268343f, 0.0f, 0.92387953f), 1e-6f);
    EXPECT_EQ(dst.m_MotionX.t, float4(2, 4, -2, 0));
    // Unlike accumulation, a blend does interpolate scales: halfway from 1 to 2.
    EXPECT_EQ(dst.m_MotionX.s, float4(1.5f, 1.5f, 1.5f, 1.5f));
    // The gravity weight follows the first flag, as the human flag is off here: halfway from 0 to
    // 0.8.
    EXPECT_NEAR(dst.m_GravityWeight, 0.4f, 1e-6f);
    // Not human: the human fields stay.
    ExpectIdentity(dst.m_PrevRootX);
}

TEST(MotionOutput, VelocitiesFromDeltasAndBack)
{
    MotionOutput out;
    out.m_DeltaTime = 0.5f;
    // A quarter turn about y over half a second: the arcsine polynomial gives 3.141343 for pi.
    AngularVelocityFromDelta(out, kQuarterTurnY);
    ExpectFloat4Near(out.m_AngularVelocity, float4(0.0f, 3.1415927f, 0.0f, 0.0f), 1e-3f);
    // The tight tolerance pins the polynomial itself: pi lies about 2.5e-4 away and would fail.
    EXPECT_NEAR(out.m_AngularVelocity.y, 3.141343f, 2e-5f);
    SetVelocityFromDelta(out, float4(1, 0, -2, 0));
    ExpectFloat4Near(out.m_Velocity, float4(2, 0, -4, 0), 1e-6f);

    // Back: the half angle pi / 4 through the sine polynomial (0.7070874 for sqrt(1/2)).
    out.m_AngularVelocity = float4(0.0f, 3.1415927f, 0.0f, 0.0f);
    // The translation comes from the velocity set above: (2, 0, -4) * 0.5 s = (1, 0, -2).
    const xform delta = DeltaTransformFromVelocities(out);
    ExpectFloat4Near(delta.q, float4(0.0f, 0.7070874f, 0.0f, 0.7070874f), 2e-6f);
    ExpectFloat4Near(delta.t, float4(1, 0, -2, 0), 1e-6f);
    EXPECT_EQ(delta.s, float4(1, 1, 1, 1));

    out.m_AngularVelocity = float4();
    EXPECT_EQ(DeltaRotationFromAngularVelocity(out), float4(0, 0, 0, 1));

    // With no time elapsed there is no rate to compute, so both velocities become zero instead of
    // being divided by zero. m_Velocity still holds (2, 0, -4) before the call.
    out.m_DeltaTime = 0.0f;
    SetVelocitiesFromDelta(out, delta);
    EXPECT_EQ(out.m_Velocity, float4());
    EXPECT_EQ(out.m_AngularVelocity, float4());
}

TEST(MotionOutput, ResetLeavesThePreviousMotionTransformAndSpeeds)
{
    MotionOutput out = Source(kQuarterTurnY);
    out.m_PrevMotionX.t = float4(1, 1, 1, 0);
    out.m_Speeds[2] = 3.0f;
    out.m_DeltaTime = 2.0f;
    ResetMotionOutput(out);
    EXPECT_EQ(out.m_DeltaTime, 0.0f);
    EXPECT_EQ(out.m_Velocity, float4());
    for (xform* x : AccumulatedFields(out))
        ExpectIdentity(*x);
    EXPECT_EQ(out.m_GravityWeight, 0.0f);
    EXPECT_EQ(out.m_PrevMotionX.t, float4(1, 1, 1, 0));
    EXPECT_EQ(out.m_Speeds[2], 3.0f);

    ExactAllocator allocator;
    MotionOutput* made = CreateMotionOutput(allocator);
    // A newly created record does start with these two fields at identity and zero, unlike one
    // that was reset.
    ExpectIdentity(made->m_PrevMotionX);
    EXPECT_EQ(made->m_Speeds[3], 0.0f);
    DestroyMotionOutput(made, allocator);
    // Destroying null is allowed and does nothing.
    DestroyMotionOutput(nullptr, allocator);
}
