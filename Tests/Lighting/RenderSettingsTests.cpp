// The render settings: stored form, repairs, fog, ambient light, the sun and applying them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Transform/TransformTestSupport.h"

namespace
{
// NaN fails every ordered comparison, so a clamp has to handle it on purpose; the repair cases
// expect it to become 0.
const float kNaNSetting = std::numeric_limits<float>::quiet_NaN();

// Runs the settings against a recording device, so that the tests can read back the shader values
// that were uploaded. The settings made here are not installed as the manager; a test that depends
// on the manager slot does that itself.
class RenderSettingsTest : public TransformTest
{
protected:
    void SetUp() override
    {
        TransformTest::SetUp();
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    // The device is a member of the fixture and the slots are global, so both device pointers and
    // both manager slots are cleared before the fixture goes away. The base class is torn down
    // last, in the reverse of `SetUp`.
    void TearDown() override
    {
        SetManagerByIndex(kRenderSettings, nullptr);
        SetManagerByIndex(kPlayerSettings, nullptr);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        TransformTest::TearDown();
    }
    // Linear space needs the sRGB capability as well as player settings that ask for it, and the
    // assertion confirms that the switch took effect. A failed `ASSERT_EQ` leaves just this
    // helper, not the test that called it.
    void UseLinearColorSpace()
    {
        GetGraphicsCaps().hasSRGBReadWrite = true;
        PlayerSettings* settings = NewObjectWithInstanceID<PlayerSettings>(kMemBaseObject);
        settings->m_ActiveColorSpace = 1;
        SetManagerByIndex(kPlayerSettings, settings);
        ASSERT_EQ(GetActiveColorSpace(), 1);
    }
    // Gives settings with their default values, so a test sets just the fields it is about. They
    // stay out of the manager slot.
    RenderSettings* MakeSettings()
    {
        RenderSettings* s = NewObjectWithInstanceID<RenderSettings>(kMemBaseObject);
        s->ResetToDefaults();
        return s;
    }
    // Type and range are written and the light is attached to its game object before `OnAfterLoad`
    // runs, so the load step sees the final data.
    Light* MakeLight(const char* name, int type, float range = 10.0f)
    {
        Transform* t = Make(name);
        Light* light = NewObjectWithInstanceID<Light>(kMemBaseObject);
        light->ResetToDefaults();
        light->GetLightData().m_Type = type;
        light->GetLightData().m_Range = range;
        t->GetGameObject().AddComponentInternal(light);
        light->OnAfterLoad(0);
        return light;
    }
    // Looks the parameter up by name and returns the value last written to the recording device,
    // so a test must trigger the upload before it calls this.
    Vector4f Builtin(const char* name)
    {
        InitBuiltinParamNames();
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return device.GetBuiltinParamValues().GetVector(index);
    }
    // Keywords live in global shader state rather than in the settings object, so they show what
    // was last applied by whichever settings did it.
    bool GlobalKeyword(const char* name) { return GetGlobalShaderState().keywords.IsEnabled(GetShaderKeywordIndex(name)); }

    // The halo of the graphics settings' manager: its size tells which strength it was given.
    static float HaloSize() { return GetHaloManager()->GetHalos().at(0).size; }

    RecordingGfxDevice device{kRendererOpenGLES3};
};

// Compares with a tolerance because the values pass through float arithmetic and colour
// conversion. The default of 1e-4 is small enough to tell a zero from the -1/300 that a fog range
// of 0 to 300 would give.
void ExpectVector(const Vector4f& v, float x, float y, float z, float w, float eps = 1e-4f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
    EXPECT_NEAR(v.w, w, eps);
}

// The bytes are given in little-endian order: {0, 0, 0x80, 0x3F} is 0x3F800000, the float 1.
void Append(Bytes& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }
void AppendZeros(Bytes& out, size_t count) { out.insert(out.end(), count, 0); }

// Fog on, colour (1, 0.5, 0.25, 1), linear from 2 to 4 with density 0.5; sky red, equator
// green, ground blue at intensity 2, mode 1; halo 0.25; reflection mode 1, 128, 2 bounces,
// intensity 0.5; probe sh[0] = 1 and sh[26] = 2; no references.
void Configure(RenderSettings& s)
{
    s.m_Fog = true;
    s.m_FogColor = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    s.m_FogMode = 1;
    s.m_FogDensity = 0.5f;
    s.m_LinearFogStart = 2.0f;
    s.m_LinearFogEnd = 4.0f;
    s.m_AmbientSkyColor = ColorRGBAf(1, 0, 0, 1);
    s.m_AmbientEquatorColor = ColorRGBAf(0, 1, 0, 1);
    s.m_AmbientGroundColor = ColorRGBAf(0, 0, 1, 1);
    s.m_AmbientIntensity = 2.0f;
    s.m_AmbientMode = 1;
    s.m_HaloStrength = 0.25f;
    // The cookie is set to no object so that its reference is written as zeros, which the expected
    // bytes rely on.
    s.m_SpotCookie.SetInstanceID(0);
    s.m_DefaultReflectionMode = 1;
    s.m_ReflectionBounces = 2;
    s.m_ReflectionIntensity = 0.5f;
    s.m_AmbientProbe.SetZero();
    // The first and the last coefficient are set to different values, so a probe that is shifted,
    // cut short or reversed in the stream shows up.
    s.m_AmbientProbe.sh[0] = 1.0f;
    s.m_AmbientProbe.sh[26] = 2.0f;
}

// Spells out by hand the stream that `Configure` should produce, in field order. A field that is
// added, removed or moved in the stored form has to be changed here, in the type tree test and in
// the size check together.
Bytes ConfiguredBytes()
{
    const std::initializer_list<uint8_t> one = {0, 0, 0x80, 0x3F};
    const std::initializer_list<uint8_t> zero = {0, 0, 0, 0};
    Bytes b;
    // The bool takes one byte and three bytes of padding, so the colour after it starts at offset
    // 4.
    Append(b, {1, 0, 0, 0});                                                      // m_Fog, aligned
    Append(b, {0, 0, 0x80, 0x3F, 0, 0, 0, 0x3F, 0, 0, 0x80, 0x3E, 0, 0, 0x80, 0x3F});  // fog colour
    Append(b, {1, 0, 0, 0});                                                      // m_FogMode
    Append(b, {0, 0, 0, 0x3F});                                                   // density 0.5
    Append(b, {0, 0, 0, 0x40});                                                   // start 2
    Append(b, {0, 0, 0x80, 0x40});                                                // end 4
    Append(b, one), Append(b, zero), Append(b, zero), Append(b, one);             // sky
    Append(b, zero), Append(b, one), Append(b, zero), Append(b, one);             // equator
    Append(b, zero), Append(b, zero), Append(b, one), Append(b, one);             // ground
    Append(b, {0, 0, 0, 0x40});                                                   // intensity 2
    Append(b, {1, 0, 0, 0});                                                      // ambient mode
    // A reference takes 12 bytes, a 4-byte file ID and an 8-byte path ID, and is all zeros when it
    // names nothing. Two references in a row therefore take 24 bytes.
    AppendZeros(b, 12);                                                           // skybox
    Append(b, {0, 0, 0x80, 0x3E});                                                // halo 0.25
    // `Configure` does not touch the flare strength or the fade speed, so these are the defaults 1
    // and 3.
    Append(b, one);                                                               // flare 1
    Append(b, {0, 0, 0x40, 0x40});                                                // fade speed 3
    AppendZeros(b, 24);                                                           // halo texture, cookie
    // Three ints in a row: mode 1, resolution 0x80 = 128, which is the default, and 2 bounces.
    Append(b, {1, 0, 0, 0, 0x80, 0, 0, 0, 2, 0, 0, 0});                           // mode, resolution, bounces
    Append(b, {0, 0, 0, 0x3F});                                                   // reflection intensity
    AppendZeros(b, 12);                                                           // custom reflection
    Append(b, one);                                                               // sh[0]
    // The 25 coefficients from sh[1] to sh[25], at four bytes each.
    AppendZeros(b, 25 * 4);
    Append(b, {0, 0, 0, 0x40});                                                   // sh[26]
    AppendZeros(b, 24);                                                           // generated reflection, sun
    return b;
}
}

TEST_F(RenderSettingsTest, DefaultsAndStreamedBytes)
{
    RenderSettings* s = MakeSettings();
    EXPECT_FALSE(s->m_Fog);
    EXPECT_EQ(s->m_FogMode, 3);
    EXPECT_EQ(s->m_FogColor, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(s->m_FogDensity, 0.01f);
    EXPECT_EQ(s->m_LinearFogEnd, 300.0f);
    EXPECT_EQ(s->m_AmbientSkyColor, ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f));
    EXPECT_EQ(s->m_AmbientEquatorColor, ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f));
    EXPECT_EQ(s->m_AmbientGroundColor, ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f));
    EXPECT_EQ(s->m_AmbientMode, 0);
    EXPECT_EQ(s->m_HaloStrength, 0.5f);
    EXPECT_EQ(s->m_FlareStrength, 1.0f);
    EXPECT_EQ(s->m_FlareFadeSpeed, 3.0f);
    EXPECT_EQ(s->m_DefaultReflectionResolution, 128);
    EXPECT_EQ(s->m_ReflectionBounces, 1);
    EXPECT_EQ(s->m_ReflectionIntensity, 1.0f);
    EXPECT_EQ(s->m_AmbientProbe.sh[13], 0.0f);

    Configure(*s);
    const Bytes expected = ConfiguredBytes();
    // The size is checked first, so a slip in the hand-written bytes fails here and not as a long
    // mismatch. The sum is 92 bytes up to the ambient mode, 12 for the skybox, 12 for halo and
    // flare, 24 for two references, 12 for three ints, 4 for the intensity, 12 for the custom
    // reflection, 108 for the probe and 24 for the last references: 300.
    ASSERT_EQ(expected.size(), 300u);
    EXPECT_EQ(WriteObjectStream(*s), expected);

    // Reads into fresh settings whose defaults differ from the stored values, for example a fog
    // end of 300 against 4, so a field that the read skips keeps its default and fails the check.
    RenderSettings* read = MakeSettings();
    ReadObjectStream<StreamedReadTransfer>(*read, expected);
    EXPECT_TRUE(read->m_Fog);
    EXPECT_EQ(read->m_FogColor, ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(read->m_LinearFogEnd, 4.0f);
    EXPECT_EQ(read->m_AmbientGroundColor, ColorRGBAf(0, 0, 1, 1));
    EXPECT_EQ(read->m_ReflectionBounces, 2);
    EXPECT_EQ(read->m_AmbientProbe.sh[26], 2.0f);
}

