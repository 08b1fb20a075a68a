#include "Runtime/Camera/MatrixStack.h"

#include <cmath>

#include "Runtime/Core/Logging/LogAssert.h"

void MatrixStack::Reset()
{
    m_Depth = 1;
    m_Matrices[0].SetIdentity();
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
    if (m_Depth >= kMaxDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    // Saved into the current top; the new top keeps what it held, and a pop hands the saved one back.
    m_Matrices[m_Depth - 1] = matrix;
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --m_Depth;
}

namespace
{
// Twice the signed area of (a, b, c) over the two axes u and v.
float Area2D(const Vector3f& a, const Vector3f& b, const Vector3f& c, int u, int v)
{
    return (b[u] - a[u]) * (c[v] - a[v]) - (c[u] - a[u]) * (b[v] - a[v]);
}
}

Vector3f TriangleBarycentric(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p)
{
    const Vector3f n = Cross(p1 - p0, p2 - p0);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int u, v;
    float denominator;
    if (ax >= ay && ax >= az)
    {
        u = 1, v = 2;
        denominator = n.x;
    }
    else if (ay >= az)
    {
        // (z, x) keeps the orientation of n.y, which the (x, z) plane would negate.
        u = 0, v = 2;
        denominator = -n.y;
    }
    else
    {
        u = 0, v = 1;
        denominator = n.z;
    }
    const float w0 = Area2D(p, p1, p2, u, v) / denominator;
    const float w1 = Area2D(p, p2, p0, u, v) / denominator;
    return Vector3f(w0, w1, 1.0f - w0 - w1);
}
