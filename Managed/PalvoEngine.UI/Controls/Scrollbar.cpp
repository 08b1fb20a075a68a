// Hand-written translated code of the scroll bar: a stepped value in [0, 1] shown by the handle's
// anchors, dragging, a held press paging towards the pointer, and the arrow keys along its axis.
#include <cmath>

#include "Managed/PalvoEngine.UI/Controls/ControlsCode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;
using namespace palvo_controls;
namespace ids = kovra::ids;

namespace
{
using Bar = PalvoEngine_UI_Scrollbar;

// A stored NaN reads as 0: it would otherwise pass every clamp into the anchors.
float Clamp01(float v)
{
    if (std::isnan(v)) return 0.0f;
    // Infinities fall on the ends, so positive infinity becomes 1 and negative infinity becomes 0.
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Directions 0 and 1 lie along x, which is axis 0. Other numbers, including ones outside 0 to 3,
// count as y, which is axis 1.
int32_t AxisOf(Bar* b)
{
    return (b->m_Direction == 0 || b->m_Direction == 1) ? 0 : 1;
}

// Directions 1 and 3 measure the value from the far end of the container, so the anchors in
// UpdateVisuals and the quotient in UpdateDrag are mirrored for them.
bool Reversed(Bar* b)
{
    return b->m_Direction == 1 || b->m_Direction == 3;
}

// Reads through the getter so that callers work with the stepped value; m_Value itself holds the
// unrounded one.
float Value(Bar* b)
{
    return PalvoEngine_UI_Scrollbar_get_value(b, nullptr);
}

// Drags and arrow keys come through here with the callback on, so listeners hear about changes the
// user makes.
void SetValue(Bar* b, float v)
{
    PalvoEngine_UI_Scrollbar_Set_Single_Boolean(b, v, true, nullptr);
}

bool MayDrag(Bar* b, PalvoEngine_UI_PointerEventInfo* e)
{
    return PalvoEngine_UI_Scrollbar_MayDrag(b, e, nullptr);
}
}

void PalvoEngine_UI_Scrollbar_ScrollbarEvent__ctor(PalvoEngine_UI_Scrollbar_ScrollbarEvent* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_SerializedEvent_1_System_Single__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Single__ctor));
}

void PalvoEngine_UI_Scrollbar__ctor(Bar* __this, const KovraMethodInfo*)
{
    // The base constructor runs first and fills the selectable's own defaults, such as navigation
    // mode 3 and the interactable flag.
    PalvoEngine_UI_Selectable__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_UI_Selectable__ctor));
    __this->m_Size = 0.2f;
    // The event object has to exist before a change is reported, because the setter null-checks
    // m_OnValueChanged when it sends the callback.
    auto* e = As<PalvoEngine_UI_Scrollbar_ScrollbarEvent>(NewObject(ids::kType_PalvoEngine_UI_Scrollbar_ScrollbarEvent));
    PalvoEngine_UI_Scrollbar_ScrollbarEvent__ctor(e, nullptr);
    __this->m_OnValueChanged = e;
}

PalvoEngine_RectTransform* PalvoEngine_UI_Scrollbar_get_handleRect(Bar* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_HandleRect; }
// Handles are compared by pointer, so assigning the same handle again neither looks up the
// container nor redraws.
void PalvoEngine_UI_Scrollbar_set_handleRect(Bar* __this, PalvoEngine_RectTransform* value, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_HandleRect == value) return;
    __this->m_HandleRect = value;
    // The container is the parent of the handle, so it has to be looked up again before
    // UpdateVisuals tests it. In the other order the redraw would be decided by the parent of the
    // previous handle.
    PalvoEngine_UI_Scrollbar_UpdateCachedReferences(__this, nullptr);
    PalvoEngine_UI_Scrollbar_UpdateVisuals(__this, nullptr);
}

int32_t PalvoEngine_UI_Scrollbar_get_direction(Bar* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Direction; }
void PalvoEngine_UI_Scrollbar_set_direction(Bar* __this, int32_t value, const KovraMethodInfo*)
{
    // The stored value does not change with the direction; the redraw shows the same value along
    // the new axis or from the other end.
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_Direction, value, nullptr)) PalvoEngine_UI_Scrollbar_UpdateVisuals(__this, nullptr);
}

