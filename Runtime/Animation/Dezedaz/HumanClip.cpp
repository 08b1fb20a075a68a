/*
 * Evaluates one step of a humanoid clip, from sampled curve values to a motion-relative pose, root
 * motion, match target and feet speeds. Four motion transforms carry the work: S at clip start, E
 * at clip stop, P at the previous time and C now. The caller supplies the previous root, motion
 * and feet in MotionOutput; the feet are overwritten with their form relative to P, so a repeated
 * call would not start from the same feet. Mirroring waits until the unmirrored results are
 * complete.
 */
#include "Runtime/Animation/Dezedaz/HumanClip.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Dezedaz/HumanPoseOps.h"
#include "Runtime/Animation/Dezedaz/XformMath.h"

namespace dezedaz
{
using namespace math;
using rootmotion::Compose;
using rootmotion::Delta;
using rootmotion::Yaw;

namespace
{
// Stands for a delta rotation's w of exactly 0, so that its axis can still be divided out.
constexpr float kClipZeroW = 2.2592732e-05f;
// Whole cycles a match target may lie ahead; data beyond that is not a clip anyone plays.
constexpr int32_t kMaxTargetCycles = 4096;

// Reflects across the YZ plane: a yaw of 30 degrees becomes -30, while a pitch about x stays as it
// is.
xform MirrorOf(xform x)
{
    x.t.x = -x.t.x;
    x.q.y = -x.q.y;
    x.q.z = -x.q.z;
    return x;
}

xform GoalMirrorOf(const xform& x)
{
    xform r = MirrorOf(x);
    r.q = QuatNormalize(QuatMul(r.q, float4(0.0f, 1.0f, 0.0f, 0.0f)));
    return r;
}

// Scaling the vector part against a fixed w scales the tangent of the half angle, not the angle:
// half of a 90 degree turn comes out near 53 degrees. n = 0 gives no turn, n = 1 the full one.
xform ScaledX(const xform& x, float n)
{
    xform r = x;
    r.t = x.t * n;
    r.q = QuatNormalize(float4(x.q.x * n, x.q.y * n, x.q.z * n, x.q.w));
    return r;
}

xform YawOnly(const xform& x)
{
    xform r = x;
    r.q = Yaw(x.q);
    return r;
}

// root with feet: the lowest of the root and the two feet the goals place.
void LowerToFeet(xform& m, const xform& root, const xform& left, const xform& right)
{
    // Callers pass m at the root's own height, so the root takes part in the minimum: root at 1,
    // feet at 0.1 and 0.05 give 0.05.
    const float l = XformMul(root, left).t.y, r = XformMul(root, right).t.y;
    m.t.y = std::min(m.t.y, std::min(l, r));
}

// The motion transform with the share of one cycle's motion the wrapped time has covered taken
// out.
xform LoopBlendReference(const xform& c, const xform& cycle, float n)
{
    xform r = c;
    const float4 k = QuatNormalize(float4(cycle.q.x * n, cycle.q.y * n, cycle.q.z * n, cycle.q.w));
    r.q = QuatNormalize(QuatMul(c.q, QuatConj(k)));
    // A cycle of 2 along z with n = 0.5 and an unrotated c at z = 1 puts the reference at z = 0.
    r.t = c.t - QuatRotate(c.q, cycle.t * n);
    r.t.w = 0.0f;
    return r;
}

float AngleBetween(const float4& a, const float4& b)
{
    float4 r = QuatMul(QuatConj(a), b);
    // q and -q are the same rotation; w >= 0 picks the shorter way, so the result lies between 0
    // and pi radians.
    if (r.w < 0.0f)
        r = -r;
    return 2.0f * std::atan2(Length3(r), r.w);
}
}  // namespace

void EvaluateHumanClip(const ClipMuscleConstant& muscle, const ClipEvalInput& input, const float* curveValues, uint32_t valueCount,
                       MotionOutput& motion, HumanPose& pose, ClipMemory& memory)
{
    // 1. Times.
    const bool negative = input.m_Time < 0.0f;
    const float cycleOffset = muscle.m_CycleOffset + input.m_CycleOffset;
    float nPrev, wholePrev, nCur, wholeCur;
    ComputeClipTime(muscle.m_LoopTime, nPrev, wholePrev, negative, input.m_PreviousTime, muscle.m_StartTime, muscle.m_StopTime, cycleOffset,
                    input.m_Speed);
    const float tCur = ComputeClipTime(muscle.m_LoopTime, nCur, wholeCur, negative, input.m_Time, muscle.m_StartTime, muscle.m_StopTime,
                                       cycleOffset, input.m_Speed)
                           .time;
    const bool mirrored = muscle.m_Mirror != input.m_Mirror;
    const bool loopBlend = muscle.m_LoopTime && muscle.m_LoopBlend;

    // 3. The root at clip stop.
    const xform& startX = muscle.m_StartX;
    const xform& D = muscle.m_DeltaPose.m_RootX;
    xform xref;
    // A delta scale of 0 (or no number) from clip data stands for no scaling, not a division by 0.
    const auto usable = [](float v) { return std::isfinite(v) && v != 0.0f ? v : 1.0f; };
    const float4 inverseScale = Rcp(float4(usable(D.s.x), usable(D.s.y), usable(D.s.z), usable(D.s.w)));
    // startX composed with the inverse of D, so D leads from the stop back to the start: with
    // startX at the origin, no rotation, unit scales and D.t.z = -2, the stop lies at z = 2.
    xref.t = startX.t + QuatRotate(startX.q, startX.s * inverseScale * QuatRotate(QuatConj(D.q), -D.t));
    xref.t.w = 0.0f;
    xref.q = QuatNormalize(QuatMul(startX.q, QuatConj(D.q)));
    xref.s = startX.s * inverseScale;

    // 4. The pose of the curves.
    HumanPoseFromCurveValues(muscle, curveValues, valueCount, pose);

    // 5. Motion transforms.
    const bool hasMotion = HasMotionCurves(muscle);
    xform S, E, P, C;
    if (hasMotion)
    {
        S = MotionStartX(muscle);
        E = MotionStopX(muscle);
        P = motion.m_PrevMotionX;
        C = SampleMotionX(muscle, memory, tCur);
        motion.m_PivotWeightFactor = 1.0f;
    }
    else
    {
        S = YawOnly(startX);
        E = YawOnly(xref);
        P = YawOnly(motion.m_PrevRootX);
        C = YawOnly(pose.m_RootX);
        if (muscle.m_HeightFromFeet)
        {
            const HumanGoal* deltaGoals = muscle.m_DeltaPose.m_GoalArray;
            LowerToFeet(S, startX, muscle.m_LeftFootStartX, muscle.m_RightFootStartX);
            LowerToFeet(E, xref, XformMul(muscle.m_LeftFootStartX, deltaGoals[0].m_X), XformMul(muscle.m_RightFootStartX, deltaGoals[1].m_X));
            LowerToFeet(P, motion.m_PrevRootX, motion.m_PrevLeftFootX, motion.m_PrevRightFootX);
            LowerToFeet(C, pose.m_RootX, pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
        }
        rootmotion::AdjustRootTransforms(muscle, S, E, P, C);
        motion.m_PivotWeightFactor = muscle.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
    }

    // 6.
    motion.m_MotionX = C;

    // 7. Match target.
    int32_t g = std::clamp(input.m_TargetIndex, 0, 5);
    // Mirroring swaps the sides, so the opposite limb is sampled: 2 becomes (0 ^ 1) + 2 = 3, and 5
    // becomes 4.
    if (mirrored && g >= 2)
        g = ((g - 2) ^ 1) + 2;
    const float targetTime = input.m_TargetTime;
    float nTarget, wholeTarget;
    const float tTarget = ComputeClipTime(muscle.m_LoopTime, nTarget, wholeTarget, targetTime < 0.0f, targetTime, muscle.m_StartTime,
                                          muscle.m_StopTime, cycleOffset, input.m_Speed)
                              .time;
    xform motionAtTarget, rootAtTarget;
    // Exactly 1 means the clip stop and takes the transforms derived from the delta pose. tTarget
    // and wholeTarget still serve the limb targets and the cycle count below.
    if (targetTime == 1.0f)
    {
        motionAtTarget = E;
        rootAtTarget = xref;
    }
    else
    {
        rootAtTarget = SampleRootX(muscle, memory, tTarget);
        motionAtTarget = hasMotion ? SampleMotionX(muscle, memory, tTarget) : YawOnly(rootAtTarget);
        if (!hasMotion)
            motionAtTarget.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    }
    xform T;
    if (g == 0)
        T = Delta(C, motionAtTarget);
    else if (g == 1)
        T = Delta(C, rootAtTarget);
    else
        T = Compose(Delta(C, rootAtTarget), SampleGoalX(muscle, memory, g - 2, tTarget));
    const xform cycle = Delta(S, E);
    if (loopBlend)
    {
        // With wholeTarget 3 and wholeCur 1, two cycles go in front of T. The cap comes before the
        // cast because a float too large for int32_t cannot be converted.
        const float ahead = std::trunc(wholeTarget - wholeCur);
        if (ahead >= 1.0f)
            T = Compose(RepeatCycleTransform(cycle, static_cast<int32_t>(std::min<float>(ahead, kMaxTargetCycles))), T);
    }

    // 8. Loop blend.
    if (loopBlend)
    {
        HumanPose scaled;
        // The delta pose comes in with nCur, so that towards the stop the pose closes up with the
        // start pose.
        ScaleHumanPose(scaled, muscle.m_DeltaPose, nCur);
        AddHumanPoses(pose, pose, scaled);
    }

    // 9. Re-expression relative to the motion.
    const xform reference = loopBlend ? LoopBlendReference(C, cycle, nCur) : C;
    xform root = Delta(reference, pose.m_RootX);
    root.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    pose.m_RootX = root;
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = Compose(root, goal.m_X);

    // 10. Feet at the previous time.
    xform prevFeet[2] = {motion.m_PrevLeftFootX, motion.m_PrevRightFootX};
    for (int f = 0; f < 2; ++f)
    {
        if (loopBlend)
            prevFeet[f] = Compose(prevFeet[f], ScaledX(muscle.m_DeltaPose.m_GoalArray[f].m_X, nCur));
        prevFeet[f] = Delta(P, prevFeet[f]);
    }

    // 11. Root motion of the step.
    xform dm;
    if (muscle.m_LoopTime)
    {
        const float wholeDifference = wholeCur - wholePrev;
        // A rise in whole cycles is forward for a positive speed and backward for a negative one;
        // backward crossings swap start and stop.
        const bool backwards = (wholeDifference < 0.0f) != (input.m_Speed < 0.0f);
        const int32_t n = rootmotion::CrossingCount(wholeDifference);
        dm = backwards ? LoopCrossingDelta(C, P, E, S, n) : LoopCrossingDelta(C, P, S, E, n);
    }
    else if (input.m_Time != input.m_PreviousTime)
    {
        dm = Delta(P, C);
    }
    {
        // Dividing by w leaves half-angle tangents with w = 1, so single axes can be zeroed and
        // the rest renormalized. A 90 degree yaw gives y / w = 1 and returns to 0.7071 for both.
        const float w = dm.q.w != 0.0f ? dm.q.w : kClipZeroW;
        const float inverseW = Rcp(w);
        float4 r(dm.q.x * inverseW, dm.q.y * inverseW, dm.q.z * inverseW, 1.0f);
        if (!hasMotion)
        {
            // Without motion curves the step keeps yaw as its sole rotation, and each flag takes
            // its own share out of dm.
            r.x = r.z = 0.0f;
            if (muscle.m_LoopBlendPositionY)
                dm.t.y = 0.0f;
            if (muscle.m_LoopBlendPositionXZ)
                dm.t.x = dm.t.z = 0.0f;
            if (muscle.m_LoopBlendOrientation)
                r.y = 0.0f;
        }
        dm.q = QuatNormalize(r);
    }

    // 12. Mirroring.
    if (mirrored)
    {
        MirrorHumanPose(pose);
        dm = MirrorOf(dm);
        // Saved first, because the left slot is overwritten with the mirrored right foot before
        // the right slot is filled.
        const xform left = prevFeet[0];
        prevFeet[0] = GoalMirrorOf(prevFeet[1]);
        prevFeet[1] = GoalMirrorOf(left);
        T = g < 2 ? MirrorOf(T) : GoalMirrorOf(T);
    }
    motion.m_PrevLeftFootX = prevFeet[0];
    motion.m_PrevRightFootX = prevFeet[1];
    motion.m_TargetX = T;

    // 13. Velocities.
    const float speed = std::fabs(input.m_Speed);
    // Input times are fractions of the clip: 0.25 to 0.30 in a clip of length 2 at speed 0.5 gives
    // 0.05 * 2 / 0.5 = 0.2. Time running backwards gives a negative value.
    motion.m_DeltaTime = speed != 0.0f ? Div((input.m_Time - input.m_PreviousTime) * (muscle.m_StopTime - muscle.m_StartTime), speed) : 0.0f;
    SetVelocityFromDelta(motion, dm.t);
    AngularVelocityFromDelta(motion, dm.q);

    // 14. Feet speeds.
    for (float& s : motion.m_Speeds)
        s = 0.0f;
    if (motion.m_DeltaTime != 0.0f)
    {
        const float inverseDt = Rcp(motion.m_DeltaTime);
        for (int f = 0; f < 2; ++f)
        {
            const xform& now = pose.m_GoalArray[f].m_X;
            motion.m_Speeds[2 * f] = Length3(now.t - prevFeet[f].t) * inverseDt;
            motion.m_Speeds[2 * f + 1] = AngleBetween(prevFeet[f].q, now.q) * inverseDt;
        }
    }
}
}  // namespace dezedaz
