#pragma once

// A node's root motion: the step's duration, velocities, the sampled motion transforms and, for
// human clips, the root, feet and match target; blended by mixers and layers and turned between
// velocities and per-step deltas.

#include "Runtime/Animation/Dezedaz/Human.h"
#include "Runtime/Animation/Dezedaz/Memory.h"

namespace dezedaz
{
struct alignas(16) MotionOutput
{
    float m_DeltaTime = 0.0f;
    float4 m_Velocity;
    // Axis times angle per second, w 0.
    float4 m_AngularVelocity;
    // Human clips: the motion curves at the previous time.
    xform m_PrevMotionX;
    xform m_MotionX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    // Human clips: the body root, the feet goals at the previous time, the match target.
    xform m_PrevRootX;
    xform m_PrevLeftFootX;
    xform m_PrevRightFootX;
    xform m_TargetX;
    float m_GravityWeight = 0.0f;
    float m_PivotWeightFactor = 0.0f;
    // Left foot linear and angular, right foot linear and angular; combined by maximum.
    float m_Speeds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

MotionOutput* CreateMotionOutput(memory::Allocator& allocator);
void DestroyMotionOutput(MotionOutput* output, memory::Allocator& allocator);

void ResetMotionOutput(MotionOutput& out);
// The accumulator's start: zero velocities, zero rotations, unit scales.
void ClearMotionOutputForBlend(MotionOutput& out);
void CopyMotionOutput(MotionOutput& dst, const MotionOutput& src, bool rootMotion, bool human, const HumanPoseMask& mask);
void AccumulateMotionOutput(MotionOutput& dst, const MotionOutput& src, bool rootMotion, bool human, const HumanPoseMask& mask, float weight);
void FinishMotionOutputBlend(MotionOutput& dst, bool rootMotion, bool human, const HumanPoseMask& mask, float& weightSum);
// dst moves towards src by weight; a weight of 1 or more copies.
void BlendMotionOutput(MotionOutput& dst, const MotionOutput& src, bool rootMotion, bool human, const HumanPoseMask& mask, float weight);

float4 DeltaPositionFromVelocity(const MotionOutput& out);
float4 DeltaRotationFromAngularVelocity(const MotionOutput& out);
xform DeltaTransformFromVelocities(const MotionOutput& out);
void SetVelocityFromDelta(MotionOutput& out, const float4& deltaPosition);
void AngularVelocityFromDelta(MotionOutput& out, const float4& deltaRotation);
void SetVelocitiesFromDelta(MotionOutput& out, const xform& delta);
}  // namespace dezedaz
