// Shadow-caster culling: the planes that bound a light's casters, the camera's shadow culling
// data, and the lists a camera's cull keeps for its shadow-casting lights.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Tests/Lighting/ShadowTestSupport.h"

namespace
{
// A camera at the origin looking down -z, 90 degrees wide and high, near 1, far 10.
const Plane kFrustum[6] = {{{kR, 0, -kR}, 0}, {{-kR, 0, -kR}, 0}, {{0, kR, -kR}, 0}, {{0, -kR, -kR}, 0}, {{0, 0, -1}, -1}, {{0, 0, 1}, 10}};
// Zero keeps the plane at that index; nonzero leaves it out, as noFar does below for index 5, the
// far plane.
const uint8_t kAll[6] = {0, 0, 0, 0, 0, 0};

// The camera sits unrotated at the origin, so inverting the projection alone takes clip space to
// world space. The angle, near and far here have to match kFrustum, since both go into the same
// call.
Matrix4x4f FrustumClipToWorld()
{
    Matrix4x4f projection, inverse;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    Matrix4x4f::InvertGeneral(projection, inverse);
    return inverse;
}

// Normals are compared by component, so a plane scaled by some factor fails even though it bounds
// the same half-space.
void ExpectPlane(const Plane& actual, const Plane& expected, const char* what)
{
    EXPECT_NEAR(actual.normal.x, expected.normal.x, 1e-4f) << what;
    EXPECT_NEAR(actual.normal.y, expected.normal.y, 1e-4f) << what;
    EXPECT_NEAR(actual.normal.z, expected.normal.z, 1e-4f) << what;
    EXPECT_NEAR(actual.distance, expected.distance, 1e-3f) << what;
}

// Fixes the arguments the plane tests don't vary and returns the plane count. For a directional
// light the vector is the direction the light travels; for a point or spot light it is the
// position.
int Planes(int type, const Vector3f& light, ShadowCasterPlanes& out, const uint8_t* selection = kAll, const Plane* planes = kFrustum)
{
    return CalculateShadowCasterCullingPlanes(false, planes, FrustumClipToWorld(), Vector3f(0, 0, 0), type, light, out, selection, 1.0f, 1.0f);
}

TEST(ShadowCasterPlanes, DirectionalLightAlongTheViewKeepsTheFarPlaneAndItsEdges)
{
    ShadowCasterPlanes out;
    // The normals point inward. Against the direction (0, 0, -1) the far normal gives -1 and the
    // plane stays, while the sides give about 0.71 and near gives 1, so they drop out.
    ASSERT_EQ(Planes(kLightDirectional, Vector3f(0, 0, -1), out), 5);
    ASSERT_EQ(out.count, 5);
    // Only the far plane faces away from the light; its edges with the four sides close the
    // prism the far rectangle throws back along the light.
    ExpectPlane(out.planes[0], Plane{{0, 0, 1}, 10}, "far");
    // At 90 degrees the half width equals the depth, so the far plane's left edge lies at x = -10.
    // The plane through it along the light is x + 10 = 0.
    ExpectPlane(out.planes[1], Plane{{1, 0, 0}, 10}, "far and left");
    ExpectPlane(out.planes[2], Plane{{0, 1, 0}, 10}, "far and bottom");
    ExpectPlane(out.planes[3], Plane{{-1, 0, 0}, 10}, "far and right");
    ExpectPlane(out.planes[4], Plane{{0, -1, 0}, 10}, "far and top");

    const uint8_t noFar[6] = {0, 0, 0, 0, 0, 1};
    EXPECT_EQ(Planes(kLightDirectional, Vector3f(0, 0, -1), out, noFar), 0) << "a plane kept out makes no edges either";
}

TEST(ShadowCasterPlanes, PointLightInsideGetsTheSixPlanesAndNoEdges)
{
    ShadowCasterPlanes out;
    // The light is about 3.54 inside each side, 4 inside near and 5 inside far. An edge plane
    // needs two neighbours with the light on different sides, and no pair here differs.
    ASSERT_EQ(Planes(kLightPoint, Vector3f(0, 0, -5), out), 6);
    for (int i = 0; i < 6; ++i)
        ExpectPlane(out.planes[i], kFrustum[i], "input plane");
}

TEST(ShadowCasterPlanes, PointLightOnTheLeftPlaneMakesNoEdgeWithIt)
{
    // Behind the camera, exactly on the left plane: left and far remain, and only the far plane's
    // edges with bottom, right and top, each through the light.
    ShadowCasterPlanes out;
    // The light's distances are 0 to left, about -0.71 to right, -0.35 to bottom and top, -1.5 to
    // near and 10.5 to far. Zero still keeps the left plane but is too little for an edge.
    ASSERT_EQ(Planes(kLightPoint, Vector3f(0.5f, 0, 0.5f), out), 5);
    ExpectPlane(out.planes[0], kFrustum[0], "left");
    ExpectPlane(out.planes[1], kFrustum[5], "far");
    // Far and bottom meet at y = z = -10. From there to the light is 10 in y and 10.5 in z, so the
    // normal is (10.5, -10) / 14.5 and the distance 0.689655 x 0.5.
    ExpectPlane(out.planes[2], Plane{{0, 0.724138f, -0.689655f}, 0.344828f}, "far and bottom");
    for (int i = 2; i < 5; ++i)
        EXPECT_NEAR(out.planes[i].GetDistanceToPoint(Vector3f(0.5f, 0, 0.5f)), 0.0f, 1e-4f) << "through the light " << i;
    // 0.02 off the plane, the left plane's edges with bottom, top and near join.
    EXPECT_EQ(Planes(kLightPoint, Vector3f(0.5f + 0.02f / kR, 0, 0.5f), out), 8);
}

TEST(ShadowCasterPlanes, NeverMoreThanTen)
{
    // Planes whose light distances alternate around the side cycle and between near and far:
    // three planes, four side edges and four near and far edges would make eleven.
    const Plane odd[6] = {{{1, 0, 0}, 0}, {{0, 0, 1}, 1}, {{0, 1, 0}, -5}, {{0, 0, 1}, -5}, {{1, 0, 0}, 0}, {{1, 0, 0}, -5}};
    ShadowCasterPlanes out;
    // In array order the light's distances are 1, 1, -5, -5, 1 and -4. The sign flips four times
    // around left, bottom, right and top; near differs from bottom and top, far from left and
    // right.
    EXPECT_EQ(Planes(kLightPoint, Vector3f(1, 0, 0), out, kAll, odd), 10);
    EXPECT_EQ(out.count, 10);
    // Lights all around a real frustum, every kind.
    for (int i = 0; i < 2000; ++i)
    {
        const float a = static_cast<float>(i) * 0.731f, b = static_cast<float>(i) * 0.377f;
        const Vector3f dir(std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b));
        // Runs from 0.5 to 18.5 in steps of 3. Around (0, 0, -4) the shortest reach stays inside
        // the frustum and the longest lands outside it, so cases with and without edges both come
        // up.
        const float reach = 0.5f + static_cast<float>(i % 7) * 3.0f;
        EXPECT_LE(Planes(kLightDirectional, dir, out), 10);
        EXPECT_LE(Planes(kLightPoint, dir * reach + Vector3f(0, 0, -4), out), 10);
        EXPECT_LE(Planes(kLightSpot, dir * reach, out), 10);
    }
}

