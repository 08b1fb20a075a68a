// What a render loop reads per renderer: probe lighting, reflection probes, lightmap keywords,
// textures and decode values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RendererLightingInputs.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Tests/Lighting/LightProbeTestSupport.h"
#include "Tests/Transform/TransformTestSupport.h"

namespace
{
// The smallest renderer that the lighting functions accept: it draws nothing, and just its
// lightmap indices, probe usages and anchor matter.
class InputsRenderer : public BaseRenderer
{
public:
    InputsRenderer(uint16_t lightmap, uint16_t dynamic, int32_t probeMode) : BaseRenderer(kRendererKindMesh)
    {
        SetLightmapIndices(lightmap, dynamic);
        // The first usage is for light probes and varies by test. The second is for reflection
        // probes and starts at 1, which asks the probe manager.
        SetProbeUsages(probeMode, 1);
    }
    void UpdateTransformInfo() override {}
    void Render(int, const VertexChannelBindings&) override {}
    int32_t GetLayer() const override { return 0; }
    // Writes the anchor ID without checking it, so a test can also name an object that does not
    // exist.
    void Anchor(int32_t id) { m_ProbeAnchorID = id; }
};

class RendererLightingInputsTest : public TransformTest
{
protected:
    // The settings go into the global manager slot because functions such as
    // `GetRendererLightProbe` are not handed any settings. The slot is emptied again before the
    // base class is torn down.
    void SetUp() override
    {
        TransformTest::SetUp();
        settings = NewObjectWithInstanceID<LightmapSettings>(kMemBaseObject);
        settings->ResetToDefaults();
        SetManagerByIndex(kLightmapSettings, settings);
    }
    void TearDown() override
    {
        SetManagerByIndex(kLightmapSettings, nullptr);
        TransformTest::TearDown();
    }
    void UseFourProbes() { settings->SetLightProbes(MakeCornerProbes()); }
    bool On(const ShaderKeywordSet& k, const char* name) { return k.IsEnabled(GetShaderKeywordIndex(name)); }

    LightmapSettings* settings = nullptr;
};
}

TEST_F(RendererLightingInputsTest, WhoUsesLightProbes)
{
    // `allow1` decides for mode 1 and `allow2` for mode 2, and mode 0 never uses probes. The
    // indices 0xFFFE and 0xFFFF both count as no lightmap, while a real index of either kind, such
    // as 3 or 5, rules probes out whatever the mode.
    struct Case
    {
        uint16_t lightmap, dynamic;
        int32_t mode;
        bool allow1, allow2, expected;
    };
    const Case cases[] = {
        {3, 0xFFFF, 1, true, true, false},       // lightmapped: never
        {0xFFFE, 0xFFFF, 1, true, true, true},
        {0xFFFF, 0xFFFE, 1, true, false, true},  // 0xFFFE is no realtime lightmap either
        {0xFFFF, 5, 1, true, true, false},
        {0xFFFF, 0xFFFF, 1, false, true, false},  // interpolation not allowed
        {0xFFFF, 0xFFFF, 2, false, true, true},
        {0xFFFF, 0xFFFF, 2, true, false, false},
        {0xFFFF, 0xFFFF, 0, true, true, false},
    };
    for (const Case& c : cases)
    {
        InputsRenderer r(c.lightmap, c.dynamic, c.mode);
        EXPECT_EQ(RendererUsesLightProbes(r, c.allow1, c.allow2), c.expected)
            << c.lightmap << " " << c.dynamic << " mode " << c.mode << " " << c.allow1 << c.allow2;
    }
}

