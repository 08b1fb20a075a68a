// The twist correction of the limbs and the IK pass over look-at and limb goals.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Animation/Dezedaz/HumanRetarget.h"
#include "Runtime/Animation/Dezedaz/MuscleSpace.h"
#include "Runtime/Animation/Dezedaz/XformMath.h"

namespace dezedaz
{
using namespace math;

namespace
{
// Rows are in goal order, columns are upper, lower and end bone. Code below takes goals 2 and 3 to
// be the arms.
const int kLimbs[kHumanGoalCount][3] = {
    {kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
    {kRightUpperLeg, kRightLowerLeg, kRightFoot},
    {kLeftUpperArm, kLeftLowerArm, kLeftHand},
    {kRightUpperArm, kRightLowerArm, kRightHand},
};

constexpr float kDegrees = 57.29578f;
constexpr float kIkTinyW = 1e-6f;

float4 IkPos(const SkeletonPose& pose, int32_t node)
{
    const float4& t = pose.transforms[node].t;
    return float4(t.x, t.y, t.z, 0.0f);
}

// NaN fails the first comparison and becomes 0, which switches the weight off.
float IkClamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

int32_t IkParent(const Skeleton& skeleton, int32_t node) { return skeleton.nodeList[node].parentNode; }

// The work pose's frame: the first bone's parent is the identity there.
void CommonStart(const Skeleton& skeleton, const SkeletonPose& localPose, SkeletonPose& workPose, int32_t bone, int32_t child)
{
    // With the parent at identity, the first bone's global rotation in the work pose equals its
    // local one. TransferEndTwist relies on this when it applies a global turn to a local
    // rotation.
    const int32_t parent = IkParent(skeleton, bone);
    if (parent != -1)
        workPose.transforms[parent].q = QuatIdentity();
    ComputeGlobalRotations(skeleton, localPose, workPose, child, bone);
}

float4 TurnBy(const float4& r, const float4& q)
{
    // SolveLimbHint produces a zero r when bend and hint point in opposite directions. It cannot
    // be normalized, so q is returned unchanged.
    if (!(Dot(r, r) > 0.0f))
        return q;
    return QuatNormalize(QuatMul(r, q));
}
}  // namespace

namespace ikmath
{
float FastAsin(float x)
{
    // Works on the absolute value and restores the sign at the end. An input of 1 gives 1.57046,
    // slightly under pi / 2; larger ones are capped under the root and give the same instead of
    // NaN.
    const float a = std::fabs(x);
    const float r = 1.57046f - Sqrt(1.0f - std::min(a, 1.0f)) * (1.57046f - 0.202755f * a + 0.0472596f * a * a);
    return std::copysign(r, x);
}

float FastAcos(float x) { return 1.5707964f - FastAsin(x); }

float FastPow(float x, float e)
{
    // Reads exponent and mantissa from the bits, approximates log2, multiplies by e and rebuilds
    // the power of two: 0.5 with e = 4 gives -1 * 4 = -4, then 0.0625. The sign bit is ignored, so
    // x must not be negative. For x = 0 and e = 4 the lower bound on y yields a tiny number, not
    // 0.
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    const float exponent = static_cast<float>((bits >> 23) & 0xFFu);
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &mantissaBits, 4);
    m -= 1.0f;
    const float log2 = exponent - 127.0f + m * 1.4379071f + m * m * (0.19438113f * m - 0.6322882f);
    const float y = std::max(log2 * e, -127.0f);
    const float whole = std::floor(y);
    const float r = y - whole;
    return std::ldexp(1.0f + 0.6822701f * r + 0.31772992f * r * r, static_cast<int>(whole));
}
}  // namespace ikmath

// Rebuilds a bone's rotation from its muscles while the child keeps its orientation. The child's
// rotation Q is saved before the change and turned back into a local rotation afterwards, so the
// child makes up for whatever the bone's rotation gained or lost. Both bones need a node and axes,
// otherwise nothing happens.
void CorrectLimbTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& workPose, int bone, int child)
{
    const Skeleton& skeleton = *human.bodySkeleton;
    const int32_t b = HumanBoneNode(human, bone), c = HumanBoneNode(human, child);
    if (b == -1 || c == -1 || NodeAxes(skeleton, b) == nullptr || NodeAxes(skeleton, c) == nullptr)
        return;
    CommonStart(skeleton, localPose, workPose, b, c);
    const float4 q0 = localPose.transforms[b].q;
    const float4 Q = workPose.transforms[c].q;
    localPose.transforms[b].q = RotationFromMuscles(NodeAxes(skeleton, b), GetBoneMuscles(skeleton, localPose, b));
    AlignBoneAxis(skeleton, q0, localPose.transforms[b].q, b);
    ComputeGlobalRotations(skeleton, localPose, workPose, c, b);
    workPose.transforms[c].q = Q;
    ComputeLocalRotations(skeleton, workPose, localPose, c, c);
}

