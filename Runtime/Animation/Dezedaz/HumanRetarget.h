#pragma once

// Retargeting a human pose onto the avatar's human skeleton, the body measures it needs, the
// twist correction of the limbs and the IK pass over goals and look-at.

#include "Runtime/Animation/Dezedaz/Avatar.h"
#include "Runtime/Animation/Dezedaz/Human.h"
#include "Runtime/Animation/Dezedaz/Skeleton.h"

namespace dezedaz
{
// Human bone indices.
enum HumanBoneIndex
{
    kHips = 0, kLeftUpperLeg = 1, kRightUpperLeg = 2, kLeftLowerLeg = 3, kRightLowerLeg = 4, kLeftFoot = 5, kRightFoot = 6, kSpine = 7,
    kChest = 8, kNeck = 9, kHead = 10, kLeftShoulder = 11, kRightShoulder = 12, kLeftUpperArm = 13, kRightUpperArm = 14,
    kLeftLowerArm = 15, kRightLowerArm = 16, kLeftHand = 17, kRightHand = 18, kLeftToes = 19, kRightToes = 20, kLeftEye = 21,
    kRightEye = 22, kJaw = 23,
};

int32_t HumanBoneNode(const Human& human, int bone);

float4 BoneFrameRotation(const Human& human, int32_t node, const float4& rotation);
float4 BoneRotationFromFrame(const Human& human, int32_t node, const float4& frame);
float4 BodyPartCenter(const Human& human, const SkeletonPose& globalPose, int bone);
// Weighted by bone mass; with no mass at all, the plain mean of the present bones' centres.
float4 ComputeCenterOfMass(const Human& human, const SkeletonPose& globalPose);
float4 ComputeBodyRotation(const Human& human, const SkeletonPose& globalPose);
void ApplyMissingBoneMuscles(const Human& human, HumanPose& pose);
void SetBoneRotationFromPoseMuscles(const Human& human, const HumanPose& pose, SkeletonPose& localPose, int bone);
void SetAllBoneRotations(const Human& human, const HumanPose& pose, SkeletonPose& localPose);
// A degree whose measuring bone's node has no parent is skipped.
void ApplyTranslationDoF(const Human& human, const HumanPose& pose, SkeletonPose& localPose, SkeletonPose& globalPose);
void HumanPoseToSkeletonPose(const Human& human, const HumanPose& pose, const HumanPose* otherPose, const xform& avatarX, HumanPose& work,
                             SkeletonPose& localPose, SkeletonPose& globalPose);

// Twist moved between a limb bone and its child; the child keeps its orientation.
void CorrectLimbTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& workPose, int bone, int child);
void CorrectLimbTwists(const Human& human, SkeletonPose& localPose, SkeletonPose& workPose);
// False when it stopped early (twist below the threshold, or growing).
bool TransferEndTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& workPose, int lower, int end, int passes, float thresholdDegrees);

float4 GoalRotationOffset(int goal);
float4 DefaultGoalHintPosition(const Human& human, const SkeletonPose& globalPose, int goal);
float4 LookAtRotation(const float4& bonePosition, const float4& lookFrom, const float4& frame, const float4& axis, const float4& target, float weight);
void StretchLimb(const Skeleton& skeleton, int32_t upper, int32_t lower, int32_t end, const float4& target, float stretch, SkeletonPose& localPose,
                 SkeletonPose& globalPose);
void SolveLimb(float weight, const Skeleton& skeleton, int32_t upper, int32_t lower, int32_t end, const float4& goal, SkeletonPose& localPose,
               SkeletonPose& globalPose);
void SolveLimbHint(float weight, float tolerance, const Skeleton& skeleton, int32_t upper, int32_t lower, int32_t end, const float4& hint,
                   SkeletonPose& localPose, SkeletonPose& globalPose);
void SetEndBoneRotation(const Human& human, const float4& rotation, int goal, SkeletonPose& localPose, SkeletonPose& globalPose, SkeletonPose& scratchPose);
void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& localPose, SkeletonPose& globalPose, SkeletonPose& scratchPose);

namespace ikmath
{
// The runtime's arcsine, and the power (1 - w)^4 through its log2 and exp2 polynomials.
float FastAsin(float x);
float FastAcos(float x);
float FastPow(float x, float e);
}  // namespace ikmath
}  // namespace dezedaz