TEST_F(RenderSettingsTest, TypeTree)
{
    RenderSettings* s = MakeSettings();
    TypeTree tree;
    GenerateTypeTree(*s, tree, 0);
    typedef std::tuple<int, std::string, std::string, uint32_t> N;
    std::vector<N> nodes;
    // Flattens the tree to tuples in stored order. Since the level is part of the tuple, comparing
    // the two lists checks the nesting as well as the names, types and flags.
    for (const TypeTreeNode& node : tree.Nodes())
        nodes.emplace_back(node.level, node.type, node.name, node.metaFlags);

    // A colour is one node with four float children, and the children carry the same flags as the
    // colour itself.
    auto color = [](const char* name, uint32_t flags) {
        return std::vector<N>{{1, "ColorRGBA", name, flags}, {2, "float", "r", flags}, {2, "float", "g", flags},
                              {2, "float", "b", flags}, {2, "float", "a", flags}};
    };
    // A reference is one node with two children, whose flags are those of the parent with bit 1
    // added. Their types, int and SInt64, account for the 12 bytes in the stream.
    auto pptr = [](const char* type, const char* name, uint32_t flags) {
        return std::vector<N>{{1, type, name, flags}, {2, "int", "m_FileID", flags | 1}, {2, "SInt64", "m_PathID", flags | 1}};
    };
    std::vector<N> expected = {{0, "RenderSettings", "Base", 0x8000}, {1, "bool", "m_Fog", 0x800 | 0x4000}};
    auto add = [&](const std::vector<N>& more) { expected.insert(expected.end(), more.begin(), more.end()); };
    add(color("m_FogColor", 0x800));
    add({{1, "int", "m_FogMode", 0x800},
         {1, "float", "m_FogDensity", 0x800},
         {1, "float", "m_LinearFogStart", 0x800},
         {1, "float", "m_LinearFogEnd", 0x800}});
    add(color("m_AmbientSkyColor", 0));
    add(color("m_AmbientEquatorColor", 0));
    add(color("m_AmbientGroundColor", 0));
    add({{1, "float", "m_AmbientIntensity", 0}, {1, "int", "m_AmbientMode", 0x4000}});
    add(pptr("PPtr<Material>", "m_SkyboxMaterial", 0x800));
    add({{1, "float", "m_HaloStrength", 0}, {1, "float", "m_FlareStrength", 0}, {1, "float", "m_FlareFadeSpeed", 0}});
    add(pptr("PPtr<Texture2D>", "m_HaloTexture", 0));
    add(pptr("PPtr<Texture2D>", "m_SpotCookie", 0));
    add({{1, "int", "m_DefaultReflectionMode", 0},
         {1, "int", "m_DefaultReflectionResolution", 0},
         {1, "int", "m_ReflectionBounces", 0},
         {1, "float", "m_ReflectionIntensity", 0}});
    add(pptr("PPtr<Cubemap>", "m_CustomReflection", 0x800));
    expected.push_back({1, "SphericalHarmonicsL2", "m_AmbientProbe", 0});
    // The index is padded to two characters, so single digits have a space after the bracket. The
    // names are compared exactly, so "sh[0]" would not match.
    const char* shNames[] = {"sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
                             "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
                             "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
    for (const char* name : shNames)
        expected.push_back({2, "float", name, 0});
    add(pptr("PPtr<Cubemap>", "m_GeneratedSkyboxReflection", 0x800));
    add(pptr("PPtr<Light>", "m_Sun", 0));
    EXPECT_EQ(nodes, expected);
    // The version sits on the root node. The older forms read further down carry lower versions,
    // which is what selects their conversions, so a change to the stored form affects both places.
    EXPECT_EQ(tree.Nodes()[0].version, 6);
}

TEST_F(RenderSettingsTest, ConsistencyRepairsStoredValues)
{
    struct Case
    {
        float density, halo, start, end;
        int bounces, resolution;
        float wantDensity, wantHalo, wantEnd;
        int wantBounces, wantResolution;
    };
    // In the first row density 2 and halo 7 are cut to 1, the end 5 lies before the start 10 and
    // becomes 10 + 0.01, 0 bounces become 1 and resolution 1 becomes 2. In the second row both NaN
    // values become 0 and 9 bounces become 5. In the third row an end equal to the start is kept,
    // the negative density becomes 0, -3 bounces become 1, and resolution 2 stays as the lowest
    // value.
    const Case cases[] = {
        {2.0f, 7.0f, 10.0f, 5.0f, 0, 1, 1.0f, 1.0f, 10.01f, 1, 2},
        {kNaNSetting, kNaNSetting, 0.0f, 300.0f, 9, 128, 0.0f, 0.0f, 300.0f, 5, 128},
        {-1.0f, 0.3f, 1.0f, 1.0f, -3, 2, 0.0f, 0.3f, 1.0f, 1, 2},
    };
    for (const Case& c : cases)
    {
        RenderSettings* s = MakeSettings();
        s->m_FogDensity = c.density;
        s->m_HaloStrength = c.halo;
        s->m_LinearFogStart = c.start;
        s->m_LinearFogEnd = c.end;
        s->m_ReflectionBounces = c.bounces;
        s->m_DefaultReflectionResolution = c.resolution;
        s->CheckConsistency();
        EXPECT_EQ(s->m_FogDensity, c.wantDensity) << c.density;
        EXPECT_EQ(s->m_HaloStrength, c.wantHalo) << c.halo;
        // The end is compared with float tolerance because 10 + 0.01 need not round to the same
        // float as the literal 10.01.
        EXPECT_FLOAT_EQ(s->m_LinearFogEnd, c.wantEnd);
        EXPECT_EQ(s->m_ReflectionBounces, c.wantBounces);
        EXPECT_EQ(s->m_DefaultReflectionResolution, c.wantResolution);
    }
}

TEST_F(RenderSettingsTest, FogValuesAndKeywords)
{
    // `wantStartEndDensity` packs three scalars as x, y and z, and its w is not looked at. A null
    // `keyword` means that none of the three fog keywords may be on.
    struct Case
    {
        bool fog;
        int mode;
        float start, end, density;
        Vector4f wantStartEndDensity;
        Vector4f wantParams;
        const char* keyword;
    };
    // In `wantParams` x is density / sqrt(ln 2) and y is density / ln 2: 0.5 gives 0.6005612 and
    // 0.7213475. In mode 1, z is -1 / (end - start) and w is end / (end - start), so 2 to 4 gives
    // -0.5 and 2. An empty range from 5 to 5 gives 0 for both, which avoids a division by zero,
    // and the other modes leave them 0. Fog that is off uploads a far range of 10000 to 20000 with
    // density 0. The unknown mode 7 still uploads its values but turns no keyword on.
    const Case cases[] = {
        {false, 1, 2.0f, 4.0f, 0.5f, Vector4f(10000, 20000, 0, 0), Vector4f(0, 0, 0, 0), nullptr},
        {true, 1, 2.0f, 4.0f, 0.5f, Vector4f(2, 4, 0.5f, 0), Vector4f(0.6005612f, 0.7213475f, -0.5f, 2.0f), "FOG_LINEAR"},
        {true, 1, 5.0f, 5.0f, 0.5f, Vector4f(5, 5, 0.5f, 0), Vector4f(0.6005612f, 0.7213475f, 0, 0), "FOG_LINEAR"},
        {true, 2, 0.0f, 300.0f, 0.25f, Vector4f(0, 300, 0.25f, 0), Vector4f(0.3002806f, 0.3606738f, 0, 0), "FOG_EXP"},
        {true, 3, 0.0f, 300.0f, 1.0f, Vector4f(0, 300, 1, 0), Vector4f(1.2011224f, 1.442695f, 0, 0), "FOG_EXP2"},
        {true, 7, 0.0f, 300.0f, 1.0f, Vector4f(0, 300, 1, 0), Vector4f(1.2011224f, 1.442695f, 0, 0), nullptr},
    };
    // The same settings go through all the cases in order, so the keyword left on by one case must
    // be turned off by the next.
    RenderSettings* s = MakeSettings();
    s->m_FogColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 0.75f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        s->m_FogMode = c.mode;
        s->m_LinearFogStart = c.start;
        s->m_LinearFogEnd = c.end;
        s->m_FogDensity = c.density;
        // The fields are written directly and this call comes last to push them out. From the
        // second case on fog is already on, so the call has to upload even when the switch itself
        // does not change.
        s->SetFogEnabled(c.fog);
        const Vector4f& w = c.wantStartEndDensity;
        // A scalar parameter is uploaded repeated over all four components.
        ExpectVector(Builtin("palvo_FogStart"), w.x, w.x, w.x, w.x);
        ExpectVector(Builtin("palvo_FogEnd"), w.y, w.y, w.y, w.y);
        ExpectVector(Builtin("palvo_FogDensity"), w.z, w.z, w.z, w.z);
        ExpectVector(Builtin("palvo_FogParams"), c.wantParams.x, c.wantParams.y, c.wantParams.z, c.wantParams.w);
        // The colour is uploaded in each case, including the one with fog off.
        ExpectVector(Builtin("palvo_FogColor"), 0.5f, 0.25f, 1.0f, 0.75f);
        for (const char* name : {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"})
            EXPECT_EQ(GlobalKeyword(name), c.keyword != nullptr && std::string(name) == c.keyword) << name;
    }

    // A linear player converts the fog colour, alpha as stored.
    UseLinearColorSpace();
    // The switch of colour space changes nothing on the device by itself; the fog has to be
    // updated again. The curve takes 0.5 to 0.2140411 and 0.25 to 0.0508761, and leaves 1 at 1.
    s->UpdateFog();
    ExpectVector(Builtin("palvo_FogColor"), 0.2140411f, 0.0508761f, 1.0f, 0.75f);
}

// `GetFogAmount` reads the fields directly, so no update call is needed before it. It uses 1 -
// e^(-density x distance) even though the settings are in linear mode here.
TEST_F(RenderSettingsTest, FogAmountFollowsOnlyTheSwitch)
{
    RenderSettings* s = MakeSettings();
    s->m_FogDensity = 0.1f;
    s->m_FogMode = 1;
    // With the switch off the amount is exactly 0 at zero, middle and very large distances,
    // although a density is set.
    for (float d : {0.0f, 10.0f, 1e6f})
        EXPECT_EQ(s->GetFogAmount(d), 0.0f);
    s->m_Fog = true;
    EXPECT_NEAR(s->GetFogAmount(10.0f), 0.6321206f, 1e-5f);  // 1 - e^-1, whatever the mode
}

TEST_F(RenderSettingsTest, AmbientProbeFromColours)
{
    RenderSettings* s = MakeSettings();
    // Equator and ground get colours unlike the sky, so a flat mode that mixed them in would give
    // a wrong coefficient.
    s->m_AmbientEquatorColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 1);
    s->m_AmbientGroundColor = ColorRGBAf(0.9f, 0.8f, 0.7f, 1);

    // Mode 3: the probe holds only the sky colour; an intensity of 2 on 0.6 takes the power segment.
    s->m_AmbientMode = 3;
    s->m_AmbientSkyColor = ColorRGBAf(0.6f, 0.5f, 0.0f, 1);
    // The intensity is applied before the conversion to linear: 0.6 x 2 = 1.2 lies above 1 and
    // gives about 1.4935, 0.5 x 2 is exactly 1 and must stay 1, and 0 stays 0.
    s->m_AmbientIntensity = 2.0f;
    s->UpdateAmbientProbe();
    const SphericalHarmonicsL2& probe = s->GetAmbientProbeInUse();
    EXPECT_NEAR(probe.GetCoefficient(0, 0), 1.4935397f, 1e-4f);  // 1.2^2.2
    EXPECT_EQ(probe.GetCoefficient(1, 0), 1.0f);                    // exactly 1
    EXPECT_EQ(probe.GetCoefficient(2, 0), 0.0f);
    // A flat probe looks the same in all directions, so the eight coefficients after the constant
    // one must be exactly 0 in each channel.
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 1; i < 9; ++i)
            EXPECT_EQ(probe.GetCoefficient(ch, i), 0.0f) << ch << " " << i;

    // Mode 0 without a skybox material is flat too; mode 4 copies the stored probe.
    s->m_AmbientMode = 0;
    s->m_AmbientIntensity = 1.0f;
    s->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    s->m_AmbientProbe.SetZero();
    // The 7 marks the stored probe. Mode 0 must ignore it and build its own probe, while mode 4
    // must copy it, together with its zero in sh[0].
    s->m_AmbientProbe.sh[5] = 7.0f;
    s->UpdateAmbientProbe();
    // The 0.5 grey arrives as 0.2140411 although this test never asks for a linear player, so the
    // probe holds linear values in either colour space.
    EXPECT_NEAR(s->GetAmbientProbeInUse().sh[0], 0.2140411f, 1e-5f);
    EXPECT_EQ(s->GetAmbientProbeInUse().sh[5], 0.0f);
    s->m_AmbientMode = 4;
    s->UpdateAmbientProbe();
    EXPECT_EQ(s->GetAmbientProbeInUse().sh[5], 7.0f);
    EXPECT_EQ(s->GetAmbientProbeInUse().sh[0], 0.0f);

    // Three colours: the up and down terms appear (y is coefficient 1).
    s->m_AmbientMode = 1;
    s->UpdateAmbientProbe();
    // Sky and ground still differ here, in red 0.5 against 0.9, so the vertical term cannot cancel
    // out.
    EXPECT_NE(s->GetAmbientProbeInUse().GetCoefficient(0, 1), 0.0f);
}

