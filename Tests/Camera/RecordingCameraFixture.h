#pragma once
// Render-loop services on the recording device: a GLES3 device that renders to textures of any
// size, the temporary pool, and a camera that is made current on request.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Shaders/RecordingShaderFixture.h"

class RecordingCameraFixture : public RecordingShaderFixture<Gles3RecordingDevice>
{
protected:
    void SetUp() override
    {
        RecordingShaderFixture::SetUp();
        GraphicsCapabilities& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.hasRenderToCubemap = true;
        caps.npotRenderTextureSupport = 2;
        caps.maxTextureSize = 4096;
        caps.maxRenderTextureSize = 4096;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        caps.rtNeedsNoFlip = false;
        CreateTempBufferPool();
        mapper = NewObjectWithInstanceID<ScriptMapper>(kMemBaseObject);
        SetManagerByIndex(kScriptMapper, mapper);
        cameraObject = NewObjectWithInstanceID<Camera>(kMemBaseObject);
    }
    void TearDown() override
    {
        GetCameraRegistry().SetCurrentCamera(nullptr);
        DestroyObjectLowLevel(cameraObject);
        cameraObject = nullptr;
        if (GetScreenManagerPtr() != nullptr)
        {
            DestroyScreenManager();
            SetScreenManagerFactory(nullptr);
        }
        DestroyTempBufferPool();
        SetManagerByIndex(kPlayerSettings, nullptr);
        SetManagerByIndex(kScriptMapper, nullptr);
        RecordingShaderFixture::TearDown();
    }
    // Makes the camera current with a screen viewport of that size.
    void UseCamera(float width, float height)
    {
        // A camera renders to the screen: one of that size, the camera covering it.
        static int screenWidth, screenHeight;
        screenWidth = static_cast<int>(width);
        screenHeight = static_cast<int>(height);
        if (GetScreenManagerPtr() != nullptr)
            DestroyScreenManager();
        SetScreenManagerFactory([]() { return new ScreenManager(screenWidth, screenHeight); });
        CreateScreenManager();
        cameraObject->SetScreenViewportRect(Rectf(0.0f, 0.0f, width, height));
        GetCameraRegistry().SetCurrentCamera(cameraObject);
    }
    // Player settings asking for linear rendering on a device with sRGB surfaces.
    void UseLinearColorSpace()
    {
        GetGraphicsCaps().hasSRGBReadWrite = true;
        PlayerSettings* settings = NewObjectWithInstanceID<PlayerSettings>(kMemBaseObject);
        settings->m_ActiveColorSpace = 1;
        SetManagerByIndex(kPlayerSettings, settings);
        ASSERT_EQ(GetActiveColorSpace(), 1);
    }
    // A shader of that name and pass count, each pass reading "_MainTex", found by name.
    Shader* MakeShader(const std::string& name, int passes)
    {
        std::string text = "Shader \"" + name + "\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader {";
        for (int i = 0; i < passes; ++i)
            text += " Pass { Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } }";
        text += " } }";
        Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
        EXPECT_TRUE(shader->SetScript(text));
        mapper->GetShaders().Add(shader->GetInstanceID(), name);
        return shader;
    }
    static int CountLogged(const std::string& text)
    {
        int count = 0;
        for (const LoggedLine& line : LoggedLines())
            count += line.message == text ? 1 : 0;
        return count;
    }
    TempBufferPool& Pool() { return *GetTempBufferPool(); }

    // A camera without a game object: enough to be current and give its viewport.
    Camera* cameraObject = nullptr;
    ScriptMapper* mapper = nullptr;
};
