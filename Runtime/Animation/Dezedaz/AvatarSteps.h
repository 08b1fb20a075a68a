#pragma once

// The avatar's steps after a graph evaluation: the feet pivot, root-motion integration, the hand
// -off of the human pose to retargeting and IK, the IK step and the write into the avatar
// skeleton's pose; and the helpers that move clip curves and transforms in and out of values.

#include <cstdint>

#include "Runtime/Animation/Dezedaz/Avatar.h"
#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/Animation/Dezedaz/Controller.h"

namespace dezedaz
{
void PivotStep(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory, AvatarEvalWorkspace& workspace, AvatarOutput& output);
void IntegrateRootMotion(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                         AvatarEvalWorkspace& workspace);
void HumanPoseHandOff(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                      AvatarEvalWorkspace& workspace, bool useBasePose);
void IKStep(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory, AvatarEvalWorkspace& workspace,
            bool hintsFromPose);
void HumanToSkeletonOutput(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                           AvatarEvalWorkspace& workspace);

// Euler angles in degrees to a rotation for an order of application 0..5 (0: X, then Y, then Z).
float4 EulerToQuaternion(const float4& degrees, int order);

// Per destination value the curve feeding it through the entry's maps (-1 none); values without
// a curve take the default and the mask byte defaultMaskValue, the others mask byte 1. curveCount
// bounds every curve read; an object reference index beyond referenceCount reads 0.
void ClipCurvesToValues(const ValueArray& defaults, const ControllerClipEntry& map, const float* curveValues, uint32_t curveCount,
                        uint32_t referenceCount, int32_t stride, ValueArray& destination, ValueArrayMask& destinationMask, uint8_t defaultMaskValue);
// Start, stop and reference values of every masked value's curves.
void ClipDeltaToValues(const ClipMuscleConstant& muscle, const ControllerClipEntry& map, const ValueArrayMask& mask, ValueArray& start,
                       ValueArray& stop, ValueArray& reference);
void ChainValuesToPose(const Skeleton& chain, const SkeletonPose& defaultPose, const ValueArray& values, const TransformValueBinding* bindings,
                       const int32_t* chainToAvatar, SkeletonPose& destination, int32_t node, int32_t stopNode);
void PoseToChainValues(const Skeleton& chain, const SkeletonPose& pose, const TransformValueBinding* bindings, const int32_t* chainToAvatar,
                       ValueArray& values, int32_t node, int32_t stopNode);
void PoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const TransformValueBinding* bindings, ValueArray& values);
}  // namespace dezedaz
