// Pixel rounding, the half-texel shift, projecting points through a camera's matrices and
// frustum planes.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullingUtility.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Vector4.h"

namespace
{
// Compares the camera helpers with results worked out by hand. The tests build simple matrices, a
// 90 degree projection or a small orthographic one, run a helper on them and check the numbers.
// One point is projected and its viewport position then unprojected, so the two directions have to
// agree. The half-texel test changes the shared graphics capabilities and puts them back at its
// end.
void ExpectVectorNear(const Vector3f& a, const Vector3f& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}

TEST(CameraUtilTest, RectanglesRoundToThePixelGrid)
{
    const float inf = INFINITY;
    struct Case
    {
        Rectf in;
        // Both edges are rounded and the size is their difference; sizes are not rounded on their
        // own. With y 0.6 and height 9.8 the edges 0.6 and 10.4 become 1 and 10, so the height is
        // 9. A NaN height makes the far edge 0, hence 0 - 2 = -2.
        RectInt out;
    } cases[] = {
        {Rectf(0.5f, 0.5f, 10, 10), RectInt{1, 1, 10, 10}},
        {Rectf(-0.6f, 0, 1, 1), RectInt{-1, 0, 1, 1}},
        {Rectf(0.4f, 0.6f, 9.2f, 9.8f), RectInt{0, 1, 10, 9}},
        {Rectf(0, 0, 480, 640), RectInt{0, 0, 480, 640}},
        // Not finite: never converted, the edge is 0.
        {Rectf(NAN, 0, 10, 10), RectInt{0, 0, 0, 10}},
        {Rectf(inf, 2, 10, NAN), RectInt{0, 2, 0, -2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectfToRectInt(c.in), c.out) << c.in.x << " " << c.in.y << " " << c.in.width << " " << c.in.height;
}

TEST(CameraUtilTest, HalfTexelShiftOnlyWithTheCapability)
{
    Matrix4x4f m = MakeOrthoForRect(Rectf(0, 0, 2, 2));  // scale 1, translation -1
    const Matrix4x4f unchanged = m;
    GetGraphicsCaps().needsHalfTexelOffset = false;
    ApplyHalfTexelOffset(false, m, true);
    EXPECT_TRUE(CompareApproximately(m, unchanged, 0.0f));

    GetGraphicsCaps().needsHalfTexelOffset = true;
    ApplyHalfTexelOffset(false, m, true);  // back buffer: dy = -0.5
    EXPECT_FLOAT_EQ(m.Get(0, 3), -1.5f);
    EXPECT_FLOAT_EQ(m.Get(1, 3), -0.5f);
    // The shift is added to the matrix in place, so the flipped case has to start from -1 again
    // and not from the -0.5 left above.
    m = unchanged;
    ApplyHalfTexelOffset(true, m, true);  // flipped back buffer: dy = 0.5
    EXPECT_FLOAT_EQ(m.Get(1, 3), -1.5f);
    GetGraphicsCaps().needsHalfTexelOffset = false;

    EXPECT_FLOAT_EQ(m.Get(2, 2), -2.0f / 101.0f);  // near -1, far 100
}

TEST(CameraUtilTest, PointsProjectAndUnprojectThroughACamera)
{
    // A camera at the origin looking down -z: 90 degrees, aspect 1, near 1, far 100.
    Matrix4x4f cameraToWorld;
    cameraToWorld.SetIdentity();
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    Matrix4x4f clipToWorld;
    ASSERT_TRUE(Matrix4x4f::InvertGeneral(projection, clipToWorld));
    const Rectf viewport(0, 0, 200, 100);

    Vector3f p;
    // x / w = 1 / 2 = 0.5 lands at (0.5 + 1) / 2 x 200 = 150. The returned z is the distance along
    // the view axis, not a depth value.
    ASSERT_TRUE(ProjectPointToViewport(Vector3f(1, 0, -2), cameraToWorld, projection, viewport, p));
    ExpectVectorNear(p, Vector3f(150, 50, 2));
    EXPECT_FALSE(ProjectPointToViewport(Vector3f(1, 1, 0), cameraToWorld, projection, viewport, p));  // w = 0
    ExpectVectorNear(p, Vector3f(0, 0, 0), 0.0f);

    ASSERT_TRUE(UnprojectPointFromViewport(Vector3f(150, 50, 2), cameraToWorld, projection, clipToWorld, viewport, p));
    ExpectVectorNear(p, Vector3f(1, 0, -2));
    ASSERT_TRUE(UnprojectPointFromViewport(Vector3f(0, 100, 4), cameraToWorld, projection, clipToWorld, viewport, p));
    ExpectVectorNear(p, Vector3f(-4, 4, -4));

    // Orthographic: x -10..10, y -5..5; the point is moved along the view axis to distance 7.
    Matrix4x4f ortho;
    ortho.SetOrtho(-10, 10, -5, 5, 1, 100);
    ASSERT_TRUE(Matrix4x4f::InvertGeneral(ortho, clipToWorld));
    ASSERT_TRUE(UnprojectPointFromViewport(Vector3f(150, 25, 7), cameraToWorld, ortho, clipToWorld, viewport, p));
    ExpectVectorNear(p, Vector3f(5, -2.5f, -7));
}

TEST(CameraUtilTest, FrustumPlanesOfAPerspectiveProjection)
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    Plane planes[6];
    ExtractFrustumPlanes(projection, planes);
    const float s = std::sqrt(0.5f);
    // Normals point inwards, in the order left, right, bottom, top, near, far. The side planes
    // pass through the eye, so their distance is 0; the near plane is -z - 1 >= 0, that is z <=
    // -1.
    const Vector4f expected[6] = {{s, 0, -s, 0}, {-s, 0, -s, 0}, {0, s, -s, 0}, {0, -s, -s, 0}, {0, 0, -1, -1}, {0, 0, 1, 100}};
    for (int i = 0; i < 6; ++i)
    {
        ExpectVectorNear(planes[i].normal, Vector3f(expected[i].x, expected[i].y, expected[i].z), 1e-5f);
        EXPECT_NEAR(planes[i].distance, expected[i].w, 1e-3f) << i;
    }
}
