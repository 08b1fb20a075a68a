// Sampling of a legacy animation component: every state's curves at its wrapped time, blended
// by layer and weight, additive states on top, written into the bound properties.

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A state must weigh more than this to take part, so exactly 0.0001 counts as silent.
// BlendAllStates applies the same limit again to the normalized weights.
constexpr float kBlendThreshold = 0.0001f;

// Together with IsAdditive this splits the states by blend mode: mode 0 shares normalized weights,
// mode 1 is laid on top afterwards, and a state of any other mode joins neither pass.
bool Blends(const AnimationState& s)
{
    return s.GetClip() != nullptr && s.IsEnabled() && s.GetWeight() > kBlendThreshold && s.GetBlendMode() == 0;
}
bool IsAdditive(const AnimationState& s)
{
    return s.GetClip() != nullptr && s.IsEnabled() && s.GetWeight() > kBlendThreshold && s.GetBlendMode() == 1;
}

// Scratch storage: on the stack while small, else on the heap.
template<class T, size_t N = 64>
class Scratch
{
public:
    // With the default N, 64 elements stay on the stack and 65 go to the heap. Elements of plain
    // types start uninitialized in both cases, so callers must write an entry before reading it.
    // m_Data may point into the object's own m_Small, so an instance has to stay where it was
    // constructed.
    explicit Scratch(size_t count)
    {
        if (count > N)
            m_Large.reset(new T[count]);
        m_Data = count > N ? m_Large.get() : m_Small;
    }
    T& operator[](size_t i) { return m_Data[i]; }
    T* Data() { return m_Data; }

private:
    T m_Small[N];
    std::unique_ptr<T[]> m_Large;
    T* m_Data = nullptr;
};

float QuaternionDot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = std::sqrt(QuaternionDot(q, q));
    // Contributions that cancel out leave a sum near zero with no direction. Identity is returned
    // instead of dividing by that length.
    if (length < 0.00001f)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// Hamilton product a * b: the result rotates by b first, then by a. The operand order matters to