TEST_F(RendererLightingInputsTest, ProbeLightingAtTheAnchorOrTheBoundsCentre)
{
    UseFourProbes();
    // The centre (0.25, 0.25, 0.25) lies equally far inside all four corner probes, so each has a
    // weight of 1/4.
    const AABB bounds(Vector3f(0.25f, 0.25f, 0.25f), Vector3f(1, 1, 1));
    SphericalHarmonicsL2 out;

    // An anchor that does not resolve: the bounds' centre, (1 + 2 + 3 + 4) / 4.
    InputsRenderer r(0xFFFF, 0xFFFF, 1);
    r.Anchor(987654);
    ASSERT_TRUE(GetRendererLightProbe(r, bounds, out));
    EXPECT_NEAR(out.sh[0], 2.5f, 1e-5f);
    EXPECT_EQ(r.GetLightProbeCellHint(), 0);

    // At the anchor's position: probe 2 alone.
    Transform* anchor = Make("Anchor");
    // This is the corner where probe 2 sits, so its value 3 arrives unmixed. The bounds are the
    // same as before, which shows that an anchor that resolves takes precedence over them.
    anchor->SetWorldPosition(Vector3f(0, 1, 0));
    r.Anchor(anchor->GetInstanceID());
    ASSERT_TRUE(GetRendererLightProbe(r, bounds, out));
    EXPECT_NEAR(out.sh[0], 3.0f, 1e-5f);

    // Mode 2: the probe the renderer names.
    InputsRenderer single(0xFFFF, 0xFFFF, 2);
    // In mode 2 the cell hint holds the index of a probe instead of a cell. Probe 3 has the value
    // 4 and is copied without interpolation, so the check is exact.
    single.GetLightProbeCellHint() = 3;
    ASSERT_TRUE(GetRendererLightProbe(single, bounds, out));
    EXPECT_EQ(out.sh[0], 4.0f);

    // Mode 0: false and the output as it was; GetRendererSH then takes the default.
    InputsRenderer off(0xFFFF, 0xFFFF, 0);
    // The 42 is a marker: a refused lookup must leave the output alone, so a caller can fill in
    // its default first.
    out.sh[0] = 42.0f;
    EXPECT_FALSE(GetRendererLightProbe(off, bounds, out));
    EXPECT_EQ(out.sh[0], 42.0f);
    SphericalHarmonicsL2 ambient;
    ambient.SetZero();
    ambient.sh[9] = 7.0f;
    GetRendererSH(off, bounds, ambient, true, out);
    EXPECT_EQ(out.sh[9], 7.0f);
    // This renderer does have a probe to use, but with the flag false the ambient probe is taken
    // all the same.
    GetRendererSH(r, bounds, ambient, false, out);
    EXPECT_EQ(out.sh[9], 7.0f);
    GetRendererSH(r, bounds, ambient, true, out);
    EXPECT_NEAR(out.sh[0], 3.0f, 1e-5f);
}

