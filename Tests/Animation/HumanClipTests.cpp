// Human clip evaluation and the avatar steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/Dezedaz/AvatarSteps.h"
#include "Runtime/Animation/Dezedaz/HumanClip.h"
#include "Runtime/Animation/Dezedaz/XformMath.h"
#include "Tests/Animation/HumanTestSupport.h"

using namespace dezedaz;

namespace
{
// A muscle clip of constant curves: attribute position -> value.
struct ConstantHumanClip
{
    // Each pair gets the next slot of the value array, and the muscle's index table records which
    // slot an attribute position reads. The pairs {9, a}, {4, b} give m_IndexArray[9] = 0 and
    // m_IndexArray[4] = 1. Positions that are not listed keep the table's default. If a position
    // is listed twice the later pair wins, because its slot overwrites the earlier one.
    explicit ConstantHumanClip(const std::vector<std::pair<int, float>>& curves) : hand(allocator)
    {
        std::vector<float> values;
        for (const auto& [position, value] : curves)
        {
            // The size is read before the push, so it is the slot that the next line fills.
            // Swapping the two lines would shift each index by one.
            muscle.m_IndexArray[position] = static_cast<int32_t>(values.size());
            values.push_back(value);
        }
        hand.Constants(values);
        // The muscle clip refers to a member of this same object, so the fixture should stay where
        // it was built. A copy would still refer to the first object's clip, and both destructors
        // would release the same memory.
        muscle.m_Clip.Set(&hand.clip);
        memory = CreateClipMemory(hand.clip, static_cast<uint32_t>(values.size()), allocator);
        // The local vector hides the member of the same name, hence the explicit this. Evaluate()
        // reads the member.
        this->values = values;
        // Set for each test that uses this fixture. A test that needs another value has to change
        // it after construction, as the tests do with the loop flags.
        muscle.m_KeepOriginalPositionY = false;
    }
    // The body runs before the members are destroyed, so the allocator that made the memory is
    // still there to take it back.
    ~ConstantHumanClip() { DestroyClipMemory(memory, allocator); }

    // Runs the two halves in their required order. The first samples the motion transforms into
    // motion, and the second reads them there to work out velocities and the pose. Curve values
    // are handed over straight from the array, since constant curves have the same values at any
    // time.
    void Evaluate(const ClipEvalInput& input)
    {
        SampleHumanMotionTransforms(muscle, input, motion, *memory);
        EvaluateHumanClip(muscle, input, values.data(), static_cast<uint32_t>(values.size()), motion, pose, *memory);
    }

