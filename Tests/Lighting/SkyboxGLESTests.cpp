// The skybox on the GLES device of real headless contexts, read back: a six-face sky seen along
// three axes, and a one-pass sky showing the sun's colour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Lighting/LightingGLESFixture.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"

namespace
{
// Adds to the lighting fixture what DrawSkybox works from: a RenderSettings registered as the
// manager, which names the sun, and a camera with default values. The viewing direction comes from
// the view matrix LookAlong sets on the device, so the camera object stays the same in every test.
class SkyboxGLESTest : public LightingGLESTest
{
protected:
    void SetUp() override
    {
        LightingGLESTest::SetUp();
        // A fatal failure inside the base SetUp returns only from that function, so it has to be
        // looked for here before more objects are made.
        if (HasFatalFailure())
            return;
        settings = NewObjectWithInstanceID<RenderSettings>(kMemBaseObject);
        settings->ResetToDefaults();
        SetManagerByIndex(kRenderSettings, settings);
        camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
        camera->ResetToDefaults();
    }
    void TearDown() override
    {
        // Buffers, probe depth and manager slot are global and outlive the test, so they are reset
        // before the base fixture ends. A depth left at 1 would turn the next one-pass sky black.
        ReleaseSkyboxBuffers();
        SetReflectionProbeRenderDepth(0);
        SetManagerByIndex(kRenderSettings, nullptr);
        LightingGLESTest::TearDown();
    }
    // View rows: right, up and the negated forward direction (the camera looks down -z).
    void LookAlong(const Vector3f& right, const Vector3f& up, const Vector3f& forward)
    {
        // Translation stays zero and only the rotation rows are filled. Looking along +x with
        // right (0, 0, -1), the world point (1, 0, 0) becomes (0, 0, -1), straight ahead of the
        // camera.
        Matrix4x4f view;
        view.SetIdentity();
        const Vector3f rows[3] = {right, up, Vector3f(-forward.x, -forward.y, -forward.z)};
        for (int r = 0; r < 3; ++r)
        {
            view.Get(r, 0) = rows[r].x;
            view.Get(r, 1) = rows[r].y;
            view.Get(r, 2) = rows[r].z;
        }
        device->SetViewMatrix(view);
    }
    std::vector<uint8_t> DrawAndRead(Material* material)
    {
        // None of the skies here is grey, so a pixel the sky missed still reads 128 in each
        // channel and can be told from a drawn one.
        device->Clear(7, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f), 1.0f, 0);
        DrawSkybox(material, *camera);
        return ReadTarget();
    }
    static void ExpectCentre(const std::vector<uint8_t>& pixels, int r, int g, int b, const char* what)
    {
        LightingGLESTest::ExpectCentre(pixels, r, g, b, 2, what);
    }

    RenderSettings* settings = nullptr;
    Camera* camera = nullptr;
};
}

