#pragma once
// Materials on the recording device: the object model, the shader runtime's tables, GLES3
// programs of "gles3 " blocks, and shaders made from text.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Shaders/RecordingShaderFixture.h"
#include "Tests/Shaders/ShaderTestConsole.h"

// A shader with a colour, two bound blend floats, a plain float and a texture, queued at 3000.
inline const char* const kMaterialTestShader = R"(Shader "Test/Material" {
    Properties {
        _Color ("c", Color) = (1, 0.5, 0.25, 1)
        _SrcBlend ("s", Float) = 1
        _DstBlend ("d", Float) = 0
        _Gloss ("g", Float) = 0.5
        _MainTex ("t", 2D) = "white" { }
    }
    SubShader {
        Tags { "Queue"="Transparent" }
        Pass {
            Blend [_SrcBlend] [_DstBlend]
            Program "vp" { SubProgram "gles3 " { "void main() {}" } }
            Program "fp" { SubProgram "gles3 " { "" } }
        }
    }
})";

// Records the state's keywords at the moment a pass is counted; throws when asked.
class KeywordWatchingDevice : public RecordingGfxDevice
{
public:
    KeywordWatchingDevice() : RecordingGfxDevice(kRendererOpenGLES3) {}
    void AddSetPassCall() override
    {
        RecordingGfxDevice::AddSetPassCall();
        if (watched != nullptr)
            seen = watched->keywords;
        if (throwOnPass)
            throw std::runtime_error("pass refused");
    }
    GlobalShaderState* watched = nullptr;
    ShaderKeywordSet seen;
    bool throwOnPass = false;
};

class MaterialTest : public RecordingShaderFixture<KeywordWatchingDevice>
{
protected:
    void TearDown() override
    {
        if (s_ErrorShaderID != 0)
        {
            SetResourcePersistenceHooks(nullptr);
            GetBuiltinResources().UnloadAll();
            s_ErrorShaderID = 0;
        }
        RecordingShaderFixture::TearDown();
    }

    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
        shader->SetScript(text);
        return shader;
    }
    static int32_t Id(const char* name) { return FastPropertyName::FromString(name); }

    // Makes a shader the built-in error shader: the resource table finds it as file object 17.
    Shader* InstallErrorShader()
    {
        Shader* shader = MakeShader(R"(Shader "Hidden/InternalErrorShader" { SubShader { Pass {
            Program "vp" { SubProgram "gles3 " { "void main() {}" } }
            Program "fp" { SubProgram "gles3 " { "" } } } } })");
        s_ErrorShaderID = shader->GetInstanceID();
        m_Persistence = {&ErrorShaderByFileID, &ErrorShaderClass};
        SetResourcePersistenceHooks(&m_Persistence);
        GetBuiltinResources().Build();
        return Shader::GetErrorShader();
    }
    static int32_t ErrorShaderByFileID(const std::string&, int64_t fileID) { return fileID == 17 ? s_ErrorShaderID : 0; }
    static int32_t ErrorShaderClass(int32_t id) { return id == s_ErrorShaderID ? 48 : -1; }
    static inline int32_t s_ErrorShaderID = 0;
    ResourcePersistenceHooks m_Persistence{};
};
