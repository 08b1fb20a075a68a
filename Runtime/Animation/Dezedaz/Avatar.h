#pragma once

// The body an animator drives: the avatar constant (skeleton, bind and default poses, the
// optional human description and root-motion node), the per-animator records of its evaluation,
// and the state one node of a playable graph produces.

#include <cstdint>

#include "Runtime/Animation/Dezedaz/Human.h"
#include "Runtime/Animation/Dezedaz/Memory.h"
#include "Runtime/Animation/Dezedaz/MotionOutput.h"
#include "Runtime/Animation/Dezedaz/Skeleton.h"
#include "Runtime/Animation/Dezedaz/ValueArray.h"

namespace dezedaz
{
// The humanoid description of an avatar.
struct alignas(16) Human
{
    xform rootTransform;
    OffsetPtr<Skeleton> bodySkeleton;
    OffsetPtr<SkeletonPose> bodyDefaultPose;
    OffsetPtr<Hand> leftHandInfo;
    OffsetPtr<Hand> rightHandInfo;
    // Not read by the runtime.
    OffsetPtr<uint8_t> unreadHandle;
    uint8_t unreadBytes[24] = {};
    int32_t boneToNode[kHumanBoneCount];
    float boneMasses[kHumanBoneCount] = {};
    int32_t unreadBoneInts[kHumanBoneCount] = {};
    float bodyScale = 1.0f;
    float upperArmTwistShare = 0.0f;
    float lowerArmTwistShare = 0.0f;
    float upperLegTwistShare = 0.0f;
    float lowerLegTwistShare = 0.0f;
    float armStretchLimit = 0.0f;
    float legStretchLimit = 0.0f;
    float footSideOffset = 0.0f;
    uint8_t leftHandPresent = 0;
    uint8_t rightHandPresent = 0;
    uint8_t translationDoFPresent = 0;

    Human()
    {
        for (int32_t& node : boneToNode)
            node = -1;
    }
};

// Every bone absent (-1), body scale 1, the rest 0; the skeleton and pose stay the caller's.
Human* CreateHuman(Skeleton* bodySkeleton, SkeletonPose* bodyDefaultPose, memory::Allocator& allocator);
void DestroyHuman(Human* human, memory::Allocator& allocator);

struct alignas(16) AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> defaultPose;
    // The avatar's path-hash table: the bindings of an optimised hierarchy index transforms by it.
    // Not read by the evaluation; empty in constants built at run time.
    uint32_t pathHashCount = 0;
    OffsetPtr<uint32_t> pathHashes;
    OffsetPtr<Human> humanInfo;
    uint32_t bodyToAvatarCount = 0;
    OffsetPtr<int32_t> bodyToAvatarNode;
    uint32_t avatarToBodyCount = 0;
    OffsetPtr<int32_t> avatarToBodyNode;
    int32_t motionNodeIndex = -1;
    xform motionNodeTransform;
    OffsetPtr<Skeleton> motionChainSkeleton;
    OffsetPtr<SkeletonPose> motionChainPose;
    uint32_t motionChainToAvatarCount = 0;
    OffsetPtr<int32_t> motionChainToAvatarNode;
};

// Human: a human description whose body skeleton has at least one node.
bool IsHuman(const AvatarConstant& constant);
// A human avatar whose human drives this avatar skeleton node.
bool IsHumanBone(const AvatarConstant& constant, int32_t node);

// Per avatar skeleton node, the value slots of its translation, rotation and scale (-1: none).
struct TransformValueBinding
{
    int32_t m_PositionIndex = -1;
    int32_t m_RotationIndex = -1;
    int32_t m_ScaleIndex = -1;
};
// Writes each node's pose translation, rotation and scale into the value slots its record names.
void CopySkeletonPoseToValues(const SkeletonPose& pose, const TransformValueBinding* bindings, uint32_t count, ValueArray& values);
// The index of the first entry equal to id, or -1.
int32_t FindIndexOfID(const uint32_t* ids, uint32_t count, uint32_t id);

// The skeletons, poses and human stay the caller's; the default avatar is all null with -1.
AvatarConstant* CreateAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose, Human* human,
                                     Skeleton* motionSkeleton, int32_t motionNodeIndex, const xform& motionNodeTransform,
                                     memory::Allocator& allocator);
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);

struct AvatarInput
{
    float timeStep = 0.0f;
    int32_t matchTargetIndex = -1;
    float matchTargetTime = 1.0f;
    float unreadWeight = 1.0f;
    uint8_t holdFeet = 0;
    uint8_t skipHumanPoseOutput = 0;
    uint8_t linearVelocityBlend = 0;
    // The animator writes it before every evaluation.
    uint8_t footGoalsOn = 0;
};

struct alignas(16) AvatarMemory
{
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot;
    float m_PivotWeight = 0.5f;
    uint8_t m_FirstEval = 1;
    uint8_t m_SkeletonPoseOutputReady = 0;
};

struct alignas(16) AvatarEvalWorkspace
{
    SkeletonPose* bodyLocalPose = nullptr;
    SkeletonPose* bodyGlobalPose = nullptr;
    SkeletonPose* bodyScratchPose = nullptr;
    xform nextAvatarTransform;
    uint8_t hintsFromPose = 0;
    uint8_t bodyPassPending = 0;
    uint8_t skeletonWritePending = 0;
};

struct AvatarOutput
{
    ValueArray* genericValues = nullptr;
    ValueArrayMask* writtenMask = nullptr;
    SkeletonPose* outputPose = nullptr;
    SkeletonMatrixPose* outputMatrixPose = nullptr;
    MotionOutput* motion = nullptr;
    HumanPose* basePose = nullptr;
    HumanPose* finalPose = nullptr;
};

AvatarInput* CreateAvatarInput(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
AvatarMemory* CreateAvatarMemory(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);
AvatarEvalWorkspace* CreateAvatarEvalWorkspace(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarEvalWorkspace(AvatarEvalWorkspace* workspace, memory::Allocator& allocator);
AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, bool wantTransformPose, bool wantMotion, memory::Allocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);

// What one node of a playable graph produces.
struct AnimationNodeState
{
    ValueArray* genericValues = nullptr;
    ValueArrayMask* writtenMask = nullptr;
    MotionOutput* motion = nullptr;
    HumanPose* finalPose = nullptr;
    HumanPose* extraPose = nullptr;
};

// Bit 0 of motionFlags: root motion; bit 0 of noExtraPose: no second human pose.
AnimationNodeState* CreateAnimationNodeState(const ValueArrayConstant* constant, uint32_t motionFlags, bool human, uint32_t noExtraPose,
                                             memory::Allocator& allocator);
void DestroyAnimationNodeState(AnimationNodeState* state, memory::Allocator& allocator);
void CopyAnimationNodeState(const AnimationNodeState& source, AnimationNodeState& destination, uint32_t motionFlags, bool human,
                            const HumanPoseMask& mask);
}  // namespace dezedaz
