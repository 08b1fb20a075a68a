// Cascaded directional shadows: split borders, fitting, per-cascade caster masks, tile
// placement, shader values and the shadow fade values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Lighting/ShadowCascades.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Lighting/ShadowTestSupport.h"

namespace
{
TEST(ShadowSplits, BordersBetweenNearAndTheShadowDistance)
{
    float d[5], f[5];
    int used = 0;
    CalculateShadowSplits(false, 1, 0.3f, 100.0f, 4, 0.25f, Vector3f(0.1f, 0.3f, 0.6f), d, f, used);
    ASSERT_EQ(used, 4);
    // Each border is near + fraction * (distance - near): for the fraction 0.1 that is 0.3 + 0.1 *
    // 99.7 = 10.27. With four cascades the inner fractions come from the vector argument.
    const float borders[5] = {0.3f, 10.27f, 30.21f, 60.12f, 100.0f};
    const float fractions[5] = {0.0f, 0.1f, 0.3f, 0.6f, 1.0f};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(d[i], borders[i], 1e-4f) << i;
        EXPECT_NEAR(f[i], fractions[i], 1e-6f) << i;
    }
    // Past the last cascade each border is 1.01 times the one before.
    CalculateShadowSplits(false, 1, 0.3f, 100.0f, 2, 0.25f, Vector3f(0.1f, 0.3f, 0.6f), d, f, used);
    ASSERT_EQ(used, 2);
    // Two cascades use only the scalar 0.25: 0.3 + 0.25 * 99.7 = 25.225. The unused slots still
    // rise: 100 * 1.01 = 101, then 102.01.
    const float two[5] = {0.3f, 25.225f, 100.0f, 101.0f, 102.01f};
    const float twoFractions[5] = {0.0f, 0.25f, 1.0f, 1.01f, 1.0201f};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(d[i], two[i], 1e-3f) << i;
        EXPECT_NEAR(f[i], twoFractions[i], 1e-6f) << i;
    }
    CalculateShadowSplits(false, 0, 0.3f, 100.0f, 4, 0.25f, Vector3f(0.1f, 0.3f, 0.6f), d, f, used);
    EXPECT_EQ(used, 1) << "a spot light has one cascade";
    EXPECT_NEAR(d[4], 103.0301f, 1e-3f);
    // A count set at run time past four writes no more than five borders.
    float guarded[7] = {-1, -1, -1, -1, -1, -1, -7};
    CalculateShadowSplits(false, 1, 0.3f, 100.0f, 1000, 0.25f, Vector3f(0.1f, 0.3f, 0.6f), guarded, f, used);
    EXPECT_EQ(used, 4);
    // Index 5 is the first slot past the five borders; its unchanged start value shows that the
    // count was limited before the writes.
    EXPECT_EQ(guarded[5], -1.0f);
    EXPECT_EQ(guarded[6], -7.0f);
}

class ShadowCascadeTest : public ShadowTest
{
protected:
    void SetUp() override
    {
        ShadowTest::SetUp();
        // 1 selects the stable fit, 0 the close fit. It is set again for each test, so a test that
        // switches to 0 does not affect the next.
        Level().shadowProjection = 1;
        Level().shadowDistance = 100.0f;
        camera = MakeCamera("Camera");
        sun = MakeShadowLight(kLightDirectional, Vector3f(0, 10, 0), Quaternionf(kR, 0, 0, kR));
    }
    // Culls anew, so the header follows the camera's present transform, and takes lights[0], the
    // sun. The ASSERT returns only from this helper, not from the calling test. The size is
    // written last so that the caller's values stand.
    void Setup(ShadowMapJobHeader& header, int width = 1024, int height = 1024)
    {
        camera->Cull(results);
        ASSERT_TRUE(results.valid);
        SetupShadowMapHeader(header, results, results.activeLights->lights[0], MinMaxAABB(Vector3f(-200, -1, -200), Vector3f(200, 1, 200)));
        header.width = width;
        header.height = height;
    }
    Camera* camera = nullptr;
    Light* sun = nullptr;
    CullResults results;
};