// Rounds the stored value to the nearest of m_NumberOfSteps evenly spaced positions while leaving
// the field as it is. With 5 steps a stored 0.3 becomes 0.3 * 4 = 1.2, rounds to 1 and reads as
// 0.25. With a count of 1 or less the stored value is returned unrounded.
float PalvoEngine_UI_Scrollbar_get_value(Bar* __this, const KovraMethodInfo*)
{
    const float v = NullCheck(__this)->m_Value;
    if (__this->m_NumberOfSteps > 1)
    {
        // N positions have N - 1 gaps between them. The test above keeps this divisor at 1 or
        // more, so a count of 1 cannot divide by zero.
        const float steps = float(__this->m_NumberOfSteps - 1);
        return RoundHalfEven(v * steps) / steps;
    }
    return v;
}
void PalvoEngine_UI_Scrollbar_set_value(Bar* __this, float value, const KovraMethodInfo*) { PalvoEngine_UI_Scrollbar_Set_Single(__this, value, nullptr); }

float PalvoEngine_UI_Scrollbar_get_size(Bar* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Size; }
void PalvoEngine_UI_Scrollbar_set_size(Bar* __this, float value, const KovraMethodInfo*)
{
    // Clamping comes before the comparison, so setting 1.5 on a bar whose size is already 1
    // compares 1 with 1.
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Single(&NullCheck(__this)->m_Size, Clamp01(value), nullptr)) PalvoEngine_UI_Scrollbar_UpdateVisuals(__this, nullptr);
}

int32_t PalvoEngine_UI_Scrollbar_get_numberOfSteps(Bar* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_NumberOfSteps; }
// Changing the count leaves the unrounded value in place, so a later change of the count rounds
// from the original position and not from an already rounded one.
void PalvoEngine_UI_Scrollbar_set_numberOfSteps(Bar* __this, int32_t value, const KovraMethodInfo*)
{
    if (!PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_NumberOfSteps, value, nullptr)) return;
    // Passing the stored value back in makes the setter compare it with its newly stepped reading.
    // With 0.3 stored and the count going to 5, the reading is 0.25, so the event is sent with
    // 0.25.
    PalvoEngine_UI_Scrollbar_Set_Single_Boolean(__this, __this->m_Value, true, nullptr);
    // The setter returns early when the stored value equals the new reading, yet the handle may
    // still stand at the old step. Going from 5 steps to 0 with 0.3 stored reads 0.3, so without
    // this call the handle would stay at 0.25.
    PalvoEngine_UI_Scrollbar_UpdateVisuals(__this, nullptr);
}

PalvoEngine_UI_Scrollbar_ScrollbarEvent* PalvoEngine_UI_Scrollbar_get_onValueChanged(Bar* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_OnValueChanged; }
void PalvoEngine_UI_Scrollbar_set_onValueChanged(Bar* __this, PalvoEngine_UI_Scrollbar_ScrollbarEvent* value, const KovraMethodInfo*) { NullCheck(__this)->m_OnValueChanged = value; }

// The distance one arrow key press moves the value: the gap between two positions, 0.25 for 5
// steps, or a fixed 0.1 when the bar is not stepped.
float PalvoEngine_UI_Scrollbar_get_stepSize(Bar* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_NumberOfSteps > 1 ? 1.0f / float(__this->m_NumberOfSteps - 1) : 0.1f;
}

void PalvoEngine_UI_Scrollbar_OnEnable(Bar* __this, const KovraMethodInfo*)
{
    // The base puts the bar into the list of enabled selectables and shows its state before the
    // bar lays out its handle.
    PalvoEngine_UI_Selectable_OnEnable(__this, nullptr);
    // The field is clamped here again in case it was filled without going through set_size;
    // UpdateVisuals and UpdateDrag both rely on 1 - size not being negative.
    __this->m_Size = Clamp01(__this->m_Size);
    PalvoEngine_UI_Scrollbar_UpdateCachedReferences(__this, nullptr);
    // Clamps the stored value without telling listeners, since enabling the bar is not a change
    // made by the user.
    PalvoEngine_UI_Scrollbar_Set_Single_Boolean(__this, __this->m_Value, false, nullptr);
    // Needed although the setter can redraw too: it returns early when the value is unchanged, and
    // the container has just been looked up again.
    PalvoEngine_UI_Scrollbar_UpdateVisuals(__this, nullptr);
}