// the additive pass, which builds its offsets with it.
Quaternionf Multiply(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                       a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// Writes a blended value of a kind other than the transform's. A field written into an object is
// applied by its after-load step, once per run of writes.
void WriteFloat(const BoundCurve& bound, float x, Object*& lastFieldTarget)
{
    const uint32_t kind = bound.Kind();
    if (kind == kCurveKindFloat || kind == kCurveKindBool)
    {
        // When the run moves to another object, the previous one is settled before the new value
        // is written. The last object of a run is still pending when the caller's loop ends, so
        // each caller must make one final OnAfterLoad call.
        if (lastFieldTarget != nullptr && lastFieldTarget != bound.target)
            lastFieldTarget->OnAfterLoad(0);
        lastFieldTarget = bound.target;
    }
    SetBoundCurveValue(bound, x);
}

// Accumulates the contributions of one bound curve and writes the result.
class CurveBlend
{
public:
    // One instance serves one bound curve: set m_Index, call Add for each contributing state, then
    // Write once. The pending field target is held by reference because a run of writes to one
    // object can span several curves, and so several instances.
    CurveBlend(const BoundCurve& bound, Object*& lastFieldTarget) : m_Bound(bound), m_LastFieldTarget(lastFieldTarget) {}

    void Add(AnimationState& state, float w)
    {
        void* curve = state.GetCurves()[m_Index];
        const float t = state.GetWrappedTime();
        switch (m_Bound.Kind())
        {
            case kCurveKindPosition:
            case kCurveKindScale:
                m_Vector = m_Vector + static_cast<AnimationCurveVec3*>(curve)->EvaluateClamped(t) * w;
                break;
            case kCurveKindRotation:
            {
                Quaternionf r = static_cast<AnimationCurveQuat*>(curve)->EvaluateClamped(t);
                // q and -q are the same rotation, but summing opposite signs would cancel them.
                // Each sample is flipped to the side of the running sum. For the first sample the
                // sum is zero, the dot product is 0 and the sample is taken as it is.
                if (QuaternionDot(m_Rotation, r) < 0.0f)
                    r = Quaternionf(-r.x, -r.y, -r.z, -r.w);
                m_Rotation = Quaternionf(m_Rotation.x + w * r.x, m_Rotation.y + w * r.y, m_Rotation.z + w * r.z, m_Rotation.w + w * r.w);
                break;
            }
            default:
                m_Float += static_cast<AnimationCurve*>(curve)->Evaluate(t) * w;
                break;
        }
        m_Contributed = true;
    }

    void Write()
    {
        // Without a contribution the accumulators still hold zeros, and writing them would
        // collapse a position or scale to zero and reset a rotation to identity. The property
        // keeps its present value instead.
        if (!m_Contributed)
            return;
        switch (m_Bound.Kind())
        {
            case kCurveKindPosition:
                static_cast<Transform*>(m_Bound.target)->SetLocalPositionWithoutNotification(m_Vector);
                break;
            case kCurveKindScale:
                static_cast<Transform*>(m_Bound.target)->SetLocalScaleWithoutNotification(m_Vector);
                static_cast<Transform*>(m_Bound.target)->ClassifyScale();
                break;
            case kCurveKindRotation:
                // A weighted sum of unit quaternions is usually shorter than one. Identity and a
                // half turn about z at 0.5 each add up to (0, 0, 0.5, 0.5), length about 0.707,
                // which normalizes to a quarter turn.
                static_cast<Transform*>(m_Bound.target)->SetLocalRotationWithoutNotification(NormalizeOrIdentity(m_Rotation));
                break;
            default:
                WriteFloat(m_Bound, m_Float, m_LastFieldTarget);
                break;
        }
    }

    size_t m_Index = 0;

private:
    const BoundCurve& m_Bound;
    Object*& m_LastFieldTarget;
    Vector3f m_Vector = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_Rotation = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    float m_Float = 0.0f;
    bool m_Contributed = false;
};
}  // namespace

// Turns raw state weights into shares that add up to 1 over the participating states; the others
// get 0. Earlier layers take their share first and later ones divide what is left. A layer is
// recognized by comparing with the previous participant only, so states of one layer must be
// adjacent in the array.
void CalculateLayerWeights(AnimationState* const* states, const bool* participates, int count, float* weights)
{
    Scratch<int> group(static_cast<size_t>(count));
    Scratch<float> sums(static_cast<size_t>(count) + 1);
    int groups = 0;
    int32_t lastLayer = 0;
    for (int i = 0; i < count; ++i)
    {
        weights[i] = 0.0f;
        if (!participates[i])
            continue;
        if (groups == 0 || states[i]->GetLayer() != lastLayer)
        {
            sums[static_cast<size_t>(groups)] = 0.0f;
            ++groups;
            lastLayer = states[i]->GetLayer();
        }
        group[static_cast<size_t>(i)] = groups - 1;
        sums[static_cast<size_t>(groups - 1)] += states[i]->GetWeight();
    }
    Scratch<float> factor(static_cast<size_t>(groups) + 1);
    float remaining = 1.0f;
    for (int g = 0; g < groups; ++g)
    {
        // A layer summing to more than 1 is scaled down to fit, while one below 1 leaves the rest
        // to the next. With sums 0.25 and then 2 (two states of weight 1), the first factor is 1
        // and 0.75 remains. The second factor is 0.75 / 2 = 0.375, so its states get 0.375 each
        // and nothing remains.
        factor[static_cast<size_t>(g)] = remaining / std::max(sums[static_cast<size_t>(g)], 1.0f);
        remaining = std::max(remaining - sums[static_cast<size_t>(g)] * remaining, 0.0f);
    }
    float total = 0.0f;
    for (int i = 0; i < count; ++i)
        if (participates[i])
        {
            weights[i] = factor[static_cast<size_t>(group[static_cast<size_t>(i)])] * states[i]->GetWeight();
            total += weights[i];
        }
    // The final division fills any share the layers left open: a lone state of weight 0.3 ends at
    // 1 and shows its full pose. A total near zero gives all zeros rather than a division by it.
    for (int i = 0; i < count; ++i)
        weights[i] = total > 0.0001f ? weights[i] / total : 0.0f;
}

