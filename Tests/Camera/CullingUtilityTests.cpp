// Culling and shadow geometry: intersection tests, plane packing, frustum corners and slices,
// polygon clipping and caster volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/Camera/CullingUtility.h"

namespace
{
// Checks the geometry behind culling and shadow casting on small cases worked by hand: box,
// sphere, plane and ray tests, frustum corners and slices, and polygon clipping. A plane's inner
// side is where normal . point + distance >= 0, and the box tests and clips rely on that sign. The
// packed plane tests are instead compared with the scalar ones on pseudo-random boxes. Frustum
// corners come as the near quad 0-3 followed by the far quad 4-7, with corner i + 4 behind corner
// i.
void ExpectPointNear(const Vector3f& a, const Vector3f& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The corners of the unit cube in frustum-corner order.
void CubeCorners(Vector3f c[8])
{
    const Vector3f corners[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int i = 0; i < 8; ++i)
        c[i] = corners[i];
}
}

TEST(CullingUtilityTest, BoxesThatTouchIntersectButNotStrictly)
{
    const AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const AABB b(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectAABBAABB(a, b));
    EXPECT_FALSE(IntersectAABBAABBStrict(a, b));
    EXPECT_FALSE(IntersectAABBAABB(a, AABB(Vector3f(2.01f, 0, 0), Vector3f(1, 1, 1))));

    const MinMaxBox m(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    EXPECT_TRUE(IntersectMinMaxBoxes(m, MinMaxBox(Vector3f(2, 0, 0), Vector3f(3, 1, 1))));
    EXPECT_FALSE(IntersectMinMaxBoxes(m, MinMaxBox(Vector3f(0, 2.5f, 0), Vector3f(3, 3, 1))));
    MinMaxBox overlap;
    // The overlap takes the larger minimum and the smaller maximum on each axis: x runs from
    // max(0, 1) = 1 to min(2, 3) = 2.
    ASSERT_TRUE(IntersectMinMaxBoxesWithResult(m, MinMaxBox(Vector3f(1, -1, 1), Vector3f(3, 1, 5)), overlap));
    ExpectPointNear(overlap.m_Min, Vector3f(1, 0, 1));
    ExpectPointNear(overlap.m_Max, Vector3f(2, 1, 2));

    // A sphere touching the box's face does not intersect it: the test is strict.
    EXPECT_FALSE(IntersectAABBSphere(a, Vector3f(2, 0, 0), 1.0f));
    EXPECT_TRUE(IntersectAABBSphere(a, Vector3f(2, 0, 0), 1.01f));
}

TEST(CullingUtilityTest, TransformedBoxAgainstSphere)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Matrix4x4f stretched;
    stretched.SetScale(Vector3f(2, 1, 1));  // spans x -2..2
    Matrix4x4f uniform;
    uniform.SetScale(Vector3f(2, 2, 2));  // spans -2..2 on every axis
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(10, 0, 0));
    struct Case
    {
        const Matrix4x4f* m;
        // How the matrix scales: 0 for the pure move, 1 for the uniform scale, 2 for the unequal
        // one.
        uint32_t type;
        Vector3f center;
        // The radii lie on both sides of the gap: from x = 2.5 to the stretched face at 2 is 0.5,
        // so 0.6 hits and 0.4 misses. The case at y = 1.5 would hit if the x scale were used for y
        // as well.
        float radius;
        bool hit;
    } cases[] = {
        {&stretched, 2, Vector3f(2.5f, 0, 0), 0.6f, true},
        {&stretched, 2, Vector3f(2.5f, 0, 0), 0.4f, false},
        {&stretched, 2, Vector3f(0, 1.5f, 0), 0.4f, false},
        {&uniform, 1, Vector3f(0, 2.5f, 0), 0.6f, true},
        {&uniform, 1, Vector3f(0, 2.5f, 0), 0.4f, false},
        {&moved, 0, Vector3f(11.5f, 0, 0), 0.6f, true},
        {&moved, 0, Vector3f(8.5f, 0, 0), 0.4f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectTransformedAABBSphere(box, *c.m, c.type, c.center, c.radius), c.hit) << c.center.x << " " << c.center.y << " r " << c.radius;
}

TEST(CullingUtilityTest, PlaneTestsAndMasks)
{
    // x >= 0, y <= 4
    const Plane planes[2] = {{Vector3f(1, 0, 0), 0.0f}, {Vector3f(0, -1, 0), 4.0f}};
    // The centre is 0.5 outside x >= 0, but the extent along the normal is 1, so the box still
    // reaches in. The next box's centre is 2 outside and it does not.
    const AABB straddling(Vector3f(-0.5f, 0, 0), Vector3f(1, 1, 1));
    const AABB left(Vector3f(-2, 0, 0), Vector3f(1, 1, 1));
    const AABB above(Vector3f(0, 6, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectAABBPlanes(straddling, planes, 2));
    EXPECT_FALSE(IntersectAABBPlanes(left, planes, 2));
    EXPECT_FALSE(IntersectAABBPlanes(above, planes, 2));
    EXPECT_TRUE(IntersectAABBPlanes(left, planes, 0));
    // Bit i of the mask selects planes[i], so 2 leaves out the x plane that rejects this box.
    EXPECT_TRUE(IntersectAABBPlanesMasked(left, planes, 2));  // only the y plane
    EXPECT_FALSE(IntersectAABBPlanesMasked(above, planes, 2));
    EXPECT_FALSE(IntersectAABBPlanesMasked(left, planes, 1));
    EXPECT_TRUE(IntersectAABBPlanesMasked(left, nullptr, 0));  // reads no plane

    // The point misses the planes by 3 and by 1; the smaller miss is the expected result.
    EXPECT_FLOAT_EQ(PointOutsidePlanesDistance(Vector3f(-3, 5, 0), planes, 2), 1.0f);
    EXPECT_FLOAT_EQ(PointOutsidePlanesDistance(Vector3f(-3, 0, 0), planes, 2), 3.0f);
    EXPECT_FLOAT_EQ(PointOutsidePlanesDistance(Vector3f(1, 0, 0), planes, 2), 0.0f);
    EXPECT_FLOAT_EQ(PointOutsidePlanesDistance(Vector3f(-3, 0, 0), planes, 0), 0.0f);
}

TEST(CullingUtilityTest, ScalarAndPackedPlaneTestsAgreeOnRandomBoxes)
{
    uint32_t state = 12345u;
    auto next = [&state](float lo, float hi) {
        // Unsigned overflow wraps, and the fixed start gives the same sequence on each run. The
        // top 24 bits over 2^24 give a fraction from 0 up to but not including 1, which a float
        // holds exactly.
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
    };
    int hits = 0, misses = 0;
    // The counts cover full packs (4, 8) and partly filled ones (1, 5, 6).
    for (int count : {1, 4, 5, 6, 8})
    {
        for (int set = 0; set < 20; ++set)
        {
            Plane planes[8];
            for (int i = 0; i < count; ++i)
                planes[i] = Plane{Normalize(Vector3f(next(-1, 1), next(-1, 1), next(-1, 1))), next(-2, 6)};
            PackedPlanes4 packed[2];
            const int padded = PackPlanesForSimd(planes, count, packed);
            // Rounded up to whole packs: 5 planes give 8. The filler must never reject a box, or
            // the packed result would differ from the scalar one.
            ASSERT_EQ(padded, (count + 3) / 4 * 4);
            for (int b = 0; b < 50; ++b)
            {
                // The compiler may evaluate these arguments in any order, so the boxes can differ
                // between compilers; the comparison still holds because the tests below all get
                // the same box.
                const AABB box(Vector3f(next(-8, 8), next(-8, 8), next(-8, 8)), Vector3f(next(0, 2), next(0, 2), next(0, 2)));
                const bool scalar = IntersectAABBPlanes(box, planes, count);
                EXPECT_EQ(IntersectAABBPackedPlanes(box, packed, padded), scalar);
                EXPECT_EQ(IntersectAABBPlanesMasked(box, planes, (1u << count) - 1), scalar);
                (scalar ? hits : misses)++;
                // A sphere is a box of equal extents for the centre's distance test.
                bool sphere = true;
                for (int i = 0; i < count; ++i)
                    sphere = sphere && planes[i].GetDistanceToPoint(box.m_Center) >= -box.m_Extent.x;
                EXPECT_EQ(IntersectSpherePackedPlanes(box.m_Center, box.m_Extent.x, packed, padded), sphere);
            }
        }
    }
    // Agreement would prove little if all the boxes fell on one side.
    EXPECT_GT(hits, 0);
    EXPECT_GT(misses, 0);
    EXPECT_EQ(PackPlanesForSimd(nullptr, 0, nullptr), 0);
}

TEST(CullingUtilityTest, RaysAndSegmentsAgainstPlanes)
{
    const Plane y1{Vector3f(0, 1, 0), -1.0f};  // y = 1
    // A marker value: a parallel ray must leave t alone, while a plane behind the origin returns
    // false but still writes t, (1 - 2) / 1 = -1.
    float t = 42.0f;
    EXPECT_FALSE(IntersectRayPlane(Vector3f(0, 0, 0), Vector3f(1, 0, 0), y1, t));  // parallel
    EXPECT_EQ(t, 42.0f);
    EXPECT_FALSE(IntersectRayPlane(Vector3f(0, 0, 0), Vector3f(1, 1e-7f, 0), y1, t));
    EXPECT_EQ(t, 42.0f);
    EXPECT_FALSE(IntersectRayPlane(Vector3f(0, 2, 0), Vector3f(0, 1, 0), y1, t));  // behind the origin
    EXPECT_FLOAT_EQ(t, -1.0f);
    // t counts multiples of the direction, not length: 1 / 2 = 0.5.
    EXPECT_TRUE(IntersectRayPlane(Vector3f(0, 0, 0), Vector3f(0, 2, 0), y1, t));
    EXPECT_FLOAT_EQ(t, 0.5f);

    Vector3f p;
    ASSERT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(2, 4, 0), y1, p));
    ExpectPointNear(p, Vector3f(0.5f, 1, 0));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 2, 0), Vector3f(0, 3, 0), y1, p));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 2, 0), Vector3f(5, 2, 0), y1, p));
}

