// Hand-written translated code of the slider: a value in [minValue, maxValue], optionally whole,
// shown by the fill's anchors (or a filled image's amount) and the handle's anchors.
#include <cmath>

#include "Managed/PalvoEngine.UI/Controls/ControlsCode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;
using namespace palvo_controls;
namespace ids = kovra::ids;

namespace
{
using Slider = PalvoEngine_UI_Slider;

// Directions 0 and 1 run along axis 0 (x, width); 2, 3 and whatever else is stored run along axis
// 1 (y, height).
int32_t AxisOf(Slider* s)
{
    return (s->m_Direction == 0 || s->m_Direction == 1) ? 0 : 1;
}

// In directions 1 and 3 the value grows from the high end of the axis towards the low end, so
// shown positions are mirrored as 1 - n.
bool Reversed(Slider* s)
{
    return s->m_Direction == 1 || s->m_Direction == 3;
}

// Reads through the virtual slot, so a subclass that overrides the value getter also changes the
// drawing and the stepping below.
float Value(Slider* s)
{
    return Virtual<float>(s, ids::kSlot_PalvoEngine_UI_Slider_get_value);
}

// Writes through the virtual slot for the same reason; a drag or a move key ends up here and not
// in the field.
void SetValue(Slider* s, float v)
{
    Virtual<void>(s, ids::kSlot_PalvoEngine_UI_Slider_set_value, v);
}

float Normalized(Slider* s)
{
    return PalvoEngine_UI_Slider_get_normalizedValue(s, nullptr);
}

// Stored NaNs would pass every clamp into the anchors: a NaN range end reads as its default, a
// NaN value as the range minimum.
void MendStored(Slider* s)
{
    // The range ends are mended before the value, because a NaN value falls back to m_MinValue,
    // which must itself be a number by then.
    if (std::isnan(s->m_MinValue)) s->m_MinValue = 0.0f;
    if (std::isnan(s->m_MaxValue)) s->m_MaxValue = 1.0f;
    if (std::isnan(s->m_Value)) s->m_Value = s->m_MinValue;
}

bool MayDrag(Slider* s, PalvoEngine_UI_PointerEventInfo* e)
{
    return PalvoEngine_UI_Slider_MayDrag(s, e, nullptr);
}

// Used after the range or the rounding rule has changed. Set_Single clamps the stored value again
// but returns early when it stays the same, so the redraw is asked for separately: with value 5
// and a maximum going from 10 to 20 the value stays 5, yet its proportion falls from 0.5 to 0.25.
void Reapply(Slider* s)
{
    PalvoEngine_UI_Slider_Set_Single(s, s->m_Value, nullptr);
    PalvoEngine_UI_Slider_UpdateVisuals(s, nullptr);
}

// Type 3 is the image type whose fill amount carries the value. The liveness test comes first
// because a fill without an image leaves m_FillImage null.
bool IsFilled(PalvoEngine_UI_Image* image)
{
    return IsLive(image) && PalvoEngine_UI_Image_get_type(image, nullptr) == 3;
}
}

void PalvoEngine_UI_Slider_SliderEvent__ctor(PalvoEngine_UI_Slider_SliderEvent* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_SerializedEvent_1_System_Single__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Single__ctor));
}

void PalvoEngine_UI_Slider__ctor(Slider* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Selectable__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_UI_Selectable__ctor));
    // The same 1.0 that replaces a NaN maximum in MendStored and in the setter.
    __this->m_MaxValue = 1.0f;
    // The event exists from construction on, because the notifying paths null-check
    // m_OnValueChanged before they invoke it.
    auto* e = As<PalvoEngine_UI_Slider_SliderEvent>(NewObject(ids::kType_PalvoEngine_UI_Slider_SliderEvent));
    PalvoEngine_UI_Slider_SliderEvent__ctor(e, nullptr);
    __this->m_OnValueChanged = e;
}

PalvoEngine_RectTransform* PalvoEngine_UI_Slider_get_fillRect(Slider* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_FillRect; }
void PalvoEngine_UI_Slider_set_fillRect(Slider* __this, PalvoEngine_RectTransform* value, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_FillRect == value) return;
    __this->m_FillRect = value;
    // The cached references come first: UpdateVisuals reads the container and the image, not just
    // the new rect.
    PalvoEngine_UI_Slider_UpdateCachedReferences(__this, nullptr);
    PalvoEngine_UI_Slider_UpdateVisuals(__this, nullptr);
}