// The order matters: curves are rebuilt and states sorted before anything indexes them, weighted
// blending writes the base values, additive states read those back, and transforms are notified
// once at the end. With no bound curves nothing is written or notified.
void Animation::Sample()
{
    ValidateBoundCurves();
    if ((m_ChangeFlags & kRebuildCurves) != 0)
        RebuildBoundCurves();
    if ((m_ChangeFlags & kResortStates) != 0)
    {
        SortStates();
        m_ChangeFlags &= ~kResortStates;
        // An empty cached list makes BuildActiveStateMasks treat every blending state it finds as
        // new, so the masks are renumbered to the sorted order.
        m_ActiveCount = 0;
    }
    if (m_BoundCurves.empty())
        return;
    // False means the active list could not hold the states, so the slower path runs over all of
    // them. True with a count of zero skips weighted blending, but additive states are still
    // applied.
    if (!BuildActiveStateMasks())
        BlendAllStates();
    else if (m_ActiveCount != 0)
        BlendActiveStates();
    BlendAdditiveStates();
    NotifyAnimatedTransforms();
}

// Caches which states blend and, per bound curve, which of them own a curve for it. The masks are
// recomputed only when the list differs, so code that replaces state curves must also reset
// m_ActiveCount.
bool Animation::BuildActiveStateMasks()
{
    AnimationState* collected[kMaxActiveStates];
    int count = 0;
    bool changed = false;
    size_t i = 0;
    for (; i < m_States.size() && count < kMaxActiveStates; ++i)
    {
        if (!Blends(*m_States[i]))
            continue;
        collected[count] = m_States[i];
        if (count >= m_ActiveCount || m_ActiveStates[count] != m_States[i])
            changed = true;
        ++count;
    }
    // The list is full and states are left unexamined, so the caller must take the other path even
    // if none of the rest would blend. The cached list and masks are left untouched and still
    // match each other.
    if (count == kMaxActiveStates && i < m_States.size())
        return false;
    // The count test catches a shortened list: with A, B, C cached and A, B collected, no slot
    // differs, but 2 against 3 still forces new masks.
    if (!changed && count == m_ActiveCount)
        return true;
    std::copy(collected, collected + count, m_ActiveStates);
    m_ActiveCount = count;
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        uint32_t mask = 0;
        for (int k = 0; k < count; ++k)
            if (m_ActiveStates[k]->GetCurves()[c] != nullptr)
                mask |= 1u << k;
        m_BoundCurves[c].activeStateMask = mask;
    }
    return true;
}

