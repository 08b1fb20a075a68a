#pragma once

// A human bone's local rotation as up to three normalised muscle values and back, through the
// bone's joint frame and limits, and the runtime's fast trigonometry that decides the numbers.

#include "Runtime/Animation/Dezedaz/Memory.h"
#include "Runtime/Animation/Dezedaz/Skeleton.h"

namespace dezedaz
{
namespace muscle
{
// The angle brought into [-pi, pi] by whole turns; angles inside are unchanged.
float WrapAngle(float a);
// The runtime's polynomial sine and cosine of an angle in radians.
float PolySin(float h);
float PolyCos(float h);
// Angle to muscle value and back through the limits; a limit of 0 pins the component.
float4 Project(const float4& angles, const float4& limitMin, const float4& limitMax);
float4 Unproject(const float4& muscles, const float4& limitMin, const float4& limitMax);
}  // namespace muscle

// The node's joint frame, or null when the node has none.
const Axes* NodeAxes(const Skeleton& skeleton, int32_t node);

// Writes the node's local rotation; its translation and scale stay.
void SetBoneRotationFromMuscles(const Skeleton& skeleton, SkeletonPose& pose, const float4& muscles, int32_t node);
float4 GetBoneMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);
// The rotation from muscles alone (what SetBoneRotationFromMuscles stores) and back.
float4 RotationFromMuscles(const Axes* axes, const float4& muscles);
float4 MusclesFromRotation(const Axes* axes, const float4& q);
// Turns rotation so that its bone axis points along reference's; opposite axes leave it.
float4 AlignBoneAxis(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node);
// v's direction (w 0); a zero vector stays zero.
float4 SafeNormalize3(const float4& v);
// The shortest rotation from a to b; opposite vectors (or a zero one) give the identity.
float4 ShortestRotation(const float4& a, const float4& b);
}  // namespace dezedaz
