// The built-in light parameters, keywords and scissor the forward passes set per light.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Lighting/ForwardLightList.h"
#include "Runtime/Lighting/ForwardLightParams.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ObjectLightLists.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// Runs the functions that load light data into shader state and reads the results back from a
// recording device. Some tests seed parameters or keywords with marker values first, so a slot
// that is left alone can be told from one that is written. Vectors and matrices land in the
// device's built-in values, keywords and textures in the set and sheet that LightShaderState
// refers to. One test feeds a real BuildForwardLightList record through the base and additive
// setup; the others fill lists or lights by hand. The last test takes its light texture from a
// registered callback.
void ExpectVector(const Vector4f& v, float x, float y, float z, float w, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
    EXPECT_NEAR(v.w, w, 1e-4f) << what;
}

// Rows of the expected matrix.
void ExpectMatrix(const Matrix4x4f& m, const float (&rows)[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.Get(r, c), rows[r][c], 1e-5f) << r << "," << c;
}

class ForwardLightParamsTest : public ::testing::Test
{
protected:
    void SetUp() override { InitBuiltinParamNames(); }
    void TearDown() override
    {
        // Unused slots have a null light. A filled slot owns the reference Light created, so a
        // test must not fill the same slot twice or the first light would not be released.
        for (ActiveLight& a : m_Active)
            if (a.light != nullptr)
                a.light->Release();
    }

    // The same values go into the light's own fields and into its render record, since the setup
    // functions take some from one and some from the other. A test that changes a light afterwards
    // has to change the side its function uses.
    SharedLightData& Light(int i, int type, const Vector3f& position, const ColorRGBAf& color, float range = 10.0f)
    {
        SharedLightData* d = PALVO_NEW(SharedLightData, kMemDefault, kMemDefault);
        d->m_Type = type;
        d->m_Range = range;
        d->m_LocalToWorld.SetTranslate(position);
        // A pure translation is inverted by negating it; this no longer matches if a test turns
        // the light.
        d->m_WorldToLocal.SetTranslate(Vector3f(-position.x, -position.y, -position.z));
        d->m_HasCookie = 0;
        d->m_RenderRecord.type = type;
        d->m_RenderRecord.color = color;
        d->m_RenderRecord.position = Vector4f(position.x, position.y, position.z, 1.0f);
        d->m_RenderRecord.range = range;
        d->m_RenderRecord.attenuation = 25.0f / (range * range);
        // A negative angle means no cone; spot tests that need one overwrite it.
        d->m_RenderRecord.spotAngle = -1.0f;
        m_Active[i] = ActiveLight{};
        m_Active[i].light = d;
        m_Active[i].type = type;
        m_Active[i].fade = 1.0f;
        return *d;
    }

    int Vec(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return index;
    }
    Vector4f& V(const char* name) { return device.GetBuiltinParamValues().GetVector(Vec(name)); }
    Matrix4x4f& LightMatrix()
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinMatrixParam("_LightMatrix0", &index));
        return device.GetBuiltinParamValues().GetMatrix(index);
    }
    bool On(const char* keyword) { return keywords.IsEnabled(GetShaderKeywordIndex(keyword)); }

    RecordingGfxDevice device{kRendererOpenGLES3};
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties;
    LightShaderState state{keywords, properties};
    ActiveLight m_Active[8] = {};
};

// A list record in its own buffer: header then the light pointers.
struct ListBuffer
{
    // The header must stay the first member with the pointers right behind it, because it finds
    // its lights by its own address.
    ForwardLightList header{};
    const ActiveLight* lights[8] = {};
};

