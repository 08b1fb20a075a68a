// Internal calls of PalvoEngine.GL, Shader and Material. What is decided here: GL.Begin's modes and
// the primitive kinds they map to, the three matrix stacks of GL with their push and pop, the
// clear flags, the pass index check of Material.SetPass and the one record of the last applied
// pass that GL.Begin takes its vertex channels from. Without a device (the headless player) the
// GL calls and SetPass do nothing; GL.Begin still checks its mode.
#include <string>

#include "KovraSet/Layouts.h"
#include "Runtime/Camera/MatrixStack.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Lighting/PassQuality.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/GraphicsBindingSupport.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingValues.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The pass Material.SetPass applied last (main thread only). The channels belong to the shader's
// runtime form, so they are used only while that shader still has the same one.
struct AppliedPass
{
    int32_t shaderID = 0;
    const void* runtimeShader = nullptr;
    const VertexChannelBindings* channels = nullptr;
};
AppliedPass s_LastPass;

const VertexChannelBindings* LastPassChannels()
{
    Object* object = Object::IDToPointer(s_LastPass.shaderID);
    if (object == nullptr || !object->IsDerivedFrom<Shader>())
        return nullptr;
    return static_cast<Shader*>(object)->GetRuntimeShader() == s_LastPass.runtimeShader ? s_LastPass.channels : nullptr;
}

// World, view and projection; depth 1 from the start of the process.
MatrixStack s_WorldStack, s_ViewStack, s_ProjectionStack;

GfxDevice* Device()
{
    return GetGfxDevicePtr();
}

// ---------------------------------------------------------------------------------------------
// GL

void GL_Vertex(PalvoEngine_Vector3* v)
{
    const Vector3f p = ScriptingValueIn<Vector3f>(ScriptingCheckNotNull(v));
    if (GfxDevice* device = Device())
        device->ImmediateVertex(p.x, p.y, p.z);
}

// 1 lines, 4 triangles, 5 triangle strip, 7 quads; the line strip is not reachable from here.
void GL_Begin(int32_t mode)
{
    int kind;
    switch (mode)
    {
        case 1: kind = kPrimitiveLines; break;
        case 4: kind = kPrimitiveTriangles; break;
        case 5: kind = kPrimitiveTriangleStrip; break;
        case 7: kind = kPrimitiveQuads; break;
        default: ScriptingRaisePalvoException("Invalid mode for GL.Begin");
    }
    if (GfxDevice* device = Device())
        device->ImmediateBegin(kind, LastPassChannels());
}

void GL_End()
{
    if (GfxDevice* device = Device())
        device->ImmediateEnd();
}

// Replaces the world matrix.
void GL_MultMatrix(PalvoEngine_Matrix4x4* matrix)
{
    const Matrix4x4f m = ScriptingValueIn<Matrix4x4f>(ScriptingCheckNotNull(matrix));
    if (GfxDevice* device = Device())
        device->SetWorldMatrix(m);
}

void GL_PushMatrix()
{
    GfxDevice* device = Device();
    if (device == nullptr)
        return;
    s_ViewStack.Push(device->GetViewMatrix());
    s_WorldStack.Push(device->GetWorldMatrix());
    s_ProjectionStack.Push(device->GetProjectionMatrix());
}

// A pop without its push logs for each stack and still applies what the stacks hold.
void GL_PopMatrix()
{
    GfxDevice* device = Device();
    if (device == nullptr)
        return;
    s_WorldStack.Pop();
    s_ViewStack.Pop();
    s_ProjectionStack.Pop();
    device->SetViewMatrix(s_ViewStack.GetTop());
    device->SetWorldMatrix(s_WorldStack.GetTop());
    device->SetProjectionMatrix(s_ProjectionStack.GetTop());
}

void GL_SetRevertBackfacing(int32_t revert)
{
    if (GfxDevice* device = Device())
        device->SetUserBackfaceMode(revert != 0);
}

// Colour is flag 1; depth clears depth and stencil (6).
void GL_InternalClear(int32_t clearDepth, int32_t clearColor, PalvoEngine_Color* color, float depth)
{
    const ColorRGBAf c = ScriptingValueIn<ColorRGBAf>(ScriptingCheckNotNull(color));
    if (Device() == nullptr)
        return;
    const uint32_t flags = (clearColor != 0 ? 1u : 0u) | (clearDepth != 0 ? 6u : 0u);
    GraphicsHelper::Clear(flags, c, depth, 0);
}

