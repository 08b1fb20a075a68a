// Muscle space of a bone, retargeting onto the sample body, limb twist and the IK pass.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Dezedaz/MuscleSpace.h"
#include "Runtime/Animation/Dezedaz/XformMath.h"
#include "Tests/Animation/HumanTestSupport.h"

using namespace dezedaz;

namespace
{
// The range is the same on all three axes and both sides, so with default signs a muscle of 1
// turns by limit radians and -1 by as much the other way.
Axes Limits(float limit, uint32_t type = 0)
{
    Axes a;
    a.limitMin = float4(-limit, -limit, -limit, 0.0f);
    a.limitMax = float4(limit, limit, limit, 0.0f);
    a.type = type;
    return a;
}

// The centre of mass of the sample body's default pose, worked out from its 17 part centres.
const float4 kDefaultCentre(0.15f / 17.0f, 17.883333f / 17.0f, 0.0f, 0.0f);

// Gives the turn of a child b under a parent a, which has to stay the same when rotation moves
// from one to the other.
float4 Product(const float4& a, const float4& b) { return math::QuatNormalize(math::QuatMul(a, b)); }
}  // namespace

TEST(MuscleSpace, ZeroMusclesGiveTheNeutralFrameAndReadBackAsZero)
{
    Axes a = Limits(0.5f);
    a.preQ = float4(0.0f, 0.6f, 0.0f, 0.8f);
    a.postQ = float4(0.8f, 0.0f, 0.0f, 0.6f);
    // With every muscle at zero only the frame rotations remain, preQ times the conjugate of
    // postQ, hence the negated x below. The order matters: the other way round, z would be -0.48.
    const float4 q = RotationFromMuscles(&a, float4());
    // (0, 0.6, 0, 0.8) (-0.8, 0, 0, 0.6), a unit product.
    ExpectFloat4Near(q, float4(-0.64f, 0.36f, 0.48f, 0.48f), 1e-6f, "neutral");
    ExpectFloat4Near(MusclesFromRotation(&a, q), float4(), 1e-6f, "read back");
}

TEST(MuscleSpace, LimitsScaleWrapAndPinTheAngles)
{
    // +1 with a maximum of 0.5: half angle 0.25, polynomial tangent 0.25544655, normalised.
    const Axes half = Limits(0.5f);
    const float4 q = RotationFromMuscles(&half, float4(0.0f, 0.0f, 1.0f, 0.0f));
    // The true tangent of 0.25 is 0.2553419, so the polynomial is slightly high. Reading back uses
    // the real arc tangent, which is why the muscle returns as 1.000393 and not as 1.
    ExpectFloat4Near(q, float4(0.0f, 0.0f, 0.24749913f, 0.96888812f), 1e-5f, "z muscle");
    // Back through the platform's arc tangent: 2 atan(0.25544655) / 0.5.
    EXPECT_NEAR(MusclesFromRotation(&half, q).z, 1.000393f, 2e-5f);

    Axes pinned = Limits(0.5f);
    // A zero maximum shuts the positive side. The muscle then turns nothing, and reading q, a real
    // turn about z, must give 0 rather than divide by the zero limit.
    pinned.limitMax.z = 0.0f;
    ExpectFloat4Near(RotationFromMuscles(&pinned, float4(0.0f, 0.0f, 1.0f, 0.0f)), float4(0, 0, 0, 1), 0.0f, "pinned");
    EXPECT_EQ(MusclesFromRotation(&pinned, q).z, 0.0f);

    // 4 rad acts as 4 - 2 pi = -2.2831852: half -1.1415926, polynomial tangent -2.1843586.
    Axes wide = Limits(4.0f);
    // The wrap keeps the half angle between -pi/2 and pi/2. Unwrapped it would be 2, beyond the
    // tangent's pole at 1.57.
    ExpectFloat4Near(RotationFromMuscles(&wide, float4(1.0f, 0.0f, 0.0f, 0.0f)), float4(-0.90924831f, 0.0f, 0.0f, 0.41625414f), 1e-5f, "wrapped");

    Axes flipped = Limits(0.5f);
    flipped.sign.z = -1.0f;
    ExpectFloat4Near(RotationFromMuscles(&flipped, float4(0.0f, 0.0f, 1.0f, 0.0f)), float4(0.0f, 0.0f, -0.24749913f, 0.96888812f), 1e-5f, "sign");
}

