// A clip's muscle data at run time: normalised time as clip time, the transforms its curves give,
// human poses from curve values, and the root motion between two times across loop seams.
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <memory>
#include <vector>

#include "Runtime/Animation/Dezedaz/ClipMuscle.h"
#include "Tests/Animation/DezedazTestSupport.h"

using namespace dezedaz;

namespace
{

// A muscle clip over hand-made curves, its attribute positions bound one by one.
struct MuscleFixture
{
    // Declared before the other members because curves is built from it. Members are destroyed in
    // reverse order, so it also outlives curves and the arrays handed back in the destructor.
    ExactAllocator allocator;
    HandClip curves{allocator};
    std::unique_ptr<ClipMuscleConstant> muscle{new ClipMuscleConstant()};
    ClipMemory* memory = nullptr;
    ValueDelta* deltas = nullptr;

    // The muscle points at the fixture's own clip, so curves added afterwards are seen through it
    // without setting the pointer again.
    MuscleFixture() { muscle->m_Clip.Set(&curves.clip); }
    ~MuscleFixture()
    {
        DestroyClipMemory(memory, allocator);
        allocator.Deallocate(deltas);
    }
    // Position is a slot in the index array (a base such as kRootXIndex plus a component); curve
    // is the clip's number, counting streamed, then dense, then constant curves. Binding a
    // position again replaces its curve.
    void Bind(int position, int32_t curve) { muscle->m_IndexArray[position] = curve; }
    // Entry i holds the start and stop value of curve i, whatever position that curve is bound to.
    // Call it once per fixture: deltas keeps one array, and that is the one the destructor frees.
    void Deltas(const std::vector<ValueDelta>& values)
    {
        deltas = ExactArray(allocator, values);
        muscle->m_ValueArrayDelta.Set(deltas);
        muscle->m_ValueArrayDeltaCount = static_cast<uint32_t>(values.size());
    }
    // Created on first use and kept, so streamed playback state carries over from one call to the
    // next. Add the curves before the first call, since the memory is sized from the curve count
    // at that moment.
    ClipMemory& Memory()
    {
        if (memory == nullptr)
            memory = CreateClipMemory(curves.clip, ClipCurveCount(*muscle), allocator);
        return *memory;
    }
};

// "RootT.x" streamed from 0 to 2 over one second, the rest of the root constant (identity),
// looping.
void Drift(MuscleFixture& f)
{
    // Each frame is a time, a key count, then per key a curve number and four cubic coefficients,
    // highest power first. Curve 0 is therefore 2t from 0 and holds 2 from 1; at 0.25 it gives
    // 0.5.
    f.curves.Streamed({0.0f, CurveWord(1), CurveWord(0), 0, 0, 2, 0, 1.0f, CurveWord(1), CurveWord(0), 0, 0, 0, 2,
                       FLT_MAX, CurveWord(1), CurveWord(0), 0, 0, 0, 2},
                      1);
    // With one streamed curve ahead of them these are curves 1 to 6: t.y, t.z, q.x, q.y, q.z at 0
    // and q.w at 1.
    f.curves.Constants({0, 0, 0, 0, 0, 1});
    for (int k = 0; k < 7; ++k)
        f.Bind(kRootXIndex + k, k);
    // Must agree with the curves above: t.x goes from 0 to 2 and q.w stays 1. Loop crossings are
    // computed from these values, so a mismatch would show as a jump at the seam.
    f.Deltas({{0, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 1}});
    f.muscle->m_LoopTime = true;
    f.muscle->m_StartTime = 0.0f;
    f.muscle->m_StopTime = 1.0f;
}

// Both times are normalised, in cycles and not seconds. They look the same with Drift, whose clip
// lasts one second; a two-second clip doubles them.
ClipEvalInput Step(float from, float to, float speed = 1.0f)
{
    ClipEvalInput input;
    input.m_PreviousTime = from;
    input.m_Time = to;
    input.m_Speed = speed;
    return input;
}
}  // namespace

