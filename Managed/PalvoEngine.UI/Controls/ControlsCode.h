/*
 * Turns slot numbers and raw object pointers into typed calls, so that the control sources need
 * not spell out casts and trailing method arguments. Behaviour that a subclass may override goes
 * through Virtual, which looks the slot up on the object itself; the active and interactable tests
 * and the state change are built on it. The transform, rectangle and maths helpers call named
 * engine functions directly and pass null as the method argument. Nothing here keeps state.
 */
#pragma once
// Helpers the controls' hand-written code shares: virtual calls, the active and interactable tests,
// rect-transform and anchor access.
#include "Managed/PalvoEngine.UI/Core/UICode.h"

namespace palvo_controls
{
using namespace kovra::vm::translated;

// The function type is built from the argument types as deduced, so they must match the target's
// parameters exactly. An int passed where the method takes a float would give a wrong signature,
// not a conversion.
template <typename R = void, typename... A>
inline R Virtual(KovraObject* o, uint16_t slot, A... args)
{
    using F = R (*)(void*, A..., const KovraMethodInfo*);
    auto call = VirtualCall<F>(NullCheck(o), slot);
    // Uses the receiver and method that the lookup returned, not the pointer passed in.
    return call.function(call.receiver, args..., call.method);
}

inline bool Active(KovraObject* o)
{
    return Virtual<bool>(o, kovra::ids::kSlot_PalvoEngine_UI_UIComponent_IsActive);
}

inline bool Interactable(KovraObject* o)
{
    return Virtual<bool>(o, kovra::ids::kSlot_PalvoEngine_UI_Selectable_IsInteractable);
}

inline System_Type* TypeOf(int32_t type)
{
    return As<System_Type>(TypeObject(type));
}

inline PalvoEngine_RectTransform* RectOf(PalvoEngine_Transform* t)
{
    return AsInstance<PalvoEngine_RectTransform>(t, ClassOf(kovra::ids::kType_PalvoEngine_RectTransform));
}

inline PalvoEngine_Transform* TransformOf(KovraObject* component)
{
    return PalvoEngine_Component_get_transform(reinterpret_cast<PalvoEngine_Component*>(NullCheck(component)), nullptr);
}

inline PalvoEngine_GameObject* GameObjectOf(KovraObject* component)
{
    return PalvoEngine_Component_get_gameObject(reinterpret_cast<PalvoEngine_Component*>(NullCheck(component)), nullptr);
}

inline PalvoEngine_Rect RectangleOf(PalvoEngine_RectTransform* rect)
{
    return PalvoEngine_RectTransform_get_rect(NullCheck(rect), nullptr);
}

inline PalvoEngine_Vector2 V2(float x, float y)
{
    PalvoEngine_Vector2 v;
    v.x = x;
    v.y = y;
    return v;
}

inline float Axis(const PalvoEngine_Vector2& v, int32_t axis)
{
    // Axis 0 is x; any other value, not just 1, gives y.
    return axis == 0 ? v.x : v.y;
}

inline void SetAxis(PalvoEngine_Vector2& v, int32_t axis, float value)
{
    (axis == 0 ? v.x : v.y) = value;
}

inline void SetAnchors(PalvoEngine_RectTransform* rect, PalvoEngine_Vector2 min, PalvoEngine_Vector2 max)
{
    PalvoEngine_RectTransform_set_anchorMin(rect, min, nullptr);
    PalvoEngine_RectTransform_set_anchorMax(rect, max, nullptr);
}

// The parent's rect transform, or none.
inline PalvoEngine_RectTransform* ParentRect(PalvoEngine_Transform* t)
{
    PalvoEngine_Transform* parent = PalvoEngine_Transform_get_parent(NullCheck(t), nullptr);
    // A transform at the top of its hierarchy ends here, before any component lookup.
    if (!palvo_ui::IsLive(parent)) return nullptr;
    return reinterpret_cast<PalvoEngine_RectTransform*>(
        PalvoEngine_Component_GetComponent_Type(parent, TypeOf(kovra::ids::kType_PalvoEngine_RectTransform), nullptr));
}

inline bool ContainsScreenPoint(PalvoEngine_RectTransform* rect, PalvoEngine_Vector2 point, PalvoEngine_Camera* camera)
{
    return PalvoEngine_RectTransformUtility_RectangleContainsScreenPoint(rect, point, camera, nullptr);
}

inline bool ToLocal(PalvoEngine_RectTransform* rect, PalvoEngine_Vector2 point, PalvoEngine_Camera* camera, PalvoEngine_Vector2* local)
{
    return PalvoEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(rect, point, camera, local, nullptr);
}

// Nearest integer, halves to the even neighbour.
inline float RoundHalfEven(float v)
{
    return PalvoEngine_Mathf_Round(v, nullptr);
}

inline bool Approximately(float a, float b)
{
    return PalvoEngine_Mathf_Approximately(a, b, nullptr);
}

// The typed parameters fix the deduced signature to int32_t and bool, whatever literals the caller
// writes.
inline void StartState(KovraObject* selectable, int32_t state, bool instant)
{
    Virtual<void>(selectable, kovra::ids::kSlot_PalvoEngine_UI_Selectable_DoStateTransition, state, instant);
}
}