TEST_F(ShadowCascadeTest, StableFitKeepsItsSizeAndMovesInWholeTexels)
{
    float width = 0.0f, radius = 0.0f;
    for (float yaw : {0.0f, 17.0f, 45.0f, 90.0f, 133.0f})
    {
        const float h = yaw * 3.14159265f / 360.0f;
        GetTransform(*camera).SetLocalRotation(Quaternionf(0, std::sin(h), 0, std::cos(h)));
        GetTransform(*camera).SetWorldPosition(Vector3f(0.37f * yaw, 0, -0.11f * yaw));
        ShadowMapJobHeader header;
        Setup(header);
        // Needed before the fit: without caster bounds the cascade comes out disabled.
        header.casterBounds = MinMaxAABB(Vector3f(-200, -1, -200), Vector3f(200, 5, 200));
        FitShadowCascades(header);
        const ShadowCascadeInfo& c = header.cascades[0];
        ASSERT_TRUE(c.enabled) << yaw;
        EXPECT_EQ(header.cascadeCounter, 1);
        if (width == 0.0f)
        {
            // An orthographic projection holds 2 / width in its first element, so this gets the
            // width back. The first yaw sets the reference for the others.
            width = 2.0f / c.projection.Get(0, 0);
            radius = c.sphereRadius;
        }
        EXPECT_NEAR(2.0f / c.projection.Get(0, 0), width, width * 1e-5f) << yaw;
        EXPECT_NEAR(c.sphereRadius, radius, radius * 1e-5f) << yaw;
        EXPECT_NEAR(c.texelWidth, width / 1024.0f, 1e-6f);
        // The origin lies on the texel grid of the light's x and y axes.
        const Vector3f origin = c.lightToWorld.GetPosition();
        // The position along the light's axis, counted in texels. A changing fraction here would
        // make shadow edges shimmer as the camera moves.
        const float u = Dot(origin, c.lightToWorld.GetAxisX()) / c.texelWidth;
        const float v = Dot(origin, c.lightToWorld.GetAxisY()) / c.texelHeight;
        EXPECT_NEAR(u, std::round(u), 2e-3f) << yaw;
        EXPECT_NEAR(v, std::round(v), 2e-3f) << yaw;
        // w holds the squared radius, so a squared distance can be compared with it without taking
        // a root.
        EXPECT_FLOAT_EQ(header.splitSpheres[0].w, c.sphereRadius * c.sphereRadius);
    }
}

TEST_F(ShadowCascadeTest, ADisabledCascadeFillsEverySlotWithSlotThree)
{
    ShadowMapJobHeader header;
    Setup(header);
    ASSERT_EQ(header.cascadeCount, 1);
    FitShadowCascades(header);  // no caster bounds
    const ShadowCascadeInfo& c = header.cascades[0];
    EXPECT_FALSE(c.enabled);
    EXPECT_FLOAT_EQ(c.projection.Get(0, 0), 1.0f) << "the box (-1, 1, -1, 1, 0.1, 10)";
    EXPECT_FLOAT_EQ(c.projection.Get(2, 2), -2.0f / 9.9f);
    // As a squared radius, minus infinity is below any squared distance, so no point can count as
    // inside the sphere.
    EXPECT_FLOAT_EQ(header.splitSpheres[0].w, -std::numeric_limits<float>::infinity());
    // Tile 0 is itself disabled here, so there is no placed tile to copy and the four slots end as
    // zero matrices.
    PlaceShadowCascadesInTiles(header);
    for (int i = 0; i < 4; ++i)
        for (int e = 0; e < 16; ++e)
            EXPECT_EQ(header.shadowMatrices[i][e], 0.0f) << i << " " << e;
}

TEST_F(ShadowCascadeTest, TilesTakeTheirPartOfTheTexture)
{
    ShadowMapJobHeader header;
    header.cascadeCount = 4;
    header.gridColumns = header.gridRows = 2;
    for (int k = 0; k < 4; ++k)
    {
        header.cascades[k].enabled = k != 2;
        header.shadowMatrices[k].SetIdentity();
    }
    PlaceShadowCascadesInTiles(header);
    // (column, row) of tiles 0, 1, 3 in half-size steps; the disabled one copies tile 0.
    const float expected[4][4] = {{0.5f, 0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.5f}};
    // The columns of expected are x scale, y scale, x offset and y offset. Tile k sits at column k
    // % 2, row k / 2, so tile 3 starts at (0.5, 0.5).
    for (int k = 0; k < 4; ++k)
    {
        const Matrix4x4f& m = header.shadowMatrices[k];
        EXPECT_FLOAT_EQ(m.Get(0, 0), expected[k][0]) << k;
        EXPECT_FLOAT_EQ(m.Get(1, 1), expected[k][1]) << k;
        EXPECT_FLOAT_EQ(m.Get(0, 3), expected[k][2]) << k;
        EXPECT_FLOAT_EQ(m.Get(1, 3), expected[k][3]) << k;
        EXPECT_FLOAT_EQ(m.Get(2, 2), 1.0f) << k;
    }
    header.cascadeCount = 2;
    header.gridRows = 1;
    // The first placement changed these matrices in place; without the reset its scales and
    // offsets would be carried into the second.
    for (int k = 0; k < 4; ++k)
        header.shadowMatrices[k].SetIdentity();
    header.cascades[1].enabled = true;
    PlaceShadowCascadesInTiles(header);
    EXPECT_FLOAT_EQ(header.shadowMatrices[1].Get(0, 3), 0.5f);
    EXPECT_FLOAT_EQ(header.shadowMatrices[1].Get(1, 1), 1.0f) << "one row";
    // Cascade 3 is still marked enabled from above; the count alone rules it out.
    EXPECT_FLOAT_EQ(header.shadowMatrices[3].Get(0, 3), 0.0f) << "slots past the count copy tile 0";
}