TEST(ClipTime, NormalisedTimeBecomesClipTime)
{
    // The last three columns are the expected results. First row: 2.25 splits into 2 whole cycles
    // and 0.25, and 0 + 0.25 * 2 gives clip time 0.5. A negative looped time moves its fraction up
    // by one, -0.25 to 0.75, and a negative speed then mirrors it to 0.25. Without loop the time
    // is clamped to 0..1 instead, while the whole part is still that of the unclamped time.
    struct Case
    {
        bool loop;
        float time;
        bool negative;
        float start, stop, cycleOffset, speed;
        float n, clipTime, whole;
    } cases[] = {
        {true, 2.25f, false, 0, 2, 0, 1, 0.25f, 0.5f, 2},
        {true, -0.25f, true, 0, 2, 0, 1, 0.75f, 1.5f, 0},
        {true, -0.25f, true, 0, 2, 0, -1, 0.25f, 0.5f, 0},
        // Speed -0 counts as negative.
        {true, 0.25f, false, 0, 2, 0, -0.0f, 0.75f, 1.5f, 0},
        {false, 1.5f, false, 0.5f, 2, 0, 1, 1.0f, 2.0f, 1},
        {false, -3.0f, true, 0.5f, 2, 0, 1, 0.0f, 0.5f, -3},
        // Without loop the cycle offset does not move the time (only the whole part sees it).
        {false, 0.25f, false, 0, 2, 0.5f, 1, 0.25f, 0.5f, 0},
        {true, 0.25f, false, 0, 2, 0.5f, 1, 0.75f, 1.5f, 0},
        // Whole numbers, times past float's fractions and infinity: a fraction of zero.
        {true, -2.0f, true, 0, 2, 0, 1, 1.0f, 2.0f, -2},
        {true, 3.0f, false, 0, 2, 0, 1, 0.0f, 0.0f, 3},
        {true, 3.0e7f, false, 0, 2, 0.25f, 1, 0.0f, 0.0f, 3.0e7f},
        {true, std::numeric_limits<float>::infinity(), false, 0, 2, 0, 1, 0.0f, 0.0f, std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases)
    {
        // No row expects -1, so an output that was left unwritten fails the comparison.
        float n = -1.0f, whole = -1.0f;
        const ClipTime t = ComputeClipTime(c.loop, n, whole, c.negative, c.time, c.start, c.stop, c.cycleOffset, c.speed);
        EXPECT_EQ(n, c.n) << c.time << " loop " << c.loop << " speed " << c.speed;
        EXPECT_EQ(t.time, c.clipTime) << c.time;
        EXPECT_EQ(whole, c.whole) << c.time;
        EXPECT_EQ(t.duration, c.stop - c.start);
    }
}

TEST(ClipTime, TransformsFromCurvesAndFromTheStartAndStopValues)
{
    MuscleFixture f;
    f.curves.Constants({2.0f, 0, 0, 0, 0, 3.0f});
    // The clip has six curves, but no position is bound to one yet; it is the binding that counts.
    EXPECT_FALSE(HasMotionCurves(*f.muscle));
    EXPECT_FALSE(HasRootCurves(*f.muscle));
    ExpectIdentity(SampleMotionX(*f.muscle, f.Memory(), 0.5f), "no curves");
    ExpectIdentity(MotionStartX(*f.muscle), "no curves, start");
    // Only q.w present, at 2: normalised.
    f.Bind(kRootXIndex + 6, 0);
    // Start 2 and stop 4 differ in length only, so both normalise to the same identity rotation.
    f.Deltas({{2.0f, 4.0f}});
    EXPECT_TRUE(HasRootCurves(*f.muscle));
    EXPECT_EQ(SampleRootX(*f.muscle, f.Memory(), 0.5f).q, float4(0, 0, 0, 1));
    EXPECT_EQ(RootStartX(*f.muscle).q, float4(0, 0, 0, 1));
    EXPECT_EQ(RootStopX(*f.muscle).q, float4(0, 0, 0, 1));
    // All four components present and zero: the identity, not NaN.
    for (int k = 3; k < 7; ++k)
        f.Bind(kRootXIndex + k, k - 2);
    // The loop also moved q.w from curve 0 to curve 4 (k - 2), so the 2 used above no longer takes
    // part. Dividing by the zero length would give NaN.
    EXPECT_EQ(SampleRootX(*f.muscle, f.Memory(), 0.5f).q, float4(0, 0, 0, 1));
    // A goal's transform: left foot t.y is curve 5.
    f.Bind(kGoalXIndex + 1, 5);
    EXPECT_EQ(SampleGoalX(*f.muscle, f.Memory(), 0, 0.5f).t, float4(0, 3, 0, 0));
    // Goal 1 has its own seven positions, starting at kGoalXIndex + 7. None is bound, so the left
    // foot's value must not show up here.
    EXPECT_EQ(SampleGoalX(*f.muscle, f.Memory(), 1, 0.5f).t, float4(0, 0, 0, 0));
    // Counts the clip's curves, all six constants, not the positions bound to them.
    EXPECT_EQ(ClipCurveCount(*f.muscle), 6u);
}

TEST(ClipTimeBadInput, IndexEntriesBeyondTheCurvesOrTheDeltasAreUnbound)
{
    MuscleFixture f;
    f.curves.Constants({1, 2, 3, 4});
    f.Bind(kRootXIndex + 0, 40);
    // The clip has curves 0 to 3, so 40 reads as unbound and, being the sole entry so far, leaves
    // the clip without root curves.
    EXPECT_EQ(ClipCurveIndex(*f.muscle, kRootXIndex), -1);
    EXPECT_FALSE(HasRootCurves(*f.muscle));
    f.Bind(kRootXIndex + 1, 1);
    f.Bind(kRootXIndex + 2, 3);
    // Other negative numbers must be treated like -1 and not used as an index.
    f.Bind(kRootXIndex + 3, -7);
    // Two deltas for four curves: an entry can be good for sampling and still be out of range for
    // the start and stop values.
    f.Deltas({{11, 12}, {21, 22}});
    EXPECT_TRUE(HasRootCurves(*f.muscle));
    EXPECT_EQ(SampleRootX(*f.muscle, f.Memory(), 0.0f).t, float4(0, 2, 4, 0));
    // Curve 3 is a curve, but the deltas stop at 2.
    EXPECT_EQ(RootStartX(*f.muscle).t, float4(0, 21, 0, 0));
    EXPECT_EQ(RootStopX(*f.muscle).t, float4(0, 22, 0, 0));
}

TEST(ClipTime, HumanMotionTransformsAreSampledAtThePreviousTime)
{
    MuscleFixture f;
    // Motion t.x = t (streamed), root t.y 2, left foot t.z 3, right foot t.x 4.
    f.curves.Streamed({0.0f, CurveWord(1), CurveWord(0), 0, 0, 1, 0, FLT_MAX, CurveWord(1), CurveWord(0), 0, 0, 0, 0}, 1).Constants({2, 3, 4});
    // The streamed curve is number 0, so the constants 2, 3 and 4 are curves 1, 2 and 3.
    f.Bind(kMotionXIndex, 0);
    f.Bind(kRootXIndex + 1, 1);
    f.Bind(kGoalXIndex + 2, 2);
    f.Bind(kGoalXIndex + 7, 3);
    f.muscle->m_LoopTime = true;
    f.muscle->m_StopTime = 2.0f;
    MotionOutput output;
    // The current time is negative, so the previous time's fraction moves up by one cycle too.
    SampleHumanMotionTransforms(*f.muscle, Step(0.25f, -0.5f), output, f.Memory());
    // The fraction 0.25 becomes 1.25, and over a two-second clip that is clip time 2.5, past the
    // stop time. The curve is t itself, so t.x shows the time that was sampled.
    ExpectFloat4Near(output.m_PrevMotionX.t, float4(2.5f, 0, 0, 0), 1e-6f);
    EXPECT_EQ(output.m_PrevRootX.t, float4(0, 2, 0, 0));
    EXPECT_EQ(output.m_PrevLeftFootX.t, float4(0, 0, 3, 0));
    EXPECT_EQ(output.m_PrevRightFootX.t, float4(4, 0, 0, 0));
    // Sampling at the current time would have given t.x 1: -0.5 moves up to 0.5, times two
    // seconds.
    ExpectIdentity(output.m_MotionX, "current");
}

TEST(ClipTime, HumanPosesFromPerCurveValues)
{
    MuscleFixture f;
    // These zeros merely make curves 0 to 9 exist, so that the bindings are valid. The pose is
    // filled from the values array passed in below.
    f.curves.Constants(std::vector<float>(10, 0.0f));
    f.Bind(kRootXIndex, 0);
    f.Bind(kGoalXIndex, 1);
    f.Bind(kMuscleDoFIndex + 3, 2);
    f.Bind(kLeftHandDoFIndex + 1, 3);
    f.Bind(kRightHandDoFIndex + 19, 4);
    // A TDoF takes three positions, so this is the y of entry 2.
    f.Bind(kTDoFIndex + 3 * 2 + 1, 5);
    // A curve of the clip that the values do not reach.
    f.Bind(kMuscleDoFIndex + 1, 9);
    HumanPose pose;
    // Stale contents, to tell what is overwritten from what is kept: the muscle value must be
    // reset, the goal's weight and scale must survive.
    pose.m_DoFArray[1] = 0.9f;
    pose.m_GoalArray[0].m_WeightT = 0.7f;
    pose.m_GoalArray[0].m_X.s = float4(3, 3, 3, 3);
    const float values[6] = {1.5f, 2.5f, 0.25f, 0.5f, -0.5f, 0.125f};
    HumanPoseFromCurveValues(*f.muscle, values, 6, pose);
    EXPECT_EQ(pose.m_RootX.t, float4(1.5f, 0, 0, 0));
    // No rotation component is bound, which gives the identity and not a zero quaternion.
    EXPECT_EQ(pose.m_RootX.q, float4(0, 0, 0, 1));
    EXPECT_EQ(pose.m_GoalArray[0].m_X.t, float4(2.5f, 0, 0, 0));
    EXPECT_EQ(pose.m_GoalArray[0].m_X.s, float4(3, 3, 3, 3));
    EXPECT_EQ(pose.m_GoalArray[0].m_WeightT, 0.7f);
    EXPECT_EQ(pose.m_DoFArray[3], 0.25f);
    // Curve 9 exists in the clip but lies past the six values, so the old 0.9 becomes 0 and
    // nothing is read beyond the array.
    EXPECT_EQ(pose.m_DoFArray[1], 0.0f);
    EXPECT_EQ(pose.m_DoFArray[0], 0.0f);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[1], 0.5f);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[19], -0.5f);
    EXPECT_EQ(pose.m_TDoFArray[2], float4(0, 0.125f, 0, 0));

    f.Deltas({{4.0f, 5.0f}, {6.0f, 7.0f}});
    HumanPoseFromDeltaStart(*f.muscle, f.muscle->m_ValueArrayDelta.Get(), f.muscle->m_ValueArrayDeltaCount, pose);
    EXPECT_EQ(pose.m_RootX.t, float4(4, 0, 0, 0));
    EXPECT_EQ(pose.m_GoalArray[0].m_X.t, float4(6, 0, 0, 0));
    // Bound to curve 2, which the two deltas do not reach: the 0.25 from the previous call is
    // replaced by 0.
    EXPECT_EQ(pose.m_DoFArray[3], 0.0f);
}

