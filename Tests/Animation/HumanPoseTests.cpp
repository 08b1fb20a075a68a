// Hands, human pose records and masks, and pose arithmetic.
#include <gtest/gtest.h>

#include "Runtime/Animation/Dezedaz/MuscleSpace.h"
#include "Tests/Animation/HumanTestSupport.h"

using namespace dezedaz;

namespace
{
// tan(0.25) by the runtime's polynomials, 0.25544655, normalised with w = 1.
constexpr float kQuarterTanUnit = 0.24749913f;
// 1 / sqrt(1 + 0.25544655 squared) = 0.968888, and 0.25544655 times that is 0.247499. The 0.25 is
// half of the 0.5 limit: a muscle of 1 turns a bone to its limit, and the quaternion works with
// half the angle.
constexpr float kQuarterTanW = 0.96888812f;

// A root node and 15 finger bones, each with identity frames and limits of +-0.5.
struct FingerSkeleton
{
    FingerSkeleton()
    {
        skeleton = CreateSkeleton(16, 15, allocator);
        pose = CreateSkeletonPose(*skeleton, allocator);
        for (int n = 1; n < 16; ++n)
        {
            // Nodes 1, 4, 7, 10 and 13 start a finger and hang from the root. The others hang from
            // the node before them, so node 5 has parent 4 and node 6 has parent 5.
            skeleton->nodeList[n].parentNode = (n - 1) % 3 == 0 ? 0 : n - 1;
            // The root has no axes, so slots run one behind the nodes. That is why 16 nodes need
            // 15 slots.
            skeleton->nodeList[n].axesSlot = n - 1;
            skeleton->axesList[n - 1].limitMin = float4(-0.5f, -0.5f, -0.5f, 0.0f);
            skeleton->axesList[n - 1].limitMax = float4(0.5f, 0.5f, 0.5f, 0.0f);
            pose->transforms[n].t = float4(0.0f, 0.0f, 0.03f, 0.0f);
            // A start rotation that is not the identity shows whether a bone was written or left
            // alone.
            pose->transforms[n].q = Unit(0.1f, 0.0f, 0.0f, 1.0f);
            // Hand bone b is node b + 1, so hand bone 3 is node 4.
            hand.handBoneIndex[n - 1] = n;
        }
    }
    // Runs before the members are destroyed, so both objects go back to an allocator that still
    // exists.
    ~FingerSkeleton()
    {
        DestroySkeletonPose(pose, allocator);
        DestroySkeleton(skeleton, allocator);
    }
    ExactAllocator allocator;
    Skeleton* skeleton = nullptr;
    SkeletonPose* pose = nullptr;
    Hand hand;
};
}  // namespace

TEST(Hand, AHandWithoutBonesLeavesThePose)
{
    FingerSkeleton f;
    Hand none;
    // -1 marks a bone the hand does not have. With all 15 missing, nothing may be written.
    for (int32_t& n : none.handBoneIndex)
        n = -1;
    HandPose values;
    // Values other than zero, so that a write to any bone would turn it visibly.
    for (float& v : values.m_DoFArray)
        v = 0.7f;
    HandPoseToSkeletonPose(none, *f.skeleton, values, *f.pose);
    for (int n = 1; n < 16; ++n)
        EXPECT_EQ(f.pose->transforms[n].q, Unit(0.1f, 0.0f, 0.0f, 1.0f));
}

TEST(Hand, EachFingerValueMovesItsOwnPhalange)
{
    // Index finger (1): "Spread" is value 5, the proximal bone is hand bone 3 (node 4); "3
    // Stretched" is value 7, the distal bone is hand bone 5 (node 6).
    struct Case
    {
        int value;
        int movedNode;
        float4 expected;
    };
    // Each finger has four values and three bones. For finger 1 the spread is 1 * 4 + 1 = 5 and
    // the last stretch 1 * 4 + 3 = 7, while its bones start at 1 * 3 = 3. The spread turns about y
    // and the stretch about z.
    const Case cases[] = {
        {5, 4, float4(0.0f, kQuarterTanUnit, 0.0f, kQuarterTanW)},
        {7, 6, float4(0.0f, 0.0f, kQuarterTanUnit, kQuarterTanW)},
    };
    for (const Case& c : cases)
    {
        // A new skeleton for each case, because the call overwrites the rotations of all the
        // finger bones, including those whose muscles are zero.
        FingerSkeleton f;
        HandPose values;
        values.m_DoFArray[c.value] = 1.0f;
        HandPoseToSkeletonPose(f.hand, *f.skeleton, values, *f.pose);
        for (int n = 1; n < 16; ++n)
        {
            // Every other bone gets the rotation of all-zero muscles: the identity here.
            const float4 expected = n == c.movedNode ? c.expected : float4(0, 0, 0, 1);
            ExpectFloat4Near(f.pose->transforms[n].q, expected, 2e-5f, "finger bone");
            // Finger muscles rotate and do not move, so the bone offsets must be untouched to the
            // last bit.
            EXPECT_EQ(f.pose->transforms[n].t, float4(0.0f, 0.0f, 0.03f, 0.0f));
        }
    }
}

