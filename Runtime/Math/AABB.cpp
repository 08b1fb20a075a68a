#include "Runtime/Math/AABB.h"

#include <cmath>
#include <limits>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

const AABB AABB::zero = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

namespace
{
    void Corners(const Vector3f& lo, const Vector3f& hi, Vector3f out[8])
    {
        for (int i = 0; i < 8; ++i)
            out[i] = Vector3f((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    }

    // Extent through the absolute values of a 3x3 rotation-scale part.
    template<class M>
    Vector3f RotateExtent(const M& m, const Vector3f& extent)
    {
        Vector3f r;
        for (int i = 0; i < 3; ++i)
            r[i] = std::fabs(m.Get(i, 0)) * extent.x + std::fabs(m.Get(i, 1)) * extent.y + std::fabs(m.Get(i, 2)) * extent.z;
        return r;
    }

    MinMaxAABB CornerBounds(const Vector3f corners[8], const Matrix4x4f& m)
    {
        const float inf = std::numeric_limits<float>::infinity();
        MinMaxAABB r(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
        for (int i = 0; i < 8; ++i)
        {
            const Vector3f p = m.MultiplyPoint3(corners[i]);
            r.m_Min = Min(r.m_Min, p);
            r.m_Max = Max(r.m_Max, p);
        }
        return r;
    }
}

void AABB::GetVertices(Vector3f out[8]) const
{
    Corners(GetMin(), GetMax(), out);
}

void MinMaxAABB::GetVertices(Vector3f out[8]) const
{
    Corners(m_Min, m_Max, out);
}

float SqrDistancePointAABB(const Vector3f& p, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float lo = box.m_Center[i] - box.m_Extent[i];
        const float hi = box.m_Center[i] + box.m_Extent[i];
        float d = 0.0f;
        if (p[i] < lo)
            d = lo - p[i];
        else if (p[i] > hi)
            d = p[i] - hi;
        sum += d * d;
    }
    return sum;
}

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    const Vector3f extent = RotateExtent(m, box.m_Extent);
    out.m_Center = m.MultiplyPoint3(box.m_Center);
    out.m_Extent = extent;
}

void TransformAABB(const AABB& box, const Vector3f& translation, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f m;
    QuaternionToMatrix(rotation, m);
    const Vector3f extent = RotateExtent(m, box.m_Extent);
    out.m_Center = m.MultiplyVector3(box.m_Center) + translation;
    out.m_Extent = extent;
}

void InverseTransformAABB(const AABB& box, const Vector3f& translation, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f m;
    QuaternionToMatrix(Conjugate(rotation), m);
    const Vector3f extent = RotateExtent(m, box.m_Extent);
    out.m_Center = m.MultiplyVector3(box.m_Center - translation);
    out.m_Extent = extent;
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    box.GetVertices(corners);
    const MinMaxAABB r = CornerBounds(corners, m);
    out.m_Center = (r.m_Min + r.m_Max) * 0.5f;
    out.m_Extent = (r.m_Max - r.m_Min) * 0.5f;
}

void TransformAABBSlow(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out)
{
    Vector3f corners[8];
    box.GetVertices(corners);
    out = CornerBounds(corners, m);
}

bool IsContainedInAABB(const AABB& inner, const AABB& outer)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(outer.m_Center[i] - outer.m_Extent[i] <= inner.m_Center[i] - inner.m_Extent[i]))
            return false;
        if (!(inner.m_Center[i] + inner.m_Extent[i] <= outer.m_Center[i] + outer.m_Extent[i]))
            return false;
    }
    return true;
}

bool IntersectsAnyAABB(const MinMaxAABB& box, const AABB* boxes, size_t count)
{
    const Vector3f center = (box.m_Min + box.m_Max) * 0.5f;
    const Vector3f extent = (box.m_Max - box.m_Min) * 0.5f;
    for (size_t b = 0; b < count; ++b)
    {
        bool overlaps = true;
        for (int i = 0; i < 3 && overlaps; ++i)
            overlaps = std::fabs(center[i] - boxes[b].m_Center[i]) <= extent[i] + boxes[b].m_Extent[i];
        if (overlaps)
            return true;
    }
    return false;
}

MinMaxAABB CombineMinMaxAABBs(const MinMaxAABB* boxes, size_t count, size_t recordStride)
{
    const float inf = std::numeric_limits<float>::infinity();
    MinMaxAABB r(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    const char* record = reinterpret_cast<const char*>(boxes);
    for (size_t i = 0; i < count; ++i, record += recordStride)
    {
        const MinMaxAABB& b = *reinterpret_cast<const MinMaxAABB*>(record);
        r.m_Min = Min(r.m_Min, b.m_Min);
        r.m_Max = Max(r.m_Max, b.m_Max);
    }
    return r;
}