TEST_F(ForwardLightParamsTest, ABasePassWithoutVertexOrMainLightsLeavesTheirParameters)
{
    V("palvo_4LightPosX0") = Vector4f(7, 7, 7, 7);
    V("palvo_LightColor0") = Vector4f(6, 6, 6, 6);
    V("_WorldSpaceLightPos0") = Vector4f(5, 5, 5, 5);
    V("_LightColor0") = Vector4f(1, 1, 1, 1);
    keywords.Enable(GetShaderKeywordIndex("VERTEXLIGHT_ON"));
    keywords.Enable(GetShaderKeywordIndex("SPOT"));
    ListBuffer list;
    list.header.lastPixelLightFade = 1.0f;
    list.header.lastVertexLightFade = 1.0f;
    SetupForwardBaseLights(list.header, state, device);
    EXPECT_FALSE(On("VERTEXLIGHT_ON"));
    // The light type keywords belong to the main light, so without one SPOT keeps its state.
    EXPECT_TRUE(On("SPOT"));
    ExpectVector(V("palvo_4LightPosX0"), 7, 7, 7, 7, "x positions");
    ExpectVector(V("palvo_LightColor0"), 6, 6, 6, 6, "vertex colour");
    ExpectVector(V("_WorldSpaceLightPos0"), 5, 5, 5, 5, "main position");
    // The colour is the exception: it is cleared, so the position left from another light adds
    // nothing.
    ExpectVector(V("_LightColor0"), 0, 0, 0, 0, "main colour");
}

TEST_F(ForwardLightParamsTest, ADirectionalMainLightWithoutCookieKeepsTheMatrixAndTexture)
{
    SharedLightData& sun = Light(0, kLightDirectional, Vector3f(0, 0, 0), ColorRGBAf(1, 0.5f, 0.25f, 1));
    // Forward axis (0, -1, 0): pointing down.
    sun.m_LocalToWorld.SetIdentity();
    // The forward axis is column 2, so these two writes turn it from (0, 0, 1) to (0, -1, 0).
    sun.m_LocalToWorld.Get(1, 2) = -1.0f;
    sun.m_LocalToWorld.Get(2, 2) = 0.0f;
    Matrix4x4f sentinel;
    sentinel.SetScale(Vector3f(3, 3, 3));
    LightMatrix() = sentinel;
    keywords.Enable(GetShaderKeywordIndex("POINT"));
    ListBuffer list;
    list.header.mainLight = &m_Active[0];
    list.header.lastPixelLightFade = 1.0f;
    list.header.lastVertexLightFade = 1.0f;
    SetupForwardBaseLights(list.header, state, device);
    // For a directional light the vector holds the direction towards it with w 0: the forward axis
    // negated. The record's position, (0, 0, 0, 1), is not used.
    ExpectVector(V("_WorldSpaceLightPos0"), 0, 1, 0, 0, "main position");
    ExpectVector(V("_LightColor0"), 1, 0.5f, 0.25f, 1, "main colour");
    EXPECT_TRUE(On("DIRECTIONAL"));
    EXPECT_FALSE(On("POINT"));
    EXPECT_EQ(LightMatrix().Get(0, 0), 3.0f);
    EXPECT_FALSE(properties.HasProperty(FastPropertyName::FromString("_LightTexture0")));
}

TEST_F(ForwardLightParamsTest, TheCrossFadedLightIsSplitBetweenBaseAndAdditivePasses)
{
    SharedLightData& a = Light(0, kLightPoint, Vector3f(1, 2, 3), ColorRGBAf(1, 1, 1, 1), 5.0f);
    Light(1, kLightPoint, Vector3f(4, 5, 6), ColorRGBAf(0.5f, 0.5f, 0.5f, 1), 10.0f);
    ListBuffer list;
    list.header.perPixelCount = 1;
    list.header.perVertexCount = 2;
    list.header.lastPixelLightFade = 0.25f;
    list.header.lastVertexLightFade = 1.0f;
    list.lights[0] = &m_Active[0];
    // The light at the end of the pixel part is listed again at the start of the vertex part,
    // which is how its remainder reaches the base pass.
    list.lights[1] = &m_Active[0];
    list.lights[2] = &m_Active[1];
    SetupForwardBaseLights(list.header, state, device);
    EXPECT_TRUE(On("VERTEXLIGHT_ON"));
    ExpectVector(V("palvo_4LightPosX0"), 1, 4, 0, 0, "x");
    ExpectVector(V("palvo_4LightPosY0"), 2, 5, 0, 0, "y");
    ExpectVector(V("palvo_4LightPosZ0"), 3, 6, 0, 0, "z");
    // 25 / 5² is 1 and 25 / 10² is 0.25; the unused slots get 1, and their zero colour keeps them
    // dark.
    ExpectVector(V("palvo_4LightAtten0"), 1, 0.25f, 1, 1, "attenuation");
    // The first vertex light takes 1 - 0.25 of its colour, alpha included, and the additive pass
    // below takes 0.25, so the two add up to the full light.
    ExpectVector(V("palvo_LightColor0"), 0.75f, 0.75f, 0.75f, 0.75f, "faded copy");
    ExpectVector(V("palvo_LightColor1"), 0.5f, 0.5f, 0.5f, 1, "last vertex light");
    ExpectVector(V("palvo_LightColor2"), 0, 0, 0, 0, "unused");
    ExpectVector(V("palvo_LightColor3"), 0, 0, 0, 0, "unused");

    SetupForwardAddLight(a, state, 0.25f, device);
    ExpectVector(V("_WorldSpaceLightPos0"), 1, 2, 3, 1, "additive position");
    ExpectVector(V("_LightColor0"), 0.25f, 0.25f, 0.25f, 0.25f, "additive colour");
    EXPECT_TRUE(On("POINT"));
}

