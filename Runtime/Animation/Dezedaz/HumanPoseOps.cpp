/*
 * Combines, masks, scales and mirrors human poses part by part: muscles, finger values and offsets
 * are handled as plain numbers, while root and goal transforms go through small helpers that treat
 * rotations as quaternions. A weighted blend is a sequence: ClearHumanPoseForBlend, one
 * AccumulateHumanPose per input, then FinishHumanPoseBlend with the summed weights. Layers instead
 * change a base pose in place under a mask, by override or by addition. HandPoseToSkeletonPose
 * leaves pose space and turns finger values into bone rotations. No state is kept between calls.
 */
#include "Runtime/Animation/Dezedaz/HumanPoseOps.h"

#include <cmath>
#include <utility>

#include "Runtime/Animation/Dezedaz/MuscleSpace.h"
#include "Runtime/Animation/Dezedaz/XformMath.h"

namespace dezedaz
{
using namespace math;

namespace
{
const char* const kPhalangeNames[3] = {"Proximal", "Intermediate", "Distal"};

// Rows follow HumanBoneIndex, columns are slots 0 to 2. Left and right limbs own runs of equal
// layout, legs 18-25 and 26-33, arms 34-42 and 43-51. MirrorHumanPose and ApplyMissingBoneMuscles
// hard-code these numbers, so a renumbering has to reach them too.
const int32_t kBoneMuscles[kHumanBoneCount][3] = {
    {-1, -1, -1}, {18, 19, 20}, {26, 27, 28}, {21, -1, 22}, {29, -1, 30}, {23, 24, -1}, {31, 32, -1}, {0, 1, 2},
    {3, 4, 5},    {6, 7, 8},    {9, 10, 11},  {34, 35, -1}, {43, 44, -1}, {36, 37, 38}, {45, 46, 47}, {39, -1, 40},
    {48, -1, 49}, {41, 42, -1}, {50, 51, -1}, {25, -1, -1}, {33, -1, -1}, {12, 13, -1}, {14, 15, -1}, {16, 17, -1},
};

uint32_t SlotMask(int slot)
{
    // One bit per bone in a 32-bit word, so the bone count can't pass 32.
    uint32_t mask = 0;
    for (int b = 0; b < kHumanBoneCount; ++b)
        if (kBoneMuscles[b][slot] != -1)
            mask |= 1u << b;
    return mask;
}

// a scaled by w: translation times w, the rotation's vector part times w, unit scale.
xform ScaleX(const xform& x, float w)
{
    xform r;
    r.t = x.t * w;
    // Shrinking the vector part scales the tangent of the half angle, not the angle: a 90 degree
    // turn at w 0.5 comes out near 53 degrees, not 45.
    r.q = QuatNormalize(float4(x.q.x * w, x.q.y * w, x.q.z * w, x.q.w));
    return r;
}

// Expresses a in the frame of b. The conjugate equals the inverse only for a unit b.q; both input
// scales are ignored.
xform SubtractX(const xform& a, const xform& b)
{
    const float4 inverse = QuatConj(b.q);
    xform r;
    r.t = QuatRotate(inverse, a.t - b.t);
    r.q = QuatNormalize(QuatMul(inverse, a.q));
    return r;
}

void ForEachX(HumanPose& pose, void (*op)(xform&))
{
    op(pose.m_RootX);
    for (HumanGoal& goal : pose.m_GoalArray)
        op(goal.m_X);
}

// Reflects across the plane x = 0: a turn about x keeps its sense, turns about y and z reverse.
void MirrorX(xform& x)
{
    x.t.x = -x.t.x;
    x.q.y = -x.q.y;
    x.q.z = -x.q.z;
}

// q and -q are the same rotation, so each input is flipped to the side of the running sum;
// otherwise equal rotations could cancel. Scale is not accumulated.
void AccumulatePoseX(xform& acc, const xform& x, float w)
{
    acc.t = acc.t + x.t * w;
    acc.q = acc.q + QuatSignAligned(x.q, acc.q) * w;
}

void OverrideX(xform& base, const xform& layer, float w)
{
    base.t = base.t + (layer.t - base.t) * w;
    // Alignment makes the mix take the shorter way round.
    const float4 lq = QuatSignAligned(layer.q, base.q);
    base.q = QuatNormalize(base.q + (lq - base.q) * w);
    base.s = base.s + (layer.s - base.s) * w;
}

void AdditiveX(xform& base, const xform& layer, float w)
{
    // The layer acts in base's own frame, so the translation has to be added before base.q is
    // changed below.
    base.t = base.t + QuatRotate(base.q, base.s * (layer.t * w));
    const float4 lq = QuatNormalize(float4(layer.q.x * w, layer.q.y * w, layer.q.z * w, layer.q.w));
    base.q = QuatNormalize(QuatMul(base.q, lq));
}

// The negated comparison makes NaN count as no weight too.
bool NoWeight(float w) { return !(w > 0.0f); }
}  // namespace

const char* PhalangeName(int index) { return kPhalangeNames[index]; }
int32_t HumanBoneMuscle(int bone, int slot) { return kBoneMuscles[bone][slot]; }
uint32_t HumanBoneSlot2Mask() { return SlotMask(2); }
uint32_t HumanBoneSlot1Mask() { return SlotMask(1); }

void ResetHandPose(HandPose& pose) { pose = HandPose(); }

void ResetHumanPose(HumanPose& pose)
{
    pose.m_RootX = xform();
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = xform();
    for (float& v : pose.m_DoFArray)
        v = 0.0f;
    for (int i = 0; i < kHandDoFCount; ++i)
        pose.m_LeftHandPose.m_DoFArray[i] = pose.m_RightHandPose.m_DoFArray[i] = 0.0f;
    for (float4& t : pose.m_TDoFArray)
        t = float4();
}

void ClearHumanPoseForBlend(HumanPose& pose)
{
    ResetHumanPose(pose);
    // The reset leaves identity rotations, which would enter the sum like an extra input of weight
    // 1.
    ForEachX(pose, [](xform& x) { x.q = float4(); });
}

// A set bit keeps a part, a clear bit returns it to neutral. Each hand has one bit for all its
// fingers.
void ApplyHumanPoseMask(HumanPose& pose, const HumanPoseMask& mask)
{
    if (!mask.Test(kMaskRootIndex))
        pose.m_RootX = xform();
    for (int g = 0; g < kHumanGoalCount; ++g)
        if (!mask.Test(kMaskGoalStartIndex + g))
            pose.m_GoalArray[g].m_X = xform();
    for (int i = 0; i < kHumanMuscleCount; ++i)
        if (!mask.Test(kMaskDoFStartIndex + i))
            pose.m_DoFArray[i] = 0.0f;
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        if (!mask.Test(kMaskLeftHand))
            pose.m_LeftHandPose.m_DoFArray[i] = 0.0f;
        if (!mask.Test(kMaskRightHand))
            pose.m_RightHandPose.m_DoFArray[i] = 0.0f;
    }
    for (int k = 0; k < kHumanTDoFCount; ++k)
        if (!mask.Test(kMaskTDoFStartIndex + k))
            pose.m_TDoFArray[k] = float4();
}

