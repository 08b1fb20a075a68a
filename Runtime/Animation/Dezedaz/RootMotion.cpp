// The root motion of a clip between two evaluation times.
#include <algorithm>
#include <climits>
#include <cmath>

#include "Runtime/Animation/Dezedaz/ClipMuscle.h"
#include "Runtime/Animation/Dezedaz/XformMath.h"

namespace dezedaz
{
using namespace math;

namespace rootmotion
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kHalfAngleLimit = 1.5707954f;
// Stands for a delta rotation's w of exactly 0, so that its axis can still be divided out.
constexpr float kZeroW = 2.2592732e-05f;

// The motion from p to c, scales ignored.
xform Delta(const xform& p, const xform& c)
{
    // Expressed in p's own frame, so that Compose(p, Delta(p, c)) leads back to c. The conjugate
    // is an inverse only for unit rotations.
    const float4 inverse = QuatConj(p.q);
    xform d;
    d.t = QuatRotate(inverse, c.t - p.t);
    d.q = QuatNormalize(QuatMul(inverse, c.q));
    return d;
}

// b followed by d, scales ignored.
xform Compose(const xform& b, const xform& d)
{
    xform r;
    r.t = b.t + QuatRotate(b.q, d.t);
    r.q = QuatNormalize(QuatMul(b.q, d.q));
    return r;
}

// Drops the tilt by keeping only the part of the rotation about the vertical axis.
float4 Yaw(const float4& q)
{
    return QuatNormalize(float4(0.0f, q.y, 0.0f, q.w));
}

// The rotation by m_OrientationOffsetY about the vertical axis, the angle first wrapped into
// [-pi, pi).
float4 OrientationOffset(float degrees)
{
    const float a = degrees * kDegreesToRadians;
    // 270 degrees wraps to -90, so the half angle is -45 degrees, its tangent -1, and the result
    // about (0, -0.707, 0, 0.707).
    const float wrapped = std::copysign(1.0f, a) * (std::fmod(std::fabs(a) + kPi, kTwoPi) - kPi);
    const float h = std::clamp(wrapped * 0.5f, -kHalfAngleLimit, kHalfAngleLimit);
    return QuatNormalize(float4(0.0f, std::tan(h), 0.0f, 1.0f));
}

// The clip's root settings applied to the start, stop, previous and current root transforms.
void AdjustRootTransforms(const ClipMuscleConstant& muscle, xform& s, xform& e, xform& p, xform& c)
{
    // Tilt goes first, because the offsets below are taken from the start's heading. They are all
    // worked out before the loop that applies them, since that loop changes s as well.
    xform* all[4] = {&s, &e, &p, &c};
    for (xform* x : all)
        x->q = Yaw(x->q);
    float4 offsetQ = OrientationOffset(muscle.m_OrientationOffsetY);
    // Cancels the start's heading, so the start ends up facing exactly along the offset.
    if (muscle.m_KeepOriginalOrientation)
        offsetQ = QuatMul(offsetQ, QuatConj(s.q));
    float4 offsetT(0.0f, muscle.m_Level, 0.0f, 0.0f);
    // Puts the start at m_Level: a level of 0.1 and a start height of 1 give an offset of -0.9.
    if (muscle.m_KeepOriginalPositionY)
        offsetT.y = muscle.m_Level - s.t.y;
    if (muscle.m_KeepOriginalPositionXZ)
    {
        offsetT.x = -s.t.x;
        offsetT.z = -s.t.z;
    }
    for (xform* x : all)
    {
        x->t = x->t + offsetT;
        x->q = QuatNormalize(QuatMul(offsetQ, x->q));
    }
    // Runs after the offsets, so s is final. A component made equal to the start's in all
    // transforms contributes nothing to the delta taken later.
    xform* moving[3] = {&e, &p, &c};
    for (xform* x : moving)
    {
        if (muscle.m_LoopBlendOrientation)
            x->q = s.q;
        if (muscle.m_LoopBlendPositionY)
            x->t.y = s.t.y;
        if (muscle.m_LoopBlendPositionXZ)
        {
            x->t.x = s.t.x;
            x->t.z = s.t.z;
        }
    }
}

// Seams crossed; times that are not numbers (an infinite cycle offset) cross none.
int32_t CrossingCount(float wholeDifference)
{
    const float n = std::trunc(std::fabs(wholeDifference));
    if (std::isnan(n))
        return 0;
    // Converting a float beyond the integer range is undefined, so huge counts stop at INT32_MAX.
    return n < static_cast<float>(INT32_MAX) ? static_cast<int32_t>(n) : INT32_MAX;
}
}  // namespace rootmotion

using namespace rootmotion;

xform RepeatCycleTransform(const xform& cycle, int32_t count)
{
    // Starts from the identity, which is also the answer for a count of 0. The cost grows with the
    // count, one Compose per cycle.
    xform r;
    for (int32_t i = 0; i < count; ++i)
        r = Compose(r, cycle);
    return r;
}

