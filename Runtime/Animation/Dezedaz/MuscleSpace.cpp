/*
 * Turns muscle values into a bone's local rotation and back. One way, limits scale the muscles to
 * angles, the joint type combines these into one quaternion, and the pre and post rotations carry
 * it from the joint frame to the bone's; the other way undoes each step in reverse. The two
 * directions must change together, or a pose would drift on each round trip. The vector helpers at
 * the end serve to swing a bone's axis onto a reference.
 */
#include "Runtime/Animation/Dezedaz/MuscleSpace.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Dezedaz/XformMath.h"

namespace dezedaz
{
using namespace math;

namespace muscle
{
namespace
{
constexpr float kWrapPi = 3.1415927f;
constexpr float kWrapTwoPi = 6.2831855f;
constexpr float kInvTwoPi = 0.15915494f;
// Just below pi/2, so the tangent stays finite.
constexpr float kHalfLimit = 1.5707954f;
// Stands for a w of 0 before dividing by it.
constexpr float kTinyW = 1e-6f;
// Where the middle Euler angle is taken as a right angle.
constexpr float kGimbalSine = 0.99999595f;

// Approximates the sine of c turns and fits only c in [-0.25, 0.25]; PolyCos and PolySin fold
// their angle into that range first.
float Poly(float c)
{
    const float c2 = c * c;
    return c * (6.2831855f - 41.283184f * c2 + 76.03546f * c2 * c2);
}

// Each side of zero has its own limit: with limits -0.5 and 2, an angle of -0.25 gives -0.5 and an
// angle of 1 gives 0.5. Nothing is clamped, so angles past a limit give values beyond 1. A limit
// on the wrong side of zero passes the angle through unscaled.
float ProjectOne(float v, float mn, float mx)
{
    if (v < 0.0f)
        return mn < 0.0f ? Div(-v, mn) : (mn > 0.0f ? v : 0.0f);
    return mx > 0.0f ? Div(v, mx) : (mx < 0.0f ? v : 0.0f);
}

// Undoes ProjectOne on the same branches, except that a limit of 0 has already lost the angle.
float UnprojectOne(float m, float mn, float mx)
{
    if (m < 0.0f)
        return mn < 0.0f ? -mn * m : (mn > 0.0f ? m : 0.0f);
    return mx > 0.0f ? m * mx : (mx < 0.0f ? m : 0.0f);
}

float SafeW(float w) { return w != 0.0f ? w : kTinyW; }
}  // namespace

float WrapAngle(float a)
{
    // Shifting by half a turn before removing whole turns centres the result on zero: 4 becomes 4
    // - 2 pi, about -2.283, and -4 becomes 2.283.
    const float m = std::fabs(a) + kWrapPi;
    return std::copysign(1.0f, a) * ((m - std::trunc(m / kWrapTwoPi) * kWrapTwoPi) - kWrapPi);
}

float PolyCos(float h)
{
    const float t = h * kInvTwoPi;
    // The distance to the nearest whole turn is 0 to 0.5, so the argument stays within a quarter
    // turn. For pi it is 0.5, Poly gets -0.25 and the cosine comes out as about -1.
    return Poly(0.25f - std::fabs(t - std::nearbyint(t)));
}

float PolySin(float h)
{
    // A sine is the cosine a quarter turn earlier.
    const float t = h * kInvTwoPi - 0.25f;
    return Poly(0.25f - std::fabs(t - std::nearbyint(t)));
}

float4 Project(const float4& a, const float4& mn, const float4& mx)
{
    return float4(ProjectOne(a.x, mn.x, mx.x), ProjectOne(a.y, mn.y, mx.y), ProjectOne(a.z, mn.z, mx.z), 0.0f);
}

float4 Unproject(const float4& m, const float4& mn, const float4& mx)
{
    return float4(UnprojectOne(m.x, mn.x, mx.x), UnprojectOne(m.y, mn.y, mx.y), UnprojectOne(m.z, mn.z, mx.z), 0.0f);
}

namespace
{
float HalfTangent(float angle, float sign)
{
    const float h = std::clamp(WrapAngle(angle) * 0.5f, -kHalfLimit, kHalfLimit);
    const float t = Div(PolySin(h), PolyCos(h));
    return sign < 0.0f ? -t : t;
}

// axis 0, 1 or 2 picks x, y or z by indexing from x, which relies on float4 keeping its floats in
// a row.
float4 AxisQuat(int axis, float angle)
{
    const float h = angle * 0.5f;
    float4 q(0.0f, 0.0f, 0.0f, PolyCos(h));
    (&q.x)[axis] = PolySin(h);
    return q;
}

float Signed(float v, float sign) { return sign < 0.0f ? -v : v; }

// X applied first, then Y, then Z: q = qz qy qx.
float4 EulerToQuat(const float4& a)
{
    return QuatNormalize(QuatMul(AxisQuat(2, a.z), QuatMul(AxisQuat(1, a.y), AxisQuat(0, a.x))));
}

float4 QuatToEuler(const float4& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float r20 = 2.0f * (x * z - w * y);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    const float s = std::clamp(-r20, -1.0f, 1.0f);
    if (std::fabs(s) >= kGimbalSine)
    {
        // Only the difference of the outer angles is known: it all goes to X.
        const float r12 = 2.0f * (y * z - w * x), r11 = 1.0f - 2.0f * (x * x + z * z);
        return float4(std::atan2(-r12, r11), std::copysign(1.5707964f, s), 0.0f, 0.0f);
    }
    const float r21 = 2.0f * (y * z + w * x), r22 = 1.0f - 2.0f * (x * x + y * y);
    const float r10 = 2.0f * (x * y + w * z), r00 = 1.0f - 2.0f * (y * y + z * z);
    return float4(std::atan2(r21, r22), std::asin(s), std::atan2(r10, r00), 0.0f);
}
}  // namespace
}  // namespace muscle

const Axes* NodeAxes(const Skeleton& skeleton, int32_t node)
{
    if (node < 0 || static_cast<uint32_t>(node) >= skeleton.nodeCount)
        return nullptr;
    const int32_t slot = skeleton.nodeList[node].axesSlot;
    if (slot < 0 || static_cast<uint32_t>(slot) >= skeleton.axesCount)
        return nullptr;
    return &skeleton.axesList[slot];
}

float4 RotationFromMuscles(const Axes* axes, const float4& m)
{
    using namespace muscle;
    // Without a joint frame the muscles are taken directly as half-angle tangents, with no limits
    // or signs.
    if (axes == nullptr)
        return QuatNormalize(float4(m.x, m.y, m.z, 1.0f));
    const float4 a = Unproject(m, axes->limitMin, axes->limitMax);
    float4 g;
    if (axes->type == 3)
    {
        g = EulerToQuat(float4(Signed(a.x, axes->sign.x), Signed(a.y, axes->sign.y), Signed(a.z, axes->sign.z), 0.0f));
    }
    else
    {
        // With tangents of half angles, (x, y, z, 1) is a rotation before normalising. Type 1
        // multiplies out the swing (0, y, z, 1) times the twist (x, 0, 0, 1), so the twist applies
        // first; type 2 has the opposite order, which flips the cross terms. Other types use the
        // three tangents as one joint vector.
        const float4 t(HalfTangent(a.x, axes->sign.x), HalfTangent(a.y, axes->sign.y), HalfTangent(a.z, axes->sign.z), 0.0f);
        if (axes->type == 1)
            g = float4(t.x, t.y + t.x * t.z, t.z - t.x * t.y, 1.0f);
        else if (axes->type == 2)
            g = float4(t.x, t.y - t.x * t.z, t.z + t.x * t.y, 1.0f);
        else
            g = float4(t.x, t.y, t.z, 1.0f);
        g = QuatNormalize(g);
    }
    return QuatNormalize(QuatMul(axes->preQ, QuatMul(g, QuatConj(axes->postQ))));
}

float4 MusclesFromRotation(const Axes* axes, const float4& q)
{
    using namespace muscle;
    if (axes == nullptr)
    {
        const float r = Rcp(SafeW(q.w));
        return float4(q.x * r, q.y * r, q.z * r, 0.0f);
    }
    // Conjugates stand in for inverses, which holds only while preQ and postQ have unit length.
    const float4 h = QuatNormalize(QuatMul(QuatConj(axes->preQ), QuatMul(q, axes->postQ)));
    float4 angles;
    if (axes->type == 3)
    {
        const float4 e = QuatToEuler(h);
        angles = float4(Signed(e.x, axes->sign.x), Signed(e.y, axes->sign.y), Signed(e.z, axes->sign.z), 0.0f);
    }
    else
    {
        // Dividing by w brings back the form with w 1 and makes q and its negative give the same
        // muscles.
        const float r = Rcp(SafeW(h.w));
        const float4 t(h.x * r, h.y * r, h.z * r, 0.0f);
        float X = t.x, Y = t.y, Z = t.z;
        if (axes->type == 1 || axes->type == 2)
        {
            // Solves the two cross-term equations of RotationFromMuscles for Y and Z. In type 1,
            // tangents 1, 0.5 and 0.25 were stored as 1, 0.75 and -0.25; here Y = (0.75 + 0.25) /
            // 2 = 0.5 and Z = (-0.25 + 0.75) / 2 = 0.25.
            const float d = Rcp(1.0f + t.x * t.x);
            const float s = axes->type == 1 ? 1.0f : -1.0f;
            Y = (t.y - s * t.x * t.z) * d;
            Z = (t.z + s * t.x * t.y) * d;
        }
        angles = float4(2.0f * std::atan(Signed(X, axes->sign.x)), 2.0f * std::atan(Signed(Y, axes->sign.y)),
                        2.0f * std::atan(Signed(Z, axes->sign.z)), 0.0f);
    }
    return Project(angles, axes->limitMin, axes->limitMax);
}

void SetBoneRotationFromMuscles(const Skeleton& skeleton, SkeletonPose& pose, const float4& muscles, int32_t node)
{
    // node indexes the pose directly, so it must be valid there; the range check in NodeAxes
    // covers only the skeleton.
    pose.transforms[node].q = RotationFromMuscles(NodeAxes(skeleton, node), muscles);
}

float4 GetBoneMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    return MusclesFromRotation(NodeAxes(skeleton, node), pose.transforms[node].q);
}