void AddHumanPoses(HumanPose& result, const HumanPose& a, const HumanPose& b)
{
    for (int g = 0; g < kHumanGoalCount; ++g)
        result.m_GoalArray[g].m_X = XformMul(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    for (int i = 0; i < kHumanMuscleCount; ++i)
        result.m_DoFArray[i] = a.m_DoFArray[i] + b.m_DoFArray[i];
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        result.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] + b.m_LeftHandPose.m_DoFArray[i];
        result.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] + b.m_RightHandPose.m_DoFArray[i];
    }
    result.m_RootX = XformMul(a.m_RootX, b.m_RootX);
    for (int k = 0; k < kHumanTDoFCount; ++k)
        result.m_TDoFArray[k] = a.m_TDoFArray[k] + b.m_TDoFArray[k];
}

// Undone by an additive layer: with unit scales and a full mask, putting the result on b through
// BlendHumanPoseAdditive at weight 1 restores a.
void SubtractHumanPoses(HumanPose& result, const HumanPose& a, const HumanPose& b)
{
    for (int g = 0; g < kHumanGoalCount; ++g)
        result.m_GoalArray[g].m_X = SubtractX(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    result.m_RootX = SubtractX(a.m_RootX, b.m_RootX);
    for (int i = 0; i < kHumanMuscleCount; ++i)
        result.m_DoFArray[i] = a.m_DoFArray[i] - b.m_DoFArray[i];
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        result.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] - b.m_LeftHandPose.m_DoFArray[i];
        result.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] - b.m_RightHandPose.m_DoFArray[i];
    }
    for (int k = 0; k < kHumanTDoFCount; ++k)
        result.m_TDoFArray[k] = a.m_TDoFArray[k] - b.m_TDoFArray[k];
}

