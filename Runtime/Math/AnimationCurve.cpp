#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();

    template<class T>
    constexpr int kComponents = sizeof(T) / sizeof(float);

    template<class T>
    float* Components(T& v) { return reinterpret_cast<float*>(&v); }
    template<class T>
    const float* Components(const T& v) { return reinterpret_cast<const float*>(&v); }

    // Quaternion segments step as a whole when any component is stepped; the others per component.
    template<class T>
    constexpr bool kStepAllComponents = std::is_same_v<T, Quaternionf>;

    float ClampTime(float t, float first, float last)
    {
        return t < first ? first : (t > last ? last : t);
    }

    // Maps t into [first, last] by repetition; a curve of zero length maps everything to first.
    float RepeatTime(float t, float first, float last)
    {
        const float period = last - first;
        if (!(period > 0.0f))
            return first;
        const float w = first + ((t - first) - period * std::floor((t - first) / period));
        return ClampTime(w, first, last);
    }
}

template<class T>
void CurveSegmentCache<T>::Invalidate()
{
    index = 0;
    time = kInfinity;
    timeEnd = -kInfinity;
    for (T& c : coeff)
        c = CurveZero<T>();
}

template<class T>
T CurveSegmentCache<T>::Evaluate(float t) const
{
    const float d = t - time;
    T result;
    float* r = Components(result);
    const float* c0 = Components(coeff[0]);
    const float* c1 = Components(coeff[1]);
    const float* c2 = Components(coeff[2]);
    const float* c3 = Components(coeff[3]);
    for (int i = 0; i < kComponents<T>; ++i)
        r[i] = c3[i] + d * (c2[i] + d * (d * c0[i] + c1[i]));
    return result;
}

template<class T>
AnimationCurveTpl<T>::AnimationCurveTpl()
    : m_PreInfinity(kWrapClamp)
    , m_PostInfinity(kWrapClamp)
    , m_RotationOrder(kOrderDefault)
{
    InvalidateCaches();
}

template<class T>
void AnimationCurveTpl<T>::InvalidateCaches()
{
    m_EvalCache.Invalidate();
    m_ClampedEvalCache.Invalidate();
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetTimeRange() const
{
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve.front().time, m_Curve.back().time);
}

template<class T>
void AnimationCurveTpl<T>::FindSegment(const Cache& hint, float t, int& lhs, int& rhs) const
{
    const int n = static_cast<int>(m_Curve.size());
    const int h = hint.index;
    // A stale hint (keys replaced without invalidating) is ignored rather than read out of range.
    if (h >= 0 && h < n)
    {
        if (m_Curve[h].time < t)
        {
            for (int i = 0; i < 3; ++i)
            {
                if (h + 1 + i < n && t < m_Curve[h + 1 + i].time)
                {
                    lhs = h + i;
                    rhs = std::min(h + i + 1, n - 1);
                    return;
                }
            }
        }
        else
        {
            for (int i = 0; i < 3; ++i)
            {
                if (h - i >= 0 && m_Curve[h - i].time <= t)
                {
                    lhs = h - i;
                    rhs = std::min(h - i + 1, n - 1);
                    return;
                }
            }
        }
    }

    const auto it = std::upper_bound(m_Curve.begin(), m_Curve.end(), t,
        [](float value, const Keyframe& key) { return value < key.time; });
    const int u = static_cast<int>(it - m_Curve.begin());
    lhs = std::max(u - 1, 0);
    rhs = std::min(u, n - 1);
}

