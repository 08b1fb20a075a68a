#pragma once

#include <cstdint>

#include "Runtime/Player/PlayerLoopHooks.h"

// Lets animation curves drive twelve of a light's properties; every write takes the light's
// own copy-on-write and re-derivation path.
class LightPropertyBinding : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingTypeBool = 100001;
    static constexpr int32_t kBindingTypeFloat = 100002;
    static constexpr int32_t kCustomBindingType = 25;

    LightPropertyBinding();

    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetObjectValue(const BoundCurve&, int32_t) const override {}
    int32_t GetObjectValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool pptrCurve, BoundCurve& out) const override;
    int32_t GetValueType(const BoundCurve& bound) const override;
    const char* SerializedPropertyPathToCurveAttribute(Object*, const char*) const override { return ""; }
    const char* CurveAttributeToSerializedPath(const BoundCurve&) const override { return ""; }
    int32_t BindProperty(Object* target, const BoundCurve& generic, BoundCurve& bound) const override;

    // The index of an attribute ID in the table, or -1.
    int FindAttribute(uint32_t attribute) const;

private:
    uint32_t m_Attributes[12];
};

uint32_t HashAnimationAttribute(const char* name);
// Made and registered when an animation module is present.
void CreateLightPropertyBinding();
void DestroyLightPropertyBinding();
LightPropertyBinding* GetLightPropertyBinding();