void ScaleHumanPose(HumanPose& result, const HumanPose& source, float w)
{
    for (int g = 0; g < kHumanGoalCount; ++g)
        result.m_GoalArray[g].m_X = ScaleX(source.m_GoalArray[g].m_X, w);
    result.m_RootX = ScaleX(source.m_RootX, w);
    for (int i = 0; i < kHumanMuscleCount; ++i)
        result.m_DoFArray[i] = source.m_DoFArray[i] * w;
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        result.m_LeftHandPose.m_DoFArray[i] = source.m_LeftHandPose.m_DoFArray[i] * w;
        result.m_RightHandPose.m_DoFArray[i] = source.m_RightHandPose.m_DoFArray[i] * w;
    }
    for (int k = 0; k < kHumanTDoFCount; ++k)
        result.m_TDoFArray[k] = source.m_TDoFArray[k] * w;
}

void MirrorHumanPose(HumanPose& pose)
{
    // Covers spine and chest: slot 0 keeps its sign, slots 1 and 2 flip.
    static const float kSpineChest[6] = {1, -1, -1, 1, -1, -1};
    static const float kHeadFace[12] = {1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    for (int i = 0; i < 6; ++i)
        pose.m_DoFArray[i] *= kSpineChest[i];
    for (int i = 0; i < 12; ++i)
        pose.m_DoFArray[6 + i] *= kHeadFace[i];
    // Limb values trade sides without a sign change: arm muscle 36 swaps with 45 here, leg muscle
    // 18 with 26 below.
    for (int i = 0; i < 9; ++i)
        std::swap(pose.m_DoFArray[34 + i], pose.m_DoFArray[43 + i]);
    for (int i = 0; i < 8; ++i)
        std::swap(pose.m_DoFArray[18 + i], pose.m_DoFArray[26 + i]);
    // Only the transforms trade places; the other goal fields stay where they are.
    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        xform& x = pose.m_GoalArray[g].m_X;
        MirrorX(x);
        // The reflection is followed by a half turn in the goal's own frame, about y for the feet
        // (goals 0 and 1) and about z for the rest.
        x.q = QuatNormalize(QuatMul(x.q, g < 2 ? float4(0, 1, 0, 0) : float4(0, 0, 1, 0)));
    }
    MirrorX(pose.m_RootX);
    for (int i = 0; i < kHandDoFCount; ++i)
        std::swap(pose.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]);
    for (float4& t : pose.m_TDoFArray)
        t.x = -t.x;
    std::swap(pose.m_TDoFArray[3], pose.m_TDoFArray[4]);
    std::swap(pose.m_TDoFArray[5], pose.m_TDoFArray[6]);
}

// Values of 0.8 at weight 0.25 and 0.4 at weight 0.75 sum to 0.5. Muscles and translations need no
// finishing step: uncovered weight just pulls them towards zero.
void AccumulateHumanPose(HumanPose& acc, const HumanPose& pose, float w)
{
    for (int i = 0; i < kHumanMuscleCount; ++i)
        acc.m_DoFArray[i] += w * pose.m_DoFArray[i];
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        acc.m_LeftHandPose.m_DoFArray[i] += w * pose.m_LeftHandPose.m_DoFArray[i];
        acc.m_RightHandPose.m_DoFArray[i] += w * pose.m_RightHandPose.m_DoFArray[i];
    }
    for (int g = 0; g < kHumanGoalCount; ++g)
        AccumulatePoseX(acc.m_GoalArray[g].m_X, pose.m_GoalArray[g].m_X, w);
    AccumulatePoseX(acc.m_RootX, pose.m_RootX, w);
    for (int k = 0; k < kHumanTDoFCount; ++k)
        acc.m_TDoFArray[k] = acc.m_TDoFArray[k] + pose.m_TDoFArray[k] * w;
}

void FinishHumanPoseBlend(HumanPose& acc, float weightSum)
{
    float r = 1.0f - weightSum;
    // Weights summing to 0.7 leave 0.3 for identity; a sum of 1 or more leaves none, and only the
    // normalization acts. If nothing was accumulated, the zero quaternion plus a share of 1 is
    // identity.
    r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
    const float4 share(0.0f, 0.0f, 0.0f, r);
    for (HumanGoal& goal : acc.m_GoalArray)
        goal.m_X.q = QuatNormalize(goal.m_X.q + share);
    acc.m_RootX.q = QuatNormalize(acc.m_RootX.q + share);
}

