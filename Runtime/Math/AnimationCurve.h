#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// Zero of a curve value type (for quaternions all four components, not the identity).
template<class T>
inline T CurveZero() { return T(); }
template<>
inline Quaternionf CurveZero<Quaternionf>() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }

// One key of a curve. An inSlope or outSlope of exactly plus infinity marks a stepped segment.
template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl() : time(0.0f), value(CurveZero<T>()), inSlope(CurveZero<T>()), outSlope(CurveZero<T>()) {}
    KeyframeTpl(float inTime, const T& inValue) : time(inTime), value(inValue), inSlope(CurveZero<T>()), outSlope(CurveZero<T>()) {}
    KeyframeTpl(float inTime, const T& inValue, const T& inIn, const T& inOut)
        : time(inTime), value(inValue), inSlope(inIn), outSlope(inOut) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The vector and quaternion values are marked in the type tree as one unit.
        constexpr int kValueFlags = std::is_same_v<T, float> ? 0 : 0x200000;
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value", kValueFlags);
        transfer.Transfer(inSlope, "inSlope", kValueFlags);
        transfer.Transfer(outSlope, "outSlope", kValueFlags);
    }
};

typedef KeyframeTpl<float> Keyframe;

// The cubic of one segment, c0 t³ + c1 t² + c2 t + c3 with t measured from `time`, valid on
// [time, timeEnd). Invalid (every hit test fails) while time is plus infinity.
template<class T>
struct CurveSegmentCache
{
    int32_t index;
    float time;
    float timeEnd;
    T coeff[4];

    void Invalidate();
    bool Contains(float t) const { return time <= t && t < timeEnd; }
    T Evaluate(float t) const;
};

enum WrapMode : int32_t
{
    kWrapPingPong = 0,
    kWrapRepeat = 1,
    kWrapClamp = 2,
};

// Keys sorted by time, cubic Hermite between neighbours, with a wrap mode before the first and
// after the last key. Evaluation keeps the last segment's cubic, so sequential sampling is O(1).
// One curve is evaluated by one thread at a time (evaluation writes the caches).
template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef std::vector<Keyframe, stl_allocator<Keyframe, kMemAnimation>> KeyframeContainer;
    typedef CurveSegmentCache<T> Cache;

    Cache m_EvalCache;
    Cache m_ClampedEvalCache;
    KeyframeContainer m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    int32_t m_RotationOrder;

    AnimationCurveTpl();

    // Outside the key range the first or last key's value, whatever the wrap modes.
    T EvaluateClamped(float t);
    // (first key time, last key time); (plus infinity, minus infinity) without keys.
    std::pair<float, float> GetTimeRange() const;
    void FindSegment(const Cache& hint, float t, int& lhs, int& rhs) const;
    void FillSegmentCache(Cache& cache, int lhs, int rhs, float timeOffset) const;
    void InvalidateCaches();

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }

    // Wrapped evaluation and key editing, for float curves. (The constraint is spelled out: clang
    // does not find a class constant from an out-of-line definition's requires clause.)
    float Evaluate(float t) requires std::is_same_v<T, float>;
    float EvaluateUncached(float t) const requires std::is_same_v<T, float>;
    float ApplyWrapMode(float t) const requires std::is_same_v<T, float>;
    // The new key's index, or -1 (nothing inserted) when a key has exactly that time.
    int InsertKey(const Keyframe& key) requires std::is_same_v<T, float>;
    void EraseKeys(int first, int last) requires std::is_same_v<T, float>;
    void ScaleTime(float factor) requires std::is_same_v<T, float>;
    // Leaves the caches to the caller.
    void RemoveNonFiniteKeys() requires std::is_same_v<T, float>;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // A streamed reader in the native byte order takes the keys as one run: a key is its
        // floats in stored order.
        bool keysRead = false;
        if constexpr (requires { transfer.ReadCount(size_t(0)); transfer.ReadRaw(nullptr, size_t(0)); })
        {
            if (!transfer.IsByteSwapped())
            {
                static_assert(sizeof(Keyframe) == sizeof(float) + 3 * sizeof(T), "keys are read as their stored bytes");
                const int32_t count = transfer.ReadCount(sizeof(Keyframe));
                if (m_Curve.size() != static_cast<size_t>(count))
                {
                    KeyframeContainer fresh(m_Curve.get_allocator());
                    fresh.resize(static_cast<size_t>(count));
                    m_Curve.swap(fresh);
                }
                if (count != 0)
                    transfer.ReadRaw(m_Curve.data(), static_cast<size_t>(count) * sizeof(Keyframe));
                keysRead = true;
            }
        }
        if (!keysRead)
            transfer.Transfer(m_Curve, "m_Curve", 1);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", 1);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", 1);
        transfer.Transfer(m_RotationOrder, "m_RotationOrder", 1);
        if (transfer.IsReading())
            InvalidateCaches();
    }
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

extern template struct CurveSegmentCache<float>;
extern template struct CurveSegmentCache<Vector3f>;
extern template struct CurveSegmentCache<Quaternionf>;
extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
