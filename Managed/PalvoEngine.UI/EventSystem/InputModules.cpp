// Hand-written translated code of the pointer input module base, its mouse state records and the
// standalone input module.
#include "Managed/PalvoEngine.UI/EventSystem/EventCode.h"

using namespace kovra::vm::translated;
namespace ids = kovra::ids;

namespace palvo_ui
{
using ObjectList = System_Collections_Generic_List_1_System_Object;
using HitList = System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit;
using PointerMap = System_Collections_Generic_Dictionary_2_System_Int32_System_Object;
using Pointer = PalvoEngine_UI_PointerEventInfo;
using Functor = PalvoEngine_UI_EventFunctor_1_System_Object;

// Execute<T>, ExecuteHierarchy<T> and GetEventHandler<T> of one receiver kind through the generic
// methods' shared bodies.
#define PALVO_SEND(KIND, kind, target, data)                                                                                                  \
    PalvoEngine_UI_EventDispatch_Execute_Object(target, data, reinterpret_cast<Functor*>(PalvoEngine_UI_EventDispatch_get_##kind##Handler(nullptr)), \
                                                MethodOf(ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_I##KIND##Receiver))
// The result is a GameObject, which PressPointer keeps as the press target; callers that only need
// the event sent ignore it.
#define PALVO_SEND_UP(KIND, kind, root, data)                                                                                                 \
    PalvoEngine_UI_EventDispatch_ExecuteHierarchy_Object(root, data, reinterpret_cast<Functor*>(PalvoEngine_UI_EventDispatch_get_##kind##Handler(nullptr)), \
                                                         MethodOf(ids::kMethod_PalvoEngine_UI_EventDispatch_ExecuteHierarchy_I##KIND##Receiver))
// This only looks up which object would receive the event and sends nothing, so it can be used to
// compare targets before or after an event.
#define PALVO_HANDLER(KIND, root) \
    PalvoEngine_UI_EventDispatch_GetEventHandler_Object(root, MethodOf(ids::kMethod_PalvoEngine_UI_EventDispatch_GetEventHandler_I##KIND##Receiver))

// The field is declared with pointer payloads as values, while the dictionary functions are
// written for System_Object values. The cast bridges the two without copying, so changes through
// the result reach the module's own map.
PointerMap* PointersOf(PalvoEngine_UI_PointerInputModuleBase* module_)
{
    return reinterpret_cast<PointerMap*>(NullCheck(module_)->pointerData);
}

PalvoEngine_Vector2 MousePosition2D()
{
    PalvoEngine_Vector3 p = PalvoEngine_Input_get_mousePosition(nullptr);
    return PalvoEngine_Vector2{p.x, p.y};
}

bool IsApproximatelyZero(float value)
{
    return PalvoEngine_Mathf_Approximately(value, 0.0f, nullptr);
}

// The flag is read through the virtual slot after an event was sent. It tells the caller whether a
// handler consumed the event.
bool UsedOf(KovraObject* eventData)
{
    return BoolOf(eventData, ids::kSlot_PalvoEngine_UI_EventInfoBase_get_used);
}

// The module's raycast of one payload: the first hit with an object becomes its current hit.
void RaycastPointer(PalvoEngine_UI_InputModuleBase* module_, Pointer* p)
{
    // One list is reused for the module's raycasts to avoid allocating per pointer. The first hit
    // has to be taken out before the list is cleared, and clearing it keeps the hits of one
    // pointer from lingering until the next.
    HitList* cache = NullCheck(module_)->raycastResultCache;
    PalvoEngine_UI_EventSystem_RaycastAll(PalvoEngine_UI_InputModuleBase_get_eventSystem(module_, nullptr), p, cache, nullptr);
    p->pointerCurrentRaycast = PalvoEngine_UI_InputModuleBase_FindFirstRaycast(cache, nullptr);
    System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Clear(cache, nullptr);
}

void ProcessMoveOf(KovraObject* module_, Pointer* p)
{
    using F = void (*)(void*, Pointer*, const KovraMethodInfo*);
    // The call goes through the virtual slot rather than straight to the base function, so a
    // module that overrides ProcessMove has its own version run.
    auto call = VirtualCall<F>(module_, ids::kSlot_PalvoEngine_UI_PointerInputModuleBase_ProcessMove);
    call.function(call.receiver, p, call.method);
}

void ProcessDragOf(KovraObject* module_, Pointer* p)
{
    using F = void (*)(void*, Pointer*, const KovraMethodInfo*);
    // This is virtual for the same reason as the move step: an override of ProcessDrag must be
    // honoured by the shared touch and mouse loops.
    auto call = VirtualCall<F>(module_, ids::kSlot_PalvoEngine_UI_PointerInputModuleBase_ProcessDrag);
    call.function(call.receiver, p, call.method);
}

// The press half shared by touches and mouse buttons (everything but the touch's enter step).
void PressPointer(PalvoEngine_UI_PointerInputModuleBase* module_, Pointer* p, PalvoEngine_GameObject* over, bool touch)
{
    // The payload outlives a single press, so the state left by the previous one is reset before
    // any handler runs.
    p->eligibleForClick = true;
    p->delta = PalvoEngine_Vector2{0, 0};
    p->dragging = false;
    p->useDragThreshold = true;
    // ProcessDrag measures the drag threshold from this point, so it must be the position at the
    // moment of the press and stay unchanged while the pointer is held.
    p->pressPosition = p->position;
    p->pointerPressRaycast = p->pointerCurrentRaycast;
    // Deselection comes before the pointer down event. In the reverse order, an object that
    // selects itself in its pointer down handler would risk losing that selection straight away.
    PalvoEngine_UI_PointerInputModuleBase_DeselectIfSelectionChanged(module_, over, p, nullptr);
    // A finger has no hover before it lands, so it enters the object here, ahead of pointer down.
    // For the mouse, ProcessMove handles entering.
    if (touch && !IsSame(p->pointerEnter, over))
    {
        PalvoEngine_UI_InputModuleBase_HandlePointerExitAndEnter(module_, p, over, nullptr);
        p->pointerEnter = over;
    }
    // The press target is the object that took pointer down. If none did, the object that would
    // take a click stands in, because ReleasePointer compares this target with the click receiver;
    // without the fallback, an object that only handles clicks could not be clicked.
    PalvoEngine_GameObject* pressed = PALVO_SEND_UP(PointerDown, pointerDown, over, p);
    if (!IsLive(pressed)) pressed = PALVO_HANDLER(PointerClick, over);
    float now = PalvoEngine_Time_get_unscaledTime(nullptr);
    // Presses on the same object less than 0.3 seconds apart count up. With presses at 10.00,
    // 10.25 and 10.60 the count goes 1, 2 and back to 1, since the last gap is 0.35. The
    // comparison needs lastPress and clickTime as the earlier press left them, so it precedes the
    // updates below.
    if (IsSame(pressed, p->lastPress))
        p->clickCount = now - p->clickTime < 0.3f ? p->clickCount + 1 : 1;
    else
        p->clickCount = 1;
    PalvoEngine_UI_PointerEventInfo_set_pointerPress(p, pressed, nullptr);
    p->rawPointerPress = over;
    p->clickTime = now;
    // The drag target is fixed at the press and kept until the release, so the same object goes on
    // receiving the drag after the pointer has moved off it. It may differ from the press target.
    p->pointerDrag = PALVO_HANDLER(Drag, over);
    // The target learns of a possible drag before any movement. useDragThreshold is already true
    // by now, so a handler that sets it to false here makes ShouldStartDrag accept the first
    // movement.
    if (IsLive(p->pointerDrag)) PALVO_SEND(InitializePotentialDrag, initializePotentialDrag, p->pointerDrag, p);
}

// The release half shared by touches and mouse buttons: up, then click or drop, then end of drag.
void ReleasePointer(Pointer* p, PalvoEngine_GameObject* over)
{
    // Pointer up goes to the object that was pressed, wherever the pointer is now, so that object
    // can end its pressed state.
    PALVO_SEND(PointerUp, pointerUp, PalvoEngine_UI_PointerEventInfo_get_pointerPress(p, nullptr), p);
    PalvoEngine_GameObject* clickHandler = PALVO_HANDLER(PointerClick, over);
    PalvoEngine_GameObject* pressed = PalvoEngine_UI_PointerEventInfo_get_pointerPress(p, nullptr);
    // A click needs press and release to resolve to the same receiver. Pressing A and releasing
    // over B gives no click, and if a drag is running, B's side gets a drop. When the click
    // condition holds, no drop is sent, even if the pressed object was itself being dragged.
    if (IsSame(pressed, clickHandler) && p->eligibleForClick)
        PALVO_SEND(PointerClick, pointerClick, pressed, p);
    else if (IsLive(p->pointerDrag) && p->dragging)
        PALVO_SEND_UP(Drop, drop, over, p);
    p->eligibleForClick = false;
    // The press target is cleared before end of drag is sent, so an end of drag handler no longer
    // finds it, while pointerDrag and dragging still hold their values.
    PalvoEngine_UI_PointerEventInfo_set_pointerPress(p, nullptr, nullptr);
    p->rawPointerPress = nullptr;
    // End of drag follows the drop, so the receiver of the drop acts first. Both tests need the
    // drag fields, which is why these are cleared last.
    if (IsLive(p->pointerDrag) && p->dragging) PALVO_SEND(EndDrag, endDrag, p->pointerDrag, p);
    p->dragging = false;
    p->pointerDrag = nullptr;
}

PalvoEngine_UI_MouseButtonEventInfo* ButtonRecord(PalvoEngine_UI_MouseStateTable* state, int32_t button)
{
    // GetButtonState adds a missing button, so the lookup itself does not fail. The payload inside
    // the record is valid once SetButtonState has stored one.
    return NullCheck(PalvoEngine_UI_MouseStateTable_GetButtonState(state, button, nullptr))->eventData;
}

// A finger's press and release, the standalone and touch modules' alike: only the nearest object
// with an exit receiver hears that the finger left.
void TouchPress(PalvoEngine_UI_PointerInputModuleBase* module_, Pointer* pointerEvent, bool pressed, bool released)
{
    // The hit object is read once, so press and release in the same call work on the same target
    // even if a handler changes the payload.
    PalvoEngine_GameObject* over = NullCheck(pointerEvent)->pointerCurrentRaycast.gameObject;
    // Both flags can be true, for instance when a finger is first seen in an ending phase. The
    // press then runs in full before the release, and a quick tap still yields a click.
    if (pressed) PressPointer(module_, pointerEvent, over, true);
    if (released)
    {
        ReleasePointer(pointerEvent, over);
        PALVO_SEND_UP(PointerExit, pointerExit, pointerEvent->pointerEnter, pointerEvent);
        // The mouse payload that FakeTouches passes in is kept between frames, so a stale target
        // here would make IsPointerOverGameObject go on reporting the object the pointer has left.
        pointerEvent->pointerEnter = nullptr;
    }
}

// Every finger but those of type 1 through the module's own press step, then moved and dragged,
// or its payload removed once released.
template <typename Module>
void ProcessTouches(Module* module_, void (*press)(Module*, Pointer*, bool, bool, const KovraMethodInfo*))
{
    // The count is read again on each pass rather than stored, so the index is tested against the
    // current value before GetTouch is called.
    for (int32_t i = 0; i < PalvoEngine_Input_get_touchCount(nullptr); ++i)
    {
        PalvoEngine_Touch touch = PalvoEngine_Input_GetTouch(i, nullptr);
        if (PalvoEngine_Touch_get_type(&touch, nullptr) == 1) continue;
        bool pressed = false, released = false;
        Pointer* p = PalvoEngine_UI_PointerInputModuleBase_GetTouchPointerEventInfo(module_, touch, &pressed, &released, nullptr);
        // The press step comes before move and drag because it sets the drag target and the press
        // position that ProcessDrag relies on.
        press(module_, p, pressed, released, nullptr);
        if (!released)
        {
            ProcessMoveOf(module_, p);
            ProcessDragOf(module_, p);
        }
        else
        {
            // Removal waits until the release events are sent. It also matters for the next touch:
            // when the same finger id returns, GetPointerData has to create a payload again, and
            // that counts as a press whatever the phase.
            PalvoEngine_UI_PointerInputModuleBase_RemovePointerData(module_, p, nullptr);
        }
    }
}
} // namespace palvo_ui

using namespace palvo_ui;

// ---- the mouse state records ---------------------------------------------------------------------
void PalvoEngine_UI_MouseButtonEventInfo__ctor(PalvoEngine_UI_MouseButtonEventInfo* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, nullptr);
}

bool PalvoEngine_UI_MouseButtonEventInfo_PressedThisFrame(PalvoEngine_UI_MouseButtonEventInfo* __this, const KovraMethodInfo*)
{
    // The states are those made by StateForMouseButton: 0 is pressed, 1 released, 2 both within
    // one frame and 3 no change. State 2 therefore answers true here and in ReleasedThisFrame.
    int32_t s = NullCheck(__this)->buttonState;
    return s == 0 || s == 2;
}

bool PalvoEngine_UI_MouseButtonEventInfo_ReleasedThisFrame(PalvoEngine_UI_MouseButtonEventInfo* __this, const KovraMethodInfo*)
{
    int32_t s = NullCheck(__this)->buttonState;
    return s == 1 || s == 2;
}

void PalvoEngine_UI_TrackedMouseButton__ctor(PalvoEngine_UI_TrackedMouseButton* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, nullptr);
}

void PalvoEngine_UI_MouseStateTable__ctor(PalvoEngine_UI_MouseStateTable* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, nullptr);
    // The list starts empty; GetButtonState fills it with a record for each button the first time
    // that button is asked for.
    auto* list = As<ObjectList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_TrackedMouseButton));
    System_Collections_Generic_List_1_System_Object__ctor(list, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    __this->trackedButtons = reinterpret_cast<decltype(__this->trackedButtons)>(list);
}

// Scans the records and stops at the first press. The answer reflects the last SetButtonState
// calls, not the live input, and an empty table gives false.
bool PalvoEngine_UI_MouseStateTable_AnyPressesThisFrame(PalvoEngine_UI_MouseStateTable* __this, const KovraMethodInfo*)
{
    auto* list = reinterpret_cast<ObjectList*>(NullCheck(__this)->trackedButtons);
    // The loop is bounded by _size, because the backing array of a list can be longer than the
    // number of elements in use.
    for (int32_t i = 0; i < list->_size; ++i)
    {
        auto* tracked = reinterpret_cast<PalvoEngine_UI_TrackedMouseButton*>(LoadElement<System_Object*>(list->_items, i));
        if (PalvoEngine_UI_MouseButtonEventInfo_PressedThisFrame(NullCheck(tracked)->eventData, nullptr)) return true;
    }
    return false;
}

bool PalvoEngine_UI_MouseStateTable_AnyReleasesThisFrame(PalvoEngine_UI_MouseStateTable* __this, const KovraMethodInfo*)
{
    auto* list = reinterpret_cast<ObjectList*>(NullCheck(__this)->trackedButtons);
    // As in the press scan, the direct read of _items is limited by _size. State 2 makes both
    // scans answer true in the same frame.
    for (int32_t i = 0; i < list->_size; ++i)
    {
        auto* tracked = reinterpret_cast<PalvoEngine_UI_TrackedMouseButton*>(LoadElement<System_Object*>(list->_items, i));
        if (PalvoEngine_UI_MouseButtonEventInfo_ReleasedThisFrame(NullCheck(tracked)->eventData, nullptr)) return true;
    }
    return false;
}

// Finds the record of a button or adds one, so the result is not null and a button number occurs
// once in the list. A linear search is enough, as the mouse code uses just buttons 0, 1 and 2.
PalvoEngine_UI_TrackedMouseButton* PalvoEngine_UI_MouseStateTable_GetButtonState(PalvoEngine_UI_MouseStateTable* __this, int32_t button, const KovraMethodInfo*)
{
    auto* list = reinterpret_cast<ObjectList*>(NullCheck(__this)->trackedButtons);
    for (int32_t i = 0; i < list->_size; ++i)
    {
        auto* tracked = reinterpret_cast<PalvoEngine_UI_TrackedMouseButton*>(LoadElement<System_Object*>(list->_items, i));
        if (NullCheck(tracked)->button == button) return tracked;
    }
    auto* tracked = As<PalvoEngine_UI_TrackedMouseButton>(NewObject(ids::kType_PalvoEngine_UI_TrackedMouseButton));
    PalvoEngine_UI_TrackedMouseButton__ctor(tracked, nullptr);
    // The number is set before the record joins the list, since later lookups match on it.
    tracked->button = button;
    auto* record = As<PalvoEngine_UI_MouseButtonEventInfo>(NewObject(ids::kType_PalvoEngine_UI_MouseButtonEventInfo));
    PalvoEngine_UI_MouseButtonEventInfo__ctor(record, nullptr);
    // SetButtonState writes through eventData without a test, so a record must have it before it
    // is handed out.
    tracked->eventData = record;
    System_Collections_Generic_List_1_System_Object_Add(list, As<System_Object>(tracked), nullptr);
    return tracked;
}

void PalvoEngine_UI_MouseStateTable_SetButtonState(PalvoEngine_UI_MouseStateTable* __this, int32_t button, int32_t stateForMouseButton, Pointer* data, const KovraMethodInfo*)
{
    PalvoEngine_UI_TrackedMouseButton* tracked = PalvoEngine_UI_MouseStateTable_GetButtonState(__this, button, nullptr);
    // State and payload are replaced together, so a record does not pair the state of one frame
    // with the payload of another. The payload is stored by reference, and handlers that receive
    // it later work on the module's own object.
    tracked->eventData->buttonState = stateForMouseButton;
    tracked->eventData->buttonData = data;
}

// ---- PointerInputModuleBase ----------------------------------------------------------------------
void PalvoEngine_UI_PointerInputModuleBase__ctor(PalvoEngine_UI_PointerInputModuleBase* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_InputModuleBase__ctor(__this, nullptr);
    // The map is allocated with its real value type but constructed through the body for
    // System_Object values. It holds one payload per pointer id: finger ids for touches, and -1 to
    // -3 for the mouse.
    auto* map = As<PointerMap>(NewObject(ids::kType_System_Collections_Generic_Dictionary_2_System_Int32_PalvoEngine_UI_PointerEventInfo));
    System_Collections_Generic_Dictionary_2_System_Int32_System_Object__ctor(map, MethodOf(ids::kMethod_System_Collections_Generic_Dictionary_2_System_Int32_System_Object__ctor));
    __this->pointerData = reinterpret_cast<decltype(__this->pointerData)>(map);
    auto* state = As<PalvoEngine_UI_MouseStateTable>(NewObject(ids::kType_PalvoEngine_UI_MouseStateTable));
    PalvoEngine_UI_MouseStateTable__ctor(state, nullptr);
    __this->mouseState = state;
}

// The return value means "just created", not "found". An existing id gives false with the payload
// set; an unknown id gives true with a new payload if create is set, and otherwise false with
// null. Callers must look at data to tell the two false cases apart.
bool PalvoEngine_UI_PointerInputModuleBase_GetPointerData(PalvoEngine_UI_PointerInputModuleBase* __this, int32_t id, Pointer** data, bool create, const KovraMethodInfo*)
{
    PointerMap* map = PointersOf(__this);
    System_Object* found = nullptr;
    if (System_Collections_Generic_Dictionary_2_System_Int32_System_Object_TryGetValue(
            map, id, &found, MethodOf(ids::kMethod_System_Collections_Generic_Dictionary_2_System_Int32_System_Object_TryGetValue)))
    {
        *data = reinterpret_cast<Pointer*>(found);
        return false;
    }
    *data = nullptr;
    if (!create) return false;
    auto* p = As<Pointer>(NewObject(ids::kType_PalvoEngine_UI_PointerEventInfo));
    PalvoEngine_UI_PointerEventInfo__ctor(p, PalvoEngine_UI_InputModuleBase_get_eventSystem(__this, nullptr), nullptr);
    // The payload's id has to equal its key in the map, because RemovePointerData takes the key
    // from the payload.
    p->pointerId = id;
    System_Collections_Generic_Dictionary_2_System_Int32_System_Object_set_Item(
        map, id, As<System_Object>(p), MethodOf(ids::kMethod_System_Collections_Generic_Dictionary_2_System_Int32_System_Object_set_Item));
    *data = p;
    return true;
}

void PalvoEngine_UI_PointerInputModuleBase_RemovePointerData(PalvoEngine_UI_PointerInputModuleBase* __this, Pointer* data, const KovraMethodInfo*)
{
    // After this the id is unknown again: GetLastPointerEventInfo gives null for it, and the next
    // request with create set starts from a fresh payload.
    System_Collections_Generic_Dictionary_2_System_Int32_System_Object_Remove(
        PointersOf(__this), NullCheck(data)->pointerId, MethodOf(ids::kMethod_System_Collections_Generic_Dictionary_2_System_Int32_System_Object_Remove));
}

Pointer* PalvoEngine_UI_PointerInputModuleBase_GetTouchPointerEventInfo(PalvoEngine_UI_PointerInputModuleBase* __this, PalvoEngine_Touch input, bool* pressed, bool* released,
                                                                        const KovraMethodInfo*)
{
    Pointer* p = nullptr;
    // The payload is kept under the finger id from one frame to the next, which is how press
    // target, drag target and last position survive between calls.
    bool created = PalvoEngine_UI_PointerInputModuleBase_GetPointerData(__this, PalvoEngine_Touch_get_fingerId(&input, nullptr), &p, true, nullptr);
    Tell(p, ids::kSlot_PalvoEngine_UI_EventInfoBase_Reset);
    // Phase 0 counts as a press, and so does any first sight of a finger, so a touch whose start
    // was missed still gets its press events. Phases 3 and 4 both count as a release.
    int32_t phase = PalvoEngine_Touch_get_phase(&input, nullptr);
    PalvoEngine_Vector2 position = PalvoEngine_Touch_get_position(&input, nullptr);
    *pressed = created || phase == 0;
    *released = phase == 4 || phase == 3;
    if (created) p->position = position;
    // The delta needs the previous position, so it is computed before the position is overwritten.
    // From (100, 200) to (103, 196) it is (3, -4). A press has no earlier position that belongs to
    // it, so its delta is zero.
    p->delta = *pressed ? PalvoEngine_Vector2{0, 0} : PalvoEngine_Vector2{position.x - p->position.x, position.y - p->position.y};
    p->position = position;
    p->button = 0;
    // The raycast takes the payload as its input, so it has to follow the position update;
    // otherwise the hit could belong to the previous frame's position.
    RaycastPointer(__this, p);
    return p;
}

// Copies what depends on where the mouse is and leaves out id, button, press and drag state. Those
// stay separate for each button, so a right button drag keeps its target while the left button is
// idle.
void PalvoEngine_UI_PointerInputModuleBase_CopyFromTo(PalvoEngine_UI_PointerInputModuleBase*, Pointer* from, Pointer* to, const KovraMethodInfo*)
{
    NullCheck(to)->position = NullCheck(from)->position;
    to->delta = from->delta;
    to->scrollDelta = from->scrollDelta;
    to->pointerCurrentRaycast = from->pointerCurrentRaycast;
    // The hover target is shared, since ProcessMouseEvent_Int32 runs the move step for the left
    // payload only. The others pick up its result here at the next table update.
    to->pointerEnter = from->pointerEnter;
}

// Turns the two edge tests into one code: 0 pressed, 1 released, 2 both, 3 neither. A button that
// is merely held gives 3, as this describes changes within the frame and not the current position
// of the button.
int32_t PalvoEngine_UI_PointerInputModuleBase_StateForMouseButton(int32_t buttonId, const KovraMethodInfo*)
{
    bool pressed = PalvoEngine_Input_GetMouseButtonDown(buttonId, nullptr);
    bool released = PalvoEngine_Input_GetMouseButtonUp(buttonId, nullptr);
    // The combined case must be tested first. Otherwise a press and release within one frame would
    // be reported as a press alone, and the release events would be missing.
    if (pressed && released) return 2;
    if (pressed) return 0;
    if (released) return 1;
    return 3;
}

PalvoEngine_UI_MouseStateTable* PalvoEngine_UI_PointerInputModuleBase_GetMousePointerEventInfo_0(PalvoEngine_UI_PointerInputModuleBase* __this, const KovraMethodInfo*)
{
    using F = PalvoEngine_UI_MouseStateTable* (*)(void*, int32_t, const KovraMethodInfo*);
    // Forwards through the virtual slot so that an override of the version with an id also serves
    // callers of this one.
    auto call = VirtualCall<F>(NullCheck(__this), ids::kSlot_PalvoEngine_UI_PointerInputModuleBase_GetMousePointerEventInfo_Int32);
    return call.function(call.receiver, 0, call.method);
}

// The mouse always uses ids -1, -2 and -3: the argument is not read.
PalvoEngine_UI_MouseStateTable* PalvoEngine_UI_PointerInputModuleBase_GetMousePointerEventInfo_Int32(PalvoEngine_UI_PointerInputModuleBase* __this, int32_t,
                                                                                                   const KovraMethodInfo*)
{
    Pointer* left = nullptr;
    bool created = PalvoEngine_UI_PointerInputModuleBase_GetPointerData(__this, -1, &left, true, nullptr);
    Tell(left, ids::kSlot_PalvoEngine_UI_EventInfoBase_Reset);
    PalvoEngine_Vector2 position = MousePosition2D();
    // A new payload has no previous position. Giving it the current one makes the first delta zero
    // instead of a jump from wherever the payload started.
    if (created) left->position = position;
    left->delta = PalvoEngine_Vector2{position.x - left->position.x, position.y - left->position.y};
    left->position = position;
    left->scrollDelta = PalvoEngine_Input_get_mouseScrollDelta(nullptr);
    left->button = 0;
    // One raycast serves all three buttons, as they share a position. It must come before the
    // copies below, which carry the hit over to the right and middle payloads.
    RaycastPointer(__this, left);

    Pointer* right = nullptr;
    PalvoEngine_UI_PointerInputModuleBase_GetPointerData(__this, -2, &right, true, nullptr);
    PalvoEngine_UI_PointerInputModuleBase_CopyFromTo(__this, left, right, nullptr);
    // Set after the copy for clarity only in order of reading; CopyFromTo leaves the button number
    // alone, so it has to be given here for each payload.
    right->button = 1;
    Pointer* middle = nullptr;
    PalvoEngine_UI_PointerInputModuleBase_GetPointerData(__this, -3, &middle, true, nullptr);
    PalvoEngine_UI_PointerInputModuleBase_CopyFromTo(__this, left, middle, nullptr);
    middle->button = 2;

    // The same table is refilled on each call and returned by reference. A caller that keeps it
    // sees the values of later frames, not a snapshot.
    PalvoEngine_UI_MouseStateTable* state = __this->mouseState;
    PalvoEngine_UI_MouseStateTable_SetButtonState(state, 0, PalvoEngine_UI_PointerInputModuleBase_StateForMouseButton(0, nullptr), left, nullptr);
    PalvoEngine_UI_MouseStateTable_SetButtonState(state, 1, PalvoEngine_UI_PointerInputModuleBase_StateForMouseButton(1, nullptr), right, nullptr);
    PalvoEngine_UI_MouseStateTable_SetButtonState(state, 2, PalvoEngine_UI_PointerInputModuleBase_StateForMouseButton(2, nullptr), middle, nullptr);
    return state;
}

Pointer* PalvoEngine_UI_PointerInputModuleBase_GetLastPointerEventInfo(PalvoEngine_UI_PointerInputModuleBase* __this, int32_t id, const KovraMethodInfo*)
{
    Pointer* p = nullptr;
    // With create off, asking about an unknown id leaves the map unchanged, and the null from
    // GetPointerData is passed on to the caller.
    PalvoEngine_UI_PointerInputModuleBase_GetPointerData(__this, id, &p, false, nullptr);
    return p;
}

bool PalvoEngine_UI_PointerInputModuleBase_ShouldStartDrag(PalvoEngine_Vector2 pressPos, PalvoEngine_Vector2 currentPos, float threshold, bool useDragThreshold,
                                                           const KovraMethodInfo*)
{
    if (!useDragThreshold) return true;
    // Squared lengths are compared to avoid a square root. With a threshold of 10, going from
    // (100, 100) to (106, 108) gives 36 + 64 = 100 and starts the drag, while (105, 108) gives 89
    // and does not. Reaching the threshold exactly is enough.
    float dx = pressPos.x - currentPos.x, dy = pressPos.y - currentPos.y;
    return dx * dx + dy * dy >= threshold * threshold;
}

void PalvoEngine_UI_PointerInputModuleBase_ProcessMove(PalvoEngine_UI_PointerInputModuleBase* __this, Pointer* pointerEvent, const KovraMethodInfo*)
{
    // Passing the current hit lets the base module work out which objects were left and entered. A
    // raycast without a hit passes no object.
    PalvoEngine_UI_InputModuleBase_HandlePointerExitAndEnter(__this, pointerEvent, NullCheck(pointerEvent)->pointerCurrentRaycast.gameObject, nullptr);
}

void PalvoEngine_UI_PointerInputModuleBase_ProcessDrag(PalvoEngine_UI_PointerInputModuleBase* __this, Pointer* p, const KovraMethodInfo*)
{
    // Nothing is sent for a pointer that IsPointerMoving reports as still, so a drag that is held
    // in place gets no drag events in the meantime.
    if (!PalvoEngine_UI_PointerEventInfo_IsPointerMoving(NullCheck(p), nullptr)) return;
    if (IsLive(p->pointerDrag) && !p->dragging)
    {
        int32_t threshold = PalvoEngine_UI_EventSystem_get_pixelDragThreshold(PalvoEngine_UI_InputModuleBase_get_eventSystem(__this, nullptr), nullptr);
        if (PalvoEngine_UI_PointerInputModuleBase_ShouldStartDrag(p->pressPosition, p->position, float(threshold), p->useDragThreshold, nullptr))
        {
            // The flag is raised after the event, so a begin drag handler still sees dragging as
            // false.
            PALVO_SEND(BeginDrag, beginDrag, p->pointerDrag, p);
            p->dragging = true;
        }
    }
    // The target is tested again because the begin drag handler has just run and may have
    // destroyed it. On the frame that starts the drag, the first drag event follows directly.
    if (p->dragging && IsLive(p->pointerDrag))
    {
        PalvoEngine_GameObject* pressed = PalvoEngine_UI_PointerEventInfo_get_pointerPress(p, nullptr);
        // A drag taken over by another object cancels the press. With a button inside a scrolling
        // list, the list is the drag target; the button gets pointer up, and the release no longer
        // clicks it. If the pressed object is itself the drag target, the press stays eligible for
        // a click.
        if (!IsSame(pressed, p->pointerDrag))
        {
            PALVO_SEND(PointerUp, pointerUp, pressed, p);
            p->eligibleForClick = false;
            PalvoEngine_UI_PointerEventInfo_set_pointerPress(p, nullptr, nullptr);
            p->rawPointerPress = nullptr;
        }
        PALVO_SEND(Drag, drag, p->pointerDrag, p);
    }
}

bool PalvoEngine_UI_PointerInputModuleBase_IsPointerOverGameObject(PalvoEngine_UI_PointerInputModuleBase* __this, int32_t pointerId, const KovraMethodInfo*)
{
    // An id without a payload gives false. That includes a lifted finger, whose payload
    // ProcessTouches has removed.
    Pointer* p = PalvoEngine_UI_PointerInputModuleBase_GetLastPointerEventInfo(__this, pointerId, nullptr);
    return p && IsLive(p->pointerEnter);
}

void PalvoEngine_UI_PointerInputModuleBase_ClearSelection(PalvoEngine_UI_PointerInputModuleBase* __this, const KovraMethodInfo*)
{
    using Enumerator = System_Collections_Generic_Dictionary_2_Enumerator_2_System_Int32_System_Object;
    // The base payload is fetched up front and used for the final deselection, which is not tied
    // to any one pointer.
    PalvoEngine_UI_EventInfo* base = PalvoEngine_UI_InputModuleBase_GetBaseEventInfo(NullCheck(__this), nullptr);
    PointerMap* map = PointersOf(__this);
    Enumerator e = System_Collections_Generic_Dictionary_2_System_Int32_System_Object_GetEnumerator(map, nullptr);
    while (System_Collections_Generic_Dictionary_2_Enumerator_2_System_Int32_System_Object_MoveNext(&e, nullptr))
    {
        auto pair = System_Collections_Generic_Dictionary_2_Enumerator_2_System_Int32_System_Object_get_Current(&e, nullptr);
        // A null target makes the pointer leave whatever it was over, so objects do not stay
        // highlighted after the module stops.
        PalvoEngine_UI_InputModuleBase_HandlePointerExitAndEnter(__this, reinterpret_cast<Pointer*>(pair.value), nullptr, nullptr);
    }
    // Clearing has to wait for the end of the loop, since a dictionary must not be changed while
    // it is enumerated. Afterwards each pointer starts anew, with no press or drag left over.
    System_Collections_Generic_Dictionary_2_System_Int32_System_Object_Clear(map, nullptr);
    PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject_EventInfo(PalvoEngine_UI_InputModuleBase_get_eventSystem(__this, nullptr), nullptr, base, nullptr);
}

void PalvoEngine_UI_PointerInputModuleBase_DeselectIfSelectionChanged(PalvoEngine_UI_PointerInputModuleBase* __this, PalvoEngine_GameObject* currentOverGo,
                                                                     PalvoEngine_UI_EventInfo* pointerEvent, const KovraMethodInfo*)
{
    PalvoEngine_UI_EventSystem* system = PalvoEngine_UI_InputModuleBase_get_eventSystem(__this, nullptr);
    // The receiver of selection is compared, not the hit object itself. Pressing a label inside
    // the selected button resolves to that button and keeps the selection. Any other result clears
    // it; selecting something new is left to the handlers.
    PalvoEngine_GameObject* handler = PALVO_HANDLER(Select, currentOverGo);
    if (!IsSame(handler, PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(system, nullptr)))
        PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject_EventInfo(system, nullptr, pointerEvent, nullptr);
}

// ---- StandaloneInputModule -----------------------------------------------------------------------
void PalvoEngine_UI_StandaloneInputModule__ctor(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_PointerInputModuleBase__ctor(__this, nullptr);
    // The names are the defaults that the input queries use until a setter replaces them. The base
    // constructor has to run first, as it creates the pointer map and the mouse table.
    __this->m_HorizontalAxis = Text(ids::kLiteral_UIHorizontalAxis);
    __this->m_VerticalAxis = Text(ids::kLiteral_UIVerticalAxis);
    __this->m_SubmitButton = Text(ids::kLiteral_UISubmitButton);
    __this->m_CancelButton = Text(ids::kLiteral_UICancelButton);
    // Ten actions per second means a held direction repeats every 0.1 seconds, once the delay of
    // 0.5 seconds after the first move has passed.
    __this->m_InputActionsPerSecond = 10.0f;
    __this->m_RepeatDelay = 0.5f;
}

// The mode is a constant and does not depend on the instance, so the object is not even read.
int32_t PalvoEngine_UI_StandaloneInputModule_get_inputMode(PalvoEngine_UI_StandaloneInputModule*, const KovraMethodInfo*) { return 0; }
// This property and forceModuleActive are two names for one field, so setting either changes what
// both return.
bool PalvoEngine_UI_StandaloneInputModule_get_allowActivationOnMobileDevice(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_ForceModuleActive; }
void PalvoEngine_UI_StandaloneInputModule_set_allowActivationOnMobileDevice(PalvoEngine_UI_StandaloneInputModule* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_ForceModuleActive = value; }
bool PalvoEngine_UI_StandaloneInputModule_get_forceModuleActive(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_ForceModuleActive; }
void PalvoEngine_UI_StandaloneInputModule_set_forceModuleActive(PalvoEngine_UI_StandaloneInputModule* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_ForceModuleActive = value; }
float PalvoEngine_UI_StandaloneInputModule_get_inputActionsPerSecond(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_InputActionsPerSecond; }
// SendMoveEventToSelectedObject divides 1 by this value to get the wait between repeats: 10 gives
// 0.1 seconds and 4 gives 0.25. A change applies to a direction that is already held.
void PalvoEngine_UI_StandaloneInputModule_set_inputActionsPerSecond(PalvoEngine_UI_StandaloneInputModule* __this, float value, const KovraMethodInfo*) { NullCheck(__this)->m_InputActionsPerSecond = value; }
float PalvoEngine_UI_StandaloneInputModule_get_repeatDelay(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_RepeatDelay; }
// In seconds, and used just for the wait between the first and second move in one direction; later
// repeats follow inputActionsPerSecond.
void PalvoEngine_UI_StandaloneInputModule_set_repeatDelay(PalvoEngine_UI_StandaloneInputModule* __this, float value, const KovraMethodInfo*) { NullCheck(__this)->m_RepeatDelay = value; }
System_String* PalvoEngine_UI_StandaloneInputModule_get_horizontalAxis(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_HorizontalAxis; }
// The name is looked up on each query, so a new one takes effect the next time input is read.
// GetRawMoveVector uses it both as an axis and as a button name.
void PalvoEngine_UI_StandaloneInputModule_set_horizontalAxis(PalvoEngine_UI_StandaloneInputModule* __this, System_String* value, const KovraMethodInfo*) { NullCheck(__this)->m_HorizontalAxis = value; }
System_String* PalvoEngine_UI_StandaloneInputModule_get_verticalAxis(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_VerticalAxis; }
void PalvoEngine_UI_StandaloneInputModule_set_verticalAxis(PalvoEngine_UI_StandaloneInputModule* __this, System_String* value, const KovraMethodInfo*) { NullCheck(__this)->m_VerticalAxis = value; }
System_String* PalvoEngine_UI_StandaloneInputModule_get_submitButton(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_SubmitButton; }
void PalvoEngine_UI_StandaloneInputModule_set_submitButton(PalvoEngine_UI_StandaloneInputModule* __this, System_String* value, const KovraMethodInfo*) { NullCheck(__this)->m_SubmitButton = value; }
System_String* PalvoEngine_UI_StandaloneInputModule_get_cancelButton(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_CancelButton; }
void PalvoEngine_UI_StandaloneInputModule_set_cancelButton(PalvoEngine_UI_StandaloneInputModule* __this, System_String* value, const KovraMethodInfo*) { NullCheck(__this)->m_CancelButton = value; }

void PalvoEngine_UI_StandaloneInputModule_UpdateModule(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*)
{
    // The old position must be saved before the new one is read. In the other order both fields
    // would be equal, and ShouldActivateModule would not notice any mouse movement.
    NullCheck(__this)->m_LastMousePosition = __this->m_MousePosition;
    __this->m_MousePosition = MousePosition2D();
}

bool PalvoEngine_UI_StandaloneInputModule_IsModuleSupported(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_ForceModuleActive || PalvoEngine_Input_get_mousePresent(nullptr) || PalvoEngine_Input_get_touchSupported(nullptr);
}

bool PalvoEngine_UI_StandaloneInputModule_ShouldActivateModule(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*)
{
    // The base test can veto activation, even for a module that is forced active.
    if (!PalvoEngine_UI_InputModuleBase_ShouldActivateModule(__this, nullptr)) return false;
    if (__this->m_ForceModuleActive) return true;
    if (PalvoEngine_Input_GetButtonDown(__this->m_SubmitButton, nullptr) || PalvoEngine_Input_GetButtonDown(__this->m_CancelButton, nullptr)) return true;
    // The smallest axis value that is not approximately zero is enough to wake the module; the
    // stricter value of 0.6 is applied later, when a move is sent.
    if (!IsApproximatelyZero(PalvoEngine_Input_GetAxisRaw(__this->m_HorizontalAxis, nullptr))) return true;
    if (!IsApproximatelyZero(PalvoEngine_Input_GetAxisRaw(__this->m_VerticalAxis, nullptr))) return true;
    // The two positions come from UpdateModule, so this compares its last two readings rather than
    // the live mouse. Any difference at all counts as movement.
    float dx = __this->m_MousePosition.x - __this->m_LastMousePosition.x, dy = __this->m_MousePosition.y - __this->m_LastMousePosition.y;
    if (dx * dx + dy * dy > 0.0f) return true;
    if (PalvoEngine_Input_GetMouseButtonDown(0, nullptr)) return true;
    for (int32_t i = 0; i < PalvoEngine_Input_get_touchCount(nullptr); ++i)
    {
        PalvoEngine_Touch touch = PalvoEngine_Input_GetTouch(i, nullptr);
        int32_t phase = PalvoEngine_Touch_get_phase(&touch, nullptr);
        // Only a finger that is still down wakes the module. Phases 3 and 4, which
        // GetTouchPointerEventInfo treats as a release, do not.
        if (phase == 0 || phase == 1 || phase == 2) return true;
    }
    return false;
}

void PalvoEngine_UI_StandaloneInputModule_ActivateModule(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_InputModuleBase_ActivateModule(NullCheck(__this), nullptr);
    __this->m_MousePosition = MousePosition2D();
    // Both positions start out equal, so whatever the mouse did while the module was inactive is
    // not taken for movement.
    __this->m_LastMousePosition = __this->m_MousePosition;
    PalvoEngine_UI_EventSystem* system = PalvoEngine_UI_InputModuleBase_get_eventSystem(__this, nullptr);
    // A live selection is kept and the configured first object serves as the fallback, so keyboard
    // navigation has a starting point after a switch of modules.
    PalvoEngine_GameObject* toSelect = PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(system, nullptr);
    if (!IsLive(toSelect)) toSelect = PalvoEngine_UI_EventSystem_get_firstSelectedGameObject(system, nullptr);
    PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject_EventInfo(system, toSelect, PalvoEngine_UI_InputModuleBase_GetBaseEventInfo(__this, nullptr), nullptr);
}

void PalvoEngine_UI_StandaloneInputModule_DeactivateModule(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_InputModuleBase_DeactivateModule(__this, nullptr);
    // ClearSelection sends the exit events and drops the stored pointers, so a later activation
    // does not resume a press or drag from before.
    PalvoEngine_UI_PointerInputModuleBase_ClearSelection(__this, nullptr);
}

void PalvoEngine_UI_StandaloneInputModule_Process(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*)
{
    // The update event is sent even when navigation events are turned off. If a handler uses it,
    // both move and submit are skipped, which lets a focused object keep the keys for itself.
    bool used = PalvoEngine_UI_StandaloneInputModule_SendUpdateEventToSelectedObject(__this, nullptr);
    if (PalvoEngine_UI_EventSystem_get_sendNavigationEvents(PalvoEngine_UI_InputModuleBase_get_eventSystem(__this, nullptr), nullptr))
    {
        // The order sets the priority: a move that was used suppresses submit and cancel in this
        // frame. Pointer input below is processed in either case.
        if (!used) used = PalvoEngine_UI_StandaloneInputModule_SendMoveEventToSelectedObject(__this, nullptr);
        if (!used) PalvoEngine_UI_StandaloneInputModule_SendSubmitEventToSelectedObject(__this, nullptr);
    }
    // Touches take precedence: while one exists the mouse is not processed.
    if (!PalvoEngine_UI_StandaloneInputModule_ProcessTouchEvents(__this, nullptr)) PalvoEngine_UI_StandaloneInputModule_ProcessMouseEvent_Int32(__this, 0, nullptr);
}

bool PalvoEngine_UI_StandaloneInputModule_SendSubmitEventToSelectedObject(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_EventSystem* system = PalvoEngine_UI_InputModuleBase_get_eventSystem(NullCheck(__this), nullptr);
    if (!IsLive(PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(system, nullptr))) return false;
    // Submit and cancel share this payload, so the result is true if either of them was used.
    PalvoEngine_UI_EventInfo* data = PalvoEngine_UI_InputModuleBase_GetBaseEventInfo(__this, nullptr);
    // The selection is read again for each event, because the submit handler may change it. If
    // both buttons go down in one frame, cancel goes to whatever is selected by then.
    if (PalvoEngine_Input_GetButtonDown(__this->m_SubmitButton, nullptr))
        PALVO_SEND(Submit, submit, PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(system, nullptr), data);
    if (PalvoEngine_Input_GetButtonDown(__this->m_CancelButton, nullptr))
        PALVO_SEND(Cancel, cancel, PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(system, nullptr), data);
    return UsedOf(data);
}

PalvoEngine_Vector2 PalvoEngine_UI_StandaloneInputModule_GetRawMoveVector(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*)
{
    PalvoEngine_Vector2 move{PalvoEngine_Input_GetAxisRaw(NullCheck(__this)->m_HorizontalAxis, nullptr), PalvoEngine_Input_GetAxisRaw(__this->m_VerticalAxis, nullptr)};
    // On the frame of a key press a smoothed axis may still be small, so it is raised to full
    // strength: 0.2 becomes 1 and -0.4 becomes -1. An axis at exactly 0 stays 0, as it gives no
    // direction. Without this the first press could fall short of the 0.6 passed on below.
    if (PalvoEngine_Input_GetButtonDown(__this->m_HorizontalAxis, nullptr))
    {
        if (move.x < 0) move.x = -1;
        if (move.x > 0) move.x = 1;
    }
    if (PalvoEngine_Input_GetButtonDown(__this->m_VerticalAxis, nullptr))
    {
        if (move.y < 0) move.y = -1;
        if (move.y > 0) move.y = 1;
    }
    return move;
}

bool PalvoEngine_UI_StandaloneInputModule_SendMoveEventToSelectedObject(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*)
{
    float time = PalvoEngine_Time_get_unscaledTime(nullptr);
    PalvoEngine_Vector2 move = PalvoEngine_UI_StandaloneInputModule_GetRawMoveVector(__this, nullptr);
    if (IsApproximatelyZero(move.x) && IsApproximatelyZero(move.y))
    {
        // Letting go of the axes ends the run of repeats, so the next push counts as a first move
        // again.
        __this->m_ConsecutiveMoveCount = 0;
        return false;
    }
    // A fresh press of a direction is sent at once; the waits below apply only to one that is
    // held.
    bool allow = PalvoEngine_Input_GetButtonDown(__this->m_HorizontalAxis, nullptr) || PalvoEngine_Input_GetButtonDown(__this->m_VerticalAxis, nullptr);
    // The dot product is positive when the angle to the last move is under 90 degrees. After (1,
    // 0), a move of (0.7, 0.7) gives 0.7 and is similar, while (0, 1) gives 0 and is not.
    bool similar = move.x * __this->m_LastMoveVector.x + move.y * __this->m_LastMoveVector.y > 0;
    if (!allow)
    {
        // With the default values, a first move at 2.0 is repeated once the time passes 2.5, and
        // after that about every 0.1 seconds. The longer first wait keeps a short press from
        // moving twice. A turn to another direction waits only the short interval.
        if (similar && __this->m_ConsecutiveMoveCount == 1)
            allow = time > __this->m_PrevActionTime + __this->m_RepeatDelay;
        else
            allow = time > __this->m_PrevActionTime + 1.0f / __this->m_InputActionsPerSecond;
    }
    if (!allow) return false;
    PalvoEngine_UI_AxisEventInfo* axis = PalvoEngine_UI_InputModuleBase_GetAxisEventInfo(__this, move.x, move.y, 0.6f, nullptr);
    // A moveDir of 4 means there is no direction to send. The event is skipped and the count
    // reset, but the time and vector of the last real move are kept.
    if (axis->moveDir != 4)
    {
        PalvoEngine_UI_EventSystem* system = PalvoEngine_UI_InputModuleBase_get_eventSystem(__this, nullptr);
        PALVO_SEND(Move, move, PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(system, nullptr), axis);
        // A new direction starts its own run: the count goes to 0 and then 1, so the longer first
        // delay applies to it as well.
        if (!similar) __this->m_ConsecutiveMoveCount = 0;
        __this->m_ConsecutiveMoveCount++;
        // The time is recorded whether or not a handler used the event, so an object that ignores
        // moves does not get them any faster.
        __this->m_PrevActionTime = time;
        __this->m_LastMoveVector = move;
    }
    else
    {
        __this->m_ConsecutiveMoveCount = 0;
    }
    return UsedOf(axis);
}

void PalvoEngine_UI_StandaloneInputModule_ProcessMouseEvent_0(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_StandaloneInputModule_ProcessMouseEvent_Int32(__this, 0, nullptr);
}

void PalvoEngine_UI_StandaloneInputModule_ProcessMouseEvent_Int32(PalvoEngine_UI_StandaloneInputModule* __this, int32_t id, const KovraMethodInfo*)
{
    using F = PalvoEngine_UI_MouseStateTable* (*)(void*, int32_t, const KovraMethodInfo*);
    auto call = VirtualCall<F>(NullCheck(__this), ids::kSlot_PalvoEngine_UI_PointerInputModuleBase_GetMousePointerEventInfo_Int32);
    // The call fills the table with this frame's position, hit and button states, so it has to
    // come before any button is handled.
    PalvoEngine_UI_MouseStateTable* state = call.function(call.receiver, id, call.method);
    PalvoEngine_UI_MouseButtonEventInfo* left = ButtonRecord(state, 0);
    // Press and release come before move and drag, so the drag step already sees a new press
    // target, and a drag that has just ended gets no further drag event.
    PalvoEngine_UI_StandaloneInputModule_ProcessMousePress(__this, left, nullptr);
    ProcessMoveOf(__this, left->buttonData);
    ProcessDragOf(__this, left->buttonData);
    // The right and middle buttons skip the move step. They share the hover of the left payload,
    // and running it again would handle entering and leaving more than once.
    for (int32_t button = 1; button <= 2; ++button)
    {
        PalvoEngine_UI_MouseButtonEventInfo* record = ButtonRecord(state, button);
        PalvoEngine_UI_StandaloneInputModule_ProcessMousePress(__this, record, nullptr);
        ProcessDragOf(__this, record->buttonData);
    }
    Pointer* p = left->buttonData;
    PalvoEngine_Vector2 scroll = NullCheck(p)->scrollDelta;
    // The squared length is tested, so scrolling on either axis counts. Only the left payload is
    // looked at, although all three carry the same scroll, which keeps it to one scroll event per
    // frame.
    if (!IsApproximatelyZero(scroll.x * scroll.x + scroll.y * scroll.y))
    {
        PalvoEngine_GameObject* receiver = PALVO_HANDLER(Scroll, p->pointerCurrentRaycast.gameObject);
        PALVO_SEND_UP(Scroll, scroll, receiver, p);
    }
}

bool PalvoEngine_UI_StandaloneInputModule_SendUpdateEventToSelectedObject(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_EventSystem* system = PalvoEngine_UI_InputModuleBase_get_eventSystem(NullCheck(__this), nullptr);
    PalvoEngine_GameObject* selected = PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(system, nullptr);
    // Without a live selection there is no one to ask, so the result is false and Process goes on
    // to the move step.
    if (!IsLive(selected)) return false;
    PalvoEngine_UI_EventInfo* data = PalvoEngine_UI_InputModuleBase_GetBaseEventInfo(__this, nullptr);
    PALVO_SEND(UpdateSelected, updateSelected, selected, data);
    return UsedOf(data);
}

void PalvoEngine_UI_StandaloneInputModule_ProcessMousePress(PalvoEngine_UI_StandaloneInputModule* __this, PalvoEngine_UI_MouseButtonEventInfo* data, const KovraMethodInfo*)
{
    Pointer* p = NullCheck(NullCheck(data)->buttonData);
    PalvoEngine_GameObject* over = p->pointerCurrentRaycast.gameObject;
    // The last argument is false because the mouse is entered by the move step. Both conditions
    // can hold in one frame, and then the press is completed before the release.
    if (PalvoEngine_UI_MouseButtonEventInfo_PressedThisFrame(data, nullptr)) PressPointer(__this, p, over, false);
    if (PalvoEngine_UI_MouseButtonEventInfo_ReleasedThisFrame(data, nullptr))
    {
        ReleasePointer(p, over);
        // Objects passed over during the press get their enter events now.
        if (!IsSame(over, p->pointerEnter))
        {
            // The call without a target leaves the old hover completely, and the second one enters
            // the object now under the mouse, as a plain move would.
            PalvoEngine_UI_InputModuleBase_HandlePointerExitAndEnter(__this, p, nullptr, nullptr);
            PalvoEngine_UI_InputModuleBase_HandlePointerExitAndEnter(__this, p, over, nullptr);
        }
    }
}

bool PalvoEngine_UI_StandaloneInputModule_ProcessTouchEvents(PalvoEngine_UI_StandaloneInputModule* __this, const KovraMethodInfo*)
{
    ProcessTouches(__this, PalvoEngine_UI_StandaloneInputModule_ProcessTouchPress);
    // The answer depends on the number of touches and not on what was done with them. Touches that
    // ProcessTouches skips also count and hold back the mouse.
    return PalvoEngine_Input_get_touchCount(nullptr) > 0;
}

void PalvoEngine_UI_StandaloneInputModule_ProcessTouchPress(PalvoEngine_UI_StandaloneInputModule* __this, Pointer* pointerEvent, bool pressed, bool released,
                                                            const KovraMethodInfo*)
{
    // The work is shared with the touch module. The method exists with this module's own type so
    // that it can be passed to ProcessTouches as its press step.
    TouchPress(__this, pointerEvent, pressed, released);
}

// ---- TouchInputModule ----------------------------------------------------------------------------
void PalvoEngine_UI_TouchInputModule__ctor(PalvoEngine_UI_TouchInputModule* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_PointerInputModuleBase__ctor(__this, nullptr);
}

// As in the standalone module, this property and forceModuleActive read and write the same field.
bool PalvoEngine_UI_TouchInputModule_get_allowActivationOnStandalone(PalvoEngine_UI_TouchInputModule* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_ForceModuleActive; }
void PalvoEngine_UI_TouchInputModule_set_allowActivationOnStandalone(PalvoEngine_UI_TouchInputModule* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_ForceModuleActive = value; }
bool PalvoEngine_UI_TouchInputModule_get_forceModuleActive(PalvoEngine_UI_TouchInputModule* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_ForceModuleActive; }
void PalvoEngine_UI_TouchInputModule_set_forceModuleActive(PalvoEngine_UI_TouchInputModule* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_ForceModuleActive = value; }

void PalvoEngine_UI_TouchInputModule_UpdateModule(PalvoEngine_UI_TouchInputModule* __this, const KovraMethodInfo*)
{
    // Saved before the new reading, so that the pair holds the last two positions. They matter
    // only for the fake input test in ShouldActivateModule.
    NullCheck(__this)->m_LastMousePosition = __this->m_MousePosition;
    __this->m_MousePosition = MousePosition2D();
}

bool PalvoEngine_UI_TouchInputModule_IsModuleSupported(PalvoEngine_UI_TouchInputModule* __this, const KovraMethodInfo*)
{
    // Unlike the standalone module, a mouse alone is not enough; without touch support the module
    // has to be forced active.
    return NullCheck(__this)->m_ForceModuleActive || PalvoEngine_Input_get_touchSupported(nullptr);
}

bool PalvoEngine_UI_TouchInputModule_UseFakeInput(PalvoEngine_UI_TouchInputModule*, const KovraMethodInfo*)
{
    // The mouse stands in for a finger exactly when the platform reports no touch support.
    // Activation and processing both ask here, so they agree on which input to follow.
    return !PalvoEngine_Input_get_touchSupported(nullptr);
}

bool PalvoEngine_UI_TouchInputModule_ShouldActivateModule(PalvoEngine_UI_TouchInputModule* __this, const KovraMethodInfo*)
{
    if (!PalvoEngine_UI_InputModuleBase_ShouldActivateModule(__this, nullptr)) return false;
    // A forced module skips the input tests, which is also how it gets to run with fake touches on
    // a device without touch support.
    if (__this->m_ForceModuleActive) return true;
    if (PalvoEngine_UI_TouchInputModule_UseFakeInput(__this, nullptr))
    {
        if (PalvoEngine_Input_GetMouseButtonDown(0, nullptr)) return true;
        float dx = __this->m_MousePosition.x - __this->m_LastMousePosition.x, dy = __this->m_MousePosition.y - __this->m_LastMousePosition.y;
        // Returning here keeps the touch loop out of the fake case: without touch support, a left
        // press or a moved mouse is what decides.
        return dx * dx + dy * dy > 0.0f;
    }
    for (int32_t i = 0; i < PalvoEngine_Input_get_touchCount(nullptr); ++i)
    {
        PalvoEngine_Touch touch = PalvoEngine_Input_GetTouch(i, nullptr);
        int32_t phase = PalvoEngine_Touch_get_phase(&touch, nullptr);
        if (phase == 0 || phase == 1 || phase == 2) return true;
    }
    return false;
}

void PalvoEngine_UI_TouchInputModule_Process(PalvoEngine_UI_TouchInputModule* __this, const KovraMethodInfo*)
{
    // One source is used per call, so a mouse click and a real finger are not both turned into
    // presses in the same frame.
    if (PalvoEngine_UI_TouchInputModule_UseFakeInput(__this, nullptr)) PalvoEngine_UI_TouchInputModule_FakeTouches(__this, nullptr);
    else PalvoEngine_UI_TouchInputModule_ProcessTouchEvents(__this, nullptr);
}

// Only the left button moves the fake touch, and only while it is held.
void PalvoEngine_UI_TouchInputModule_FakeTouches(PalvoEngine_UI_TouchInputModule* __this, const KovraMethodInfo*)
{
    using F = PalvoEngine_UI_MouseStateTable* (*)(void*, int32_t, const KovraMethodInfo*);
    auto call = VirtualCall<F>(NullCheck(__this), ids::kSlot_PalvoEngine_UI_PointerInputModuleBase_GetMousePointerEventInfo_Int32);
    PalvoEngine_UI_MouseStateTable* state = call.function(call.receiver, 0, call.method);
    PalvoEngine_UI_MouseButtonEventInfo* left = ButtonRecord(state, 0);
    Pointer* p = NullCheck(left->buttonData);
    bool pressed = PalvoEngine_UI_MouseButtonEventInfo_PressedThisFrame(left, nullptr);
    // GetTouchPointerEventInfo gives a real finger a zero delta on its press. The mouse payload
    // may carry movement from before the press, so it is reset to match.
    if (pressed) p->delta = PalvoEngine_Vector2{0, 0};
    // The touch version of the press step is used, so the mouse enters an object when pressed and
    // leaves it when released, as a finger would.
    PalvoEngine_UI_TouchInputModule_ProcessTouchPress(__this, p, pressed, PalvoEngine_UI_MouseButtonEventInfo_ReleasedThisFrame(left, nullptr), nullptr);
    // On the release frame the button normally no longer reads as held. Skipping the move step
    // then matters, because it would enter the object again right after TouchPress made the
    // pointer leave it.
    if (PalvoEngine_Input_GetMouseButton(0, nullptr))
    {
        ProcessMoveOf(__this, p);
        ProcessDragOf(__this, p);
    }
}

void PalvoEngine_UI_TouchInputModule_ProcessTouchEvents(PalvoEngine_UI_TouchInputModule* __this, const KovraMethodInfo*)
{
    // No result is needed here, since this module has no mouse step to fall back on once the
    // touches are done.
    ProcessTouches(__this, PalvoEngine_UI_TouchInputModule_ProcessTouchPress);
}

void PalvoEngine_UI_TouchInputModule_ProcessTouchPress(PalvoEngine_UI_TouchInputModule* __this, Pointer* pointerEvent, bool pressed, bool released, const KovraMethodInfo*)
{
    TouchPress(__this, pointerEvent, pressed, released);
}

void PalvoEngine_UI_TouchInputModule_DeactivateModule(PalvoEngine_UI_TouchInputModule* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_InputModuleBase_DeactivateModule(__this, nullptr);
    // Exit events go out and the selection is cleared after the base has been deactivated, so
    // fingers still down leave no hover or drag behind.
    PalvoEngine_UI_PointerInputModuleBase_ClearSelection(__this, nullptr);
}
