/*
 * Multiplies matrices and transforms vertex, sprite and skinned streams four floats at a time when
 * __SSE2__ is defined; otherwise the same public functions and tables lead to ScalarKernels. In
 * the SSE2 branch a matrix is loaded into Columns, applied in registers and stored afterwards.
 * Stream work starts from a table entry, whose template arguments fix channels, copy size or bone
 * count at compile time, and runs one step per vertex. The general and skinning loops treat the
 * last vertex apart, because a wide load there could read past the end of the source.
 */
#include "Runtime/Math/VectorKernels.h"

#include <cstring>

#include "Runtime/Math/Matrix4x4.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace
{
    template<int I>
    inline __m128 Splat(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(I, I, I, I)); }

    // A 4x4 matrix in registers, one column each: c0 to c2 are the images of the axes, c3 is the
    // translation.
    struct Columns
    {
        __m128 c0, c1, c2, c3;
    };

    // Unaligned loads, so m needs no 16-byte alignment. All 64 bytes are in registers before a
    // caller stores anything, which is what lets the matrix functions write over their own inputs.
    inline Columns LoadColumns(const float* m)
    {
        return {_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
    }

    // a applied to the 4-vector v.
    inline __m128 Apply4(const Columns& a, __m128 v)
    {
        // Scales each column by the matching lane of v and adds them up, which yields all four
        // rows at once with no horizontal sums.
        __m128 r = _mm_mul_ps(a.c0, Splat<0>(v));
        r = _mm_add_ps(r, _mm_mul_ps(a.c1, Splat<1>(v)));
        r = _mm_add_ps(r, _mm_mul_ps(a.c2, Splat<2>(v)));
        return _mm_add_ps(r, _mm_mul_ps(a.c3, Splat<3>(v)));
    }

    // Summed in the portable code's order (x, y, z, then the translation), so both write the
    // same bits.
    inline __m128 ApplyPoint(const Columns& a, __m128 v)
    {
        __m128 r = _mm_mul_ps(a.c0, Splat<0>(v));
        r = _mm_add_ps(r, _mm_mul_ps(a.c1, Splat<1>(v)));
        r = _mm_add_ps(r, _mm_mul_ps(a.c2, Splat<2>(v)));
        // w counts as 1, so c3 is added unscaled and lane 3 of v is never read. A wide load may
        // therefore leave a stray float there.
        return _mm_add_ps(r, a.c3);
    }

    // Leaves out c3, so translation has no effect on normals and tangents. The result is not
    // renormalised: a matrix that scales by 2 turns a unit normal into one of length 2.
    inline __m128 ApplyDirection(const Columns& a, __m128 v)
    {
        __m128 r = _mm_mul_ps(a.c0, Splat<0>(v));
        r = _mm_add_ps(r, _mm_mul_ps(a.c1, Splat<1>(v)));
        return _mm_add_ps(r, _mm_mul_ps(a.c2, Splat<2>(v)));
    }

    // Applies a to each column of b, so the product acts on a vector as b first, then a.
    inline Columns Multiply(const Columns& a, const Columns& b)
    {
        return {Apply4(a, b.c0), Apply4(a, b.c1), Apply4(a, b.c2), Apply4(a, b.c3)};
    }

    inline void StoreColumns(float* out, const Columns& m)
    {
        _mm_storeu_ps(out, m.c0);
        _mm_storeu_ps(out + 4, m.c1);
        _mm_storeu_ps(out + 8, m.c2);
        _mm_storeu_ps(out + 12, m.c3);
    }

    // Wide forms touch 16 bytes; the exact forms touch only the 12 bytes of x, y, z. Wide loads are
    // used where the next vertex's data follows, wide stores where a later store overwrites the spill.
    template<bool Exact>
    inline __m128 Load3(const char* p)
    {
        if (!Exact)
            return _mm_loadu_ps(reinterpret_cast<const float*>(p));
        // The exact form goes through a zeroed temporary, so lane 3 is 0 and no byte past p + 11
        // is touched.
        float t[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        std::memcpy(t, p, 12);
        return _mm_loadu_ps(t);
    }

    template<bool Exact>
    inline void Store3(char* p, __m128 v)
    {
        if (!Exact)
        {
            _mm_storeu_ps(reinterpret_cast<float*>(p), v);
            return;
        }
        float t[4];
        _mm_storeu_ps(t, v);
        std::memcpy(p, t, 12);
    }

    // (xyz of a, w of b)
    inline __m128 WithW(__m128 a, __m128 b)
    {
        // _mm_shuffle_ps takes its low two lanes from the first operand and its high two from the
        // second, so a.z and b.w have to be paired in a step of their own.
        const __m128 zw = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 3, 2, 2)); // a.z a.z b.w b.w
        return _mm_shuffle_ps(a, zw, _MM_SHUFFLE(2, 0, 1, 0));           // a.x a.y a.z b.w
    }

    // Writes one packed vertex and moves dst past it; the caller advances the source pointers.
    // Last affects just the loads.
    template<int Channels, int CopySize, bool Last>
    inline void TransformOneVertex(const Columns& m, const char* src, const char* copy, const char* tangent, char*& dst)
    {
        // Where position or normal is the final output channel, no later store covers its 4-byte
        // spill, so it is stored exactly for every vertex, not just the last.
        constexpr bool positionLast = Channels == kTransformPosition && CopySize == 0;
        constexpr bool normalLast = Channels == kTransformPositionNormal && CopySize == 0;
        const __m128 p = Load3<Last>(src);
        __m128 n = _mm_setzero_ps();
        if (Channels >= kTransformPositionNormal)
            n = Load3<Last>(src + 12);
        __m128 t = _mm_setzero_ps();
        if (Channels == kTransformPositionNormalTangent)
            t = _mm_loadu_ps(reinterpret_cast<const float*>(tangent));

        // Channels must be written in ascending address order, each covering the spill of the one
        // before. With normals and 8 copied bytes, position writes bytes 0 to 15, the normal 12 to
        // 27 and the copy 24 to 31.
        Store3<positionLast>(dst, ApplyPoint(m, p));
        dst += 12;
        if (Channels >= kTransformPositionNormal)
        {
            Store3<normalLast>(dst, ApplyDirection(m, n));
            dst += 12;
        }
        if (CopySize > 0)
        {
            std::memcpy(dst, copy, CopySize);
            dst += CopySize;
        }
        if (Channels == kTransformPositionNormalTangent)
        {
            // The tangent is rotated as a direction while its w passes through unchanged.
            _mm_storeu_ps(reinterpret_cast<float*>(dst), WithW(ApplyDirection(m, t), t));
            dst += 16;
        }
    }

    // source, copySource and tangentSource all advance by the same stride, so they are usually
    // offsets into interleaved data of one vertex size. The output step depends on the template
    // arguments instead.
    template<int Channels, int CopySize>
    void TransformVerticesSSE(const void* source, const void* sourceEnd, const void* copySource,
        const Matrix4x4f* matrix, void* destination, int stride, const void* tangentSource)
    {
        const Columns m = LoadColumns(matrix->m_Data);
        const char* src = static_cast<const char*>(source);
        const char* end = static_cast<const char*>(sourceEnd);
        const char* copy = static_cast<const char*>(copySource);
        const char* tangent = static_cast<const char*>(tangentSource);
        char* dst = static_cast<char*>(destination);
        // Every vertex but the last may read a little of the next one.
        while (end - src > stride)
        {
            TransformOneVertex<Channels, CopySize, false>(m, src, copy, tangent, dst);
            src += stride;
            copy += stride;
            if (Channels == kTransformPositionNormalTangent)
                tangent += stride;
        }
        // Runs once even for a single vertex. With stride 24 and three vertices, end - src is 72,
        // 48, then 24, so two go through the loop and the third ends here with exact loads.
        TransformOneVertex<Channels, CopySize, true>(m, src, copy, tangent, dst);
    }

    template<int Channels>
    void TransformSpriteVerticesSSE(const void* source, const void* sourceEnd, const Matrix4x4f* matrix, void* destination, uint32_t color)
    {
        const Columns m = LoadColumns(matrix->m_Data);
        // A sprite is flat, so one normal and one tangent serve the whole batch: the matrix
        // applied to directions (0, 0, -1) and (1, 0, 0), with tangent w set to -1.
        const __m128 normal = _mm_sub_ps(_mm_setzero_ps(), m.c2);
        const __m128 tangent = WithW(m.c0, _mm_set1_ps(-1.0f));
        const char* src = static_cast<const char*>(source);
        char* dst = static_cast<char*>(destination);
        // The test comes after the body, so at least one vertex is read and written.
        do
        {
            // A source vertex is 20 bytes, so the 16-byte position load stays inside it; the
            // position and normal spills land where colour and texture coordinate go next.
            const __m128 p = _mm_loadu_ps(reinterpret_cast<const float*>(src));
            _mm_storeu_ps(reinterpret_cast<float*>(dst), ApplyPoint(m, p));
            dst += 12;
            if (Channels >= kTransformPositionNormal)
            {
                _mm_storeu_ps(reinterpret_cast<float*>(dst), normal);
                dst += 12;
            }
            // The colour goes in as raw bytes over the spill of the store before it, so it must be
            // written after position and normal.
            std::memcpy(dst, &color, 4);
            std::memcpy(dst + 4, src + 12, 8);
            dst += 12;
            if (Channels == kTransformPositionNormalTangent)
            {
                _mm_storeu_ps(reinterpret_cast<float*>(dst), tangent);
                dst += 16;
            }
            src += 20;
        } while (src < static_cast<const char*>(sourceEnd));
    }

    template<int Bones>
    inline Columns BlendBones(const Matrix4x4f* bones, const char* inf)
    {
        // A one-bone record has no weight, so the bone's matrix is used as it is.
        if (Bones == 1)
        {
            int32_t index;
            std::memcpy(&index, inf, 4);
            return LoadColumns(bones[index].m_Data);
        }
        // memcpy avoids any alignment demand on the influence data. For two bones, weights take
        // bytes 0 to 7 and indices 8 to 15.
        float weights[Bones];
        int32_t indices[Bones];
        std::memcpy(weights, inf, sizeof(weights));
        std::memcpy(indices, inf + sizeof(weights), sizeof(indices));
        // Weights are not normalised, so they should already sum to 1: 0.25 and 0.75 with x
        // translations 0 and 4 give 3. Each index must be valid even when its weight is 0, since
        // its matrix is still loaded.
        Columns sum = LoadColumns(bones[indices[0]].m_Data);
        __m128 w = _mm_set1_ps(weights[0]);
        sum = {_mm_mul_ps(sum.c0, w), _mm_mul_ps(sum.c1, w), _mm_mul_ps(sum.c2, w), _mm_mul_ps(sum.c3, w)};
        for (int b = 1; b < Bones; ++b)
        {
            const Columns m = LoadColumns(bones[indices[b]].m_Data);
            w = _mm_set1_ps(weights[b]);
            sum.c0 = _mm_add_ps(sum.c0, _mm_mul_ps(m.c0, w));
            sum.c1 = _mm_add_ps(sum.c1, _mm_mul_ps(m.c1, w));
            sum.c2 = _mm_add_ps(sum.c2, _mm_mul_ps(m.c2, w));
            sum.c3 = _mm_add_ps(sum.c3, _mm_mul_ps(m.c3, w));
        }
        return sum;
    }

    template<int Bones, int Channels, bool Last>
    inline void SkinOneVertex(const Matrix4x4f* bones, const char* src, const char* inf, char* dst)
    {
        const Columns m = BlendBones<Bones>(bones, inf);
        // All channels are loaded before the first store. In place, the wide position store would
        // otherwise destroy the first float of the source normal.
        const __m128 p = Load3<Last>(src);
        __m128 n = _mm_setzero_ps(), t = _mm_setzero_ps();
        // The normal needs an exact load just when it ends the last vertex; if a tangent follows,
        // the extra 4 bytes belong to it.
        if (Channels >= kTransformPositionNormal)
            n = Load3<Last && Channels == kTransformPositionNormal>(src + 12);
        if (Channels == kTransformPositionNormalTangent)
            t = _mm_loadu_ps(reinterpret_cast<const float*>(src + 24));
        // The last channel of a vertex is stored exactly, so nothing spills into the next vertex
        // (skinning may run with source and destination the same).
        Store3<Channels == kTransformPosition>(dst, ApplyPoint(m, p));
        if (Channels >= kTransformPositionNormal)
            Store3<Channels == kTransformPositionNormal>(dst + 12, ApplyDirection(m, n));
        if (Channels == kTransformPositionNormalTangent)
            _mm_storeu_ps(reinterpret_cast<float*>(dst + 24), WithW(ApplyDirection(m, t), t));
    }

    template<int Bones, int Channels>
    void SkinVerticesSSE(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences, void* destination)
    {
        constexpr int stride = Channels == kTransformPosition ? 12 : Channels == kTransformPositionNormal ? 24 : 40;
        // One bone takes a 4-byte index; more bones take a float and an int32 each, giving 16 or
        // 32 bytes. This must match what BlendBones reads.
        constexpr int influenceSize = Bones == 1 ? 4 : Bones * 8;
        const char* src = static_cast<const char*>(source);
        const char* end = static_cast<const char*>(sourceEnd);
        const char* inf = static_cast<const char*>(influences);
        char* dst = static_cast<char*>(destination);
        while (end - src > stride)
        {
            SkinOneVertex<Bones, Channels, false>(bones, src, inf, dst);
            src += stride;
            dst += stride;
            inf += influenceSize;
        }
        SkinOneVertex<Bones, Channels, true>(bones, src, inf, dst);
    }