void CorrectLimbTwists(const Human& human, SkeletonPose& localPose, SkeletonPose& workPose)
{
    // In each limb the lower pair comes first. The upper pair then rewrites the lower bone's local
    // rotation but keeps its orientation, so the end bone's orientation from the first pair
    // stands.
    static const int kPairs[8][2] = {
        {kLeftLowerArm, kLeftHand}, {kLeftUpperArm, kLeftLowerArm}, {kRightLowerArm, kRightHand}, {kRightUpperArm, kRightLowerArm},
        {kLeftLowerLeg, kLeftFoot}, {kLeftUpperLeg, kLeftLowerLeg}, {kRightLowerLeg, kRightFoot}, {kRightUpperLeg, kRightLowerLeg},
    };
    for (const auto& pair : kPairs)
        CorrectLimbTwist(human, localPose, workPose, pair[0], pair[1]);
}

// Moves twist about x from the end bone into the lower bone while the end keeps its orientation Q.
// It returns true only if every pass ran. False means missing nodes or axes, a twist under the
// threshold (in degrees), or a twist that grew; what earlier passes did stays in localPose.
bool TransferEndTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& workPose, int lower, int end, int passes, float threshold)
{
    const Skeleton& skeleton = *human.bodySkeleton;
    const int32_t L = HumanBoneNode(human, lower), E = HumanBoneNode(human, end);
    const Axes* axesL = L == -1 ? nullptr : NodeAxes(skeleton, L);
    const Axes* axesE = E == -1 ? nullptr : NodeAxes(skeleton, E);
    if (axesL == nullptr || axesE == nullptr)
        return false;
    CommonStart(skeleton, localPose, workPose, L, E);
    const float4 q0 = localPose.transforms[L].q;
    const float4 Q = workPose.transforms[E].q;
    // The local rotation for which h below is identity, that is, the bone's neutral rotation.
    const float4 nL = QuatNormalize(QuatMul(axesL->preQ, QuatConj(axesL->postQ)));
    const float4 nE = QuatNormalize(QuatMul(axesE->preQ, QuatConj(axesE->postQ)));
    float previous = 360.0f;
    for (int i = 0; i < passes; ++i)
    {
        const float4 h = QuatNormalize(QuatMul(QuatConj(axesE->preQ), QuatMul(localPose.transforms[E].q, axesE->postQ)));
        const float r = Rcp(h.w != 0.0f ? h.w : kIkTinyW);
        // h is split into swing times twist. Dividing by w makes tx the tangent of half the twist,
        // and Y and Z describe the swing with the twist undone. tx = 0.1 means 2 * atan(0.1),
        // about 11.4 degrees.
        const float tx = h.x * r, ty = h.y * r, tz = h.z * r;
        const float d = Rcp(1.0f + tx * tx);
        const float Y = (ty - tx * tz) * d, Z = (tz + tx * ty) * d;
        const float twist = std::fabs(2.0f * std::atan(tx)) * kDegrees;
        // The negated comparison also stops on NaN. Growth counts from the third pass on, as the
        // first pass starts from neutral rotations and the later ones from the current swing.
        if (!(twist >= threshold) || (i > 1 && twist > previous))
            return false;
        previous = twist;
        if (i == 0)
        {
            localPose.transforms[L].q = nL;
            localPose.transforms[E].q = nE;
            ComputeGlobalRotations(skeleton, localPose, workPose, E, L);
        }
        else
        {
            localPose.transforms[E].q = QuatNormalize(QuatMul(axesE->preQ, QuatMul(QuatNormalize(float4(0.0f, Y, Z, 1.0f)), QuatConj(axesE->postQ))));
            ComputeGlobalRotations(skeleton, localPose, workPose, E, E);
        }
        // The turn from where the end landed to Q. Applied to the lower bone, it carries the end
        // along, and the end's own local rotation covers what alignment then takes away.
        const float4 delta = QuatMul(Q, QuatConj(workPose.transforms[E].q));
        localPose.transforms[L].q = QuatNormalize(QuatMul(delta, localPose.transforms[L].q));
        AlignBoneAxis(skeleton, q0, localPose.transforms[L].q, L);
        ComputeGlobalRotations(skeleton, localPose, workPose, E, L);
        workPose.transforms[E].q = Q;
        ComputeLocalRotations(skeleton, workPose, localPose, E, E);
    }
    return true;
}

