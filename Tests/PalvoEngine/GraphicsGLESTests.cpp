// A translated method draws through the GLES device of a real headless context: a temporary made
// active and cleared with GL.Clear, pass 0 of "Sample/Unlit Color" applied with SetPass, a quad over
// the whole target from GL.Begin(7), ReadPixels into a readable texture; every pixel read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace graphics_gles_tests
{
using namespace kovra::vm::translated;

class ManagedDrawingGLES : public EngineApiTest
{
protected:
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\" (EGL surfaceless platform on Mesa): " << context.error;
        EngineApiTest::SetUp();
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        CreateTempBufferPool();
        mapper = NewObjectWithInstanceID<ScriptMapper>(kMemBaseObject);
        SetManagerByIndex(kScriptMapper, mapper);
        std::string text;
        Bytes blob;
        ASSERT_TRUE(GetBakedShader("Sample/Unlit Color", text, blob));
        shader = LoadStoredShader(text, blob);
        ASSERT_TRUE(shader->IsSupported());
        mapper->GetShaders().Add(shader->GetInstanceID(), "Sample/Unlit Color");
        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetViewMatrix(identity);
        device->SetProjectionMatrix(identity);
        LoggedLines().clear();
    }
    void TearDown() override
    {
        DestroyTempBufferPool();
        SetManagerByIndex(kScriptMapper, nullptr);
        EngineApiTest::TearDown();
        Shader::CleanupShaderRuntime();
        RenderTextureSurfaceMap::Destroy();
        if (device != nullptr)
            DestroyTestDeviceGLES(device);
    }

    PalvoEngine_Material* Material()
    {
        PalvoEngine_Shader* found = PalvoEngine_Shader_Find(Str("Sample/Unlit Color"), nullptr);
        auto* material = As<PalvoEngine_Material>(NewObject(kovra::ids::kType_PalvoEngine_Material));
        PalvoEngine_Material__ctor_Shader(material, found, nullptr);
        return material;
    }
    // The pixels the translated method read back, as RGBA bytes.
    static std::vector<PalvoEngine_Color32> Pixels(PalvoEngine_Texture2D* texture)
    {
        KovraArray* array = PalvoEngine_Texture2D_GetPixels32_0(texture, nullptr);
        std::vector<PalvoEngine_Color32> out;
        for (uint32_t i = 0; array != nullptr && i < array->length; ++i)
            out.push_back(LoadElement<PalvoEngine_Color32>(array, static_cast<int32_t>(i)));
        return out;
    }
    // How many pixels differ from the colour by more than the tolerance in any channel.
    static int Mismatches(const std::vector<PalvoEngine_Color32>& pixels, int r, int g, int b, int a, int tolerance)
    {
        int bad = 0;
        for (const PalvoEngine_Color32& p : pixels)
            if (std::abs(p.r - r) > tolerance || std::abs(p.g - g) > tolerance || std::abs(p.b - b) > tolerance || std::abs(p.a - a) > tolerance)
                ++bad;
        return bad;
    }

    GfxDeviceGLES* device = nullptr;
    ScriptMapper* mapper = nullptr;
    Shader* shader = nullptr;
};

// The material's colour (1, 0.5, 0.25, 1) over every pixel of the 64 x 64 temporary.
TEST_F(ManagedDrawingGLES, AQuadFromGLBeginCoversTheTemporary)
{
    PalvoEngine_Texture2D* read = ScriptTests_GraphicsScripts_DrawToTemporary(Material(), true, kTexFormatARGB32, nullptr);
    ASSERT_NE(read, nullptr);
    const std::vector<PalvoEngine_Color32> pixels = Pixels(read);
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(Mismatches(pixels, 255, 128, 64, 255, 1), 0) << int(pixels[0].r) << " " << int(pixels[0].g) << " " << int(pixels[0].b);
    EXPECT_TRUE(LoggedErrors().empty());
}

// The clear alone leaves the target blue.
TEST_F(ManagedDrawingGLES, TheClearAloneIsBlue)
{
    const std::vector<PalvoEngine_Color32> pixels = Pixels(ScriptTests_GraphicsScripts_DrawToTemporary(Material(), false, kTexFormatARGB32, nullptr));
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(Mismatches(pixels, 0, 0, 255, 255, 1), 0) << int(pixels[0].r) << " " << int(pixels[0].g) << " " << int(pixels[0].b);
}

// ReadPixels takes ARGB32, RGB24 and the float formats: an RGBA32 destination is refused with the
// texture's message and keeps its cleared pixels.
TEST_F(ManagedDrawingGLES, ReadPixelsRefusesAnRGBA32Destination)
{
    const std::vector<PalvoEngine_Color32> pixels = Pixels(ScriptTests_GraphicsScripts_DrawToTemporary(Material(), true, kTexFormatRGBA32, nullptr));
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf"});
    EXPECT_EQ(Mismatches(pixels, 0, 0, 0, 0, 0), 0);
}

// Rectangles far outside the target read nothing outside either buffer; a destination outside the
// texture is refused with its message.
TEST_F(ManagedDrawingGLES, ReadPixelsFarOutsideTheTargetStaysInItsBuffers)
{
    PalvoEngine_RenderTexture* target = PalvoEngine_RenderTexture_GetTemporary_Int32_Int32(16, 16, nullptr);
    PalvoEngine_RenderTexture_set_active(target, nullptr);
    PalvoEngine_GL_Clear_Boolean_Boolean_Color(false, true, PalvoEngine_Color{0, 1, 0, 1}, nullptr);
    auto* texture = As<PalvoEngine_Texture2D>(NewObject(kovra::ids::kType_PalvoEngine_Texture2D));
    PalvoEngine_Texture2D__ctor_Int32_Int32_TextureFormat_Boolean(texture, 16, 16, kTexFormatARGB32, false, nullptr);
    const PalvoEngine_Rect rects[] = {
        {100000.0f, 100000.0f, 16.0f, 16.0f}, {-1e9f, -1e9f, 1e10f, 1e10f}, {-8.0f, -8.0f, 64.0f, 64.0f}, {8.0f, 8.0f, 2e9f, 2e9f}, {0.0f, 0.0f, NAN, 16.0f},
    };
    for (const PalvoEngine_Rect& r : rects)
        PalvoEngine_Texture2D_ReadPixels(texture, r, 0, 0, false, nullptr);
    EXPECT_TRUE(LoggedErrors().empty());
    PalvoEngine_Texture2D_ReadPixels(texture, PalvoEngine_Rect{0, 0, 16, 16}, 16, 0, false, nullptr);
    PalvoEngine_Texture2D_ReadPixels(texture, PalvoEngine_Rect{0, 0, 16, 16}, 0, -1, false, nullptr);
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Trying to read pixels out of bounds", "Trying to read pixels out of bounds"}));
    // The rectangle from (-8, -8) put the target's pixels from (0, 0) at (0, 0).
    const std::vector<PalvoEngine_Color32> pixels = Pixels(texture);
    ASSERT_EQ(pixels.size(), 256u);
    EXPECT_EQ((std::vector<int>{pixels[0].r, pixels[0].g, pixels[0].b, pixels[0].a}), (std::vector<int>{0, 255, 0, 255}));
    PalvoEngine_RenderTexture_set_active(nullptr, nullptr);
    PalvoEngine_RenderTexture_ReleaseTemporary(target, nullptr);
}
}
