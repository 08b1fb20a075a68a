#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Hooks/PlayerLoopHooks.h"

// Lets animation curves drive twelve of a light's properties; every write takes the light's
// own copy-on-write and re-derivation path.
class LightPropertyBinding final : public IAnimationBinding
{
public:
    static constexpr int32_t kCustomBindingType = 25;

    LightPropertyBinding();

    float GetFloat(const BoundProperty& bound) const override;
    void SetFloat(const BoundProperty& bound, float value) const override;
    void SetObjectReference(const BoundProperty&, int32_t) const override {}
    int32_t GetObjectReference(const BoundProperty&) const override { return 0; }
    bool ParseAttribute(const std::string& attribute, bool objectReferenceCurve, GenericBinding& out) const override;
    int32_t BindProperty(Object& target, const GenericBinding& binding, BoundProperty& out) const override;
    std::string PropertyPathToAttribute(Object&, const char*) const override { return std::string(); }
    std::string AttributeToPropertyPath(const BoundProperty&) const override { return std::string(); }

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
