// Plain reference versions of the vector kernels: the fallback where no SIMD unit is known and the
// yardstick the SIMD versions are tested against.
#include <cstring>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/VectorKernels.h"

namespace
{
    // Scratch space for one vector; lanes a function does not fill hold no meaningful value.
    struct Vec4
    {
        float v[4];
    };

    // Copies the given number of floats, at most 4, and leaves the rest 0. Going through memcpy
    // means p may have any alignment.
    Vec4 Load(const char* p, int floats)
    {
        Vec4 r = {{0.0f, 0.0f, 0.0f, 0.0f}};
        std::memcpy(r.v, p, sizeof(float) * floats);
        return r;
    }

    // m * (x, y, z, w), first three results.
    void Apply(const float* m, const float* in, float w, float* out)
    {
        // m is stored by columns, so row r of column c is m[c * 4 + r]. Passing w as 1 adds the
        // translation in m[12] to m[14], and 0 cancels it. out[3] is left alone, and out must not
        // be in, because rows are written while in is still being read.
        for (int r = 0; r < 3; ++r)
            out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * w;
    }

    char* WritePoint(const float* m, const char* src, char* dst)
    {
        // The input is copied out before anything is written, so dst may equal src. Exactly 12
        // bytes are written, with no spill to cover later.
        Vec4 p = Load(src, 3), o;
        Apply(m, p.v, 1.0f, o.v);
        std::memcpy(dst, o.v, 12);
        return dst + 12;
    }

    char* WriteDirection(const float* m, const char* src, char* dst)
    {
        Vec4 n = Load(src, 3), o;
        // w is 0, so translation drops out; the length is not restored after scaling.
        Apply(m, n.v, 0.0f, o.v);
        std::memcpy(dst, o.v, 12);
        return dst + 12;
    }

    char* WriteTangent(const float* m, const char* src, char* dst)
    {
        Vec4 t = Load(src, 4), o;
        Apply(m, t.v, 0.0f, o.v);
        // Apply fills three lanes, so the source w is put back by hand before all 16 bytes are
        // copied.
        o.v[3] = t.v[3];
        std::memcpy(dst, o.v, 16);
        return dst + 16;
    }

    // Chains the writers, each returning the address just past what it wrote, so dst needs no
    // separate offset sums. Position, 8 copied bytes and a normal take 12 + 12 + 8 = 32 bytes per
    // vertex.
    template<int Channels, int CopySize>
    void TransformVerticesRef(const void* source, const void* sourceEnd, const void* copySource,
        const Matrix4x4f* matrix, void* destination, int stride, const void* tangentSource)
    {
        const float* m = matrix->m_Data;
        const char* src = static_cast<const char*>(source);
        const char* copy = static_cast<const char*>(copySource);
        const char* tangent = static_cast<const char*>(tangentSource);
        char* dst = static_cast<char*>(destination);
        // Tests after the body, so one vertex is handled even if source equals sourceEnd.
        do
        {
            dst = WritePoint(m, src, dst);
            if (Channels >= kTransformPositionNormal)
                dst = WriteDirection(m, src + 12, dst);
            if (CopySize > 0)
            {
                std::memcpy(dst, copy, CopySize);
                dst += CopySize;
            }
            if (Channels == kTransformPositionNormalTangent)
            {
                // The tangent pointer is used and advanced just for layouts that have tangents; it
                // steps by the source stride, not by 16.
                dst = WriteTangent(m, tangent, dst);
                tangent += stride;
            }
            src += stride;
            copy += stride;
        } while (src < sourceEnd);
    }

    template<int Channels>
    void TransformSpriteVerticesRef(const void* source, const void* sourceEnd, const Matrix4x4f* matrix, void* destination, uint32_t color)
    {
        const float* m = matrix->m_Data;
        // m[8] to m[10] is the third column, so this is the matrix applied to (0, 0, -1). It is
        // computed once, as it is the same for the whole batch.
        const float normal[3] = {-m[8], -m[9], -m[10]};
        const float tangent[4] = {m[0], m[1], m[2], -1.0f};
        const char* src = static_cast<const char*>(source);
        char* dst = static_cast<char*>(destination);
        do
        {
            dst = WritePoint(m, src, dst);
            if (Channels >= kTransformPositionNormal)
            {
                std::memcpy(dst, normal, 12);
                dst += 12;
            }
            std::memcpy(dst, &color, 4);
            // Bytes 12 to 19 of the 20-byte source vertex are the texture coordinate, copied
            // without change.
            std::memcpy(dst + 4, src + 12, 8);
            dst += 12;
            if (Channels == kTransformPositionNormalTangent)
            {
                std::memcpy(dst, tangent, 16);
                dst += 16;
            }
            src += 20;
        } while (src < sourceEnd);
    }

