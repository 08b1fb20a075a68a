// Light culling against a box-shaped view: which lights a camera lists, in which group, with
// which screen rectangle, fade and flags.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Tests/Lighting/LightTestSupport.h"

// Places lights in the scene, culls them for the fixture's box camera and checks the resulting
// list and its counters. The list is grouped: in these cases the main directional light leads, a
// spot light precedes a point light, and a point light on screen precedes one off screen. The
// entries hold references to the light data, which Release gives back. One test skips the camera
// and asks the mask check directly, and the last one repairs damaged lights before culling them.
TEST_F(LightCullingTest, NoLightsGiveNoActiveLights)
{
    ActiveLights out;
    // The flags start at 1, so the zeros below show that culling resets a reused result even when
    // there is nothing to list.
    out.hasMainLight = 1;
    out.hasDirectionalShadows = 1;
    CullLights(BoxCamera(), out);
    EXPECT_EQ(out.lights.size(), 0u);
    EXPECT_EQ(out.hasMainLight, 0);
    EXPECT_EQ(out.hasDirectionalShadows, 0);
}

TEST_F(LightCullingTest, MaskTest)
{
    struct Case
    {
        const char* what;
        int type;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*set)(SharedLightData&);
        uint32_t cameraMask;
        bool active;
    };
    // A row changes one aspect of a fresh light, and neighbouring rows sit on both sides of a
    // limit: 0x4 & 0x3 is 0 but 0x6 & 0x3 is 2, and an intensity of 0.001 still counts while
    // 0.0009 does not. NaN needs its own row because it compares false with every number, so a
    // plain "below the limit" test would let it through. A range of 0 rules out a point light but
    // not a directional one.
    const Case cases[] = {
        {"masks share no bit", kLightPoint, [](SharedLightData& d) { d.m_CullingMask = 0x4; }, 0x3, false},
        {"masks share a bit", kLightPoint, [](SharedLightData& d) { d.m_CullingMask = 0x6; }, 0x3, true},
        {"intensity 0.0009", kLightPoint, [](SharedLightData& d) { d.m_Intensity = 0.0009f; }, ~0u, false},
        {"intensity 0.001", kLightPoint, [](SharedLightData& d) { d.m_Intensity = 0.001f; }, ~0u, true},
        {"intensity NaN", kLightDirectional, [](SharedLightData& d) { d.m_Intensity = std::numeric_limits<float>::quiet_NaN(); }, ~0u, false},
        {"type 3", kLightArea, [](SharedLightData&) {}, ~0u, false},
        {"lightmapped, lightmapping 2", kLightPoint, [](SharedLightData& d) { d.m_ActuallyLightmapped = 1; d.m_Lightmapping = 2; }, ~0u, false},
        {"lightmapped, lightmapping 1", kLightPoint, [](SharedLightData& d) { d.m_ActuallyLightmapped = 1; d.m_Lightmapping = 1; }, ~0u, true},
        {"point range 0", kLightPoint, [](SharedLightData& d) { d.m_Range = 0.0f; }, ~0u, false},
        {"spot angle 0.0005", kLightSpot, [](SharedLightData& d) { d.m_SpotAngle = 0.0005f; }, ~0u, false},
        {"spot range 0.0009", kLightSpot, [](SharedLightData& d) { d.m_Range = 0.0009f; }, ~0u, false},
        {"directional range 0", kLightDirectional, [](SharedLightData& d) { d.m_Range = 0.0f; }, ~0u, true},
    };
    for (const Case& c : cases)
    {
        Light* light = MakeLight(c.what, c.type);
        // Written straight into the data with no CheckConsistency after it, so the check judges
        // the raw values.
        c.set(light->GetLightData());
        EXPECT_EQ(IsLightActiveForMask(*light, c.cameraMask), c.active) << c.what;
    }
}