// Five point lights of importance 5..1 and a budget of 4: the fourth fades out of its additive
// pass at (2 - 1) / (3 - 1 + 0.001) and is drawn again in the base pass at the rest.
TEST_F(ForwardLightParamsTest, TheLastPixelLightIsSharedWithTheBasePass)
{
    ActiveLights lights;
    for (int i = 0; i < 5; ++i)
    {
        Light(i, kLightPoint, Vector3f(static_cast<float>(i), 0, 0), ColorRGBAf(1, 1, 1, 1));
        m_Active[i].cullingMask = 0xFFFFFFFFu;
        m_Active[i].lightmapKind = 2;
        // The pointer is now held by m_Active and by lights, so each holder gets its own
        // reference; TearDown gives back the one of m_Active.
        m_Active[i].light->AddRef();
        lights.lights.push_back(m_Active[i]);
    }
    const ObjectLightEntry entries[5] = {{0, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 1}};
    ObjectLightNode node{};
    ForwardLightSettings settings;
    settings.maxPixelLights = 4;
    settings.base.SetZero();
    dynamic_array<uint8_t> buffer;
    const ForwardLightList& list = GetForwardLightList(buffer, BuildForwardLightList(buffer, entries, 5, lights, node, settings));
    ASSERT_EQ(list.perPixelCount, 4);
    ASSERT_EQ(list.perVertexCount, 2);

    SetupForwardBaseLights(list, state, device);
    ExpectVector(V("palvo_4LightPosX0"), 3, 4, 0, 0, "the fourth again, then the fifth");
    ExpectVector(V("palvo_LightColor0"), 0.50025f, 0.50025f, 0.50025f, 0.50025f, "the fourth's rest");
    ExpectVector(V("palvo_LightColor1"), 1, 1, 1, 1, "the fifth");
    ExpectVector(V("palvo_LightColor2"), 0, 0, 0, 0, "unused");

    // Index 3 is the last pixel light, the one to which lastPixelLightFade applies: 0.49975 here
    // and 0.50025 in the base pass make 1.
    SetupForwardAddLight(*list.GetLights()[3]->light, state, list.lastPixelLightFade, device);
    ExpectVector(V("_LightColor0"), 0.49975f, 0.49975f, 0.49975f, 0.49975f, "the fourth's additive pass");
    ExpectVector(V("_WorldSpaceLightPos0"), 3, 0, 0, 1, "the fourth's position");
}

