#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Graphics/ShaderKeywords.h"

class Material;
class Shader;
namespace VozoreVar
{
class Pass;
class RuntimeShader;
}

// The current device's world matrix; bit 2 of the type flips the winding for negative scale.
void SetDeviceWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);

// The current quality level's option bits (bit 0: soft vegetation).
uint8_t GetSoftVegetationOption();

// Whether every option the pass requires is among the given option bits.
bool PassOptionsSupported(const VozoreVar::Pass& pass, uint8_t options);
// Pass p of the active sub-shader of the material's shader, against the current quality level.
bool PassOptionsSupported(int passIndex, const Material& material);

// The sub-shader of the replacement shader to draw an object of `shader` with: the shader's
// active one without replacement, the first with a tag name below 0, else the first whose tag
// matches (the value taken from the shader's active sub-shader when tagValue is below 0); -1 none.
int32_t GetReplacementSubShaderIndex(const VozoreVar::RuntimeShader* shader, const VozoreVar::RuntimeShader* replacement,
                                     int32_t tagName, int32_t tagValue);
int32_t GetReplacementSubShaderIndex(const Shader* shader, const Shader* replacement, int32_t tagName, int32_t tagValue);

// Leaves SHADOWS_OFF as the only shadow keyword (the shadow code's SetNoShadowKeywords).
void ClearShadowKeywords(ShaderKeywordSet& keywords);
