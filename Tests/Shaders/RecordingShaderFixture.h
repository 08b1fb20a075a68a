#pragma once
// Shaders on the recording device: the object model, the shader runtime's tables, and GLES3
// programs of "gles3 " blocks; capabilities and the console are put back afterwards.
#include <gtest/gtest.h>

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Shaders/ShaderTestConsole.h"

// The recording device as a GLES3 renderer.
class Gles3RecordingDevice : public RecordingGfxDevice
{
public:
    Gles3RecordingDevice() : RecordingGfxDevice(kRendererOpenGLES3) {}
};

template <class Device>
class RecordingShaderFixture : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetConsoleLogCallback(&KeepShaderTestConsole);
        ShaderTestConsole().clear();
        LoggedLines().clear();
        m_SavedCaps = GetGraphicsCaps();
        InstallRecordingGraphics();
        GetGraphicsCaps().gles.level = 2;
        GetGraphicsCaps().gles.shaderAPINames[0] = "gles3 ";
        GetGraphicsCaps().gles.shaderAPINameCount = 1;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        Shader::CleanupShaderRuntime();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        RemoveRecordingGraphics();
        GetGraphicsCaps() = m_SavedCaps;
    }

    Device device;
    GraphicsCapabilities m_SavedCaps;
};
