#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Textures/GraphicsHelper.h"

// A clear of part of the target draws a quad with the built-in clear shader, its pass chosen by
// the clear flags; the textures' clear reaches the shader through this slot.
namespace
{
bool ApplyBuiltinClearPass(int pass, const VertexChannelBindings*& bindings)
{
    Shader* shader = Shader::GetClearShader();
    VozoreVar::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0 || runtime->GetActiveSubShader().GetPassCount() != 8)
        return false;
    bindings = runtime->GetActiveSubShader().GetPass(pass).ApplyPass(0, nullptr, GetGlobalShaderState(), shader, pass);
    return true;
}

struct ClearPassRegistration
{
    ClearPassRegistration() { GraphicsHelper::SetClearPassSource(&ApplyBuiltinClearPass); }
} s_ClearPassRegistration;
}
