#pragma once
// The engine API's graphics tests: the script host over the recording device as a GLES3 renderer
// (its programs of "gles3 " blocks), a script mapper naming the shaders the content tool ships,
// and the temporary render-texture pool.
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tests/Shaders/ShaderTestConsole.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

class GraphicsApiTest : public EngineApiTest
{
protected:
    void SetUp() override
    {
        EngineApiTest::SetUp();
        savedCaps = GetGraphicsCaps();
        SetConsoleLogCallback(&KeepShaderTestConsole);
        ShaderTestConsole().clear();
        InstallRecordingGraphics();
        GraphicsCapabilities& caps = GetGraphicsCaps();
        caps.gles.level = 2;
        caps.gles.shaderAPINames[0] = "gles3 ";
        caps.gles.shaderAPINameCount = 1;
        caps.hasRenderToTexture = true;
        caps.npotRenderTextureSupport = 2;
        caps.maxTextureSize = 4096;
        caps.maxRenderTextureSize = 4096;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        // Clears reach the device whatever the viewport.
        caps.clearWithDeviceForPartialViewport = true;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        CreateTempBufferPool();
        mapper = NewObjectWithInstanceID<ScriptMapper>(kMemBaseObject);
        SetManagerByIndex(kScriptMapper, mapper);
    }
    void TearDown() override
    {
        DestroyTempBufferPool();
        SetManagerByIndex(kScriptMapper, nullptr);
        EngineApiTest::TearDown();
        Shader::CleanupShaderRuntime();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        RemoveRecordingGraphics();
        GetGraphicsCaps() = savedCaps;
    }

    // A shader the content tool ships, read as a build stores it and named in the mapper.
    Shader* UseShippedShader(const char* name)
    {
        std::string text;
        Bytes blob;
        EXPECT_TRUE(GetBakedShader(name, text, blob)) << name;
        Shader* shader = LoadStoredShader(text, blob);
        mapper->GetShaders().Add(shader->GetInstanceID(), name);
        return shader;
    }
    std::vector<GfxCall> Calls(int slot) const { return device.CallsOf(slot); }

    RecordingGfxDevice device{kRendererOpenGLES3};
    GraphicsCapabilities savedCaps;
    ScriptMapper* mapper = nullptr;
};