    // Declared before hand, which is constructed from it. Members are built in this order and
    // destroyed in reverse, so the allocator also outlives hand.
    ExactAllocator allocator;
    HandClip hand;
    ClipMuscleConstant muscle;
    ClipMemory* memory = nullptr;
    std::vector<float> values;
    MotionOutput motion;
    HumanPose pose;
};

// Spreads a transform over seven consecutive positions: translation x, y, z, then quaternion x, y,
// z, w. The w of the translation is dropped and scale has no curve. The next transform of the same
// kind therefore starts at first + 7, which is how the tests reach the second goal.
std::vector<std::pair<int, float>> CurvesOfX(int first, const float4& t, const float4& q)
{
    return {{first, t.x}, {first + 1, t.y}, {first + 2, t.z}, {first + 3, q.x}, {first + 4, q.y}, {first + 5, q.z}, {first + 6, q.w}};
}

// The first list is taken by value, so the append changes a private copy and the caller's list
// stays as it was.
std::vector<std::pair<int, float>> JoinCurves(std::vector<std::pair<int, float>> a, const std::vector<std::pair<int, float>>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A quarter turn about y: sin 45 degrees in y and cos 45 degrees in w.
const float4 kYaw90(0.0f, kHalfSqrt2, 0.0f, kHalfSqrt2);

// One evaluation step from previous to now. The other inputs keep their defaults, so a test sets
// mirroring or a match target on the result.
ClipEvalInput HumanStep(float previous, float now)
{
    ClipEvalInput input;
    input.m_PreviousTime = previous;
    input.m_Time = now;
    return input;
}
}  // namespace

// With constant curves the motion step is zero as well as the time, so a plain division would be 0
// / 0. The expectations are exact, and a NaN would fail them because it equals nothing.
TEST(HumanClip, EqualTimesWithoutLoopGiveNoMotion)
{
    ConstantHumanClip c(CurvesOfX(kMotionXIndex, float4(1, 0, 2, 0), kYaw90));
    c.Evaluate(HumanStep(0.5f, 0.5f));
    EXPECT_EQ(c.motion.m_DeltaTime, 0.0f);
    EXPECT_EQ(c.motion.m_Velocity, float4());
    EXPECT_EQ(c.motion.m_AngularVelocity, float4());
    for (float s : c.motion.m_Speeds)
        EXPECT_EQ(s, 0.0f);
}

TEST(HumanClip, TheRootIsRelativeToTheMotionAndGoalsToTheRoot)
{
    // Motion and root both have curves here, so the motion comes from its own curves and not from
    // the root as in the yaw test below.
    ConstantHumanClip c(JoinCurves(CurvesOfX(kMotionXIndex, float4(1, 0, 2, 0), kYaw90), CurvesOfX(kRootXIndex, float4(1, 1, 3, 0), float4(0, 0, 0, 1))));
    c.Evaluate(HumanStep(0.25f, 0.5f));
    ExpectXformNear(c.motion.m_MotionX, [] { xform x; x.t = float4(1, 0, 2, 0); x.q = kYaw90; return x; }(), 1e-6f, "motion");
    // (0, 1, 1) turned back a quarter about y is (-1, 1, 0).
    ExpectFloat4Near(c.pose.m_RootX.t, float4(-1.0f, 1.0f, 0.0f, 0.0f), 1e-6f, "root t");
    // The root curve is unturned. Seen from a motion that is turned by a quarter, it is the
    // inverse turn, which is kYaw90 with y negated.
    ExpectRotationNear(c.pose.m_RootX.q, float4(0.0f, -kHalfSqrt2, 0.0f, kHalfSqrt2), 1e-6f, "root q");
    // Goal 2 has no curves and so evaluates to the identity relative to the root. Once placed by
    // the root, it must coincide with it.
    ExpectXformNear(c.pose.m_GoalArray[2].m_X, c.pose.m_RootX, 1e-6f, "an identity goal is the root");
    // The factor stays at 1 while the ground plane is not loop blended. The loop blend test
    // further down expects 0.
    EXPECT_EQ(c.motion.m_PivotWeightFactor, 1.0f);
}

TEST(HumanClip, WithoutMotionCurvesTheMotionIsTheRootsYaw)
{
    // 60 degrees of yaw after 20 degrees of tilt about x.
    const float4 q(0.866025f * 0.173648f, 0.5f * 0.984808f, -0.5f * 0.173648f, 0.866025f * 0.984808f);
    // The quaternion is the product yaw * tilt, with yaw = (0, 0.5, 0, 0.866) and tilt = (0.1736,
    // 0, 0, 0.9848). Its z is -0.5 * 0.1736. The opposite order would give z the other sign, and
    // the split below would no longer return these two factors.
    ConstantHumanClip c(CurvesOfX(kRootXIndex, float4(0.5f, 1.0f, 0.25f, 0.0f), q));
    c.Evaluate(HumanStep(0.25f, 0.5f));
    // 60 degrees about y has a half angle of 30 degrees, hence sin 0.5 and cos 0.866.
    ExpectRotationNear(c.motion.m_MotionX.q, float4(0.0f, 0.5f, 0.0f, 0.866025f), 1e-5f, "yaw");
    // What remains in the pose root is the tilt, at no offset from the motion.
    ExpectRotationNear(c.pose.m_RootX.q, float4(0.173648f, 0.0f, 0.0f, 0.984808f), 1e-5f, "tilt");
    // The motion has taken the whole root position, height included, which leaves nothing for the
    // pose root.
    ExpectFloat4Near(c.pose.m_RootX.t, float4(), 1e-6f, "root t");
}

TEST(HumanClip, LoopBlendOfTheGroundPlaneTakesThePivotAway)
{
    ConstantHumanClip c(CurvesOfX(kRootXIndex, float4(0.5f, 1.0f, 0.25f, 0.0f), float4(0, 0, 0, 1)));
    // Set after construction and before Evaluate(), which reads the muscle clip's flags on each
    // call.
    c.muscle.m_LoopBlendPositionXZ = true;
    c.Evaluate(HumanStep(0.25f, 0.5f));
    EXPECT_EQ(c.motion.m_PivotWeightFactor, 0.0f);
    EXPECT_EQ(c.motion.m_Velocity.x, 0.0f);
    EXPECT_EQ(c.motion.m_Velocity.z, 0.0f);
}

TEST(HumanClip, HeightFromTheFeet)
{
    // Root at 1, the left foot 1.05 below it (-0.05), the right foot higher.
    ConstantHumanClip c(JoinCurves(JoinCurves(CurvesOfX(kRootXIndex, float4(0, 1, 0, 0), float4(0, 0, 0, 1)),
                                  CurvesOfX(kGoalXIndex, float4(-0.1f, -1.05f, 0, 0), float4(0, 0, 0, 1))),
                             CurvesOfX(kGoalXIndex + 7, float4(0.1f, -0.5f, 0, 0), float4(0, 0, 0, 1))));
    c.muscle.m_HeightFromFeet = true;
    c.Evaluate(HumanStep(0.25f, 0.5f));
    // The lower foot decides: 1 - 1.05 = -0.05 for the left against 1 - 0.5 = 0.5 for the right.
    // An average of the two would be 0.225.
    EXPECT_NEAR(c.motion.m_MotionX.t.y, -0.05f, 1e-6f);
    // The pose root is relative to the motion, so lowering the motion raises it: 1 - (-0.05) =
    // 1.05.
    EXPECT_NEAR(c.pose.m_RootX.t.y, 1.05f, 1e-6f);
}

TEST(HumanClip, LoopBlendTakesTheCoveredShareOfACycleOutOfTheReference)
{
    // One cycle's delta pose moves the root 1 along x; half way through the cycle the pose gains
    // half of it (0.3 + 0.5) and the reference C.t - (0.5 K.t) with K = delta(S, E) = (-1, 0, 0)
    // stands at 0.3 + 0.5 too: the root ends at the reference.
    ConstantHumanClip c(CurvesOfX(kRootXIndex, float4(0.3f, 1.0f, 0.0f, 0.0f), float4(0, 0, 0, 1)));
    c.muscle.m_LoopTime = true;
    c.muscle.m_LoopBlend = true;
    c.muscle.m_DeltaPose.m_RootX.t = float4(1.0f, 0.0f, 0.0f, 0.0f);
    c.Evaluate(HumanStep(0.25f, 0.5f));
    // The motion keeps the curve's x of 0.3. The half unit gained from the delta pose does not
    // show up in it.
    ExpectFloat4Near(c.motion.m_MotionX.t, float4(0.3f, 1.0f, 0.0f, 0.0f), 1e-6f, "motion");
    // The pose root is the blended root less the reference, 0.8 - 0.8 = 0. If only one side took
    // the covered share, x would be off by 0.5.
    ExpectFloat4Near(c.pose.m_RootX.t, float4(), 1e-6f, "root at the reference");
}

TEST(HumanClip, MatchTargetsSwapSidesWhenMirrored)
{
    const auto curves = JoinCurves(CurvesOfX(kGoalXIndex, float4(-0.1f, 0.2f, 0.3f, 0), float4(0, 0, 0, 1)),
                             CurvesOfX(kGoalXIndex + 7, float4(0.4f, 0.5f, 0.6f, 0), float4(0, 0, 0, 1)));
    for (bool mirror : {false, true})
    {
        ConstantHumanClip c(curves);
        ClipEvalInput input = HumanStep(0.25f, 0.5f);
        // Target 3 reads the second goal's curves in the plain case and the first goal's in the
        // mirrored one. The two goals have different positions, so picking the wrong side fails.
        input.m_TargetIndex = 3;
        // Constant curves make the goal the same at any target time. The time only has to be a
        // usable one.
        input.m_TargetTime = 0.5f;
        input.m_Mirror = mirror;
        c.Evaluate(input);
        SCOPED_TRACE(mirror);
        if (mirror)
        {
            // The left foot, goal-mirrored: x negated and turned half about y.
            ExpectFloat4Near(c.motion.m_TargetX.t, float4(0.1f, 0.2f, 0.3f, 0.0f), 1e-6f, "t");
            // A half turn about y has a half angle of 90 degrees: y = 1 and w = 0.
            ExpectRotationNear(c.motion.m_TargetX.q, float4(0, 1, 0, 0), 1e-6f, "q");
        }
        else
        {
            ExpectFloat4Near(c.motion.m_TargetX.t, float4(0.4f, 0.5f, 0.6f, 0.0f), 1e-6f, "t");
            ExpectRotationNear(c.motion.m_TargetX.q, float4(0, 0, 0, 1), 1e-6f, "q");
        }
    }
}

TEST(HumanClip, MirroringFlipsTheVelocitiesAndExchangesTheFeetSpeeds)
{
    // The half angle is 0.1, so this is a turn of 0.2 radians about y.
    const float4 turn(0.0f, std::sin(0.1f), 0.0f, std::cos(0.1f));
    // The two feet differ in both place and rotation, so that their speeds differ and an exchange
    // between them can be seen.
    const auto curves = JoinCurves(JoinCurves(CurvesOfX(kMotionXIndex, float4(1, 0, 2, 0), turn), CurvesOfX(kGoalXIndex, float4(-0.1f, 0, 0, 0), Unit(0.1f, 0, 0, 1))),
                             CurvesOfX(kGoalXIndex + 7, float4(0.3f, 0, 0, 0), float4(0, 0, 0, 1)));
    MotionOutput plain, mirrored;
    for (bool mirror : {false, true})
    {
        ConstantHumanClip c(curves);
        ClipEvalInput input = HumanStep(0.25f, 0.5f);
        input.m_Mirror = mirror;
        // The fixture's Evaluate() is split by hand here, because the previous motion has to be
        // replaced between sampling and evaluation. Constant curves alone would give equal motions
        // and a step of zero.
        SampleHumanMotionTransforms(c.muscle, input, c.motion, *c.memory);
        // The previous motion at the origin: the step is the whole motion transform.
        c.motion.m_PrevMotionX = xform();
        EvaluateHumanClip(c.muscle, input, c.values.data(), static_cast<uint32_t>(c.values.size()), c.motion, c.pose, *c.memory);
        (mirror ? mirrored : plain) = c.motion;
    }
    EXPECT_FLOAT_EQ(plain.m_DeltaTime, 0.25f);
    // The step (1, 0, 2) over 0.25 s.
    ExpectFloat4Near(plain.m_Velocity, float4(4.0f, 0.0f, 8.0f, 0.0f), 1e-5f, "velocity");
    ExpectFloat4Near(mirrored.m_Velocity, float4(-4.0f, 0.0f, 8.0f, 0.0f), 1e-5f, "mirrored velocity");
    // 0.2 rad by the arcsine polynomial at sin 0.1: 2 (1.57046 - sqrt(0.9001666) 1.550689) =
    // 0.198422, over 0.25 s.
    EXPECT_NEAR(plain.m_AngularVelocity.y, 0.793688f, 1e-5f);
    // Mirroring across x reverses a turn about y but keeps its size.
    EXPECT_NEAR(mirrored.m_AngularVelocity.y, -plain.m_AngularVelocity.y, 1e-6f);
    // The speeds come in pairs, 0 and 1 for one foot and 2 and 3 for the other. Mirroring swaps
    // whole pairs and keeps the order inside each.
    EXPECT_NEAR(mirrored.m_Speeds[0], plain.m_Speeds[2], 1e-5f);
    EXPECT_NEAR(mirrored.m_Speeds[1], plain.m_Speeds[3], 1e-5f);
    EXPECT_NEAR(mirrored.m_Speeds[2], plain.m_Speeds[0], 1e-5f);
    EXPECT_NEAR(mirrored.m_Speeds[3], plain.m_Speeds[1], 1e-5f);
    // Guards the comparisons above, which would also hold if all the speeds were zero.
    EXPECT_GT(plain.m_Speeds[1], 0.0f);
}

TEST(HumanClipBadInput, AnIndexPastTheCurvesIsUnbound)
{
    ConstantHumanClip c({{kMuscleDoFIndex + 9, 0.25f}});
    // The fixture has a single value, so 0 is the one valid index and 99 lies past the count
    // handed to the evaluation.
    c.muscle.m_IndexArray[kMuscleDoFIndex + 10] = 99;
    // A zero scale in the delta pose would turn any division by it into an infinity or NaN. The
    // loop at the end looks for those in the pose and the motion.
    c.muscle.m_DeltaPose.m_RootX.s = float4(0, 0, 0, 0);
    c.Evaluate(HumanStep(0.25f, 0.5f));
    EXPECT_EQ(c.pose.m_DoFArray[9], 0.25f);
    // An unbound muscle reads as 0, while its bound neighbour keeps 0.25.
    EXPECT_EQ(c.pose.m_DoFArray[10], 0.0f);
    for (float v : {c.pose.m_RootX.t.x, c.pose.m_RootX.q.x, c.pose.m_RootX.q.w, c.motion.m_Velocity.x, c.motion.m_AngularVelocity.y,
                    c.motion.m_TargetX.t.y, c.pose.m_GoalArray[0].m_X.t.z})
        EXPECT_TRUE(std::isfinite(v));
}

TEST(AvatarSteps, NoTimeMeansNoFootSpeedsAndAnEvenPivot)
{
    SampleBody body;
    AvatarConstant constant;
    constant.humanInfo.Set(&body.human());
    AvatarInput input;
    AvatarMemory memory;
    // Marks the memory as already in use, so the old weight and pivot below are what the step
    // starts from.
    memory.m_FirstEval = 0;
    // Start values well away from the expected 0.5 and (0.1, 0, 0), so that leftovers from the
    // last frame would show.
    memory.m_PivotWeight = 0.9f;
    memory.m_Pivot = float4(5, 0, 5, 0);
    AvatarEvalWorkspace workspace;
    MotionOutput motion;
    motion.m_Velocity = float4(1, 0, 0, 0);
    HumanPose finalPose;
    finalPose.m_GoalArray[0].m_X.t = float4(-0.2f, 0, 0, 0);
    finalPose.m_GoalArray[1].m_X.t = float4(0.4f, 0, 0, 0);
    AvatarOutput output;
    output.motion = &motion;
    output.finalPose = &finalPose;
    PivotStep(constant, input, memory, workspace, output);
    EXPECT_EQ(memory.m_PivotWeight, 0.5f);
    // The incoming velocity of 1 along x must be replaced, not left standing.
    EXPECT_EQ(motion.m_Velocity, float4());
    // Even weights give -0.2 * 0.5 + 0.4 * 0.5 = 0.1. Nothing of the old pivot at (5, 0, 5)
    // remains.
    ExpectFloat4Near(memory.m_Pivot, float4(0.1f, 0, 0, 0), 1e-6f, "pivot between the feet");
}

TEST(AvatarSteps, AGenericAvatarOnlyIntegratesRootMotion)
{
    // No humanInfo is set, and that is what makes this avatar generic. The four human steps have
    // to notice it and leave the poses and the avatar transform alone.
    AvatarConstant constant;
    AvatarInput input;
    // Foot goals are switched on so that the steps cannot pass merely because the feature is off.
    input.footGoalsOn = 1;
    AvatarMemory memory;
    AvatarEvalWorkspace workspace;
    MotionOutput motion;
    motion.m_DeltaTime = 0.5f;
    motion.m_Velocity = float4(1, 0, 0, 0);
    HumanPose basePose = FilledPose(), finalPose = FilledPose();
    AvatarOutput output;
    output.motion = &motion;
    output.basePose = &basePose;
    output.finalPose = &finalPose;
    PivotStep(constant, input, memory, workspace, output);
    HumanPoseHandOff(constant, input, output, memory, workspace, true);
    IKStep(constant, input, output, memory, workspace, true);
    HumanToSkeletonOutput(constant, input, output, memory, workspace);
    // A tolerance of 0: the final pose must come through the four calls unchanged, not just close.
    ExpectPosesNear(finalPose, FilledPose(), 0.0f);
    EXPECT_EQ(memory.m_PivotWeight, 0.5f);
    EXPECT_EQ(workspace.nextAvatarTransform, xform());
    ExpectIdentity(memory.m_AvatarX, "untouched");
    // The one call in this test that moves m_AvatarX: a velocity of 1 along x for 0.5 s gives 0.5.
    IntegrateRootMotion(constant, input, output, memory, workspace);
    ExpectFloat4Near(memory.m_AvatarX.t, float4(0.5f, 0, 0, 0), 1e-6f, "integrated");
}

TEST(AvatarSteps, AHumanPoseReachesTheAvatarSkeleton)
{
    SampleBody body;
    ExactAllocator& a = body.allocator;
    // Body node n drives avatar node n, since the sample skeleton serves as both the human and the
    // avatar skeleton.
    int32_t map[kSampleHumanNodeCount];
    for (uint32_t n = 0; n < kSampleHumanNodeCount; ++n)
        map[n] = static_cast<int32_t>(n);
    AvatarConstant constant;
    constant.humanInfo.Set(&body.human());
    constant.m_AvatarSkeleton.Set(body.sample.skeleton);
    constant.m_AvatarSkeletonPose.Set(body.sample.defaultPose);
    constant.bodyToAvatarCount = kSampleHumanNodeCount;
    constant.bodyToAvatarNode.Set(map);
    AvatarInput input;
    input.footGoalsOn = 1;
    AvatarMemory memory;
    memory.m_AvatarX.t = float4(2, 0, 0, 0);
    AvatarEvalWorkspace workspace;
    // The three work poses are borrowed from the sample body, which must outlive the workspace.
    // The output pose is created separately and destroyed at the end of the test.
    workspace.bodyLocalPose = body.local;
    workspace.bodyGlobalPose = body.global;
    workspace.bodyScratchPose = body.scratch;
    HumanPose basePose, finalPose;
    basePose.m_RootX = body.human().rootTransform;
    // Both foot goals start at the body root, in the same space as m_RootX.
    basePose.m_GoalArray[0].m_X = basePose.m_GoalArray[1].m_X = body.human().rootTransform;
    SkeletonPose* out = CreateSkeletonPose(*body.sample.skeleton, a);
    AvatarOutput output;
    output.basePose = &basePose;
    output.finalPose = &finalPose;
    output.outputPose = out;
    // The next three calls depend on their order. The hand-off fills the final pose and raises the
    // foot goal weights, the IK step uses and clears them, and the last step writes the result to
    // outputPose.
    HumanPoseHandOff(constant, input, output, memory, workspace, true);
    EXPECT_EQ(finalPose.m_GoalArray[0].m_WeightT, 1.0f);
    IKStep(constant, input, output, memory, workspace, false);
    EXPECT_EQ(finalPose.m_GoalArray[0].m_WeightT, 0.0f) << "weights cleared after the IK";
    HumanToSkeletonOutput(constant, input, output, memory, workspace);
    EXPECT_TRUE(PoseIsFinite(*out));
    // The body root lands on the avatar transform, the head keeps its default place.
    ExpectFloat4Near(out->transforms[0].t, float4(2, 0, 0, 0), 1e-6f, "root");
    ExpectXformNear(out->transforms[11], body.sample.defaultPose->transforms[11], 1e-5f, "head");
    DestroySkeletonPose(out, a);
}

TEST(AvatarValues, EulerCurvesAndUnboundValues)
{
    // Angles are in degrees: 90 about x has a half angle of 45, so x and w are both 0.7071.
    ExpectFloat4Near(EulerToQuaternion(float4(90, 0, 0, 0), 0), float4(kHalfSqrt2, 0, 0, kHalfSqrt2), 1e-4f, "x");
    // Order 0 applies x first, then y: qy qx.
    ExpectFloat4Near(EulerToQuaternion(float4(90, 90, 0, 0), 0), float4(0.5f, 0.5f, -0.5f, 0.5f), 1e-4f, "x then y");
    // Order 3 multiplies the other way round, qx qy. Just the sign of z tells the two orders
    // apart.
    ExpectFloat4Near(EulerToQuaternion(float4(90, 90, 0, 0), 3), float4(0.5f, 0.5f, 0.5f, 0.5f), 1e-4f, "y then x");

    ExactAllocator a;
    ValueArrayConstant* layout = CreateValueArrayConstant(kQuaternionType, 2, a);
    ValueArray* defaults = CreateValueArray(layout, a);
    ValueArray* values = CreateValueArray(layout, a);
    ValueArrayMask* mask = CreateValueArrayMask(layout, a);
    // A default that is not the identity, so that a value taken from the defaults can be
    // recognised.
    defaults->m_QuaternionValues[1] = float4(0, 0, 1, 0);
    // An entry of -1 means no curve. Value 0 has Euler curves starting at curve 0, and value 1 has
    // neither kind of rotation.
    int16_t rotation[2] = {-1, -1}, euler[2] = {0, -1}, order[2] = {0, 0};
    ControllerClipEntry map;
    map.rotationMap = rotation;
    map.eulerRotationMap = euler;
    map.eulerRotationOrder = order;
    const float curves[3] = {90.0f, 0.0f, 0.0f};
    // The last argument, 7, is the mask entry written for values that fall back to their default.
    // Bound values get 1.
    ClipCurvesToValues(*defaults, map, curves, 3, 0, 4, *values, *mask, 7);
    ExpectFloat4Near(values->m_QuaternionValues[0], float4(kHalfSqrt2, 0, 0, kHalfSqrt2), 1e-4f, "from Euler");
    EXPECT_EQ(mask->m_QuaternionValues[0], 1);
    EXPECT_EQ(values->m_QuaternionValues[1], float4(0, 0, 1, 0));
    EXPECT_EQ(mask->m_QuaternionValues[1], 7);
    // An Euler index whose three curves run past the values is unbound.
    euler[0] = 1;
    // The Euler index is now 1, which needs curves 1 to 3 while the count is 3 and the last curve
    // is 2. The mask entry of value 0 must change from 1 to 7.
    ClipCurvesToValues(*defaults, map, curves, 3, 0, 4, *values, *mask, 7);
    EXPECT_EQ(mask->m_QuaternionValues[0], 7);
    DestroyValueArrayMask(mask, a);
    DestroyValueArray(values, a);
    DestroyValueArray(defaults, a);
    DestroyValueArrayConstant(layout, a);
}

TEST(AvatarValues, ChainValuesFillBoundPartsAndDefaultsTheRest)
{
    ExactAllocator a;
    Skeleton* chain = CreateSkeleton(3, 0, a);
    chain->nodeList[1].parentNode = 0;
    chain->nodeList[2].parentNode = 1;
    SkeletonPose* defaults = CreateSkeletonPose(*chain, a);
    SkeletonPose* pose = CreateSkeletonPose(*chain, a);
    for (int n = 0; n < 3; ++n)
    {
        defaults->transforms[n].t = float4(float(n), 0, 0, 0);
        // Scale 2 tells a default apart from both the identity and the bound scale of 3.
        defaults->transforms[n].s = float4(2, 2, 2, 1);
    }
    float4 positions[2] = {float4(5, 0, 0, 0), float4(6, 0, 0, 0)};
    float4 rotations[1] = {float4(0, 1, 0, 0)};
    float4 scales[1] = {float4(3, 3, 3, 1)};
    // The array refers to the local buffers above, so the write-back at the end can be checked
    // directly in positions and scales.
    ValueArray values;
    values.m_PositionCount = 2;
    values.m_PositionValues.Set(positions);
    values.m_QuaternionCount = 1;
    values.m_QuaternionValues.Set(rotations);
    values.m_ScaleCount = 1;
    values.m_ScaleValues.Set(scales);
    // Indices that are not set below stay unbound. Node 1 has none at all and must take its whole
    // transform from the defaults.
    TransformValueBinding bindings[3];
    bindings[0].m_PositionIndex = 0;
    bindings[2].m_PositionIndex = 1;
    bindings[2].m_RotationIndex = 0;
    bindings[2].m_ScaleIndex = 7;  // past the scales: the default
    const int32_t map[3] = {0, 1, 2};

    // Stopping at node 1 sets node 2 alone.
    ChainValuesToPose(*chain, *defaults, values, bindings, map, *pose, 2, 1);
    EXPECT_EQ(pose->transforms[2].t, float4(6, 0, 0, 0));
    EXPECT_EQ(pose->transforms[2].s, float4(2, 2, 2, 1));
    ExpectIdentity(pose->transforms[0], "node 0 untouched");
    ChainValuesToPose(*chain, *defaults, values, bindings, map, *pose, 2, -1);
    EXPECT_EQ(pose->transforms[0].t, float4(5, 0, 0, 0));
    EXPECT_EQ(pose->transforms[0].q, float4(0, 0, 0, 1));
    EXPECT_EQ(pose->transforms[1], defaults->transforms[1]);
    EXPECT_EQ(pose->transforms[2].q, float4(0, 1, 0, 0));

    pose->transforms[2].t = float4(9, 9, 9, 0);
    // Node 1 has no binding, so this position must not reach any value.
    pose->transforms[1].t = float4(8, 8, 8, 0);
    PoseToChainValues(*chain, *pose, bindings, map, values, 2, -1);
    EXPECT_EQ(positions[1], float4(9, 9, 9, 0));
    // Node 0 is bound to this value and writes back the 5 it was given earlier.
    EXPECT_EQ(positions[0], float4(5, 0, 0, 0));
    // Scale index 7 lies past the single scale, so the write must be skipped, just as the read
    // fell back to the default.
    EXPECT_EQ(scales[0], float4(3, 3, 3, 1));
    DestroySkeletonPose(pose, a);
    DestroySkeletonPose(defaults, a);
    DestroySkeleton(chain, a);
}

TEST(AvatarValues, DeltasGiveStartStopAndTheStartAsReference)
{
    // Each entry is a start and stop pair for one curve.
    ValueDelta deltas[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    ClipMuscleConstant muscle;
    muscle.m_ValueArrayDelta.Set(deltas);
    muscle.m_ValueArrayDeltaCount = 4;
    // A position uses three consecutive deltas from its index: 0, 1 and 2 for x, y and z. Float 0
    // reads delta 3, which is {7, 8}.
    int16_t positionMap[1] = {0}, floatMap[2] = {3, 2};
    ControllerClipEntry map;
    map.positionMap = positionMap;
    map.floatMap = floatMap;
    // Float 1 has a valid delta but a mask of 0, so it must keep the -1 it is filled with below.
    uint8_t positionMask[1] = {1}, floatMask[2] = {1, 0};
    ValueArrayMask mask;
    mask.m_PositionCount = 1;
    mask.m_PositionValues.Set(positionMask);
    mask.m_FloatCount = 2;
    mask.m_FloatValues.Set(floatMask);
    float4 p[3][1];
    float f[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    ValueArray arrays[3];
    for (int k = 0; k < 3; ++k)
    {
        arrays[k].m_PositionCount = 1;
        arrays[k].m_PositionValues.Set(p[k]);
        arrays[k].m_FloatCount = 2;
        arrays[k].m_FloatValues.Set(f[k]);
    }
    // The three arrays receive the start, the stop and the reference, in that order. The reference
    // is expected to equal the start.
    ClipDeltaToValues(muscle, map, mask, arrays[0], arrays[1], arrays[2]);
    EXPECT_EQ(p[0][0], float4(1, 3, 5, 0));
    EXPECT_EQ(p[1][0], float4(2, 4, 6, 0));
    EXPECT_EQ(p[2][0], float4(1, 3, 5, 0));
    EXPECT_EQ(f[0][0], 7.0f);
    EXPECT_EQ(f[1][0], 8.0f);
    EXPECT_EQ(f[2][0], 7.0f);
    EXPECT_EQ(f[0][1], -1.0f) << "outside the mask";
}
