#pragma once

#include <cstdint>

#include "Runtime/Player/PlayerLoopHooks.h"

// Animation curves on renderers: object-reference curves "m_Materials.Array.data[N]" swap the
// material of slot N; float curves "material.<property>[.<component>]" write the renderer's own
// property sheet, so the shared materials stay unchanged. Once bound (BindProperty), a curve's
// word is the slot, or the property's name id with the component bits.
class RendererAnimationBinding : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingType = 21;

    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetObjectValue(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t GetObjectValue(const BoundCurve& bound) const override;
    bool GenerateBinding(const char* attribute, bool pptrCurve, BoundCurve& out) const override;
    // The class of the values: materials.
    int32_t GetValueType(const BoundCurve&) const override { return 21; }
    const char* SerializedPropertyPathToCurveAttribute(Object*, const char*) const override { return ""; }
    const char* CurveAttributeToSerializedPath(const BoundCurve&) const override { return ""; }
    int32_t BindProperty(Object* target, const BoundCurve& generic, BoundCurve& bound) const override;
};

class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingType = 22;
    static constexpr int32_t kFloatValueType = 100002;
    // Bits of the attribute: the name (its hash, once bound its id), the component, set for a
    // colour letter, set for a whole float.
    static constexpr uint32_t kNameMask = 0x0FFFFFFFu;
    static constexpr int kComponentShift = 28;
    static constexpr uint32_t kColorLetterBit = 1u << 30;
    static constexpr uint32_t kFloatBit = 1u << 31;

    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetObjectValue(const BoundCurve&, int32_t) const override {}
    int32_t GetObjectValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool pptrCurve, BoundCurve& out) const override;
    int32_t GetValueType(const BoundCurve&) const override { return kFloatValueType; }
    const char* SerializedPropertyPathToCurveAttribute(Object*, const char*) const override { return ""; }
    const char* CurveAttributeToSerializedPath(const BoundCurve&) const override { return ""; }
    // The bound word: the attribute with the hash replaced by the name id whose name has it
    // (0x0FFFFFFF when none).
    int32_t BindProperty(Object* target, const BoundCurve& generic, BoundCurve& bound) const override;
};

// Made and registered with the renderer class when an animation module is present.
void CreateRendererAnimationBindings();
void DestroyRendererAnimationBindings();
RendererAnimationBinding* GetRendererAnimationBinding();
RendererMaterialAnimationBinding* GetRendererMaterialAnimationBinding();