// One table row for a channel set, with copy sizes rising by 4 bytes. The order has to match the
// index formula callers use.
#define PALVO_TV_ROW(ch) &TransformVerticesSSE<ch, 0>, &TransformVerticesSSE<ch, 4>, &TransformVerticesSSE<ch, 8>, \
    &TransformVerticesSSE<ch, 12>, &TransformVerticesSSE<ch, 16>, &TransformVerticesSSE<ch, 20>
#define PALVO_SKIN_ROW(b) &SkinVerticesSSE<b, 0>, &SkinVerticesSSE<b, 1>, &SkinVerticesSSE<b, 2>
}

void CopyMatrix4x4NEON(const float* source, float* destination)
{
    StoreColumns(destination, LoadColumns(source));
}

// The macro transposes the four registers in place, so source and destination may be the same.
void TransposeMatrix4x4NEON(const float* source, float* destination)
{
    __m128 c0 = _mm_loadu_ps(source), c1 = _mm_loadu_ps(source + 4);
    __m128 c2 = _mm_loadu_ps(source + 8), c3 = _mm_loadu_ps(source + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    StoreColumns(destination, {c0, c1, c2, c3});
}

void MultiplyMatrices4x4NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    StoreColumns(out->m_Data, Multiply(LoadColumns(a->m_Data), LoadColumns(b->m_Data)));
}