TEST_F(RenderSettingsTest, AmbientShaderGlobals)
{
    RenderSettings* s = MakeSettings();
    s->m_AmbientSkyColor = ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f);
    s->m_AmbientEquatorColor = ColorRGBAf(1.0f, 0.0f, 0.5f, 0.5f);
    s->m_AmbientGroundColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    // The intensity scales the alpha along with the colour: a sky of (0.2, 0.4, 0.6, 1) becomes
    // (0.1, 0.2, 0.3, 0.5).
    s->m_AmbientIntensity = 0.5f;
    s->SetupAmbientShaderGlobals();
    ExpectVector(Builtin("palvo_AmbientSky"), 0.1f, 0.2f, 0.3f, 0.5f);
    // This parameter gets half of the scaled sky colour, alpha included: 0.1 becomes 0.05 and 0.5
    // becomes 0.25.
    ExpectVector(Builtin("glstate_lightmodel_ambient"), 0.05f, 0.1f, 0.15f, 0.25f);
    ExpectVector(Builtin("palvo_AmbientEquator"), 0.5f, 0.0f, 0.25f, 0.25f);
    ExpectVector(Builtin("palvo_AmbientGround"), 0.0f, 0.0f, 0.0f, 0.5f);
    EXPECT_EQ(s->GetAmbientSkyColorWithIntensity(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.5f));

    UseLinearColorSpace();
    // The uploaded globals are a snapshot, so they must be set up again after the colour space
    // changes. The conversion works on the product, so red goes from 0.2 x 0.5 = 0.1 to 0.0100228.
    s->SetupAmbientShaderGlobals();
    // ((c + 0.055) / 1.055)^2.4 for 0.1, 0.2 and 0.3; alpha as it is.
    ExpectVector(Builtin("palvo_AmbientSky"), 0.0100228f, 0.0331048f, 0.0732389f, 0.5f);
}

