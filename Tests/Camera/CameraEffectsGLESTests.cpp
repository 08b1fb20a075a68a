// GUI textures (and the cube passes) with the shipped shaders on the GLES device of real headless
// contexts, read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CubemapPasses.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
typedef std::vector<uint8_t> Pixels;

class CameraEffectsGLESTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\": " << context.error;
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        ObjectModelTest::SetUp();
        LoggedLines().clear();
        CreateTempBufferPool();
        mapper = NewObjectWithInstanceID<ScriptMapper>(kMemBaseObject);
        SetManagerByIndex(kScriptMapper, mapper);
    }
    void TearDown() override
    {
        SetResourcePersistenceHooks(nullptr);
        GetBuiltinResources().UnloadAll();
        GetCameraRegistry().SetCurrentCamera(nullptr);
        DestroyTempBufferPool();
        SetManagerByIndex(kScriptMapper, nullptr);
        ObjectModelTest::TearDown();
        Shader::CleanupShaderRuntime();
        RenderTextureSurfaceMap::Destroy();
        DestroyTestDeviceGLES(device);
    }

    // The shipped shader, named in the script mapper.
    Shader* UseShippedShader(const char* name)
    {
        std::string text;
        Bytes blob;
        EXPECT_TRUE(GetBakedShader(name, text, blob)) << name;
        Shader* shader = LoadStoredShader(text, blob);
        EXPECT_NE(shader->GetRuntimeShader(), nullptr) << name;
        mapper->GetShaders().Add(shader->GetInstanceID(), name);
        return shader;
    }
    RenderTexture* MakeTarget(int width, int height)
    {
        RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
        texture->SetWidth(width);
        texture->SetHeight(height);
        EXPECT_TRUE(texture->Create());
        return texture;
    }
    Pixels ReadBack(RenderTexture* texture, int width, int height)
    {
        RenderTexture::SetActive(texture);
        Pixels pixels(static_cast<size_t>(width) * height * 4, 0xCD);
        ImageReference image(width, height, width * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, width, height, 0, 0));
        return pixels;
    }
    // A cube render texture of one colour on every face; mips when asked (not generated).
    RenderTexture* MakeCube(int size, bool mips, const ColorRGBAf* color)
    {
        RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetDimension(kTexDimCube);
        texture->SetDepthFormat(0);
        texture->SetMipMap(mips);
        texture->SetGenerateMips(false);
        EXPECT_TRUE(texture->Create());
        if (color != nullptr)
            for (int face = 0; face < 6; ++face)
                for (int mip = 0; (mips || mip == 0) && (size >> mip) > 0; ++mip)
                {
                    EXPECT_TRUE(RenderTexture::SetActive(texture, mip, face));
                    device->Clear(1, *color, 1.0f, 0);
                }
        return texture;
    }
    // Every pixel of every face of the mip is that colour.
    void ExpectCubeMip(RenderTexture* texture, int mip, const std::vector<uint8_t>& rgba, int tolerance = 1)
    {
        const int size = texture->GetWidth() >> mip;
        for (int face = 0; face < 6; ++face)
        {
            ASSERT_TRUE(RenderTexture::SetActive(texture, mip, face));
            Pixels pixels(static_cast<size_t>(size) * size * 4, 0xCD);
            ImageReference image(size, size, size * 4, kTexFormatRGBA32, pixels.data());
            ASSERT_TRUE(device->ReadbackImage(image, 0, 0, size, size, 0, 0));
            for (size_t i = 0; i < pixels.size(); i += 4)
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(pixels[i + c], rgba[c], tolerance) << "face " << face << " mip " << mip << " pixel " << i / 4 << " channel " << c;
        }
    }
    void ExpectNoErrors()
    {
        for (const std::string& error : LoggedErrors())
            ADD_FAILURE() << error;
        EXPECT_EQ(device->GetApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    GfxDeviceGLES* device = nullptr;
    ScriptMapper* mapper = nullptr;
};

// The built-in resources: the error shader and the GUI texture shader at their file IDs.
int32_t s_ErrorShaderID = 0;
int32_t s_GUIShaderID = 0;
int32_t GUIShaderByFileID(const std::string&, int64_t fileID) { return fileID == 9002 ? s_GUIShaderID : fileID == 17 ? s_ErrorShaderID : 0; }
int32_t GUIShaderClass(int32_t id) { return id == s_GUIShaderID || id == s_ErrorShaderID ? 48 : -1; }
const ResourcePersistenceHooks kGUIShaderHooks{&GUIShaderByFileID, &GUIShaderClass};
}