TEST_F(ForwardLightParamsTest, LightMatricesOfPointSpotAndCookieDirectionalLights)
{
    SharedLightData& point = Light(0, kLightPoint, Vector3f(1, 2, 3), ColorRGBAf(1, 1, 1, 1), 2.0f);
    ComputeLightMatrix(point, device);
    // Translate by the negated position, then scale by 1 / range: (-1, -2, -3) × 0.5 gives the
    // last column.
    ExpectMatrix(LightMatrix(), {{0.5f, 0, 0, -0.5f}, {0, 0.5f, 0, -1}, {0, 0, 0.5f, -1.5f}, {0, 0, 0, 1}});

    // 90 degrees: the cotangent of 45 is 1, so w becomes 2·z / 1 of the scaled point.
    SharedLightData& spot = Light(1, kLightSpot, Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 1), 4.0f);
    spot.m_SpotAngle = 90.0f;
    spot.m_SpotCotangent = 1.0f;
    ComputeLightMatrix(spot, device);
    ExpectMatrix(LightMatrix(), {{0.25f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.25f, 0}, {0, 0, 0.5f, 0}});

    SharedLightData& sun = Light(2, kLightDirectional, Vector3f(2, 0, 0), ColorRGBAf(1, 1, 1, 1));
    sun.m_HasCookie = 1;
    sun.m_CookieSize = 4.0f;
    ComputeLightMatrix(sun, device);
    // Scale is 1 / 4. The x offset is -2 / 4 + 0.5 = 0 and the y offset 0 + 0.5, which puts the
    // light's position in the middle of the cookie; the z row is flattened to zero.
    ExpectMatrix(LightMatrix(), {{0.25f, 0, 0, 0}, {0, 0.25f, 0, 0.5f}, {0, 0, 0, 0}, {0, 0, 0, 1}});
    SetLightKeywords(sun, keywords);
    EXPECT_TRUE(On("DIRECTIONAL_COOKIE"));
    EXPECT_FALSE(On("DIRECTIONAL"));
}

TEST_F(ForwardLightParamsTest, TheVertexLitPassPutsLightsInViewSpace)
{
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -5));
    device.SetViewMatrix(view);
    // Stale values in slots the pass does not use.
    V("palvo_LightColor3") = Vector4f(9, 9, 9, 9);
    V("palvo_SpotDirection3") = Vector4f(8, 8, 8, 8);
    Light(0, kLightPoint, Vector3f(1, 2, 3), ColorRGBAf(1, 0.5f, 0.25f, 0.7f), 2.0f);
    m_Active[0].fade = 0.5f;
    const ActiveLight* lights[1] = {&m_Active[0]};
    SetupVertexLitLightsFromList(1, lights, state, device);
    EXPECT_TRUE(On("POINT"));
    EXPECT_FALSE(On("SPOT"));
    ExpectVector(V("palvo_VertexLightParams"), 1, 0, 1, 0, "count");
    // Alpha is set to 1 whatever the light has, and the fade of 0.5 scales the rest.
    ExpectVector(V("palvo_LightColor0"), 0.5f, 0.25f, 0.125f, 1, "colour");
    ExpectVector(V("palvo_LightPosition0"), 1, 2, -2, 1, "position");
    ExpectVector(V("palvo_SpotDirection0"), 0, 0, 1, 0, "spot direction");
    // x and y of -1 and 1 stand for no cone, z is 25 / 2² and w the squared range.
    ExpectVector(V("palvo_LightAtten0"), -1, 1, 6.25f, 4, "attenuation");
    for (const char* slot : {"palvo_LightColor1", "palvo_LightColor3", "palvo_LightColor7"})
        ExpectVector(V(slot), 0, 0, 0, 0, slot);
    // Unused slots up to the eighth are blanked in colour and position, while their spot direction
    // is left alone.
    for (const char* slot : {"palvo_LightPosition1", "palvo_LightPosition7"})
        ExpectVector(V(slot), 0, 0, 1, 0, slot);
    ExpectVector(V("palvo_SpotDirection3"), 8, 8, 8, 8, "kept");
}

TEST_F(ForwardLightParamsTest, SpotAnglesInTheVertexLitPass)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    SharedLightData& flat = Light(0, kLightSpot, Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 1));
    // A spot light with angle 0 is treated as having no cone, so it gets the values and the
    // keyword of a point light.
    flat.m_RenderRecord.spotAngle = 0.0f;
    const ActiveLight* lights[2] = {&m_Active[0], &m_Active[0]};
    SetupVertexLitLightsFromList(1, lights, state, device);
    EXPECT_TRUE(On("POINT"));
    ExpectVector(V("palvo_SpotDirection0"), 0, 0, 1, 0, "angle 0 direction");
    EXPECT_EQ(V("palvo_LightAtten0").x, -1.0f);

    SharedLightData& cone = Light(1, kLightSpot, Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 1));
    cone.m_RenderRecord.spotAngle = 60.0f;
    cone.m_RenderRecord.direction = Vector4f(0, 0, 1, 0);
    lights[1] = &m_Active[1];
    SetupVertexLitLightsFromList(2, lights, state, device);
    EXPECT_TRUE(On("SPOT"));
    EXPECT_FALSE(On("POINT"));
    ExpectVector(V("palvo_SpotDirection1"), 0, 0, -1, 0, "cone direction");
    // cos 30° = 0.866025, cos 15° = 0.965926.
    EXPECT_NEAR(V("palvo_LightAtten1").x, 0.866025f, 1e-5f);
    // 1 / (0.965926 - 0.866025), from the quarter and half angles.
    EXPECT_NEAR(V("palvo_LightAtten1").y, 10.0099f, 1e-3f);
}