PalvoEngine_RectTransform* PalvoEngine_UI_Slider_get_handleRect(Slider* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_HandleRect; }
void PalvoEngine_UI_Slider_set_handleRect(Slider* __this, PalvoEngine_RectTransform* value, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_HandleRect == value) return;
    __this->m_HandleRect = value;
    // Same order as for the fill: the handle's container has to be found before the anchors are
    // written.
    PalvoEngine_UI_Slider_UpdateCachedReferences(__this, nullptr);
    PalvoEngine_UI_Slider_UpdateVisuals(__this, nullptr);
}

int32_t PalvoEngine_UI_Slider_get_direction(Slider* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Direction; }
void PalvoEngine_UI_Slider_set_direction(Slider* __this, int32_t value, const KovraMethodInfo*)
{
    // A new direction changes where the value is drawn and not the value, so there is a redraw but
    // no event.
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_Direction, value, nullptr)) PalvoEngine_UI_Slider_UpdateVisuals(__this, nullptr);
}

float PalvoEngine_UI_Slider_get_minValue(Slider* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_MinValue; }
void PalvoEngine_UI_Slider_set_minValue(Slider* __this, float value, const KovraMethodInfo*)
{
    // A NaN compares unequal to everything, itself included, and would slip through the
    // comparisons in ClampValue, so it is replaced before it is stored.
    if (std::isnan(value)) value = 0.0f;
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Single(&NullCheck(__this)->m_MinValue, value, nullptr)) Reapply(__this);
}

float PalvoEngine_UI_Slider_get_maxValue(Slider* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_MaxValue; }
void PalvoEngine_UI_Slider_set_maxValue(Slider* __this, float value, const KovraMethodInfo*)
{
    if (std::isnan(value)) value = 1.0f;
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Single(&NullCheck(__this)->m_MaxValue, value, nullptr)) Reapply(__this);
}

bool PalvoEngine_UI_Slider_get_wholeNumbers(Slider* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_WholeNumbers; }
// Switching this on rounds the stored value through Reapply: 2.6 in [0, 10] becomes 3 and
// listeners are told. Switching it off leaves the 3, as the fraction is gone.
void PalvoEngine_UI_Slider_set_wholeNumbers(Slider* __this, bool value, const KovraMethodInfo*)
{
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean(&NullCheck(__this)->m_WholeNumbers, value, nullptr)) Reapply(__this);
}

float PalvoEngine_UI_Slider_get_value(Slider* __this, const KovraMethodInfo*)
{
    // Rounds on reading as well, since m_Value can be written without passing through ClampValue.
    return NullCheck(__this)->m_WholeNumbers ? RoundHalfEven(__this->m_Value) : __this->m_Value;
}
void PalvoEngine_UI_Slider_set_value(Slider* __this, float value, const KovraMethodInfo*) { PalvoEngine_UI_Slider_Set_Single(__this, value, nullptr); }

float PalvoEngine_UI_Slider_get_normalizedValue(Slider* __this, const KovraMethodInfo*)
{
    // A range without width has no proportion and reads as 0; otherwise value 4 in [2, 10] gives
    // (4 - 2) / (10 - 2) = 0.25.
    if (Approximately(NullCheck(__this)->m_MinValue, __this->m_MaxValue)) return 0.0f;
    return PalvoEngine_Mathf_InverseLerp(__this->m_MinValue, __this->m_MaxValue, Value(__this), nullptr);
}
void PalvoEngine_UI_Slider_set_normalizedValue(Slider* __this, float value, const KovraMethodInfo*)
{
    // The way back: 0.25 in [2, 10] becomes 4. It goes through SetValue, so clamping, rounding and
    // the event apply as for a directly set value.
    SetValue(__this, PalvoEngine_Mathf_Lerp(NullCheck(__this)->m_MinValue, __this->m_MaxValue, value, nullptr));
}

PalvoEngine_UI_Slider_SliderEvent* PalvoEngine_UI_Slider_get_onValueChanged(Slider* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_OnValueChanged; }
void PalvoEngine_UI_Slider_set_onValueChanged(Slider* __this, PalvoEngine_UI_Slider_SliderEvent* value, const KovraMethodInfo*) { NullCheck(__this)->m_OnValueChanged = value; }

// The distance one move key covers: 1 for whole numbers, otherwise a tenth of the range, such as 5
// for [0, 50].
float PalvoEngine_UI_Slider_get_stepSize(Slider* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_WholeNumbers ? 1.0f : (__this->m_MaxValue - __this->m_MinValue) * 0.1f;
}

