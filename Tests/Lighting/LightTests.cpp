// The light's shared record, its render record and attenuation, the light component with its
// stored form, the light manager and the animation binding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Serialize/GenericBinding.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/LightPropertyBinding.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Transform/TransformTestSupport.h"

namespace
{
// NaN fails every ordered comparison, so a clamp passes it through or catches it depending on how
// its test is written. The tests below feed it in to pin down which value comes out.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Keeps the binding the light class registers (other classes register theirs too).
class TestAnimation : public IAnimation
{
public:
    // Registrations of another kind are dropped, so the fields below still describe the light's
    // binding whatever order the classes register in. A second registration of kind 25 would
    // overwrite the first.
    void RegisterBinding(int32_t classID, int32_t kind, IAnimationBinding* b) override
    {
        if (kind != 25)
            return;
        registeredClass = classID;
        registeredKind = kind;
        binding = b;
    }
    int32_t registeredClass = 0;
    int32_t registeredKind = 0;
    IAnimationBinding* binding = nullptr;
};

// Fixture for the tests that need live lights. It owns the animation interface and the graphics
// device that it hands to global setters, so both must be withdrawn before the fixture is
// destroyed.
class LightTest : public TransformTest
{
protected:
    void SetUp() override
    {
        // Installed before the base SetUp because the binding is registered during set-up: the
        // binding test finds it in place without doing anything itself. Installed later, the
        // registration would miss this object.
        SetIAnimation(&animation);
        TransformTest::SetUp();
        // The halo expectations rest on this value: a range of 10 gives a halo of size 5, and the
        // halo colour is scaled by the gamma form of 0.5.
        SetLightHaloStrength(0.5f);
    }
    // Undoes SetUp and UseColorSpace in reverse. The globals point at members of this fixture, so
    // leaving them set would let the next test reach a destroyed device or animation. The
    // animation interface goes last, after the base class has taken its objects down.
    void TearDown() override
    {
        SetManagerByIndex(kPlayerSettings, nullptr);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        TransformTest::TearDown();
        SetIAnimation(nullptr);
    }
    // Makes the given colour space the active one for the rest of the test. Anything computed
    // earlier keeps its old colours until it is recomputed, so call this before Precalc or before
    // the read that should see it.
    void UseColorSpace(int space)
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        // The device is a recording one, so the sRGB capability is switched on by hand rather than
        // detected.
        GetGraphicsCaps().hasSRGBReadWrite = true;
        PlayerSettings* settings = NewObjectWithInstanceID<PlayerSettings>(kMemBaseObject);
        settings->m_ActiveColorSpace = space;
        SetManagerByIndex(kPlayerSettings, settings);
        // Checks that the space really took effect, so that a later colour mismatch is not blamed
        // on the conversion. A failed ASSERT in a helper leaves the helper, not the calling test.
        ASSERT_EQ(GetActiveColorSpace(), space);
    }

    // Builds a light in the order a loaded one goes through: defaults, fields, component added to
    // its object, then OnAfterLoad. With active or enabled false, the light has that state before
    // it joins the object, so it is not registered even for a moment.
    Light* MakeLight(const char* name, int type, bool active = true, bool enabled = true)
    {
        Transform* t = Make(name);
        Palvo::GameObject& go = t->GetGameObject();
        // Has to precede AddComponentInternal. Deactivating afterwards would test removal from the
        // manager instead of a light that was never added.
        if (!active)
            go.Deactivate(0);
        Light* light = NewObjectWithInstanceID<Light>(kMemBaseObject);
        light->ResetToDefaults();
        light->GetLightData().m_Type = type;
        if (!enabled)
            light->SetEnabled(false);
        go.AddComponentInternal(light);
        light->OnAfterLoad(0);
        return light;
    }

    // Copies the manager's list into a vector of pointers, head first, so that a test can compare
    // both membership and order with one equality.
    std::vector<Light*> ManagerOrder()
    {
        std::vector<Light*> out;
        for (Light& l : *GetLightManager())
            out.push_back(&l);
        return out;
    }

    // The graphics settings' class made it.
    static const std::vector<HaloRecord>& Halos() { return GetHaloManager()->GetHalos(); }

    TestAnimation animation;
    RecordingGfxDevice device{kRendererOpenGLES3};
};

// Compares channel by channel within eps. An eps of 0 demands exact equality, which the
// gamma-space check uses because nothing is converted there.
void ExpectColor(const ColorRGBAf& c, float r, float g, float b, float a, float eps = 1e-3f)
{
    EXPECT_NEAR(c.r, r, eps);
    EXPECT_NEAR(c.g, g, eps);
    EXPECT_NEAR(c.b, b, eps);
    EXPECT_NEAR(c.a, a, eps);
}
}