namespace
{
// Reads bytes through a stored type tree instead of the current layout, which is how older forms
// are loaded. The cursor starts at the root, node 0. Fields that the stored tree does not have
// keep the value they had before the read, so the caller passes in settings with known defaults.
// The reader is declared before the transfer that uses it and so outlives it.
void ReadChecked(RenderSettings& s, const TypeTree& stored, const Bytes& bytes)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    CheckedReadTransfer transfer(0);
    transfer.GetCache().InitRead(source, 0, bytes.size());
    ReadObjectChecked(s, transfer, TypeTreeCursor{&stored, 0}, 0, bytes.size(), 0);
}
}

TEST_F(RenderSettingsTest, OlderStoredForms)
{
    // Version 1: the single ambient colour under its first name.
    RenderSettings* v1 = MakeSettings();
    // The bytes CD CC 4C 3E are the float 0.2. The single colour is spread over sky, equator and
    // ground, and the mode becomes 3, the flat one, although the stored form has no mode.
    ReadChecked(*v1,
                MakeStoredTree({{0, "RenderSettings", "Base", 16, 0, false, 1},
                                {1, "ColorRGBA", "m_Ambient", 16},
                                {2, "float", "r", 4},
                                {2, "float", "g", 4},
                                {2, "float", "b", 4},
                                {2, "float", "a", 4}}),
                {0xCD, 0xCC, 0x4C, 0x3E, 0xCD, 0xCC, 0x4C, 0x3E, 0xCD, 0xCC, 0x4C, 0x3E, 0, 0, 0x80, 0x3F});
    const ColorRGBAf grey(0.2f, 0.2f, 0.2f, 1.0f);
    EXPECT_EQ(v1->m_AmbientSkyColor, grey);
    EXPECT_EQ(v1->m_AmbientEquatorColor, grey);
    EXPECT_EQ(v1->m_AmbientGroundColor, grey);
    EXPECT_EQ(v1->m_AmbientMode, 3);

    // Version 4, mode 3: the sky takes the equator colour.
    RenderSettings* v4 = MakeSettings();
    // The mode is the one field stored, so the equator still has its default colour, and that is
    // what the sky must show afterwards.
    ReadChecked(*v4,
                MakeStoredTree({{0, "RenderSettings", "Base", 4, 0, false, 4}, {1, "int", "m_AmbientMode", 4}}),
                {3, 0, 0, 0});
    EXPECT_EQ(v4->m_AmbientSkyColor, ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f));

    // Version 5 in a linear player: intensity converted unless mode 1; reflection intensity always.
    UseLinearColorSpace();
    // One tree serves both reads: intensity, mode and reflection intensity, each four bytes, which
    // makes the 12 of the root. The two byte lists differ just in the mode, so a difference in the
    // result comes from the mode.
    const TypeTree v5 = MakeStoredTree({{0, "RenderSettings", "Base", 12, 0, false, 5},
                                        {1, "float", "m_AmbientIntensity", 4},
                                        {1, "int", "m_AmbientMode", 4},
                                        {1, "float", "m_ReflectionIntensity", 4}});
    RenderSettings* mode0 = MakeSettings();
    ReadChecked(*mode0, v5, {0, 0, 0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x3F});
    EXPECT_NEAR(mode0->m_AmbientIntensity, 0.7353570f, 1e-5f);  // 1.055 x 0.5^0.41666669 - 0.055
    EXPECT_NEAR(mode0->m_ReflectionIntensity, 0.7353570f, 1e-5f);
    RenderSettings* mode1 = MakeSettings();
    ReadChecked(*mode1, v5, {0, 0, 0, 0x3F, 1, 0, 0, 0, 0, 0, 0, 0x3F});
    // Compared exactly, because in mode 1 the stored 0.5 must come through without any conversion.
    EXPECT_EQ(mode1->m_AmbientIntensity, 0.5f);
    EXPECT_NEAR(mode1->m_ReflectionIntensity, 0.7353570f, 1e-5f);

    // The other former name of the intensity.
    RenderSettings* renamed = MakeSettings();
    // The root has version 6, the current one, so the old name is accepted whatever the version.
    // The player is still linear at this point, and the stored 3 stays 3, so version 6 values are
    // not converted.
    ReadChecked(*renamed,
                MakeStoredTree({{0, "RenderSettings", "Base", 4, 0, false, 6}, {1, "float", "m_AmbientSkyboxAmount", 4}}),
                {0, 0, 0x40, 0x40});
    EXPECT_EQ(renamed->m_AmbientIntensity, 3.0f);
}

