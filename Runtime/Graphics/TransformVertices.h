#pragma once

#include <cstdint>

class Matrix4x4f;

// What the batch vertex transform writes besides the source's own channels.
enum TransformVertexFlags : uint32_t
{
    kTransformDefaultNormal = 0x01,   // no source normal: write (0, 0, 1)
    kTransformDefaultColor = 0x02,    // write colour bytes FF FF FF FF
    kTransformDefaultUV0 = 0x04,      // write (0, 0)
    kTransformDefaultTangent = 0x08,  // no source tangent: write (1, 0, 0, 1)
    kTransformNormalsInverseTranspose = 0x10,
};

// Transforms count vertices (at least 1) into tightly packed output vertices: position, normal,
// [default colour], [default uv0], the extra words, tangent. The source has its position at the
// start of each vertex, a normal and a tangent at byte offsets (negative: absent); the extra
// source (or null) is copied word by word, extraSize bytes per vertex, advancing by extraStride.
// Common layouts run through the vector kernels; the rest through TransformVerticesGeneric. Both
// write the same bytes.
void TransformVerticesStrided(void* destination, const Matrix4x4f& matrix, uint32_t count, const void* source, int normalOffset,
                              int tangentOffset, uint32_t stride, const void* extraSource, uint32_t extraSize, uint32_t extraStride,
                              uint32_t flags);
void TransformVerticesGeneric(void* destination, const Matrix4x4f& matrix, uint32_t count, const void* source, int normalOffset,
                              int tangentOffset, uint32_t stride, const void* extraSource, uint32_t extraSize, uint32_t extraStride,
                              uint32_t flags);

// Sprite vertices (20 bytes: position, uv) to position, [normal], colour, uv, [tangent]: 24, 36
// or 52 bytes. Tangents are written only with normals.
void TransformSpriteVertices(void* destination, const Matrix4x4f& matrix, const void* source, uint32_t count, uint32_t color,
                             bool withNormals, bool withTangents);
