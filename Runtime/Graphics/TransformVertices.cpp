/*
 * Transforms batches of vertices by a matrix and writes them tightly packed.
 * TransformVerticesStrided picks a vector kernel from a table when layout, extra data and flags
 * fit one, and otherwise falls back to the scalar loop in TransformVerticesGeneric.
 * TransformSpriteVertices goes straight to kernels, as its source layout is fixed. A change to the
 * output order or arithmetic of the scalar loop has to be matched in the kernels.
 */
#include "Runtime/Graphics/TransformVertices.h"

#include <cstring>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/VectorKernels.h"

namespace
{
inline uint8_t* WriteFloats(uint8_t* out, const float* values, int count)
{
    std::memcpy(out, values, sizeof(float) * static_cast<size_t>(count));
    return out + sizeof(float) * static_cast<size_t>(count);
}

// Multiplies by the 3x3 part of a column-major matrix, without translation. columnStride is 3 for
// a Matrix3x3f and 4 for a Matrix4x4f. `out` must not overlap `v`, which is read again for each
// row.
inline void Apply3x3(const float* m, int columnStride, const float* v, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * v[0] + m[columnStride + r] * v[1] + m[2 * columnStride + r] * v[2];
}
}

void TransformVerticesGeneric(void* destination, const Matrix4x4f& matrix, uint32_t count, const void* source, int normalOffset,
                              int tangentOffset, uint32_t stride, const void* extraSource, uint32_t extraSize, uint32_t extraStride,
                              uint32_t flags)
{
    const float* m = matrix.GetPtr();
    Matrix3x3f normalMatrix(matrix);
    if (flags & kTransformNormalsInverseTranspose)
        normalMatrix.InvertTranspose();
    const uint8_t* src = static_cast<const uint8_t*>(source);
    const uint8_t* extra = static_cast<const uint8_t*>(extraSource);
    uint8_t* out = static_cast<uint8_t*>(destination);
    // Whole words only: an extraSize of 10 copies 8 bytes per vertex.
    const uint32_t extraWords = extraSource != nullptr ? extraSize / 4 : 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        float p[3];
        std::memcpy(p, src, sizeof(p));
        float result[4];
        // Elements 12 to 14 hold the translation, which applies to positions but not to normals or
        // tangents.
        for (int r = 0; r < 3; ++r)
            result[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
        out = WriteFloats(out, result, 3);
        // `out` advances only by what is written, so an absent channel leaves no gap: position,
        // normal, default colour and 8 extra bytes give 12 + 12 + 4 + 8 = 36 bytes.
        if (normalOffset >= 0)
        {
            float n[3];
            std::memcpy(n, src + normalOffset, sizeof(n));
            Apply3x3(normalMatrix.m_Data, 3, n, result);
            out = WriteFloats(out, result, 3);
        }
        else if (flags & kTransformDefaultNormal)
        {
            const float n[3] = {0.0f, 0.0f, 1.0f};
            out = WriteFloats(out, n, 3);
        }
        if (flags & kTransformDefaultColor)
        {
            std::memset(out, 0xFF, 4);
            out += 4;
        }
        if (flags & kTransformDefaultUV0)
        {
            std::memset(out, 0, 8);
            out += 8;
        }
        if (extraWords != 0)
        {
            std::memcpy(out, extra, extraWords * 4);
            out += extraWords * 4;
            extra += extraStride;
        }
        if (tangentOffset >= 0)
        {
            float t[4];
            std::memcpy(t, src + tangentOffset, sizeof(t));
            // Tangents use the matrix itself even when normals use its inverse transpose; the
            // fourth component is carried over unchanged.
            Apply3x3(m, 4, t, result);
            result[3] = t[3];
            out = WriteFloats(out, result, 4);
        }
        else if (flags & kTransformDefaultTangent)
        {
            const float t[4] = {1.0f, 0.0f, 0.0f, 1.0f};
            out = WriteFloats(out, t, 4);
        }
        src += stride;
    }
}

void TransformVerticesStrided(void* destination, const Matrix4x4f& matrix, uint32_t count, const void* source, int normalOffset,
                              int tangentOffset, uint32_t stride, const void* extraSource, uint32_t extraSize, uint32_t extraStride,
                              uint32_t flags)
{
    if (count == 0)
        return;
    // Stays -1 for layouts without a kernel, such as a tangent without a normal, or a normal that
    // does not directly follow the 12-byte position.
    int channels = -1;
    if (normalOffset < 0 && tangentOffset < 0)
        channels = kTransformPosition;
    else if (normalOffset == 12 && tangentOffset < 0)
        channels = kTransformPositionNormal;
    else if (normalOffset == 12 && tangentOffset >= 0)
        channels = kTransformPositionNormalTangent;
    const uint32_t copySize = extraSource != nullptr ? extraSize : 0;
    // Kernels take 0 to 5 extra words and a single stride, so the extra data must advance in step
    // with the source. Any flag asks for output they are not chosen for here.
    const bool kernel = flags == 0 && channels >= 0 && copySize <= 20 && (copySize & 3u) == 0 &&
                        (extraSource == nullptr || extraStride == stride);
    if (!kernel)
    {
        TransformVerticesGeneric(destination, matrix, count, source, normalOffset, tangentOffset, stride, extraSource, extraSize,
                                 extraStride, flags);
        return;
    }
    const uint8_t* src = static_cast<const uint8_t*>(source);
    // The table has a row per channel set and an entry per extra word count: 8 extra bytes pick
    // entry 2 of the row.
    const TransformVerticesFunc function = TransformVerticesNEON[channels * kTransformVerticesCopySizes + copySize / 4];
    function(src, src + static_cast<size_t>(count) * stride, extraSource, &matrix, destination, static_cast<int>(stride),
             tangentOffset >= 0 ? src + tangentOffset : nullptr);
}

void TransformSpriteVertices(void* destination, const Matrix4x4f& matrix, const void* source, uint32_t count, uint32_t color,
                             bool withNormals, bool withTangents)
{
    if (count == 0)
        return;
    const int channels = !withNormals ? kTransformPosition : withTangents ? kTransformPositionNormalTangent : kTransformPositionNormal;
    const uint8_t* src = static_cast<const uint8_t*>(source);
    // The kernel is given an end pointer instead of a count: 4 vertices of 20 bytes end 80 bytes
    // after the start.
    TransformSpriteVerticesNEON[channels](src, src + static_cast<size_t>(count) * 20, &matrix, destination, color);
}