float4 GoalRotationOffset(int goal)
{
    static const float4 kOffsets[kHumanGoalCount] = {
        float4(0.5f, -0.5f, 0.5f, 0.5f), float4(0.5f, -0.5f, 0.5f, 0.5f), float4(0.707107f, 0.0f, 0.707107f, 0.0f), float4(0.0f, 0.707107f, 0.0f, 0.707107f)};
    return kOffsets[goal];
}

float4 DefaultGoalHintPosition(const Human& human, const SkeletonPose& globalPose, int goal)
{
    const int32_t lower = HumanBoneNode(human, kLimbs[goal][1]), end = HumanBoneNode(human, kLimbs[goal][2]);
    if (lower == -1)
        return float4();
    const float4 k = IkPos(globalPose, lower);
    if (goal >= 2 || end == -1)
        return k;
    const float4 q = BoneFrameRotation(human, end, globalPose.transforms[end].q);
    // The foot frame's y axis in global space. The knee hint lies a quarter of the body scale from
    // the knee against it, while an elbow hint is the elbow itself.
    const float4 y(2.0f * (q.x * q.y - q.w * q.z), 2.0f * (q.y * q.y + q.w * q.w) - 1.0f, 2.0f * (q.y * q.z + q.w * q.x), 0.0f);
    return k - y * (0.25f * human.bodyScale);
}

float4 LookAtRotation(const float4& b, const float4& f, const float4& F, const float4& axis, const float4& T, float w)
{
    // p is the point now looked at, as far from f as T is, so the gaze runs along minus axis in
    // frame F. The result turns p towards T about b; w = 0 gives no turn and w = 1 the full one.
    const float4 p = f - QuatRotate(F, axis * Length3(T - f));
    const float4 r = ShortestRotation(p - b, T - b);
    return QuatNormalize(float4(w * r.x, w * r.y, w * r.z, r.w));
}

