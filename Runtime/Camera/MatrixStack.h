#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

// Saved matrices of immediate drawing: a push keeps the matrix in the top entry and the depth
// grows; the entry below the depth is the top. No heap: sixteen entries and the depth.
class MatrixStack
{
public:
    static constexpr int kMaxDepth = 16;

    MatrixStack() { Reset(); }
    // Depth 1 with the identity on top.
    void Reset();
    // At depth 16: "Matrix stack full depth reached", nothing changes.
    void Push(const Matrix4x4f& matrix);
    // At depth 1: "Matrix stack empty", nothing changes.
    void Pop();
    const Matrix4x4f& GetTop() const { return m_Matrices[m_Depth - 1]; }
    int GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kMaxDepth];
    int32_t m_Depth = 1;
};

// Barycentric weights of p in the triangle (p0, p1, p2), worked out in the coordinate plane the
// normal points most along; unclamped, so points outside give weights outside 0..1. A degenerate
// triangle gives non-finite weights.
Vector3f TriangleBarycentric(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p);