TEST_F(SkyboxGLESTest, SixFacesSeenAlongThreeAxes)
{
    // Faces +z, -z, +x, -x, +y, -y.
    Shader* shader = LoadSkyShader({"vec4(1.0, 0.0, 0.0, 1.0)", "vec4(0.0, 1.0, 0.0, 1.0)", "vec4(0.0, 0.0, 1.0, 1.0)",
                                    "vec4(1.0, 1.0, 0.0, 1.0)", "vec4(1.0, 1.0, 1.0, 1.0)", "vec4(1.0, 0.0, 1.0, 1.0)"});
    // Six unlit passes are what selects the cube faces; with another count the sphere would be
    // drawn and the directions below would mean nothing.
    ASSERT_EQ(shader->GetRuntimeShader()->GetActiveSubShader().GetPassCount(), 6);
    Material* material = Material::CreateMaterial(shader, 0);

    LookAlong(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    ExpectCentre(DrawAndRead(material), 255, 0, 0, "+z");
    // In each call right x up gives forward, so the view matrix mirrors and turns the winding
    // round. The passes of LoadSkyShader use Cull Off, so the faces show all the same.
    LookAlong(Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(1, 0, 0));
    ExpectCentre(DrawAndRead(material), 0, 0, 255, "+x");
    // Looking straight up, (0, 1, 0) would be parallel to the view direction, so another up vector
    // is needed.
    LookAlong(Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0));
    ExpectCentre(DrawAndRead(material), 255, 255, 255, "+y");
    LookAlong(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    ExpectCentre(DrawAndRead(material), 255, 0, 255, "-y");

    // The whole view is sky: a corner shows it too, not the clear colour.
    LookAlong(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    // Byte 1 is the green of the first pixel. Each of the six face colours has green 0 or 255, so
    // 128 can only come from the clear, whichever face the corner meets.
    const std::vector<uint8_t> pixels = DrawAndRead(material);
    EXPECT_NE(pixels[1], 128) << "corner left as cleared";

    // Without a material nothing is drawn.
    ExpectCentre(DrawAndRead(nullptr), 128, 128, 128, "no material");
}

TEST_F(SkyboxGLESTest, OnePassSkyShowsTheSunUnlessAProbeRenders)
{
    // The fragment writes _LightColor0 unchanged, so the pixel read back is the sun colour the
    // skybox handed to the shader.
    Shader* shader = LoadSkyShader({"_LightColor0"});
    Material* material = Material::CreateMaterial(shader, 0);
    LookAlong(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));

    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    t->ResetToDefaults();
    go->AddComponentInternal(t);
    go->Activate();
    Light* sun = NewObjectWithInstanceID<Light>(kMemBaseObject);
    sun->ResetToDefaults();
    sun->GetLightData().m_Type = kLightDirectional;
    go->AddComponentInternal(sun);
    sun->OnAfterLoad(0);
    sun->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    // The sun is named in the settings here; SunLightValues in SkyboxTests covers a light that was
    // not named.
    settings->m_Sun = PPtr<Light>(sun);

    // 0.5 x 255 = 127.5 and 0.25 x 255 = 63.75, read back as 128 and 64.
    ExpectCentre(DrawAndRead(material), 255, 128, 64, "the sun's colour");
    // Only the depth changes between the two draws. Black is not the grey of the clear, so the
    // sphere is still drawn and just its sun colour is gone.
    SetReflectionProbeRenderDepth(1);
    ExpectCentre(DrawAndRead(material), 0, 0, 0, "black while a probe renders");
}

TEST_F(SkyboxGLESTest, OtherPassCountsAndLitShadersDrawTheSphereWithTheAllowedPasses)
{
    const std::string red = "vec4(1.0, 0.0, 0.0, 1.0)", green = "vec4(0.0, 1.0, 0.0, 1.0)", blue = "vec4(0.0, 0.0, 1.0, 1.0)";
    const std::string cyan = "vec4(0.0, 1.0, 1.0, 1.0)", magenta = "vec4(1.0, 0.0, 1.0, 1.0)";
    struct Case
    {
        std::vector<std::string> fragments;
        std::vector<std::string> modes;
        int r, g, b;  // the last pass drawn, in every direction
        const char* what;
    };
    // Passes are drawn in order over each other, so the last allowed one is what is seen. In the
    // third case passes 0, 1 and 4 are allowed and leave cyan; if pass 5 were drawn too, red would
    // show.
    const Case cases[] = {
        {{red, green, blue, magenta, cyan}, {}, 0, 255, 255, "five passes"},
        {{red, green, blue, magenta, cyan, red, blue}, {}, 0, 0, 255, "seven passes"},
        // A lit pass makes six passes a sphere; forward-add and shadow-caster passes are not drawn.
        {{green, blue, red, magenta, cyan, red}, {"ForwardBase", "Vertex", "ForwardAdd", "ShadowCaster", "Always", "ForwardAdd"}, 0, 255, 255,
         "six passes with lit ones"},
    };
    for (const Case& c : cases)
    {
        // One colour in three directions is the mark of the sphere. Drawn as faces, the third case
        // would give green along +z from pass 0 and red along +x from pass 2.
        Material* material = Material::CreateMaterial(LoadSkyShader(c.fragments, c.modes), 0);
        LookAlong(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
        ExpectCentre(DrawAndRead(material), c.r, c.g, c.b, c.what);
        LookAlong(Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(1, 0, 0));
        ExpectCentre(DrawAndRead(material), c.r, c.g, c.b, c.what);
        LookAlong(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
        ExpectCentre(DrawAndRead(material), c.r, c.g, c.b, c.what);
    }
}