float4 SafeNormalize3(const float4& v)
{
    const float d = Dot3(v, v);
    // Written as a negated comparison so that a NaN length also ends in the zero vector.
    if (!(d > 0.0f))
        return float4();
    return float4(v.x, v.y, v.z, 0.0f) * Rsqrt(d);
}

float4 ShortestRotation(const float4& a, const float4& b)
{
    // Cross product and dot product plus the lengths' product form a quaternion of half the angle
    // between a and b, whatever their lengths. For the X and Y axes it is (0, 0, 1, 1), a 90
    // degree turn about Z once normalised.
    const float4 s = Cross3(a, b);
    const float w = Dot3(a, b) + Sqrt(Dot3(a, a) * Dot3(b, b));
    const float4 r(s.x, s.y, s.z, w);
    // Opposite (or zero) vectors: no turn is preferred over another, so none is made.
    if (!(Dot(r, r) > 1e-12f * (Dot3(a, a) * Dot3(b, b))) || !(w > 0.0f))
        return QuatIdentity();
    return QuatNormalize(r);
}

namespace
{
// The first column of the rotation matrix of x times post, which is where the joint frame's X axis
// points.
float4 BoneAxis(const float4& x, const float4& post)
{
    const float4 u = QuatNormalize(QuatMul(x, post));
    return float4(2.0f * (u.x * u.x + u.w * u.w - 0.5f), 2.0f * (u.x * u.y + u.w * u.z), 2.0f * (u.x * u.z - u.w * u.y), 0.0f);
}
}  // namespace

float4 AlignBoneAxis(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node)
{
    const Axes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
        return rotation;
    const float4 a = BoneAxis(rotation, axes->postQ), b = BoneAxis(reference, axes->postQ);
    // Multiplying on the left applies the correction after the existing rotation, in the parent's
    // space. Being the shortest turn, it adds no twist about the bone axis.
    rotation = QuatNormalize(QuatMul(ShortestRotation(a, b), rotation));
    return rotation;
}
}  // namespace dezedaz
