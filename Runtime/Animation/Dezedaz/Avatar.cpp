/*
 * Creates, destroys and copies the avatar records used in evaluation, and builds the index maps
 * between the body, motion chain and avatar skeletons. IsHuman decides the shape of most records:
 * human avatars get body maps, body poses and human poses, while others may get a motion chain
 * map. CreateAvatarConstant comes first, since the workspace and output are sized from its result.
 * A record must go back to its matching destroy function with the allocator that made it.
 */
#include "Runtime/Animation/Dezedaz/Avatar.h"

#include <algorithm>
#include <new>

#include "Runtime/Animation/Dezedaz/Records.h"

namespace dezedaz
{
using namespace records;

namespace
{
bool HasNodes(const Skeleton* skeleton)
{
    return skeleton != nullptr && skeleton->nodeCount > 0;
}

// The avatar node with the same id as each node of `from`, -1 for none.
void MapByIds(int32_t* map, const Skeleton& from, const Skeleton* avatar)
{
    for (uint32_t i = 0; i < from.nodeCount; ++i)
        map[i] = avatar != nullptr ? FindSkeletonNode(*avatar, from.nodeHashes[i]) : -1;
}

}  // namespace

// Stores the two pointers without copying what they refer to. DestroyHuman frees only the Human
// itself, so the skeleton and pose have to be released by their owner.
Human* CreateHuman(Skeleton* bodySkeleton, SkeletonPose* bodyDefaultPose, memory::Allocator& allocator)
{
    Human* human = New<Human>(allocator);
    human->bodySkeleton.Set(bodySkeleton);
    human->bodyDefaultPose.Set(bodyDefaultPose);
    return human;
}

void DestroyHuman(Human* human, memory::Allocator& allocator)
{
    if (human != nullptr)
        allocator.Deallocate(human);
}

// A Human whose body skeleton is missing or has no nodes does not count as human.
bool IsHuman(const AvatarConstant& constant)
{
    const Human* human = constant.humanInfo.Get();
    return human != nullptr && HasNodes(human->bodySkeleton.Get());
}

bool IsHumanBone(const AvatarConstant& constant, int32_t node)
{
    // The range is checked before the map is read. In the map -1 stands for an avatar node with no
    // body node, so such a node is not a human bone.
    return IsHuman(constant) && node >= 0 && static_cast<uint32_t>(node) < constant.avatarToBodyCount && !constant.avatarToBodyNode.IsNull() &&
           constant.avatarToBodyNode.Get()[node] != -1;
}

void CopySkeletonPoseToValues(const SkeletonPose& pose, const TransformValueBinding* bindings, uint32_t count, ValueArray& values)
{
    const xform* nodes = pose.transforms.IsNull() ? nullptr : pose.transforms.Get();
    // Stops at the shorter side: 10 bindings and a pose of 8 nodes copy 8 nodes.
    const uint32_t n = std::min(count, pose.nodeCount);
    const auto store = [](float4* group, uint32_t groupCount, int32_t slot, const float4& value) {
        // A negative slot means that this part of the transform has no value. It is skipped, as is
        // a slot past the end of the group, and the array keeps what it had.
        if (slot >= 0 && static_cast<uint32_t>(slot) < groupCount)
            group[slot] = value;
    };
    for (uint32_t i = 0; i < n; ++i)
    {
        store(values.m_PositionValues.Get(), values.m_PositionCount, bindings[i].m_PositionIndex, nodes[i].t);
        store(values.m_QuaternionValues.Get(), values.m_QuaternionCount, bindings[i].m_RotationIndex, nodes[i].q);
        store(values.m_ScaleValues.Get(), values.m_ScaleCount, bindings[i].m_ScaleIndex, nodes[i].s);
    }
}

// Linear search that returns the first match, so with duplicate ids the lowest index wins. A count
// of 0 gives -1 without reading ids.
int32_t FindIndexOfID(const uint32_t* ids, uint32_t count, uint32_t id)
{
    for (uint32_t i = 0; i < count; ++i)
        if (ids[i] == id)
            return static_cast<int32_t>(i);
    return -1;
}

// Takes over the given pointers as they are and allocates only the constant and its index maps.
AvatarConstant* CreateAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose, Human* human,
                                     Skeleton* motionSkeleton, int32_t motionNodeIndex, const xform& motionNodeTransform,
                                     memory::Allocator& allocator)
{
    AvatarConstant* constant = New<AvatarConstant>(allocator);
    constant->m_AvatarSkeleton.Set(skeleton);
    constant->m_AvatarSkeletonPose.Set(skeletonPose);
    constant->defaultPose.Set(defaultPose);
    constant->humanInfo.Set(human);
    constant->motionChainSkeleton.Set(motionSkeleton);
    constant->motionNodeIndex = motionNodeIndex;
    constant->motionNodeTransform = motionNodeTransform;
    // IsHuman reads humanInfo from the constant, so this test must come after the pointers have
    // been set.
    if (IsHuman(*constant))
    {
        const Skeleton& body = *human->bodySkeleton;
        constant->bodyToAvatarCount = body.nodeCount;
        int32_t* bodyToAvatar = NewArray<int32_t>(body.nodeCount, allocator, 0);
        MapByIds(bodyToAvatar, body, skeleton);
        constant->bodyToAvatarNode.Set(bodyToAvatar);
        const uint32_t avatarCount = skeleton != nullptr ? skeleton->nodeCount : 0;
        if (avatarCount > 0)
        {
            // Starting from -1 marks avatar nodes that no body node maps to. The loop then inverts
            // the first map: if body node 1 maps to avatar node 4, avatarToBody[4] becomes 1, and
            // body nodes without a counterpart are passed over.
            int32_t* avatarToBody = NewArray<int32_t>(avatarCount, allocator, -1);
            for (uint32_t i = 0; i < body.nodeCount; ++i)
                if (bodyToAvatar[i] != -1)
                    avatarToBody[bodyToAvatar[i]] = static_cast<int32_t>(i);
            constant->avatarToBodyCount = avatarCount;
            constant->avatarToBodyNode.Set(avatarToBody);
        }
    }
    else if (motionNodeIndex != -1 && HasNodes(motionSkeleton))
    {
        // The motion chain map is made only for an avatar that is not human, has a motion node and
        // has a non-empty motion skeleton.
        constant->motionChainToAvatarCount = motionSkeleton->nodeCount;
        int32_t* chainToAvatar = NewArray<int32_t>(motionSkeleton->nodeCount, allocator, 0);
        MapByIds(chainToAvatar, *motionSkeleton, skeleton);
        constant->motionChainToAvatarNode.Set(chainToAvatar);
    }
    return constant;
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The maps are freed before the constant because their pointers are stored in it. Skeletons,
    // poses and the Human are left alone, as they were passed in from outside.
    DeallocateIfSet(constant->bodyToAvatarNode, allocator);
    DeallocateIfSet(constant->avatarToBodyNode, allocator);
    DeallocateIfSet(constant->motionChainToAvatarNode, allocator);
    allocator.Deallocate(constant);
}