TEST_F(ShadowCascadeTest, CastersDrawOnlyIntoTheCascadesTheyCanReach)
{
    // Two cascades seen from the camera at the origin looking along +z, the sun straight down:
    // light x is world x, light y is world z.
    ShadowMapJobHeader header;
    Setup(header);
    header.cascadeCount = 2;
    header.direction = Vector3f(0, -1, 0);
    ShadowCascadeInfo& near = header.cascades[0];
    ShadowCascadeInfo& far = header.cascades[1];
    near.enabled = far.enabled = true;
    near.splitNear = 0.3f;
    near.splitFar = 10.0f;
    // The two circles cover z from 0 to 10 and from 10 to 30, so they meet exactly at the split.
    near.sphereCenter = Vector3f(0, 0, 5);
    near.sphereRadius = 5.0f;
    far.splitNear = 10.0f;
    far.splitFar = 30.0f;
    far.sphereCenter = Vector3f(0, 0, 20);
    far.sphereRadius = 10.0f;
    const AABB boxes[4] = {AABB({0, 0, 5}, {0.5f, 0.5f, 0.5f}), AABB({0, 0, 20}, {0.5f, 0.5f, 0.5f}), AABB({0, 0, 10}, {0.5f, 0.5f, 0.5f}),
                           AABB({30, 0, 5}, {0.5f, 0.5f, 0.5f})};
    for (const AABB& box : boxes)
        header.casters.push_back(ShadowCasterData{&box, 0.0f, 0, 1, 0, 0});
    CullShadowCastersPerCascade(header);
    // Near only; far only; on the border both; a circle that misses both circles, neither.
    const int32_t masks[4] = {1, 2, 3, 0};
    // Bit k stands for cascade k: the box at z = 10 spans 9.5 to 10.5 and touches both circles,
    // hence 1 + 2 = 3. The last box, 30 to the side, is beyond both radii.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(header.casters[static_cast<size_t>(i)].mask, masks[i]) << i;

    // One cascade with close fit: every caster keeps mask 1.
    Level().shadowProjection = 0;
    ShadowMapJobHeader close;
    Setup(close);
    // The same box got mask 0 above; with a single close-fit cascade no circle test drops it.
    close.casters.push_back(ShadowCasterData{&boxes[3], 0.0f, 0, 1, 0, 0});
    CullShadowCastersPerCascade(close);
    EXPECT_EQ(close.casters[0].mask, 1);
}