void PalvoEngine_UI_Scrollbar_OnDisable(Bar* __this, const KovraMethodInfo*) { PalvoEngine_UI_Selectable_OnDisable(__this, nullptr); }

void PalvoEngine_UI_Scrollbar_UpdateCachedReferences(Bar* __this, const KovraMethodInfo*)
{
    // Without a live handle the container becomes null, and both drawing and dragging then return
    // without doing anything.
    __this->m_ContainerRect = IsLive(__this->m_HandleRect) ? ParentRect(__this->m_HandleRect) : nullptr;
}

void PalvoEngine_UI_Scrollbar_Set_Single(Bar* __this, float input, const KovraMethodInfo*) { PalvoEngine_UI_Scrollbar_Set_Single_Boolean(__this, input, true, nullptr); }

// The single path by which the value changes: it stores the clamped input unrounded, then
// compares, redraws and notifies. Rounding happens in the getter, so listeners receive the stepped
// value while m_Value may lie between two steps.
void PalvoEngine_UI_Scrollbar_Set_Single_Boolean(Bar* __this, float input, bool sendCallback, const KovraMethodInfo*)
{
    const float old = NullCheck(__this)->m_Value;
    __this->m_Value = Clamp01(input);
    // The raw old value against the new stepped one.
    if (old == Value(__this)) return;
    // The handle is moved before the event is sent, so a listener that looks at the bar finds it
    // already at the new value.
    PalvoEngine_UI_Scrollbar_UpdateVisuals(__this, nullptr);
    // The event object is null-checked on this path alone; a silent set works without one.
    if (sendCallback)
        PalvoEngine_Events_SerializedEvent_1_System_Single_Invoke(NullCheck(__this->m_OnValueChanged), Value(__this),
                                                                  MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Single_Invoke));
}

void PalvoEngine_UI_Scrollbar_OnRectTransformDimensionsChange(Bar* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnRectTransformDimensionsChange(__this, nullptr);
    // While the bar is inactive the redraw is skipped; OnEnable does a full one later.
    if (Active(__this)) PalvoEngine_UI_Scrollbar_UpdateVisuals(__this, nullptr);
}

int32_t PalvoEngine_UI_Scrollbar_get_axis(Bar* __this, const KovraMethodInfo*) { return AxisOf(NullCheck(__this)); }
bool PalvoEngine_UI_Scrollbar_get_reverseValue(Bar* __this, const KovraMethodInfo*) { return Reversed(NullCheck(__this)); }

// Places the handle purely through its anchors. With size 0.2 and value 0.5 the movement is 0.5 *
// 0.8 = 0.4, so the anchors run from 0.4 to 0.6. Reversed with value 0.25, the movement is 0.2 and
// the anchors run from 0.6 to 0.8.
void PalvoEngine_UI_Scrollbar_UpdateVisuals(Bar* __this, const KovraMethodInfo*)
{
    if (!IsLive(__this->m_ContainerRect) || !IsLive(__this->m_HandleRect)) return;
    const float size = __this->m_Size;
    // The handle takes up size of the track itself, so it can travel just the remaining 1 - size.
    // At value 1 its far edge lands exactly on the end of the container.
    const float movement = Value(__this) * (1.0f - size);
    // The axis across the bar keeps the anchors 0 and 1, so the handle spans the container's full
    // thickness.
    PalvoEngine_Vector2 min = V2(0.0f, 0.0f), max = V2(1.0f, 1.0f);
    const int32_t axis = AxisOf(__this);
    if (Reversed(__this))
    {
        SetAxis(min, axis, 1.0f - movement - size);
        SetAxis(max, axis, 1.0f - movement);
    }
    else
    {
        SetAxis(min, axis, movement);
        SetAxis(max, axis, movement + size);
    }
    SetAnchors(__this->m_HandleRect, min, max);
}