void BlendHumanPoseOverride(HumanPose& base, const HumanPose& layer, const HumanPoseMask& mask, float w)
{
    if (NoWeight(w))
        return;
    // From weight 1 up the layer is copied, so the result is exact and can't overshoot. Below
    // that, base 0.8 and layer 0.4 at w 0.25 give 0.7.
    const bool copy = w >= 1.0f;
    const auto mix = [copy, w](float& b, float l) { b = copy ? l : (1.0f - w) * b + w * l; };
    for (int i = 0; i < kHumanMuscleCount; ++i)
        if (mask.Test(kMaskDoFStartIndex + i))
            mix(base.m_DoFArray[i], layer.m_DoFArray[i]);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        if (mask.Test(kMaskLeftHand))
            mix(base.m_LeftHandPose.m_DoFArray[i], layer.m_LeftHandPose.m_DoFArray[i]);
        if (mask.Test(kMaskRightHand))
            mix(base.m_RightHandPose.m_DoFArray[i], layer.m_RightHandPose.m_DoFArray[i]);
    }
    for (int g = 0; g < kHumanGoalCount; ++g)
        if (mask.Test(kMaskGoalStartIndex + g))
        {
            if (copy)
                base.m_GoalArray[g].m_X = layer.m_GoalArray[g].m_X;
            else
                OverrideX(base.m_GoalArray[g].m_X, layer.m_GoalArray[g].m_X, w);
        }
    if (mask.Test(kMaskRootIndex))
    {
        if (copy)
            base.m_RootX = layer.m_RootX;
        else
            OverrideX(base.m_RootX, layer.m_RootX, w);
    }
    for (int k = 0; k < kHumanTDoFCount; ++k)
        if (mask.Test(kMaskTDoFStartIndex + k))
            base.m_TDoFArray[k] = copy ? layer.m_TDoFArray[k] : base.m_TDoFArray[k] * (1.0f - w) + layer.m_TDoFArray[k] * w;
}

// Unlike the override, a weight above 1 isn't capped and amplifies the layer.
void BlendHumanPoseAdditive(HumanPose& base, const HumanPose& layer, const HumanPoseMask& mask, float w)
{
    if (NoWeight(w))
        return;
    for (int i = 0; i < kHumanMuscleCount; ++i)
        if (mask.Test(kMaskDoFStartIndex + i))
            base.m_DoFArray[i] += w * layer.m_DoFArray[i];
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        if (mask.Test(kMaskLeftHand))
            base.m_LeftHandPose.m_DoFArray[i] += w * layer.m_LeftHandPose.m_DoFArray[i];
        if (mask.Test(kMaskRightHand))
            base.m_RightHandPose.m_DoFArray[i] += w * layer.m_RightHandPose.m_DoFArray[i];
    }
    for (int g = 0; g < kHumanGoalCount; ++g)
        if (mask.Test(kMaskGoalStartIndex + g))
            AdditiveX(base.m_GoalArray[g].m_X, layer.m_GoalArray[g].m_X, w);
    if (mask.Test(kMaskRootIndex))
        AdditiveX(base.m_RootX, layer.m_RootX, w);
    for (int k = 0; k < kHumanTDoFCount; ++k)
        if (mask.Test(kMaskTDoFStartIndex + k))
            base.m_TDoFArray[k] = base.m_TDoFArray[k] + layer.m_TDoFArray[k] * w;
}

void HandPoseToSkeletonPose(const Hand& hand, const Skeleton& skeleton, const HandPose& handPose, SkeletonPose& pose)
{
    const float* v = handPose.m_DoFArray;
    for (int f = 0; f < kFingerCount; ++f)
        for (int p = 0; p < 3; ++p)
        {
            // Three nodes and four values per finger: finger 2 owns entries 6 to 8 and values 8 to
            // 11. A node that is absent or beyond the pose is skipped and keeps its rotation.
            const int32_t node = hand.handBoneIndex[3 * f + p];
            if (node < 0 || static_cast<uint32_t>(node) >= pose.nodeCount)
                continue;
            float4 m;
            // The first phalanx turns on two axes, z from the finger's value 0 and y from value 1;
            // the other two turn on z alone, from values 2 and 3.
            if (p == 0)
                m = float4(0.0f, v[4 * f + 1], v[4 * f + 0], 0.0f);
            else
                m = float4(0.0f, 0.0f, v[4 * f + 1 + p], 0.0f);
            SetBoneRotationFromMuscles(skeleton, pose, m, node);
        }
}
}  // namespace dezedaz
