// GUI textures (and the cube passes) with the shipped shaders on the GLES device of real headless
// contexts, read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/CameraUtil.h"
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