TEST(MuscleSpace, ABoneWithoutAxesUsesTheTangentForm)
{
    // Without axes the muscles are the tangents themselves: (0.1, 0.2, 0.3, 1) is normalised, and
    // dividing x, y and z by w gives them back. No limits take part.
    const float4 q = RotationFromMuscles(nullptr, float4(0.1f, 0.2f, 0.3f, 0.0f));
    ExpectFloat4Near(q, Unit(0.1f, 0.2f, 0.3f, 1.0f), 1e-6f, "rotation");
    ExpectFloat4Near(MusclesFromRotation(nullptr, q), float4(0.1f, 0.2f, 0.3f, 0.0f), 1e-6f, "muscles");
}

TEST(MuscleSpace, AHalfTurnReadsAsPi)
{
    const Axes a = Limits(1.0f);
    // At a half turn w is 0, so z/w has no finite value and the result has to be pi with the sign
    // of z. With a limit of 1 the muscle equals the angle in radians.
    EXPECT_NEAR(MusclesFromRotation(&a, float4(0.0f, 0.0f, 1.0f, 0.0f)).z, 3.1415927f, 1e-5f);
    EXPECT_NEAR(MusclesFromRotation(&a, float4(0.0f, 0.0f, -1.0f, 0.0f)).z, -3.1415927f, 1e-5f);
}

TEST(MuscleSpace, TwistThenSwingAndEulerFormsUndoEachOther)
{
    for (uint32_t type : {1u, 2u, 3u})
    {
        const Axes a = Limits(0.5f, type);
        const float4 m(0.6f, -0.4f, 0.8f, 0.0f);
        SCOPED_TRACE(type);
        ExpectFloat4Near(MusclesFromRotation(&a, RotationFromMuscles(&a, m)), m, 1e-3f, "round trip");
    }
    // Euler, x alone: a turn of 0.5 rad about x.
    const Axes euler = Limits(0.5f, 3);
    ExpectFloat4Near(RotationFromMuscles(&euler, float4(1.0f, 0.0f, 0.0f, 0.0f)), float4(0.247404f, 0.0f, 0.0f, 0.968912f), 5e-4f, "euler x");
}

TEST(MuscleSpace, AligningKeepsAnAlignedRotationAndTurnsNoneForOppositeAxes)
{
    SampleBody body;
    const int32_t n = body.node(kLeftLowerArm);
    float4 r = Unit(0.1f, 0.2f, 0.3f, 1.0f);
    ExpectFloat4Near(AlignBoneAxis(body.skeleton(), r, r, n), Unit(0.1f, 0.2f, 0.3f, 1.0f), 1e-6f, "same");
    float4 identity(0, 0, 0, 1);
    // A half turn about z reverses the bone's x axis. Opposite directions have a zero cross
    // product and so no axis to turn about; the answer is no turn, not a normalised zero.
    EXPECT_EQ(AlignBoneAxis(body.skeleton(), float4(0, 0, 1, 0), identity, n), float4(0, 0, 0, 1));
    EXPECT_EQ(LookAtRotation(float4(), float4(), float4(0, 0, 0, 1), float4(0, 1, 0, 0), float4(0, 1, 0, 0), 1.0f), float4(0, 0, 0, 1));
}

