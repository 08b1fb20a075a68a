/*
 * Turns a fixed table of 18 nodes into a skeleton, its default pose and a human that refers to
 * both, all from the caller's allocator. Creation fills nodes, joint limits and the bone mapping
 * first, then applies the options, and only then derives the human's root transform from the
 * global pose, because that step takes the finished human as input. The destroy function has to
 * get the same allocator.
 */
#include "Runtime/Animation/Dezedaz/SampleHuman.h"

#include "Runtime/Animation/Dezedaz/HumanRetarget.h"

namespace dezedaz
{
namespace
{
struct NodeLayout
{
    int32_t parent;
    int bone;
    float x, y, z;
};

// Parents stand before their children, as the pose functions need, and offsets are relative to the
// parent. Summed along the chain, the head lies at y = 1 + 0.1 + 0.2 + 0.2 + 0.1 = 1.6 and the
// feet at 1 - 0.45 - 0.45 = 0.1.
const NodeLayout kNodes[kSampleHumanNodeCount] = {
    {-1, -1, 0.0f, 0.0f, 0.0f},         {0, kHips, 0.0f, 1.0f, 0.0f},
    {1, kLeftUpperLeg, -0.1f, 0.0f, 0.0f}, {2, kLeftLowerLeg, 0.0f, -0.45f, 0.0f}, {3, kLeftFoot, 0.0f, -0.45f, 0.0f},
    {1, kRightUpperLeg, 0.1f, 0.0f, 0.0f}, {5, kRightLowerLeg, 0.0f, -0.45f, 0.0f}, {6, kRightFoot, 0.0f, -0.45f, 0.0f},
    {1, kSpine, 0.0f, 0.1f, 0.0f},      {8, kChest, 0.0f, 0.2f, 0.0f},
    {9, kNeck, 0.0f, 0.2f, 0.0f},       {10, kHead, 0.0f, 0.1f, 0.0f},
    {9, kLeftUpperArm, -0.2f, 0.15f, 0.0f}, {12, kLeftLowerArm, -0.3f, 0.0f, 0.0f}, {13, kLeftHand, -0.25f, 0.0f, 0.0f},
    {9, kRightUpperArm, 0.2f, 0.15f, 0.0f}, {15, kRightLowerArm, 0.3f, 0.0f, 0.0f}, {16, kRightHand, 0.25f, 0.0f, 0.0f},
};
}  // namespace

SampleHuman CreateSampleHuman(const SampleHumanOptions& options, memory::Allocator& allocator)
{
    SampleHuman sample;
    const uint32_t axesCount = kSampleHumanNodeCount - 1;
    sample.skeleton = CreateSkeleton(kSampleHumanNodeCount, axesCount, allocator);
    sample.defaultPose = CreateSkeletonPose(*sample.skeleton, allocator);
    sample.human = CreateHuman(sample.skeleton, sample.defaultPose, allocator);
    Human& human = *sample.human;
    for (uint32_t n = 0; n < kSampleHumanNodeCount; ++n)
    {
        const NodeLayout& layout = kNodes[n];
        SkeletonNode& node = sample.skeleton->nodeList[n];
        node.parentNode = layout.parent;
        sample.defaultPose->transforms[n].t = float4(layout.x, layout.y, layout.z, 0.0f);
        if (layout.bone < 0)
            continue;
        // Node 0 has no bone and was skipped above, so n - 1 runs from 0 to 16 and fills the 17
        // axes slots exactly.
        node.axesSlot = static_cast<int32_t>(n - 1);
        Axes& axes = sample.skeleton->axesList[n - 1];
        axes.limitMin = float4(-0.5f, -0.5f, -0.5f, 0.0f);
        axes.limitMax = float4(0.5f, 0.5f, 0.5f, 0.0f);
        axes.length = layout.bone == kLeftFoot || layout.bone == kRightFoot ? kSampleFootLength : 0.1f;
        human.boneToNode[layout.bone] = static_cast<int32_t>(n);
        human.boneMasses[layout.bone] = 1.0f;
    }
    if (options.hipsWithoutParent)
        sample.skeleton->nodeList[1].parentNode = -1;
    // The chest loses just its mapping: node 9 stays in the skeleton as the parent of neck and
    // arms, and its mass stays 1.
    if (!options.chest)
        human.boneToNode[kChest] = -1;
    if (!options.neck)
        human.boneToNode[kNeck] = -1;
    human.armStretchLimit = 0.05f;
    human.legStretchLimit = 0.05f;
    human.translationDoFPresent = 1;
    // The body frame of the default pose: its centre of mass, upright.
    SkeletonPose* global = CreateSkeletonPose(*sample.skeleton, allocator);
    ComputeGlobalPose(*sample.skeleton, *sample.defaultPose, *global);
    human.rootTransform = xform();
    human.rootTransform.t = ComputeCenterOfMass(human, *global);
    human.rootTransform.q = ComputeBodyRotation(human, *global);
    DestroySkeletonPose(global, allocator);
    return sample;
}

void DestroySampleHuman(SampleHuman& sample, memory::Allocator& allocator)
{
    DestroyHuman(sample.human, allocator);
    DestroySkeletonPose(sample.defaultPose, allocator);
    DestroySkeleton(sample.skeleton, allocator);
    sample = SampleHuman();
}
}  // namespace dezedaz
