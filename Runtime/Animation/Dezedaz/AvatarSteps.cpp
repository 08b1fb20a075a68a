/*
 * Carries a human pose and root-motion velocities through to an avatar's node transforms, and
 * moves clip curves and skeleton poses into and out of value arrays. HumanPoseHandOff fills the
 * final pose and the body's local pose, IKStep adjusts that local pose toward weighted goals, and
 * HumanToSkeletonOutput re-expresses it on the avatar skeleton placed at m_AvatarX. PivotStep
 * corrects the velocities that IntegrateRootMotion then adds to m_AvatarX, so it has to run first
 * for the correction to count. What one evaluation leaves for the next, such as the pivot and the
 * foot transforms, sits in AvatarMemory, while the body poses in the workspace are passed from
 * step to step and overwritten.
 */
#include "Runtime/Animation/Dezedaz/AvatarSteps.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Dezedaz/HumanPoseOps.h"
#include "Runtime/Animation/Dezedaz/HumanRetarget.h"
#include "Runtime/Animation/Dezedaz/MuscleSpace.h"
#include "Runtime/Animation/Dezedaz/XformMath.h"

namespace dezedaz
{
using namespace math;

namespace
{
// Null stands for an avatar without a usable human; the human steps return on it, while
// IntegrateRootMotion carries on with a scale of 1.
const Human* HumanOf(const AvatarConstant& constant) { return IsHuman(constant) ? constant.humanInfo.Get() : nullptr; }

// X followed by delta, delta's translation scaled first.
xform ComposeScaled(const xform& X, const xform& delta, float scale)
{
    xform r;
    // The delta is in X's own frame, so it is scaled and turned by X before being added. With X.s
    // = 2, scale = 0.5 and delta.t = (3, 0, 0), the avatar moves 3 units along its rotated x axis.
    r.t = X.t + QuatRotate(X.q, X.s * (delta.t * scale));
    r.t.w = 0.0f;
    r.q = QuatNormalize(QuatMul(X.q, delta.q));
    r.s = X.s * delta.s;
    return r;
}

// Clears the w lane, so that leftovers there cannot enter later four-lane sums and products.
float4 Point(const float4& v) { return float4(v.x, v.y, v.z, 0.0f); }

// Resets the weights but leaves goal transforms and hint positions as they are, so a goal can be
// re-armed by raising its weight alone.
void ClearIKWeights(HumanPose& pose)
{
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 0.0f;
    pose.m_LookAtWeight = float4();
}

// Speed of one foot over the step. The goal is carried through the root delta into the frame the
// step started from, compared with the foot's previous transform there, and the distance is
// divided by dt. The caller must rule out dt = 0.
float FootSpeed(const HumanPose& pose, int goal, const xform& delta, const xform& foot, float dt)
{
    const float4 p = delta.t + QuatRotate(delta.q, delta.s * pose.m_GoalArray[goal].m_X.t);
    const float4 d = QuatRotate(QuatConj(foot.q), Point(p - foot.t)) * Rcp(foot.s);
    return Length3(d) * Rcp(dt);
}

// Undoes a parent: the offset is unrotated first and divided by the parent's scale second, the
// reverse of composing, which scales and then rotates.
xform LocalFrom(const xform& parent, const xform& global)
{
    const float4 inverse = QuatConj(parent.q);
    xform r;
    r.t = QuatRotate(inverse, global.t - parent.t) * Rcp(parent.s);
    r.t.w = 0.0f;
    r.q = QuatNormalize(QuatMul(inverse, global.q));
    r.s = global.s * Rcp(parent.s);
    return r;
}

int32_t ParentOf(const Skeleton& skeleton, uint32_t node) { return skeleton.nodeList[node].parentNode; }

// Converts in place from first upward. Ascending order means a parent at or after first is already
// global when its child reads it; a parent below first is used as stored. Nodes without an earlier
// parent keep their value.
void ToGlobalFrom(const Skeleton& skeleton, SkeletonPose& pose, uint32_t first)
{
    const uint32_t count = std::min(pose.nodeCount, skeleton.nodeCount);
    for (uint32_t n = first; n < count; ++n)
    {
        const int32_t p = ParentOf(skeleton, n);
        if (p >= 0 && static_cast<uint32_t>(p) < n)
            pose.transforms[n] = XformMul(pose.transforms[p], pose.transforms[n]);
    }
}

// The reverse of ToGlobalFrom. It has to run from the last node down: in a chain 0, 1, 2, node 2
// must read node 1 while that is still global.
void ToLocalFrom(const Skeleton& skeleton, SkeletonPose& pose, uint32_t first)
{
    const uint32_t count = std::min(pose.nodeCount, skeleton.nodeCount);
    // The test comes before the decrement, so n runs from count - 1 down to first without
    // wrapping, even when first is 0, and nothing runs when count does not exceed first.
    for (uint32_t n = count; n-- > first;)
    {
        const int32_t p = ParentOf(skeleton, n);
        if (p >= 0 && static_cast<uint32_t>(p) < n)
            pose.transforms[n] = LocalFrom(pose.transforms[p], pose.transforms[n]);
    }
}

// Applies the linear part only, as a sum of columns; v.w and the translation are ignored.
float4 Apply3(const AffineMatrix& m, const float4& v) { return m.x * v.x + m.y * v.y + m.z * v.z; }

AffineMatrix MatMul(const AffineMatrix& p, const AffineMatrix& l)
{
    AffineMatrix r;
    r.x = Apply3(p, l.x);
    r.y = Apply3(p, l.y);
    r.z = Apply3(p, l.z);
    r.t = p.t + Apply3(p, l.t);
    // The lane sums leave no reliable w in the translation, so it is set to the 1 of an affine
    // matrix.
    r.t.w = 1.0f;
    return r;
}

// The inverse of an affine matrix; the identity when it is (nearly) singular.
AffineMatrix MatInverse(const AffineMatrix& m)
{
    // Cross products of the columns are the rows of the adjugate, and the first one dotted with
    // m.x gives the determinant. For a uniform scale of 2, c0 is (4, 0, 0) and det is 8, so the
    // inverse's x column is (0.5, 0, 0).
    const float4 c0 = Cross3(m.y, m.z), c1 = Cross3(m.z, m.x), c2 = Cross3(m.x, m.y);
    const float det = Dot3(m.x, c0);
    AffineMatrix inv;
    // The comparison is negated so that a NaN determinant also takes this exit.
    if (!(std::fabs(det) >= 1e-12f))
        return inv;
    const float r = 1.0f / det;
    inv.x = float4(c0.x, c1.x, c2.x, 0.0f) * r;
    inv.y = float4(c0.y, c1.y, c2.y, 0.0f) * r;
    inv.z = float4(c0.z, c1.z, c2.z, 0.0f) * r;
    // Uses the linear part just computed, so it must follow the three columns. With scale 2 and
    // translation (4, 0, 0) it gives (-2, 0, 0).
    inv.t = -Apply3(inv, m.t);
    inv.t.w = 1.0f;
    return inv;
}

// Translation from the fourth column, rotation from the x and y columns, scale from the lengths.
xform TransformOfMatrix(const AffineMatrix& m)
{
    xform r;
    r.t = Point(m.t);
    const float lx = Length3(m.x), ly = Length3(m.y), lz = Length3(m.z);
    r.s = float4(lx, ly, lz, 1.0f);
    // Without a usable x or y column no rotation can be derived, so the result keeps its default
    // one along with the translation and lengths found. A collapsed z column is acceptable,
    // because z is rebuilt from the other two.
    if (!(lx > 1e-6f) || !(ly > 1e-6f))
        return r;
    const float4 x = m.x * (1.0f / lx);
    float4 y = m.y * (1.0f / ly);
    // Rebuilding z from x and y, and then y from z and x, gives a right-handed orthonormal basis.
    // The x direction is kept exactly and any shear is dropped.
    const float4 z = SafeNormalize3(Cross3(x, y));
    y = Cross3(z, x);
    const float m00 = x.x, m11 = y.y, m22 = z.z;
    float4 q;
    // The four cases pick the quaternion component for which t is at least 1, so the normalisation
    // does not divide by something tiny. The identity takes the last case with t = 4 and gives (0,
    // 0, 0, 1); a half turn about x has m22 = m11 = -1, takes the first with t = 4 and gives (1,
    // 0, 0, 0).
    if (m22 < 0.0f)
    {
        if (m00 > m11)
        {
            const float t = 1.0f + m00 - m11 - m22;
            q = float4(t, x.y + y.x, z.x + x.z, y.z - z.y);
        }
        else
        {
            const float t = 1.0f - m00 + m11 - m22;
            q = float4(x.y + y.x, t, y.z + z.y, z.x - x.z);
        }
    }
    else if (m00 < -m11)
    {
        const float t = 1.0f - m00 - m11 + m22;
        q = float4(z.x + x.z, y.z + z.y, t, x.y - y.x);
    }
    else
    {
        const float t = 1.0f + m00 + m11 + m22;
        q = float4(y.z - z.y, z.x - x.z, x.y - y.x, t);
    }
    r.q = QuatNormalize(q);
    return r;
}

// The matrix counterpart of ToGlobalFrom, with the same ascending order and the same treatment of
// parents.
void MatricesToGlobalFrom(const Skeleton& skeleton, SkeletonMatrixPose& pose, uint32_t first)
{
    const uint32_t count = std::min(pose.nodeCount, skeleton.nodeCount);
    for (uint32_t n = first; n < count; ++n)
    {
        const int32_t p = ParentOf(skeleton, n);
        if (p >= 0 && static_cast<uint32_t>(p) < n)
            pose.matrices[n] = MatMul(pose.matrices[p], pose.matrices[n]);
    }
}

// Descending like ToLocalFrom, so the parent is still global when it is inverted. Under a nearly
// singular parent the inverse is the identity, and the child keeps its global matrix.
void MatricesToLocalFrom(const Skeleton& skeleton, SkeletonMatrixPose& pose, uint32_t first)
{
    const uint32_t count = std::min(pose.nodeCount, skeleton.nodeCount);
    for (uint32_t n = count; n-- > first;)
    {
        const int32_t p = ParentOf(skeleton, n);
        if (p >= 0 && static_cast<uint32_t>(p) < n)
            pose.matrices[n] = MatMul(MatInverse(pose.matrices[p]), pose.matrices[n]);
    }
}

// Quaternion of a turn about one axis, 0 to 2 for x to z. The axis indexes the lanes from q.x, so
// 3 would overwrite the cosine. For 180 degrees turns is 0.25, which gives cosine 0 and sine 1.
float4 AxisHalfTurn(int axis, float degrees)
{
    // Half angle in turns: degrees / 720.
    const float turns = degrees * (1.0f / 720.0f);
    float4 q(0.0f, 0.0f, 0.0f, CosTurns(turns));
    (&q.x)[axis] = SinTurns(turns);
    return q;
}

// Tells whether width curves starting at first exist, which also rejects the -1 of an unbound
// slot. With 10 curves and width 4, first = 6 passes and 7 fails. The sum is taken in 64 bits so
// that a large first cannot overflow.
bool CurveRange(int32_t first, int32_t width, uint32_t curveCount)
{
    return first >= 0 && static_cast<int64_t>(first) + width <= static_cast<int64_t>(curveCount);
}

// Does no range check, so callers test CurveRange first. The w lane is the caller's: 0 for
// positions and Euler angles, 1 for scales.
float4 Curves3(const float* values, int32_t first, float w)
{
    return float4(values[first], values[first + 1], values[first + 2], w);
}
}  // namespace

// Shifts the root delta so that a point between the feet holds its place on the ground, then
// chooses that point for the next step. The result goes into the velocities and
// nextAvatarTransform; m_AvatarX itself is not moved here.
void PivotStep(const AvatarConstant& constant, const AvatarInput&, AvatarMemory& memory, AvatarEvalWorkspace& workspace, AvatarOutput& output)
{
    const Human* human = HumanOf(constant);
    if (human == nullptr || output.motion == nullptr || output.finalPose == nullptr)
        return;
    MotionOutput& motion = *output.motion;
    const HumanPose& pose = *output.finalPose;
    xform delta = DeltaTransformFromVelocities(motion);
    const float dt = motion.m_DeltaTime;
    float left = 0.0f, right = 0.0f;
    // With no time elapsed both speeds stay 0, which leads to the neutral weight of 0.5 below and
    // keeps the division by dt out.
    if (dt != 0.0f)
    {
        right = FootSpeed(pose, 1, delta, motion.m_PrevRightFootX, dt);
        left = FootSpeed(pose, 0, delta, motion.m_PrevLeftFootX, dt);
    }
    // On the first evaluation no earlier step has stored a pivot, so there is nothing to correct
    // against.
    if (!memory.m_FirstEval)
    {
        // Rebuilds the pivot from the previous feet with the weight it was stored with, so this
        // must come before m_PivotWeight is replaced. The gap to the stored pivot is the drift to
        // add to the delta; its y is dropped so that the correction does not change height in the
        // delta's frame.
        const float4 p = Lerp(motion.m_PrevLeftFootX.t, motion.m_PrevRightFootX.t, memory.m_PivotWeight);
        float4 c = delta.s * Point(memory.m_Pivot - p);
        c.y = 0.0f;
        delta.t = delta.t + QuatRotate(delta.q, c);
        // Later steps derive the delta from the velocities again, so the corrected translation has
        // to be written back there.
        SetVelocityFromDelta(motion, delta.t);
    }
    const float sum = right + left;
    float weight = 0.5f;
    if (sum > 0.0f)
    {
        // The pivot leans toward the slower foot, since weight 0 is the left foot and 1 the right.
        // With left = 3 and right = 1, w is 0.75; a factor of 1 keeps 0.75, 0.5 gives 0.625 and 0
        // pins the pivot midway.
        const float w = std::max(left / sum, 0.0f);
        const float f = motion.m_PivotWeightFactor;
        weight = w > 1.0f ? 0.5f + 0.5f * f : 0.5f + (w - 0.5f) * f;
    }
    // Weight and pivot form a pair: the next step compares this point with one rebuilt from the
    // same weight, so both must be stored together.
    memory.m_PivotWeight = weight;
    memory.m_Pivot = Point(Lerp(pose.m_GoalArray[0].m_X.t, pose.m_GoalArray[1].m_X.t, weight));
    workspace.nextAvatarTransform = ComposeScaled(memory.m_AvatarX, delta, human->bodyScale);
}

// Advances m_AvatarX in place, so a second call applies the step twice. PivotStep composes from
// m_AvatarX too, and running it afterwards would start from the moved transform.
void IntegrateRootMotion(const AvatarConstant& constant, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory, AvatarEvalWorkspace&)
{
    if (output.motion == nullptr)
        return;
    const Human* human = HumanOf(constant);
    memory.m_AvatarX = ComposeScaled(memory.m_AvatarX, DeltaTransformFromVelocities(*output.motion), human != nullptr ? human->bodyScale : 1.0f);
}

// Seeds the final pose from the base pose, or from a default-constructed one, and has the body
// skeleton posed from it. It then prepares the goals for IKStep.
void HumanPoseHandOff(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                      AvatarEvalWorkspace& workspace, bool useBasePose)
{
    const Human* human = HumanOf(constant);
    if (human == nullptr || output.basePose == nullptr || output.finalPose == nullptr || workspace.bodyLocalPose == nullptr ||
        workspace.bodyGlobalPose == nullptr)
        return;
    HumanPose defaults;
    const xform avatarX = memory.m_AvatarX;
    HumanPose& finalPose = *output.finalPose;
    CopyHumanPose(finalPose, useBasePose ? *output.basePose : defaults);
    HumanPoseToSkeletonPose(*human, *output.basePose, useBasePose ? nullptr : &defaults, avatarX, finalPose, *workspace.bodyLocalPose,
                            *workspace.bodyGlobalPose);
    // The copied pose can bring its own weights along, and IKStep would take them as requests.
    // Clearing them before the foot switch is tested leaves IK off unless footGoalsOn is set.
    ClearIKWeights(finalPose);
    if (!input.footGoalsOn)
        return;
    for (int g = 0; g < 2; ++g)
    {
        HumanGoal& goal = finalPose.m_GoalArray[g];
        goal.m_WeightT = goal.m_WeightR = 1.0f;
        // The shift runs along the goal's local z, negative for the left foot and positive for the
        // right. With bodyScale 2, footSideOffset 0.1 and no rotation, the left goal moves by -0.2
        // and the right by 0.2, times the avatar's scale. Clearing y afterwards keeps the goal's
        // height.
        const float sigma = g == 0 ? -1.0f : 1.0f;
        float4 w = QuatRotate(goal.m_X.q, float4(0.0f, 0.0f, sigma * human->bodyScale * human->footSideOffset, 0.0f));
        w.y = 0.0f;
        goal.m_X.t = goal.m_X.t + memory.m_AvatarX.s * w;
    }
}

// Solves only when some look-at, goal or hint weight is above zero. With hintsFromPose it computes
// the global pose even without a solve, so that the hint positions get refreshed.
void IKStep(const AvatarConstant& constant, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory, AvatarEvalWorkspace& workspace,
            bool hintsFromPose)
{
    const Human* human = HumanOf(constant);
    if (human == nullptr || output.finalPose == nullptr || workspace.bodyLocalPose == nullptr || workspace.bodyGlobalPose == nullptr ||
        workspace.bodyScratchPose == nullptr)
        return;
    HumanPose& pose = *output.finalPose;
    bool active = pose.m_LookAtWeight.x > 0.0f || pose.m_LookAtWeight.y > 0.0f || pose.m_LookAtWeight.z > 0.0f || pose.m_LookAtWeight.w > 0.0f;
    for (int g = 0; g < kHumanGoalCount && !active; ++g)
        active = pose.m_GoalArray[g].m_WeightT > 0.0f || pose.m_GoalArray[g].m_WeightR > 0.0f || pose.m_GoalArray[g].m_HintWeightT > 0.0f;
    SkeletonPose& local = *workspace.bodyLocalPose;
    SkeletonPose& global = *workspace.bodyGlobalPose;
    // The root has to be in place before the global pose is computed, because the nodes below are
    // placed relative to it.
    if (local.nodeCount > 0)
        local.transforms[0] = pose.m_RootX;
    if (active || hintsFromPose)
    {
        ComputeGlobalPose(*human->bodySkeleton, local, global);
        // Hints are taken from the pose as it stands before the solve, and they must be written
        // first for the solver to receive them.
        if (hintsFromPose)
            for (int g = 0; g < kHumanGoalCount; ++g)
                pose.m_GoalArray[g].m_HintT = DefaultGoalHintPosition(*human, global, g);
        if (active)
            SolveHumanIK(*human, pose, local, global, *workspace.bodyScratchPose);
    }
    // The feet are recorded whether or not a solve ran. The weights are cleared afterwards, so a
    // request lasts for one evaluation and must be raised again for the next.
    memory.m_LeftFootX = pose.m_GoalArray[0].m_X;
    memory.m_RightFootX = pose.m_GoalArray[1].m_X;
    ClearIKWeights(pose);
}

// Writes a transform pose if the output has one, otherwise a matrix pose. Avatar nodes that no
// body node maps to keep the value from m_AvatarSkeletonPose, apart from node 0, which takes
// m_AvatarX.
void HumanToSkeletonOutput(const AvatarConstant& constant, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory, AvatarEvalWorkspace& workspace)
{
    const Human* human = HumanOf(constant);
    if (human == nullptr || workspace.bodyLocalPose == nullptr || workspace.bodyGlobalPose == nullptr || workspace.bodyScratchPose == nullptr ||
        constant.m_AvatarSkeleton.IsNull() || constant.m_AvatarSkeletonPose.IsNull() || constant.bodyToAvatarNode.IsNull())
        return;
    const Skeleton& bodySkeleton = *human->bodySkeleton;
    const Skeleton& avatarSkeleton = *constant.m_AvatarSkeleton;
    SkeletonPose& work = *workspace.bodyGlobalPose;
    // bodyGlobalPose serves as a work buffer from here on: its global transforms are lost, while
    // bodyLocalPose stays intact.
    CopySkeletonPose(*workspace.bodyLocalPose, work);
    CorrectLimbTwists(*human, work, *workspace.bodyScratchPose);
    const uint32_t mapped = std::min(constant.bodyToAvatarCount, work.nodeCount);
    // D is the avatar node that the body's root drives. Without a valid D the function returns
    // before touching the output pose.
    const int32_t D = mapped > 0 ? constant.bodyToAvatarNode[0] : -1;
    if (output.outputPose != nullptr)
    {
        SkeletonPose& out = *output.outputPose;
        if (D < 0 || static_cast<uint32_t>(D) >= out.nodeCount || out.nodeCount == 0)
            return;
        CopySkeletonPose(*constant.m_AvatarSkeletonPose, out);
        out.transforms[0] = memory.m_AvatarX;
        // Body nodes from 1 up keep their global place while the body root is exchanged for the
        // avatar's node D. If the root stands at height 1 with a child 0.5 above it, the child is
        // at 1.5; with D at 0.9 its new local offset is 0.6, given no rotation and unit scale.
        ToGlobalFrom(bodySkeleton, work, 1);
        ToGlobalFrom(avatarSkeleton, out, static_cast<uint32_t>(D));
        // D must be read here while it is global, for the children to be made relative to it. It
        // is read again after the conversion back, when its local value is what the output needs.
        work.transforms[0] = out.transforms[D];
        ToLocalFrom(avatarSkeleton, out, static_cast<uint32_t>(D));
        ToLocalFrom(bodySkeleton, work, 1);
        work.transforms[0] = out.transforms[D];
        for (uint32_t i = 0; i < mapped; ++i)
        {
            // A body node without an avatar counterpart, or one beyond the output, is skipped.
            const int32_t a = constant.bodyToAvatarNode[i];
            if (a >= 0 && static_cast<uint32_t>(a) < out.nodeCount)
                out.transforms[a] = work.transforms[i];
        }
    }
    else if (output.outputMatrixPose != nullptr)
    {
        SkeletonMatrixPose& out = *output.outputMatrixPose;
        if (D < 0 || static_cast<uint32_t>(D) >= out.nodeCount || out.nodeCount == 0)
            return;
        SkeletonPoseToMatrices(*constant.m_AvatarSkeletonPose, out);
        out.matrices[0] = MatrixOf(memory.m_AvatarX);
        // The same exchange as for transforms. The body stays in transforms and only D is
        // decomposed, so shear in D's matrix does not reach the body nodes.
        ToGlobalFrom(bodySkeleton, work, 1);
        MatricesToGlobalFrom(avatarSkeleton, out, static_cast<uint32_t>(D));
        work.transforms[0] = TransformOfMatrix(out.matrices[D]);
        MatricesToLocalFrom(avatarSkeleton, out, static_cast<uint32_t>(D));
        ToLocalFrom(bodySkeleton, work, 1);
        work.transforms[0] = TransformOfMatrix(out.matrices[D]);
        for (uint32_t i = 0; i < mapped; ++i)
        {
            const int32_t a = constant.bodyToAvatarNode[i];
            if (a >= 0 && static_cast<uint32_t>(a) < out.nodeCount)
                out.matrices[a] = MatrixOf(work.transforms[i]);
        }
    }
}

// Angles are in degrees. Order 0 and values outside 1 to 5 share the default, which turns about x
// first, then y, then z; order 4, for instance, turns about z, then x, then y.
float4 EulerToQuaternion(const float4& e, int order)
{
    const float4 qx = AxisHalfTurn(0, e.x), qy = AxisHalfTurn(1, e.y), qz = AxisHalfTurn(2, e.z);
    // The product lists the axes last-applied first.
    const auto mul3 = [](const float4& a, const float4& b, const float4& c) { return QuatNormalize(QuatMul(a, QuatMul(b, c))); };
    switch (order)
    {
        case 1: return mul3(qy, qz, qx);
        case 2: return mul3(qx, qz, qy);
        case 3: return mul3(qz, qx, qy);
        case 4: return mul3(qy, qx, qz);
        case 5: return mul3(qx, qy, qz);
        default: return mul3(qz, qy, qx);
    }
}

// Writes every slot of dst. A slot whose map entry names existing curves takes their value and
// mask 1; any other takes the default, or a neutral constant past the end of defaults, and
// defaultMaskValue. A null map leaves its whole group unbound.
void ClipCurvesToValues(const ValueArray& defaults, const ControllerClipEntry& map, const float* v, uint32_t curveCount, uint32_t referenceCount,
                        int32_t stride, ValueArray& dst, ValueArrayMask& mask, uint8_t defaultMaskValue)
{
    // The mask is bounded by its own count, so it may be shorter than dst or have no bytes at all.
    const auto set = [&](uint8_t* maskBytes, uint32_t maskCount, uint32_t i, uint8_t value) {
        if (maskBytes != nullptr && i < maskCount)
            maskBytes[i] = value;
    };
    for (uint32_t i = 0; i < dst.m_PositionCount; ++i)
    {
        const int32_t c = map.positionMap != nullptr ? map.positionMap[i] : -1;
        const bool bound = CurveRange(c, 3, curveCount);
        dst.m_PositionValues[i] = bound ? Curves3(v, c, 0.0f) : (i < defaults.m_PositionCount ? defaults.m_PositionValues[i] : float4());
        set(mask.m_PositionValues.Get(), mask.m_PositionCount, i, bound ? 1 : defaultMaskValue);
    }
    for (uint32_t i = 0; i < dst.m_QuaternionCount; ++i)
    {
        const int32_t c = map.rotationMap != nullptr ? map.rotationMap[i] : -1;
        const int32_t e = map.eulerRotationMap != nullptr ? map.eulerRotationMap[i] : -1;
        bool bound = true;
        // Quaternion curves win over Euler curves, which are consulted only when the rotation
        // entry is exactly -1. A rotation entry that is out of range falls to the default even if
        // Euler curves exist. The four curve values are copied without normalising.
        if (c != -1 && CurveRange(c, 4, curveCount))
            dst.m_QuaternionValues[i] = float4(v[c], v[c + 1], v[c + 2], v[c + 3]);
        else if (c == -1 && CurveRange(e, 3, curveCount))
            dst.m_QuaternionValues[i] = EulerToQuaternion(Curves3(v, e, 0.0f), map.eulerRotationOrder != nullptr ? map.eulerRotationOrder[i] : 0);
        else
        {
            bound = false;
            dst.m_QuaternionValues[i] = i < defaults.m_QuaternionCount ? defaults.m_QuaternionValues[i] : float4(0, 0, 0, 1);
        }
        set(mask.m_QuaternionValues.Get(), mask.m_QuaternionCount, i, bound ? 1 : defaultMaskValue);
    }
    for (uint32_t i = 0; i < dst.m_ScaleCount; ++i)
    {
        const int32_t c = map.scaleMap != nullptr ? map.scaleMap[i] : -1;
        const bool bound = CurveRange(c, 3, curveCount);
        dst.m_ScaleValues[i] = bound ? Curves3(v, c, 1.0f) : (i < defaults.m_ScaleCount ? defaults.m_ScaleValues[i] : float4(1, 1, 1, 1));
        set(mask.m_ScaleValues.Get(), mask.m_ScaleCount, i, bound ? 1 : defaultMaskValue);
    }
    for (uint32_t i = 0; i < dst.m_FloatCount; ++i)
    {
        const int32_t c = map.floatMap != nullptr ? map.floatMap[i] : -1;
        const bool bound = CurveRange(c, 1, curveCount);
        dst.m_FloatValues[i] = bound ? v[c] : (i < defaults.m_FloatCount ? defaults.m_FloatValues[i] : 0.0f);
        set(mask.m_FloatValues.Get(), mask.m_FloatCount, i, bound ? 1 : defaultMaskValue);
    }
    for (uint32_t i = 0; i < dst.m_IntCount; ++i)
    {
        const int32_t c = map.objectReferenceMap != nullptr ? map.objectReferenceMap[i] : -1;
        const bool bound = CurveRange(c, 1, curveCount);
        if (bound)
        {
            // The curve holds an index into the reference table, and the cast truncates, so 2.7
            // picks entry 2. The bounds keep the cast defined: negatives, NaN and values too large
            // for 32 bits become UINT32_MAX, which no referenceCount can admit.
            const float f = v[c];
            // Indices that are no whole number in the table read as no reference.
            const uint32_t index = f >= 0.0f && f < 4294967040.0f ? static_cast<uint32_t>(f) : UINT32_MAX;
            int32_t value = 0;
            if (map.objectReferenceTable != nullptr && stride > 0 && index < referenceCount)
                value = *reinterpret_cast<const int32_t*>(static_cast<const uint8_t*>(map.objectReferenceTable) + static_cast<size_t>(index) * stride);
            // A bound slot with an unusable index gets 0 and still counts as written, so the
            // default does not show through.
            dst.m_IntValues[i] = value;
        }
        else
        {
            dst.m_IntValues[i] = i < defaults.m_IntCount ? defaults.m_IntValues[i] : 0;
        }
        set(mask.m_IntValues.Get(), mask.m_IntCount, i, bound ? 1 : defaultMaskValue);
    }
}

// Collects the clip's start, stop and reference values for the slots set in mask. Unlike
// ClipCurvesToValues it fills in no defaults: unmasked or unbound slots keep what the arrays held,
// and int slots are not handled.
void ClipDeltaToValues(const ClipMuscleConstant& muscle, const ControllerClipEntry& map, const ValueArrayMask& mask, ValueArray& start,
                       ValueArray& stop, ValueArray& reference)
{
    const ValueDelta* deltas = muscle.m_ValueArrayDelta.Get();
    const uint32_t count = muscle.m_ValueArrayDeltaCount;
    const float* referencePose = muscle.m_ValueArrayReferencePose.Get();
    const bool hasReference = referencePose != nullptr && muscle.m_ValueArrayReferencePoseCount > 0;
    const auto masked = [](const uint8_t* bytes, uint32_t n, uint32_t i) { return bytes != nullptr && i < n && bytes[i] != 0; };
    const auto read = [&](int32_t first, int width, float w, float4& s, float4& e, float4& r) {
        float sv[4] = {0, 0, 0, w}, ev[4] = {0, 0, 0, w}, rv[4] = {0, 0, 0, w};
        for (int k = 0; k < width; ++k)
        {
            sv[k] = deltas[first + k].m_Start;
            ev[k] = deltas[first + k].m_Stop;
            const uint32_t at = static_cast<uint32_t>(first + k);
            // Without a reference pose the start value stands in for it. If there is one but it is
            // too short, the lanes beyond its end read 0.
            rv[k] = hasReference ? (at < muscle.m_ValueArrayReferencePoseCount ? referencePose[at] : 0.0f) : sv[k];
        }
        s = float4(sv[0], sv[1], sv[2], sv[3]);
        e = float4(ev[0], ev[1], ev[2], ev[3]);
        r = float4(rv[0], rv[1], rv[2], rv[3]);
    };
    const auto group = [&](uint32_t n, const uint8_t* bytes, uint32_t maskCount, const int16_t* curveMap, const int16_t* fallback, int width, float w,
                           float4* s, float4* e, float4* r, uint32_t sn, uint32_t en, uint32_t rn) {
        for (uint32_t i = 0; i < n; ++i)
        {
            if (!masked(bytes, maskCount, i))
                continue;
            int32_t first = curveMap != nullptr ? curveMap[i] : -1;
            int use = width;
            // Only an entry of exactly -1 turns to the Euler map, the same precedence as in
            // ClipCurvesToValues. Three curves are then read instead of four.
            if (first == -1 && fallback != nullptr)
            {
                first = fallback[i];
                use = 3;
            }
            if (!CurveRange(first, use, count))
                continue;
            float4 a, b, c;
            read(first, use, w, a, b, c);
            // Three curves in a four-wide group mean Euler angles, so all three results are
            // converted; positions and scales are three wide and pass through.
            if (use == 3 && width == 4)
            {
                a = EulerToQuaternion(a, map.eulerRotationOrder != nullptr ? map.eulerRotationOrder[i] : 0);
                b = EulerToQuaternion(b, map.eulerRotationOrder != nullptr ? map.eulerRotationOrder[i] : 0);
                c = EulerToQuaternion(c, map.eulerRotationOrder != nullptr ? map.eulerRotationOrder[i] : 0);
            }
            // The three arrays are bounded separately, since each may hold a different number of
            // slots.
            if (i < sn)
                s[i] = a;
            if (i < en)
                e[i] = b;
            if (i < rn)
                r[i] = c;
        }
    };
    group(mask.m_PositionCount, mask.m_PositionValues.Get(), mask.m_PositionCount, map.positionMap, nullptr, 3, 0.0f, start.m_PositionValues.Get(),
          stop.m_PositionValues.Get(), reference.m_PositionValues.Get(), start.m_PositionCount, stop.m_PositionCount, reference.m_PositionCount);
    group(mask.m_ScaleCount, mask.m_ScaleValues.Get(), mask.m_ScaleCount, map.scaleMap, nullptr, 3, 1.0f, start.m_ScaleValues.Get(),
          stop.m_ScaleValues.Get(), reference.m_ScaleValues.Get(), start.m_ScaleCount, stop.m_ScaleCount, reference.m_ScaleCount);
    group(mask.m_QuaternionCount, mask.m_QuaternionValues.Get(), mask.m_QuaternionCount, map.rotationMap, map.eulerRotationMap, 4, 0.0f,
          start.m_QuaternionValues.Get(), stop.m_QuaternionValues.Get(), reference.m_QuaternionValues.Get(), start.m_QuaternionCount,
          stop.m_QuaternionCount, reference.m_QuaternionCount);
    for (uint32_t i = 0; i < mask.m_FloatCount; ++i)
    {
        if (!masked(mask.m_FloatValues.Get(), mask.m_FloatCount, i))
            continue;
        const int32_t c = map.floatMap != nullptr ? map.floatMap[i] : -1;
        if (!CurveRange(c, 1, count))
            continue;
        const uint32_t at = static_cast<uint32_t>(c);
        if (i < start.m_FloatCount)
            start.m_FloatValues[i] = deltas[at].m_Start;
        if (i < stop.m_FloatCount)
            stop.m_FloatValues[i] = deltas[at].m_Stop;
        if (i < reference.m_FloatCount)
            reference.m_FloatValues[i] =
                hasReference ? (at < muscle.m_ValueArrayReferencePoseCount ? referencePose[at] : 0.0f) : deltas[at].m_Start;
    }
}

namespace
{
// False for the -1 of a channel without a slot as well as for an index past the group.
template<class T>
bool InGroup(int32_t index, uint32_t count)
{
    return index >= 0 && static_cast<uint32_t>(index) < count;
}
}  // namespace

// Fills the local transforms from node up to, but not including, stopNode; a stopNode of -1 goes
// up to the root. The destination is indexed by chain node, bindings and defaults by avatar node.
// A channel without a value slot takes the default pose's value.
void ChainValuesToPose(const Skeleton& chain, const SkeletonPose& defaultPose, const ValueArray& values, const TransformValueBinding* bindings,
                       const int32_t* chainToAvatar, SkeletonPose& destination, int32_t node, int32_t stopNode)
{
    if (node < 0 || node == stopNode || static_cast<uint32_t>(node) >= chain.nodeCount || static_cast<uint32_t>(node) >= destination.nodeCount)
        return;
    // The recursion comes first, so ancestors are written before their children.
    ChainValuesToPose(chain, defaultPose, values, bindings, chainToAvatar, destination, chain.nodeList[node].parentNode, stopNode);
    // A chain node without a valid avatar node leaves its destination transform as it was.
    const int32_t a = chainToAvatar[node];
    if (a < 0 || static_cast<uint32_t>(a) >= defaultPose.nodeCount)
        return;
    const TransformValueBinding& b = bindings[a];
    const xform& d = defaultPose.transforms[a];
    xform& x = destination.transforms[node];
    x.t = InGroup<float4>(b.m_PositionIndex, values.m_PositionCount) ? values.m_PositionValues[b.m_PositionIndex] : d.t;
    x.q = InGroup<float4>(b.m_RotationIndex, values.m_QuaternionCount) ? values.m_QuaternionValues[b.m_RotationIndex] : d.q;
    x.s = InGroup<float4>(b.m_ScaleIndex, values.m_ScaleCount) ? values.m_ScaleValues[b.m_ScaleIndex] : d.s;
}

// The way back from ChainValuesToPose over the same stretch of chain. Channels without a slot are
// dropped. Here the avatar index is tested only against zero, so bindings must cover every avatar
// node the chain maps to.
void PoseToChainValues(const Skeleton& chain, const SkeletonPose& pose, const TransformValueBinding* bindings, const int32_t* chainToAvatar,
                       ValueArray& values, int32_t node, int32_t stopNode)
{
    if (node < 0 || node == stopNode || static_cast<uint32_t>(node) >= chain.nodeCount || static_cast<uint32_t>(node) >= pose.nodeCount)
        return;
    PoseToChainValues(chain, pose, bindings, chainToAvatar, values, chain.nodeList[node].parentNode, stopNode);
    const int32_t a = chainToAvatar[node];
    if (a < 0)
        return;
    const TransformValueBinding& b = bindings[a];
    const xform& x = pose.transforms[node];
    if (InGroup<float4>(b.m_PositionIndex, values.m_PositionCount))
        values.m_PositionValues[b.m_PositionIndex] = x.t;
    if (InGroup<float4>(b.m_RotationIndex, values.m_QuaternionCount))
        values.m_QuaternionValues[b.m_RotationIndex] = x.q;
    if (InGroup<float4>(b.m_ScaleIndex, values.m_ScaleCount))
        values.m_ScaleValues[b.m_ScaleIndex] = x.s;
}

// Needs no chain map, because pose and bindings share the node numbering; the smaller node count
// bounds the copy.
void PoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const TransformValueBinding* bindings, ValueArray& values)
{
    CopySkeletonPoseToValues(pose, bindings, std::min(skeleton.nodeCount, pose.nodeCount), values);
}
}  // namespace dezedaz