TEST(Retargeting, TheNeutralPoseInTheDefaultBodyFrameIsTheDefaultPose)
{
    SampleBody body;
    ExpectFloat4Near(body.human().rootTransform.t, kDefaultCentre, 1e-6f, "body frame");
    HumanPose pose, work;
    pose.m_RootX = body.human().rootTransform;
    HumanPoseToSkeletonPose(body.human(), pose, nullptr, xform(), work, *body.local, *body.global);
    // Node 0 carries the body frame and node 1 is relative to it: 1.0519608 - 0.0519608 puts the
    // hips back at their height of 1.
    ExpectXformNear(body.local->transforms[0], body.human().rootTransform, 1e-6f, "body root");
    // The hips in the body frame: their default position less the centre of mass.
    ExpectFloat4Near(body.local->transforms[1].t, float4(-0.15f / 17.0f, 1.0f - 17.883333f / 17.0f, 0.0f, 0.0f), 1e-6f, "hips");
    ExpectRotationNear(body.local->transforms[1].q, float4(0, 0, 0, 1), 1e-6f, "hips q");
    for (uint32_t n = 2; n < kSampleHumanNodeCount; ++n)
        ExpectXformNear(body.local->transforms[n], body.sample.defaultPose->transforms[n], 1e-5f, "node");
}

TEST(Retargeting, MusclesOfAbsentBonesMoveOn)
{
    SampleHumanOptions options;
    options.chest = false;
    options.neck = false;
    SampleBody body(options);
    HumanPose pose;
    pose.m_DoFArray[0] = 0.2f;
    pose.m_DoFArray[3] = 0.1f;
    pose.m_DoFArray[6] = 0.05f;
    pose.m_DoFArray[9] = 0.1f;
    pose.m_DoFArray[34] = 1.0f;
    pose.m_DoFArray[35] = 1.0f;
    pose.m_DoFArray[43] = -1.0f;
    // A value whose bone is absent is added to a neighbouring bone's and then cleared: 0.2 + 0.1 =
    // 0.3 in entry 0, 0.1 + 0.05 = 0.15 in entry 9. Entries 34, 35 and 43 are scaled on the way,
    // by 0.15, 0.28125 and 0.15. With the sources at zero a second call would add nothing.
    ApplyMissingBoneMuscles(body.human(), pose);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[0], 0.3f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[9], 0.15f);
    EXPECT_EQ(pose.m_DoFArray[3], 0.0f);
    EXPECT_EQ(pose.m_DoFArray[6], 0.0f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[36], 0.15f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[37], 0.28125f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[45], -0.15f);
    EXPECT_EQ(pose.m_DoFArray[34], 0.0f);
    EXPECT_EQ(pose.m_DoFArray[43], 0.0f);
}

TEST(Retargeting, FootGoalsBecomeAnkleTargetsOneFootBehind)
{
    SampleBody body;
    HumanPose pose, work;
    pose.m_GoalArray[0].m_X.t = float4(0.3f, 0.05f, 0.2f, 0.0f);
    pose.m_GoalArray[1].m_X.q = float4(0.0f, kHalfSqrt2, 0.0f, kHalfSqrt2);
    HumanPoseToSkeletonPose(body.human(), pose, nullptr, xform(), work, *body.local, *body.global);
    // The target lies one foot length back along the goal's own x axis. It is read from work,
    // which the call fills, and not from pose.
    ExpectFloat4Near(work.m_GoalArray[0].m_X.t, float4(0.3f - kSampleFootLength, 0.05f, 0.2f, 0.0f), 1e-6f, "along x");
    // Turned a quarter about y, the goal's x axis is -z.
    ExpectFloat4Near(work.m_GoalArray[1].m_X.t, float4(0.0f, 0.0f, kSampleFootLength, 0.0f), 1e-6f, "turned");
}

