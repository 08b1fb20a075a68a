/*
 * Tests boxes, spheres, rays and polygons against each other, and builds the frustum and light
 * shapes that culling needs, with no state kept between calls. Planes face inward: a negative
 * signed distance means outside, and the plane tests reject only a volume wholly beyond one plane,
 * so a near miss at a corner is kept. The packed tests take planes that went through
 * PackPlanesForSimd, with the padded count it returns. GetFrustumCorners fixes the corner order
 * that the slice, bounding sphere and extrusion code index by number. The extrusion and the
 * projected bounds both rest on ClipPolygonByPlane.
 */
#include "Runtime/Camera/CullingUtility.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Matrices are stored column by column, so basis vector j starts at element j * 4. Its length
// carries the scale of that axis.
Vector3f Column(const Matrix4x4f& m, int j)
{
    return Vector3f(m[j * 4], m[j * 4 + 1], m[j * 4 + 2]);
}

// Multiplies (p, 1) and divides by w; zero when w vanishes.
Vector3f TransformWithDivide(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // A point with w near zero has no finite projection. The zero vector stands in, so callers get
    // a finite but meaningless point rather than an infinity.
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f q(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13], m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
    return q / w;
}

// Adds the extent projected on the normal to the centre's distance, which gives the distance of
// the corner furthest inside. With normal (1, 0, 0), distance 0, centre x -3 and extent 2 this is
// -3 + 2 = -1, so the box is outside. A box that just touches gives 0 and is kept.
bool BoxOutsidePlane(const AABB& box, const Plane& p)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    return Dot(p.normal, c) + p.distance + std::fabs(p.normal.x) * e.x + std::fabs(p.normal.y) * e.y + std::fabs(p.normal.z) * e.z < 0.0f;
}

// t is not clamped, so values outside 0..1 extrapolate.
Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t)
{
    return a + (b - a) * t;
}
}

// Separated on one axis means separated. Boxes that only touch count as intersecting.
bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(a.m_Center[i] - b.m_Center[i]) > a.m_Extent[i] + b.m_Extent[i])
            return false;
    }
    return true;
}

bool IntersectAABBAABBStrict(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        // Written as a negated less-than so that touching boxes and NaN values are both refused;
        // the non-strict test above accepts them.
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}

bool IntersectMinMaxBoxes(const MinMaxBox& a, const MinMaxBox& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (a.m_Min[i] > b.m_Max[i] || a.m_Max[i] < b.m_Min[i])
            return false;
    }
    return true;
}

// The result is written only on overlap. Boxes that merely touch give a box of zero thickness and
// still answer true.
bool IntersectMinMaxBoxesWithResult(const MinMaxBox& a, const MinMaxBox& b, MinMaxBox& out)
{
    if (!IntersectMinMaxBoxes(a, b))
        return false;
    out = MinMaxBox(Max(a.m_Min, b.m_Min), Min(a.m_Max, b.m_Max));
    return true;
}

// The comparison is strict: a sphere that only touches the box misses, and a radius of 0 never
// hits, even inside the box.
bool IntersectAABBSphere(const AABB& box, const Vector3f& center, float radius)
{
    return SqrDistancePointAABB(center, box) < radius * radius;
}

