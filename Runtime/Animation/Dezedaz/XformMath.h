#pragma once

// Four-wide single-precision arithmetic of the animation runtime: float4 vectors, quaternions
// (x, y, z, w) with the Hamilton product and xform products (parent first). Reciprocals and
// reciprocal square roots are hardware estimates refined by two Newton steps; sines and arcsines
// are fixed polynomials, so results follow those formulas rather than the C library's.

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Animation/Dezedaz/Memory.h"

namespace dezedaz
{
namespace math
{
constexpr float kPi = 3.14159265f;

#if defined(__SSE2__)
inline __m128 Load(const float4& v) { return _mm_load_ps(&v.x); }
inline float4 Store(__m128 m)
{
    float4 r;
    _mm_store_ps(&r.x, m);
    return r;
}
// Where a refinement step met an infinite or zero input it gives NaN: the estimate stands there.
inline __m128 KeepEstimateWhereNaN(__m128 refined, __m128 estimate)
{
    const __m128 bad = _mm_cmpunord_ps(refined, refined);
    return _mm_or_ps(_mm_and_ps(bad, estimate), _mm_andnot_ps(bad, refined));
}
// Newton steps written as corrections (e + e (1 - x e)), which keep exact results exact.
inline __m128 Rcp4(__m128 x)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 e = _mm_rcp_ps(x);
    __m128 r = _mm_add_ps(e, _mm_mul_ps(e, _mm_sub_ps(one, _mm_mul_ps(x, e))));
    r = _mm_add_ps(r, _mm_mul_ps(r, _mm_sub_ps(one, _mm_mul_ps(x, r))));
    return KeepEstimateWhereNaN(r, e);
}
inline __m128 Rsqrt4(__m128 x)
{
    const __m128 half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f);
    const __m128 e = _mm_rsqrt_ps(x);
    __m128 r = _mm_add_ps(e, _mm_mul_ps(_mm_mul_ps(half, e), _mm_sub_ps(one, _mm_mul_ps(_mm_mul_ps(x, e), e))));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(half, r), _mm_sub_ps(one, _mm_mul_ps(_mm_mul_ps(x, r), r))));
    return KeepEstimateWhereNaN(r, e);
}
#endif

inline float4 operator+(const float4& a, const float4& b)
{
#if defined(__SSE2__)
    return Store(_mm_add_ps(Load(a), Load(b)));
#else
    return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
#endif
}
inline float4 operator-(const float4& a, const float4& b)
{
#if defined(__SSE2__)
    return Store(_mm_sub_ps(Load(a), Load(b)));
#else
    return float4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
#endif
}
inline float4 operator*(const float4& a, const float4& b)
{
#if defined(__SSE2__)
    return Store(_mm_mul_ps(Load(a), Load(b)));
#else
    return float4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w);
#endif
}
inline float4 operator*(const float4& a, float s)
{
#if defined(__SSE2__)
    return Store(_mm_mul_ps(Load(a), _mm_set1_ps(s)));
#else
    return float4(a.x * s, a.y * s, a.z * s, a.w * s);
#endif
}
inline float4 operator-(const float4& a) { return float4(-a.x, -a.y, -a.z, -a.w); }

inline float Dot(const float4& a, const float4& b)
{
#if defined(__SSE2__)
    __m128 m = _mm_mul_ps(Load(a), Load(b));
    m = _mm_add_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
    m = _mm_add_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_cvtss_f32(m);
#else
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
#endif
}
inline float Dot3(const float4& a, const float4& b) { return Dot(float4(a.x, a.y, a.z, 0.0f), b); }
inline float4 Cross3(const float4& a, const float4& b)
{
#if defined(__SSE2__)
    // (a b.yzx - a.yzx b).yzx: lane by lane the same products and difference as the scalar
    // form, in three shuffles; w cleared.
    const __m128 va = Load(a), vb = Load(b);
    const __m128 ayzx = _mm_shuffle_ps(va, va, _MM_SHUFFLE(3, 0, 2, 1)), byzx = _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 t = _mm_sub_ps(_mm_mul_ps(va, byzx), _mm_mul_ps(ayzx, vb));
    const __m128 keepXYZ = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    return Store(_mm_and_ps(_mm_shuffle_ps(t, t, _MM_SHUFFLE(3, 0, 2, 1)), keepXYZ));
#else
    return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
#endif
}
inline float4 Max(const float4& a, const float4& b)
{
#if defined(__SSE2__)
    return Store(_mm_max_ps(Load(a), Load(b)));
#else
    return float4(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w);
#endif
}
inline float4 Lerp(const float4& a, const float4& b, float w) { return a + (b - a) * w; }

// 1 / x; a zero or infinite x gives the unrefined estimate.
inline float4 Rcp(const float4& x)
{
#if defined(__SSE2__)
    return Store(Rcp4(Load(x)));
#else
    return float4(1.0f / x.x, 1.0f / x.y, 1.0f / x.z, 1.0f / x.w);
#endif
}
inline float Rcp(float x)
{
#if defined(__SSE2__)
    return _mm_cvtss_f32(Rcp4(_mm_set_ss(x)));
#else
    return 1.0f / x;
#endif
}
inline float Rsqrt(float x)
{
#if defined(__SSE2__)
    return _mm_cvtss_f32(Rsqrt4(_mm_set_ss(x)));
#else
    return 1.0f / std::sqrt(x);
#endif
}
inline float Sqrt(float x)
{
#if defined(__SSE2__)
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x)));
#else
    return std::sqrt(x);
#endif
}
// a / b through the refined reciprocal.
inline float Div(float a, float b) { return a * Rcp(b); }
inline float Length3(const float4& v) { return Sqrt(Dot3(v, v)); }