TEST_F(RendererLightingInputsTest, LightmapKeywordsAndTextures)
{
    settings->SetLightmaps(std::vector<LightmapData>(1));
    // Just index 5 has textures, with a different ID for each of the three kinds, so a wrong index
    // or a swapped kind is visible.
    const DynamicLightmapTextureIDs dynamicIDs[6] = {{{0, 0, 0}}, {{0, 0, 0}}, {{0, 0, 0}}, {{0, 0, 0}}, {{0, 0, 0}}, {{51, 52, 53}}};
    settings->SetDynamicLightmapTextureIDs(dynamicIDs, 6);
    typedef LightmapTextureBindings B;
    // The mode picks the directional keyword: 1 is combined, 2 is separate, and 0 is off. With
    // neither kind of lightmap it is off even in mode 2. A realtime lightmap binds one texture in
    // mode 0, adds directionality in mode 1 and the normals as well in mode 2.
    struct Case
    {
        uint16_t a, b;
        int32_t mode;
        const char* lightmap;
        const char* dir;
        const char* dynamic;
        std::vector<int> setSlots;
    };
    const Case cases[] = {
        {0xFFFE, 5, 1, "LIGHTMAP_OFF", "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_ON", {B::kDynamicLightmap, B::kDynamicDirectionality}},
        {0xFFFF, 0xFFFF, 2, "LIGHTMAP_OFF", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_OFF", {}},
        {0, 0xFFFF, 2, "LIGHTMAP_ON", "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_OFF", {B::kLightmap, B::kLightmapInd}},
        {0, 0xFFFF, 0, "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_OFF", {B::kLightmap, B::kLightmapInd}},
        {0xFFFD, 5, 2, "LIGHTMAP_ON", "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_ON",
         {B::kLightmap, B::kLightmapInd, B::kDynamicLightmap, B::kDynamicDirectionality, B::kDynamicNormal}},
        {0xFFFE, 0xFFFE, 0, "LIGHTMAP_OFF", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON", {B::kDynamicLightmap}},
    };
    const char* groups[3][3] = {{"LIGHTMAP_OFF", "LIGHTMAP_ON", nullptr},
                                {"DIRLIGHTMAP_OFF", "DIRLIGHTMAP_COMBINED", "DIRLIGHTMAP_SEPARATE"},
                                {"DYNAMICLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON", nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.a << " " << c.b << " mode " << c.mode);
        settings->SetLightmapsMode(c.mode);
        // All the keywords start out enabled, so the setup passes just when it also turns off the
        // ones that do not apply. One keyword per group may remain.
        ShaderKeywordSet keywords{};
        for (auto& group : groups)
            for (const char* k : group)
                if (k != nullptr)
                    keywords.Enable(GetShaderKeywordIndex(k));
        B textures;
        SetupLightmaps(settings, c.a, c.b, keywords, textures);
        const char* wanted[3] = {c.lightmap, c.dir, c.dynamic};
        for (int g = 0; g < 3; ++g)
        {
            for (const char* k : groups[g])
            {
                if (k != nullptr)
                {
                    EXPECT_EQ(On(keywords, k), std::string(k) == wanted[g]) << k;
                }
            }
        }
        // The slots are gathered in ascending order, so `setSlots` in the cases must be listed in
        // that order too.
        std::vector<int> set;
        for (int slot = 0; slot < B::kSlotCount; ++slot)
            if (textures.set[slot])
                set.push_back(slot);
        EXPECT_EQ(set, c.setSlots);
    }

    // Index 5 of the realtime cache; index 0 of one lightmap, whose missing texture is black;
    // 70 beyond the cache: the fallback pair of texture 0.
    B textures;
    ShaderKeywordSet keywords{};
    // The loop left the settings in the mode of its last case, 0, which would bind no normals, so
    // mode 2 is set again.
    settings->SetLightmapsMode(2);
    SetupLightmaps(settings, 0xFFFE, 5, keywords, textures);
    EXPECT_EQ(textures.textures[B::kDynamicLightmap], 51);
    EXPECT_EQ(textures.textures[B::kDynamicNormal], 53);
    // The same bindings are used again, so the 51 from the previous call must be replaced by 0. An
    // index out of range still counts as lightmapped: the keyword is on and the slot is set.
    SetupLightmaps(settings, 70, 9, keywords, textures);
    EXPECT_TRUE(On(keywords, "LIGHTMAP_ON"));
    EXPECT_EQ(textures.textures[B::kLightmap], 0);
    EXPECT_EQ(textures.textures[B::kLightmapInd], 0);
    EXPECT_EQ(textures.textures[B::kDynamicLightmap], 0);
    EXPECT_TRUE(textures.set[B::kLightmap]);
    EXPECT_EQ(GetLightmapBuiltinTexEnv(B::kLightmap), 10);
    EXPECT_EQ(GetLightmapBuiltinTexEnv(B::kDynamicNormal), 14);
}

TEST_F(RendererLightingInputsTest, DecodeValuesIntoThePassSheet)
{
    ShaderPropertySheet sheet;
    SetLightmapDecodeValues(settings, sheet);
    const int lightmap = sheet.FindVectorOffset(FastPropertyName::FromString("palvo_Lightmap_HDR"));
    const int dynamic = sheet.FindVectorOffset(FastPropertyName::FromString("palvo_DynamicLightmap_HDR"));
    // A negative offset means that the property was not written. The test stops here in that case,
    // before the offset is used to read.
    ASSERT_GE(lightmap, 0);
    ASSERT_GE(dynamic, 0);
    const Vector4f l = sheet.GetVectorAt(lightmap), d = sheet.GetVectorAt(dynamic);
    EXPECT_EQ(l.x, 1.0f);
    EXPECT_FLOAT_EQ(l.y, 0.01f);
    EXPECT_EQ(d.x, 5.0f);
}

TEST_F(RendererLightingInputsTest, ReflectionProbesByUsage)
{
    ReflectionProbeBlendData defaults;
    // The factor 0.75 and texture 9 differ from what the manager gives, so the result tells where
    // it came from.
    defaults.blendFactor = 0.75f;
    defaults.probes[0].textureID = 9;
    ReflectionProbeBlendData out;
    InputsRenderer r(0xFFFF, 0xFFFF, 0);
    // Usage 0 asks for no probes, and the defaults passed in are copied to the output.
    r.SetProbeUsages(0, 0);
    GetRendererReflectionProbes(r, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), defaults, out);
    EXPECT_EQ(out.blendFactor, 0.75f);
    EXPECT_EQ(out.probes[0].textureID, 9);
    // Usage 1 asks the manager, which has no probes: its own default, factor 0.
    r.SetProbeUsages(0, 1);
    GetRendererReflectionProbes(r, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), defaults, out);
    EXPECT_EQ(out.blendFactor, 0.0f);
}

TEST_F(RendererLightingInputsTest, TextureDimensionCheck)
{
    const int32_t name = FastPropertyName::FromString("palvo_Lightmap");
    // The property starts as a 2D one, dimension 2, and the next call gives it a cubemap,
    // dimension 4.
    TexturePropertyValue value{0, 0, 2, -1, -1, -1, -1};
    // The log is shared, so it is cleared first to leave just the lines of the call under test.
    LoggedLines().clear();
    // The mismatch is reported but does not stop the assignment: both the texture and its
    // dimension are taken over.
    TexturePropertyValue::SetTexture(value, 12, 4, name);
    EXPECT_EQ(value.textureID, 12);
    EXPECT_EQ(value.dimension, 4);
    EXPECT_EQ(LoggedErrors(),
              std::vector<std::string>{"Error assigning cubemap texture to 2D texture property 'palvo_Lightmap': Dimensions must match"});
    LoggedLines().clear();
    // Texture 0 with dimension 0 clears the property. It has no dimension to compare, so no error
    // may be logged although the property now has dimension 4.
    TexturePropertyValue::SetTexture(value, 0, 0, name);
    EXPECT_TRUE(LoggedErrors().empty());
    EXPECT_EQ(value.textureID, 0);
}
