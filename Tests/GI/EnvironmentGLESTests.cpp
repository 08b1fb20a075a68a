// The skybox as the GI environment on the GLES device of real headless contexts: six faces of a
// six-pass sky, each face the pass the face table names, read back and converted to linear.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/GI/Enlighten/GIEnvironment.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Lighting/LightingGLESFixture.h"
#include "Tests/Lighting/StoredShaderSupport.h"

namespace
{
class GIEnvironmentGLESTest : public LightingGLESTest
{
protected:
    void SetUp() override
    {
        LightingGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        settings = NewObjectWithInstanceID<RenderSettings>(kMemBaseObject);
        settings->ResetToDefaults();
        settings->m_AmbientMode = 0;
        settings->m_AmbientIntensity = 1.0f;
        SetManagerByIndex(kRenderSettings, settings);
        CreateTempBufferPool();
    }
    void TearDown() override
    {
        ReleaseSkyboxBuffers();
        DestroyTempBufferPool();
        SetManagerByIndex(kRenderSettings, nullptr);
        LightingGLESTest::TearDown();
    }
    RenderSettings* settings = nullptr;
};
}  // namespace

TEST_F(GIEnvironmentGLESTest, SkyboxFacesBecomeTheEnvironmentCube)
{
    // Passes +z, -z, +x, -x, +y, -y; face i draws pass (2, 3, 4, 5, 0, 1)[i].
    Shader* shader = LoadSkyShader({"vec4(0.5, 0.0, 0.0, 1.0)", "vec4(0.0, 0.5, 0.0, 1.0)", "vec4(0.0, 0.0, 0.5, 1.0)",
        "vec4(0.5, 0.5, 0.0, 1.0)", "vec4(1.0, 1.0, 1.0, 1.0)", "vec4(0.5, 0.0, 0.5, 1.0)"});
    settings->m_SkyboxMaterial = Material::CreateMaterial(shader, 0);
    const Hash128 hash = ComputeAmbientHash(*settings, false);
    EXPECT_TRUE(hash.IsValid());

    std::vector<float> buffer(static_cast<size_t>(GIEnvironmentBufferSize(8)) / 4, -1.0f);
    ASSERT_TRUE(RenderGIEnvironment(*settings, false, 8, buffer.data()));
    // 0.5 to linear: 0.2140 from half floats, 0.2159 from 128 / 255.
    const float h = 0.215f;
    const float want[6][3] = {{0, 0, h}, {h, h, 0}, {1, 1, 1}, {h, 0, h}, {h, 0, 0}, {0, h, 0}};
    for (int f = 0; f < 6; ++f)
        for (int t : {0, 7, 27, 56, 63})
        {
            const float* texel = &buffer[static_cast<size_t>(f * 64 + t) * 4];
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(texel[k], want[f][k], 0.003f) << "face " << f << " texel " << t << " channel " << k;
            EXPECT_EQ(texel[3], 1.0f);
        }

    // Half the intensity scales the gamma value before it is made linear: 0.5 x 1 -> 0.2140.
    settings->m_AmbientIntensity = 0.5f;
    ASSERT_TRUE(RenderGIEnvironment(*settings, false, 8, buffer.data()));
    EXPECT_NEAR(buffer[static_cast<size_t>(2 * 64) * 4], 0.214f, 0.003f);
}
