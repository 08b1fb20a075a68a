/*
 * Lets object-reference animation curves read and swap the sprite of a SpriteRenderer, through one
 * binding object that is registered with the animation module.
 */
#include "Runtime/Camera/SpriteRendererAnimationBinding.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Serialize/GenericBinding.h"
#include "Runtime/Camera/SpriteRenderer.h"

namespace
{
SpriteRendererAnimationBinding* s_SpriteBinding = nullptr;

// Answers null for a missing target or one of another class, so the callers need only one check.
SpriteRenderer* TargetSpriteRenderer(const BoundProperty& bound)
{
    Object* target = bound.targetObject;
    return target != nullptr && target->IsDerivedFrom<SpriteRenderer>() ? static_cast<SpriteRenderer*>(target) : nullptr;
}
}

void SpriteRendererAnimationBinding::SetObjectReference(const BoundProperty& bound, int32_t instanceID) const
{
    if (SpriteRenderer* renderer = TargetSpriteRenderer(bound))
        renderer->SetSprite(instanceID);
}

int32_t SpriteRendererAnimationBinding::GetObjectReference(const BoundProperty& bound) const
{
    SpriteRenderer* renderer = TargetSpriteRenderer(bound);
    // 0 stands for no object here.
    return renderer != nullptr ? renderer->GetSpriteID() : 0;
}

bool SpriteRendererAnimationBinding::ParseAttribute(const std::string& attribute, bool objectReferenceCurve, GenericBinding& out) const
{
    if (!objectReferenceCurve || attribute != "m_Sprite")
        return false;
    // Only one attribute is ever accepted, so a constant is enough to identify it.
    out.attribute = 0;
    return true;
}

int32_t SpriteRendererAnimationBinding::BindProperty(Object&, const GenericBinding& binding, BoundProperty& out) const
{
    // Curves that don't hold object references are refused with -1.
    if (binding.isPPtrCurve == 0)
        return -1;
    out.SetCustomData(binding.attribute);
    return kSpriteClassID;
}

void CreateSpriteRendererAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    // Without an animation module nothing is made and the getter keeps answering null; a second
    // call changes nothing.
    if (animation == nullptr || s_SpriteBinding != nullptr)
        return;
    s_SpriteBinding = PALVO_NEW(SpriteRendererAnimationBinding, kMemAnimation);
    animation->RegisterBinding(SpriteRenderer::kClassID, SpriteRendererAnimationBinding::kBindingType, s_SpriteBinding);
}

void DestroySpriteRendererAnimationBinding()
{
    PALVO_DELETE(s_SpriteBinding, kMemAnimation);
    // Cleared so that a later create call makes a new binding.
    s_SpriteBinding = nullptr;
}

SpriteRendererAnimationBinding* GetSpriteRendererAnimationBinding() { return s_SpriteBinding; }