TEST(Hand, NamesAndTheValueCopy)
{
    EXPECT_STREQ(FingerName(4), "Little");
    EXPECT_STREQ(PhalangeName(1), "Intermediate");
    EXPECT_STREQ(FingerDoFName(1), "Spread");
    HandPose source, destination;
    source.m_DoFArray[19] = 0.5f;
    source.m_Grab = 2.0f;
    destination.m_GrabX.t = float4(1, 2, 3, 0);
    CopyHandPoseValues(source, destination);
    EXPECT_EQ(destination.m_DoFArray[19], 0.5f);
    // The source holds 2, but the copy takes just the finger values. The destination keeps its own
    // grab value and grab transform.
    EXPECT_EQ(destination.m_Grab, 0.0f);
    EXPECT_EQ(destination.m_GrabX.t, float4(1, 2, 3, 0));
}

TEST(HumanPoseRecords, TranslationBonesAndSlotMasks)
{
    // An index outside the translation bones, on either side, gives -1 instead of a bone.
    EXPECT_EQ(HumanTDoFBone(7), -1);
    EXPECT_EQ(HumanTDoFBone(-1), -1);
    EXPECT_EQ(HumanTDoFBone(3), 1);
    EXPECT_EQ(HumanBoneSlot2Mask(), 124830u);
    EXPECT_EQ(HumanBoneSlot1Mask(), 15106022u);
    EXPECT_EQ(HumanBoneMuscle(10, 1), 10);
    EXPECT_STREQ(HumanMuscleName(10), "Head Tilt Left-Right");
}