TEST_F(CameraEffectsGLESTest, ANinePartRectangleKeepsItsBorders)
{
    // The built-in GUI texture shader, as the resources file holds it.
    s_GUIShaderID = UseShippedShader("Hidden/Internal-GUITexture")->GetInstanceID();
    s_ErrorShaderID = UseShippedShader("Hidden/InternalErrorShader")->GetInstanceID();
    SetResourcePersistenceHooks(&kGUIShaderHooks);
    GetBuiltinResources().Build();

    // 16 x 16: a red border of 4 texels around blue.
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1, nullptr));
    ImageReference level;
    ASSERT_TRUE(texture->GetWriteImageReference(level, 0, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const bool border = x < 4 || x >= 12 || y < 4 || y >= 12;
            const uint8_t texel[4] = {static_cast<uint8_t>(border ? 255 : 0), 0, static_cast<uint8_t>(border ? 0 : 255), 255};
            std::memcpy(level.GetData() + (y * 16 + x) * 4, texel, 4);
        }
    texture->SetFilterMode(0);
    texture->Apply(false, false);

    RenderTexture* target = MakeTarget(64, 32);
    ASSERT_TRUE(RenderTexture::SetActive(target));
    GraphicsHelper::Clear(1, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    LoadPixelOrthoMatrix(Rectf(0.0f, 0.0f, 64.0f, 32.0f), *device, true, false);
    DrawGUITexture(Rectf(0.0f, 0.0f, 64.0f, 32.0f), texture, 4, 4, 4, 4, ColorRGBA32(255, 255, 255, 255), nullptr);
    const Pixels pixels = ReadBack(target, 64, 32);
    // Columns 0-3 and 60-63, rows 0-3 and 28-31 red; the 56 x 24 inside blue.
    const int borderColumns[] = {0, 1, 2, 3, 60, 61, 62, 63};
    const int innerColumns[] = {4, 5, 31, 32, 58, 59};
    const int borderRows[] = {0, 1, 2, 3, 28, 29, 30, 31};
    const int innerRows[] = {4, 5, 15, 16, 26, 27};
    auto at = [&](int x, int y) { return std::vector<uint8_t>(pixels.begin() + (y * 64 + x) * 4, pixels.begin() + (y * 64 + x) * 4 + 4); };
    const std::vector<uint8_t> red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    for (int y = 0; y < 32; ++y)
        for (int x : borderColumns)
            EXPECT_EQ(at(x, y), red) << x << ", " << y;
    for (int x = 0; x < 64; ++x)
        for (int y : borderRows)
            EXPECT_EQ(at(x, y), red) << x << ", " << y;
    for (int y : innerRows)
        for (int x : innerColumns)
            EXPECT_EQ(at(x, y), blue) << x << ", " << y;
    ExpectNoErrors();
}

TEST_F(CameraEffectsGLESTest, CubeBlendPastOneIsTheSecondCubeOnEveryFaceAndMip)
{
    UseShippedShader("Hidden/CubeBlend");
    const ColorRGBAf red(1, 0, 0, 1), blue(0, 0, 1, 1), green(0, 1, 0, 1);
    RenderTexture* a = MakeCube(8, false, &red);
    RenderTexture* b = MakeCube(8, false, &blue);
    RenderTexture* destination = MakeCube(8, true, &green);
    ASSERT_TRUE(CubeBlend(a, b, destination, 1.7f));
    for (int mip = 0; mip < 4; ++mip)
        ExpectCubeMip(destination, mip, {0, 0, 255, 255});
    // Halfway: the mean of the two.
    ASSERT_TRUE(CubeBlend(a, b, destination, 0.5f));
    ExpectCubeMip(destination, 0, {128, 0, 128, 255});
    ExpectNoErrors();
}

TEST_F(CameraEffectsGLESTest, ConvolvingCubes)
{
    const ColorRGBAf red(1, 0, 0, 1);
    RenderTexture* one = MakeCube(1, false, &red);
    RenderTexture* other = MakeCube(1, false, &red);
    EXPECT_EQ(ConvolveCubemap(one, other, false, 0x3F, 1, 6, true), -1) << "no copy and blur shaders yet";
    UseShippedShader("Hidden/CubeCopy");
    UseShippedShader("Hidden/CubeBlur");
    EXPECT_EQ(ConvolveCubemap(nullptr, other, false, 0x3F, 1, 6, true), -1);
    EXPECT_EQ(ConvolveCubemap(one, other, false, 0x3F, 1, 6, true), 0) << "1 x 1: nothing to convolve";
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr) << "the back buffer is active again";

    // Red cubes' chains stay red, level by level (both red: ES 2.0 fragment shaders reach a level
    // only through a derivative bias, which at the smallest mips may take a neighbouring level);
    // the finished chain answers bit 5 of the mask.
    RenderTexture* first = MakeCube(8, true, &red);
    RenderTexture* second = MakeCube(8, true, &red);
    EXPECT_EQ(ConvolveCubemap(first, second, false, 0x3F, 1, 3, true), 1);
    for (int mip = 0; mip < 4; ++mip)
        ExpectCubeMip(first, mip, {255, 0, 0, 255});
    EXPECT_EQ(ConvolveCubemap(first, second, false, 0x1F, 1, 3, true), 0);
    ExpectNoErrors();
}