TEST_F(LightCullingTest, MainLightChoice)
{
    Light* first = MakeLight("First", kLightDirectional);
    Light* second = MakeLight("Second", kLightDirectional);
    Light* quiet = MakeLight("Quiet", kLightDirectional);
    quiet->GetLightData().m_RenderMode = kLightRenderModeNotImportant;
    // Eight times as bright as the others, so that only its render mode can keep it from leading.
    quiet->SetIntensity(8.0f);
    ActiveLights out;
    CullLights(BoxCamera(), out);
    ASSERT_EQ(out.directionalCount, 3);
    EXPECT_EQ(out.hasMainLight, 1);
    EXPECT_EQ(out.lights[0].light->m_OwnerInstanceID, first->GetInstanceID()) << "equal scores: the first in list order";
    EXPECT_EQ(out.lights[1].light->m_OwnerInstanceID, second->GetInstanceID());
    EXPECT_EQ(out.lights[2].light->m_OwnerInstanceID, quiet->GetInstanceID()) << "mode 2 never leads, still listed";
    EXPECT_EQ(out.hasDirectionalShadows, 0);
    const ActiveLight& a = out.lights[0];
    EXPECT_EQ(a.onScreen, 1);
    EXPECT_EQ(a.castsVisibleShadows, 1);
    EXPECT_EQ(a.screenRect, Rectf(0, 0, 1, 1));
    // A directional light has no position to bound, hence the infinite extent and the rectangle
    // covering the whole view.
    EXPECT_TRUE(std::isinf(a.bounds.m_Extent.x));
    EXPECT_FLOAT_EQ(a.luminance, 1.0f);
    // One reference belongs to the light itself and one to the list entry.
    EXPECT_EQ(a.light->GetRefCount(), 2) << "the list holds a reference";

    // A shadowed light at 1/15 of the other's brightness still wins (x16).
    second->SetIntensity(1.0f / 15.0f);
    // With the factor the score is 16 / 15, about 1.07, against 1 for the first light.
    second->GetLightData().m_Shadows.m_Type = 1;
    CullLights(BoxCamera(), out);
    EXPECT_EQ(out.lights[0].light->m_OwnerInstanceID, second->GetInstanceID());
    EXPECT_EQ(out.hasDirectionalShadows, 1);
    EXPECT_EQ(FindBrightestDirectionalLight(true), second);
    out.Release();
    // Two culls went into the same result but Release ran once, so the second cull must have given
    // up the references of the first.
    EXPECT_EQ(first->GetLightData().GetRefCount(), 1);
}

TEST_F(LightCullingTest, PointLightsOnAndOffScreen)
{
    Light* inside = MakeLight("Inside", kLightPoint, Vector3f(0, 0, 50), 2.0f);
    // The side plane is at x = 10. This centre is 3 beyond it, 1.5 ranges, which leaves a fade of
    // 0.5; the next light is 4 beyond it, 2 ranges, and is dropped.
    MakeLight("Outside1.5", kLightPoint, Vector3f(13, 0, 50), 2.0f);
    MakeLight("Outside2", kLightPoint, Vector3f(14, 0, 50), 2.0f);
    ActiveLights out;
    CullLights(BoxCamera(), out);
    ASSERT_EQ(out.lights.size(), 2u);
    EXPECT_EQ(out.onScreenPointCount, 1);
    EXPECT_EQ(out.offScreenPointCount, 1);
    const ActiveLight& on = out.lights[0];
    EXPECT_EQ(on.light->m_OwnerInstanceID, inside->GetInstanceID());
    EXPECT_EQ(on.onScreen, 1);
    EXPECT_EQ(on.offScreen, 0);
    EXPECT_EQ(on.fade, 1.0f);
    // x and y from -2 to 2 of a view 20 wide: (0.4, 0.4, 0.2, 0.2).
    EXPECT_NEAR(on.screenRect.x, 0.4f, 1e-5f);
    EXPECT_NEAR(on.screenRect.y, 0.4f, 1e-5f);
    EXPECT_NEAR(on.screenRect.width, 0.2f, 1e-5f);
    EXPECT_NEAR(on.screenRect.height, 0.2f, 1e-5f);
    EXPECT_EQ(on.positionAndRange, Vector4f(0, 0, 50, 2));
    EXPECT_EQ(on.bounds.m_Extent, Vector3f(2, 2, 2));
    EXPECT_EQ(on.intersectsNearPlane, 0);
    EXPECT_EQ(on.intersectsFarPlane, 0);
    const ActiveLight& off = out.lights[1];
    EXPECT_EQ(off.onScreen, 0);
    EXPECT_EQ(off.offScreen, 1);
    EXPECT_FLOAT_EQ(off.fade, 0.5f);
    EXPECT_EQ(off.screenRect, Rectf(0, 0, 0, 0));
}