TEST(CullingUtilityTest, RayAgainstTriangle)
{
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    const Vector3f down(0, 0, -1);
    float t = 0.0f;
    EXPECT_TRUE(IntersectRayTriangle(Vector3f(0.5f, 0.5f, 1), down, a, b, c, t));  // on the edge u + v = 1
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_TRUE(IntersectRayTriangle(Vector3f(0.25f, 0.25f, 3), Vector3f(0, 0, -2), a, b, c, t));
    EXPECT_FLOAT_EQ(t, 1.5f);
    EXPECT_FALSE(IntersectRayTriangle(Vector3f(0.6f, 0.6f, 1), down, a, b, c));
    EXPECT_FALSE(IntersectRayTriangle(Vector3f(0.2f, 0.2f, -1), down, a, b, c));  // behind
    EXPECT_FALSE(IntersectRayTriangle(Vector3f(0.2f, 0.2f, 1), Vector3f(1, 0, 0), a, b, c));  // parallel
}

TEST(CullingUtilityTest, FrustumCornersSlicesAndSpheres)
{
    // Rows 0-2 identity, row 3 (0.5, 0.5, 0.5, 1.5): corner 0 lands on w = 0.
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(3, 0) = 0.5f;
    m.Get(3, 1) = 0.5f;
    m.Get(3, 2) = 0.5f;
    m.Get(3, 3) = 1.5f;
    Vector3f corners[8];
    GetFrustumCorners(m, corners);
    // For corner 0, (-1, -1, -1), w = 1.5 - 3 x 0.5 = 0, and the result is the zero point instead
    // of a division by it. Corner 6 has w = 1.5 + 1.5 = 3.
    ExpectPointNear(corners[0], Vector3f(0, 0, 0));
    ExpectPointNear(corners[6], Vector3f(1.0f / 3, 1.0f / 3, 1.0f / 3));
    ExpectPointNear(corners[1], Vector3f(1, -1, -1));  // w = 1

    Vector3f cube[8];
    CubeCorners(cube);
    Vector3f slice[8];
    // The two fractions run along the edges from corner i to corner i + 4, so the slice's near
    // quad is at z = 0.25 and its far quad at 0.5.
    GetFrustumSlice(cube, 0.25f, 0.5f, slice);
    ExpectPointNear(slice[0], Vector3f(0, 0, 0.25f));
    ExpectPointNear(slice[6], Vector3f(1, 1, 0.5f));

    // Neither diagonal's midpoint holds the other pair: the sphere through the four points.
    Vector3f center;
    float radius = 0.0f;
    CalculateFrustumSliceBoundingSphere(cube, center, radius);
    ExpectPointNear(center, Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_NEAR(radius, std::sqrt(0.75f), 1e-5f);
    // A wide far quad: the far diagonal's sphere holds the near points.
    Vector3f wide[8] = {{-0.1f, -0.1f, 0}, {0.1f, -0.1f, 0}, {0.1f, 0.1f, 0}, {-0.1f, 0.1f, 0}, {-4, -4, 1}, {4, -4, 1}, {4, 4, 1}, {-4, 4, 1}};
    CalculateFrustumSliceBoundingSphere(wide, center, radius);
    ExpectPointNear(center, Vector3f(0, 0, 1));
    EXPECT_NEAR(radius, std::sqrt(32.0f), 1e-5f);  // half the diagonal of c5, c7

    Vector3f pyramid[5];
    Matrix4x4f light;
    light.SetTranslate(Vector3f(1, 2, 3));
    // The apex comes first, then the base corners. The base is 2 along the light's z, at 3 + 2 =
    // 5, and its half side is 2 / 4 = 0.5.
    CalculateSpotLightPyramid(light, 2.0f, 4.0f, pyramid);
    ExpectPointNear(pyramid[0], Vector3f(1, 2, 3));
    ExpectPointNear(pyramid[1], Vector3f(0.5f, 1.5f, 5));
    ExpectPointNear(pyramid[3], Vector3f(1.5f, 2.5f, 5));
}

TEST(CullingUtilityTest, PolygonClipKeepsTheInnerPartAndCollectsTheCap)
{
    const Vector3f square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const Plane xAtMostOne{Vector3f(-1, 0, 0), 1.0f};
    Vector3f out[8];
    Vector3f cap[4];
    int outCount = 0, capCount = 0;
    // The output follows the square's edges: the first edge yields its cut at (1, 0, 0), and its
    // start corner comes last, when the walk gets back to it.
    ASSERT_TRUE(ClipPolygonByPlane(4, square, xAtMostOne, outCount, out, capCount, cap, 4));
    ASSERT_EQ(outCount, 4);
    ExpectPointNear(out[0], Vector3f(1, 0, 0));
    ExpectPointNear(out[1], Vector3f(1, 2, 0));
    ExpectPointNear(out[2], Vector3f(0, 2, 0));
    ExpectPointNear(out[3], Vector3f(0, 0, 0));
    ASSERT_EQ(capCount, 2);
    ExpectPointNear(cap[0], Vector3f(1, 0, 0));
    ExpectPointNear(cap[1], Vector3f(1, 2, 0));

    const Plane beyond{Vector3f(1, 0, 0), -5.0f};
    // Reset by hand here, whereas outCount still holds 4 and the call itself must bring it to 0.
    capCount = 0;
    EXPECT_FALSE(ClipPolygonByPlane(4, square, beyond, outCount, out, capCount, cap, 4));
    EXPECT_EQ(outCount, 0);
    EXPECT_FALSE(ClipPolygonByPlane(2, square, xAtMostOne, outCount, out, capCount, cap, 4));

    // Projected through the identity with the x <= 1 clip; the box is clamped to the unit square.
    const uint8_t counts[1] = {4};
    const Vector3f big[4] = {{-3, -3, 0.5f}, {3, -3, 0.5f}, {3, 3, 0.5f}, {-3, 3, 0.5f}};
    // Starts inverted, so that the first point sets both ends.
    MinMaxBox bounds(Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY));
    Matrix4x4f identity;
    identity.SetIdentity();
    ProjectClippedPolygonsBounds(counts, big, 1, xAtMostOne, identity, bounds);
    ExpectPointNear(bounds.m_Min, Vector3f(-1, -1, 0.5f));
    ExpectPointNear(bounds.m_Max, Vector3f(1, 1, 0.5f));
}