void PalvoEngine_UI_Slider_OnEnable(Slider* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Selectable_OnEnable(__this, nullptr);
    // Must precede the steps below, which clamp the value and turn it into anchors.
    MendStored(__this);
    PalvoEngine_UI_Slider_UpdateCachedReferences(__this, nullptr);
    // Passing false clamps the stored value without an event, so enabling a slider does not look
    // like a change made by the user.
    Virtual<void>(__this, ids::kSlot_PalvoEngine_UI_Slider_Set_Single_Boolean, __this->m_Value, false);
    // Needed even after the set, which returns without drawing when the stored value was already
    // in range.
    PalvoEngine_UI_Slider_UpdateVisuals(__this, nullptr);
}

void PalvoEngine_UI_Slider_OnDisable(Slider* __this, const KovraMethodInfo*) { PalvoEngine_UI_Selectable_OnDisable(__this, nullptr); }

// Animation writes the fields directly, so the previous value is already lost here. It is
// recovered from what is still on screen: the old proportion is read from the fill or the handle,
// the visuals are redrawn, and the event is sent if the proportion moved.
void PalvoEngine_UI_Slider_OnDidApplyAnimationProperties(Slider* __this, const KovraMethodInfo*)
{
    MendStored(NullCheck(__this));
    __this->m_Value = PalvoEngine_UI_Slider_ClampValue(__this, __this->m_Value, nullptr);
    // The fallback when there is neither a fill nor a handle container: old and new are then equal
    // and no event is sent.
    float old = Normalized(__this);
    const int32_t axis = AxisOf(__this);
    if (IsLive(__this->m_FillContainerRect))
    {
        // Undoes what UpdateVisuals wrote. A reversed fill at 0.25 has its low anchor at 0.75, and
        // 1 - 0.75 gives 0.25 back.
        if (IsFilled(__this->m_FillImage))
            old = PalvoEngine_UI_Image_get_fillAmount(__this->m_FillImage, nullptr);
        else
            old = Reversed(__this) ? 1.0f - Axis(PalvoEngine_RectTransform_get_anchorMin(__this->m_FillRect, nullptr), axis)
                                   : Axis(PalvoEngine_RectTransform_get_anchorMax(__this->m_FillRect, nullptr), axis);
    }
    else if (IsLive(__this->m_HandleContainerRect))
    {
        // Both handle anchors share one coordinate on the slider's axis, so the low one is enough.
        const float min = Axis(PalvoEngine_RectTransform_get_anchorMin(__this->m_HandleRect, nullptr), axis);
        old = Reversed(__this) ? 1.0f - min : min;
    }
    // The old proportion must have been read before this call, which overwrites the anchors and
    // the fill amount.
    PalvoEngine_UI_Slider_UpdateVisuals(__this, nullptr);
    if (old != Normalized(__this))
        PalvoEngine_Events_SerializedEvent_1_System_Single_Invoke(NullCheck(__this->m_OnValueChanged), __this->m_Value,
                                                                  MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Single_Invoke));
}

// Derives the containers and the image from the two assigned rects. It has to run again whenever
// one of those rects is replaced, because drawing and dragging work on the cached results.
void PalvoEngine_UI_Slider_UpdateCachedReferences(Slider* __this, const KovraMethodInfo*)
{
    if (IsLive(__this->m_FillRect))
    {
        __this->m_FillTransform = __this->m_FillRect;
        // May find nothing; IsFilled then answers false and the fill is shown by its anchors.
        __this->m_FillImage = reinterpret_cast<PalvoEngine_UI_Image*>(PalvoEngine_Component_GetComponent_Type(__this->m_FillRect, TypeOf(ids::kType_PalvoEngine_UI_Image), nullptr));
        PalvoEngine_RectTransform* parent = ParentRect(__this->m_FillRect);
        // The container is replaced only when a parent rect was found.
        if (parent) __this->m_FillContainerRect = parent;
    }
    else
    {
        // Without a live fill both caches are cleared, which makes UpdateVisuals skip the fill and
        // UpdateDrag look elsewhere for its track.
        __this->m_FillContainerRect = nullptr;
        __this->m_FillImage = nullptr;
    }
    if (IsLive(__this->m_HandleRect))
    {
        __this->m_HandleTransform = __this->m_HandleRect;
        PalvoEngine_RectTransform* parent = ParentRect(__this->m_HandleRect);
        if (parent) __this->m_HandleContainerRect = parent;
    }
    else
        __this->m_HandleContainerRect = nullptr;
}