TEST_F(RenderSettingsTest, SunIsTheNamedLightElseTheBrightestDirectional)
{
    RenderSettings* s = MakeSettings();
    // Without any light the answer is null, so callers must be ready for no sun. A point light
    // alone does not change that.
    EXPECT_EQ(s->GetSun(), nullptr);
    MakeLight("Point", kLightPoint);
    EXPECT_EQ(s->GetSun(), nullptr);
    Light* directional = MakeLight("Directional", kLightDirectional);
    EXPECT_EQ(s->GetSun(), directional);
    Light* named = MakeLight("Named", kLightSpot);
    // The named light is a spot light, so it would not qualify by its type. The explicit reference
    // wins over the directional light that was found a moment ago.
    s->m_Sun = PPtr<Light>(named);
    EXPECT_EQ(s->GetSun(), named);
}

TEST_F(RenderSettingsTest, ApplyOnLoadAndSceneChange)
{
    // The halo size is the halo strength times the light's range. With a range of 8 the strengths
    // 0.5, 0.25 and 1 give the sizes 4, 2 and 8, so each size below shows which strength was last
    // applied.
    Light* light = MakeLight("Halo", kLightPoint, 8.0f);
    light->GetLightData().m_DrawHalo = 1;
    // The halo flag was written straight into the light's data, so the light has to be told before
    // a halo appears.
    light->OnLightChanged();
    ASSERT_EQ(GetHaloManager()->GetHalos().size(), 1u);
    EXPECT_FLOAT_EQ(HaloSize(), 4.0f);  // no settings: 0.5 x 8

    RenderSettings* s = MakeSettings();
    s->m_HaloStrength = 0.25f;
    s->m_Fog = true;
    s->m_FogMode = 2;
    // Not the manager in effect: loading applies nothing.
    s->OnAfterLoad(0);
    EXPECT_FLOAT_EQ(HaloSize(), 4.0f);
    EXPECT_FALSE(GlobalKeyword("FOG_EXP"));

    // From here on these settings are the ones in effect, and the same load call that did nothing
    // before now applies them.
    SetManagerByIndex(kRenderSettings, s);
    s->OnAfterLoad(3);
    EXPECT_FLOAT_EQ(HaloSize(), 4.0f) << "only mode 0 applies";
    s->OnAfterLoad(0);
    EXPECT_FLOAT_EQ(HaloSize(), 2.0f);
    EXPECT_TRUE(GlobalKeyword("FOG_EXP"));
    EXPECT_EQ(s->m_SpotCookie.GetInstanceID(), 0) << "no built-in cookie resource in this test";

    // The scene manager's active-scene callbacks hold the settings' hook, which applies slot 24.
    auto& callbacks = GetRuntimeSceneManager()->GetActiveSceneChangedCallbacks();
    bool registered = false;
    for (int i = 0; i < callbacks.count; ++i)
        registered = registered || callbacks.functions[i] == &RenderSettings::OnActiveSceneChanged;
    EXPECT_TRUE(registered);
    // Writing the field alone changes nothing on screen. The hook takes its settings from the
    // manager slot and not from its arguments, so null scenes are enough to apply the new
    // strength.
    s->m_HaloStrength = 1.0f;
    RenderSettings::OnActiveSceneChanged(nullptr, nullptr);
    EXPECT_FLOAT_EQ(HaloSize(), 8.0f);
}