// The box is in the matrix's local space, the sphere in world space. Without bit 1 in the type,
// one scale serves all axes and the sphere can be moved into the box's space; otherwise it would
// become an ellipsoid there, so the test stays in world space.
bool IntersectTransformedAABBSphere(const AABB& box, const Matrix4x4f& m, uint32_t transformType, const Vector3f& center, float radius)
{
    if ((transformType & 2u) == 0)
    {
        const float s = transformType == 0 ? 1.0f : 1.0f / Magnitude(Column(m, 0));
        const Vector3f offset = center - m.GetPosition();
        // Each dot product carries the column's length once and the local coordinate must be
        // divided by it once more, hence s squared. With scale 2 and offset (6, 0, 0), the dot is
        // 12, s * s is 1/4 and the local x is 3. The radius shrinks by s only once.
        const Vector3f local = Vector3f(Dot(Column(m, 0), offset), Dot(Column(m, 1), offset), Dot(Column(m, 2), offset)) * (s * s);
        const float localRadius = s * radius;
        return SqrDistancePointAABB(local, box) < localRadius * localRadius;
    }

    const Vector3f d = center - m.MultiplyPoint3(box.m_Center);
    if (SqrMagnitude(d) < radius * radius)
        return true;
    Vector3f axes[3];
    float lengths[3];
    for (int j = 0; j < 3; ++j)
    {
        axes[j] = Column(m, j);
        lengths[j] = Magnitude(axes[j]);
        // An axis scaled to zero stays a zero vector. Its separation below is then 0, so it can
        // never reject the sphere.
        if (lengths[j] != 0.0f)
            axes[j] = axes[j] / lengths[j];
    }
    // Rotation under non-uniform scale in a hierarchy can leave the axes no longer perpendicular,
    // and the box becomes a parallelepiped.
    const float skew = std::max({std::fabs(Dot(axes[0], axes[1])), std::fabs(Dot(axes[1], axes[2])), std::fabs(Dot(axes[2], axes[0]))});
    const bool skewed = skew > 1e-4f;
    float half[3];
    if (skewed)
    {
        Matrix4x4f basis;
        basis.SetIdentity();
        for (int j = 0; j < 3; ++j)
        {
            basis[j * 4] = axes[j].x;
            basis[j * 4 + 1] = axes[j].y;
            basis[j * 4 + 2] = axes[j].z;
        }
        Matrix4x4f inverse;
        Matrix4x4f::InvertAffine3D(basis, inverse);
        for (int j = 0; j < 3; ++j)
        {
            // Row j of the inverse is perpendicular to the other two axes, so it is the normal of
            // a pair of faces. Only column j has a component along it, which is why the half width
            // needs that one column alone.
            Vector3f dual(inverse.Get(j, 0), inverse.Get(j, 1), inverse.Get(j, 2));
            const float length = Magnitude(dual);
            dual = length < 1e-5f ? Vector3f(0.0f, 0.0f, 0.0f) : dual / length;
            axes[j] = dual;
            half[j] = box.m_Extent[j] * Dot(Column(m, j), dual);
        }
    }
    else
    {
        for (int j = 0; j < 3; ++j)
            half[j] = box.m_Extent[j] * lengths[j];
    }
    float u[3];
    // The distance from the centre to the slab between two opposite faces, 0 when it lies between
    // them.
    for (int j = 0; j < 3; ++j)
        u[j] = std::max(0.0f, std::fabs(Dot(d, axes[j])) - std::fabs(half[j]));
    // Face normals that are not perpendicular do not allow squared distances to be summed. Taking
    // the largest one may accept a sphere that misses near an edge, but does not reject one that
    // reaches the box.
    if (skewed)
        return std::max({u[0], u[1], u[2]}) < radius;
    return u[0] * u[0] + u[1] * u[1] + u[2] * u[2] < radius * radius;
}

// With no planes every box passes.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (BoxOutsidePlane(box, planes[i]))
            return false;
    }
    return true;
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t planeMask)
{
    int index = 0;
    // The counter has 64 bits because of mask bit 31: a 32-bit one would shift to 0 after it and
    // the loop would not end. Planes above the highest set bit are not read.
    for (uint64_t bit = 1; bit <= planeMask; bit <<= 1, ++index)
    {
        if ((planeMask & bit) != 0 && BoxOutsidePlane(box, planes[index]))
            return false;
    }
    return true;
}

// Turns planes into groups of four, component by component. The output must hold
// PackedPlaneGroupCount(count) groups.
int PackPlanesForSimd(const Plane* planes, int count, PackedPlanes4* out)
{
    if (count <= 0)
        return 0;
    const int groups = PackedPlaneGroupCount(count);
    for (int g = 0; g < groups; ++g)
    {
        for (int k = 0; k < 4; ++k)
        {
            // Spare slots repeat the last plane, which cannot change a result because that plane
            // is tested anyway. With 6 planes in two groups, slots 6 and 7 repeat plane 5.
            const Plane& p = planes[std::min(g * 4 + k, count - 1)];
            out[g].x[k] = p.normal.x;
            out[g].y[k] = p.normal.y;
            out[g].z[k] = p.normal.z;
            out[g].d[k] = p.distance;
        }
    }
    return groups * 4;
}