xform LoopCrossingDelta(const xform& current, const xform& previous, const xform& cycleStart, const xform& cycleEnd, int32_t crossings)
{
    if (crossings <= 0)
        return Delta(previous, current);
    // Carries the current transform past the seam before comparing. Along one axis, with a cycle
    // from 0 to 10, previous 9 and current 1, the current becomes 10 + 1 = 11 and the motion is 2,
    // not -8.
    if (crossings == 1)
        return Delta(previous, Compose(cycleEnd, Delta(cycleStart, current)));
    // Each crossing beyond the first adds one full cycle in between: in the same example 3
    // crossings give 10 + 20 + 1 - 9 = 22.
    const xform repeated = RepeatCycleTransform(Delta(cycleStart, cycleEnd), crossings - 1);
    return Delta(previous, Compose(cycleEnd, Compose(repeated, Delta(cycleStart, current))));
}

void EvaluateClipRootMotion(const ClipMuscleConstant& muscle, const ClipEvalInput& input, MotionOutput& output, ClipMemory& memory)
{
    const bool hasMotion = HasMotionCurves(muscle);
    const bool hasRoot = HasRootCurves(muscle);
    // Cleared before the early return, so a clip with neither kind of curve reports no velocity
    // and an identity motion.
    output.m_Velocity = float4();
    output.m_AngularVelocity = float4();
    output.m_MotionX = xform();
    if (!hasMotion && !hasRoot)
        return;

    // Taken from the current time and passed to both calls, so the two times are evaluated under
    // the same flag.
    const bool negative = input.m_Time < 0.0f;
    const float cycleOffset = muscle.m_CycleOffset + input.m_CycleOffset;
    float normalised, wholePrevious, wholeCurrent;
    const float previousTime = ComputeClipTime(muscle.m_LoopTime, normalised, wholePrevious, negative, input.m_PreviousTime, muscle.m_StartTime,
                                               muscle.m_StopTime, cycleOffset, input.m_Speed)
                                   .time;
    const float currentTime = ComputeClipTime(muscle.m_LoopTime, normalised, wholeCurrent, negative, input.m_Time, muscle.m_StartTime, muscle.m_StopTime,
                                              cycleOffset, input.m_Speed)
                                  .time;

    xform s, e, p, c;
    // Motion curves win when a clip has both kinds; root curves are sampled only without them and
    // need the clip's root settings applied first.
    if (hasMotion)
    {
        s = MotionStartX(muscle);
        e = MotionStopX(muscle);
        p = SampleMotionX(muscle, memory, previousTime);
        c = SampleMotionX(muscle, memory, currentTime);
    }
    else
    {
        s = RootStartX(muscle);
        e = RootStopX(muscle);
        p = SampleRootX(muscle, memory, previousTime);
        c = SampleRootX(muscle, memory, currentTime);
        AdjustRootTransforms(muscle, s, e, p, c);
    }
    output.m_MotionX = c;
    output.m_MotionStartX = s;
    output.m_MotionStopX = e;

    xform d;
    if (muscle.m_LoopTime)
    {
        const float wholeDifference = wholeCurrent - wholePrevious;
        // Going backwards swaps the cycle's start and end, so a seam leads from the start to the
        // end. With a cycle from 0 to 10, previous 1 and current 9, the current becomes 0 + (9 -
        // 10) = -1 and the motion is -2. Without a crossing the choice makes no difference.
        const bool backwards = (wholeDifference < 0.0f) != (input.m_Speed < 0.0f);
        d = backwards ? LoopCrossingDelta(c, p, e, s, CrossingCount(wholeDifference)) : LoopCrossingDelta(c, p, s, e, CrossingCount(wholeDifference));
    }
    else if (input.m_Time != input.m_PreviousTime)
    {
        d = Delta(p, c);
    }

    // Only what the clip's settings let through: with root curves, no tilt, and no rotation or
    // height or ground movement that the loop blend keeps in the pose.
    const float w = d.q.w != 0.0f ? d.q.w : kZeroW;
    // Leaves half-angle tangents with w fixed at 1, so single axes can be zeroed and the rest
    // normalised again. It also keeps w positive, which AngularVelocityFromDelta depends on.
    const float inverseW = Rcp(w);
    float4 r(d.q.x * inverseW, d.q.y * inverseW, d.q.z * inverseW, 1.0f);
    if (hasRoot)
    {
        r.x = r.z = 0.0f;
        if (muscle.m_LoopBlendPositionY)
            d.t.y = 0.0f;
        if (muscle.m_LoopBlendPositionXZ)
            d.t.x = d.t.z = 0.0f;
        if (muscle.m_LoopBlendOrientation)
            r.y = 0.0f;
    }
    d.q = QuatNormalize(r);

    const float speed = std::fabs(input.m_Speed);
    // Must be stored before the two calls below, which divide by it. Going from 0.25 to 0.5 in a 2
    // second clip at speed 2 gives 0.25 * 2 / 2 = 0.25 seconds. Speed 0 gives a duration of 0, and
    // both velocities then come out as zero.
    output.m_DeltaTime = speed != 0.0f ? Div((input.m_Time - input.m_PreviousTime) * (muscle.m_StopTime - muscle.m_StartTime), speed) : 0.0f;
    SetVelocityFromDelta(output, d.t);
    AngularVelocityFromDelta(output, d.q);
}
}  // namespace dezedaz