// Relies on the list and masks BuildActiveStateMasks has just checked. A curve whose mask is 0 has
// no active state, and its property is left alone.
void Animation::BlendActiveStates()
{
    float weights[kMaxActiveStates] = {};
    bool participates[kMaxActiveStates] = {};
    // Each active state's curve slots and wrapped time, read once for all bound curves.
    void** curves[kMaxActiveStates];
    float times[kMaxActiveStates];
    for (int k = 0; k < m_ActiveCount; ++k)
    {
        curves[k] = m_ActiveStates[k]->GetCurves();
        times[k] = m_ActiveStates[k]->GetWrappedTime();
    }
    uint32_t weightsMask = 0;
    bool weightsKnown = false;
    Object* lastFieldTarget = nullptr;
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        const BoundCurve& bound = m_BoundCurves[c];
        const uint32_t mask = bound.activeStateMask;
        if (mask == 0)
            continue;
        // Within one sample the weights depend only on which states take part, so consecutive
        // curves with the same mask reuse them.
        if (!weightsKnown || mask != weightsMask)
        {
            for (int k = 0; k < m_ActiveCount; ++k)
                participates[k] = (mask & (1u << k)) != 0;
            CalculateLayerWeights(m_ActiveStates, participates, m_ActiveCount, weights);
            weightsMask = mask;
            weightsKnown = true;
        }
        // The contributing states in increasing order, the kind chosen once per curve.
        switch (bound.Kind())
        {
            case kCurveKindPosition:
            case kCurveKindScale:
            {
                Vector3f v(0.0f, 0.0f, 0.0f);
                // m &= m - 1 clears the lowest set bit and countr_zero finds it: mask 10 visits
                // slot 1, then slot 3.
                for (uint32_t m = mask; m != 0; m &= m - 1)
                {
                    const int k = std::countr_zero(m);
                    v = v + static_cast<AnimationCurveVec3*>(curves[k][c])->EvaluateClamped(times[k]) * weights[k];
                }
                Transform* transform = static_cast<Transform*>(bound.target);
                if (bound.Kind() == kCurveKindPosition)
                    transform->SetLocalPositionWithoutNotification(v);
                else
                {
                    transform->SetLocalScaleWithoutNotification(v);
                    transform->ClassifyScale();
                }
                break;
            }
            case kCurveKindRotation:
            {
                Quaternionf q(0.0f, 0.0f, 0.0f, 0.0f);
                for (uint32_t m = mask; m != 0; m &= m - 1)
                {
                    const int k = std::countr_zero(m);
                    const float w = weights[k];
                    Quaternionf r = static_cast<AnimationCurveQuat*>(curves[k][c])->EvaluateClamped(times[k]);
                    if (QuaternionDot(q, r) < 0.0f)
                        r = Quaternionf(-r.x, -r.y, -r.z, -r.w);
                    q = Quaternionf(q.x + w * r.x, q.y + w * r.y, q.z + w * r.z, q.w + w * r.w);
                }
                static_cast<Transform*>(bound.target)->SetLocalRotationWithoutNotification(NormalizeOrIdentity(q));
                break;
            }
            default:
            {
                float x = 0.0f;
                for (uint32_t m = mask; m != 0; m &= m - 1)
                {
                    const int k = std::countr_zero(m);
                    x += static_cast<AnimationCurve*>(curves[k][c])->Evaluate(times[k]) * weights[k];
                }
                WriteFloat(bound, x, lastFieldTarget);
                break;
            }
        }
    }
    if (lastFieldTarget != nullptr)
        lastFieldTarget->OnAfterLoad(0);
}

// Fallback without masks: participation and weights are worked out anew for each curve over all
// states, using heap scratch above 64 states.
void Animation::BlendAllStates()
{
    const size_t count = m_States.size();
    Scratch<float> weights(count);
    Scratch<bool> participates(count);
    Object* lastFieldTarget = nullptr;
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        for (size_t k = 0; k < count; ++k)
            participates[k] = Blends(*m_States[k]) && m_States[k]->GetCurves()[c] != nullptr;
        CalculateLayerWeights(m_States.data(), participates.Data(), static_cast<int>(count), weights.Data());
        CurveBlend blend(m_BoundCurves[c], lastFieldTarget);
        blend.m_Index = c;
        // Nonparticipants have weight 0 and drop out here, as do states whose share was used up by
        // earlier layers.
        for (size_t k = 0; k < count; ++k)
            if (m_States[k]->GetCurves()[c] != nullptr && weights[k] > kBlendThreshold)
                blend.Add(*m_States[k], weights[k]);
        blend.Write();
    }
    if (lastFieldTarget != nullptr)
        lastFieldTarget->OnAfterLoad(0);
}