// The same test as BoxOutsidePlane, four planes at a time. A padded count of 0 accepts every box.
bool IntersectAABBPackedPlanes(const AABB& box, const PackedPlanes4* packed, int paddedCount)
{
#if defined(__SSE2__)
    const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y), cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y), ez = _mm_set1_ps(box.m_Extent.z);
    // Negative zero has only the sign bit set, so andnot with it clears the sign and gives the
    // absolute value.
    const __m128 signBits = _mm_set1_ps(-0.0f);
    for (int g = 0; g < paddedCount / 4; ++g)
    {
        const PackedPlanes4& p = packed[g];
        // These are aligned loads: the packed arrays must sit on 16-byte boundaries or the load
        // faults.
        const __m128 nx = _mm_load_ps(p.x), ny = _mm_load_ps(p.y), nz = _mm_load_ps(p.z);
        __m128 v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, cx), _mm_mul_ps(ny, cy)), _mm_add_ps(_mm_mul_ps(nz, cz), _mm_load_ps(p.d)));
        v = _mm_add_ps(v, _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_andnot_ps(signBits, nx), ex), _mm_mul_ps(_mm_andnot_ps(signBits, ny), ey)),
                                     _mm_mul_ps(_mm_andnot_ps(signBits, nz), ez)));
        // The mask has one bit per plane, and a single plane with the box beyond it is enough to
        // reject.
        if (_mm_movemask_ps(_mm_cmplt_ps(v, _mm_setzero_ps())) != 0)
            return false;
    }
    return true;
#else
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int g = 0; g < paddedCount / 4; ++g)
    {
        const PackedPlanes4& p = packed[g];
        bool outside = false;
        for (int k = 0; k < 4; ++k)
        {
            const float v = p.x[k] * c.x + p.y[k] * c.y + p.z[k] * c.z + p.d[k] + std::fabs(p.x[k]) * e.x + std::fabs(p.y[k]) * e.y + std::fabs(p.z[k]) * e.z;
            outside |= v < 0.0f;
        }
        if (outside)
            return false;
    }
    return true;
#endif
}

// Compares plain distances with the radius, so the plane normals must have unit length. A sphere
// that touches a plane from outside is kept.
bool IntersectSpherePackedPlanes(const Vector3f& c, float radius, const PackedPlanes4* packed, int paddedCount)
{
    for (int g = 0; g < paddedCount / 4; ++g)
    {
        const PackedPlanes4& p = packed[g];
        bool outside = false;
        for (int k = 0; k < 4; ++k)
            outside |= p.x[k] * c.x + p.y[k] * c.y + p.z[k] * c.z + p.d[k] < -radius;
        if (outside)
            return false;
    }
    return true;
}

// t counts in lengths of the direction, which need not be a unit vector. It is left unset for a
// ray parallel to the plane, but is written for a plane behind the origin, where the answer is
// false. An origin on the plane also answers false.
bool IntersectRayPlane(const Vector3f& origin, const Vector3f& direction, const Plane& plane, float& t)
{
    const float denominator = Dot(plane.normal, direction);
    if (std::fabs(denominator) <= 1e-6f)
        return false;
    t = -(Dot(plane.normal, origin) + plane.distance) / denominator;
    return t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& out)
{
    const Vector3f ab = b - a;
    const float denominator = Dot(plane.normal, ab);
    // The limit applies to the change in distance along the whole segment, so a very short segment
    // can be refused even when it crosses. The negated form refuses NaN too.
    if (!(std::fabs(denominator) > 1e-6f))
        return false;
    const float t = -(Dot(plane.normal, a) + plane.distance) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    out = a + ab * t;
    return true;
}