// out may be a or b itself, but an overlap shifted by one or more elements would overwrite inputs
// still to be read.
void MultiplyMatrixArray4x4NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        StoreColumns(out[i].m_Data, Multiply(LoadColumns(a[i].m_Data), LoadColumns(b[i].m_Data)));
}

void MultiplyMatrixArrayWithBase4x4NEON(const Matrix4x4f* base, const Matrix4x4f* b, const Matrix4x4f* c, Matrix4x4f* out, size_t count)
{
    const Columns baseColumns = LoadColumns(base->m_Data);
    // b[0] is read before the loop, hence the need for a count of at least 1. base is also read
    // once, ahead of any store.
    Columns next = LoadColumns(b[0].m_Data);
    for (size_t i = 0; i < count; ++i)
    {
        // For count 3, next is refilled from b[1], b[2] and b[2] again, so b[3] is never touched.
        const Columns current = next;
        // The next b is loaded before this element is stored (out may be b); the last reloads itself.
        next = LoadColumns(b[i + 1 < count ? i + 1 : i].m_Data);
        StoreColumns(out[i].m_Data, Multiply(Multiply(baseColumns, current), LoadColumns(c[i].m_Data)));
    }
}

namespace
{
    // Rows follow channels 0, 1, 2. Channels 1 with 8 copied bytes is entry 1 * 6 + 8 / 4 = 8,
    // TransformVerticesSSE<1, 8>.
    const TransformVerticesFunc kTransformVerticesSSE[kTransformVerticesKernelCount] = {
        PALVO_TV_ROW(0), PALVO_TV_ROW(1), PALVO_TV_ROW(2)};
    const TransformSpriteVerticesFunc kTransformSpriteVerticesSSE[3] = {
        &TransformSpriteVerticesSSE<0>, &TransformSpriteVerticesSSE<1>, &TransformSpriteVerticesSSE<2>};
    // Rows are 1, 2 and 4 bones: four bones with normals is entry 2 * 3 + 1 = 7.
    const SkinVerticesFunc kSkinVerticesSSE[9] = {PALVO_SKIN_ROW(1), PALVO_SKIN_ROW(2), PALVO_SKIN_ROW(4)};
}

