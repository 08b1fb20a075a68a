/*
 * Checks box geometry and triangle strip conversion against numbers worked out by hand. Boxes come
 * in two forms, center plus half-size and min/max corners, and several tests run both through the
 * same expectations. The transform test sends one box through a matrix, then through a position
 * and rotation, and finally back through the inverse. The strip test feeds one table of strips to
 * the counting, appending, 32-bit and 16-bit functions, so their results must agree. Tests share
 * no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/TriangleStrip.h"
#include "Tests/Math/MathTestUtils.h"

namespace
{
TEST(AABB, SquaredDistanceToPoint)
{
    // The second argument is a half-size, so this box spans -1 to 1 on each axis.
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The point lies 3 past the x face and 4 past the y face, and z is within range: 9 + 16 + 0 =
    // 25.
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(4, 5, 0), box), 25.0f);
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(-4, -5, 0.5f), box), 25.0f);
    // A point on the surface counts as inside and gives exactly 0.
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(0.5f, -1, 1), box), 0.0f);
    // This box spans z 8 to 12, so z = 3 is 5 short of it.
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(0, 0, 3), AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 2))), 25.0f);
}

TEST(AABB, CornersXFastestThenYThenZ)
{
    Vector3f v[8];
    // Half-size equal to center puts the minimum at the origin and the maximum at (2, 4, 6). Bit 0
    // of the corner index picks x, bit 1 y and bit 2 z, so corner 5 is (2, 0, 6).
    AABB(Vector3f(1, 2, 3), Vector3f(1, 2, 3)).GetVertices(v);
    const Vector3f expected[8] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 4, 0), Vector3f(2, 4, 0),
        Vector3f(0, 0, 6), Vector3f(2, 0, 6), Vector3f(0, 4, 6), Vector3f(2, 4, 6)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v[i], expected[i]) << i;

    MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 4, 6)).GetVertices(v);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v[i], expected[i]) << i;

    // With zero half-size the eight corners collapse onto the center.
    AABB(Vector3f(5, 6, 7), Vector3f(0, 0, 0)).GetVertices(v);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v[i], Vector3f(5, 6, 7));
    EXPECT_EQ(AABB::zero.m_Center, Vector3f());
    EXPECT_EQ(AABB::zero.m_Extent, Vector3f());
}

TEST(AABB, TransformsByMatrixAndByRotation)
{
    const Quaternionf rotZ90(0, 0, std::sin(Deg(45)), std::cos(Deg(45)));
    const AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    Matrix4x4f m;
    m.SetTranslationRotation(Vector3f(10, 20, 30), rotZ90);

    AABB out;
    // The center (1, 0, 0) turns to (0, 1, 0) and then moves to (10, 21, 30). A quarter turn about
    // z swaps the x and y half-sizes.
    TransformAABB(box, m, out);
    EXPECT_TRUE(VectorNear(out.m_Center, Vector3f(10, 21, 30), 1e-6f));
    EXPECT_TRUE(VectorNear(out.m_Extent, Vector3f(2, 1, 3), 1e-6f));

    TransformAABB(box, Vector3f(10, 20, 30), rotZ90, out);
    EXPECT_TRUE(VectorNear(out.m_Center, Vector3f(10, 21, 30), 1e-6f));
    EXPECT_TRUE(VectorNear(out.m_Extent, Vector3f(2, 1, 3), 1e-6f));

    AABB back;
    // Starts from the rounded forward result, hence the wider tolerance.
    InverseTransformAABB(out, Vector3f(10, 20, 30), rotZ90, back);
    EXPECT_TRUE(VectorNear(back.m_Center, box.m_Center, 1e-5f));
    EXPECT_TRUE(VectorNear(back.m_Extent, box.m_Extent, 1e-5f));

    // 45 degrees: the unit cube's box widens to sqrt(2) on x and y.
    const Quaternionf rotZ45(0, 0, std::sin(Deg(22.5f)), std::cos(Deg(22.5f)));
    m.SetTranslationRotation(Vector3f(0, 0, 0), rotZ45);
    const float r2 = std::sqrt(2.0f);
    TransformAABB(AABB(Vector3f(), Vector3f(1, 1, 1)), m, out);
    EXPECT_TRUE(VectorNear(out.m_Extent, Vector3f(r2, r2, 1), 1e-6f));
    TransformAABBSlow(AABB(Vector3f(), Vector3f(1, 1, 1)), m, out);
    EXPECT_TRUE(VectorNear(out.m_Center, Vector3f(), 1e-6f));
    EXPECT_TRUE(VectorNear(out.m_Extent, Vector3f(r2, r2, 1), 1e-6f));

    MinMaxAABB mm;
    m.SetScale(Vector3f(-2, 1, 1));
    // Scaling x by -2 sends 1..2 to -2..-4, so the ends must be put back in order to keep min
    // below max.
    TransformAABBSlow(MinMaxAABB(Vector3f(1, 1, 1), Vector3f(2, 3, 4)), m, mm);
    EXPECT_EQ(mm.m_Min, Vector3f(-4, 1, 1));
    EXPECT_EQ(mm.m_Max, Vector3f(-2, 3, 4));
}

TEST(AABB, ContainmentAndOverlap)
{
    const AABB outer(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    struct Case
    {
        AABB inner;
        bool contained;
    };
    const Case cases[] = {
        {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), true},
        {AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)), true},    // touching faces counts
        {AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1)), false},
        {AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2.5f)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsContainedInAABB(c.inner, outer), c.contained);

    // The first box spans x 9 to 11, the second y 4 to 6.
    const AABB boxes[] = {AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 5, 0), Vector3f(1, 1, 1))};
    EXPECT_FALSE(IntersectsAnyAABB(MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)), boxes, 2));
    EXPECT_TRUE(IntersectsAnyAABB(MinMaxAABB(Vector3f(-1, 3, -1), Vector3f(1, 4.5f, 1)), boxes, 2));
    EXPECT_TRUE(IntersectsAnyAABB(MinMaxAABB(Vector3f(8, -1, -1), Vector3f(9, 1, 1)), boxes, 2));   // touching
    // The query lies inside the second box, but a count of 0 means no box is tested.
    EXPECT_FALSE(IntersectsAnyAABB(MinMaxAABB(Vector3f(0, 5, 0), Vector3f(0, 5, 0)), boxes, 0));
}

TEST(AABB, UnionOfRecords)
{
    const float inf = std::numeric_limits<float>::infinity();
    // With no records the result is an inverted box, min at +inf and max at -inf. Merging a box
    // into it by min and max yields that box unchanged.
    const MinMaxAABB none = CombineMinMaxAABBs(nullptr, 0);
    EXPECT_EQ(none.m_Min, Vector3f(inf, inf, inf));
    EXPECT_EQ(none.m_Max, Vector3f(-inf, -inf, -inf));

    // The payload makes a record larger than its bounds, so the union must step by the stride
    // passed in.
    struct Record
    {
        MinMaxAABB bounds;
        int payload;
    };
    const Record records[] = {
        {MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 1},
        {MinMaxAABB(Vector3f(-2, 0.5f, 0), Vector3f(0, 3, 0.5f)), 2},
    };
    const MinMaxAABB u = CombineMinMaxAABBs(&records[0].bounds, 2, sizeof(Record));
    EXPECT_EQ(u.m_Min, Vector3f(-2, 0, 0));
    EXPECT_EQ(u.m_Max, Vector3f(1, 3, 1));
}

TEST(TriangleStrip, DestripifiesAndDropsDegenerates)
{
    struct Case
    {
        std::vector<uint16_t> strip;
        std::vector<uint32_t> triangles;
    };
    // Odd triangles swap their first two indices to keep the winding: 1, 2, 3 becomes 2, 1, 3.
    // Parity follows the position in the strip, counting dropped triangles too, so 2, 3, 4 at
    // position 3 comes out as 3, 2, 4. The value 65535 is an ordinary index here, not a restart
    // marker.
    const Case cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 2, 2, 3}, {0, 1, 2}},
        {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
        {{0, 1, 2, 3, 4}, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {{5, 5, 5}, {}},
        {{0, 1}, {}},
        {{}, {}},
        {{7, 8, 65535, 9}, {7, 8, 65535, 65535, 8, 9}},
    };
    for (const Case& c : cases)
    {
        const size_t n = c.strip.size();
        EXPECT_EQ(CountTrianglesInStrip(c.strip.data(), n) * 3, c.triangles.size());

        // The existing 42 must survive, since this function appends rather than replaces.
        std::vector<uint32_t> appended = {42};
        AppendDestripifiedIndices(c.strip.data(), n, appended);
        std::vector<uint32_t> expected = {42};
        expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
        EXPECT_EQ(appended, expected);

        // The extra slot holds a marker that changes if the function writes past the last
        // triangle.
        std::vector<uint32_t> out32(c.triangles.size() + 1, 0xDEADBEEF);
        DestripifyIndices(c.strip.data(), n, out32.data());
        EXPECT_EQ(std::vector<uint32_t>(out32.begin(), out32.end() - 1), c.triangles);
        EXPECT_EQ(out32.back(), 0xDEADBEEF);

        std::vector<uint16_t> out16(c.triangles.size() + 1, 0xBEEF);
        DestripifyIndices16(c.strip.data(), n, out16.data());
        // Compared one by one because the expected indices are 32 bits wide.
        for (size_t i = 0; i < c.triangles.size(); ++i)
            EXPECT_EQ(out16[i], c.triangles[i]);
        EXPECT_EQ(out16.back(), 0xBEEF);
    }
}
}