// The sign bit of s carried onto every component of v.
inline float4 CopySignBitOnto(const float4& v, float s)
{
    uint32_t bits;
    std::memcpy(&bits, &s, 4);
    const uint32_t sign = bits & 0x80000000u;
    float4 r = v;
    float* c = &r.x;
    for (int i = 0; i < 4; ++i)
    {
        uint32_t b;
        std::memcpy(&b, &c[i], 4);
        b ^= sign;
        std::memcpy(&c[i], &b, 4);
    }
    return r;
}
inline bool SignBitSet(float s) { return std::signbit(s); }

// Quaternions.
inline float4 QuatIdentity() { return float4(0.0f, 0.0f, 0.0f, 1.0f); }
inline float4 QuatConj(const float4& q)
{
#if defined(__SSE2__)
    const __m128 negateXYZ = _mm_castsi128_ps(_mm_set_epi32(0, static_cast<int>(0x80000000u), static_cast<int>(0x80000000u), static_cast<int>(0x80000000u)));
    return Store(_mm_xor_ps(Load(q), negateXYZ));
#else
    return float4(-q.x, -q.y, -q.z, q.w);
#endif
}
inline float4 QuatMul(const float4& a, const float4& b)
{
#if defined(__SSE2__)
    // ((t0 +- t1) +- t2) - t3 per lane, the scalar form's terms in the scalar form's order.
    const __m128 va = Load(a), vb = Load(b);
    const __m128 t0 = _mm_mul_ps(_mm_shuffle_ps(va, va, _MM_SHUFFLE(3, 3, 3, 3)), vb);
    const __m128 t1 = _mm_mul_ps(_mm_shuffle_ps(va, va, _MM_SHUFFLE(0, 2, 1, 0)), _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(0, 3, 3, 3)));
    const __m128 t2 = _mm_mul_ps(_mm_shuffle_ps(va, va, _MM_SHUFFLE(1, 0, 2, 1)), _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(1, 1, 0, 2)));
    const __m128 t3 = _mm_mul_ps(_mm_shuffle_ps(va, va, _MM_SHUFFLE(2, 1, 0, 2)), _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(2, 0, 2, 1)));
    const __m128 negateW = _mm_castsi128_ps(_mm_set_epi32(static_cast<int>(0x80000000u), 0, 0, 0));
    return Store(_mm_sub_ps(_mm_add_ps(_mm_add_ps(t0, _mm_xor_ps(t1, negateW)), _mm_xor_ps(t2, negateW)), t3));
#else
    return float4(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                  a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
#endif
}
// v rotated by q: v + w c + u x c with u the vector part and c = 2 (u x v); v.w is kept.
inline float4 QuatRotate(const float4& q, const float4& v)
{
#if defined(__SSE2__)
    const float4 u = Store(_mm_and_ps(Load(q), _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1))));
#else
    const float4 u(q.x, q.y, q.z, 0.0f);
#endif
    const float4 c = Cross3(u, v) * 2.0f;
    return v + c * q.w + Cross3(u, c);
}
// q / |q|; a zero-length q gives the identity, never NaN.
inline float4 QuatNormalize(const float4& q)
{
#if defined(__SSE2__)
    // The dot product in every lane (the same sums as Dot), refined in every lane alike.
    const __m128 v = Load(q);
    __m128 d = _mm_mul_ps(v, v);
    d = _mm_add_ps(d, _mm_shuffle_ps(d, d, _MM_SHUFFLE(2, 3, 0, 1)));
    d = _mm_add_ps(d, _mm_shuffle_ps(d, d, _MM_SHUFFLE(1, 0, 3, 2)));
    if (_mm_cvtss_f32(d) == 0.0f)
        return QuatIdentity();
    return Store(_mm_mul_ps(v, Rsqrt4(d)));
#else
    const float d = Dot(q, q);
    if (d == 0.0f)
        return QuatIdentity();
    return q * Rsqrt(d);
#endif
}
// q, or -q when it lies on the other hemisphere from ref.
inline float4 QuatSignAligned(const float4& q, const float4& ref) { return CopySignBitOnto(q, Dot(q, ref)); }

// Parent first: t = a.t + rotate(a.q, a.s * b.t), q = normalize(a.q b.q), s = a.s * b.s.
inline xform XformMul(const xform& a, const xform& b)
{
    xform r;
    r.t = a.t + QuatRotate(a.q, a.s * b.t);
    r.q = QuatNormalize(QuatMul(a.q, b.q));
    r.s = a.s * b.s;
    return r;
}

// sin(2 pi x) for x in turns, through the runtime's polynomial on x reduced to [-0.25, 0.25].
inline float SinTurns(float x)
{
    x -= std::nearbyint(x);
    if (x > 0.25f)
        x = 0.5f - x;
    else if (x < -0.25f)
        x = -0.5f - x;
    const float x2 = x * x;
    return x * (6.2831855f - 41.283184f * x2 + 76.03546f * x2 * x2);
}
inline float CosTurns(float x) { return SinTurns(x + 0.25f); }
inline float FastSin(float radians) { return SinTurns(radians * (0.5f / kPi)); }
inline float FastCos(float radians) { return CosTurns(radians * (0.5f / kPi)); }

// 2 arcsin(s) through the runtime's arcsine polynomial, with the sign of s.
inline float TwiceArcSine(float s)
{
    const float a = std::fabs(s);
    const float r = 2.0f * (1.57046f - Sqrt(1.0f - a) * (1.57046f - 0.202755f * a + 0.0472596f * a * a));
    return std::copysign(r, s);
}
}  // namespace math
}  // namespace dezedaz