template<class T>
void AnimationCurveTpl<T>::FillSegmentCache(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    const Keyframe& l = m_Curve[lhs];
    const Keyframe& r = m_Curve[rhs];
    cache.index = lhs;
    cache.time = l.time + timeOffset;
    cache.timeEnd = r.time + timeOffset;

    float dx = r.time - l.time;
    if (dx < 0.0001f)
        dx = 0.0001f;
    const float k = 1.0f / (dx * dx);

    const float* lv = Components(l.value);
    const float* rv = Components(r.value);
    const float* m1s = Components(l.outSlope);
    const float* m2s = Components(r.inSlope);
    float* c0 = Components(cache.coeff[0]);
    float* c1 = Components(cache.coeff[1]);
    float* c2 = Components(cache.coeff[2]);
    float* c3 = Components(cache.coeff[3]);

    bool anyStep = false;
    for (int i = 0; i < kComponents<T>; ++i)
        anyStep |= m1s[i] == kInfinity || m2s[i] == kInfinity;

    for (int i = 0; i < kComponents<T>; ++i)
    {
        const float dy = rv[i] - lv[i];
        const float m1 = m1s[i];
        const float m2 = m2s[i];
        const bool stepped = kStepAllComponents<T> ? anyStep : (m1 == kInfinity || m2 == kInfinity);
        if (stepped)
        {
            c0[i] = c1[i] = c2[i] = 0.0f;
        }
        else
        {
            c0[i] = k * (dx * m1 + dx * m2 - dy - dy) / dx;
            c1[i] = k * (dy + 2.0f * dy - dx * m1 - dx * m1 - dx * m2);
            c2[i] = m1;
        }
        c3[i] = lv[i];
    }
}

namespace
{
    template<class C>
    void SetConstant(C& cache, float from, float to, const auto& value)
    {
        cache.time = from;
        cache.timeEnd = to;
        cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = CurveZero<std::decay_t<decltype(value)>>();
        cache.coeff[3] = value;
    }
}

template<class T>
T AnimationCurveTpl<T>::EvaluateClamped(float t)
{
    const int n = static_cast<int>(m_Curve.size());
    if (n == 1)
        return m_Curve[0].value;
    if (m_ClampedEvalCache.Contains(t))
        return m_ClampedEvalCache.Evaluate(t);
    // No keys: the neutral value (0, the zero vector, the identity rotation).
    if (n == 0)
        return T();

    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    if (t > last)
    {
        SetConstant(m_ClampedEvalCache, last, kInfinity, m_Curve[n - 1].value);
    }
    else if (t < first)
    {
        SetConstant(m_ClampedEvalCache, t - 1000.0f, first, m_Curve[0].value);
    }
    else
    {
        int lhs, rhs;
        FindSegment(m_ClampedEvalCache, t, lhs, rhs);
        FillSegmentCache(m_ClampedEvalCache, lhs, rhs, 0.0f);
    }
    return m_ClampedEvalCache.Evaluate(t);
}

template<class T>
float AnimationCurveTpl<T>::Evaluate(float t) requires std::is_same_v<T, float>
{
    const int n = static_cast<int>(m_Curve.size());
    if (n == 1)
        return m_Curve[0].value;
    if (m_EvalCache.Contains(t))
        return m_EvalCache.Evaluate(t);
    if (n == 0)
        return 0.0f;

    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    int lhs, rhs;
    if (t >= last || t < first)
    {
        const int mode = t >= last ? m_PostInfinity : m_PreInfinity;
        if (mode == kWrapRepeat)
        {
            // The cache sits at the segment's place in this repetition, so later times of the
            // same repetition hit it.
            const float w = RepeatTime(t, first, last);
            FindSegment(m_EvalCache, w, lhs, rhs);
            FillSegmentCache(m_EvalCache, lhs, rhs, t - w);
        }
        else if (mode == kWrapClamp)
        {
            if (t >= last)
                SetConstant(m_EvalCache, last, kInfinity, m_Curve[n - 1].value);
            else
                SetConstant(m_EvalCache, t - 1000.0f, first, m_Curve[0].value);
        }
        else
        {
            return EvaluateUncached(t);
        }
    }
    else
    {
        FindSegment(m_EvalCache, t, lhs, rhs);
        FillSegmentCache(m_EvalCache, lhs, rhs, 0.0f);
    }
    return m_EvalCache.Evaluate(t);
}

template<class T>
float AnimationCurveTpl<T>::ApplyWrapMode(float t) const requires std::is_same_v<T, float>
{
    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    int mode;
    if (t < first)
        mode = m_PreInfinity;
    else if (t > last)
        mode = m_PostInfinity;
    else
        return t;

    if (mode == kWrapClamp)
        return t < first ? first : last;
    const float length = last - first;
    if (mode == kWrapPingPong)
    {
        if (!(length > 0.0f))
            return first;
        const float x = t - first;
        const float r = x - 2.0f * length * std::floor(x / (2.0f * length)) - length;
        return ClampTime(first + (length - std::fabs(r)), first, last);
    }
    return RepeatTime(t, first, last);
}