float PalvoEngine_UI_Slider_ClampValue(Slider* __this, float input, const KovraMethodInfo*)
{
    // A NaN input clamps to the minimum.
    float v = std::isnan(input) ? __this->m_MinValue : input;
    // Both comparisons are false for a NaN, which is why the input was replaced first.
    v = v < __this->m_MinValue ? __this->m_MinValue : (v > __this->m_MaxValue ? __this->m_MaxValue : v);
    // Rounding follows clamping: in [0, 10] an input of 3.7 becomes 4, and 12 is first cut to 10
    // and stays 10.
    if (__this->m_WholeNumbers) v = RoundHalfEven(v);
    return v;
}

// The notifying form. It dispatches through the virtual slot, so an override of the two-argument
// form sees these changes too.
void PalvoEngine_UI_Slider_Set_Single(Slider* __this, float input, const KovraMethodInfo*)
{
    Virtual<void>(__this, ids::kSlot_PalvoEngine_UI_Slider_Set_Single_Boolean, input, true);
}

void PalvoEngine_UI_Slider_Set_Single_Boolean(Slider* __this, float input, bool sendCallback, const KovraMethodInfo*)
{
    const float v = PalvoEngine_UI_Slider_ClampValue(NullCheck(__this), input, nullptr);
    // The comparison is made after clamping: at value 10 in [0, 10], an input of 12 also lands on
    // 10 and neither redraws nor notifies.
    if (__this->m_Value == v) return;
    __this->m_Value = v;
    // Field and visuals are up to date before the event goes out, so a listener that reads the
    // slider sees the new state, and one that sets the same value again stops at the comparison
    // above.
    PalvoEngine_UI_Slider_UpdateVisuals(__this, nullptr);
    if (sendCallback)
        PalvoEngine_Events_SerializedEvent_1_System_Single_Invoke(NullCheck(__this->m_OnValueChanged), v,
                                                                  MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Single_Invoke));
}

void PalvoEngine_UI_Slider_OnRectTransformDimensionsChange(Slider* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnRectTransformDimensionsChange(__this, nullptr);
    // An inactive slider can skip this, because OnEnable redraws it.
    if (Active(__this)) PalvoEngine_UI_Slider_UpdateVisuals(__this, nullptr);
}

int32_t PalvoEngine_UI_Slider_get_axis(Slider* __this, const KovraMethodInfo*) { return AxisOf(NullCheck(__this)); }
bool PalvoEngine_UI_Slider_get_reverseValue(Slider* __this, const KovraMethodInfo*) { return Reversed(NullCheck(__this)); }

// Turns the proportion into anchors within the parent. For 0.25 in direction 0 the fill spans (0,
// 0) to (0.25, 1); in direction 1 it spans (0.75, 0) to (1, 1).
void PalvoEngine_UI_Slider_UpdateVisuals(Slider* __this, const KovraMethodInfo*)
{
    const int32_t axis = AxisOf(__this);
    const float nv = Normalized(__this);
    if (IsLive(__this->m_FillContainerRect) && IsLive(__this->m_FillRect))
    {
        PalvoEngine_Vector2 min = V2(0.0f, 0.0f), max = V2(1.0f, 1.0f);
        // A filled image keeps its full-size anchors, since the amount alone shows the value;
        // moving both would shrink the fill twice.
        if (IsFilled(__this->m_FillImage))
            PalvoEngine_UI_Image_set_fillAmount(__this->m_FillImage, nv, nullptr);
        else if (Reversed(__this))
            SetAxis(min, axis, 1.0f - nv);
        else
            SetAxis(max, axis, nv);
        SetAnchors(__this->m_FillRect, min, max);
    }
    if (IsLive(__this->m_HandleContainerRect) && IsLive(__this->m_HandleRect))
    {
        PalvoEngine_Vector2 min = V2(0.0f, 0.0f), max = V2(1.0f, 1.0f);
        // Both anchors get the same coordinate along the axis, which pins the handle to one point,
        // while it stays stretched between 0 and 1 across the axis.
        const float at = Reversed(__this) ? 1.0f - nv : nv;
        SetAxis(min, axis, at);
        SetAxis(max, axis, at);
        SetAnchors(__this->m_HandleRect, min, max);
    }
}