class ShadowCasterCullingTest : public ShadowTest
{
protected:
    void SetUp() override
    {
        ShadowTest::SetUp();
        // 1 picks the stable fit, which builds the fade sphere; ShadowCullDataFollowsTheCamera
        // later sets 0 to see the sphere switched off.
        Level().shadowProjection = 1;
        camera = MakeCamera("Camera");
        GetTransform(*camera).SetWorldPosition(Vector3f(0, 1, 2));
    }
    Camera* camera = nullptr;
};

TEST_F(ShadowCasterCullingTest, ShadowCullDataFollowsTheCamera)
{
    ShadowCullData data;
    CullingParameters parameters;
    PrepareShadowCullData(*camera, camera->GetPosition(), parameters, nullptr, -1, data);
    EXPECT_EQ(data.camera, camera);
    EXPECT_NEAR(data.viewDirection.z, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(data.shadowDistance, 100.0f);
    EXPECT_FLOAT_EQ(data.nearClip, 0.3f);
    EXPECT_FLOAT_EQ(data.farClip, 1000.0f);
    EXPECT_FLOAT_EQ(data.distanceRatio, 0.1f);
    EXPECT_FLOAT_EQ(data.viewportWidth, 300.0f);
    EXPECT_FLOAT_EQ(data.viewportHeight, 400.0f);
    EXPECT_FLOAT_EQ(data.distanceOffset, 2.0f);
    // Shadows keep the camera's near clip, so this plane is z = 2 + 0.3. Only the far side is
    // pulled in: 2 + 100 for shadows against 2 + 1000 for the camera.
    ExpectPlane(data.shadowPlanes[4], Plane{{0, 0, 1}, -2.3f}, "near at the camera's near clip");
    ExpectPlane(data.shadowPlanes[5], Plane{{0, 0, -1}, 102.0f}, "far at the shadow distance");
    ExpectPlane(data.cameraPlanes[5], Plane{{0, 0, -1}, 1002.0f}, "far at the camera's far clip");
    ExpectPlane(data.shadowRangePlane, data.shadowPlanes[5], "range plane");
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(data.shadowWorldToClip[i], camera->GetWorldToClipMatrix()[i]) << "a converging frustum keeps the camera's";
    // Stable fit: the fade sphere 0.2667 x 100 ahead, radius 0.7333 x 100.
    EXPECT_TRUE(data.useSphere);
    // Offset and radius add up to the shadow distance, 26.6667 + 73.3333 = 100, so the sphere
    // touches the far shadow plane at z = 102.
    EXPECT_NEAR(data.sphereCenter.z, 2.0f + 26.6667f, 1e-3f);
    EXPECT_NEAR(data.sphereCenter.y, 1.0f, 1e-5f);
    EXPECT_NEAR(data.sphereRadius, 73.3333f, 1e-3f);
    EXPECT_NEAR(data.sphereInnerRadiusSqr, 73.3333f * 73.3333f, 0.1f);

    Level().shadowProjection = 0;
    // The same data goes in again, so the call has to overwrite the sphere fields the stable fit
    // left behind.
    PrepareShadowCullData(*camera, camera->GetPosition(), parameters, nullptr, -1, data);
    EXPECT_FALSE(data.useSphere);
    EXPECT_FLOAT_EQ(data.sphereRadius, 1e15f);
}

TEST_F(ShadowCasterCullingTest, LayerDistancesAndShadowedLightsDecideTheCasters)
{
    // The sun shines straight down; the boxes stand in front of the camera.
    Light* sun = MakeShadowLight(kLightDirectional, Vector3f(0, 10, 0), Quaternionf(kR, 0, 0, kR));
    MakeShadowLight(kLightDirectional, Vector3f(0, 10, 0), Quaternionf(kR, 0, 0, kR), 0);  // casts no shadows
    // Only layer 5 gets a limit. From z = 2 its boxes are 13 and 23 away; far0 stands at the same
    // place as the farther one but on layer 0, and stays a caster.
    camera->SetLayerCullDistance(5, 20.0f);
    const size_t near5 = static_cast<size_t>(AddBox(Vector3f(0, 0, 15), 0.25f, 5));
    AddBox(Vector3f(0, 0, 25), 0.25f, 5);  // wholly beyond 20 from the camera at z = 2
    const size_t far0 = static_cast<size_t>(AddBox(Vector3f(0, 0, 25), 0.25f, 0));
    const size_t noShadows = static_cast<size_t>(AddBox(Vector3f(1, 0, 10), 0.25f, 0));
    boxes[noShadows]->SetShadowFields(0, 0xFFFF);
    CullResults results;
    camera->Cull(results);
    ASSERT_TRUE(results.valid);
    ASSERT_NE(results.shadowCullData, nullptr);
    EXPECT_EQ(results.shadowCasters.size(), 1u) << "only the shadowed light has a record";
    EXPECT_EQ(CasterBoxes(results, *sun), (std::set<size_t>{near5, far0}));
}

TEST_F(ShadowCasterCullingTest, LightmappedRenderersCastForABakedLightOnlyOffTheForwardPath)
{
    Light* sun = MakeShadowLight(kLightDirectional, Vector3f(0, 10, 0), Quaternionf(kR, 0, 0, kR));
    sun->GetLightData().m_ActuallyLightmapped = 1;
    sun->GetLightData().m_Lightmapping = 1;
    const size_t plain = static_cast<size_t>(AddBox(Vector3f(0, 0, 10)));
    const size_t lightmapped = static_cast<size_t>(AddBox(Vector3f(1, 0, 10)));
    boxes[lightmapped]->SetShadowFields(1, 3);
    CullResults results;
    camera->Cull(results);
    ASSERT_EQ(results.parameters.renderPath, 1);
    EXPECT_TRUE(IsBakedShadowLight(sun->GetLightData(), 1));
    EXPECT_FALSE(IsBakedShadowLight(sun->GetLightData(), 3));
    EXPECT_EQ(CasterBoxes(results, *sun), (std::set<size_t>{plain}));
    // CullShadowCasters takes the path from the parameters passed in, so changing it and running
    // again on the same results is enough; the light list of the first Cull is reused.
    results.parameters.renderPath = 3;
    CullShadowCasters(static_cast<int>(results.activeLights->lights.size()), results.parameters, results);
    EXPECT_EQ(CasterBoxes(results, *sun), (std::set<size_t>{plain, lightmapped})) << "a lightmapped renderer still casts";
    camera->SetRenderingPath(0);
    CullResults vertexLit;
    camera->Cull(vertexLit);
    ASSERT_EQ(vertexLit.parameters.renderPath, 0);
    EXPECT_TRUE(CasterBoxes(vertexLit, *sun).empty()) << "the vertex-lit path culls no casters";
}

TEST_F(ShadowCasterCullingTest, NoCastersWithoutShadowsOnTheDeviceOrLevel)
{
    MakeShadowLight(kLightDirectional, Vector3f(0, 10, 0), Quaternionf(kR, 0, 0, kR));
    AddBox(Vector3f(0, 0, 10));
    for (int take = 0; take < 2; ++take)
    {
        if (take == 0)
            GetGraphicsCaps().hasShadows = false;
        else
        {
            // Device support comes back before the level's shadows go off, so in the second take
            // the level setting alone has to stop the casters.
            GetGraphicsCaps().hasShadows = true;
            Level().shadows = 0;
        }
        CullResults results;
        camera->Cull(results);
        ASSERT_TRUE(results.valid);
        EXPECT_TRUE(results.shadowCasters.empty()) << take;
        // The light is still in the active list, only without a record, so code that follows
        // shadowCasterEntry has to allow for null.
        EXPECT_EQ(results.activeLights->lights[0].shadowCasterEntry, nullptr) << take;
    }
}

TEST_F(ShadowCasterCullingTest, ExtraLightsTestTheirOwnVolumes)
{
    // A point light of range 2 at (0, 0, 12) and a spot 4 above it looking down, 10 degrees wide.
    Light* point = MakeShadowLight(kLightPoint, Vector3f(0, 0, 12), Quaternionf(), 1, 2.0f);
    Light* spot = MakeShadowLight(kLightSpot, Vector3f(0, 4, 12), Quaternionf(kR, 0, 0, kR), 1, 10.0f);
    // Half the angle is 5 degrees, so 4 below the spot the cone reaches about 4 x tan 5 = 0.35 to
    // each side: it takes the box at x = 0 and misses the one at x = 1.
    spot->GetLightData().m_SpotAngle = 10.0f;
    spot->GetLightData().Precalc();
    const size_t inRange = static_cast<size_t>(AddBox(Vector3f(1, 0, 12)));
    const size_t outOfRange = static_cast<size_t>(AddBox(Vector3f(2.5f, 0, 12)));
    const size_t belowSpot = static_cast<size_t>(AddBox(Vector3f(0, 0, 12)));
    CullResults results;
    camera->Cull(results);
    const int count = static_cast<int>(results.activeLights->lights.size());
    ASSERT_EQ(results.shadowCasters.size(), 2u);
    EXPECT_EQ(CasterBoxes(results, *point), (std::set<size_t>{inRange, outOfRange, belowSpot})) << "the camera's cull tests only planes";
    // Comes after the camera's cull, which made the light list and records it works on. The point
    // light's list shrinks from three boxes to two, as the one at x = 2.5 lies beyond the range.
    CullShadowCastersOfExtraLights(0, count, 1, results);
    EXPECT_EQ(CasterBoxes(results, *point), (std::set<size_t>{inRange, belowSpot}));
    EXPECT_EQ(CasterBoxes(results, *spot), (std::set<size_t>{belowSpot}));
}
}  // namespace