TEST(RootMotion, AClipWithoutMotionOrRootCurvesGivesNoMotionAndLeavesTheDeltaTime)
{
    MuscleFixture f;
    f.curves.Constants({1, 2});
    MotionOutput output;
    // Every field checked below starts with a non-default value, so a field that is reset can be
    // told from one that is left alone.
    output.m_DeltaTime = 7.0f;
    output.m_Velocity = float4(1, 1, 1, 0);
    output.m_AngularVelocity = float4(1, 0, 0, 0);
    output.m_MotionX.t = float4(3, 0, 0, 0);
    output.m_MotionStartX.t = float4(5, 0, 0, 0);
    EvaluateClipRootMotion(*f.muscle, Step(0.25f, 0.5f), output, f.Memory());
    EXPECT_EQ(output.m_Velocity, float4());
    EXPECT_EQ(output.m_AngularVelocity, float4());
    ExpectIdentity(output.m_MotionX);
    EXPECT_EQ(output.m_DeltaTime, 7.0f);
    EXPECT_EQ(output.m_MotionStartX.t, float4(5, 0, 0, 0));
}

TEST(RootMotion, WithoutLoopTheMotionIsFromThePreviousToTheCurrentTime)
{
    MuscleFixture f;
    Drift(f);
    f.muscle->m_LoopTime = false;
    MotionOutput output;
    EvaluateClipRootMotion(*f.muscle, Step(0.5f, 0.5f), output, f.Memory());
    EXPECT_EQ(output.m_DeltaTime, 0.0f);
    // No time has passed, so the velocity must be zero and not 0 / 0. The current transform is
    // still sampled: 2 * 0.5 = 1.
    EXPECT_EQ(output.m_Velocity, float4());
    EXPECT_EQ(output.m_AngularVelocity, float4());
    EXPECT_EQ(output.m_MotionX.t, float4(1, 0, 0, 0));
    // From 0.5 to 1.0 in 0.25 s is 2 per second. The previous time lies before the one already
    // sampled, so the shared memory has to restart its stream.
    EvaluateClipRootMotion(*f.muscle, Step(0.25f, 0.5f), output, f.Memory());
    EXPECT_EQ(output.m_DeltaTime, 0.25f);
    ExpectFloat4Near(output.m_Velocity, float4(2, 0, 0, 0), 1e-5f);
    EXPECT_EQ(output.m_MotionStartX.t, float4(0, 0, 0, 0));
    EXPECT_EQ(output.m_MotionStopX.t, float4(2, 0, 0, 0));
}