// The Möller–Trumbore test: u and v are the hit's weights for b and c, and each is checked before
// the next is computed. Only the size of the determinant is checked, so both sides of the triangle
// can be hit. t is in lengths of dir and is left alone on a miss.
bool IntersectRayTriangle(const Vector3f& o, const Vector3f& dir, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t)
{
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f p = Cross(dir, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < 1e-6f)
        return false;
    const Vector3f s = o - a;
    const float u = Dot(s, p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(dir, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float distance = Dot(e2, q) / det;
    if (distance < 0.0f)
        return false;
    t = distance;
    return true;
}

bool IntersectRayTriangle(const Vector3f& o, const Vector3f& dir, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(o, dir, a, b, c, t);
}

// Answers the smallest distance among the planes the point is beyond, not the distance to the
// volume: signed distances of -5 and -2 give 2. A point inside all planes gives 0.
float PointOutsidePlanesDistance(const Vector3f& point, const Plane* planes, int count)
{
    bool outside = false;
    float closest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float v = planes[i].GetDistanceToPoint(point);
        if (v < 0.0f && (!outside || v > closest))
        {
            closest = v;
            outside = true;
        }
    }
    return outside ? -closest : 0.0f;
}

void GetFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8])
{
    // Corners i and i + 4 are the two ends of one side edge, at clip z -1 and 1. GetFrustumSlice
    // and the face table of ClipFrustumToBoxAndExtrude depend on this order.
    static const Vector3f kClip[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    for (int i = 0; i < 8; ++i)
        corners[i] = TransformWithDivide(clipToWorld, kClip[i]);
}

// a and b are fractions along the side edges: for an edge from z 1 to 101, a = 0.25 gives z 26.
// The output must not be the input array, since out[i] is written before corners[i] is read again.
void GetFrustumSlice(const Vector3f corners[8], float a, float b, Vector3f out[8])
{
    for (int i = 0; i < 4; ++i)
    {
        out[i] = Lerp(corners[i], corners[i + 4], a);
        out[i + 4] = Lerp(corners[i], corners[i + 4], b);
    }
}

void CalculateSphereThroughFourPoints(const Vector3f points[4], Vector3f& center, float& radius)
{
    // The centre is equidistant from all four: 2 (p_i - p_0) . c = |p_i|^2 - |p_0|^2, by
    // Cramer's rule.
    Vector3f rows[3];
    float rhs[3];
    for (int i = 0; i < 3; ++i)
    {
        // For (1,0,0), (-1,0,0), (0,1,0) and (0,0,1) the rows are (-4,0,0), (-2,2,0) and (-2,0,2)
        // with right sides of 0, so the centre is the origin and the radius 1.
        rows[i] = (points[i + 1] - points[0]) * 2.0f;
        rhs[i] = SqrMagnitude(points[i + 1]) - SqrMagnitude(points[0]);
    }
    const Vector3f c0(rows[0].x, rows[1].x, rows[2].x);
    const Vector3f c1(rows[0].y, rows[1].y, rows[2].y);
    const Vector3f c2(rows[0].z, rows[1].z, rows[2].z);
    const Vector3f r(rhs[0], rhs[1], rhs[2]);
    const float det = Dot(c0, Cross(c1, c2));
    if (std::fabs(det) < 1e-12f)
    {
        // Four points on one plane have no such sphere: the smallest sphere about their mean
        // that holds them stands in.
        center = (points[0] + points[1] + points[2] + points[3]) * 0.25f;
        float r2 = 0.0f;
        for (int i = 0; i < 4; ++i)
            r2 = std::max(r2, SqrMagnitude(points[i] - center));
        radius = std::sqrt(r2);
        return;
    }
    center = Vector3f(Dot(r, Cross(c1, c2)), Dot(c0, Cross(r, c2)), Dot(c0, Cross(c1, r))) / det;
    radius = Magnitude(points[0] - center);
}

void CalculateFrustumSliceBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius)
{
    // Corners 5 and 7 are a diagonal of the face at clip z 1. Corners 1, 2, 4 and 6 are never
    // examined, so the sphere holds them only if the frustum is symmetric about its axis.
    const Vector3f q[4] = {corners[0], corners[3], corners[5], corners[7]};
    Vector3f c = (q[2] + q[3]) * 0.5f;
    float r2 = SqrMagnitude(q[2] - c);
    // For a wide or short slice the sphere about that diagonal already holds the other end. Only
    // when neither this nor the next candidate fits is the sphere put through all four points.
    if (SqrMagnitude(q[0] - c) <= r2 && SqrMagnitude(q[1] - c) <= r2)
    {
        center = c;
        radius = std::sqrt(r2);
        return;
    }
    c = (q[0] + q[1]) * 0.5f;
    r2 = SqrMagnitude(q[0] - c);
    if (SqrMagnitude(q[2] - c) <= r2 && SqrMagnitude(q[3] - c) <= r2)
    {
        center = c;
        radius = std::sqrt(r2);
        return;
    }
    CalculateSphereThroughFourPoints(q, center, radius);
}

