#pragma once

// What the shader runtime's recording-device tests share: the device and the runtime's tables
// brought up and down, logged errors and console text, and passes the device can draw.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Shaders/ShaderTestConsole.h"

inline std::vector<std::string>& ShaderTestErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

inline void RecordShaderTestErrors(const std::string& message, std::string&, std::string&, int, std::string&, int&, int mode, int)
{
    if (mode & kLogError)
        ShaderTestErrors().push_back(message);
}

// A recording GLES device (GLSL programs of type 4 are made), the property names, keywords and
// tags, the global state; errors and console text are kept.
class ShaderRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLogPreprocessCallback(&RecordShaderTestErrors);
        SetConsoleLogCallback(&KeepShaderTestConsole);
        InstallRecordingGraphics();
        GetGraphicsCaps().gles.level = 2;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        InitPropertyNameTable();
        VozoreVar::InitVozoreVar();
        CreateGlobalShaderState();
    }
    void TearDown() override
    {
        DestroyGlobalShaderState();
        VozoreVar::CleanupVozoreVar();
        CleanupPropertyNameTable();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        RemoveRecordingGraphics();
        SetLogPreprocessCallback(nullptr);
        SetConsoleLogCallback(nullptr);
    }

    RecordingGfxDevice device{kRendererOpenGLES3};
};

// A pass with a vertex and a fragment program of one variant each (made on the recording
// device), tagged with the light mode unless it is empty. Without drawable it has no programs:
// the device cannot run it.
inline VozoreVar::Pass* MakeShaderTestPass(const char* lightMode = "", bool drawable = true, const char* name = "")
{
    VozoreVar::Pass* pass = new VozoreVar::Pass(VozoreVar::kPassNormal);
    pass->SetName(name);
    if (*lightMode != '\0')
        pass->GetTags()[VozoreVar::kTagLightMode] = VozoreVar::GetShaderTagID(lightMode);
    if (drawable)
        for (int stage : {kShaderStageVertex, kShaderStageFragment})
        {
            VozoreVar::Program* program = PALVO_NEW(VozoreVar::Program, kMemShader, 1, stage);
            program->AddSubProgram(new VozoreVar::SubProgram(kShaderGpuProgramGLES3, "x", 1, nullptr));
            pass->GetState().SetProgram(stage, program);
            program->Release();
        }
    return pass;
}
