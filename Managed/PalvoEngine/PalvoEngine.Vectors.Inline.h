#pragma once
// Inline bodies of Vector3's arithmetic, included at the end of the generated method prototypes so
// a caller's loop keeps its vectors in registers. They raise nothing and call no managed method, so
// no stack trace misses their frame; each keeps the operation order of the out-of-line body.
#include "KovraSet/Ids.h"

namespace palvo_vectors
{
constexpr float kNormalizeThreshold = 1e-05f;

// Magnitude's formula, single-precision square root.
inline PalvoEngine_Vector3 NormalizedOf(PalvoEngine_Vector3 value)
{
    const float m = std::sqrt(value.x * value.x + value.y * value.y + value.z * value.z);
    if (m > kNormalizeThreshold) return {value.x / m, value.y / m, value.z / m};
    return {0.0f, 0.0f, 0.0f};
}
}

inline PalvoEngine_Vector3 PalvoEngine_Vector3_Cross(PalvoEngine_Vector3 lhs, PalvoEngine_Vector3 rhs, const KovraMethodInfo*)
{
    return {lhs.y * rhs.z - lhs.z * rhs.y, lhs.z * rhs.x - lhs.x * rhs.z, lhs.x * rhs.y - lhs.y * rhs.x};
}

// Until Mathf's class constructor has finished, the out-of-line body runs it in a frame of its own.
inline PalvoEngine_Vector3 PalvoEngine_Vector3_Normalize(PalvoEngine_Vector3 value, const KovraMethodInfo* method)
{
    using namespace kovra::vm::translated;
    if (__builtin_expect(StaticConstructorPending(ClassOf(kovra::ids::kType_PalvoEngine_Mathf)), 0))
        return PalvoEngine_Vector3_Normalize_OutOfLine(value, method);
    return palvo_vectors::NormalizedOf(value);
}

inline float PalvoEngine_Vector3_Dot(PalvoEngine_Vector3 lhs, PalvoEngine_Vector3 rhs, const KovraMethodInfo*)
{
    return (lhs.x * rhs.x + lhs.y * rhs.y) + lhs.z * rhs.z;
}

inline PalvoEngine_Vector3 PalvoEngine_Vector3_op_Addition(PalvoEngine_Vector3 a, PalvoEngine_Vector3 b, const KovraMethodInfo*)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline PalvoEngine_Vector3 PalvoEngine_Vector3_op_Subtraction(PalvoEngine_Vector3 a, PalvoEngine_Vector3 b, const KovraMethodInfo*)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline PalvoEngine_Vector3 PalvoEngine_Vector3_op_UnaryNegation(PalvoEngine_Vector3 a, const KovraMethodInfo*)
{
    return {-a.x, -a.y, -a.z};
}

inline PalvoEngine_Vector3 PalvoEngine_Vector3_op_Multiply(PalvoEngine_Vector3 a, float d, const KovraMethodInfo*)
{
    return {a.x * d, a.y * d, a.z * d};
}

inline PalvoEngine_Vector3 PalvoEngine_Vector3_op_Division(PalvoEngine_Vector3 a, float d, const KovraMethodInfo*)
{
    return {a.x / d, a.y / d, a.z / d};
}