// Point 0 is the apex, points 1 to 4 the base corners at full range. Range 10 with divisor 2 puts
// them 5 to each side of the axis.
void CalculateSpotLightPyramid(const Matrix4x4f& m, float range, float divisor, Vector3f out[5])
{
    const Vector3f t = m.GetPosition();
    const Vector3f x = m.GetAxisX(), y = m.GetAxisY(), z = m.GetAxisZ();
    const float h = range / divisor;
    static const float kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    out[0] = t;
    for (int i = 0; i < 4; ++i)
        out[i + 1] = t + x * (kSigns[i][0] * h) + y * (kSigns[i][1] * h) + z * range;
}

// Keeps the side with distance 0 or more, walking the edges and emitting each edge's end point, so
// the output starts at the second vertex. A triangle with one vertex outside becomes four points.
// The output needs its own array with room for up to twice the count. capCount is not reset here,
// so that one cap can be gathered over several polygons; points past its capacity are dropped.
bool ClipPolygonByPlane(int count, const Vector3f* vertices, const Plane& plane, int& outCount, Vector3f* out, int& capCount, Vector3f* cap, int capCapacity)
{
    outCount = 0;
    if (count < 3 || count > 255)
        return false;
    bool outside[255];
    for (int k = 0; k < count; ++k)
        outside[k] = plane.GetDistanceToPoint(vertices[k]) < 0.0f;
    auto addCap = [&](const Vector3f& p) {
        if (capCount < capCapacity)
            cap[capCount++] = p;
    };
    for (int k = 0; k < count; ++k)
    {
        const int next = k + 1 == count ? 0 : k + 1;
        Vector3f crossing;
        if (!outside[k] && !outside[next])
            out[outCount++] = vertices[next];
        else if (!outside[k] && outside[next])
        {
            if (IntersectSegmentPlane(vertices[k], vertices[next], plane, crossing))
            {
                out[outCount++] = crossing;
                addCap(crossing);
            }
        }
        else if (outside[k] && !outside[next])
        {
            // An entering edge gives two points, the crossing first and then its end, to keep the
            // outline in order.
            if (IntersectSegmentPlane(vertices[k], vertices[next], plane, crossing))
            {
                out[outCount++] = crossing;
                addCap(crossing);
            }
            out[outCount++] = vertices[next];
        }
    }
    return outCount > 0;
}

// Grows the bounds passed in, so the caller must initialise them. Clipping comes before the divide
// because a point behind the projection centre would come out mirrored.
void ProjectClippedPolygonsBounds(const uint8_t* counts, const Vector3f* vertices, int polygonCount, const Plane& plane, const Matrix4x4f& matrix, MinMaxBox& bounds)
{
    // Counts are bytes, so a clipped polygon needs at most 2 * 255 = 510 places.
    Vector3f clipped[512];
    for (int i = 0; i < polygonCount; ++i)
    {
        const int count = counts[i];
        int clippedCount = 0;
        int capCount = 0;
        ClipPolygonByPlane(count, vertices, plane, clippedCount, clipped, capCount, nullptr, 0);
        for (int k = 0; k < clippedCount; ++k)
        {
            const Vector3f p = TransformWithDivide(matrix, clipped[k]);
            bounds.m_Min = Min(bounds.m_Min, p);
            bounds.m_Max = Max(bounds.m_Max, p);
        }
        // The polygons lie end to end in one array, so the step is taken even when nothing of this
        // one survived.
        vertices += count;
    }
    // Only x and y are held to the clip square; depth keeps its full range. Bounds that started
    // inverted and received no point stay inverted.
    bounds.m_Min.x = std::max(bounds.m_Min.x, -1.0f);
    bounds.m_Min.y = std::max(bounds.m_Min.y, -1.0f);
    bounds.m_Max.x = std::min(bounds.m_Max.x, 1.0f);
    bounds.m_Max.y = std::min(bounds.m_Max.y, 1.0f);
}

namespace
{
// Six frustum faces and at most one cap from each of the first five planes make 11.
constexpr int kMaxPolygons = 12;
constexpr int kMaxPolygonVertices = 64;

struct PolygonSet
{
    int counts[kMaxPolygons];
    Vector3f vertices[kMaxPolygons][kMaxPolygonVertices];
    int polygonCount;
};
}