TEST_F(LightCullingTest, RectanglesThatCannotBeFound)
{
    // Outside the side plane by 0.5 and wholly behind the near plane: visible by its sphere,
    // no face left after clipping: off screen with fade 1.
    MakeLight("Behind", kLightPoint, Vector3f(10.5f, 0, -2.5f), 2.0f);
    // Its sphere reaches past the far plane, its five points all lie beyond it.
    Light* far = MakeLight("Far", kLightSpot, Vector3f(0, 0, 105), 10.0f);
    ActiveLights out;
    CullLights(BoxCamera(), out);
    // The point light was made first, yet the spot light comes first in the list: the order
    // follows the group, not the creation.
    ASSERT_EQ(out.lights.size(), 2u);
    // The count covers the group the light was sorted into. The light's own onScreen flag is still
    // 0 below, because no rectangle was found for it.
    EXPECT_EQ(out.onScreenSpotCount, 1);
    EXPECT_EQ(out.offScreenPointCount, 1);
    const ActiveLight& spot = out.lights[0];
    EXPECT_EQ(spot.light->m_OwnerInstanceID, far->GetInstanceID());
    EXPECT_EQ(spot.onScreen, 0);
    EXPECT_EQ(spot.screenRect, Rectf(0, 0, 0, 0));
    EXPECT_EQ(spot.intersectsFarPlane, 1);
    const ActiveLight& behind = out.lights[1];
    EXPECT_EQ(behind.offScreen, 1);
    // The centre is 0.5 outside the side plane, less than the range of 2, so the fade has not
    // begun.
    EXPECT_EQ(behind.fade, 1.0f);
    EXPECT_EQ(behind.intersectsNearPlane, 1);
}

TEST_F(LightCullingTest, ALightmappedLightWithoutVisibleShadowsIsListedButNotOnScreen)
{
    Light* near = MakeLight("Near", kLightPoint, Vector3f(0, 0, 20), 2.0f);
    Light* far = MakeLight("Far", kLightPoint, Vector3f(0, 0, 80), 2.0f);
    for (Light* l : {near, far})
    {
        // Lightmapping 1 keeps a lightmapped light in the list; with 2 it would be dropped, as
        // MaskTest shows.
        l->GetLightData().m_ActuallyLightmapped = 1;
        l->GetLightData().m_Lightmapping = 1;
    }
    ActiveLights out;
    CullLights(BoxCamera(), out);
    ASSERT_EQ(out.lights.size(), 2u);
    // Both lights count as on screen by position. The far one, at z = 80, is past the shadow
    // distance and loses only its flag.
    EXPECT_EQ(out.onScreenPointCount, 2);
    EXPECT_EQ(out.lights[0].lightmapKind, 1);
    EXPECT_EQ(out.lights[0].castsVisibleShadows, 1) << "within the shadow distance";
    EXPECT_EQ(out.lights[0].onScreen, 1);
    EXPECT_EQ(out.lights[1].castsVisibleShadows, 0);
    EXPECT_EQ(out.lights[1].onScreen, 0);
}

TEST_F(LightCullingTest, RepairedBadLightsListOnlyWhatCanLight)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Light* range = MakeLight("NaN range", kLightPoint, Vector3f(0, 0, 50), nan);
    Light* angle = MakeLight("NaN angle", kLightSpot, Vector3f(0, 0, 50), 5.0f);
    angle->GetLightData().m_SpotAngle = nan;
    Light* intensity = MakeLight("NaN intensity", kLightPoint, Vector3f(0, 0, 50), 2.0f);
    intensity->GetLightData().m_Intensity = nan;
    Light* type = MakeLight("Type 9", kLightPoint, Vector3f(0, 0, 50), 2.0f);
    type->GetLightData().m_Type = 9;
    for (Light* l : {range, angle, intensity, type})
    {
        // The repair comes first, so that the change handler works from mended values; a spot
        // cotangent derived from the NaN angle would be NaN as well.
        l->CheckConsistency();
        l->OnLightChanged();
    }
    EXPECT_EQ(range->GetRange(), 0.0f);
    EXPECT_EQ(angle->GetLightData().m_SpotAngle, 1.0f);
    EXPECT_EQ(type->GetType(), 3);
    ActiveLights out;
    CullLights(BoxCamera(), out);
    // The repaired range of 0 and type 3 both fail the mask check, and so does the NaN intensity.
    // Only the angle was mended to a value that can light.
    ASSERT_EQ(out.lights.size(), 1u);
    EXPECT_EQ(out.lights[0].light->m_OwnerInstanceID, angle->GetInstanceID());
    EXPECT_FALSE(std::isnan(out.lights[0].light->m_SpotCotangent));
}