TEST(ShadowCascadeParams, BuiltinValuesAndTheSingleCascadeKeyword)
{
    RecordingGfxDevice device{kRendererOpenGLES3};
    Matrix4x4f m[4];
    const float scales[4] = {2.0f, 1.0f, 0.5f, 4.0f};
    for (int i = 0; i < 4; ++i)
    {
        m[i].SetScale(Vector3f(scales[i], scales[i], scales[i]));
        m[i].Get(0, 3) = static_cast<float>(i);
    }
    const float splits[5] = {0.3f, 10.27f, 30.21f, 60.12f, 100.0f};
    const Vector4f spheres[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    ShaderKeywordSet keywords;
    SetCascadedShadowShaderParams(device, m, 4, splits, spheres, keywords);
    EXPECT_FALSE(keywords.IsEnabled(kKeywordShadowsSingleCascade));
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    auto vector = [&](const char* name) {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return values.GetVector(index);
    };
    auto matrix = [&](const char* name) {
        int index = -1;
        EXPECT_TRUE(FindBuiltinMatrixParam(name, &index)) << name;
        return values.GetMatrix(index);
    };
    EXPECT_EQ(vector("_LightSplitsNear"), Vector4f(0.3f, 10.27f, 30.21f, 60.12f));
    EXPECT_EQ(vector("_LightSplitsFar"), Vector4f(10.27f, 30.21f, 60.12f, 100.0f));
    EXPECT_EQ(vector("palvo_ShadowSplitSpheres2"), Vector4f(9, 10, 11, 12));
    EXPECT_EQ(vector("palvo_ShadowSplitSqRadii"), Vector4f(4, 8, 12, 16));
    // Each value is the first matrix's scale over that cascade's own: 2 / 2, 2 / 1, 2 / 0.5 and 2
    // / 4.
    const Vector4f s = vector("palvo_ShadowCascadeScales");
    EXPECT_FLOAT_EQ(s.x, 1.0f);
    EXPECT_NEAR(s.y, 2.0f, 1e-5f);
    EXPECT_NEAR(s.z, 4.0f, 1e-5f);
    EXPECT_NEAR(s.w, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(matrix("_World2Shadow1").Get(0, 3), 1.0f);
    EXPECT_FLOAT_EQ(matrix("_World2Shadow3").Get(0, 0), 4.0f);
    SetCascadedShadowShaderParams(device, m, 1, splits, spheres, keywords);
    EXPECT_TRUE(keywords.IsEnabled(kKeywordShadowsSingleCascade));
}

TEST_F(ShadowCascadeTest, FadeValues)
{
    // The expected values fit 0.4 * (1 - fov / 180): 0.4 * 2 / 3 at 60 degrees. At 200 that
    // formula would be negative, and 0 is expected instead. An orthographic camera takes the full
    // 0.4.
    EXPECT_NEAR(GetShadowSphereOffsetRatio(*camera), 0.266667f, 1e-5f) << "fov 60";
    camera->SetFov(200.0f);
    EXPECT_EQ(GetShadowSphereOffsetRatio(*camera), 0.0f);
    camera->SetFov(60.0f);
    camera->SetOrthographic(true);
    EXPECT_FLOAT_EQ(GetShadowSphereOffsetRatio(*camera), 0.4f);
    camera->SetOrthographic(false);

    GetTransform(*camera).SetWorldPosition(Vector3f(0, 1, 2));
    Vector4f centre;
    float distance = 0.0f, fadeDistance = 0.0f;
    GetShadowFadeCenterAndType(*camera, centre, distance, fadeDistance);
    // The centre lies ratio * distance = 26.6667 ahead along z, and that much is taken off the
    // fade distance: 100 - 26.6667 = 73.3333. w is 1 for the stable fit and 0 for the close fit.
    EXPECT_NEAR(centre.z, 2.0f + 26.6667f, 1e-3f);
    EXPECT_FLOAT_EQ(centre.y, 1.0f);
    EXPECT_FLOAT_EQ(centre.w, 1.0f);
    EXPECT_FLOAT_EQ(distance, 100.0f);
    EXPECT_NEAR(fadeDistance, 73.3333f, 1e-3f);
    Level().shadowProjection = 0;
    GetShadowFadeCenterAndType(*camera, centre, distance, fadeDistance);
    EXPECT_EQ(centre, Vector4f(0, 1, 2, 0));
    EXPECT_FLOAT_EQ(fadeDistance, 100.0f);

    // Far 1000, distance 100, fade distance 80, strength 0.75: g = 80 - 20 = 60.
    Vector4f fade;
    CalculateLightShadowFade(*camera, fade, 0.75f, 100.0f, 80.0f);
    // x is 1 - strength and y is far / distance = 1000 / 100. z and w form a ramp z * d + w: 0.05
    // * 60 - 3 = 0 at 60 and 0.05 * 80 - 3 = 1 at 80.
    EXPECT_FLOAT_EQ(fade.x, 0.25f);
    EXPECT_FLOAT_EQ(fade.y, 10.0f);
    EXPECT_FLOAT_EQ(fade.z, 0.05f);
    EXPECT_FLOAT_EQ(fade.w, -3.0f);
    CalculateLightShadowFade(*camera, fade, 0.75f, 100.0f, 0.0f);
    EXPECT_FLOAT_EQ(fade.x, 0.25f);
    // A fade distance of 0 leaves no length for a ramp: z = 0 and w = 1 give 1 at any distance.
    EXPECT_EQ(fade.y, std::numeric_limits<float>::infinity());
    EXPECT_EQ(fade.z, 0.0f);
    EXPECT_EQ(fade.w, 1.0f);
}
}  // namespace
