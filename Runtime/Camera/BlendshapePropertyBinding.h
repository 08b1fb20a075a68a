#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Hooks/PlayerLoopHooks.h"

// Animation curves named "blendShape.<name>" drive a skinned mesh renderer's blend-shape weights.
// The parsed attribute is the CRC-32 of the name; once bound, the data word is the shape's
// channel index in the renderer's mesh.
class BlendshapePropertyBinding final : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingType = 20;
    static constexpr const char* kAttributePrefix = "blendShape.";
    static constexpr const char* kPropertyPathPrefix = "m_BlendShapeWeights.Array.data[";

    float GetFloat(const BoundProperty& bound) const override;
    void SetFloat(const BoundProperty& bound, float value) const override;
    void SetObjectReference(const BoundProperty&, int32_t) const override {}
    int32_t GetObjectReference(const BoundProperty&) const override { return 0; }
    bool ParseAttribute(const std::string& attribute, bool objectReferenceCurve, GenericBinding& out) const override;
    // The float type code, or -1 when the renderer's mesh has no channel of that name.
    int32_t BindProperty(Object& target, const GenericBinding& binding, BoundProperty& out) const override;
    std::string PropertyPathToAttribute(Object& target, const char* path) const override;
    std::string AttributeToPropertyPath(const BoundProperty& bound) const override;
};

// Made and registered with the skinned renderer class when an animation module is present.
void CreateBlendshapePropertyBinding();
void DestroyBlendshapePropertyBinding();
BlendshapePropertyBinding* GetBlendshapePropertyBinding();
