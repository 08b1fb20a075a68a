// The skybox: faces or sphere by the material's passes, the camera-centred matrices, the sun's
// built-in values and the generated sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tests/Shaders/RecordingShaderFixture.h"

namespace
{
// Runs the skybox against a device that records its calls, so the tests read uploads, matrices and
// draw ranges from call arguments instead of pixels. Settings and camera are set up as in the GLES
// fixture, and the camera's defaults enter the expected matrices.
class SkyboxTest : public RecordingShaderFixture<Gles3RecordingDevice>
{
protected:
    void SetUp() override
    {
        RecordingShaderFixture::SetUp();
        settings = NewObjectWithInstanceID<RenderSettings>(kMemBaseObject);
        settings->ResetToDefaults();
        SetManagerByIndex(kRenderSettings, settings);
        camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
        camera->ResetToDefaults();
    }
    void TearDown() override
    {
        // The buffers are deleted through the device, so this has to come before the base
        // TearDown.
        ReleaseSkyboxBuffers();
        SetReflectionProbeRenderDepth(0);
        SetManagerByIndex(kRenderSettings, nullptr);
        RecordingShaderFixture::TearDown();
    }
    // One subshader of these passes; a non-empty tag names the pass's light mode.
    Material* MakeMaterial(const std::vector<std::string>& lightModes)
    {
        // The programs are the placeholder texts "v" and "f", which is enough for the matrix test.
        // The test that counts draws takes its shaders from LoadSkyShader, with real GLSL.
        std::string text = "Shader \"Sky\" { SubShader {";
        for (const std::string& mode : lightModes)
        {
            text += " Pass {";
            if (!mode.empty())
                text += " Tags { \"LightMode\" = \"" + mode + "\" }";
            text += " Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } }";
        }
        text += " } }";
        Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void.
        EXPECT_TRUE(shader->SetScript(text));
        return Material::CreateMaterial(shader, 0);
    }
    // Puts the light on an active object with a rotated Transform but does not store it in
    // settings->m_Sun, so SetupSkyboxSunLight has to find it by itself.
    Light* MakeDirectionalLight(const Quaternionf& rotation)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        go->Activate();
        t->SetLocalRotation(rotation);
        Light* light = NewObjectWithInstanceID<Light>(kMemBaseObject);
        light->ResetToDefaults();
        light->GetLightData().m_Type = kLightDirectional;
        go->AddComponentInternal(light);
        light->OnAfterLoad(0);
        light->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
        return light;
    }
    Vector4f Builtin(const char* name)
    {
        // The name table has to be filled before the lookup. Going by the shader's name instead of
        // an index constant checks that the value lands where a shader would read it.
        InitBuiltinParamNames();
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return device.GetBuiltinParamValues().GetVector(index);
    }

    RenderSettings* settings = nullptr;
    Camera* camera = nullptr;
};

}

