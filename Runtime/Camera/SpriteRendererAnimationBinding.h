#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Hooks/PlayerLoopHooks.h"

// Object-reference curves on "m_Sprite" swap a sprite renderer's sprite.
class SpriteRendererAnimationBinding final : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingType = 23;
    static constexpr int32_t kSpriteClassID = 213;

    float GetFloat(const BoundProperty&) const override { return 0.0f; }
    void SetFloat(const BoundProperty&, float) const override {}
    void SetObjectReference(const BoundProperty& bound, int32_t instanceID) const override;
    int32_t GetObjectReference(const BoundProperty& bound) const override;
    bool ParseAttribute(const std::string& attribute, bool objectReferenceCurve, GenericBinding& out) const override;
    // Answers the class of the values: sprites.
    int32_t BindProperty(Object& target, const GenericBinding& binding, BoundProperty& out) const override;
    std::string PropertyPathToAttribute(Object&, const char*) const override { return std::string(); }
    std::string AttributeToPropertyPath(const BoundProperty&) const override { return std::string(); }
};

// Made and registered with the sprite renderer class when an animation module is present.
void CreateSpriteRendererAnimationBinding();
void DestroySpriteRendererAnimationBinding();
SpriteRendererAnimationBinding* GetSpriteRendererAnimationBinding();
