/*
 * Combines the root motion of several inputs and converts between velocities and per-step deltas.
 * A weighted mix must run in order: ClearMotionOutputForBlend, one AccumulateMotionOutput per
 * input, then FinishMotionOutputBlend with the summed weight; BlendMotionOutput instead moves a
 * finished output towards another in one call. The same flags and mask must be passed throughout,
 * since they decide which fields are touched and the others keep their old values. The conversions
 * rely on m_DeltaTime, which none of the blending functions write.
 */
#include "Runtime/Animation/Dezedaz/MotionOutput.h"

#include <algorithm>
#include <new>

#include "Runtime/Animation/Dezedaz/XformMath.h"

namespace dezedaz
{
using namespace math;

namespace
{
// The root-motion group (velocities, gravity weight) applies to root-motion nodes and to human
// nodes whose mask keeps the root.
bool RootMotionGroupApplies(bool rootMotion, bool human, const HumanPoseMask& mask)
{
    return rootMotion || (human && mask.Test(kMaskRootIndex));
}

// Adds a weighted share without normalising, so dst.q is no unit rotation until FinishQ has run. A
// quaternion and its negative are the same rotation, so signs are aligned first; otherwise two
// similar inputs could cancel out. Scale is left alone and keeps the 1 it was cleared to.
void AccumulateX(xform& dst, const xform& src, float w)
{
    dst.t = dst.t + src.t * w;
    dst.q = dst.q + QuatSignAligned(src.q * w, dst.q);
}

// Both ends are complete transforms here, so the rotation is normalised at once and scale is
// blended too, unlike in AccumulateX.
void BlendX(xform& dst, const xform& src, float w)
{
    dst.t = Lerp(dst.t, src.t, w);
    dst.q = QuatNormalize(Lerp(dst.q, QuatSignAligned(src.q, dst.q), w));
    dst.s = Lerp(dst.s, src.s, w);
}

// Adding identity in proportion to the missing weight keeps the sum from being a zero quaternion
// when nothing was accumulated: a zero q with a share of 1 becomes the identity.
void FinishQ(xform& x, const float4& identityShare)
{
    x.q = QuatNormalize(x.q + identityShare);
}

// The human fields each bit of the mask selects: root with the target, left foot, right foot.
template<class Op>
void ForHumanFields(MotionOutput& dst, const MotionOutput* src, const HumanPoseMask& mask, Op op)
{
    // src may be null, as in FinishMotionOutputBlend; op then gets a null second argument and must
    // not read it.
    if (mask.Test(kMaskRootIndex))
    {
        op(dst.m_PrevRootX, src != nullptr ? &src->m_PrevRootX : nullptr);
        op(dst.m_TargetX, src != nullptr ? &src->m_TargetX : nullptr);
    }
    if (HumanPoseMaskHasLeftFootGoal(mask))
        op(dst.m_PrevLeftFootX, src != nullptr ? &src->m_PrevLeftFootX : nullptr);
    if (HumanPoseMaskHasRightFootGoal(mask))
        op(dst.m_PrevRightFootX, src != nullptr ? &src->m_PrevRightFootX : nullptr);
}

template<class Op>
void ForMotionFields(MotionOutput& dst, const MotionOutput* src, Op op)
{
    op(dst.m_MotionX, src != nullptr ? &src->m_MotionX : nullptr);
    op(dst.m_MotionStartX, src != nullptr ? &src->m_MotionStartX : nullptr);
    op(dst.m_MotionStopX, src != nullptr ? &src->m_MotionStopX : nullptr);
}

// Weights play no part: an input with a small weight still raises the result to its full speed.
void MaxSpeeds(MotionOutput& dst, const MotionOutput& src)
{
    for (int i = 0; i < 4; ++i)
        dst.m_Speeds[i] = std::max(dst.m_Speeds[i], src.m_Speeds[i]);
}
}  // namespace

MotionOutput* CreateMotionOutput(memory::Allocator& allocator)
{
    return new (allocator.Allocate(sizeof(MotionOutput), alignof(MotionOutput))) MotionOutput();
}

void DestroyMotionOutput(MotionOutput* output, memory::Allocator& allocator)
{
    if (output != nullptr)
        allocator.Deallocate(output);
}

// Leaves identity transforms that can be read as they are, whereas ClearMotionOutputForBlend
// leaves zero quaternions that need the finishing step.
void ResetMotionOutput(MotionOutput& out)
{
    out.m_DeltaTime = 0.0f;
    out.m_Velocity = float4();
    out.m_AngularVelocity = float4();
    out.m_MotionX = out.m_MotionStartX = out.m_MotionStopX = xform();
    out.m_PrevRootX = out.m_PrevLeftFootX = out.m_PrevRightFootX = out.m_TargetX = xform();
    out.m_GravityWeight = 0.0f;
    out.m_PivotWeightFactor = 0.0f;
}

void ClearMotionOutputForBlend(MotionOutput& out)
{
    xform zero;
    // A default xform has w 1, which would count as an extra full-weight input in the sum, so the
    // rotation starts from all zeros.
    zero.q = float4();
    out.m_Velocity = float4();
    out.m_AngularVelocity = float4();
    out.m_MotionX = out.m_MotionStartX = out.m_MotionStopX = zero;
    out.m_PrevRootX = out.m_PrevLeftFootX = out.m_PrevRightFootX = out.m_TargetX = zero;
    out.m_GravityWeight = 0.0f;
    out.m_PivotWeightFactor = 0.0f;
    std::fill(out.m_Speeds, out.m_Speeds + 4, 0.0f);
}

void CopyMotionOutput(MotionOutput& dst, const MotionOutput& src, bool rootMotion, bool human, const HumanPoseMask& mask)
{
    if (RootMotionGroupApplies(rootMotion, human, mask))
    {
        dst.m_Velocity = src.m_Velocity;
        dst.m_AngularVelocity = src.m_AngularVelocity;
        dst.m_GravityWeight = src.m_GravityWeight;
        // A human node whose mask keeps the root gets the velocities and gravity weight but not
        // the motion transforms, which need rootMotion itself.
        if (rootMotion)
            ForMotionFields(dst, &src, [](xform& d, const xform* s) { d = *s; });
    }
    if (!human)
        return;
    ForHumanFields(dst, &src, mask, [](xform& d, const xform* s) { d = *s; });
    dst.m_PivotWeightFactor = src.m_PivotWeightFactor;
    std::copy(src.m_Speeds, src.m_Speeds + 4, dst.m_Speeds);
}

void AccumulateMotionOutput(MotionOutput& dst, const MotionOutput& src, bool rootMotion, bool human, const HumanPoseMask& mask, float weight)
{
    const auto accumulate = [weight](xform& d, const xform* s) { AccumulateX(d, *s, weight); };
    if (RootMotionGroupApplies(rootMotion, human, mask))
    {
        dst.m_Velocity = dst.m_Velocity + src.m_Velocity * weight;
        dst.m_AngularVelocity = dst.m_AngularVelocity + src.m_AngularVelocity * weight;
        dst.m_GravityWeight += weight * src.m_GravityWeight;
        if (rootMotion)
            ForMotionFields(dst, &src, accumulate);
    }
    if (!human)
        return;
    ForHumanFields(dst, &src, mask, accumulate);
    dst.m_PivotWeightFactor += weight * src.m_PivotWeightFactor;
    MaxSpeeds(dst, src);
}

// Velocities and translations are left as plain weighted sums, so missing weight pulls them
// towards zero, just as it pulls rotations towards identity. Only the gravity weight and pivot
// factor become true averages.
void FinishMotionOutputBlend(MotionOutput& dst, bool rootMotion, bool human, const HumanPoseMask& mask, float& weightSum)
{
    const float sum = weightSum;
    // Inputs of 1 and 0.4 with weights 0.5 and 0.25 have summed to 0.6, and 0.6 / 0.75 gives 0.8.
    // With no weight the value stays at its cleared 0 and the division is skipped.
    if (RootMotionGroupApplies(rootMotion, human, mask) && sum > 0.0f)
        dst.m_GravityWeight = Div(dst.m_GravityWeight, sum);
    // A weight sum of 0.75 leaves 0.25 for identity; sums of 1 or more leave none.
    const float c = std::clamp(1.0f - sum, 0.0f, 1.0f);
    const float4 identityShare(0.0f, 0.0f, 0.0f, c);
    const auto finish = [&identityShare](xform& d, const xform*) { FinishQ(d, identityShare); };
    if (rootMotion)
        ForMotionFields(dst, nullptr, finish);
    if (human)
    {
        ForHumanFields(dst, nullptr, mask, finish);
        if (sum > 0.0f)
            dst.m_PivotWeightFactor = Div(dst.m_PivotWeightFactor, sum);
    }
}

void BlendMotionOutput(MotionOutput& dst, const MotionOutput& src, bool rootMotion, bool human, const HumanPoseMask& mask, float weight)
{
    // The copy also replaces the speeds, while the partial blend below keeps the larger of each
    // pair.
    if (weight >= 1.0f)
    {
        CopyMotionOutput(dst, src, rootMotion, human, mask);
        return;
    }
    const auto blend = [weight](xform& d, const xform* s) { BlendX(d, *s, weight); };
    if (RootMotionGroupApplies(rootMotion, human, mask))
    {
        dst.m_Velocity = Lerp(dst.m_Velocity, src.m_Velocity, weight);
        dst.m_AngularVelocity = Lerp(dst.m_AngularVelocity, src.m_AngularVelocity, weight);
        dst.m_GravityWeight += (src.m_GravityWeight - dst.m_GravityWeight) * weight;
        if (rootMotion)
            ForMotionFields(dst, &src, blend);
    }
    if (!human)
        return;
    ForHumanFields(dst, &src, mask, blend);
    dst.m_PivotWeightFactor += (src.m_PivotWeightFactor - dst.m_PivotWeightFactor) * weight;
    MaxSpeeds(dst, src);
}

float4 DeltaPositionFromVelocity(const MotionOutput& out)
{
    return out.m_Velocity * out.m_DeltaTime;
}

float4 DeltaRotationFromAngularVelocity(const MotionOutput& out)
{
    // The vector's length is the angle turned in this step. For (0, 2, 0) over 0.5 seconds it is
    // 1, so the half angle is 0.5 and the result is about (0, 0.479, 0, 0.878).
    const float4 r = out.m_AngularVelocity * out.m_DeltaTime;
    const float a = Length3(r);
    // Without a turn there is no axis, and dividing by the length would fail.
    if (a == 0.0f)
        return QuatIdentity();
    const float half = a * 0.5f;
    const float4 axis = float4(r.x, r.y, r.z, 0.0f) * (Rcp(a) * FastSin(half));
    return float4(axis.x, axis.y, axis.z, FastCos(half));
}

xform DeltaTransformFromVelocities(const MotionOutput& out)
{
    xform x;
    x.t = DeltaPositionFromVelocity(out);
    x.q = DeltaRotationFromAngularVelocity(out);
    return x;
}

void SetVelocityFromDelta(MotionOutput& out, const float4& deltaPosition)
{
    // m_DeltaTime must be set before this call; a step of no duration gives zero velocity.
    out.m_Velocity = out.m_DeltaTime != 0.0f ? deltaPosition * Rcp(out.m_DeltaTime) : float4();
}

void AngularVelocityFromDelta(MotionOutput& out, const float4& deltaRotation)
{
    const float dt = out.m_DeltaTime;
    const float4 n = QuatNormalize(deltaRotation);
    // For a unit quaternion this is the sine of half the angle. The sign of w is not looked at, so
    // callers should pass a w of 0 or more, as EvaluateClipRootMotion does.
    const float s = Length3(n);
    if (s == 0.0f || dt == 0.0f)
    {
        out.m_AngularVelocity = float4();
        return;
    }
    // A 60 degree turn has s = 0.5 and an angle of about 1.047, which over 0.5 seconds makes about
    // 2.094 radians per second.
    const float angle = TwiceArcSine(s);
    const float4 axis(n.x, n.y, n.z, 0.0f);
    out.m_AngularVelocity = axis * (Rcp(s) * angle * Rcp(dt));
}

void SetVelocitiesFromDelta(MotionOutput& out, const xform& delta)
{
    SetVelocityFromDelta(out, delta.t);
    AngularVelocityFromDelta(out, delta.q);
}
}  // namespace dezedaz