TEST(RootMotion, ALoopSeamIsCrossedThroughStartThenStopOrBackwardsStopThenStart)
{
    MuscleFixture f;
    Drift(f);
    // Forward 0.9 to 1.1: 2 - 1.8 + 0.2 = 0.4 over 0.2 s.
    MotionOutput forward;
    EvaluateClipRootMotion(*f.muscle, Step(0.9f, 1.1f), forward, f.Memory());
    EXPECT_NEAR(forward.m_DeltaTime, 0.2f, 1e-6f);
    ExpectFloat4Near(forward.m_Velocity, float4(2, 0, 0, 0), 1e-4f, "forward");
    EXPECT_EQ(forward.m_AngularVelocity, float4());
    // The current transform is the place within the cycle, 2 * 0.1, and does not add up the cycles
    // passed.
    ExpectFloat4Near(forward.m_MotionX.t, float4(0.2f, 0, 0, 0), 1e-6f, "current");
    EXPECT_EQ(forward.m_MotionStopX.t, float4(2, 0, 0, 0));
    // Backwards the clip runs from 0.2 down through its start, on from its stop to 1.8.
    MotionOutput backward;
    EvaluateClipRootMotion(*f.muscle, Step(0.9f, 1.1f, -1.0f), backward, f.Memory());
    EXPECT_NEAR(backward.m_DeltaTime, 0.2f, 1e-6f);
    // (0 - 0.2) + (1.8 - 2) = -0.4 over 0.2 s. The delta time stays positive; the direction is in
    // the distance.
    ExpectFloat4Near(backward.m_Velocity, float4(-2, 0, 0, 0), 1e-4f, "backward");
    // Three seams: two whole cycles between the pieces, 2 - 1.8 + 2 * 2 + 0.2 = 4.4 over 2.2 s.
    MotionOutput three;
    EvaluateClipRootMotion(*f.muscle, Step(0.9f, 3.1f), three, f.Memory());
    EXPECT_NEAR(three.m_DeltaTime, 2.2f, 1e-6f);
    ExpectFloat4Near(three.m_Velocity, float4(2, 0, 0, 0), 1e-4f, "three seams");
    // Speed 0: no time passes.
    MotionOutput still;
    // The two times still lie on either side of a seam, so the zero must come from the speed.
    EvaluateClipRootMotion(*f.muscle, Step(0.9f, 1.1f, 0.0f), still, f.Memory());
    EXPECT_EQ(still.m_DeltaTime, 0.0f);
    EXPECT_EQ(still.m_Velocity, float4());
    EXPECT_EQ(still.m_AngularVelocity, float4());
}

