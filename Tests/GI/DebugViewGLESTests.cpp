// The GI debug view's quad on the GLES device of real headless contexts, through the debug
// shaders as the content tool bakes them: the texture in the lower left corner under the
// renderer's UV layout, blended by the overlay's alpha, read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/GI/Enlighten/PalvoGPUTexture.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/GI/GIGLESSupport.h"
#include "Tests/Lighting/LightingGLESFixture.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
class GIDebugViewGLESTest : public LightingGLESTest
{
protected:
    void SetUp() override
    {
        LightingGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        mapper = NewObjectWithInstanceID<ScriptMapper>(kMemBaseObject);
        SetManagerByIndex(kScriptMapper, mapper);
        for (const char* name : {"Unlit/Color", "Hidden/GIDebug/TextureUV", "Hidden/GIDebug/UV1sAsPositions"})
        {
            std::string text;
            Bytes blob;
            ASSERT_TRUE(GetBakedShader(name, text, blob)) << name;
            mapper->GetShaders().Add(LoadStoredShader(text, blob)->GetInstanceID(), name);
        }
    }
    void TearDown() override
    {
        SetManagerByIndex(kScriptMapper, nullptr);
        LightingGLESTest::TearDown();
    }
    static void ExpectAt(const std::vector<uint8_t>& pixels, int x, int y, int r, int g, int b, const char* what)
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kTargetSize + static_cast<size_t>(x)) * 4];
        EXPECT_NEAR(p[0], r, 3) << what;
        EXPECT_NEAR(p[1], g, 3) << what;
        EXPECT_NEAR(p[2], b, 3) << what;
    }

    ScriptMapper* mapper = nullptr;
};
}  // namespace

TEST_F(GIDebugViewGLESTest, TheTextureUnderTheRenderersUVLayout)
{
    // 8 x 9 input-lighting texels: white, the last row zero.
    Texture2D* texture = CreateGITexture2D(8, 9, kTexFormatRGBA32, 0, "Palvo GI textype:7 (8x9)");
    ASSERT_NE(texture, nullptr);
    uint8_t* texels = texture->GetSharedData()->GetData();
    std::memset(texels, 255, 8 * 8 * 4);
    texture->SetFilterMode(0);
    texture->Apply(false, false);

    // A renderer whose realtime-lightmap coordinates cover its whole system.
    MeshRenderer* renderer = LightmapUVQuadRenderer();

    device->Clear(7, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // On 64 x 64: height min(54, 54 x 9 / 8) = 54, width 48, at (5, 5); the border from (4, 4).
    ASSERT_TRUE(DrawGIDebugQuad(*texture, renderer, kGIDebugInputLighting, 1.0f, kTargetSize, kTargetSize));
    const std::vector<uint8_t> pixels = ReadTarget();
    // (125, 176, 250) at 95 / 255 over white and over black.
    ExpectAt(pixels, 10, 10, 207, 226, 253, "white under the overlay");
    ExpectAt(pixels, 50, 40, 207, 226, 253, "white under the overlay, top right");
    ExpectAt(pixels, 20, 56, 47, 66, 93, "the zeroed last row under the overlay");
    ExpectAt(pixels, 4, 30, 255, 255, 255, "the border");
    ExpectAt(pixels, 60, 30, 0, 0, 0, "right of the quad");

    // A screen below 10 pixels: nothing.
    device->Clear(7, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    EXPECT_FALSE(DrawGIDebugQuad(*texture, renderer, kGIDebugInputLighting, 1.0f, 9, 64));
    ExpectAt(ReadTarget(), 10, 10, 0, 0, 0, "a screen too small");
}