TEST(RetargetingBadInput, NoMassAndHipsWithoutAParentStayFinite)
{
    SampleHumanOptions options;
    options.hipsWithoutParent = true;
    SampleBody body(options);
    // With all masses zero a weighted mean would be zero over zero, so ComputeCenterOfMass has to
    // fall back to the plain one.
    for (float& m : body.human().boneMasses)
        m = 0.0f;
    // Equal masses and no masses give the same plain mean here.
    ExpectFloat4Near(ComputeCenterOfMass(body.human(), *body.global), kDefaultCentre, 1e-6f, "plain mean");
    HumanPose pose = FilledPose();
    HumanPose work;
    HumanPoseToSkeletonPose(body.human(), pose, nullptr, xform(), work, *body.local, *body.global);
    EXPECT_TRUE(PoseIsFinite(*body.local));
    // Degree 1 (chest from spine) still applies: the chest moved off its default place.
    EXPECT_NE(body.local->transforms[body.node(kChest)].t, body.sample.defaultPose->transforms[body.node(kChest)].t);
}

TEST(HumanIK, NoWeightsLeaveThePoses)
{
    SampleBody body;
    HumanPose pose = FilledPose();
    const SkeletonPose* before = CreateSkeletonPose(body.skeleton(), body.allocator);
    CopySkeletonPose(*body.local, *const_cast<SkeletonPose*>(before));
    SolveHumanIK(body.human(), pose, *body.local, *body.global, *body.scratch);
    // Compared exactly, not within a tolerance: with no weights not even a slightly renormalised
    // rotation may be written back.
    for (uint32_t n = 0; n < kSampleHumanNodeCount; ++n)
        EXPECT_EQ(body.local->transforms[n], before->transforms[n]);
    DestroySkeletonPose(const_cast<SkeletonPose*>(before), body.allocator);
    EXPECT_EQ(GoalRotationOffset(0), float4(0.5f, -0.5f, 0.5f, 0.5f));
    EXPECT_EQ(GoalRotationOffset(1), float4(0.5f, -0.5f, 0.5f, 0.5f));
}

TEST(HumanIK, ALegStretchesByAtMostOnePlusTheStretch)
{
    // The left leg reaches 0.9 from (-0.1, 1, 0); a target 0.99 below is t = 1.1.
    const float4 target(-0.1f, 0.01f, 0.0f, 0.0f);
    struct Case
    {
        float stretch;
        float factor;
    };
    for (const Case c : {Case{0.1f, 1.1f}, Case{0.0f, 1.0f}})
    {
        SampleBody body;
        StretchLimb(body.skeleton(), body.node(kLeftUpperLeg), body.node(kLeftLowerLeg), body.node(kLeftFoot), target, c.stretch, *body.local,
                    *body.global);
        // The stretch is shared evenly: 0.45 * 1.1 = 0.495 for each bone, 0.99 in all. With no
        // stretch allowed the leg stays at 0.9 and falls short of the target.
        ExpectFloat4Near(body.at(kLeftLowerLeg).t, float4(0.0f, -0.45f * c.factor, 0.0f, 0.0f), 1e-6f, "knee");
        ExpectFloat4Near(body.at(kLeftFoot).t, float4(0.0f, -0.45f * c.factor, 0.0f, 0.0f), 1e-6f, "ankle");
    }
}

