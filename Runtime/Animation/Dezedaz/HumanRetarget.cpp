/*
 * Turns a human pose, given as muscle values and transforms in body scale, into a local skeleton
 * pose. HumanPoseToSkeletonPose drives the work: muscles become rotations on top of the default
 * pose, the centre of mass and body rotation are measured from the result, and the hips are placed
 * relative to that measured frame, which the pose's root then positions. Bones the avatar lacks
 * are skipped or their motion is folded into a neighbour. The caller supplies the work, localPose
 * and globalPose buffers, and globalPose doubles as scratch space.
 */
#include "Runtime/Animation/Dezedaz/HumanRetarget.h"

#include "Runtime/Animation/Dezedaz/HumanPoseOps.h"
#include "Runtime/Animation/Dezedaz/MuscleSpace.h"
#include "Runtime/Animation/Dezedaz/XformMath.h"

namespace dezedaz
{
using namespace math;

namespace
{
// The bone each offset is measured from, indexed like m_TDoFArray.
const int kTDoFParent[kHumanTDoFCount] = {kHips, kSpine, kChest, kHips, kHips, kChest, kChest};

bool Has(const Human& human, int bone) { return HumanBoneNode(human, bone) != -1; }

// A bone the avatar lacks stands at the origin, so the measures stay finite.
float4 BonePosition(const Human& human, const SkeletonPose& global, int bone)
{
    const int32_t node = HumanBoneNode(human, bone);
    return node == -1 ? float4() : float4(global.transforms[node].t.x, global.transforms[node].t.y, global.transforms[node].t.z, 0.0f);
}

const Skeleton& BodySkeleton(const Human& human) { return *human.bodySkeleton; }

// Only the translation takes the body scale: height 1 at scale 0.9 under an unrotated, unscaled
// avatar at x = 2 lands at (2, 0.9, 0). x is a copy, so the caller's transform stays as it was.
xform ScaledInto(const xform& avatarX, xform x, float scale)
{
    x.t = x.t * scale;
    xform r;
    r.t = avatarX.t + QuatRotate(avatarX.q, avatarX.s * x.t);
    r.q = QuatNormalize(QuatMul(avatarX.q, x.q));
    r.s = avatarX.s * x.s;
    return r;
}

// The rotation whose matrix has the columns x, y, z.
float4 QuatFromColumns(const float4& x, const float4& y, const float4& z)
{
    const float m00 = x.x, m10 = x.y, m20 = x.z, m01 = y.x, m11 = y.y, m21 = y.z, m02 = z.x, m12 = z.y, m22 = z.z;
    const float trace = m00 + m11 + m22;
    float4 q;
    // Each branch divides by a component that is large enough. A half turn about x has trace -1,
    // so the first formula would divide by zero; the second gets s = 4 and x = 1.
    if (trace > 0.0f)
    {
        const float s = 2.0f * Sqrt(trace + 1.0f);
        q = float4((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s);
    }
    else if (m00 > m11 && m00 > m22)
    {
        const float s = 2.0f * Sqrt(1.0f + m00 - m11 - m22);
        q = float4(0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
    }
    else if (m11 > m22)
    {
        const float s = 2.0f * Sqrt(1.0f + m11 - m00 - m22);
        q = float4((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s);
    }
    else
    {
        const float s = 2.0f * Sqrt(1.0f + m22 - m00 - m11);
        q = float4((m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s);
    }
    // Only NaN differs from itself; identity replaces it before it can spread through the pose.
    if (!(q.x == q.x && q.y == q.y && q.z == q.z && q.w == q.w))
        return QuatIdentity();
    return QuatNormalize(q);
}
}  // namespace

int32_t HumanBoneNode(const Human& human, int bone)
{
    const int32_t node = human.boneToNode[bone];
    // No mapping, no skeleton and a node outside the skeleton all give -1, so callers have a
    // single value to test. The sign is checked before the unsigned cast.
    if (node < 0 || human.bodySkeleton.IsNull() || static_cast<uint32_t>(node) >= human.bodySkeleton->nodeCount)
        return -1;
    return node;
}

// Appends the node's postQ; BoneRotationFromFrame removes it again, so the two are inverses for
// unit rotations. Without axes both just normalize.
float4 BoneFrameRotation(const Human& human, int32_t node, const float4& rotation)
{
    const Axes* axes = NodeAxes(BodySkeleton(human), node);
    return axes == nullptr ? QuatNormalize(rotation) : QuatNormalize(QuatMul(rotation, axes->postQ));
}

float4 BoneRotationFromFrame(const Human& human, int32_t node, const float4& frame)
{
    const Axes* axes = NodeAxes(BodySkeleton(human), node);
    return axes == nullptr ? QuatNormalize(frame) : QuatNormalize(QuatMul(frame, QuatConj(axes->postQ)));
}

float4 BodyPartCenter(const Human& human, const SkeletonPose& g, int bone)
{
    const auto P = [&](int b) { return BonePosition(human, g, b); };
    switch (bone)
    {
        case kHips: return (P(kLeftUpperLeg) + P(kRightUpperLeg) + P(kSpine)) * 0.33333334f;
        case kLeftUpperLeg: return (P(kLeftUpperLeg) + P(kLeftLowerLeg)) * 0.5f;
        case kRightUpperLeg: return (P(kRightUpperLeg) + P(kRightLowerLeg)) * 0.5f;
        case kLeftLowerLeg: return (P(kLeftLowerLeg) + P(kLeftFoot)) * 0.5f;
        case kRightLowerLeg: return (P(kRightLowerLeg) + P(kRightFoot)) * 0.5f;
        case kNeck: return (P(kNeck) + P(kHead)) * 0.5f;
        case kLeftShoulder: return (P(kLeftShoulder) + P(kLeftUpperArm)) * 0.5f;
        case kRightShoulder: return (P(kRightShoulder) + P(kRightUpperArm)) * 0.5f;
        case kLeftUpperArm: return (P(kLeftUpperArm) + P(kLeftLowerArm)) * 0.5f;
        case kRightUpperArm: return (P(kRightUpperArm) + P(kRightLowerArm)) * 0.5f;
        case kLeftLowerArm: return (P(kLeftUpperArm) + P(kLeftHand)) * 0.5f;
        case kRightLowerArm: return (P(kRightLowerArm) + P(kRightHand)) * 0.5f;
        case kSpine:
            if (Has(human, kChest))
                return (P(kSpine) + P(kChest)) * 0.5f;
            // Stands in for the missing chest by leaning on the upper arms; the weights add up to
            // 1. Spine at height 1.0 and arms at 1.4 give 1.36.
            return P(kSpine) * 0.1f + (P(kLeftUpperArm) + P(kRightUpperArm)) * 0.45f;
        case kChest:
            // All three neighbours are required because a missing one would count as the origin
            // and drag the centre there.
            if (Has(human, kNeck) && Has(human, kLeftShoulder) && Has(human, kRightShoulder))
                return (P(kChest) + P(kNeck) + P(kLeftShoulder) + P(kRightShoulder)) * 0.25f;
            return (P(kChest) + P(kLeftUpperArm) + P(kRightUpperArm)) * 0.33333334f;
        default: return P(bone);
    }
}

float4 ComputeCenterOfMass(const Human& human, const SkeletonPose& g)
{
    float4 weighted, plain;
    float massSum = 0.0f;
    int present = 0;
    for (int b = 0; b < kHumanBoneCount; ++b)
    {
        // An absent bone's mass is left out of the divisor too. Present masses 3 at height 1 and 1
        // at height 2 give 1.25.
        if (!Has(human, b))
            continue;
        const float4 c = BodyPartCenter(human, g, b);
        weighted = weighted + c * human.boneMasses[b];
        massSum += human.boneMasses[b];
        plain = plain + c;
        ++present;
    }
    // Without any mass the weights say nothing: every present part counts the same.
    if (!(massSum > 0.0f))
        return present == 0 ? float4() : plain * (1.0f / static_cast<float>(present));
    return weighted * Rcp(massSum);
}

float4 ComputeBodyRotation(const Human& human, const SkeletonPose& g)
{
    const float4 L = BonePosition(human, g, kLeftUpperLeg), R = BonePosition(human, g, kRightUpperLeg);
    const float4 A = BonePosition(human, g, kLeftUpperArm), B = BonePosition(human, g, kRightUpperArm);
    const float4 up = SafeNormalize3((A + B) * 0.5f - (L + R) * 0.5f);
    // Hip and shoulder lines are added at full length, so when they twist apart the longer one
    // weighs more.
    const float4 right = SafeNormalize3((R - L) + (B - A));
    const float4 forward = Cross3(right, up);
    // The right vector needn't be perpendicular to up, so the x axis is derived again from up and
    // forward.
    const float4 xAxis = Cross3(up, forward);
    const float4 q = QuatFromColumns(xAxis, up, forward);
    // Takes the avatar's root rotation out: a body standing exactly at rootTransform.q measures as
    // identity.
    return QuatNormalize(QuatMul(q, QuatConj(human.rootTransform.q)));
}

// Hands the motion of an absent bone to the next one that can show it: neck to head, chest to
// spine, shoulder to upper arm. Shoulder values are scaled on the way, so 0.4 in muscle 34 adds
// 0.06 to muscle 36. Zeroing the source makes a repeated call harmless.
void ApplyMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    float* m = pose.m_DoFArray;
    if (!Has(human, kNeck))
        for (int i = 0; i < 3; ++i)
        {
            m[9 + i] += m[6 + i];
            m[6 + i] = 0.0f;
        }
    if (!Has(human, kChest))
        for (int i = 0; i < 3; ++i)
        {
            m[i] += m[3 + i];
            m[3 + i] = 0.0f;
        }
    if (!Has(human, kLeftShoulder))
    {
        m[36] += 0.15f * m[34];
        m[37] += 0.28125f * m[35];
        m[34] = m[35] = 0.0f;
    }
    if (!Has(human, kRightShoulder))
    {
        m[45] += 0.15f * m[43];
        m[46] += 0.28125f * m[44];
        m[43] = m[44] = 0.0f;
    }
}

void SetBoneRotationFromPoseMuscles(const Human& human, const HumanPose& pose, SkeletonPose& localPose, int bone)
{
    const int32_t node = HumanBoneNode(human, bone);
    if (node == -1 || static_cast<uint32_t>(node) >= localPose.nodeCount)
        return;
    const auto value = [&](int slot) {
        const int32_t muscle = HumanBoneMuscle(bone, slot);
        return muscle == -1 ? 0.0f : pose.m_DoFArray[muscle];
    };
    // Slots go in reverse order: the left lower leg has muscles 21, none and 22, which gives (m22,
    // 0, m21).
    SetBoneRotationFromMuscles(BodySkeleton(human), localPose, float4(value(2), value(1), value(0), 0.0f), node);
}

void SetAllBoneRotations(const Human& human, const HumanPose& pose, SkeletonPose& localPose)
{
    // Starts after the hips, which have no muscles; this also keeps the hips placed by
    // HumanPoseToSkeletonPose intact when it calls here a second time.
    for (int b = 1; b < kHumanBoneCount; ++b)
        SetBoneRotationFromPoseMuscles(human, pose, localPose, b);
    if (human.leftHandPresent && !human.leftHandInfo.IsNull())
        HandPoseToSkeletonPose(*human.leftHandInfo, BodySkeleton(human), pose.m_LeftHandPose, localPose);
    if (human.rightHandPresent && !human.rightHandInfo.IsNull())
        HandPoseToSkeletonPose(*human.rightHandInfo, BodySkeleton(human), pose.m_RightHandPose, localPose);
}

void ApplyTranslationDoF(const Human& human, const HumanPose& pose, SkeletonPose& localPose, SkeletonPose& globalPose)
{
    const Skeleton& skeleton = BodySkeleton(human);
    for (int k = 0; k < kHumanTDoFCount; ++k)
    {
        const int32_t nb = HumanBoneNode(human, HumanTDoFBone(k)), np = HumanBoneNode(human, kTDoFParent[k]);
        if (nb == -1 || np == -1)
            continue;
        const int32_t pp = skeleton.nodeList[np].parentNode;
        // The offset is measured in the frame of the measuring bone's parent: without one there
        // is no frame to measure it in.
        if (pp == -1)
            continue;
        // Treating the parent as identity makes the measuring bone's local transform its global
        // one, so the chain can be worked out without the rest of the body. Entries of globalPose
        // are overwritten, so it's no true global pose afterwards.
        globalPose.transforms[pp] = xform();
        globalPose.transforms[np] = localPose.transforms[np];
        ComputeGlobalChain(skeleton, localPose, globalPose, nb, np);
        const xform& p = globalPose.transforms[np];
        const float4 f = BoneFrameRotation(human, np, p.q);
        // The offset is turned into the measuring bone's axes frame and sized by its scale and the
        // body scale; the next call converts the moved node back to local.
        globalPose.transforms[nb].t = globalPose.transforms[nb].t + QuatRotate(f, p.s * pose.m_TDoFArray[k] * human.bodyScale);
        ComputeLocalChain(skeleton, globalPose, localPose, nb, nb);
    }
}

void HumanPoseToSkeletonPose(const Human& human, const HumanPose& pose, const HumanPose* otherPose, const xform& avatarX, HumanPose& work,
                             SkeletonPose& localPose, SkeletonPose& globalPose)
{
    const Skeleton& skeleton = BodySkeleton(human);
    CopyHumanPose(work, pose);
    work.m_RootX = ScaledInto(avatarX, work.m_RootX, human.bodyScale);
    // When otherPose is given it supplies the goals and the final muscles, while pose still
    // decides the root and where the hips sit.
    const HumanPose& goals = otherPose != nullptr ? *otherPose : pose;
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        xform x = ScaledInto(avatarX, goals.m_GoalArray[g].m_X, human.bodyScale);
        if (g < 2)
        {
            const Axes* foot = NodeAxes(skeleton, HumanBoneNode(human, g == 0 ? kLeftFoot : kRightFoot));
            const float length = foot != nullptr ? foot->length : 0.0f;
            // Moves a foot goal back along its own x axis by the foot's length: with no rotation
            // and unit scales, length 0.1 takes x from 0.3 to 0.2. Without axes the length is 0
            // and nothing moves.
            x.t = x.t - QuatRotate(x.q, float4(avatarX.s.x * goals.m_GoalArray[g].m_X.s.x * length, 0.0f, 0.0f, 0.0f));
        }
        work.m_GoalArray[g].m_X = x;
    }
    // Nodes that no muscle reaches keep these default values.
    CopySkeletonPose(*human.bodyDefaultPose, localPose);
    ApplyMissingBoneMuscles(human, work);
    SetAllBoneRotations(human, work, localPose);
    ComputeGlobalPose(skeleton, localPose, globalPose);
    const float4 c = ComputeCenterOfMass(human, globalPose);
    const float4 b = ComputeBodyRotation(human, globalPose);
    const int32_t h = HumanBoneNode(human, kHips);
    if (h != -1)
    {
        // Re-expresses the hips relative to the centre of mass and body rotation. With an
        // unrotated body, a centre at height 1.0 and hips at 0.95 give a local height of -0.05.
        const float4 inverse = QuatConj(b);
        const xform& gh = globalPose.transforms[h];
        xform& lh = localPose.transforms[h];
        lh.t = QuatRotate(inverse, gh.t - c);
        lh.t.w = 0.0f;
        lh.q = QuatNormalize(QuatMul(inverse, gh.q));
        lh.s = gh.s;
    }
    if (otherPose != nullptr)
    {
        CopyHumanPose(work, *otherPose, 1);
        // The copied values haven't been folded yet, so missing bones need handling again before
        // the rotations are set.
        ApplyMissingBoneMuscles(human, work);
        SetAllBoneRotations(human, work, localPose);
    }
    if (human.translationDoFPresent)
        ApplyTranslationDoF(human, work, localPose, globalPose);
    // The root transform goes in last, and globalPose isn't recomputed after it: a caller needing
    // global transforms has to derive them from localPose.
    if (localPose.nodeCount > 0)
        localPose.transforms[0] = work.m_RootX;
}
}  // namespace dezedaz
