/*
 * Stateless helpers that decide whether a shader pass may be drawn at the current quality level
 * and which sub-shader of a replacement shader stands in for an object's own. The overloads taking
 * a Material or Shader unwrap the runtime shader and hand over to those working on VozoreVar
 * types. The rest forwards to the device and the shadow code.
 */
#include "Runtime/Lighting/RenderLoopHelpers.h"

#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Lighting/ShadowSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Shaders/VozoreVarShader.h"

namespace
{
constexpr uint8_t kOptionSoftVegetation = 1;

uint8_t RequiredOptions(const VozoreVar::Pass& pass)
{
    return pass.RequiresSoftVegetation() ? kOptionSoftVegetation : 0;
}
}  // namespace

void SetDeviceWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
}

uint8_t GetSoftVegetationOption()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    // Without quality settings the answer is 0, so passes that require soft vegetation are
    // refused.
    return settings != nullptr && settings->GetCurrent().softVegetation ? kOptionSoftVegetation : 0;
}

bool PassOptionsSupported(const VozoreVar::Pass& pass, uint8_t options)
{
    const uint8_t required = RequiredOptions(pass);
    // Subset test: a pass requiring nothing is accepted with any options, while required 1 against
    // options 0 gives 0 != 1 and is refused.
    return (required & options) == required;
}

bool PassOptionsSupported(int passIndex, const Material& material)
{
    const Shader* shader = material.GetShader();
    const VozoreVar::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // Nothing to check counts as supported, as does an index out of range below, so true doesn't
    // prove that the pass exists.
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return true;
    const VozoreVar::SubShader& sub = runtime->GetActiveSubShader();
    if (passIndex < 0 || passIndex >= sub.GetPassCount())
        return true;
    return PassOptionsSupported(sub.GetPass(passIndex), GetSoftVegetationOption());
}

int32_t GetReplacementSubShaderIndex(const VozoreVar::RuntimeShader* shader, const VozoreVar::RuntimeShader* replacement,
                                     int32_t tagName, int32_t tagValue)
{
    if (replacement == nullptr)
        return shader != nullptr ? shader->activeSubShader : 0;
    if (tagName < 0)
        return 0;
    if (tagValue < 0)
    {
        if (shader == nullptr || shader->GetSubShaderCount() == 0)
            return -1;
        tagValue = shader->GetActiveSubShader().GetTag(tagName);
        // An object without the tag is not drawn: a negative value carried into the loop could
        // match a replacement sub-shader that lacks the tag too.
        if (tagValue < 0)
            return -1;
    }
    for (int i = 0; i < replacement->GetSubShaderCount(); ++i)
        if (replacement->GetSubShader(i).GetTag(tagName) == tagValue)
            return i;
    return -1;
}

int32_t GetReplacementSubShaderIndex(const Shader* shader, const Shader* replacement, int32_t tagName, int32_t tagValue)
{
    if (replacement == nullptr)
        return shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    return GetReplacementSubShaderIndex(shader != nullptr ? shader->GetRuntimeShader() : nullptr, replacement->GetRuntimeShader(),
                                        tagName, tagValue);
}

void ClearShadowKeywords(ShaderKeywordSet& keywords)
{
    SetNoShadowKeywords(keywords);
}
