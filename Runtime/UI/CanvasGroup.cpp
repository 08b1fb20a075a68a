/*
 * Multiplies group alphas up the transform hierarchy into the opacity a canvas inherits, and
 * broadcasts kOnCanvasGroupChanged from a group's transform when that product may have changed.
 * The product is not stored here: GetInheritedAlpha walks the hierarchy on each call, canvas by
 * canvas.
 */
#include "Runtime/UI/CanvasGroup.h"

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"

using UI::CanvasGroup;

PALVO_IMPLEMENT_CLASS(CanvasGroup)
PALVO_IMPLEMENT_TRANSFERS(CanvasGroup)

namespace
{
void CanvasGroupNotifyMessage(void* receiver, int, MessageData&)
{
    static_cast<CanvasGroup*>(static_cast<Palvo::Component*>(receiver))->NotifyChanged();
}

// A NaN passes (an element or canvas of NaN alpha is then never drawn).
float ClampGroupAlpha(float alpha)
{
    return alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
}
}

namespace UI
{
void CanvasGroup::InitializeClass()
{
    RegisterClassMessage(kClassID, kOnTransformParentChanged, &CanvasGroupNotifyMessage, 0);
    RegisterClassMessage(kClassID, kOnTransformChildrenChanged, &CanvasGroupNotifyMessage, 0);
}

void CanvasGroup::CleanupClass()
{
}

void CanvasGroup::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Skipped only when mode has both bit 0x1 and bit 0x4 set.
    if ((mode & 0x1) == 0 || (mode & 0x4) == 0)
        NotifyChanged();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    m_Alpha = ClampGroupAlpha(m_Alpha);
}

void CanvasGroup::RegisterWithManager()
{
    NotifyChanged();
}

void CanvasGroup::UnregisterFromManager()
{
    NotifyChanged();
}

void CanvasGroup::SetAlpha(float alpha)
{
    // Compares the unclamped argument: setting 2 on a group already at 1 still notifies, and so
    // does NaN, which equals nothing.
    if (alpha == m_Alpha)
        return;
    m_Alpha = ClampGroupAlpha(alpha);
    NotifyChanged();
}

void CanvasGroup::NotifyChanged()
{
    Palvo::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy())
        return;
    if (Transform* transform = static_cast<Transform*>(go->FindTransform()))
    {
        MessageData data;
        transform->BroadcastEngineMessage(kOnCanvasGroupChanged, data);
    }
}

// Walks from start up to, but not including, stop; outer stands for stop and everything above it.
// Groups of 0.5 and 0.8 with outer 0.5 give 0.2.
float CanvasGroup::GroupAlphaBetween(Transform* start, Transform* stop, float outer)
{
    float product = 1.0f;
    for (Transform* node = start; node != nullptr && node != stop; node = node->GetParent())
    {
        Palvo::GameObject* go = node->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        auto* group = static_cast<CanvasGroup*>(go->FindComponentOfExactClass(kClassID));
        // A disabled group is passed over whole, its ignore flag included.
        if (group == nullptr || !group->GetEnabled())
            continue;
        product *= group->m_Alpha;
        // The group's own alpha still counts, but outer and the groups above are dropped.
        if (group->m_IgnoreParentGroups)
            return product;
    }
    return product * outer;
}

float GetInheritedAlpha(const Canvas& canvas)
{
    const Canvas* parent = canvas.GetParentCanvas();
    // The parent's value already includes groups on its own object, so the walk below stops there
    // to avoid counting them twice.
    const float outer = parent != nullptr ? GetInheritedAlpha(*parent) : 1.0f;
    Palvo::GameObject* go = canvas.GetGameObjectPtr();
    Transform* start = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
    Transform* stop = nullptr;
    if (parent != nullptr && parent->GetGameObjectPtr() != nullptr)
        stop = static_cast<Transform*>(parent->GetGameObjectPtr()->FindTransform());
    return CanvasGroup::GroupAlphaBetween(start, stop, outer);
}
}  // namespace UI
