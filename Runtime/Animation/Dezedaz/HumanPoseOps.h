#pragma once

// Operations on human poses: the fixed bone-to-muscle table, resets, masks, arithmetic (add,
// difference, scale, mirror), weighted blends and the two kinds of layer, and the finger bones
// a hand pose drives.

#include <cstdint>

#include "Runtime/Animation/Dezedaz/Human.h"
#include "Runtime/Animation/Dezedaz/Skeleton.h"

namespace dezedaz
{
const char* PhalangeName(int index);

// The muscle of slot 0, 1 or 2 of a human bone, -1 for none. Slot 2 feeds x, slot 1 y, slot 0 z.
int32_t HumanBoneMuscle(int bone, int slot);
// Bit b set when bone b has a muscle in slot 2 (resp. slot 1).
uint32_t HumanBoneSlot2Mask();
uint32_t HumanBoneSlot1Mask();

void ResetHandPose(HandPose& pose);
// Root, goal transforms, muscles, finger values and offsets back to neutral; weights, hints,
// look-at and the other hand fields stay.
void ResetHumanPose(HumanPose& pose);
// An accumulator: zero rotations (not rotations until the blend is finished), unit scales.
void ClearHumanPoseForBlend(HumanPose& pose);
void ApplyHumanPoseMask(HumanPose& pose, const HumanPoseMask& mask);

// result may be one of the inputs.
void AddHumanPoses(HumanPose& result, const HumanPose& a, const HumanPose& b);
void SubtractHumanPoses(HumanPose& result, const HumanPose& a, const HumanPose& b);
void ScaleHumanPose(HumanPose& result, const HumanPose& source, float w);
void MirrorHumanPose(HumanPose& pose);
void AccumulateHumanPose(HumanPose& accumulator, const HumanPose& pose, float w);
// The weight the inputs leave uncovered goes to the identity rotation.
void FinishHumanPoseBlend(HumanPose& accumulator, float weightSum);
void BlendHumanPoseOverride(HumanPose& base, const HumanPose& layer, const HumanPoseMask& mask, float w);
void BlendHumanPoseAdditive(HumanPose& base, const HumanPose& layer, const HumanPoseMask& mask, float w);

// The local rotations of the hand's finger bones from the 20 finger values.
void HandPoseToSkeletonPose(const Hand& hand, const Skeleton& skeleton, const HandPose& handPose, SkeletonPose& pose);
}  // namespace dezedaz