TEST(HumanIK, AHintTurnsTheLimbOnlyPastFivePercentOfItsLength)
{
    // A chain from (0, 1, 0) through a knee k forward to the origin; the hint lies along +x.
    struct Case
    {
        float knee;
        float4 hip;
    };
    // k = 0.07: length 1.009752, e = 0.0504876; s = 1 - (2e - k)/e = 0.3864784, a turn of
    // 2 atan(s) about +y.
    const Case cases[] = {{0.04f, float4(0, 0, 0, 1)}, {0.07f, float4(0.0f, 0.3604925f, 0.0f, 0.9327621f)}};
    // For k = 0.04 the length is 1.003195 and e = 0.0501597, so the same formula gives s =
    // -0.2025, which is held at 0 and turns nothing. At k = 2e, s would be 1 and the turn 2
    // atan(1), a quarter, bringing the knee from +z round to +x.
    for (const Case& c : cases)
    {
        ExactAllocator allocator;
        Skeleton* s = CreateSkeleton(4, 0, allocator);
        SkeletonPose* local = CreateSkeletonPose(*s, allocator);
        SkeletonPose* global = CreateSkeletonPose(*s, allocator);
        for (int n = 1; n < 4; ++n)
            s->nodeList[n].parentNode = n - 1;
        local->transforms[1].t = float4(0.0f, 1.0f, 0.0f, 0.0f);
        local->transforms[2].t = float4(0.0f, -0.5f, c.knee, 0.0f);
        local->transforms[3].t = float4(0.0f, -0.5f, -c.knee, 0.0f);
        ComputeGlobalPose(*s, *local, *global);
        SolveLimbHint(1.0f, 0.05f, *s, 1, 2, 3, float4(1.0f, 0.5f, 0.0f, 0.0f), *local, *global);
        SCOPED_TRACE(c.knee);
        ExpectFloat4Near(global->transforms[1].q, c.hip, 1e-5f, "hip");
        // The blocks must go back before the allocator leaves scope, as its destructor fails the
        // test for any still held.
        DestroySkeletonPose(global, allocator);
        DestroySkeletonPose(local, allocator);
        DestroySkeleton(s, allocator);
    }
}

TEST(HumanIK, AFullClampLooksStraightAhead)
{
    // The head looks along -y of its frame; a target off to the side and up.
    for (float clamp : {1.0f, 0.0f})
    {
        SampleBody body;
        HumanPose pose;
        pose.m_LookAtPosition = float4(1.0f, 1.6f, 1.0f, 0.0f);
        pose.m_LookAtWeight = float4(clamp, 0.0f, 1.0f, 0.0f);
        SolveHumanIK(body.human(), pose, *body.local, *body.global, *body.scratch);
        const float4 head = body.at(kHead).q, neck = body.at(kNeck).q;
        SCOPED_TRACE(clamp);
        if (clamp == 1.0f)
        {
            ExpectRotationNear(head, float4(0, 0, 0, 1), 1e-6f, "head");
            ExpectRotationNear(neck, float4(0, 0, 0, 1), 1e-6f, "neck");
        }
        else
        {
            // |w| below 0.99 is a turn of more than 16 degrees, 2 acos(0.99), so the target
            // clearly moves the head once the clamp is off.
            EXPECT_LT(std::fabs(head.w), 0.99f);
        }
    }
}

TEST(HumanIK, AFootGoalOfWeightOneIsReached)
{
    SampleBody body;
    // A knee a little bent about x, so that the bend has an axis.
    body.at(kLeftLowerLeg).q = float4(std::sin(0.1f), 0.0f, 0.0f, std::cos(0.1f));
    ComputeGlobalPose(body.skeleton(), *body.local, *body.global);
    HumanPose pose;
    // The goal is sqrt(0.7 * 0.7 + 0.3 * 0.3) = 0.76 from the hip, inside the leg's 0.9, so no
    // stretch is needed. SolveHumanIK takes it as the ankle's own target; the shift by a foot
    // length belongs to HumanPoseToSkeletonPose, which is not called here.
    pose.m_GoalArray[0].m_X.t = float4(-0.1f, 0.3f, 0.3f, 0.0f);
    pose.m_GoalArray[0].m_WeightT = 1.0f;
    SolveHumanIK(body.human(), pose, *body.local, *body.global, *body.scratch);
    // Rebuilt from the local pose, so that the check covers what the solver left there and not
    // only its global result.
    ComputeGlobalPose(body.skeleton(), *body.local, *body.global);
    ExpectFloat4Near(body.global->transforms[body.node(kLeftFoot)].t, float4(-0.1f, 0.3f, 0.3f, 0.0f), 2e-3f, "ankle at the goal");
}