void StretchLimb(const Skeleton&, int32_t a, int32_t b, int32_t c, const float4& P, float g, SkeletonPose& localPose, SkeletonPose& globalPose)
{
    const float4 A = IkPos(globalPose, a), B = IkPos(globalPose, b), C = IkPos(globalPose, c);
    const float reach = Length3(B - A) + Length3(C - B);
    if (!(g > 0.0f) || !(reach > 0.0f))
        return;
    // With g = 0.1 stretching starts at 0.9 of the reach. At t = 1, k is 0.5 and m is 1.025; from
    // t = 1.1 on, m stays at 1.1. The change goes into local translations alone, so the caller has
    // to recompute the global chain.
    const float t = Length3(P - A) / reach;
    if (!(t > 1.0f - g))
        return;
    const float k = IkClamp01((t - (1.0f - g)) / (2.0f * g));
    const float m = 1.0f + g * k * k;
    localPose.transforms[b].t = localPose.transforms[b].t * m;
    localPose.transforms[c].t = localPose.transforms[c].t * m;
}

void SolveLimb(float w, const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const float4& P, SkeletonPose& localPose, SkeletonPose& globalPose)
{
    const float4 qaOld = localPose.transforms[a].q, qbOld = localPose.transforms[b].q;
    // Resets the joint before the triangle is measured: the y muscle is dropped and z cut to 0.9.
    // The old rotations are saved above because the weights blend from them.
    SetBoneRotationFromMuscles(skeleton, localPose, GetBoneMuscles(skeleton, localPose, b) * float4(1.0f, 0.0f, 0.9f, 0.0f), b);
    ComputeGlobalChain(skeleton, localPose, globalPose, c, b);

    const float4 A = IkPos(globalPose, a), B = IkPos(globalPose, b), C = IkPos(globalPose, c);
    const float l1 = Length3(B - A), l2 = Length3(C - B);
    if (l1 > 0.0f && l2 > 0.0f)
    {
        const float4 n = SafeNormalize3(Cross3(B - A, C - B));
        const float den = 2.0f * l1 * l2;
        // Law of cosines for the angle at b. With both segments 1 long, a squared distance of 3
        // gives -0.5 (120 degrees) and a target at squared distance 2 gives 0 (90), so the joint
        // closes by 30 degrees. The clamp turns a target out of reach into a straight limb.
        const float cosNow = std::clamp((l1 * l1 + l2 * l2 - Dot3(C - A, C - A)) / den, -1.0f, 1.0f);
        const float cosGoal = std::clamp((l1 * l1 + l2 * l2 - Dot3(P - A, P - A)) / den, -1.0f, 1.0f);
        const float delta = ikmath::FastAcos(cosNow) - ikmath::FastAcos(cosGoal);
        const float s = muscle::PolySin(delta * 0.5f);
        const float4 turn(n.x * s, n.y * s, n.z * s, muscle::PolyCos(delta * 0.5f));
        globalPose.transforms[b].q = QuatNormalize(QuatMul(turn, globalPose.transforms[b].q));
    }
    ComputeLocalChain(skeleton, globalPose, localPose, b, b);
    const float4 qbNew = QuatSignAligned(localPose.transforms[b].q, qbOld);
    localPose.transforms[b].q = QuatNormalize(qbOld + (qbNew - qbOld) * w);
    ComputeGlobalChain(skeleton, localPose, globalPose, c, b);

    const float4 Cn = IkPos(globalPose, c);
    // This needs the blended bend: a is swung so that c, where it now is, comes to lie in the
    // direction of P.
    globalPose.transforms[a].q = QuatNormalize(QuatMul(ShortestRotation(Cn - A, P - A), globalPose.transforms[a].q));
    ComputeLocalChain(skeleton, globalPose, localPose, a, a);
    const float4 qaNew = localPose.transforms[a].q;
    const float4 qaOldAligned = QuatSignAligned(qaOld, qaNew);
    // The upper bone follows faster than the joint: w = 0.5 gives f = 0.0625, so about 94 percent
    // of the new rotation is in. globalPose keeps the unblended turn and must be recomputed before
    // b or c is read.
    const float f = ikmath::FastPow(1.0f - IkClamp01(w), 4.0f);
    localPose.transforms[a].q = QuatNormalize(qaNew + (qaOldAligned - qaNew) * f);
}

