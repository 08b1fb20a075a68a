/*
 * Builds transforms and human poses from the positions in a clip's index array. Each value takes
 * the same route: position, then ClipCurveIndex, then a read callback that fetches the curve's
 * value. The callback is what differs: it samples the clip at a time, takes a stored start or stop
 * value, or looks into an array from the caller. Sampling moves the shared ClipMemory, while the
 * start and stop functions leave it alone.
 */
#include "Runtime/Animation/Dezedaz/ClipMuscle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Dezedaz/XformMath.h"

namespace dezedaz
{
using namespace math;

namespace
{
// Seven consecutive positions (t.x, t.y, t.z, q.x, q.y, q.z, q.w) as a transform; a missing
// component is 0, a missing q.w 1. read(curve, value) answers whether the curve has a value.
template<class Read>
void AssembleTQ(const ClipMuscleConstant& muscle, int first, float4& t, float4& q, Read read)
{
    float v[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    for (int k = 0; k < 7; ++k)
    {
        const int32_t curve = ClipCurveIndex(muscle, first + k);
        if (curve != -1)
        {
            float value;
            if (read(static_cast<uint32_t>(curve), value))
                v[k] = value;
        }
    }
    t = float4(v[0], v[1], v[2], 0.0f);
    // The components come from separate curves and may mix with defaults, so their length need not
    // be 1. With q.x alone bound and reading 1, (1, 0, 0, 1) becomes about (0.707, 0, 0, 0.707).
    q = QuatNormalize(float4(v[3], v[4], v[5], v[6]));
}

// Fills translation and rotation; the scale stays as xform's default construction leaves it.
template<class Read>
xform AssembleX(const ClipMuscleConstant& muscle, int first, Read read)
{
    xform x;
    AssembleTQ(muscle, first, x.t, x.q, read);
    return x;
}

// Captures by reference, so the reader must not outlive muscle or memory. It follows m_Clip
// without a test: with no clip ClipCurveIndex gives -1 for every position, and the reader is not
// called.
auto SampledCurve(const ClipMuscleConstant& muscle, ClipMemory& memory, float time)
{
    return [&muscle, &memory, time](uint32_t curve, float& value) {
        value = EvaluateClipCurve(*muscle.m_Clip, time, memory, curve);
        return true;
    };
}

// The delta array may be shorter than the clip's curve list; a curve past its end counts as
// missing, and the caller's default stands.
auto DeltaValue(const ValueDelta* deltas, uint32_t count, bool stop)
{
    return [deltas, count, stop](uint32_t curve, float& value) {
        if (curve >= count)
            return false;
        value = stop ? deltas[curve].m_Stop : deltas[curve].m_Start;
        return true;
    };
}

// One bound component is enough, so a clip that only turns still counts as having the transform.
bool HasCurvesAt(const ClipMuscleConstant& muscle, int first)
{
    for (int k = 0; k < 7; ++k)
        if (ClipCurveIndex(muscle, first + k) != -1)
            return true;
    return false;
}

// Overwrites the root, the goals' translation and rotation, and the muscle, finger and translation
// values. Look-at data and the other hand fields keep what the caller had in pose.
template<class Read>
void HumanPoseFrom(const ClipMuscleConstant& muscle, HumanPose& pose, Read read)
{
    const auto valueAt = [&](int position) {
        const int32_t curve = ClipCurveIndex(muscle, position);
        float value = 0.0f;
        if (curve != -1 && !read(static_cast<uint32_t>(curve), value))
            value = 0.0f;
        return value;
    };
    pose.m_RootX = AssembleX(muscle, kRootXIndex, read);
    for (int g = 0; g < kHumanGoalCount; ++g)
        AssembleTQ(muscle, kGoalXIndex + 7 * g, pose.m_GoalArray[g].m_X.t, pose.m_GoalArray[g].m_X.q, read);
    for (int j = 0; j < kHumanMuscleCount; ++j)
        pose.m_DoFArray[j] = valueAt(kMuscleDoFIndex + j);
    for (int k = 0; k < kHandDoFCount; ++k)
    {
        pose.m_LeftHandPose.m_DoFArray[k] = valueAt(kLeftHandDoFIndex + k);
        pose.m_RightHandPose.m_DoFArray[k] = valueAt(kRightHandDoFIndex + k);
    }
    // Three positions per entry: entry 2 reads 140, 141 and 142.
    for (int m = 0; m < kHumanTDoFCount; ++m)
        pose.m_TDoFArray[m] = float4(valueAt(kTDoFIndex + 3 * m), valueAt(kTDoFIndex + 3 * m + 1), valueAt(kTDoFIndex + 3 * m + 2), 0.0f);
}
}  // namespace

// Sums in 64 bits so that large counts cannot wrap, then caps at INT32_MAX so that every valid
// curve number fits the signed result of ClipCurveIndex.
uint32_t ClipCurveCount(const ClipMuscleConstant& muscle)
{
    const Clip* clip = muscle.m_Clip.Get();
    if (clip == nullptr)
        return 0;
    const uint64_t count = uint64_t(StreamedCurveCount(*clip)) + DenseCurveCount(*clip) + ConstantCurveCount(*clip);
    return static_cast<uint32_t>(std::min<uint64_t>(count, INT32_MAX));
}

// position is not checked and must lie in 0..154. An entry of 20 in a clip with 18 curves gives
// -1, as does any entry when there is no clip.
int32_t ClipCurveIndex(const ClipMuscleConstant& muscle, int position)
{
    const int32_t curve = muscle.m_IndexArray[position];
    if (curve < 0 || static_cast<uint32_t>(curve) >= ClipCurveCount(muscle))
        return -1;
    return curve;
}

xform SampleMotionX(const ClipMuscleConstant& muscle, ClipMemory& memory, float time)
{
    return AssembleX(muscle, kMotionXIndex, SampledCurve(muscle, memory, time));
}

xform SampleRootX(const ClipMuscleConstant& muscle, ClipMemory& memory, float time)
{
    return AssembleX(muscle, kRootXIndex, SampledCurve(muscle, memory, time));
}

// Goals are seven positions apart: goal 1, the right foot, reads 21 to 27.
xform SampleGoalX(const ClipMuscleConstant& muscle, ClipMemory& memory, int goal, float time)
{
    return AssembleX(muscle, kGoalXIndex + 7 * goal, SampledCurve(muscle, memory, time));
}

// Uses the stored start values, so it needs no ClipMemory and does not disturb a playback in
// progress.
xform MotionStartX(const ClipMuscleConstant& muscle)
{
    return AssembleX(muscle, kMotionXIndex, DeltaValue(muscle.m_ValueArrayDelta.Get(), muscle.m_ValueArrayDeltaCount, false));
}

xform MotionStopX(const ClipMuscleConstant& muscle)
{
    return AssembleX(muscle, kMotionXIndex, DeltaValue(muscle.m_ValueArrayDelta.Get(), muscle.m_ValueArrayDeltaCount, true));
}

xform RootStartX(const ClipMuscleConstant& muscle)
{
    return AssembleX(muscle, kRootXIndex, DeltaValue(muscle.m_ValueArrayDelta.Get(), muscle.m_ValueArrayDeltaCount, false));
}

xform RootStopX(const ClipMuscleConstant& muscle)
{
    return AssembleX(muscle, kRootXIndex, DeltaValue(muscle.m_ValueArrayDelta.Get(), muscle.m_ValueArrayDeltaCount, true));
}

bool HasMotionCurves(const ClipMuscleConstant& muscle)
{
    return HasCurvesAt(muscle, kMotionXIndex);
}

bool HasRootCurves(const ClipMuscleConstant& muscle)
{
    return HasCurvesAt(muscle, kRootXIndex);
}

void SampleHumanMotionTransforms(const ClipMuscleConstant& muscle, const ClipEvalInput& input, MotionOutput& output, ClipMemory& memory)
{
    float normalised, whole;
    // The sign comes from the current time although the previous one is converted. Looping from 0
    // to 2 at speed 1 without offsets, a previous time of -0.25 and a negative current time give
    // 0.75, clip time 1.5.
    const ClipTime previous = ComputeClipTime(muscle.m_LoopTime, normalised, whole, input.m_Time < 0.0f, input.m_PreviousTime, muscle.m_StartTime,
                                              muscle.m_StopTime, muscle.m_CycleOffset + input.m_CycleOffset, input.m_Speed);
    // All four samples share one time, so after the first has moved the stream, the others find it
    // in place.
    output.m_PrevMotionX = SampleMotionX(muscle, memory, previous.time);
    output.m_PrevRootX = SampleRootX(muscle, memory, previous.time);
    output.m_PrevLeftFootX = SampleGoalX(muscle, memory, 0, previous.time);
    output.m_PrevRightFootX = SampleGoalX(muscle, memory, 1, previous.time);
}

void HumanPoseFromCurveValues(const ClipMuscleConstant& muscle, const float* values, uint32_t valueCount, HumanPose& pose)
{
    HumanPoseFrom(muscle, pose, [values, valueCount](uint32_t curve, float& value) {
        if (curve >= valueCount)
            return false;
        value = values[curve];
        return true;
    });
}

// The caller's deltas are used, not the clip's own, but they are still looked up by the clip's
// curve numbers.
void HumanPoseFromDeltaStart(const ClipMuscleConstant& muscle, const ValueDelta* deltas, uint32_t deltaCount, HumanPose& pose)
{
    HumanPoseFrom(muscle, pose, DeltaValue(deltas, deltaCount, false));
}
}  // namespace dezedaz