TEST_F(RenderSettingsTest, ApplyBindsTheBuiltInTexturesForMissingOnes)
{
    // The built-in textures must exist before `Apply` runs, since it falls back on them. The
    // assertions after this stop the test before a null texture is used.
    InitializeBuiltinTextures();
    ASSERT_NE(GetBuiltinHaloTexture(), nullptr);
    ASSERT_NE(GetBuiltinAttenuationTexture(), nullptr);
    RenderSettings* s = MakeSettings();
    s->m_HaloTexture.SetInstanceID(987654);  // resolves to nothing
    s->m_SpotCookie.SetInstanceID(987655);
    // Called directly, `Apply` works on settings that are not in the manager slot; the check for
    // the manager in effect belongs to the load step.
    s->Apply();
    const ShaderPropertySheet& globals = GetGlobalShaderState().properties;
    // Returns -1 for a property that was never set, so a missing binding is reported as a failed
    // comparison and not read at a negative offset.
    auto boundTexture = [&](const char* name) {
        const int offset = globals.FindTextureOffset(FastPropertyName::FromString(name));
        return offset < 0 ? -1 : static_cast<int>(globals.GetTextureAt(offset).textureID);
    };
    EXPECT_EQ(boundTexture("_HaloFalloff"), static_cast<int>(GetBuiltinHaloTexture()->GetTextureID()));
    EXPECT_EQ(boundTexture("_LightTextureB0"), static_cast<int>(GetBuiltinAttenuationTexture()->GetTextureID()));
    EXPECT_EQ(s->m_HaloTexture.GetInstanceID(), 987654) << "the stored reference stays";
    // No built-in "Soft.psd" here: the cookie becomes none, with the resource error logged.
    EXPECT_EQ(s->m_SpotCookie.GetInstanceID(), 0);
}