// Adds each state's change since its curve's first key, scaled by its weight clamped to 0..1.
// These weights are not normalized, so several states stack in full. Only position, rotation and
// scale are handled; other kinds are skipped. A non-null curve needs at least one key.
void Animation::BlendAdditiveStates()
{
    std::vector<AnimationState*> additive;
    for (AnimationState* state : m_States)
        if (IsAdditive(*state))
            additive.push_back(state);
    if (additive.empty())
        return;
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        const BoundCurve& bound = m_BoundCurves[c];
        const uint32_t kind = bound.Kind();
        if (kind != kCurveKindPosition && kind != kCurveKindRotation && kind != kCurveKindScale)
            continue;
        Transform* transform = static_cast<Transform*>(bound.target);
        bool contributed = false;
        if (kind == kCurveKindRotation)
        {
            Quaternionf current = transform->GetLocalRotation();
            for (AnimationState* state : additive)
            {
                AnimationCurveQuat* curve = static_cast<AnimationCurveQuat*>(state->GetCurves()[c]);
                if (curve == nullptr)
                    continue;
                const float a = std::clamp(state->GetWeight(), 0.0f, 1.0f);
                const Quaternionf k0 = curve->GetKey(0).value;
                // The conjugate of a unit quaternion is its inverse, so d is the rotation from the
                // first key to the current sample. When both are equal, d is identity and the
                // state changes nothing.
                Quaternionf d = Multiply(Quaternionf(-k0.x, -k0.y, -k0.z, k0.w), curve->EvaluateClamped(state->GetWrappedTime()));
                // The blend below starts at identity, where w is 1. Flipping a negative w makes it
                // take the shorter way round.
                if (d.w < 0.0f)
                    d = Quaternionf(-d.x, -d.y, -d.z, -d.w);
                // Interpolates from identity to d: a = 0 gives identity and a = 1 gives d. Half of
                // a half turn about z becomes (0, 0, 0.5, 0.5), normalized to a quarter turn.
                const Quaternionf scaled = NormalizeOrIdentity(Quaternionf(a * d.x, a * d.y, a * d.z, 1.0f + a * (d.w - 1.0f)));
                // The offset is multiplied on the right, so it turns in the current local frame,
                // and the order of the additive states affects the result.
                current = Multiply(current, scaled);
                contributed = true;
            }
            if (contributed)
                transform->SetLocalRotationWithoutNotification(NormalizeOrIdentity(current));
            continue;
        }
        Vector3f current = kind == kCurveKindPosition ? transform->GetLocalPosition() : transform->GetLocalScale();
        for (AnimationState* state : additive)
        {
            AnimationCurveVec3* curve = static_cast<AnimationCurveVec3*>(state->GetCurves()[c]);
            if (curve == nullptr)
                continue;
            const float a = std::clamp(state->GetWeight(), 0.0f, 1.0f);
            // With a first key of 1, a sample of 1.5 and weight 0.5, a current value of 2 becomes
            // 2.25. Scale is offset by addition in the same way, not multiplied.
            current = current + (curve->EvaluateClamped(state->GetWrappedTime()) - curve->GetKey(0).value) * a;
            contributed = true;
        }
        if (!contributed)
            continue;
        if (kind == kCurveKindPosition)
            transform->SetLocalPositionWithoutNotification(current);
        else
        {
            transform->SetLocalScaleWithoutNotification(current);
            transform->ClassifyScale();
        }
    }
}

// The setters used while blending do not notify, so each listed transform is told once here,
// however many of its properties were written. The list is fixed beforehand, so a transform is
// notified even if this sample wrote nothing to it.
void Animation::NotifyAnimatedTransforms()
{
    const int bits = m_TransformChangeMask | (m_AnimatePhysics ? 0x10 : 0);
    for (Transform* transform : m_AnimatedTransforms)
        transform->NotifyTransformChanged(bits);
}
