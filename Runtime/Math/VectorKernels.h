#pragma once

#include <cstddef>
#include <cstdint>

class Matrix4x4f;

// Hand-vectorised kernels over 4-wide float vectors (SSE2 on x86-64, a portable loop elsewhere).
// The callers choose the kernel; the kernels check nothing. Each reads all inputs of an element
// before it writes that element's output, so an output may alias an input.
// ScalarKernels holds a plain reference version of each with the same results.

void CopyMatrix4x4NEON(const float* source, float* destination);
void TransposeMatrix4x4NEON(const float* source, float* destination);
// out = a * b: column j of out is a applied to column j of b.
void MultiplyMatrices4x4NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// out[i] = a[i] * b[i]; count is at least 1.
void MultiplyMatrixArray4x4NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
// out[i] = (base * b[i]) * c[i]; out may be b; count is at least 1.
void MultiplyMatrixArrayWithBase4x4NEON(const Matrix4x4f* base, const Matrix4x4f* b, const Matrix4x4f* c, Matrix4x4f* out, size_t count);

// Transforms a vertex stream by one matrix. Output vertices are packed: position (12 bytes),
// normal (12), copied bytes, tangent (16). At least one vertex is processed.
typedef void (*TransformVerticesFunc)(const void* source, const void* sourceEnd, const void* copySource,
    const Matrix4x4f* matrix, void* destination, int stride, const void* tangentSource);

enum TransformVerticesChannels
{
    kTransformPosition = 0,
    kTransformPositionNormal = 1,
    kTransformPositionNormalTangent = 2,
};
constexpr int kTransformVerticesCopySizes = 6;   // copy sizes 0, 4, ... 20 bytes
constexpr int kTransformVerticesKernelCount = 18;

// Entry index = channels * 6 + copy size / 4.
extern const TransformVerticesFunc* const TransformVerticesNEON;

// Sprite vertices: 20-byte source (position, texture coordinate); output position, [normal],
// colour, texture coordinate, [tangent]: 24, 36 or 52 bytes. Indexed by TransformVerticesChannels.
typedef void (*TransformSpriteVerticesFunc)(const void* source, const void* sourceEnd, const Matrix4x4f* matrix,
    void* destination, uint32_t color);
extern const TransformSpriteVerticesFunc* const TransformSpriteVerticesNEON;

// Skinning: influence records are 4 bytes (one bone: index), 16 bytes (two: weights, indices) or
// 32 bytes (four: weights, indices). Source and destination share the packed layout position,
// [normal], [tangent]. Entry index = bone-count index (1, 2, 4 bones -> 0, 1, 2) * 3 + channels.
typedef void (*SkinVerticesFunc)(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
    const void* influences, void* destination);
extern const SkinVerticesFunc* const SkinVerticesNEON;

inline int SkinVerticesIndex(int bonesPerVertex, int channels)
{
    return (bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : 2) * 3 + channels;
}

namespace ScalarKernels
{
    void CopyMatrix4x4(const float* source, float* destination);
    void TransposeMatrix4x4(const float* source, float* destination);
    void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
    void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
    void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* b, const Matrix4x4f* c, Matrix4x4f* out, size_t count);
    extern const TransformVerticesFunc TransformVertices[kTransformVerticesKernelCount];
    extern const TransformSpriteVerticesFunc TransformSpriteVertices[3];
    extern const SkinVerticesFunc SkinVertices[9];
}