void GL_IssuePluginEvent(int32_t eventID)
{
    if (GfxDevice* device = Device())
        device->IssuePluginEvent(eventID);
}

// ---------------------------------------------------------------------------------------------
// Shader

PalvoEngine_Shader* Shader_Find(System_String* name)
{
    const std::string text = ScriptingStringArg{reinterpret_cast<ScriptingString*>(name)}.ToUtf8();
    return static_cast<PalvoEngine_Shader*>(GetOrCreateManagedWrapper(ScriptMapper::FindShader(text)));
}

int32_t Shader_PropertyToID(System_String* name)
{
    if (name == nullptr)
        return -1;
    return FastPropertyName::FromString(ScriptingStringArg{reinterpret_cast<ScriptingString*>(name)}.ToUtf8().c_str());
}

// ---------------------------------------------------------------------------------------------
// Material

Material& Self(PalvoEngine_Material* self)
{
    return *ScriptingGetNativeOrThrow<Material>(self);
}

void Material_CreateWithString(PalvoEngine_Material* mono, System_String* contents)
{
    ScriptingCheckNotNull(mono);
    Material* material = Material::CreateWithShaderText(ScriptingStringArg{reinterpret_cast<ScriptingString*>(contents)}.ToUtf8(), 0);
    ConnectManagedWrapper(mono, material);
}

void Material_CreateWithShader(PalvoEngine_Material* mono, PalvoEngine_Shader* shader)
{
    ScriptingCheckNotNull(mono);
    Shader* native = ScriptingGetNativeOrThrow<Shader>(shader);
    ConnectManagedWrapper(mono, Material::CreateMaterial(native, 0));
}

void Material_CreateWithMaterial(PalvoEngine_Material* mono, PalvoEngine_Material* source)
{
    ScriptingCheckNotNull(mono);
    Material& native = Self(source);
    ConnectManagedWrapper(mono, Material::CreateMaterialCopy(native, 0));
}

PalvoEngine_Shader* Material_GetShader(PalvoEngine_Material* self)
{
    return static_cast<PalvoEngine_Shader*>(GetOrCreateManagedWrapper(Self(self).GetShader()));
}

PalvoEngine_Texture* Material_GetTexture(PalvoEngine_Material* self, int32_t name)
{
    return static_cast<PalvoEngine_Texture*>(GetOrCreateManagedWrapper(Self(self).GetTexture(name)));
}

void Material_SetTexture(PalvoEngine_Material* self, int32_t name, PalvoEngine_Texture* texture)
{
    Material& material = Self(self);
    Object* native = ScriptingObjectGetCachedPtr(texture);
    material.SetTexture(name, native != nullptr && native->IsDerivedFrom<Texture>() ? static_cast<Texture*>(native) : nullptr);
}

void Material_SetFloat(PalvoEngine_Material* self, int32_t name, float value)
{
    Self(self).SetFloat(name, value);
}

int32_t Material_HasProperty(PalvoEngine_Material* self, int32_t name)
{
    return Self(self).HasProperty(name) ? 1 : 0;
}

// The index is checked against the passes of subshader 0, which SetPass applies.
int32_t Material_SetPass(PalvoEngine_Material* self, int32_t pass)
{
    Material& material = Self(self);
    int count = material.GetPassCount();
    Shader* shader = material.GetShader();
    if (count > 0 && shader->GetRuntimeShader()->GetSubShader(0).GetPassCount() < count)
        count = shader->GetRuntimeShader()->GetSubShader(0).GetPassCount();
    if (pass < 0 || pass >= count)
    {
        LogBindingError(FormatString("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", pass, material.GetName(), count),
                        __LINE__);
        return 0;
    }
    if (!IsPassAllowedAtQualityLevel(pass, material) || Device() == nullptr)
        return 0;
    s_LastPass.shaderID = shader->GetInstanceID();
    s_LastPass.runtimeShader = shader->GetRuntimeShader();
    s_LastPass.channels = material.SetPass(pass, GetGlobalShaderState(), 0);
    return s_LastPass.channels != nullptr ? 1 : 0;
}

