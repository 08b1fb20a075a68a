// The canvas's default shader on the GLES device of real headless contexts: a stencil-writing mask
// drawn with the alpha-clip keyword leaves no stencil under its transparent texels, so a masked
// draw after it shows only where the mask's texture is opaque.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
constexpr int kWidth = 64;
constexpr int kHeight = 32;

class UIDefaultScreen : public ScreenManager
{
public:
    UIDefaultScreen() : ScreenManager(kWidth, kHeight) {}
};

class UIDefaultGLES : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\" (EGL surfaceless platform on Mesa): " << context.error;
        ObjectModelTest::SetUp();
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        SetScreenManagerFactory([]() -> ScreenManager* { return new UIDefaultScreen(); });
        CreateScreenManager();
        std::string text;
        Bytes blob;
        ASSERT_TRUE(GetBakedShader("UI/Default", text, blob));
        shader = LoadStoredShader(text, blob);
        ASSERT_TRUE(shader->IsSupported());
        InitializeBuiltinTextures();
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            device->DestroyRenderSurface(color);
            device->DestroyRenderSurface(depth);
        }
        CleanupBuiltinTextures();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        ObjectModelTest::TearDown();
        Shader::CleanupShaderRuntime();
        if (device != nullptr)
            DestroyTestDeviceGLES(device);
    }

    // A colour target with a depth-stencil surface (made once), blue, stencil 0; quads placed in its pixels.
    void BindTarget()
    {
        if (color == nullptr)
        {
            color = device->CreateRenderColorSurface(device->CreateTextureID(), kWidth, kHeight, 1, 1, kTexDim2D, 0, 0);
            depth = device->CreateRenderDepthSurface(0, kWidth, kHeight, 1, kTexDim2D, 2, 0);
        }
        RenderSurfaceSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        device->SetRenderTargets(setup);
        device->SetViewport(RectInt{0, 0, kWidth, kHeight});
        device->Clear(7, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        Matrix4x4f projection = OrthoMatrixFromRect(Rectf(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)));
        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(identity);
        // The overlay canvases' depth test: always.
        GetGlobalShaderState().properties.SetFloat(FastPropertyName::FromString("palvo_GUIZTestMode"), 8.0f);
    }
    // A material on the shader with these stencil settings, as the stencil cache makes them.
    Material* StencilMaterial(float ref, float pass, float compare, float writeMask, float colorMask, bool alphaClip)
    {
        Material* m = Material::CreateMaterial(shader, 61);
        const struct
        {
            const char* name;
            float value;
        } values[] = {{"_StencilRef", ref},         {"_StencilPass", pass},          {"_StencilCompare", compare},
                      {"_StencilReadMask", 255.0f}, {"_StencilWriteMask", writeMask}, {"_ColorWriteMask", colorMask},
                      {"_UseAlphaClip", alphaClip ? 1.0f : 0.0f}};
        for (const auto& v : values)
            m->SetFloat(FastPropertyName::FromString(v.name), v.value);
        if (alphaClip)
            m->EnableKeyword("PALVO_UI_ALPHACLIP");
        return m;
    }
    // Two point-filtered texels: transparent on the left, opaque white on the right.
    Texture2D* HalfTransparentTexture()
    {
        Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
        EXPECT_TRUE(texture->InitTexture(2, 1, kTexFormatRGBA32, 0, 1, 1, nullptr));
        ImageReference level;
        EXPECT_TRUE(texture->GetWriteImageReference(level, 0, 0));
        const uint8_t texels[8] = {0, 0, 0, 0, 255, 255, 255, 255};
        std::memcpy(level.GetData(), texels, sizeof(texels));
        texture->SetFilterMode(0);
        texture->Apply(false, false);
        return texture;
    }
    // The target's pixels, rows from the bottom.
    std::vector<uint8_t> Read()
    {
        device->BeforeDrawCall();
        std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4, 0xCD);
        device->CaptureScreenshot(0, 0, kWidth, kHeight, pixels.data());
        return pixels;
    }
    static std::string At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
        if (p[0] <= 2 && p[1] >= 253 && p[2] <= 2)
            return "green";
        if (p[0] <= 2 && p[1] <= 2 && p[2] >= 253)
            return "blue";
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }

    GfxDeviceGLES* device = nullptr;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    Shader* shader = nullptr;
};

// The mask writes ref 1 (Replace, Always, colour 0) over the whole target from the two-texel
// texture; a green quad then tests Equal 1 with Keep and write mask 0. With the keyword the left
// half (transparent texel) keeps stencil 0 and stays blue; without it the whole mask writes.
TEST_F(UIDefaultGLES, AlphaClipKeepsTransparentTexelsOutOfTheStencil)
{
    struct Case
    {
        bool alphaClip;
        const char* left;
        const char* right;
    };
    const Case cases[] = {{true, "blue", "green"}, {false, "green", "green"}};
    Texture2D* maskTexture = HalfTransparentTexture();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alphaClip ? "alpha clip" : "no alpha clip");
        BindTarget();
        Material* mask = StencilMaterial(1, 2, 8, 255, 0, c.alphaClip);
        Material* masked = StencilMaterial(1, 0, 3, 0, 15, false);
        const Rectf whole(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
        DrawGUITexture(whole, maskTexture, ColorRGBA32(255, 255, 255, 255), mask);
        DrawGUITexture(whole, GetBuiltinWhiteTexture(), ColorRGBA32(0, 255, 0, 255), masked);
        const std::vector<uint8_t> pixels = Read();
        for (int y : {2, kHeight / 2, kHeight - 3})
        {
            EXPECT_EQ(At(pixels, 2, y), c.left) << y;
            EXPECT_EQ(At(pixels, kWidth / 2 - 3, y), c.left) << y;
            EXPECT_EQ(At(pixels, kWidth / 2 + 2, y), c.right) << y;
            EXPECT_EQ(At(pixels, kWidth - 3, y), c.right) << y;
        }
    }
    // The GUI texture material is asked for even when a material is given; the test has no
    // resource file.
    for (const std::string& error : LoggedErrors())
        EXPECT_EQ(error, "The resource Internal-GUITexture.shader could not be loaded from the resource file!");
}
}  // namespace