// The argument is the squared distance over the squared range. The curve is 1 / (1 + 25x), and
// past x = 0.64 it is also multiplied by a linear fade that reaches 0 at x = 1.
TEST(LightAttenuation, FalloffCurveAndHelpers)
{
    EXPECT_FLOAT_EQ(LightAttenuationFalloff(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(LightAttenuationFalloff(0.5f), 1.0f / 13.5f);
    // At 0.8 the base curve gives 1 / (1 + 20) = 1/21, and the fade gives (1 - 0.8) / (1 - 0.64) =
    // 5/9.
    EXPECT_NEAR(LightAttenuationFalloff(0.8f), (1.0f / 21.0f) * (5.0f / 9.0f), 1e-6f);
    EXPECT_NEAR(LightAttenuationFalloff(1.0f), 0.0f, 1e-6f);
    EXPECT_EQ(LightAttenuationFalloff(2.0f), 0.0f);
    // NaN must come out as NaN; it is not turned into 0 like a distance beyond the range.
    EXPECT_TRUE(std::isnan(LightAttenuationFalloff(kNaN)));

    // Squared distance 4 at range 2 is x = 1, giving 1 / (1 + 25) = 1/26. This helper leaves out
    // the fade, which would have made the result 0 at that point.
    EXPECT_FLOAT_EQ(LightAttenuationForDistanceSquared(4.0f, 2.0f), 1.0f / 26.0f);
    EXPECT_EQ(GetRenderModeImportanceBias(0), 0.0f);
    EXPECT_EQ(GetRenderModeImportanceBias(1), 1000.0f);
    EXPECT_EQ(GetRenderModeImportanceBias(2), -1000.0f);
}

TEST(SharedEngineRoutines, ColourToBytesClampsAndRounds)
{
    // 1.2 and -0.5 are clamped to 255 and 0. The other two show rounding rather than truncation:
    // 0.5 x 255 = 127.5 becomes 128, and 0.999 x 255 = 254.7 becomes 255.
    EXPECT_EQ(ColorRGBAfToColorRGBA32(ColorRGBAf(1.2f, -0.5f, 0.5f, 0.999f)), ColorRGBA32(255, 0, 128, 255));
}

TEST_F(LightTest, ConsistencyClampsAndCatchesNaN)
{
    // One row per rule: set spoils a single field of a default record, and check looks at that
    // field after CheckConsistency. The lambdas capture nothing, which is what lets them convert
    // to plain function pointers.
    struct Case
    {
        const char* what;
        void (*set)(SharedLightData&);
        bool (*check)(const SharedLightData&);
    };
    // Numbers outside a range go to the nearer bound, such as type 7 to 3 and type -1 to 0. NaN
    // goes to the lower bound for the angle, range and near plane, but to 0 for the bias.
    // Lightmapping is not a range: 1 and 2 are kept while 0, 3 and 8 all become 4. Shadow strength
    // has no clamp, so 5 stays.
    const Case cases[] = {
        {"spot angle 200", [](SharedLightData& d) { d.m_SpotAngle = 200; }, [](const SharedLightData& d) { return d.m_SpotAngle == 179; }},
        {"spot angle 0.5", [](SharedLightData& d) { d.m_SpotAngle = 0.5f; }, [](const SharedLightData& d) { return d.m_SpotAngle == 1; }},
        {"spot angle NaN", [](SharedLightData& d) { d.m_SpotAngle = kNaN; }, [](const SharedLightData& d) { return d.m_SpotAngle == 1; }},
        {"range -3", [](SharedLightData& d) { d.m_Range = -3; }, [](const SharedLightData& d) { return d.m_Range == 0; }},
        {"range NaN", [](SharedLightData& d) { d.m_Range = kNaN; }, [](const SharedLightData& d) { return d.m_Range == 0; }},
        {"cookie size NaN", [](SharedLightData& d) { d.m_CookieSize = kNaN; }, [](const SharedLightData& d) { return d.m_CookieSize == 0; }},
        {"lightmapping 3", [](SharedLightData& d) { d.m_Lightmapping = 3; }, [](const SharedLightData& d) { return d.m_Lightmapping == 4; }},
        {"lightmapping 8", [](SharedLightData& d) { d.m_Lightmapping = 8; }, [](const SharedLightData& d) { return d.m_Lightmapping == 4; }},
        {"lightmapping 0", [](SharedLightData& d) { d.m_Lightmapping = 0; }, [](const SharedLightData& d) { return d.m_Lightmapping == 4; }},
        {"lightmapping 1", [](SharedLightData& d) { d.m_Lightmapping = 1; }, [](const SharedLightData& d) { return d.m_Lightmapping == 1; }},
        {"lightmapping 2", [](SharedLightData& d) { d.m_Lightmapping = 2; }, [](const SharedLightData& d) { return d.m_Lightmapping == 2; }},
        {"type 7", [](SharedLightData& d) { d.m_Type = 7; }, [](const SharedLightData& d) { return d.m_Type == 3; }},
        {"type -1", [](SharedLightData& d) { d.m_Type = -1; }, [](const SharedLightData& d) { return d.m_Type == 0; }},
        {"near plane 0", [](SharedLightData& d) { d.m_Shadows.m_NearPlane = 0; }, [](const SharedLightData& d) { return d.m_Shadows.m_NearPlane == 0.1f; }},
        {"near plane NaN", [](SharedLightData& d) { d.m_Shadows.m_NearPlane = kNaN; }, [](const SharedLightData& d) { return d.m_Shadows.m_NearPlane == 0.1f; }},
        {"near plane 12", [](SharedLightData& d) { d.m_Shadows.m_NearPlane = 12; }, [](const SharedLightData& d) { return d.m_Shadows.m_NearPlane == 10; }},
        {"bias 12", [](SharedLightData& d) { d.m_Shadows.m_Bias = 12; }, [](const SharedLightData& d) { return d.m_Shadows.m_Bias == 10; }},
        {"bias NaN", [](SharedLightData& d) { d.m_Shadows.m_Bias = kNaN; }, [](const SharedLightData& d) { return d.m_Shadows.m_Bias == 0; }},
        {"normal bias -1", [](SharedLightData& d) { d.m_Shadows.m_NormalBias = -1; }, [](const SharedLightData& d) { return d.m_Shadows.m_NormalBias == 0; }},
        {"normal bias NaN", [](SharedLightData& d) { d.m_Shadows.m_NormalBias = kNaN; }, [](const SharedLightData& d) { return d.m_Shadows.m_NormalBias == 0; }},
        {"strength 5 kept", [](SharedLightData& d) { d.m_Shadows.m_Strength = 5; }, [](const SharedLightData& d) { return d.m_Shadows.m_Strength == 5; }},
    };
    for (const Case& c : cases)
    {
        // Each row gets a fresh record, so a value spoiled by one row cannot affect the next.
        // Records are reference counted and are given back with Release, not deleted.
        SharedLightData& d = *PALVO_NEW(SharedLightData, kMemDefault, kMemDefault);
        c.set(d);
        d.CheckConsistency();
        EXPECT_TRUE(c.check(d)) << c.what;
        d.Release();
    }

    // The derived spot values follow the clamped angle: half of 179 degrees.
    SharedLightData& d = *PALVO_NEW(SharedLightData, kMemDefault, kMemDefault);
    d.m_SpotAngle = 200;
    d.CheckConsistency();
    // Precalc derives from the fields as they stand, so it has to follow CheckConsistency. Run
    // first, it would work from an angle of 200 degrees.
    d.Precalc();
    const float h = 89.5f / 180.0f * 3.1415927f;
    EXPECT_NEAR(d.m_SpotCotangent, std::cos(h) / std::sin(h), 1e-5f);
    // The secant is about 114.6 here. So close to 90 degrees a tiny rounding error in the cosine
    // is magnified, hence a looser tolerance than for the cotangent, which is about 0.0087.
    EXPECT_NEAR(d.m_SpotSecant, 1.0f / std::cos(h), 1e-2f);
    d.Release();
}

// A spot light takes a square 2D texture, a point light a cube map and a directional light a 2D
// texture. A cookie that breaks the rule is cleared from the record.
TEST_F(LightTest, CookieRules)
{
    Texture2D* wide = NewObjectWithInstanceID<Texture2D>(kMemBaseObject);
    wide->InitTexture(128, 64, kTexFormatRGBA32, 0, 1, 1, nullptr);
    Texture2D* square = NewObjectWithInstanceID<Texture2D>(kMemBaseObject);
    square->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 1, nullptr);
    Cubemap* cube = NewObjectWithInstanceID<Cubemap>(kMemBaseObject);
    cube->InitTexture(16, 16, kTexFormatRGBA32, 0, 6, 1, nullptr);

    // errors is the number of error lines expected. A texture of the wrong kind is dropped
    // silently; only the 128 x 64 one on a spot light is reported.
    struct Case
    {
        int type;
        Texture* cookie;
        bool kept;
        size_t errors;
    };
    const Case cases[] = {
        {kLightSpot, wide, false, 1},   {kLightSpot, square, true, 0},  {kLightPoint, square, false, 0},
        {kLightPoint, cube, true, 0},   {kLightSpot, cube, false, 0},   {kLightDirectional, cube, false, 0},
        {kLightDirectional, square, true, 0},
    };
    for (const Case& c : cases)
    {
        // The log is shared by all rows, so it is emptied first to make the count below belong to
        // this row alone.
        LoggedLines().clear();
        SharedLightData& d = *PALVO_NEW(SharedLightData, kMemDefault, kMemDefault);
        d.m_Type = c.type;
        d.m_Cookie = c.cookie->GetInstanceID();
        // The record is not attached to a light here, so the owner is set by hand. The error line
        // must carry this ID, which ties the message to the owning object.
        d.m_OwnerInstanceID = 55;
        d.CheckConsistency();
        EXPECT_EQ(d.m_Cookie != 0, c.kept) << c.type << " " << c.cookie->GetDataWidth();
        const std::vector<std::string> errors = LoggedErrors();
        // Fatal on a mismatch, since errors[0] would read past the end if nothing had been logged.
        ASSERT_EQ(errors.size(), c.errors);
        if (c.errors != 0)
        {
            EXPECT_EQ(errors[0], "Spotlight cookies must be square (width and height must be equal)");
            EXPECT_EQ(LoggedLines().back().instanceID, 55);
        }
        d.Precalc();
        // The flag is derived by Precalc from the cookie that survived the check, so the two must
        // agree only once both steps have run.
        EXPECT_EQ(d.m_HasCookie, c.kept ? 1 : 0);
        d.Release();
    }
}

// Runs one record through Precalc three times, as a spot, a directional and an unsupported type,
// and reads the render record after each.
TEST_F(LightTest, FinalColourAndRenderRecord)
{
    SharedLightData& d = *PALVO_NEW(SharedLightData, kMemDefault, kMemDefault);
    d.m_Intensity = 2.0f;
    d.m_Type = kLightSpot;
    d.m_Range = 10.0f;
    d.m_LocalToWorld.SetTranslate(Vector3f(1, 2, 3));
    d.Precalc();
    // 2^2.2 in every colour channel, alpha times the intensity.
    ExpectColor(d.m_FinalColor, 4.595f, 4.595f, 4.595f, 2.0f);
    // A reference into d, not a copy, so each later Precalc shows through it.
    const LightRenderRecord& r = d.m_RenderRecord;
    EXPECT_EQ(r.type, 0);
    // Attenuation is 25 / range squared: 25 / 100 = 0.25 for a range of 10.
    EXPECT_FLOAT_EQ(r.attenuation, 0.25f);
    EXPECT_EQ(r.spotAngle, 30.0f);
    // The w component tells the two layouts apart: 1 for the place of a spot light, 0 further down
    // where a directional light stores an axis in the same field.
    EXPECT_EQ(r.position, Vector4f(1, 2, 3, 1));
    EXPECT_EQ(r.direction, Vector4f(0, 0, 1, 0));
    // Gamma space (no player settings): the plain product.
    ExpectColor(r.color, 2, 2, 2, 2, 0);

    d.m_Type = kLightDirectional;
    d.m_Intensity = 1.0f;
    d.m_Color = ColorRGBAf(0.5f, 0.5f, 2.0f, 1.0f);
    // Precalc reads the active colour space, so it has to be switched before the next call.
    UseColorSpace(1);
    d.Precalc();
    EXPECT_EQ(r.attenuation, 0.0f);
    EXPECT_EQ(r.spotAngle, -1.0f);
    // A directional light has no place, so position carries its +z axis and direction its +x axis,
    // both with w = 0. The translation set earlier has no effect on either.
    EXPECT_EQ(r.position, Vector4f(0, 0, 1, 0));
    EXPECT_EQ(r.direction, Vector4f(1, 0, 0, 0));
    // Up to 1 the sRGB curve applies: 0.5 gives 0.214, where a plain power of 2.2 would give 0.218
    // and fail. Above 1 the power is used, so 2 gives 4.595. Alpha is not converted.
    ExpectColor(r.color, 0.214f, 0.214f, 4.595f, 1.0f);

    // Type 7 logs and still gets colour and range; position keeps its old value.
    LoggedLines().clear();
    d.m_Type = 7;
    d.m_Range = 3.0f;
    // CheckConsistency is left out on purpose here: it would turn type 7 into 3, and Precalc would
    // not meet an unsupported type.
    d.Precalc();
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Unsupported light type"});
    EXPECT_EQ(r.type, 7);
    EXPECT_EQ(r.range, 3.0f);
    EXPECT_EQ(r.position, Vector4f(0, 0, 1, 0));
    d.Release();
}

TEST_F(LightTest, ShadowResolutionFollowsTheQualityLevelOnlyForMinusOne)
{
    QualitySettings* quality = NewObjectWithInstanceID<QualitySettings>(kMemBaseObject);
    quality->ResetToDefaults();
    SetManagerByIndex(kQualitySettings, quality);
    // The setting is changed on the current level, the one a light with no resolution of its own
    // falls back to.
    quality->m_QualitySettings[static_cast<size_t>(quality->GetCurrentIndex())].shadowResolution = 3;
    SharedLightData& d = *PALVO_NEW(SharedLightData, kMemDefault, kMemDefault);
    // A new record holds -1, so the quality level's 3 is returned. The 1 set next is a resolution
    // of the light's own and wins.
    EXPECT_EQ(d.GetShadowResolution(), 3);
    d.m_Shadows.m_Resolution = 1;
    EXPECT_EQ(d.GetShadowResolution(), 1);
    d.Release();
    SetManagerByIndex(kQualitySettings, nullptr);
}

TEST_F(LightTest, ARecordHeldByAJobOutlivesItsLight)
{
    Light* light = MakeLight("L", kLightSpot);
    light->SetIntensity(3.0f);
    // Acquiring adds a reference for the caller, making two. Destroying the light gives up its
    // own, so the record lives on until the Release below.
    SharedLightData* held = light->AcquireLightData();
    DestroyObjectImmediate(light);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(held->m_Intensity, 3.0f);
    EXPECT_EQ(held->m_RenderRecord.type, kLightSpot);
    held->Release();
    EXPECT_TRUE(GetLightManager()->IsEmpty());
}

TEST_F(LightTest, ANewPropertySheetIsEmptyAndCanBeFilled)
{
    ShaderPropertySheet* sheet = PALVO_NEW(ShaderPropertySheet, kMemMaterial, kMemMaterial);
    EXPECT_EQ(sheet->GetPropertyCount(), 0);
    EXPECT_EQ(sheet->GetRefCount(), 1);
    // The two properties have different names, 1 and 2, and the sheet counts each of them once
    // whatever its type.
    sheet->SetFloat(1, 2.0f);
    sheet->SetVector(2, Vector4f(1, 2, 3, 4));
    EXPECT_EQ(sheet->GetPropertyCount(), 2);
    sheet->Release();
}

// Records are copied on write. A setter that finds its record shared moves the light to a private
// copy, so a job can keep reading the old one without a lock.
TEST_F(LightTest, AWriteWhileAJobHoldsTheRecordLeavesItUnchanged)
{
    Light* light = MakeLight("L", kLightPoint);
    SharedLightData* held = light->AcquireLightData();
    EXPECT_EQ(held->GetRefCount(), 2);
    light->SetIntensity(9.0f);
    // The light has moved to a new record and dropped its reference to the old one, whose count
    // therefore falls from 2 to 1. The caller must still release it.
    EXPECT_NE(&light->GetLightData(), held);
    EXPECT_EQ(held->m_Intensity, 1.0f);
    EXPECT_EQ(held->GetRefCount(), 1);
    // Intensity is clamped to 0 to 8, so 9 is stored as 8 and, further down, -1 as 0.
    EXPECT_EQ(light->GetIntensity(), 8.0f);
    EXPECT_EQ(light->GetLightData().GetRefCount(), 1);
    held->Release();

    light->SetIntensity(-1.0f);
    EXPECT_EQ(light->GetIntensity(), 0.0f);
}

// New lights join at the tail, and both disabling a light and deactivating its game object take it
// out of the list.
TEST_F(LightTest, ManagerListOrder)
{
    Light* a = MakeLight("A", kLightPoint);
    Light* b = MakeLight("B", kLightPoint);
    Light* c = MakeLight("C", kLightPoint);
    EXPECT_EQ(ManagerOrder(), (std::vector<Light*>{a, b, c}));
    // Adding a listed light again moves it to the tail instead of listing it twice.
    GetLightManager()->AddLight(*a);
    EXPECT_EQ(ManagerOrder(), (std::vector<Light*>{b, c, a})) << "added twice: once, at the tail";
    b->SetEnabled(false);
    EXPECT_EQ(ManagerOrder(), (std::vector<Light*>{c, a}));
    GetLightManager()->RemoveLight(*b);
    EXPECT_EQ(ManagerOrder(), (std::vector<Light*>{c, a})) << "removing a light in no list changes nothing";
    c->GetGameObject().Deactivate(0);
    a->SetEnabled(false);
    EXPECT_TRUE(GetLightManager()->IsEmpty());
    EXPECT_TRUE(ManagerOrder().empty());

    Light* off = MakeLight("Off", kLightPoint, false);
    EXPECT_FALSE(off->IsInLightManager());
    // Activating the object registers a light that was created on an inactive one, with no call on
    // the light itself.
    off->GetGameObject().Activate();
    EXPECT_EQ(ManagerOrder(), (std::vector<Light*>{off}));
}

TEST_F(LightTest, TransformChangesReachTheRecordOnlyWhileRegistered)
{
    Light* light = MakeLight("L", kLightPoint);
    Transform& t = *static_cast<Transform*>(light->GetGameObject().FindTransform());
    // Nothing is called on the light: the move alone has to refresh its derived position.
    t.SetWorldPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(light->GetLightData().m_RenderRecord.position, Vector4f(4, 5, 6, 1));
    light->SetEnabled(false);
    t.SetWorldPosition(Vector3f(7, 0, 0));
    // A disabled light keeps its last position. The move to x = 7 is not picked up while it is out
    // of the manager.
    EXPECT_EQ(light->GetLightData().m_RenderRecord.position, Vector4f(4, 5, 6, 1));
}

TEST_F(LightTest, HaloEntryOnlyWhileEnabledAndActive)
{
    // This light sits on an active object but is disabled, and the next one is the other way
    // round. Either condition alone must keep the halo away.
    Light* off = MakeLight("Off", kLightPoint, true, false);
    off->GetLightData().m_DrawHalo = 1;
    // Writing through GetLightData skips the setters, so the change has to be announced before the
    // light would look at its halo again.
    off->OnLightChanged();
    Light* inactive = MakeLight("Inactive", kLightPoint, false);
    inactive->GetLightData().m_DrawHalo = 1;
    inactive->OnLightChanged();
    EXPECT_TRUE(Halos().empty());
    // The empty handles differ: 0 means no halo, while -1 means no flare.
    EXPECT_EQ(off->GetHaloHandle(), 0);
    EXPECT_EQ(off->GetFlareHandle(), -1);

    Light* on = MakeLight("On", kLightPoint);
    on->GetGameObject().SetLayer(3);
    on->GetLightData().m_DrawHalo = 1;
    // SetColor also brings the halo up to date, so the layer and m_DrawHalo are set first and take
    // effect with this call.
    on->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    ASSERT_EQ(Halos().size(), 1u);
    EXPECT_EQ(on->GetHaloHandle(), 1);
    EXPECT_EQ(Halos()[0].handle, 1);
    // colour x intensity x LinearToGammaSpace(0.5) = 0.7354: (188, 94, 47, 188); size 0.5 x 10.
    EXPECT_EQ(Halos()[0].color, ColorRGBA32(188, 94, 47, 188));
    EXPECT_FLOAT_EQ(Halos()[0].size, 5.0f);
    // The halo's mask is the single bit of the object's layer: 1 << 3 = 8.
    EXPECT_EQ(Halos()[0].layerMask, 8u);
    on->SetEnabled(false);
    EXPECT_TRUE(Halos().empty());
    EXPECT_EQ(on->GetHaloHandle(), 0);
}

namespace
{
// A spot light with colour (1, 0.5, 0.25, 1), intensity 2, shadows of type 1, a halo, render
// mode 1 and layer mask 0x20.
Light* ConfigureSpot(Light* light)
{
    // Plain field writes; nothing derived is recomputed. That is enough for the byte test, which
    // looks at stored fields.
    SharedLightData& d = light->GetLightData();
    d.m_Type = kLightSpot;
    d.m_Color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    d.m_Intensity = 2.0f;
    d.m_Shadows.m_Type = 1;
    d.m_DrawHalo = 1;
    d.m_RenderMode = 1;
    d.m_CullingMask = 0x20;
    return light;
}

// The exact stream of the light set up by ConfigureSpot, so reordering, adding or resizing a
// stored field breaks the comparison. Four-byte values are stored low byte first, and single-byte
// fields are padded to the next multiple of four. A reference takes twelve bytes: a 4-byte file ID
// and an 8-byte path ID.
const Bytes kSpotBytes = {
    0x01, 0, 0, 0,                                                    // m_Enabled, aligned
    0, 0, 0, 0,                                                       // m_Type 0
    0, 0, 0x80, 0x3F, 0, 0, 0, 0x3F, 0, 0, 0x80, 0x3E, 0, 0, 0x80, 0x3F,  // m_Color
    0, 0, 0, 0x40,                                                    // m_Intensity 2
    0, 0, 0x20, 0x41,                                                 // m_Range 10
    0, 0, 0xF0, 0x41,                                                 // m_SpotAngle 30
    0, 0, 0x20, 0x41,                                                 // m_CookieSize 10
    1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x80, 0x3F,             // shadows: type, resolution, strength
    0xCD, 0xCC, 0x4C, 0x3D, 0xCD, 0xCC, 0xCC, 0x3E, 0xCD, 0xCC, 0x4C, 0x3E,  // bias 0.05, normal bias 0.4, near 0.2
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                               // m_Cookie
    1, 0, 0, 0,                                                       // m_DrawHalo, m_ActuallyLightmapped, padding
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                               // m_Flare
    1, 0, 0, 0,                                                       // m_RenderMode
    0x20, 0, 0, 0,                                                    // m_CullingMask
    4, 0, 0, 0,                                                       // m_Lightmapping
    0, 0, 0x80, 0x3F,                                                 // m_BounceIntensity
};
}

TEST_F(LightTest, SpotLightStreamedBytes)
{
    Light* light = ConfigureSpot(MakeLight("Spot", kLightSpot));
    // The flag leaves out the link to the game object, so the stream starts at m_Enabled and does
    // not depend on IDs that vary between runs.
    EXPECT_EQ(WriteObjectStream(*light, kTransferNoGameObjectLinks), kSpotBytes);

    // Starts as a point light so that the type read from the stream is a visible change. Holding
    // its record makes the read take the copy-on-write path.
    Light* read = MakeLight("Read", kLightPoint);
    SharedLightData* held = read->AcquireLightData();
    ReadObjectStream<StreamedReadTransfer>(*read, kSpotBytes, kTransferNoGameObjectLinks);
    EXPECT_EQ(held->m_Type, kLightPoint) << "a held record is never written";
    held->Release();
    const SharedLightData& d = read->GetLightData();
    EXPECT_EQ(d.m_Type, kLightSpot);
    EXPECT_EQ(d.m_Color, ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(d.m_Shadows.m_Bias, 0.05f);
    EXPECT_EQ(d.m_CullingMask, 0x20u);
    EXPECT_EQ(d.m_RenderMode, 1);
    EXPECT_EQ(d.m_DrawHalo, 1);
}

TEST_F(LightTest, TypeTree)
{
    Light* light = MakeLight("Spot", kLightSpot);
    TypeTree tree;
    // Uses the same transfer flag as the byte test, so this tree describes the same fields in the
    // same order as those bytes.
    GenerateTypeTree(*light, tree, kTransferNoGameObjectLinks);
    typedef std::tuple<int, std::string, std::string, uint32_t> N;
    std::vector<N> nodes;
    for (const TypeTreeNode& node : tree.Nodes())
        nodes.emplace_back(node.level, node.type, node.name, node.metaFlags);
    // The nodes in depth-first order, with the level giving the nesting. The whole vector is
    // compared, so an extra, missing or moved field fails too.
    const std::vector<N> expected = {
        {0, "Light", "Base", 0x8000},  // a child is aligned
        {1, "UInt8", "m_Enabled", 0x4101},
        {1, "int", "m_Type", 0x800},
        {1, "ColorRGBA", "m_Color", 0x200800},
        {2, "float", "r", 0x200800},
        {2, "float", "g", 0x200800},
        {2, "float", "b", 0x200800},
        {2, "float", "a", 0x200800},
        {1, "float", "m_Intensity", 0},
        {1, "float", "m_Range", 0x800},
        {1, "float", "m_SpotAngle", 0x800},
        {1, "float", "m_CookieSize", 0},
        {1, "ShadowSettings", "m_Shadows", 0},
        {2, "int", "m_Type", 0x800},
        {2, "int", "m_Resolution", 0},
        {2, "float", "m_Strength", 0},
        {2, "float", "m_Bias", 0},
        {2, "float", "m_NormalBias", 0},
        {2, "float", "m_NearPlane", 0},
        {1, "PPtr<Texture>", "m_Cookie", 0},
        {2, "int", "m_FileID", 1},
        {2, "SInt64", "m_PathID", 1},
        {1, "bool", "m_DrawHalo", 0x800},
        {1, "bool", "m_ActuallyLightmapped", 0x800001 | 0x4000},
        {1, "PPtr<Flare>", "m_Flare", 0},
        {2, "int", "m_FileID", 1},
        {2, "SInt64", "m_PathID", 1},
        {1, "int", "m_RenderMode", 0},
        {1, "BitField", "m_CullingMask", 0},
        {2, "unsigned int", "m_Bits", 0x400001},
        {1, "int", "m_Lightmapping", 0},
        {1, "float", "m_BounceIntensity", 0},
    };
    EXPECT_EQ(nodes, expected);
    // The versions decide which conversions run on older data. Raising either one needs a matching
    // case in the conversion tests below, which store 2, 3 and 5 for the light and 1 for the mask.
    EXPECT_EQ(tree.Nodes()[0].version, 6);
    for (const TypeTreeNode& node : tree.Nodes())
    {
        if (node.name == "m_CullingMask")
        {
            EXPECT_EQ(node.version, 2);
        }
    }
}

namespace
{
// Reads bytes laid out as the stored tree says rather than as the class is laid out today. Fields
// are matched by name and conversions chosen by the stored version, starting from the tree's root
// node.
void ReadLightChecked(Light& light, const TypeTree& stored, const Bytes& bytes)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    CheckedReadTransfer transfer(kTransferNoGameObjectLinks);
    transfer.GetCache().InitRead(source, 0, bytes.size());
    ReadObjectChecked(light, transfer, TypeTreeCursor{&stored, 0}, 0, bytes.size(), 0);
}
}

TEST_F(LightTest, OlderStoredFormsAreConverted)
{
    // Version 2: the cookie size is twice the spot angle, whatever is stored.
    Light* v2 = MakeLight("V2", kLightSpot);
    ReadLightChecked(*v2,
                     MakeStoredTree({{0, "Light", "Base", 8, 0, false, 2},
                                     {1, "float", "m_SpotAngle", 4},
                                     {1, "float", "m_CookieSize", 4}}),
                     {0, 0, 0x20, 0x42, 0, 0, 0xC6, 0x42});  // 40, 99
    // The stored angle is 40, so the cookie size becomes 2 x 40 = 80 and the stored 99 is ignored.
    EXPECT_EQ(v2->GetLightData().m_SpotAngle, 40.0f);
    EXPECT_EQ(v2->GetLightData().m_CookieSize, 80.0f);

    // Version 3 keeps its stored cookie size.
    Light* v3 = MakeLight("V3", kLightSpot);
    // The same fields and bytes as above; only the version in the root differs, so the version
    // alone must decide whether 99 is kept.
    ReadLightChecked(*v3,
                     MakeStoredTree({{0, "Light", "Base", 8, 0, false, 3},
                                     {1, "float", "m_SpotAngle", 4},
                                     {1, "float", "m_CookieSize", 4}}),
                     {0, 0, 0x20, 0x42, 0, 0, 0xC6, 0x42});
    EXPECT_EQ(v3->GetLightData().m_CookieSize, 99.0f);

    // The former name of the bounce intensity, and a first-form layer mask holding layer 5.
    Light* old = MakeLight("Old", kLightPoint);
    ReadLightChecked(*old,
                     MakeStoredTree({{0, "Light", "Base", 8, 0, false, 6},
                                     {1, "BitField", "m_CullingMask", 4, 0, false, 1},
                                     {2, "unsigned int", "m_Bits", 4},
                                     {1, "float", "m_IndirectIntensity", 4}}),
                     {0x20, 0, 0, 0, 0, 0, 0x40, 0x40});  // 0x20, 3
    // The first form of the mask covers the low 16 layers, so the upper 16 bits are filled in as
    // set: 0x20 | 0xFFFF0000 = 0xFFFF0020.
    EXPECT_EQ(old->GetLightData().m_CullingMask, 0xFFFF0020u);
    EXPECT_EQ(old->GetBounceIntensity(), 3.0f);

    Light* current = MakeLight("Current", kLightPoint);
    ReadLightChecked(*current,
                     MakeStoredTree({{0, "Light", "Base", 4, 0, false, 6},
                                     {1, "BitField", "m_CullingMask", 4, 0, false, 2},
                                     {2, "unsigned int", "m_Bits", 4}}),
                     {0x20, 0, 0, 0});
    // With mask version 2 the same bits are taken as they are, and the upper half stays clear.
    EXPECT_EQ(current->GetLightData().m_CullingMask, 0x20u);
}

TEST_F(LightTest, Version5IntensityIsDoubledAndFollowsTheColourSpace)
{
    // One tree serves all four reads; just the bytes and the active colour space change.
    const TypeTree v5 = MakeStoredTree({{0, "Light", "Base", 4, 0, false, 5}, {1, "float", "m_Intensity", 4}});
    const Bytes quarter = {0, 0, 0x80, 0x3E};
    const Bytes half = {0, 0, 0, 0x3F};

    Light* gamma = MakeLight("Gamma", kLightPoint);
    // With no player settings the space is gamma, so the value is simply doubled: 0.25 becomes
    // 0.5. This part has to run before UseColorSpace below.
    ReadLightChecked(*gamma, v5, quarter);
    EXPECT_EQ(gamma->GetIntensity(), 0.5f);
    ReadLightChecked(*gamma, v5, half);
    EXPECT_EQ(gamma->GetIntensity(), 1.0f);

    UseColorSpace(1);
    Light* linear = MakeLight("Linear", kLightPoint);
    ReadLightChecked(*linear, v5, quarter);
    // In linear space the doubled value is also converted to gamma: 2 x 0.25 = 0.5, which becomes
    // 0.7354. A stored 0.5 doubles to 1, and 1 maps to itself.
    EXPECT_NEAR(linear->GetIntensity(), 0.7354f, 1e-4f);
    ReadLightChecked(*linear, v5, half);
    EXPECT_EQ(linear->GetIntensity(), 1.0f);
}

namespace
{
// Goes from an attribute name to a bound property in two steps: parsing stores the name's hash,
// binding attaches it to the light. The result of parsing is not checked, so a name the binding
// does not know can be passed through as well.
BoundProperty Bind(const IAnimationBinding& binding, Light* light, const char* attribute, int32_t* kind = nullptr)
{
    GenericBinding generic;
    binding.ParseAttribute(attribute, false, generic);
    BoundProperty bound;
    bound.targetObject = light;
    const int32_t k = binding.BindProperty(*light, generic, bound);
    if (kind != nullptr)
        *kind = k;
    return bound;
}
}

TEST_F(LightTest, BindingIsRegisteredAndParsesTheTwelveNames)
{
    // Fatal, because the binding is dereferenced below. It was registered during SetUp, not by
    // this test.
    ASSERT_NE(animation.binding, nullptr);
    EXPECT_EQ(animation.registeredClass, 108);
    EXPECT_EQ(animation.registeredKind, 25);
    const IAnimationBinding& binding = *animation.binding;

    GenericBinding generic;
    EXPECT_TRUE(binding.ParseAttribute("m_Range", false, generic));
    EXPECT_EQ(generic.attribute, HashAnimationAttribute("m_Range"));
    // CRC-32 of "a" is 0xE8B7BE43: the table's hash is the common one.
    EXPECT_EQ(HashAnimationAttribute("a"), 0xE8B7BE43u);

    struct Case
    {
        const char* name;
        bool parsed;
        int32_t kind;
    };
    // The one boolean, m_DrawHalo, binds as 100001 and the float fields as 100002. The near plane
    // and the type are real light fields but cannot be animated, so they are neither parsed nor
    // bound.
    const Case cases[] = {
        {"m_Color.r", true, 100002},          {"m_Color.a", true, 100002},     {"m_CookieSize", true, 100002},
        {"m_DrawHalo", true, 100001},         {"m_Intensity", true, 100002},   {"m_Range", true, 100002},
        {"m_Shadows.m_Strength", true, 100002}, {"m_Shadows.m_Bias", true, 100002}, {"m_Shadows.m_NormalBias", true, 100002},
        {"m_SpotAngle", true, 100002},        {"m_Shadows.m_NearPlane", false, -1}, {"m_Type", false, -1},
    };
    Light* light = MakeLight("L", kLightSpot);
    for (const Case& c : cases)
    {
        GenericBinding g;
        EXPECT_EQ(binding.ParseAttribute(c.name, true, g), c.parsed) << c.name;
        EXPECT_EQ(g.attribute, HashAnimationAttribute(c.name)) << "stored even when not recognised";
        BoundProperty bound;
        EXPECT_EQ(binding.BindProperty(*light, g, bound), c.kind) << c.name;
        // The bound property carries the hash even when the name was not recognised and the kind
        // is -1.
        EXPECT_EQ(bound.GetCustomData(), g.attribute);
        // Set on the same parsed binding, so the refusal below is due to this flag alone. It comes
        // before the hash is stored, which leaves the custom data at 0.
        g.isPPtrCurve = 1;
        BoundProperty refused;
        EXPECT_EQ(binding.BindProperty(*light, g, refused), -1) << "an object-reference curve never binds";
        EXPECT_EQ(refused.GetCustomData(), 0u);
    }
    // Reading through a property that did not bind gives 0 and not the light's type.
    EXPECT_EQ(binding.GetFloat(Bind(binding, light, "m_Type")), 0.0f);
}

TEST_F(LightTest, AnimatedWritesTakeTheLightsRules)
{
    const IAnimationBinding& binding = *animation.binding;
    Light* light = MakeLight("L", kLightSpot);
    // Bound once and used for every write below: the property names the light and the field, not a
    // record or a value.
    const BoundProperty range = Bind(binding, light, "m_Range");
    struct RangeCase
    {
        float value;
        float stored;
        float attenuation;
    };
    for (const RangeCase& c : {RangeCase{-3.0f, 0.0f, 0.0f}, RangeCase{kNaN, 0.0f, 0.0f}, RangeCase{5.0f, 5.0f, 1.0f}})
    {
        binding.SetFloat(range, c.value);
        EXPECT_EQ(light->GetLightData().m_Range, c.stored);
        // Attenuation is 25 / range squared, which has no useful value at range 0. For a range of
        // 5 it is 25 / 25 = 1.
        if (c.stored > 0.0f)
        {
            EXPECT_FLOAT_EQ(light->GetLightData().m_RenderRecord.attenuation, c.attenuation) << "derived data recomputed";
        }
    }
    EXPECT_EQ(binding.GetFloat(range), 5.0f);

    // Bias is stored unclamped until the next consistency check.
    binding.SetFloat(Bind(binding, light, "m_Shadows.m_Bias"), 20.0f);
    EXPECT_EQ(light->GetLightData().m_Shadows.m_Bias, 20.0f);
    // Writing the angle runs the full consistency check: 250 becomes 179, and the bias of 20 left
    // over from the previous write is brought down to 10.
    binding.SetFloat(Bind(binding, light, "m_SpotAngle"), 250.0f);
    EXPECT_EQ(light->GetLightData().m_SpotAngle, 179.0f);
    EXPECT_EQ(light->GetLightData().m_Shadows.m_Bias, 10.0f);
    const float h = 89.5f / 180.0f * 3.1415927f;
    EXPECT_NEAR(light->GetLightData().m_SpotCotangent, std::cos(h) / std::sin(h), 1e-5f);

    binding.SetFloat(Bind(binding, light, "m_Intensity"), 12.0f);
    EXPECT_EQ(light->GetIntensity(), 8.0f);
    // One channel is written and the other three keep their default of 1.
    binding.SetFloat(Bind(binding, light, "m_Color.g"), 0.25f);
    EXPECT_EQ(light->GetLightData().m_Color, ColorRGBAf(1.0f, 0.25f, 1.0f, 1.0f));
    binding.SetFloat(Bind(binding, light, "m_CookieSize"), -2.0f);
    EXPECT_EQ(light->GetLightData().m_CookieSize, 0.0f);

    // A held record is left alone by animated writes too.
    SharedLightData* held = light->AcquireLightData();
    const BoundProperty halo = Bind(binding, light, "m_DrawHalo");
    // Any value other than 0 counts as true for a boolean field, so 0.5 is read back as 1.
    binding.SetFloat(halo, 0.5f);
    EXPECT_EQ(held->m_DrawHalo, 0);
    held->Release();
    EXPECT_EQ(binding.GetFloat(halo), 1.0f);
    // The animated write also updates the halo list at once, with no separate call to
    // OnLightChanged.
    EXPECT_EQ(Halos().size(), 1u);
    EXPECT_EQ(light->GetHaloHandle(), 1);
    binding.SetFloat(halo, 0.0f);
    EXPECT_EQ(binding.GetFloat(halo), 0.0f);
    EXPECT_TRUE(Halos().empty());
    EXPECT_EQ(light->GetHaloHandle(), 0);
}

TEST_F(LightTest, DestroyingTheManagerLeavesListedLightsUnlinked)
{
    Light* a = MakeLight("A", kLightPoint);
    Light* b = MakeLight("B", kLightPoint);
    // Destroying the manager must unlink the lights still in its list. Otherwise they would hold
    // links into freed memory and still claim to be registered.
    LightManager::Destroy();
    EXPECT_EQ(GetLightManager(), nullptr);
    EXPECT_FALSE(a->IsInLightManager());
    EXPECT_FALSE(b->IsInLightManager());
    // With no manager in place, disabling a light has to cope with there being nothing to leave.
    b->SetEnabled(false);
    LightManager::Create();
    // A new manager does not collect existing lights. This one is still enabled, so it is switched
    // off and on again to make it register, while b stays disabled and out of the list.
    a->SetEnabled(false);
    a->SetEnabled(true);
    EXPECT_EQ(ManagerOrder(), std::vector<Light*>{a});
}

TEST_F(LightTest, ALightFreedWithoutUnregisteringLeavesTheList)
{
    Light* a = MakeLight("A", kLightPoint);
    Light* b = MakeLight("B", kLightPoint);
    // Frees the light without disabling it first, so the list link has to detach itself during
    // destruction. Walking the list would otherwise step through freed memory.
    DestroyObjectLowLevel(a);
    EXPECT_EQ(ManagerOrder(), std::vector<Light*>{b});
}

namespace
{
// Maps one instance ID to another and keeps every other.
class SwapOneID : public GenerateIDFunctor
{
public:
    SwapOneID(int32_t from, int32_t to) : m_From(from), m_To(to) {}
    int32_t GenerateInstanceID(int32_t id, uint32_t) override
    {
        // Recorded before mapping, so seen holds the original IDs in the order in which the object
        // reported them.
        seen.push_back(id);
        return id == m_From ? m_To : id;
    }
    std::vector<int32_t> seen;

private:
    int32_t m_From, m_To;
};
}

TEST_F(LightTest, RemappedReferencesGoToAPrivateRecord)
{
    Light* light = MakeLight("L", kLightSpot);
    light->GetLightData().m_Cookie = 77;
    light->GetLightData().m_Flare = 78;
    SharedLightData* held = light->AcquireLightData();
    SwapOneID functor(77, 88);
    // With false as its second argument the transfer asks the functor about each ID but does not
    // store the answers, so even a shared record can stay in place.
    RemapTransfer collect(0, false, &functor);
    light->TransferRemap(collect);
    EXPECT_EQ(&light->GetLightData(), held) << "collecting writes nothing";
    // Comparing just the last two entries keeps the test independent of any IDs reported before
    // the cookie.
    EXPECT_EQ(std::vector<int32_t>(functor.seen.end() - 2, functor.seen.end()), (std::vector<int32_t>{77, 78})) << "cookie, then flare";

    // With true the answers are written back. The record is still held, so the light must first
    // move to its own copy: the held one keeps 77 while the light's gets 88.
    RemapTransfer remap(0, true, &functor);
    light->TransferRemap(remap);
    EXPECT_EQ(held->m_Cookie, 77);
    EXPECT_NE(&light->GetLightData(), held);
    EXPECT_EQ(light->GetLightData().m_Cookie, 88);
    // The functor returns 78 unchanged, so the flare must survive both the copy and the remap.
    EXPECT_EQ(light->GetLightData().m_Flare, 78);
    held->Release();
}
