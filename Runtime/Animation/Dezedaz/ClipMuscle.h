#pragma once

// What a clip's muscle data answers at run time: a normalised playback time as clip time, the
// motion, root and goal transforms its curves give at a time or at the clip's start and stop,
// the root motion between two times, and the human pose its per-curve values describe.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/Animation/Dezedaz/ClipSampling.h"
#include "Runtime/Animation/Dezedaz/Human.h"
#include "Runtime/Animation/Dezedaz/MotionOutput.h"

namespace dezedaz
{
// Attribute positions of the motion, root and goal transforms (seven curves each).
constexpr int kMotionXIndex = 0;
constexpr int kRootXIndex = 7;
constexpr int kGoalXIndex = 14;
constexpr int kMuscleDoFIndex = 42;
constexpr int kLeftHandDoFIndex = 94;
constexpr int kRightHandDoFIndex = 114;
constexpr int kTDoFIndex = 134;

// One evaluation of a clip by a clip playable.
struct ClipEvalInput
{
    float m_Time = 0.0f;
    float m_PreviousTime = 0.0f;
    // 0 motion, 1 body root, 2 left foot, 3 right foot, 4 left hand, 5 right hand.
    int32_t m_TargetIndex = 0;
    float m_TargetTime = 1.0f;
    float m_Speed = 1.0f;
    bool m_Mirror = false;
    float m_CycleOffset = 0.0f;
};

struct ClipTime
{
    float time = 0.0f;
    float duration = 0.0f;
};

// negative: the current normalised time is below 0 (for both the current and the previous time).
// Inline: every clip playable asks once or twice a frame.
inline ClipTime ComputeClipTime(bool loop, float& normalisedOut, float& wholeOut, bool negative, float normalisedTime, float startTime,
                                float stopTime, float cycleOffset, float speed)
{
    // modf's parts (signs of zero, infinities and NaN alike) without the library call.
    const float x = normalisedTime + cycleOffset;
    float whole = x;
    float fraction = std::isnan(x) ? x : std::copysign(0.0f, x);
    if (std::fabs(x) < 8388608.0f)
    {
        whole = std::trunc(x);
        fraction = std::copysign(x - whole, x);
    }
    wholeOut = whole;
    float n;
    if (!loop)
        n = std::clamp(normalisedTime, 0.0f, 1.0f);
    else
        n = negative ? fraction + 1.0f : fraction;
    if (std::signbit(speed))
        n = 1.0f - n;
    normalisedOut = n;
    return ClipTime{startTime + (stopTime - startTime) * n, stopTime - startTime};
}

// Streamed + dense + constant curves; 0 without curves.
uint32_t ClipCurveCount(const ClipMuscleConstant& muscle);
// The curve an attribute position names, or -1: entries at or beyond the clip's curves count as
// unbound.
int32_t ClipCurveIndex(const ClipMuscleConstant& muscle, int position);

xform SampleMotionX(const ClipMuscleConstant& muscle, ClipMemory& memory, float time);
xform SampleRootX(const ClipMuscleConstant& muscle, ClipMemory& memory, float time);
xform SampleGoalX(const ClipMuscleConstant& muscle, ClipMemory& memory, int goal, float time);
xform MotionStartX(const ClipMuscleConstant& muscle);
xform MotionStopX(const ClipMuscleConstant& muscle);
xform RootStartX(const ClipMuscleConstant& muscle);
xform RootStopX(const ClipMuscleConstant& muscle);
bool HasMotionCurves(const ClipMuscleConstant& muscle);
bool HasRootCurves(const ClipMuscleConstant& muscle);

// At the clip time of the input's previous time: the motion, root and both feet transforms into
// the output's previous-time fields.
void SampleHumanMotionTransforms(const ClipMuscleConstant& muscle, const ClipEvalInput& input, MotionOutput& output, ClipMemory& memory);
// values: one per curve (valueCount of them); curves beyond read as missing.
void HumanPoseFromCurveValues(const ClipMuscleConstant& muscle, const float* values, uint32_t valueCount, HumanPose& pose);
void HumanPoseFromDeltaStart(const ClipMuscleConstant& muscle, const ValueDelta* deltas, uint32_t deltaCount, HumanPose& pose);

// The motion (or, without motion curves, root) transform's movement between the input's previous
// and current times, across loop seams, as velocities over the step.
void EvaluateClipRootMotion(const ClipMuscleConstant& muscle, const ClipEvalInput& input, MotionOutput& output, ClipMemory& memory);
xform LoopCrossingDelta(const xform& current, const xform& previous, const xform& cycleStart, const xform& cycleEnd, int32_t crossings);
xform RepeatCycleTransform(const xform& cycle, int32_t count);

// The transform operations root motion is built from, shared with the human clip evaluation.
namespace rootmotion
{
// The motion from p to c, and b followed by d; scales ignored.
xform Delta(const xform& p, const xform& c);
xform Compose(const xform& b, const xform& d);
float4 Yaw(const float4& q);
// The clip's root settings (orientation offset, level, kept originals, loop-blend flags) on the
// start, stop, previous and current transforms.
void AdjustRootTransforms(const ClipMuscleConstant& muscle, xform& s, xform& e, xform& p, xform& c);
int32_t CrossingCount(float wholeDifference);
}  // namespace rootmotion
}  // namespace dezedaz