void SolveLimbHint(float w, float tolerance, const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const float4& H, SkeletonPose& localPose,
                   SkeletonPose& globalPose)
{
    const float4 A = IkPos(globalPose, a), B = IkPos(globalPose, b), C = IkPos(globalPose, c);
    const float4 axis = C - A;
    const float axisLength = Length3(axis);
    if (!(axisLength > 0.0f))
        return;
    const float4 n = axis * (1.0f / axisLength);
    // k is the joint's offset from the line a to c, and o below is the hint's. Turning k towards o
    // about that line leaves c in place.
    const float4 k = (B - A) - n * Dot3(B - A, n);
    const float kl = Length3(k);
    if (!(kl > 0.0f))
        return;
    const float4 h(H.x, H.y, H.z, 0.0f);
    const float4 o = (h - A) - n * Dot3(h - A, n);
    const float ol = Length3(o);
    if (!(ol > 0.0f))
        return;
    const float e = tolerance * (Length3(B - A) + Length3(C - B));
    if (kl <= e)
        return;
    // Near a straight limb the bend direction means little, so the hint fades in between e and 2e:
    // for a limb of length 1 and tolerance 0.05, kl = 0.075 gives s = 0.5.
    float s = kl > 2.0f * e ? 1.0f : 1.0f - (2.0f * e - kl) / (2.0f * e - e);
    s *= w;
    const float4 cross = Cross3(k, o);
    const float4 r(s * cross.x, s * cross.y, s * cross.z, Dot3(k, o) + kl * ol);
    globalPose.transforms[a].q = TurnBy(r, globalPose.transforms[a].q);
    ComputeLocalChain(skeleton, globalPose, localPose, a, a);
}

void SetEndBoneRotation(const Human& human, const float4& rotation, int goal, SkeletonPose& localPose, SkeletonPose& globalPose, SkeletonPose& scratchPose)
{
    const Skeleton& skeleton = *human.bodySkeleton;
    const int32_t e = HumanBoneNode(human, kLimbs[goal][2]);
    if (e == -1)
        return;
    const int32_t parent = IkParent(skeleton, e);
    // rotation is global, so the parent's entry in globalPose must be current here.
    const float4 parentQ = parent == -1 ? QuatIdentity() : globalPose.transforms[parent].q;
    localPose.transforms[e].q = QuatNormalize(QuatMul(QuatConj(parentQ), rotation));
    TransferEndTwist(human, localPose, scratchPose, kLimbs[goal][1], kLimbs[goal][2], 1, 0.05f);
}

namespace
{
float4 EyeMidpoint(const Human& human, const SkeletonPose& globalPose, int32_t head)
{
    const int32_t le = HumanBoneNode(human, kLeftEye), re = HumanBoneNode(human, kRightEye);
    const xform& h = globalPose.transforms[head];
    if (le == -1 || re == -1)
        return IkPos(globalPose, head);
    const SkeletonPose& defaults = *human.bodyDefaultPose;
    // Default local offsets of the eyes are carried along by the head, so animated eyes do not
    // shift the point.
    const float4 mid = (defaults.transforms[le].t + defaults.transforms[re].t) * 0.5f;
    const float4 p = h.t + QuatRotate(h.q, h.s * mid);
    return float4(p.x, p.y, p.z, 0.0f);
}

void TurnGlobal(const Skeleton& skeleton, SkeletonPose& localPose, SkeletonPose& globalPose, int32_t node, const float4& r)
{
    // Updates this node alone; nodes below it are stale in globalPose until ComputeGlobalChain
    // runs.
    globalPose.transforms[node].q = QuatNormalize(QuatMul(r, globalPose.transforms[node].q));
    ComputeLocalRotations(skeleton, globalPose, localPose, node, node);
}
}  // namespace