TEST_F(SkyboxTest, CubeBufferHoldsTheSixFacesOnce)
{
    // Earlier calls are dropped so that the single upload counted below belongs to this first
    // request for the buffer.
    device.calls.clear();
    GfxBuffer* buffer = GetSkyboxCubeVertexBuffer();
    ASSERT_NE(buffer, nullptr);
    const std::vector<GfxCall> uploads = device.CallsOf(kGfxOpUpdateBuffer);
    ASSERT_EQ(uploads.size(), 1u);
    // The recorded call keeps the uploaded data as its last argument.
    const std::vector<uint8_t>& cube = uploads[0].Bytes(uploads[0].args.size() - 1);
    ASSERT_EQ(cube.size(), 864u);  // 36 vertices of 24 bytes
    // A vertex is three position floats, four bytes at offset 12 that are all 0xFF, and two
    // texture coordinates at offset 16. Each face has corners c0 to c3 as the triangles c0 c1 c2
    // and c0 c2 c3, so vertex 16 = 2 x 6 + 4 is c2 of face 2 and starts at byte 384.
    struct Expected
    {
        int vertex;
        float x, y, z, u, v;
    };
    const Expected vertices[] = {
        {0, -1, 1, 1, 0, 1},     // face 0, c0
        {2, 1, -1, 1, 1, 0},     // face 0, c2
        {5, -1, -1, 1, 0, 0},    // face 0, c3 closes the second triangle
        {7, -1, 1, -1, 1, 1},    // face 1, c1
        {16, 1, -1, -1, 1, 0},   // face 2, c2 of the second triangle
        {27, -1, 1, -1, 0, 1},   // face 4, c0 of the second triangle
        {35, -1, -1, -1, 0, 0},  // face 5, c3
    };
    for (const Expected& e : vertices)
    {
        const size_t at = static_cast<size_t>(e.vertex) * 24;
        float f[5];
        // Copied out with memcpy because the upload is a plain byte vector, not an array of
        // floats.
        std::memcpy(&f[0], &cube[at], 12);
        std::memcpy(&f[3], &cube[at + 16], 8);
        EXPECT_EQ(f[0], e.x) << e.vertex;
        EXPECT_EQ(f[1], e.y) << e.vertex;
        EXPECT_EQ(f[2], e.z) << e.vertex;
        EXPECT_EQ(std::vector<uint8_t>(cube.begin() + at + 12, cube.begin() + at + 16), std::vector<uint8_t>(4, 0xFF)) << e.vertex;
        EXPECT_EQ(f[3], e.u) << e.vertex;
        EXPECT_EQ(f[4], e.v) << e.vertex;
    }
    // Kept: no second upload; released through the device.
    EXPECT_EQ(GetSkyboxCubeVertexBuffer(), buffer);
    EXPECT_EQ(device.CallsOf(kGfxOpUpdateBuffer).size(), 1u);
    // Asking for the cube does not build the sphere, so its vertex count is still 0 and the
    // release below has one buffer to delete.
    EXPECT_EQ(GetSkyboxSphereVertexCount(), 0);
    ReleaseSkyboxBuffers();
    EXPECT_EQ(device.CallsOf(kGfxOpDeleteBuffer).size(), 1u);
}

TEST_F(SkyboxTest, MatricesAreCentredAndRestored)
{
    Matrix4x4f world, view, projection;
    // World and view differ from the identity, so a draw that left its own matrices or an identity
    // behind would fail the comparisons at the end.
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetScale(Vector3f(2, 2, 2));
    projection.SetIdentity();
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);

    // No material: nothing happens.
    device.calls.clear();
    DrawSkybox(nullptr, *camera);
    EXPECT_TRUE(device.calls.empty());

    // An orthographic camera still gets a perspective sky: the test below wants -1 at (3, 2),
    // which puts the distance into w.
    camera->SetOrthographic(true);
    Material* material = MakeMaterial({"", "", "", "", "", ""});
    device.calls.clear();
    DrawSkybox(material, *camera);
    // The first projection set during the draw is the sky's own; the saved one is put back
    // afterwards.
    const std::vector<GfxCall> projections = device.CallsOf(kGfxOpSetProjectionMatrix);
    ASSERT_GE(projections.size(), 1u);
    Matrix4x4f sky;
    std::memcpy(&sky, projections[0].Bytes(0).data(), sizeof(sky));
    // The bits are those of -0.999999f, a hair short of -1. With the entries checked here a point
    // at distance d gets z = 0.999999d - 0.006 and w = d + 1, so z/w stays below 1 and the far
    // plane does not cut the sky.
    uint32_t bits;
    std::memcpy(&bits, &sky.Get(2, 2), 4);
    EXPECT_EQ(bits, 0xBF7FFFEFu);
    EXPECT_EQ(sky.Get(3, 2), -1.0f);
    EXPECT_FLOAT_EQ(sky.Get(2, 3), -1.999999f * 0.003f);  // near 0.3 x 0.01
    // These two entries come through from the identity projection set above; the sky replaces the
    // depth terms and keeps the rest.
    EXPECT_EQ(sky.Get(0, 0), 1.0f);
    EXPECT_EQ(sky.Get(3, 3), 1.0f);
    // The first world matrix is the sky's scale. Its x translation is 0, so the 1 of the world
    // matrix set before does not move the sky.
    const std::vector<GfxCall> worlds = device.CallsOf(kGfxOpSetWorldMatrix);
    ASSERT_GE(worlds.size(), 1u);
    Matrix4x4f skyWorld;
    std::memcpy(&skyWorld, worlds[0].Bytes(0).data(), sizeof(skyWorld));
    EXPECT_EQ(skyWorld.Get(0, 0), 10000.0f);  // far 1000 x 10
    EXPECT_EQ(skyWorld.Get(2, 2), 10000.0f);
    EXPECT_EQ(skyWorld.Get(0, 3), 0.0f);

    // Compared byte for byte, since the matrices must come back as exact copies for whatever is
    // drawn after the sky.
    EXPECT_EQ(std::memcmp(&device.GetWorldMatrix(), &world, sizeof(world)), 0);
    EXPECT_EQ(std::memcmp(&device.GetViewMatrix(), &view, sizeof(view)), 0);
    EXPECT_EQ(std::memcmp(&device.GetProjectionMatrix(), &projection, sizeof(projection)), 0);
}