TEST(RootMotion, WholeCyclesRepeatParentFirst)
{
    xform cycle;
    cycle.t = float4(1, 0, 0, 0);
    // A quarter turn about y: sine and cosine of the half angle, 45 degrees.
    cycle.q = float4(0, kHalfSqrt2, 0, kHalfSqrt2);
    const xform twice = RepeatCycleTransform(cycle, 2);
    // (1, 0, 0) then (1, 0, 0) turned a quarter about y: (1, 0, -1); half a turn.
    ExpectFloat4Near(twice.t, float4(1, 0, -1, 0), 1e-6f, "t");
    ExpectFloat4Near(twice.q, float4(0, 1, 0, 0), 1e-6f, "q");
    ExpectIdentity(RepeatCycleTransform(cycle, 0));
    ExpectIdentity(RepeatCycleTransform(cycle, -3));
    // No crossing: the plain motion from previous to current.
    xform previous, current;
    previous.t = float4(1, 0, 0, 0);
    current.t = float4(3, 1, 0, 0);
    // With a count of 0 the start and stop arguments leave no trace: (3 - 1, 1 - 0, 0).
    EXPECT_EQ(LoopCrossingDelta(current, previous, xform(), cycle, 0).t, float4(2, 1, 0, 0));
}

TEST(RootMotion, TheOrientationOffsetTurnsTheMotionAndWrapsIntoOneTurn)
{
    struct Case
    {
        float degrees;
        float4 velocity;
    } cases[] = {
        {0.0f, float4(2, 0, 0, 0)},
        {-90.0f, float4(0, 0, -2, 0)},
        {270.0f, float4(0, 0, -2, 0)},
        {90.0f, float4(0, 0, 2, 0)},
    };
    for (const Case& c : cases)
    {
        MuscleFixture f;
        Drift(f);
        f.muscle->m_LoopTime = false;
        f.muscle->m_OrientationOffsetY = c.degrees;
        MotionOutput output;
        EvaluateClipRootMotion(*f.muscle, Step(0.25f, 0.5f), output, f.Memory());
        // 270 wraps to -90. The delta is seen from the turned previous transform, so a frame
        // turned by -90 about y sees the drift along +x as running along -z.
        ExpectFloat4Near(output.m_Velocity, c.velocity, 1e-5f, "velocity");
        // The offset is the same at both times and cancels out of the turn between them.
        ExpectFloat4Near(output.m_AngularVelocity, float4(), 1e-6f, "angular");
        // Unwrapped, the half angle of 135 degrees would give the same rotation with both signs
        // flipped, so comparing components also checks the wrap.
        if (c.degrees == 270.0f)
            ExpectFloat4Near(output.m_MotionX.q, float4(0, -kHalfSqrt2, 0, kHalfSqrt2), 1e-6f, "rotation");
    }
}