TEST_F(RenderSettingsTest, TheDefaultReflectionReachesTheProbeManager)
{
    InitializeBuiltinTextures();
    ReflectionProbes* probes = GetReflectionProbes();
    ASSERT_NE(probes, nullptr) << "made with the render settings' class";
    const Cubemap* black = GetBuiltinBlackCubeTexture();
    ASSERT_NE(black, nullptr);
    // The default reflection has no bounds of its own, so its box is expected to reach to infinity
    // in each direction.
    const float inf = std::numeric_limits<float>::infinity();

    // Mode 0 with no generated reflection: the black cube, decoded as a plain gamma texture.
    RenderSettings* s = MakeSettings();
    // A stored reference whose object is gone must act like an empty one, and so lead to the black
    // cube.
    s->m_GeneratedSkyboxReflection.SetInstanceID(987654);  // resolves to nothing
    s->Apply();
    EXPECT_EQ(probes->GetDefaultReflectionTexture(), black->GetInstanceID());
    ExpectVector(probes->GetDefaultReflectionDecodeValues(), 1.0f, 0.01f, 0.0f, 0.0f);
    const ReflectionProbeBlendData data = probes->GetDefaultReflectionData();
    EXPECT_EQ(data.blendFactor, 0.0f);
    // Every entry of the blend data is filled with the same default reflection. With a blend
    // factor of 0 and box projection off, a shader can read them like ordinary probes.
    for (const ReflectionProbeEntry& e : data.probes)
    {
        EXPECT_EQ(e.boxCenter, Vector3f(0, 0, 0));
        EXPECT_EQ(e.boxExtent, Vector3f(inf, inf, inf));
        EXPECT_EQ(e.textureID, GetBuiltinBlackCubeTextureID());
        ExpectVector(e.hdr, 1.0f, 0.01f, 0.0f, 0.0f);
        EXPECT_EQ(e.probePosition, Vector3f(0, 0, 0));
        EXPECT_EQ(e.boxProjection, 0.0f);
    }

    // Mode 1 takes the custom cubemap: an RGBM one (encoding 2) at intensity 0.5 in gamma space
    // decodes with (5 x 0.5, 1).
    Cubemap* custom = NewObjectWithInstanceID<Cubemap>(kMemTexture);
    custom->SetLightmapFormat(2);
    s->m_DefaultReflectionMode = 1;
    s->m_CustomReflection = PPtr<Cubemap>(custom);
    s->m_ReflectionIntensity = 0.5f;
    // The new mode, cubemap and intensity reach the probe manager through this call, not when the
    // fields are written.
    s->Apply();
    EXPECT_EQ(probes->GetDefaultReflectionTexture(), custom->GetInstanceID());
    ExpectVector(probes->GetDefaultReflectionDecodeValues(), 2.5f, 1.0f, 0.0f, 0.0f);
    const ReflectionProbeBlendData customData = probes->GetDefaultReflectionData();
    // The entries must follow the change too, so neither the texture nor the decode values of the
    // black cube may remain in them.
    for (const ReflectionProbeEntry& e : customData.probes)
    {
        EXPECT_EQ(e.textureID, custom->GetTextureID());
        ExpectVector(e.hdr, 2.5f, 1.0f, 0.0f, 0.0f);
    }
    EXPECT_EQ(GetReflectionProbeRenderDepth(), 0);
}