// Turns the pointer position into a value: pointer in container space, less the grab offset, gives
// the wanted handle centre; less half the handle gives its low corner; divided by the free travel
// gives the value. With a container 200 wide, size 0.2, a handle 40 wide, no sizeDelta and the
// centre at 100, the corner is 80, the travel is 160 and the value is 0.5.
void PalvoEngine_UI_Scrollbar_UpdateDrag(Bar* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    if (NullCheck(eventData)->button != 0) return;
    if (!IsLive(__this->m_ContainerRect) || !IsLive(__this->m_HandleRect)) return;
    PalvoEngine_Vector2 local;
    // When the position cannot be mapped into the container the value stays as it was, and local
    // is not read.
    if (!ToLocal(__this->m_ContainerRect, eventData->position, PalvoEngine_UI_PointerEventInfo_get_pressEventCamera(eventData, nullptr), &local)) return;
    const PalvoEngine_Rect container = RectangleOf(__this->m_ContainerRect);
    const PalvoEngine_Rect handle = RectangleOf(__this->m_HandleRect);
    const PalvoEngine_Vector2 sizeDelta = PalvoEngine_RectTransform_get_sizeDelta(__this->m_HandleRect, nullptr);
    const float cx = local.x - __this->m_Offset.x - container.m_XMin, cy = local.y - __this->m_Offset.y - container.m_YMin;
    // sizeDelta is the part of the handle's size that does not come from its anchors. It is taken
    // out so that the corner matches the anchored span UpdateVisuals lays out.
    const float cornerX = cx - (handle.m_Width - sizeDelta.x) * 0.5f, cornerY = cy - (handle.m_Height - sizeDelta.y) * 0.5f;
    const float parentSize = AxisOf(__this) == 0 ? container.m_Width : container.m_Height;
    const float remaining = parentSize * (1.0f - __this->m_Size);
    // A handle that fills the container has no travel, and the divisions below would be by zero.
    // Written as a negated test, it also turns away NaN.
    if (!(remaining > 0.0f)) return;
    // The quotients may fall outside 0 to 1 when the pointer leaves the track; the setter clamps
    // them. Reversed directions mirror the result, so a corner at 40 of 160 gives 0.75 and not
    // 0.25.
    switch (__this->m_Direction)
    {
    case 0: SetValue(__this, cornerX / remaining); break;
    case 1: SetValue(__this, 1.0f - cornerX / remaining); break;
    case 2: SetValue(__this, cornerY / remaining); break;
    case 3: SetValue(__this, 1.0f - cornerY / remaining); break;
    default: break;
    }
}

// The common gate for presses, drag starts and drag moves: the bar must be active and interactable
// and the button must be 0. The event is null-checked last, so a refused bar does not look at it.
bool PalvoEngine_UI_Scrollbar_MayDrag(Bar* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    return Active(__this) && Interactable(__this) && NullCheck(eventData)->button == 0;
}

void PalvoEngine_UI_Scrollbar_OnBeginDrag(Bar* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    // Cleared ahead of the gate, so a drag ends the held-press paging even when the drag itself is
    // then refused.
    NullCheck(__this)->isPointerDownAndNotDragging = false;
    if (!MayDrag(__this, eventData) || !IsLive(__this->m_ContainerRect) || !IsLive(__this->m_HandleRect)) return;
    // A drag that starts outside the handle keeps this zero offset, so the first drag move centres
    // the handle on the pointer.
    __this->m_Offset = V2(0.0f, 0.0f);
    PalvoEngine_Vector2 local;
    if (ContainsScreenPoint(__this->m_HandleRect, eventData->position, PalvoEngine_UI_PointerEventInfo_get_enterEventCamera(eventData, nullptr)) &&
        ToLocal(__this->m_HandleRect, eventData->position, PalvoEngine_UI_PointerEventInfo_get_pressEventCamera(eventData, nullptr), &local))
    {
        const PalvoEngine_Rect handle = RectangleOf(__this->m_HandleRect);
        // Remembers where within the handle it was grabbed, measured from its centre. With a
        // rectangle from -20 to 20 and the pointer at 5 the offset is 5; UpdateDrag subtracts it,
        // so the handle does not jump when the drag starts.
        __this->m_Offset = V2(local.x - (handle.m_XMin + handle.m_Width * 0.5f), local.y - (handle.m_YMin + handle.m_Height * 0.5f));
    }
}

void PalvoEngine_UI_Scrollbar_OnDrag(Bar* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    if (MayDrag(__this, eventData) && IsLive(__this->m_ContainerRect)) PalvoEngine_UI_Scrollbar_UpdateDrag(__this, eventData, nullptr);
}