TEST_F(SkyboxTest, FacesOrSphereByThePasses)
{
    // Nothing is rasterised on this device, so one colour serves each pass and only the number and
    // range of draws count.
    const std::string white = "vec4(1.0)";
    // Draws can be fewer than passes: in the last case passes 0, 1 and 4 are allowed, which makes
    // 3 draws from 6 passes.
    struct Case
    {
        std::vector<std::string> modes;
        size_t passes;
        int draws;
        bool faces;
    } cases[] = {
        {{}, 6, 6, true},
        {{}, 5, 5, false},
        {{}, 7, 7, false},
        // A lit pass makes six passes a sphere; only always, vertex and forward-base passes draw.
        {{"ForwardBase", "Vertex", "ForwardAdd", "ShadowCaster", "Always", "ForwardAdd"}, 6, 3, false},
    };
    for (const Case& c : cases)
    {
        Material* material = Material::CreateMaterial(LoadSkyShader(std::vector<std::string>(c.passes, white), c.modes), 0);
        // Cleared after the material is made, so that calls from loading the shader are not taken
        // for the sky's.
        device.calls.clear();
        DrawSkybox(material, *camera);
        const std::vector<GfxCall> draws = device.CallsOf(kGfxOpDrawBuffers);
        ASSERT_EQ(draws.size(), static_cast<size_t>(c.draws)) << c.passes;
        for (size_t i = 0; i < draws.size(); ++i)
        {
            // The range travels as raw bytes in the last argument; the size check guards the
            // memcpy into the struct.
            const std::vector<uint8_t>& bytes = draws[i].Bytes(draws[i].args.size() - 1);
            ASSERT_EQ(bytes.size(), sizeof(DrawBuffersRange));
            DrawBuffersRange range;
            std::memcpy(&range, bytes.data(), sizeof(range));
            EXPECT_EQ(range.topology, kPrimitiveTriangles);
            // No indices are used, so faces are told apart by firstVertex alone: face 4 starts at
            // vertex 24.
            EXPECT_EQ(range.indexCount, 0u);
            // Face i from vertex 6i, or the whole sphere each time.
            EXPECT_EQ(range.firstVertex, c.faces ? 6u * i : 0u) << i;
            // The sphere's count is read after the draw, because it is 0 until a sphere has been
            // built.
            EXPECT_EQ(range.vertexCount, c.faces ? 6u : static_cast<uint32_t>(GetSkyboxSphereVertexCount())) << i;
        }
    }
}