void PalvoEngine_UI_Slider_UpdateDrag(Slider* __this, PalvoEngine_UI_PointerEventInfo* eventData, PalvoEngine_Camera* cam, const KovraMethodInfo*)
{
    // The handle's container is the preferred track; a slider without a handle is dragged along
    // its fill container.
    PalvoEngine_RectTransform* clickRect = IsLive(__this->m_HandleContainerRect) ? __this->m_HandleContainerRect : __this->m_FillContainerRect;
    if (!IsLive(clickRect)) return;
    const int32_t axis = AxisOf(__this);
    const PalvoEngine_Rect r = RectangleOf(clickRect);
    const float size = axis == 0 ? r.m_Width : r.m_Height;
    // Written as a negation so that a NaN size is turned away together with zero and negative ones
    // before the division.
    if (!(size > 0.0f)) return;
    PalvoEngine_Vector2 local;
    if (!ToLocal(clickRect, NullCheck(eventData)->position, cam, &local)) return;
    // Distance from the track's low edge, less the point at which the handle was grabbed. With a
    // low edge of -50, a width of 200, the pointer at 60 and an offset of 10, this is 110 - 10 =
    // 100, so t is 0.5.
    const float along = (axis == 0 ? local.x - r.m_XMin : local.y - r.m_YMin) - Axis(__this->m_Offset, axis);
    float t = along / size;
    // A pointer dragged past the track holds the value at that end.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    PalvoEngine_UI_Slider_set_normalizedValue(__this, Reversed(__this) ? 1.0f - t : t, nullptr);
}

// The event is null-checked only once the slider is known to be active and interactable; only
// button 0 may drag.
bool PalvoEngine_UI_Slider_MayDrag(Slider* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    return Active(__this) && Interactable(__this) && NullCheck(eventData)->button == 0;
}

void PalvoEngine_UI_Slider_OnPointerDown(Slider* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    if (!MayDrag(__this, eventData)) return;
    PalvoEngine_UI_Selectable_OnPointerDown(__this, eventData, nullptr);
    // Cleared on each accepted press, so a press on the track does not inherit the offset of an
    // earlier grab.
    __this->m_Offset = V2(0.0f, 0.0f);
    // A press on the handle only remembers where it was grabbed and leaves the value alone; a
    // press elsewhere moves the value to the pointer at once. MayDrag has already null-checked the
    // event.
    if (IsLive(__this->m_HandleContainerRect) && IsLive(__this->m_HandleRect) &&
        ContainsScreenPoint(__this->m_HandleRect, eventData->position, PalvoEngine_UI_PointerEventInfo_get_enterEventCamera(eventData, nullptr)))
    {
        PalvoEngine_Vector2 local;
        if (ToLocal(__this->m_HandleRect, eventData->position, PalvoEngine_UI_PointerEventInfo_get_pressEventCamera(eventData, nullptr), &local)) __this->m_Offset = local;
    }
    else
        PalvoEngine_UI_Slider_UpdateDrag(__this, eventData, PalvoEngine_UI_PointerEventInfo_get_pressEventCamera(eventData, nullptr), nullptr);
}

void PalvoEngine_UI_Slider_OnDrag(Slider* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    // Asked again for every drag event, so a slider that stops being interactable in mid-drag
    // stops following the pointer.
    if (!MayDrag(__this, eventData)) return;
    PalvoEngine_UI_Slider_UpdateDrag(__this, eventData, PalvoEngine_UI_PointerEventInfo_get_pressEventCamera(eventData, nullptr), nullptr);
}