TEST_F(ForwardLightParamsTest, TheScissorCoversTheLightsPartOfTheViewport)
{
    const Rectf light(0.25f, 0.25f, 0.5f, 0.5f);
    const Rectf viewport(10, 20, 640, 480);
    // Flag 0 adds the viewport's origin: 10 + 0.25 × 640 = 170 and 20 + 0.25 × 480 = 140. Flag 1
    // leaves it out, giving 160 and 120; the size is the same in both.
    struct Case { uint32_t flags; RectInt expected; } cases[] = {
        {0, {170, 140, 320, 240}},
        {1, {160, 120, 320, 240}},
    };
    for (const Case& c : cases)
    {
        SetLightScissorRect(light, viewport, c.flags, device);
        EXPECT_TRUE(device.IsScissorEnabled());
        EXPECT_EQ(device.GetScissorRect(), c.expected) << c.flags;
    }
    RestoreScissor(true, RectInt{1, 2, 3, 4}, device);
    EXPECT_TRUE(device.IsScissorEnabled());
    EXPECT_EQ(device.GetScissorRect(), (RectInt{1, 2, 3, 4}));
    RestoreScissor(false, RectInt{1, 2, 3, 4}, device);
    EXPECT_FALSE(device.IsScissorEnabled());
}
}  // namespace

// The light texture each type takes, with real texture objects.
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Lighting/LightTestSupport.h"

namespace
{
// The cookie source is a plain function without arguments, so the texture has to reach it through
// a variable of the file.
Texture2D* s_SpotCookie = nullptr;
Texture* SpotCookie() { return s_SpotCookie; }

class LightTextureTest : public LightCullingTest
{
protected:
    void TearDown() override
    {
        // The source is global, so it is unregistered or a later test would be handed this test's
        // cookie.
        SetDefaultSpotCookieSource(nullptr);
        s_SpotCookie = nullptr;
        LightCullingTest::TearDown();
    }
};

TEST_F(LightTextureTest, SpotLightsTakeTheScenesCookieAndDirectionalOnesKeepTheLastTexture)
{
    RecordingGfxDevice device{kRendererOpenGLES3};
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties;
    LightShaderState state{keywords, properties};
    SharedLightData* light = PALVO_NEW(SharedLightData, kMemDefault, kMemDefault);
    const int32_t name = FastPropertyName::FromString("_LightTexture0");
    ASSERT_GE(name, 0);

    light->m_Type = kLightSpot;
    SetLightColorAndTexture(*light, state, 1.0f, device);
    EXPECT_FALSE(properties.HasProperty(name)) << "no scene cookie: nothing set";

    s_SpotCookie = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    SetDefaultSpotCookieSource(&SpotCookie);
    SetLightColorAndTexture(*light, state, 1.0f, device);
    const int offset = properties.FindTextureOffset(name);
    ASSERT_GE(offset, 0);
    EXPECT_EQ(properties.GetTextureAt(offset).textureID, s_SpotCookie->GetTextureID());

    light->m_Type = kLightDirectional;
    SetLightColorAndTexture(*light, state, 1.0f, device);
    // The sheet is shared by successive lights, and a directional light without a cookie writes no
    // texture, so the spot cookie stays.
    EXPECT_EQ(properties.GetTextureAt(properties.FindTextureOffset(name)).textureID, s_SpotCookie->GetTextureID());
    light->Release();
}
}  // namespace