TEST(RootMotion, OnlyTheTurnAboutTheVerticalReachesTheDeltaAndLoopBlendOrientationKeepsNone)
{
    struct Case
    {
        bool tilted, loopBlendOrientation;
        float angularY;
    } cases[] = {
        // A turn of 2 atan(0.25) - 2 atan(0.125) = 0.24125 rad in 0.25 s; the arcsine polynomial
        // gives 0.23951 of it.
        {false, false, 0.958051f},
        {true, false, 0.958051f},
        {true, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        MuscleFixture f;
        // q.y = 0.5 t (and q.x too when tilted), q.w = 1.
        f.curves.Streamed({0.0f, CurveWord(2), CurveWord(0), 0, 0, 0.5f, 0, CurveWord(1), 0, 0, 0.5f, 0,
                           FLT_MAX, CurveWord(1), CurveWord(0), 0, 0, 0, 0},
                          2)
            .Constants({1});
        // Position 4 is q.y and position 3 is q.x. Without tilt, curve 1 is still in the stream
        // but bound to nothing.
        f.Bind(kRootXIndex + 4, 0);
        if (c.tilted)
            f.Bind(kRootXIndex + 3, 1);
        f.Bind(kRootXIndex + 6, 2);
        // In curve order, q.y, q.x, q.w: the stop values are 0.5 t at one second.
        f.Deltas({{0, 0.5f}, {0, 0.5f}, {1, 1}});
        f.muscle->m_LoopBlendOrientation = c.loopBlendOrientation;
        MotionOutput output;
        EvaluateClipRootMotion(*f.muscle, Step(0.25f, 0.5f), output, f.Memory());
        // Exactly zero even when tilted: the x part of the rotation is dropped, not merely small.
        EXPECT_EQ(output.m_AngularVelocity.x, 0.0f);
        EXPECT_EQ(output.m_AngularVelocity.z, 0.0f);
        EXPECT_NEAR(output.m_AngularVelocity.y, c.angularY, 1e-5f) << c.tilted << c.loopBlendOrientation;
        if (c.loopBlendOrientation)
        {
            // The sampled rotation changes over time, yet the current and stop transforms must
            // both carry the start's rotation; that is why no turn is left in the delta.
            EXPECT_EQ(output.m_MotionX.q, output.m_MotionStartX.q);
            EXPECT_EQ(output.m_MotionStopX.q, output.m_MotionStartX.q);
        }
    }
}