TEST(LimbTwist, APairWithinAllItsLimitsStays)
{
    SampleBody body;
    const Axes* axes = NodeAxes(body.skeleton(), body.node(kLeftLowerArm));
    const float4 lower = RotationFromMuscles(axes, float4(0.2f, 0.3f, -0.4f, 0.0f));
    body.at(kLeftLowerArm).q = lower;
    body.at(kLeftHand).q = Unit(0.0f, 0.1f, 0.0f, 1.0f);
    CorrectLimbTwist(body.human(), *body.local, *body.scratch, kLeftLowerArm, kLeftHand);
    ExpectRotationNear(body.at(kLeftLowerArm).q, lower, 2e-4f, "lower arm");
    ExpectRotationNear(body.at(kLeftHand).q, Unit(0.0f, 0.1f, 0.0f, 1.0f), 2e-4f, "hand");
}

TEST(LimbTwist, ZeroSideLimitsMoveTheDifferenceIntoTheChild)
{
    SampleBody body;
    Axes& axes = body.sample.skeleton->axesList[body.sample.skeleton->nodeList[body.node(kLeftLowerArm)].axesSlot];
    // The reference leads into this body's own skeleton, so the solver sees the change. With y
    // pinned at zero the arm may not hold the turn that the 0.2 in lower gives it.
    axes.limitMin.y = axes.limitMax.y = 0.0f;
    const float4 lower = Unit(0.1f, 0.2f, 0.15f, 1.0f), hand = Unit(0.0f, 0.1f, 0.0f, 1.0f);
    body.at(kLeftLowerArm).q = lower;
    body.at(kLeftHand).q = hand;
    // What the arm loses the child takes up: the new hand is conj(new lower) * lower * hand, which
    // leaves the product as it was.
    CorrectLimbTwist(body.human(), *body.local, *body.scratch, kLeftLowerArm, kLeftHand);
    EXPECT_GT(std::fabs(math::Dot(body.at(kLeftLowerArm).q, lower)), 0.0f);
    EXPECT_LT(std::fabs(math::Dot(body.at(kLeftLowerArm).q, lower)), 0.9999f) << "the lower arm changed";
    ExpectRotationNear(Product(body.at(kLeftLowerArm).q, body.at(kLeftHand).q), Product(lower, hand), 1e-5f, "hand orientation kept");
}

TEST(LimbTwist, AnEndTwistBelowTheThresholdChangesNothing)
{
    SampleBody body;
    // 0.01 degrees about the bone's x axis.
    const float h = 0.01f * 0.017453292f * 0.5f;
    const float4 end(std::sin(h), 0.0f, 0.0f, std::cos(h));
    body.at(kLeftHand).q = end;
    body.at(kLeftLowerArm).q = Unit(0.0f, 0.0f, 0.1f, 1.0f);
    EXPECT_FALSE(TransferEndTwist(body.human(), *body.local, *body.scratch, kLeftLowerArm, kLeftHand, 1, 0.05f));
    EXPECT_EQ(body.at(kLeftHand).q, end);
    EXPECT_EQ(body.at(kLeftLowerArm).q, Unit(0.0f, 0.0f, 0.1f, 1.0f));

    // 30 degrees moves into the lower arm, the hand keeping its orientation.
    const float h30 = 30.0f * 0.017453292f * 0.5f;
    const float4 twisted(std::sin(h30), 0.0f, 0.0f, std::cos(h30));
    body.at(kLeftHand).q = twisted;
    const float4 lower = body.at(kLeftLowerArm).q;
    // The twist is about x alone, so the whole of it can go: the arm becomes lower * twisted and
    // the hand ends near no rotation, its x falling from 0.2588 to below 0.0001.
    EXPECT_TRUE(TransferEndTwist(body.human(), *body.local, *body.scratch, kLeftLowerArm, kLeftHand, 1, 0.05f));
    ExpectRotationNear(Product(body.at(kLeftLowerArm).q, body.at(kLeftHand).q), Product(lower, twisted), 1e-5f, "kept");
    EXPECT_LT(std::fabs(body.at(kLeftHand).q.x), 1e-4f) << "the twist left the hand";
}
