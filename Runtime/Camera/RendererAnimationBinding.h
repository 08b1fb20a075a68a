#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Hooks/PlayerLoopHooks.h"

// Animation curves on renderers: object-reference curves "m_Materials.Array.data[N]" swap the
// material of slot N; float curves "material.<property>[.<component>]" write the renderer's own
// property sheet, so the shared materials stay unchanged. Once bound (BindProperty), a curve's
// data word is the slot, or the property's name id with the component bits.
class RendererAnimationBinding final : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingType = 21;

    float GetFloat(const BoundProperty&) const override { return 0.0f; }
    void SetFloat(const BoundProperty&, float) const override {}
    void SetObjectReference(const BoundProperty& bound, int32_t instanceID) const override;
    int32_t GetObjectReference(const BoundProperty& bound) const override;
    bool ParseAttribute(const std::string& attribute, bool objectReferenceCurve, GenericBinding& out) const override;
    // Answers the class of the values: materials.
    int32_t BindProperty(Object& target, const GenericBinding& binding, BoundProperty& out) const override;
    std::string PropertyPathToAttribute(Object&, const char*) const override { return std::string(); }
    std::string AttributeToPropertyPath(const BoundProperty&) const override { return std::string(); }
};

class RendererMaterialAnimationBinding final : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingType = 22;
    // Bits of the attribute: the name (its hash, once bound its id), the component, set for a
    // colour letter, set for a whole float.
    static constexpr uint32_t kNameMask = 0x0FFFFFFFu;
    static constexpr int kComponentShift = 28;
    static constexpr uint32_t kColorLetterBit = 1u << 30;
    static constexpr uint32_t kFloatBit = 1u << 31;

    float GetFloat(const BoundProperty& bound) const override;
    void SetFloat(const BoundProperty& bound, float value) const override;
    void SetObjectReference(const BoundProperty&, int32_t) const override {}
    int32_t GetObjectReference(const BoundProperty&) const override { return 0; }
    bool ParseAttribute(const std::string& attribute, bool objectReferenceCurve, GenericBinding& out) const override;
    // The data word: the attribute with the hash replaced by the name id whose name has it
    // (0x0FFFFFFF when none).
    int32_t BindProperty(Object& target, const GenericBinding& binding, BoundProperty& out) const override;
    std::string PropertyPathToAttribute(Object&, const char*) const override { return std::string(); }
    std::string AttributeToPropertyPath(const BoundProperty&) const override { return std::string(); }
};

// Made and registered with the renderer class when an animation module is present.
void CreateRendererAnimationBindings();
void DestroyRendererAnimationBindings();
RendererAnimationBinding* GetRendererAnimationBinding();
RendererMaterialAnimationBinding* GetRendererMaterialAnimationBinding();