template<class T>
float AnimationCurveTpl<T>::EvaluateUncached(float t) const requires std::is_same_v<T, float>
{
    const int n = static_cast<int>(m_Curve.size());
    if (n == 0)
        return 0.0f;
    if (n == 1)
        return m_Curve[0].value;

    const float w = ApplyWrapMode(t);
    int lhs, rhs;
    FindSegment(m_EvalCache, w, lhs, rhs);
    const Keyframe& l = m_Curve[lhs];
    const Keyframe& r = m_Curve[rhs];
    if (l.outSlope == kInfinity || r.inSlope == kInfinity)
        return l.value;

    const float dx = r.time - l.time;
    float s = 0.0f, a = 0.0f, b = 0.0f;
    if (dx != 0.0f)
    {
        s = (w - l.time) / dx;
        a = dx * l.outSlope;
        b = dx * r.inSlope;
    }
    const float s2 = s * s;
    const float s3 = s2 * s;
    return b * (s3 - s2) + (a * (s3 - 2.0f * s2 + s) + l.value * (2.0f * s3 - 3.0f * s2 + 1.0f)) + r.value * (3.0f * s2 - 2.0f * s3);
}

template<class T>
int AnimationCurveTpl<T>::InsertKey(const Keyframe& key) requires std::is_same_v<T, float>
{
    const auto it = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
        [](const Keyframe& k, float time) { return k.time < time; });
    if (it != m_Curve.end() && it->time == key.time)
        return -1;
    const int index = static_cast<int>(it - m_Curve.begin());
    m_Curve.insert(it, key);
    InvalidateCaches();
    return index;
}

template<class T>
void AnimationCurveTpl<T>::EraseKeys(int first, int last) requires std::is_same_v<T, float>
{
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
    InvalidateCaches();
}

template<class T>
void AnimationCurveTpl<T>::ScaleTime(float factor) requires std::is_same_v<T, float>
{
    for (Keyframe& key : m_Curve)
    {
        key.time *= factor;
        key.inSlope /= factor;
        key.outSlope /= factor;
    }
    InvalidateCaches();
}

template<class T>
void AnimationCurveTpl<T>::RemoveNonFiniteKeys() requires std::is_same_v<T, float>
{
    m_Curve.erase(std::remove_if(m_Curve.begin(), m_Curve.end(),
        [](const Keyframe& k) { return !std::isfinite(k.time) || !std::isfinite(k.value); }), m_Curve.end());
}

template struct CurveSegmentCache<float>;
template struct CurveSegmentCache<Vector3f>;
template struct CurveSegmentCache<Quaternionf>;
template class AnimationCurveTpl<float>;
// Vector and rotation curves: every member but the float-only ones, named one by one (clang
// instantiates a whole class's constrained members too, constraints or not).
#define PALVO_INSTANTIATE_CURVE_MEMBERS(T)                                                                                    \
    template AnimationCurveTpl<T>::AnimationCurveTpl();                                                                        \
    template void AnimationCurveTpl<T>::InvalidateCaches();                                                                    \
    template std::pair<float, float> AnimationCurveTpl<T>::GetTimeRange() const;                                               \
    template void AnimationCurveTpl<T>::FindSegment(const AnimationCurveTpl<T>::Cache&, float, int&, int&) const;              \
    template void AnimationCurveTpl<T>::FillSegmentCache(AnimationCurveTpl<T>::Cache&, int, int, float) const;                  \
    template T AnimationCurveTpl<T>::EvaluateClamped(float);                                                                   \
    template int AnimationCurveTpl<T>::GetKeyCount() const;                                                                    \
    template const typename AnimationCurveTpl<T>::Keyframe& AnimationCurveTpl<T>::GetKey(int) const;
PALVO_INSTANTIATE_CURVE_MEMBERS(Vector3f)
PALVO_INSTANTIATE_CURVE_MEMBERS(Quaternionf)
#undef PALVO_INSTANTIATE_CURVE_MEMBERS