    template<int Bones, int Channels>
    void SkinVerticesRef(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences, void* destination)
    {
        const char* src = static_cast<const char*>(source);
        const char* inf = static_cast<const char*>(influences);
        char* dst = static_cast<char*>(destination);
        do
        {
            // The blended matrix is finished before the vertex is read, and it then serves
            // position, normal and tangent alike.
            float blend[16];
            if (Bones == 1)
            {
                // The record is a bare index, so the matrix is copied unweighted.
                int32_t index;
                std::memcpy(&index, inf, 4);
                std::memcpy(blend, bones[index].m_Data, sizeof(blend));
                inf += 4;
            }
            else
            {
                float weights[Bones];
                int32_t indices[Bones];
                std::memcpy(weights, inf, sizeof(weights));
                std::memcpy(indices, inf + sizeof(weights), sizeof(indices));
                // Blends element by element: weights 0.5 and 0.5 on elements 2 and 6 give 4.
                // Weights are taken as given, without rescaling to a sum of 1.
                for (int e = 0; e < 16; ++e)
                {
                    float sum = 0.0f;
                    for (int b = 0; b < Bones; ++b)
                        sum += weights[b] * bones[indices[b]].m_Data[e];
                    blend[e] = sum;
                }
                inf += Bones * 8;
            }
            // Source and destination share one layout and each writer touches just its own
            // channel, so skinning in place leaves the next channel intact until it is read.
            dst = WritePoint(blend, src, dst);
            if (Channels >= kTransformPositionNormal)
                dst = WriteDirection(blend, src + 12, dst);
            if (Channels == kTransformPositionNormalTangent)
                dst = WriteTangent(blend, src + 24, dst);
            src += Channels == kTransformPosition ? 12 : Channels == kTransformPositionNormal ? 24 : 40;
        } while (src < sourceEnd);
    }

// Lists the copy sizes in rising order, matching entry index channels * 6 + copy size / 4.
#define PALVO_TV_ROW(ch) &TransformVerticesRef<ch, 0>, &TransformVerticesRef<ch, 4>, &TransformVerticesRef<ch, 8>, \
    &TransformVerticesRef<ch, 12>, &TransformVerticesRef<ch, 16>, &TransformVerticesRef<ch, 20>
#define PALVO_SKIN_ROW(b) &SkinVerticesRef<b, 0>, &SkinVerticesRef<b, 1>, &SkinVerticesRef<b, 2>
}

namespace ScalarKernels
{
    void CopyMatrix4x4(const float* source, float* destination)
    {
        // memmove allows the two 16-float blocks to overlap.
        std::memmove(destination, source, 64);
    }

    void TransposeMatrix4x4(const float* source, float* destination)
    {
        // Built in a temporary so that source and destination may be the same. With r = 0 and c =
        // 1, source[4] lands in t[1].
        float t[16];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                t[r * 4 + c] = source[c * 4 + r];
        std::memcpy(destination, t, sizeof(t));
    }

    void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
    {
        // t lets out be a or b. As an example, if a scales x by 2 and moves it by 5, and b moves x
        // by 1, then t[12] is 2 * 1 + 5 * 1 = 7.
        float t[16];
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                t[c * 4 + r] = a->m_Data[r] * b->m_Data[c * 4] + a->m_Data[4 + r] * b->m_Data[c * 4 + 1]
                    + a->m_Data[8 + r] * b->m_Data[c * 4 + 2] + a->m_Data[12 + r] * b->m_Data[c * 4 + 3];
        std::memcpy(out->m_Data, t, sizeof(t));
    }

    void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
    {
        // Elements are finished one at a time in rising order, so out may be a or b at the same
        // index; count 0 does nothing.
        for (size_t i = 0; i < count; ++i)
            MultiplyMatrices4x4(&a[i], &b[i], &out[i]);
    }

    void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* b, const Matrix4x4f* c, Matrix4x4f* out, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            // The first product goes to t, so out[i] may be b[i] or c[i]. base is read again on
            // every pass, so out must not cover it when count is above 1.
            Matrix4x4f t;
            MultiplyMatrices4x4(base, &b[i], &t);
            MultiplyMatrices4x4(&t, &c[i], &out[i]);
        }
    }

    // Entries must stay in the order of the SSE2 table, since callers index both alike.
    const TransformVerticesFunc TransformVertices[kTransformVerticesKernelCount] = {
        PALVO_TV_ROW(0), PALVO_TV_ROW(1), PALVO_TV_ROW(2)};

    const TransformSpriteVerticesFunc TransformSpriteVertices[3] = {
        &TransformSpriteVerticesRef<0>, &TransformSpriteVerticesRef<1>, &TransformSpriteVerticesRef<2>};

    // Three channel layouts per bone count: two bones with position alone is entry 1 * 3 + 0 = 3.
    const SkinVerticesFunc SkinVertices[9] = {PALVO_SKIN_ROW(1), PALVO_SKIN_ROW(2), PALVO_SKIN_ROW(4)};
}