// Turns the body towards the look-at point, then solves limb positions and hints, then end
// rotations. globalPose must match localPose on entry. Stages write localPose and leave parts of
// globalPose stale, so each chain is recomputed before it is read. Limbs follow the spine because
// turning it moves the shoulders, and end rotations come last because solving a limb turns its
// hand or foot.
void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& localPose, SkeletonPose& globalPose, SkeletonPose& scratchPose)
{
    const Skeleton& skeleton = *human.bodySkeleton;
    const auto node = [&](int bone) { return HumanBoneNode(human, bone); };
    const float4 weights(IkClamp01(pose.m_LookAtWeight.x), IkClamp01(pose.m_LookAtWeight.y), IkClamp01(pose.m_LookAtWeight.z),
                         IkClamp01(pose.m_LookAtWeight.w));
    float4 T(pose.m_LookAtPosition.x, pose.m_LookAtPosition.y, pose.m_LookAtPosition.z, 0.0f);
    const int32_t head = node(kHead), spine = node(kSpine), chest = node(kChest), neck = node(kNeck), hips = node(kHips);
    const float4 up(0.0f, 1.0f, 0.0f, 0.0f);

    if (head != -1 && weights.x > 0.0f)
    {
        const float4 E = EyeMidpoint(human, globalPose, head);
        const float4 F = BoneFrameRotation(human, head, globalPose.transforms[head].q);
        const float4 d = T - E;
        const float4 v = QuatRotate(F, float4(0.0f, -Length3(d), 0.0f, 0.0f));
        float4 G = ShortestRotation(v, d);
        if (G.w < 0.0f)
            G = -G;
        // The cosine of half the widest turn allowed: weight 0.5 allows 90 degrees and gives about
        // 0.7071, weight 1 allows none and puts T straight ahead.
        const float c = muscle::PolyCos((1.0f - weights.x) * 180.0f * 0.017453292f * 0.5f);
        // A turn wider than the clamp's cone is cut back to its edge: same axis, w = c. (Pulling
        // the vector part by 1 - h leaves a right-angle target 27 degrees off at clamp 1.)
        if (G.w < c && c > 0.0f)
        {
            const float vectorLength = Length3(G);
            const float k = vectorLength > 0.0f ? Sqrt(std::max(1.0f - c * c, 0.0f)) / vectorLength : 0.0f;
            G = float4(G.x * k, G.y * k, G.z * k, c);
        }
        T = E + QuatRotate(G, v);
        T.w = 0.0f;
    }
    if (head != -1 && spine != -1 && weights.y > 0.0f)
    {
        // Spine and chest take half the weight each; without a chest the spine takes it all.
        const float w = chest != -1 ? weights.y * 0.5f : weights.y;
        const float4 F = BoneFrameRotation(human, head, globalPose.transforms[head].q);
        TurnGlobal(skeleton, localPose, globalPose, spine, LookAtRotation(IkPos(globalPose, spine), IkPos(globalPose, head), F, up, T, w));
        if (chest != -1)
        {
            ComputeGlobalChain(skeleton, localPose, globalPose, head, spine);
            const float4 Fc = BoneFrameRotation(human, head, globalPose.transforms[head].q);
            TurnGlobal(skeleton, localPose, globalPose, chest, LookAtRotation(IkPos(globalPose, chest), IkPos(globalPose, head), Fc, up, T, w));
        }
    }
    if (head != -1 && weights.z > 0.0f)
    {
        ComputeGlobalChain(skeleton, localPose, globalPose, head, spine != -1 ? spine : head);
        if (neck != -1)
        {
            const float4 E = EyeMidpoint(human, globalPose, head);
            const float4 F = BoneFrameRotation(human, head, globalPose.transforms[head].q);
            TurnGlobal(skeleton, localPose, globalPose, neck, LookAtRotation(IkPos(globalPose, neck), E, F, up, T, weights.z * 0.5f));
            ComputeGlobalChain(skeleton, localPose, globalPose, head, neck);
        }
        // The eye midpoint moves as the head turns, so each pass measures again. For small angles,
        // weight 0.5 closes about 0.25 of the remaining gap per pass, roughly 58 percent after
        // three.
        const float w2 = weights.z * weights.z;
        for (int pass = 0; pass < 3; ++pass)
        {
            const float4 E = EyeMidpoint(human, globalPose, head);
            const float4 F = BoneFrameRotation(human, head, globalPose.transforms[head].q);
            TurnGlobal(skeleton, localPose, globalPose, head, LookAtRotation(IkPos(globalPose, head), E, F, up, T, w2));
            ComputeGlobalChain(skeleton, localPose, globalPose, head, head);
        }
    }
    if (weights.w > 0.0f)
        for (int bone : {kLeftEye, kRightEye})
        {
            const int32_t eye = node(bone);
            if (eye == -1)
                continue;
            ComputeGlobalChain(skeleton, localPose, globalPose, eye, spine != -1 ? spine : eye);
            const float4 F = BoneFrameRotation(human, eye, globalPose.transforms[eye].q);
            const float4 p = IkPos(globalPose, eye);
            // The eyes look along +x of their frame, hence minus x as the axis, and they turn
            // about the very point they look from.
            TurnGlobal(skeleton, localPose, globalPose, eye, LookAtRotation(p, p, F, float4(-1.0f, 0.0f, 0.0f, 0.0f), T, weights.w));
        }

    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        const int32_t a = node(kLimbs[g][0]), b = node(kLimbs[g][1]), c = node(kLimbs[g][2]);
        if (a == -1 || b == -1 || c == -1)
            continue;
        const HumanGoal& goal = pose.m_GoalArray[g];
        const float4 P(goal.m_X.t.x, goal.m_X.t.y, goal.m_X.t.z, 0.0f);
        const float wT = IkClamp01(goal.m_WeightT);
        if (wT > 0.0f)
        {
            ComputeGlobalChain(skeleton, localPose, globalPose, c, hips != -1 ? hips : c);
            const float4 endPos = IkPos(globalPose, c);
            // Stretch is judged by the weighted target, while SolveLimb gets the full P and
            // applies the weight to its rotations.
            const float4 target = endPos + (P - endPos) * wT;
            const float stretch = wT * (g >= 2 ? human.armStretchLimit : human.legStretchLimit);
            StretchLimb(skeleton, a, b, c, target, stretch, localPose, globalPose);
            ComputeGlobalChain(skeleton, localPose, globalPose, c, a);
            SolveLimb(wT, skeleton, a, b, c, P, localPose, globalPose);
        }
        const float wH = IkClamp01(goal.m_HintWeightT);
        if (wH > 0.0f)
        {
            // The hint turns the limb about the solved line from a to c, so it needs the positions
            // that result from SolveLimb's blended rotations.
            ComputeGlobalChain(skeleton, localPose, globalPose, c, a);
            SolveLimbHint(wH, 0.05f, skeleton, a, b, c, goal.m_HintT, localPose, globalPose);
        }
    }
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        const int32_t c = node(kLimbs[g][2]);
        const float wR = IkClamp01(pose.m_GoalArray[g].m_WeightR);
        if (c == -1 || !(wR > 0.0f))
            continue;
        ComputeGlobalChain(skeleton, localPose, globalPose, c, hips != -1 ? hips : c);
        const float4 F = BoneFrameRotation(human, c, globalPose.transforms[c].q);
        const float4 goalQ = QuatSignAligned(pose.m_GoalArray[g].m_X.q, F);
        // The blend happens between frame rotations, the form the goal is given in, and is
        // converted back to a bone rotation afterwards. The signs are matched first so that it
        // takes the short way.
        const float4 Fw = QuatNormalize(F + (goalQ - F) * wR);
        SetEndBoneRotation(human, BoneRotationFromFrame(human, c, Fw), g, localPose, globalPose, scratchPose);
    }
}
}  // namespace dezedaz
