#pragma once

#include <cstddef>

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;
struct Quaternionf;

// Axis-aligned box as centre and extent (half the size on each axis).
struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    constexpr AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    // Corners x fastest, then y, then z.
    void GetVertices(Vector3f out[8]) const;

    // The empty box: centre and extent zero.
    static const AABB zero;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }
};

// Axis-aligned box as minimum and maximum corner.
struct MinMaxAABB
{
    Vector3f m_Min;
    Vector3f m_Max;

    constexpr MinMaxAABB() = default;
    constexpr MinMaxAABB(const Vector3f& minimum, const Vector3f& maximum) : m_Min(minimum), m_Max(maximum) {}

    void GetVertices(Vector3f out[8]) const;
};

float SqrDistancePointAABB(const Vector3f& p, const AABB& box);

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out);
void TransformAABB(const AABB& box, const Vector3f& translation, const Quaternionf& rotation, AABB& out);
void InverseTransformAABB(const AABB& box, const Vector3f& translation, const Quaternionf& rotation, AABB& out);
// Through the eight transformed corners: exact for any affine matrix, at the cost of eight points.
void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out);
void TransformAABBSlow(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out);

bool IsContainedInAABB(const AABB& inner, const AABB& outer);
bool IntersectsAnyAABB(const MinMaxAABB& box, const AABB* boxes, size_t count);

// Union of the boxes of a list of records; an empty list stays inverted (+inf min, -inf max).
MinMaxAABB CombineMinMaxAABBs(const MinMaxAABB* boxes, size_t count, size_t recordStride = sizeof(MinMaxAABB));