void PalvoEngine_UI_Scrollbar_OnPointerDown(Bar* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    if (!MayDrag(__this, eventData)) return;
    // The base selects the bar where navigation allows it and shows the pressed state.
    PalvoEngine_UI_Selectable_OnPointerDown(__this, eventData, nullptr);
    // Has to be set before the repeat starts, because MoveNext ends the repeat as soon as it finds
    // this flag false.
    __this->isPointerDownAndNotDragging = true;
    __this->m_PointerDownRepeat = PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator(__this, PalvoEngine_UI_Scrollbar_ClickRepeat(__this, eventData, nullptr),
                                                                                       MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator));
}

// Builds the iterator without paging yet; the work happens in its MoveNext. It keeps the event
// object itself, so each step reads the position that object holds at that moment.
KovraObject* PalvoEngine_UI_Scrollbar_ClickRepeat(Bar* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    auto* steps = As<PalvoEngine_UI_ScrollbarClickRepeat>(NewObject(ids::kType_PalvoEngine_UI_ScrollbarClickRepeat));
    PalvoEngine_UI_ScrollbarClickRepeat__ctor(steps, nullptr);
    steps->owner = __this;
    steps->eventData = eventData;
    return steps;
}

void PalvoEngine_UI_Scrollbar_OnPointerUp(Bar* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    PalvoEngine_UI_Selectable_OnPointerUp(__this, eventData, nullptr);
    // The repeat is not stopped directly: its next MoveNext sees the flag cleared and finishes.
    __this->isPointerDownAndNotDragging = false;
}

// A key along the bar's axis steps the value when there is no neighbour in that direction;
// otherwise the base moves the selection. Steps start from the stepped value, so with 5 steps and
// a reading of 0.5, left gives 0.25, or 0.75 on a reversed bar.
void PalvoEngine_UI_Scrollbar_OnMove(Bar* __this, PalvoEngine_UI_AxisEventInfo* eventData, const KovraMethodInfo*)
{
    // A bar that cannot be used does not change its value, but the keys can still move the
    // selection away from it.
    if (!Active(__this) || !Interactable(__this))
    {
        PalvoEngine_UI_Selectable_OnMove(__this, eventData, nullptr);
        return;
    }
    const int32_t axis = AxisOf(__this);
    const bool reverse = Reversed(__this);
    const float step = PalvoEngine_UI_Scrollbar_get_stepSize(__this, nullptr);
    switch (NullCheck(eventData)->moveDir)
    {
    case 0:
        // The neighbour is asked for through the virtual slot, so the bar's own override is used;
        // in navigation mode 3 it answers null along the axis, which hands the key to the value.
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
    // Up raises the value on a bar that is not reversed, since direction 2 grows with y.
    case 1:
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
    default: break;
    }
}

// In mode 3 a horizontal bar reports no left neighbour, which lets OnMove use the key for the
// value. In other modes the base decides, so a neighbour assigned under mode 4 still takes the
// key.
PalvoEngine_UI_Selectable* PalvoEngine_UI_Scrollbar_FindSelectableOnLeft(Bar* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Navigation.m_Mode == 3 && AxisOf(__this) == 0) return nullptr;
    return PalvoEngine_UI_Selectable_FindSelectableOnLeft(__this, nullptr);
}

// Must hide the neighbour under the same condition as the left lookup, or one of the two keys
// would move the selection while the other changed the value.
PalvoEngine_UI_Selectable* PalvoEngine_UI_Scrollbar_FindSelectableOnRight(Bar* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Navigation.m_Mode == 3 && AxisOf(__this) == 0) return nullptr;
    return PalvoEngine_UI_Selectable_FindSelectableOnRight(__this, nullptr);
}

// The vertical counterpart: axis 1 keeps the up key for the value, while a horizontal bar in mode
// 3 still searches upwards.
PalvoEngine_UI_Selectable* PalvoEngine_UI_Scrollbar_FindSelectableOnUp(Bar* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Navigation.m_Mode == 3 && AxisOf(__this) == 1) return nullptr;
    return PalvoEngine_UI_Selectable_FindSelectableOnUp(__this, nullptr);
}

// Pairs with the up lookup, so both keys along a vertical bar act on the value.
PalvoEngine_UI_Selectable* PalvoEngine_UI_Scrollbar_FindSelectableOnDown(Bar* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Navigation.m_Mode == 3 && AxisOf(__this) == 1) return nullptr;
    return PalvoEngine_UI_Selectable_FindSelectableOnDown(__this, nullptr);
}