// Appends the corner points of the part of the frustum inside the box, each followed by its
// projection onto the box's boundary towards the light. The result is a set of points, possibly
// with duplicates; nothing is appended when the two do not meet.
void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& lightDirection, const MinMaxBox& box, dynamic_array<Vector3f>& out)
{
    static const int kQuads[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    // Normals point into the box. With a minimum y of -3 the first plane has distance 3, and a
    // point at y -5 gets -2, outside.
    const Plane planes[6] = {{Vector3f(0, 1, 0), -box.m_Min.y}, {Vector3f(0, -1, 0), box.m_Max.y}, {Vector3f(1, 0, 0), -box.m_Min.x},
                             {Vector3f(-1, 0, 0), box.m_Max.x}, {Vector3f(0, 0, 1), -box.m_Min.z}, {Vector3f(0, 0, -1), box.m_Max.z}};
    PolygonSet sets[2];
    PolygonSet* current = &sets[0];
    PolygonSet* next = &sets[1];
    current->polygonCount = 6;
    for (int i = 0; i < 6; ++i)
    {
        current->counts[i] = 4;
        for (int k = 0; k < 4; ++k)
            current->vertices[i][k] = corners[kQuads[i][k]];
    }

    for (int p = 0; p < 6; ++p)
    {
        Vector3f cap[kMaxPolygonVertices];
        int capCount = 0;
        next->polygonCount = 0;
        for (int i = 0; i < current->polygonCount; ++i)
        {
            // The output of a clip may take twice the input's points.
            if (current->counts[i] > kMaxPolygonVertices / 2)
                continue;
            int outCount = 0;
            if (ClipPolygonByPlane(current->counts[i], current->vertices[i], planes[p], outCount, next->vertices[next->polygonCount], capCount, cap, kMaxPolygonVertices))
                next->counts[next->polygonCount++] = outCount;
        }
        if (next->polygonCount == 0)
            return;
        // The cap closes the hole the plane cut, so that later planes cut that section as well.
        // Without it, a frustum that encloses the box would lose all its faces and leave no
        // points. After the last plane it would only repeat points the clipped polygons already
        // have.
        if (p < 5 && capCount > 0 && next->polygonCount < kMaxPolygons)
        {
            next->counts[next->polygonCount] = capCount;
            std::copy(cap, cap + capCount, next->vertices[next->polygonCount]);
            ++next->polygonCount;
        }
        std::swap(current, next);
    }

    size_t total = 0;
    for (int i = 0; i < current->polygonCount; ++i)
        total += static_cast<size_t>(current->counts[i]);
    out.reserve(out.size() + total * 2);
    const Vector3f d = -lightDirection;
    for (int i = 0; i < current->polygonCount; ++i)
    {
        for (int k = 0; k < current->counts[i]; ++k)
        {
            const Vector3f v = current->vertices[i][k];
            out.push_back(v);
            float t0 = 0.0f;
            // Intersects the ray towards the light with the box's three slabs; t0 and t1 bound the
            // part inside. For y 0 to 10, a point at y 2 and light straight down, the slab gives
            // -2 and 8, so t1 is 8 and the added point is at y 10.
            float t1 = 1e30f;
            bool empty = false;
            for (int axis = 2; axis >= 0 && !empty; --axis)
            {
                if (std::fabs(d[axis]) <= 1e-10f)
                {
                    // A ray parallel to this slab never crosses its faces, so it is either inside
                    // for its whole length or misses. This also avoids dividing by zero.
                    empty = v[axis] < box.m_Min[axis] || v[axis] > box.m_Max[axis];
                    continue;
                }
                float a = (box.m_Min[axis] - v[axis]) / d[axis];
                float b = (box.m_Max[axis] - v[axis]) / d[axis];
                if (a > b)
                    std::swap(a, b);
                t0 = std::max(t0, a);
                t1 = std::min(t1, b);
                empty = t0 > t1;
            }
            // Rounding may leave a clipped point just outside the box. The extruded point is then
            // dropped, while the point itself has already been added.
            if (!empty)
                out.push_back(v + d * t1);
        }
    }
}