TEST(HumanPoseRecords, AFullMaskCopiesAsThePlainCopy)
{
    const HumanPose source = FilledPose();
    HumanPose plain, masked;
    // Weights are not part of what either copy transfers. They are set beforehand to check that
    // the destination keeps them.
    plain.m_LookAtWeight = masked.m_LookAtWeight = float4(0.5f, 0.5f, 0.5f, 0.5f);
    plain.m_GoalArray[1].m_WeightT = masked.m_GoalArray[1].m_WeightT = 0.25f;
    CopyHumanPose(plain, source);
    CopyHumanPoseMasked(masked, source, FullHumanPoseMask());
    ExpectPosesNear(masked, plain, 0.0f);
    ExpectPosesNear(masked, source, 0.0f);
    EXPECT_EQ(masked.m_LookAtWeight, float4(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(masked.m_GoalArray[1].m_WeightT, 0.25f);
}

TEST(HumanPoseRecords, AMaskMissingOneBitNeutralisesExactlyThatElement)
{
    const HumanPose source = FilledPose();
    struct Case
    {
        int bit;
        void (*neutral)(HumanPose&);
    };
    // The root has bit 0, so a muscle's bit is one above its index: bit 11 is muscle 10. Goal 2 is
    // bit 55 and translation 2 is bit 61. The table takes one sample from each kind of element.
    const Case cases[] = {
        {0, [](HumanPose& p) { p.m_RootX = xform(); }},
        {11, [](HumanPose& p) { p.m_DoFArray[10] = 0.0f; }},
        {55, [](HumanPose& p) { p.m_GoalArray[2].m_X = xform(); }},
        {57, [](HumanPose& p) { for (float& v : p.m_LeftHandPose.m_DoFArray) v = 0.0f; }},
        {61, [](HumanPose& p) { p.m_TDoFArray[2] = float4(); }},
    };
    for (const Case& c : cases)
    {
        HumanPoseMask mask = FullHumanPoseMask();
        mask.Set(c.bit, false);
        HumanPose expected = source;
        c.neutral(expected);
        // The destination starts out filled, so the element missing from the mask must be actively
        // reset. Skipping it would leave the old value and fail the comparison.
        HumanPose copied = FilledPose();
        CopyHumanPoseMasked(copied, source, mask);
        SCOPED_TRACE(c.bit);
        ExpectPosesNear(copied, expected, 0.0f);
        HumanPose applied = source;
        // Masking in place must give the same result as copying through the mask.
        ApplyHumanPoseMask(applied, mask);
        ExpectPosesNear(applied, expected, 0.0f);
    }
}

TEST(HumanPoseRecords, AnEmptyMaskGivesIdentitiesAndZeros)
{
    HumanPose copied = FilledPose();
    // A default mask names no element, so the filled destination must end as a default pose.
    CopyHumanPoseMasked(copied, FilledPose(), HumanPoseMask());
    ExpectPosesNear(copied, HumanPose(), 0.0f);
}

TEST(HumanPoseRecords, ResetsKeepWeightsAndTheBlendClearHoldsZeroRotations)
{
    HumanPose p = FilledPose();
    p.m_GoalArray[0].m_WeightR = 0.5f;
    p.m_LookAtPosition = float4(1, 2, 3, 0);
    // The reset works on a copy, because p is still needed filled for the blend clear below.
    HumanPose reset = p;
    ResetHumanPose(reset);
    ExpectPosesNear(reset, HumanPose(), 0.0f);
    EXPECT_EQ(reset.m_GoalArray[0].m_WeightR, 0.5f);
    EXPECT_EQ(reset.m_LookAtPosition, float4(1, 2, 3, 0));
    // Blending sums weighted quaternions, so the sum has to start from zero. Starting from the
    // identity would add an extra unit of w. Scales stay at 1.
    ClearHumanPoseForBlend(p);
    EXPECT_EQ(p.m_RootX.q, float4(0, 0, 0, 0));
    EXPECT_EQ(p.m_GoalArray[3].m_X.q, float4(0, 0, 0, 0));
    EXPECT_EQ(p.m_GoalArray[3].m_X.s, float4(1, 1, 1, 1));
    EXPECT_EQ(p.m_DoFArray[51], 0.0f);
}

TEST(HumanPoseArithmetic, MirroringSwapsSidesAndTwiceGivesThePoseBack)
{
    const HumanPose pose = FilledPose();
    HumanPose once = pose;
    MirrorHumanPose(once);
    // "Head Tilt Left-Right" changes sign, the nod keeps it; left and right arms exchange.
    EXPECT_FLOAT_EQ(once.m_DoFArray[10], -0.11f);
    EXPECT_FLOAT_EQ(once.m_DoFArray[9], 0.10f);
    // Muscles 34 and 43 are the same muscle on the two arms, nine apart. The filled pose has 0.35
    // and 0.44 there, and mirroring exchanges them without a change of sign.
    EXPECT_FLOAT_EQ(once.m_DoFArray[34], 0.44f);
    EXPECT_FLOAT_EQ(once.m_DoFArray[43], 0.35f);
    EXPECT_FLOAT_EQ(once.m_RootX.t.x, -0.1f);
    EXPECT_FLOAT_EQ(once.m_LeftHandPose.m_DoFArray[0], -0.03f);
    EXPECT_FLOAT_EQ(once.m_TDoFArray[3].x, -0.05f);
    HumanPose twice = once;
    MirrorHumanPose(twice);
    // Equality within a tolerance, since the rotations and positions pass through float arithmetic
    // twice.
    ExpectPosesNear(twice, pose, 1e-5f);
}

TEST(HumanPoseArithmetic, ThePoseLessItselfIsNeutralAndAddsBack)
{
    const HumanPose pose = FilledPose();
    HumanPose difference;
    SubtractHumanPoses(difference, pose, pose);
    ExpectPosesNear(difference, HumanPose(), 1e-6f);
    HumanPose back;
    // The base comes first and the difference second. A neutral difference has to return the base.
    AddHumanPoses(back, pose, difference);
    ExpectPosesNear(back, pose, 1e-6f);
}

TEST(HumanPoseArithmetic, WeightedBlendsShareTheUncoveredWeightWithTheIdentity)
{
    const HumanPose pose = FilledPose();
    HumanPose one;
    // A blend runs in three stages: clear, accumulate each pose with its weight, then finish with
    // the sum of the weights. With a total of 1 the result is the pose itself.
    ClearHumanPoseForBlend(one);
    AccumulateHumanPose(one, pose, 1.0f);
    FinishHumanPoseBlend(one, 1.0f);
    ExpectPosesNear(one, pose, 1e-6f);

    HumanPose two;
    ClearHumanPoseForBlend(two);
    AccumulateHumanPose(two, pose, 0.25f);
    AccumulateHumanPose(two, pose, 0.25f);
    // The weights add up to 0.25 + 0.25 = 0.5, and the remaining 0.5 goes to the identity. Muscle
    // 20 thus becomes 0.21 * 0.5 = 0.105.
    FinishHumanPoseBlend(two, 0.5f);
    EXPECT_NEAR(two.m_DoFArray[20], 0.105f, 1e-6f);
    EXPECT_NEAR(two.m_RightHandPose.m_DoFArray[1], -0.03f, 1e-6f);
    ExpectFloat4Near(two.m_RootX.t, float4(0.05f, 0.45f, -0.1f, 0.0f), 1e-6f, "root t");
    // 0.5 q + 0.5 identity, normalised: half way to the identity.
    const float4 q = pose.m_RootX.q;
    // Normalising removes the common factor of 0.5, so adding the identity amounts to adding 1 to
    // w.
    ExpectFloat4Near(two.m_RootX.q, Unit(q.x, q.y, q.z, q.w + 1.0f), 1e-6f, "root q");
    const float4 g = pose.m_GoalArray[2].m_X.q;
    ExpectFloat4Near(two.m_GoalArray[2].m_X.q, Unit(g.x, g.y, g.z, g.w + 1.0f), 1e-6f, "goal q");
}

TEST(HumanPoseArithmetic, LayersTouchOnlyWhatTheirMaskNames)
{
    const HumanPose base = FilledPose();
    HumanPose layer;
    layer.m_RootX.t = float4(1.1f, 0.9f, 0.8f, 0.0f);
    // Every muscle differs from the base, so one that slipped past the root-only mask would show
    // in the comparison below.
    for (float& m : layer.m_DoFArray)
        m = 1.0f;
    HumanPoseMask rootOnly;
    rootOnly.Set(0, true);
    HumanPose over = base;
    BlendHumanPoseOverride(over, layer, rootOnly, 0.5f);
    // Half way from (0.1, 0.9, -0.2) to (1.1, 0.9, 0.8).
    ExpectFloat4Near(over.m_RootX.t, float4(0.6f, 0.9f, 0.3f, 0.0f), 1e-6f, "root half way");
    const float4 bq = base.m_RootX.q;
    // The layer's rotation is the identity, so half of it adds 0.5 to w before normalising.
    ExpectFloat4Near(over.m_RootX.q, Unit(bq.x * 0.5f, bq.y * 0.5f, bq.z * 0.5f, bq.w * 0.5f + 0.5f), 1e-6f, "root q half way");
    HumanPose rest = over;
    // Puts the base root back, after which all the rest must match the base exactly.
    rest.m_RootX = base.m_RootX;
    ExpectPosesNear(rest, base, 0.0f);

    // No weight, or no number, changes nothing.
    HumanPose none = base;
    BlendHumanPoseOverride(none, layer, FullHumanPoseMask(), 0.0f);
    // NaN compares false with every number, so a check of the form weight <= 0 would let it
    // through and spread it over the pose.
    BlendHumanPoseOverride(none, layer, FullHumanPoseMask(), std::nanf(""));
    BlendHumanPoseAdditive(none, layer, FullHumanPoseMask(), -1.0f);
    ExpectPosesNear(none, base, 0.0f);

    HumanPose added = base;
    // Adding a neutral pose changes nothing at any weight. The tolerance allows for rounding in
    // the rotations.
    BlendHumanPoseAdditive(added, HumanPose(), FullHumanPoseMask(), 0.7f);
    ExpectPosesNear(added, base, 1e-6f);
}