AvatarInput* CreateAvatarInput(const AvatarConstant&, memory::Allocator& allocator)
{
    return New<AvatarInput>(allocator);
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    if (input != nullptr)
        allocator.Deallocate(input);
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant&, memory::Allocator& allocator)
{
    return New<AvatarMemory>(allocator);
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator)
{
    if (memory != nullptr)
        allocator.Deallocate(memory);
}

AvatarEvalWorkspace* CreateAvatarEvalWorkspace(const AvatarConstant& constant, memory::Allocator& allocator)
{
    AvatarEvalWorkspace* workspace = New<AvatarEvalWorkspace>(allocator);
    // All three poses have the size of the body skeleton, not the avatar skeleton. For other
    // avatars the workspace is returned without them.
    if (IsHuman(constant) && !constant.m_AvatarSkeleton.IsNull())
    {
        const Skeleton& body = *constant.humanInfo->bodySkeleton;
        workspace->bodyLocalPose = CreateSkeletonPose(body, allocator);
        workspace->bodyGlobalPose = CreateSkeletonPose(body, allocator);
        workspace->bodyScratchPose = CreateSkeletonPose(body, allocator);
    }
    return workspace;
}

void DestroyAvatarEvalWorkspace(AvatarEvalWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    DestroySkeletonPose(workspace->bodyLocalPose, allocator);
    DestroySkeletonPose(workspace->bodyGlobalPose, allocator);
    DestroySkeletonPose(workspace->bodyScratchPose, allocator);
    allocator.Deallocate(workspace);
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, bool wantTransformPose, bool wantMotion, memory::Allocator& allocator)
{
    AvatarOutput* output = New<AvatarOutput>(allocator);
    const Skeleton* skeleton = constant.m_AvatarSkeleton.Get();
    const bool human = IsHuman(constant);
    // At most one of the two output poses is made. The matrix form needs only a skeleton with
    // nodes; the transform form also needs humanInfo, so asking for it without humanInfo yields
    // neither.
    if (!wantTransformPose)
    {
        if (HasNodes(skeleton))
            output->outputMatrixPose = CreateSkeletonMatrixPose(*skeleton, allocator);
    }
    else if (!constant.humanInfo.IsNull() && HasNodes(skeleton))
    {
        output->outputPose = CreateSkeletonPose(*skeleton, allocator);
    }
    // Any one of the three conditions is enough for a motion output, so a caller can ask for it on
    // an avatar with no motion node.
    if (human || constant.motionNodeIndex != -1 || wantMotion)
        output->motion = CreateMotionOutput(allocator);
    if (human)
    {
        output->basePose = CreateHumanPose(allocator);
        output->finalPose = CreateHumanPose(allocator);
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    // CreateAvatarOutput does not make the values or the mask. Whoever attaches them hands them
    // over, and they must come from this allocator.
    DestroyValueArray(output->genericValues, allocator);
    DestroyValueArrayMask(output->writtenMask, allocator);
    DestroySkeletonPose(output->outputPose, allocator);
    DestroySkeletonPose(output->outputMatrixPose, allocator);
    // Parts that were never made are null; the allocator ignores them.
    allocator.Deallocate(output->motion);
    allocator.Deallocate(output->finalPose);
    allocator.Deallocate(output->basePose);
    allocator.Deallocate(output);
}

AnimationNodeState* CreateAnimationNodeState(const ValueArrayConstant* constant, uint32_t motionFlags, bool human, uint32_t noExtraPose,
                                             memory::Allocator& allocator)
{
    AnimationNodeState* state = New<AnimationNodeState>(allocator);
    state->genericValues = CreateValueArray(constant, allocator);
    state->writtenMask = CreateValueArrayMask(constant, allocator);
    // Only bit 0 of motionFlags counts here, and a human state gets a motion output whatever the
    // flags are.
    if ((motionFlags & 1u) != 0 || human)
        state->motion = CreateMotionOutput(allocator);
    if (human)
    {
        state->finalPose = CreateHumanPose(allocator);
        // The flag is inverted and only its lowest bit is read: 0 creates the extra pose, 1 leaves
        // it out, and 2 creates it again.
        if ((noExtraPose & 1u) == 0)
            state->extraPose = CreateHumanPose(allocator);
    }
    return state;
}

void DestroyAnimationNodeState(AnimationNodeState* state, memory::Allocator& allocator)
{
    if (state == nullptr)
        return;
    // Arrays and masks have destroy functions of their own, while motion and poses are single
    // blocks that go straight to the allocator.
    DestroyValueArray(state->genericValues, allocator);
    DestroyValueArrayMask(state->writtenMask, allocator);
    allocator.Deallocate(state->motion);
    allocator.Deallocate(state->finalPose);
    allocator.Deallocate(state->extraPose);
    allocator.Deallocate(state);
}

// Copies only the parts that both states have; a part missing on either side leaves the
// destination as it was. The mask limits motion and human poses, not the generic values or their
// written mask.
void CopyAnimationNodeState(const AnimationNodeState& source, AnimationNodeState& destination, uint32_t motionFlags, bool human,
                            const HumanPoseMask& mask)
{
    // CopyValueArray takes the source first, while the other copy functions used here take the
    // destination first, so the arguments cannot be swapped to match.
    if (source.genericValues != nullptr && destination.genericValues != nullptr)
        CopyValueArray(*source.genericValues, *destination.genericValues);
    if (source.writtenMask != nullptr && destination.writtenMask != nullptr)
        CopyValueArrayMask(*destination.writtenMask, *source.writtenMask);
    if (source.motion != nullptr && destination.motion != nullptr)
        CopyMotionOutput(*destination.motion, *source.motion, (motionFlags & 1u) != 0, human, mask);
    if (!human)
        return;
    if (source.finalPose != nullptr && destination.finalPose != nullptr)
        CopyHumanPoseMasked(*destination.finalPose, *source.finalPose, mask);
    if (source.extraPose != nullptr && destination.extraPose != nullptr)
        CopyHumanPoseMasked(*destination.extraPose, *source.extraPose, mask);
}
}  // namespace dezedaz