TEST(CullingUtilityTest, SliceInsideTheBoxExtrudesEveryCornerAndOutsideYieldsNothing)
{
    Vector3f cube[8];
    CubeCorners(cube);
    dynamic_array<Vector3f> points;
    ClipFrustumToBoxAndExtrude(cube, Vector3f(0, -1, 0), MinMaxBox(Vector3f(20, 20, 20), Vector3f(30, 30, 30)), points);
    EXPECT_EQ(points.size(), 0u);

    // Each corner is followed by where the ray against the light leaves the box, through its
    // z = 10 face.
    const Vector3f towardsLight(1, 2, 3);
    // The argument is the direction the light travels, hence the minus. From corner (0, 0, 0) the
    // way back reaches z = 10 after 10 / 3 steps, before y after 5 and x after 10, so it leaves at
    // about (3.33, 6.67, 10).
    ClipFrustumToBoxAndExtrude(cube, -towardsLight, MinMaxBox(Vector3f(-10, -10, -10), Vector3f(10, 10, 10)), points);
    ASSERT_EQ(points.size() % 2, 0u);
    // A corner is shared by three faces and may be listed more than once, so distinct points are
    // counted: 8 corners and 8 exits.
    std::vector<Vector3f> distinct;
    for (size_t i = 0; i < points.size(); i += 2)
    {
        const Vector3f v = points[i];
        EXPECT_TRUE((v.x == 0 || v.x == 1) && (v.y == 0 || v.y == 1) && (v.z == 0 || v.z == 1));
        ExpectPointNear(points[i + 1], v + towardsLight * ((10 - v.z) / 3), 1e-4f);
        for (const Vector3f& p : {points[i], points[i + 1]})
        {
            bool seen = false;
            for (const Vector3f& d : distinct)
                seen = seen || d == p;
            if (!seen)
                distinct.push_back(p);
        }
    }
    EXPECT_EQ(distinct.size(), 16u);

    // Half of the cube inside: the cut face's points lie on x = 0.5.
    points.clear();
    ClipFrustumToBoxAndExtrude(cube, Vector3f(0, -1, 0), MinMaxBox(Vector3f(-10, -10, -10), Vector3f(0.5f, 10, 10)), points);
    // An empty list would pass the loop below without checking anything. The light runs along y,
    // so extruding does not change x and the exits obey the same limit.
    ASSERT_GT(points.size(), 0u);
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_LE(points[i].x, 0.5f + 1e-6f);
}