void Material_EnableKeyword(PalvoEngine_Material* self, System_String* keyword)
{
    Self(self).EnableKeyword(ScriptingStringArg{reinterpret_cast<ScriptingString*>(keyword)}.ToUtf8());
}

void Material_DisableKeyword(PalvoEngine_Material* self, System_String* keyword)
{
    Self(self).DisableKeyword(ScriptingStringArg{reinterpret_cast<ScriptingString*>(keyword)}.ToUtf8());
}
}

void RegisterGraphicsBindings()
{
    ScriptingAddInternalCall("PalvoEngine.GL::INTERNAL_CALL_Vertex", PalvoEngine_GL_INTERNAL_CALL_Vertex, &GL_Vertex);
    ScriptingAddInternalCall("PalvoEngine.GL::Begin", PalvoEngine_GL_Begin, &GL_Begin);
    ScriptingAddInternalCall("PalvoEngine.GL::End", PalvoEngine_GL_End, &GL_End);
    ScriptingAddInternalCall("PalvoEngine.GL::INTERNAL_CALL_MultMatrix", PalvoEngine_GL_INTERNAL_CALL_MultMatrix, &GL_MultMatrix);
    ScriptingAddInternalCall("PalvoEngine.GL::PushMatrix", PalvoEngine_GL_PushMatrix, &GL_PushMatrix);
    ScriptingAddInternalCall("PalvoEngine.GL::PopMatrix", PalvoEngine_GL_PopMatrix, &GL_PopMatrix);
    ScriptingAddInternalCall("PalvoEngine.GL::SetRevertBackfacing", PalvoEngine_GL_SetRevertBackfacing, &GL_SetRevertBackfacing);
    ScriptingAddInternalCall("PalvoEngine.GL::INTERNAL_CALL_Internal_Clear", PalvoEngine_GL_INTERNAL_CALL_Internal_Clear, &GL_InternalClear);
    ScriptingAddInternalCall("PalvoEngine.GL::IssuePluginEvent", PalvoEngine_GL_IssuePluginEvent, &GL_IssuePluginEvent);

    ScriptingAddInternalCall("PalvoEngine.Shader::Find", PalvoEngine_Shader_Find, &Shader_Find);
    ScriptingAddInternalCall("PalvoEngine.Shader::PropertyToID", PalvoEngine_Shader_PropertyToID, &Shader_PropertyToID);

    ScriptingAddInternalCall("PalvoEngine.Material::Internal_CreateWithString", PalvoEngine_Material_Internal_CreateWithString, &Material_CreateWithString);
    ScriptingAddInternalCall("PalvoEngine.Material::Internal_CreateWithShader", PalvoEngine_Material_Internal_CreateWithShader, &Material_CreateWithShader);
    ScriptingAddInternalCall("PalvoEngine.Material::Internal_CreateWithMaterial", PalvoEngine_Material_Internal_CreateWithMaterial,
                             &Material_CreateWithMaterial);
    ScriptingAddInternalCall("PalvoEngine.Material::get_shader", PalvoEngine_Material_get_shader, &Material_GetShader);
    ScriptingAddInternalCall("PalvoEngine.Material::GetTexture", PalvoEngine_Material_GetTexture_Int32, &Material_GetTexture);
    ScriptingAddInternalCall("PalvoEngine.Material::SetTexture", PalvoEngine_Material_SetTexture_Int32_Texture, &Material_SetTexture);
    ScriptingAddInternalCall("PalvoEngine.Material::SetFloat", PalvoEngine_Material_SetFloat_Int32_Single, &Material_SetFloat);
    ScriptingAddInternalCall("PalvoEngine.Material::HasProperty", PalvoEngine_Material_HasProperty_Int32, &Material_HasProperty);
    ScriptingAddInternalCall("PalvoEngine.Material::SetPass", PalvoEngine_Material_SetPass, &Material_SetPass);
    ScriptingAddInternalCall("PalvoEngine.Material::EnableKeyword", PalvoEngine_Material_EnableKeyword, &Material_EnableKeyword);
    ScriptingAddInternalCall("PalvoEngine.Material::DisableKeyword", PalvoEngine_Material_DisableKeyword, &Material_DisableKeyword);
}