void PalvoEngine_UI_Scrollbar_OnInitializePotentialDrag(Bar*, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    NullCheck(eventData)->useDragThreshold = false;
}

void PalvoEngine_UI_Scrollbar_SetDirection(Bar* __this, int32_t direction, bool includeRectLayouts, const KovraMethodInfo*)
{
    // The old axis and orientation are read before the change, because both are derived from
    // m_Direction and would be lost afterwards.
    const int32_t oldAxis = AxisOf(NullCheck(__this));
    const bool oldReverse = Reversed(__this);
    PalvoEngine_UI_Scrollbar_set_direction(__this, direction, nullptr);
    if (!includeRectLayouts) return;
    PalvoEngine_RectTransform* rect = RectOf(TransformOf(__this));
    if (!rect) return;
    // The two flips are independent. Going from 0 to 2 swaps the axes alone, from 0 to 1 mirrors
    // alone, and from 0 to 3 does both, with the mirroring along the new axis.
    if (AxisOf(__this) != oldAxis) PalvoEngine_RectTransformUtility_FlipLayoutAxes(rect, true, true, nullptr);
    if (Reversed(__this) != oldReverse) PalvoEngine_RectTransformUtility_FlipLayoutOnAxis(rect, AxisOf(__this), true, true, nullptr);
}

// ---- the click repeat ----------------------------------------------------------------------------
void PalvoEngine_UI_ScrollbarClickRepeat__ctor(PalvoEngine_UI_ScrollbarClickRepeat* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}

// Runs one paging step and yields. A state of 0 means still running and 1 means finished; the
// state stays 0 between steps, so the whole body runs afresh each time and reads the pointer and
// handle again.
bool PalvoEngine_UI_ScrollbarClickRepeat_MoveNext(PalvoEngine_UI_ScrollbarClickRepeat* __this, const KovraMethodInfo*)
{
    Bar* bar = NullCheck(__this->owner);
    // The press ended or a drag began: this repeat ends (returning false stops it).
    if (__this->state != 0 || !bar->isPointerDownAndNotDragging)
    {
        __this->state = 1;
        __this->current = nullptr;
        return false;
    }
    PalvoEngine_UI_PointerEventInfo* e = NullCheck(__this->eventData);
    PalvoEngine_Vector2 local;
    // While the pointer is over the handle nothing moves, but the repeat goes on waiting. So
    // paging pauses once the handle reaches the pointer and resumes if the pointer leaves it with
    // the press still held.
    if (IsLive(bar->m_HandleRect) && !ContainsScreenPoint(bar->m_HandleRect, e->position, PalvoEngine_UI_PointerEventInfo_get_enterEventCamera(e, nullptr)) &&
        ToLocal(bar->m_HandleRect, e->position, PalvoEngine_UI_PointerEventInfo_get_pressEventCamera(e, nullptr), &local))
    {
        // The sign of the pointer's coordinate along the bar picks the side. A page is one handle
        // size, so value 0.5 with size 0.2 goes to 0.3 or 0.7; the setter clamps at the ends.
        const float along = Axis(local, AxisOf(bar));
        if (along < 0.0f)
            PalvoEngine_UI_Scrollbar_set_value(bar, Value(bar) - bar->m_Size, nullptr);
        else
            PalvoEngine_UI_Scrollbar_set_value(bar, Value(bar) + bar->m_Size, nullptr);
    }
    auto* wait = As<PalvoEngine_WaitForEndOfFrame>(NewObject(ids::kType_PalvoEngine_WaitForEndOfFrame));
    // The yielded object tells the scheduler how long to wait before the next step.
    __this->current = reinterpret_cast<System_Object*>(wait);
    return true;
}

System_Object* PalvoEngine_UI_ScrollbarClickRepeat_get_Current(PalvoEngine_UI_ScrollbarClickRepeat* __this, const KovraMethodInfo*) { return __this->current; }

void PalvoEngine_UI_ScrollbarClickRepeat_Reset(PalvoEngine_UI_ScrollbarClickRepeat* __this, const KovraMethodInfo*)
{
    // Makes a finished iterator able to run again; the owner and the event are kept, and the bar's
    // press flag still has to be set.
    __this->state = 0;
    __this->current = nullptr;
}