TEST_F(SkyboxTest, SunLightValues)
{
    device.GetBuiltinParamValues().GetVector(0) = Vector4f(0, 0, 0, 0);
    // Without a light the shader still gets defined values: the direction (0, 0, -1) and a black
    // colour whose alpha is 0 too.
    SetupSkyboxSunLight(device);
    const Vector4f none = Builtin("_WorldSpaceLightPos0");
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.z, -1.0f);
    EXPECT_EQ(none.w, 0.0f);
    const Vector4f black = Builtin("_LightColor0");
    EXPECT_EQ(black.x, 0.0f);
    EXPECT_EQ(black.w, 0.0f);

    // A quarter turn about y takes (0, 0, -1) to (-1, 0, 0).
    MakeDirectionalLight(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    // The light is neither passed in nor named in the settings. The setup picks it up and writes
    // its (0, 0, -1) turned by its rotation, with w 0 for a direction.
    SetupSkyboxSunLight(device);
    const Vector4f direction = Builtin("_WorldSpaceLightPos0");
    EXPECT_NEAR(direction.x, -1.0f, 1e-5f);
    EXPECT_NEAR(direction.y, 0.0f, 1e-5f);
    EXPECT_NEAR(direction.z, 0.0f, 1e-5f);
    EXPECT_EQ(direction.w, 0.0f);
    const Vector4f color = Builtin("_LightColor0");
    EXPECT_FLOAT_EQ(color.x, 1.0f);
    EXPECT_FLOAT_EQ(color.y, 0.5f);
    EXPECT_FLOAT_EQ(color.z, 0.25f);

    // While a reflection probe renders, the direction stays but the colour is black.
    SetReflectionProbeRenderDepth(1);
    Builtin("_WorldSpaceLightPos0");
    // Nines overwrite the direction from the previous step, so the check below passes only if the
    // setup writes it again.
    device.GetBuiltinParamValues().GetVector(kBuiltinVectorLightPosition0) = Vector4f(9, 9, 9, 9);
    SetupSkyboxSunLight(device);
    EXPECT_NEAR(Builtin("_WorldSpaceLightPos0").x, -1.0f, 1e-5f);
    // The slot held the sun's red of 1 until now, so 0 shows that black was written rather than
    // the colour being skipped.
    EXPECT_EQ(Builtin("_LightColor0").x, 0.0f);
    EXPECT_EQ(Builtin("_LightColor0").w, 0.0f);
}

// Needs no device: the directions come from a function without arguments, and two calls must agree
// to the last bit.
TEST(SkyboxSphere, IsStableAndFinerNearTheHorizon)
{
    const std::vector<Vector3f> a = BuildSkyboxSphereDirections();
    const std::vector<Vector3f> b = BuildSkyboxSphereDirections();
    // The triangles are not indexed, so three directions in a row make one triangle and shared
    // corners are repeated.
    ASSERT_EQ(a.size() % 3, 0u);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3f)), 0);
    // 512 triangles are 1536 directions; having more means that some of them were split further.
    EXPECT_GT(a.size(), 512u * 3);  // more than the three uniform passes alone give

    double horizonArea = 0, poleArea = 0;
    int horizon = 0, pole = 0;
    for (size_t i = 0; i < a.size(); i += 3)
    {
        const Vector3f& p = a[i];
        const Vector3f& q = a[i + 1];
        const Vector3f& r = a[i + 2];
        for (const Vector3f* v : {&p, &q, &r})
            EXPECT_NEAR(v->x * v->x + v->y * v->y + v->z * v->z, 1.0f, 1e-5f);
        // Two edges from p give the area as half the length of their cross product. It is the flat
        // triangle's area, which is enough to compare sizes.
        const Vector3f u(q.x - p.x, q.y - p.y, q.z - p.z), w(r.x - p.x, r.y - p.y, r.z - p.z);
        const Vector3f c(u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x);
        const double area = 0.5 * std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
        // A triangle counts for the horizon when even its highest corner has |y| at most 0.25, and
        // for the poles when even its lowest is above 0.75. One with corners at 0.1, 0.2 and 0.3
        // counts for neither, so the two groups do not mix.
        const float top = std::fmax(std::fabs(p.y), std::fmax(std::fabs(q.y), std::fabs(r.y)));
        if (top <= 0.25f)
            horizonArea += area, ++horizon;
        else if (std::fmin(std::fabs(p.y), std::fmin(std::fabs(q.y), std::fabs(r.y))) > 0.75f)
            poleArea += area, ++pole;
    }
    // Both groups must have triangles before the mean areas below divide by their counts.
    ASSERT_GT(horizon, 0);
    ASSERT_GT(pole, 0);
    EXPECT_LT(horizonArea / horizon, poleArea / pole);
}