// A move along the slider's own axis changes the value only if no neighbour is found on that side;
// otherwise the base class moves the selection. SetValue clamps the result, so a step at the end
// of the range has no effect.
void PalvoEngine_UI_Slider_OnMove(Slider* __this, PalvoEngine_UI_AxisEventInfo* eventData, const KovraMethodInfo*)
{
    if (!Active(__this) || !Interactable(__this))
    {
        PalvoEngine_UI_Selectable_OnMove(__this, eventData, nullptr);
        return;
    }
    const int32_t axis = AxisOf(__this);
    const bool reverse = Reversed(__this);
    const float step = PalvoEngine_UI_Slider_get_stepSize(__this, nullptr);
    switch (NullCheck(eventData)->moveDir)
    {
    case 0:
        // Reversed sliders have their high end on the left, so there a left move adds: 0.5 with a
        // step of 0.1 becomes 0.6 instead of 0.4.
        if (axis == 0 && !Virtual<PalvoEngine_UI_Selectable*>(__this, ids::kSlot_PalvoEngine_UI_Selectable_FindSelectableOnLeft))
            SetValue(__this, reverse ? Value(__this) + step : Value(__this) - step);
        else
            PalvoEngine_UI_Selectable_OnMove(__this, eventData, nullptr);
        break;
    case 2:
        if (axis == 0 && !Virtual<PalvoEngine_UI_Selectable*>(__this, ids::kSlot_PalvoEngine_UI_Selectable_FindSelectableOnRight))
            SetValue(__this, reverse ? Value(__this) - step : Value(__this) + step);
        else
            PalvoEngine_UI_Selectable_OnMove(__this, eventData, nullptr);
        break;
    case 1:
        // Up adds and down subtracts for a vertical slider, and reversal swaps the two.
        if (axis == 1 && !Virtual<PalvoEngine_UI_Selectable*>(__this, ids::kSlot_PalvoEngine_UI_Selectable_FindSelectableOnUp))
            SetValue(__this, reverse ? Value(__this) - step : Value(__this) + step);
        else
            PalvoEngine_UI_Selectable_OnMove(__this, eventData, nullptr);
        break;
    case 3:
        if (axis == 1 && !Virtual<PalvoEngine_UI_Selectable*>(__this, ids::kSlot_PalvoEngine_UI_Selectable_FindSelectableOnDown))
            SetValue(__this, reverse ? Value(__this) + step : Value(__this) - step);
        else
            PalvoEngine_UI_Selectable_OnMove(__this, eventData, nullptr);
        break;
    // Any other direction code neither changes the value nor moves the selection.
    default: break;
    }
}

// In navigation mode 3 no neighbour is reported along the slider's own axis, which is what lets
// OnMove use left and right for the value. A vertical slider still passes these moves on to its
// neighbours.
PalvoEngine_UI_Selectable* PalvoEngine_UI_Slider_FindSelectableOnLeft(Slider* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Navigation.m_Mode == 3 && AxisOf(__this) == 0) return nullptr;
    return PalvoEngine_UI_Selectable_FindSelectableOnLeft(__this, nullptr);
}

PalvoEngine_UI_Selectable* PalvoEngine_UI_Slider_FindSelectableOnRight(Slider* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Navigation.m_Mode == 3 && AxisOf(__this) == 0) return nullptr;
    return PalvoEngine_UI_Selectable_FindSelectableOnRight(__this, nullptr);
}

// The vertical counterpart: up and down are kept for the value when the axis is 1.
PalvoEngine_UI_Selectable* PalvoEngine_UI_Slider_FindSelectableOnUp(Slider* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Navigation.m_Mode == 3 && AxisOf(__this) == 1) return nullptr;
    return PalvoEngine_UI_Selectable_FindSelectableOnUp(__this, nullptr);
}

PalvoEngine_UI_Selectable* PalvoEngine_UI_Slider_FindSelectableOnDown(Slider* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Navigation.m_Mode == 3 && AxisOf(__this) == 1) return nullptr;
    return PalvoEngine_UI_Selectable_FindSelectableOnDown(__this, nullptr);
}

// Only the event is changed; the slider itself is neither read nor null-checked.
void PalvoEngine_UI_Slider_OnInitializePotentialDrag(Slider*, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    NullCheck(eventData)->useDragThreshold = false;
}

void PalvoEngine_UI_Slider_SetDirection(Slider* __this, int32_t direction, bool includeRectLayouts, const KovraMethodInfo*)
{
    // The old axis and reversal are taken before the setter overwrites the direction they derive
    // from.
    const int32_t oldAxis = AxisOf(NullCheck(__this));
    const bool oldReverse = Reversed(__this);
    PalvoEngine_UI_Slider_set_direction(__this, direction, nullptr);
    if (!includeRectLayouts) return;
    PalvoEngine_RectTransform* rect = RectOf(TransformOf(__this));
    if (!rect) return;
    // The axes are swapped first and the mirroring then uses the new axis. Going from direction 0
    // to 3 does both, mirroring on axis 1; going from 0 to 1 only mirrors, on axis 0.
    if (AxisOf(__this) != oldAxis) PalvoEngine_RectTransformUtility_FlipLayoutAxes(rect, true, true, nullptr);
    if (Reversed(__this) != oldReverse) PalvoEngine_RectTransformUtility_FlipLayoutOnAxis(rect, AxisOf(__this), true, true, nullptr);
}