// The header's extern declarations give these const pointers external linkage. They are set from
// constant addresses, so they are ready before any dynamic initialisation runs.
const TransformVerticesFunc* const TransformVerticesNEON = kTransformVerticesSSE;
const TransformSpriteVerticesFunc* const TransformSpriteVerticesNEON = kTransformSpriteVerticesSSE;
const SkinVerticesFunc* const SkinVerticesNEON = kSkinVerticesSSE;

#else // no SIMD unit known: the reference loops serve

// Each function in this branch passes its arguments on unchanged, so callers see the same names
// and signatures as with SSE2.
void CopyMatrix4x4NEON(const float* source, float* destination)
{
    ScalarKernels::CopyMatrix4x4(source, destination);
}

void TransposeMatrix4x4NEON(const float* source, float* destination)
{
    ScalarKernels::TransposeMatrix4x4(source, destination);
}

void MultiplyMatrices4x4NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    ScalarKernels::MultiplyMatrices4x4(a, b, out);
}

void MultiplyMatrixArray4x4NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    ScalarKernels::MultiplyMatrixArray4x4(a, b, out, count);
}

void MultiplyMatrixArrayWithBase4x4NEON(const Matrix4x4f* base, const Matrix4x4f* b, const Matrix4x4f* c, Matrix4x4f* out, size_t count)
{
    ScalarKernels::MultiplyMatrixArrayWithBase4x4(base, b, c, out, count);
}

// Both branches share one table order, so an index computed by a caller picks the same layout in
// either.
const TransformVerticesFunc* const TransformVerticesNEON = ScalarKernels::TransformVertices;
const TransformSpriteVerticesFunc* const TransformSpriteVerticesNEON = ScalarKernels::TransformSpriteVertices;
const SkinVerticesFunc* const SkinVerticesNEON = ScalarKernels::SkinVertices;
#endif
