// Hand-written translated code of the event payloads and the raycast hit record.
#include "Managed/PalvoEngine.UI/EventSystem/EventCode.h"

using namespace kovra::vm::translated;
namespace ids = kovra::ids;

namespace palvo_ui
{
// Uses the engine's equality operator and not the addresses, so two pointers count as the same
// object when the engine says so. The casts are valid for engine objects only.
bool IsSame(KovraObject* a, KovraObject* b)
{
    return PalvoEngine_Object_op_Equality(reinterpret_cast<PalvoEngine_Object*>(a), reinterpret_cast<PalvoEngine_Object*>(b), nullptr);
}

// A cleared hit has no module and gives a null camera. For a live one the getter is called through
// its slot, because each raycaster type decides which camera it uses.
PalvoEngine_Camera* CameraOfHit(const PalvoEngine_UI_UIRaycastHit& hit)
{
    if (!IsLive(hit.module_)) return nullptr;
    using F = PalvoEngine_Camera* (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<F>(hit.module_, ids::kSlot_PalvoEngine_UI_RaycasterBase_get_eventCamera);
    return call.function(call.receiver, call.method);
}

// Null gives the empty literal, so the result can be joined without a test. Otherwise ToString is
// called through its slot and a type's own override is used.
System_String* TextOf(System_Object* o)
{
    if (!o) return Text(ids::kLiteral_UIEmpty);
    using F = System_String* (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<F>(o, ids::kSlot_System_Object_ToString);
    return call.function(call.receiver, call.method);
}

// Boxes a value so that its managed ToString can be used. The type id must describe exactly the
// type V, because BoxValue is given the bare address of the value: an Int32 id goes with an
// int32_t.
template<class V>
System_String* BoxedText(int32_t type, V value)
{
    return TextOf(As<System_Object>(BoxValue(ClassOf(type), &value)));
}
} // namespace palvo_ui

using namespace palvo_ui;

void PalvoEngine_UI_EventInfoBase__ctor(PalvoEngine_UI_EventInfoBase* __this, const KovraMethodInfo*)
{
    System_Object__ctor(NullCheck(__this), nullptr);
}
// Reset and Use switch a single flag. The input modules reuse their payloads and call Reset
// through its slot before handing one out, so a payload used last time does not arrive already
// marked.
void PalvoEngine_UI_EventInfoBase_Reset(PalvoEngine_UI_EventInfoBase* __this, const KovraMethodInfo*) { NullCheck(__this)->m_Used = false; }
void PalvoEngine_UI_EventInfoBase_Use(PalvoEngine_UI_EventInfoBase* __this, const KovraMethodInfo*) { NullCheck(__this)->m_Used = true; }
bool PalvoEngine_UI_EventInfoBase_get_used(PalvoEngine_UI_EventInfoBase* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Used; }

void PalvoEngine_UI_EventInfo__ctor(PalvoEngine_UI_EventInfo* __this, PalvoEngine_UI_EventSystem* eventSystem, const KovraMethodInfo*)
{
    PalvoEngine_UI_EventInfoBase__ctor(__this, nullptr);
    // The event system is stored without a check. The accessors below apply NullCheck to it when
    // they need it, so a payload built without one fails there and not here.
    __this->m_EventSystem = eventSystem;
}

PalvoEngine_UI_InputModuleBase* PalvoEngine_UI_EventInfo_get_currentInputModule(PalvoEngine_UI_EventInfo* __this, const KovraMethodInfo*)
{
    // The inner check covers the payload and the outer one its event system.
    return PalvoEngine_UI_EventSystem_get_currentInputModule(NullCheck(NullCheck(__this)->m_EventSystem), nullptr);
}

PalvoEngine_GameObject* PalvoEngine_UI_EventInfo_get_selectedObject(PalvoEngine_UI_EventInfo* __this, const KovraMethodInfo*)
{
    return PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(NullCheck(NullCheck(__this)->m_EventSystem), nullptr);
}

void PalvoEngine_UI_EventInfo_set_selectedObject(PalvoEngine_UI_EventInfo* __this, PalvoEngine_GameObject* value, const KovraMethodInfo*)
{
    // The payload passes itself along, so the deselect and select receivers get this same object
    // as their event data.
    PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject_EventInfo(NullCheck(NullCheck(__this)->m_EventSystem), value, __this, nullptr);
}

void PalvoEngine_UI_AxisEventInfo__ctor(PalvoEngine_UI_AxisEventInfo* __this, PalvoEngine_UI_EventSystem* eventSystem, const KovraMethodInfo*)
{
    PalvoEngine_UI_EventInfo__ctor(__this, eventSystem, nullptr);
    __this->moveVector = PalvoEngine_Vector2{0, 0};
    // 4 is the value DetermineMoveDirection gives for input inside the dead zone, so a new payload
    // starts with no direction, in line with the zero vector.
    __this->moveDir = 4;
}

// ---- UIRaycastHit --------------------------------------------------------------------------------
bool PalvoEngine_UI_UIRaycastHit_get_isValid(PalvoEngine_UI_UIRaycastHit* __this, const KovraMethodInfo*)
{
    // The left side runs first and has already null-checked the hit, so the right side can read it
    // directly. Both the raycaster and the object must still be live, and a stored hit can turn
    // invalid when either goes away.
    return IsLive(NullCheck(__this)->module_) && IsLive(__this->gameObject);
}

void PalvoEngine_UI_UIRaycastHit_Clear(PalvoEngine_UI_UIRaycastHit* __this, const KovraMethodInfo*)
{
    *NullCheck(__this) = PalvoEngine_UI_UIRaycastHit{};
    // The assignment above zeroes every field, so the normal has to be set after it. A cleared hit
    // points up, unlike a default-built one, whose normal is zero.
    __this->worldNormal = PalvoEngine_Vector3{0, 1, 0};
}

System_String* PalvoEngine_UI_UIRaycastHit_ToString(PalvoEngine_UI_UIRaycastHit* __this, const KovraMethodInfo*)
{
    // The calls further down go through module_, so an invalid hit has to leave here.
    if (!PalvoEngine_UI_UIRaycastHit_get_isValid(__this, nullptr)) return Text(ids::kLiteral_UIEmpty);
    // This looks for a camera component on the raycaster's own object, which may have none; the
    // text then shows the UINone literal.
    PalvoEngine_Camera* camera = reinterpret_cast<PalvoEngine_Camera*>(
        PalvoEngine_Component_GetComponent_Type(__this->module_, As<System_Type>(TypeObject(ids::kType_PalvoEngine_Camera)), nullptr));
    using R = PalvoEngine_UI_RaycasterBase;
    using F = int32_t (*)(void*, const KovraMethodInfo*);
    // Both priorities are virtual and may be overridden. The slots are looked up here and the
    // calls happen while the array below is filled.
    auto sortCall = VirtualCall<F>(__this->module_, ids::kSlot_PalvoEngine_UI_RaycasterBase_get_sortOrderPriority);
    auto renderCall = VirtualCall<F>(__this->module_, ids::kSlot_PalvoEngine_UI_RaycasterBase_get_renderOrderPriority);
    (void)sizeof(R);
    // The array alternates label and value, and its order is the order of the printed text. Each
    // type id has to match the field beside it; index, for instance, is boxed as a Single.
    System_String* parts[] = {
        Text(ids::kLiteral_UIHitName), TextOf(As<System_Object>(__this->gameObject)),
        Text(ids::kLiteral_UIHitModule), TextOf(As<System_Object>(__this->module_)),
        Text(ids::kLiteral_UIHitCamera), IsLive(camera) ? TextOf(As<System_Object>(camera)) : Text(ids::kLiteral_UINone),
        Text(ids::kLiteral_UIHitDistance), BoxedText(ids::kType_System_Single, __this->distance),
        Text(ids::kLiteral_UIHitIndex), BoxedText(ids::kType_System_Single, __this->index),
        Text(ids::kLiteral_UIHitDepth), BoxedText(ids::kType_System_Int32, __this->depth),
        Text(ids::kLiteral_UIHitNormal), BoxedText(ids::kType_PalvoEngine_Vector3, __this->worldNormal),
        Text(ids::kLiteral_UIHitPosition), BoxedText(ids::kType_PalvoEngine_Vector3, __this->worldPosition),
        Text(ids::kLiteral_UIHitScreen), BoxedText(ids::kType_PalvoEngine_Vector2, __this->screenPosition),
        Text(ids::kLiteral_UIHitSortOrder), BoxedText(ids::kType_System_Int32, sortCall.function(sortCall.receiver, sortCall.method)),
        Text(ids::kLiteral_UIHitRenderOrder), BoxedText(ids::kType_System_Int32, renderCall.function(renderCall.receiver, renderCall.method)),
        Text(ids::kLiteral_UIHitLayer), BoxedText(ids::kType_System_Int32, __this->sortingLayer),
        Text(ids::kLiteral_UIHitOrder), BoxedText(ids::kType_System_Int32, __this->sortingOrder),
    };
    // Starting from the empty literal gives the first Concat a real left operand, so the loop
    // needs no special case.
    System_String* text = Text(ids::kLiteral_UIEmpty);
    for (System_String* part : parts)
        text = Concat(text, part);
    return text;
}

// ---- PointerEventInfo ----------------------------------------------------------------------------
void PalvoEngine_UI_PointerEventInfo__ctor(PalvoEngine_UI_PointerEventInfo* __this, PalvoEngine_UI_EventSystem* eventSystem, const KovraMethodInfo*)
{
    PalvoEngine_UI_EventInfo__ctor(__this, eventSystem, nullptr);
    // The list is created with the exact game object list class but filled through the shared
    // object list code. HandlePointerExitAndEnter keeps it in step with the objects the pointer
    // has entered.
    auto* hovered = As<System_Collections_Generic_List_1_System_Object>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_GameObject));
    System_Collections_Generic_List_1_System_Object__ctor(hovered, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    __this->hovered = reinterpret_cast<decltype(__this->hovered)>(hovered);
    // Clear is used so that both hits start with the upward normal.
    PalvoEngine_UI_UIRaycastHit_Clear(&__this->pointerCurrentRaycast, nullptr);
    PalvoEngine_UI_UIRaycastHit_Clear(&__this->pointerPressRaycast, nullptr);
    __this->eligibleForClick = false;
    // The same id that IsPointerOverGameObject uses when the caller names no pointer.
    __this->pointerId = -1;
    __this->clickTime = 0;
    __this->clickCount = 0;
    __this->useDragThreshold = true;
    __this->dragging = false;
    __this->button = 0;
}

PalvoEngine_GameObject* PalvoEngine_UI_PointerEventInfo_get_pointerPress(PalvoEngine_UI_PointerEventInfo* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_PointerPress;
}

// Keeps the previously pressed object in lastPress. Pressing A and then B leaves lastPress at A.
void PalvoEngine_UI_PointerEventInfo_set_pointerPress(PalvoEngine_UI_PointerEventInfo* __this, PalvoEngine_GameObject* value, const KovraMethodInfo*)
{
    // Setting the same object again changes nothing. Without this test, a second assignment of B
    // would overwrite lastPress with B and lose A.
    if (IsSame(NullCheck(__this)->m_PointerPress, value)) return;
    __this->lastPress = __this->m_PointerPress;
    __this->m_PointerPress = value;
}

bool PalvoEngine_UI_PointerEventInfo_IsPointerMoving(PalvoEngine_UI_PointerEventInfo* __this, const KovraMethodInfo*)
{
    PalvoEngine_Vector2 d = NullCheck(__this)->delta;
    // The squared length is enough to tell movement from none, so no square root is taken. A delta
    // of (3, -4) gives 25 and counts as moving; the squares keep the signs from cancelling out.
    return d.x * d.x + d.y * d.y > 0;
}

bool PalvoEngine_UI_PointerEventInfo_IsScrolling(PalvoEngine_UI_PointerEventInfo* __this, const KovraMethodInfo*)
{
    PalvoEngine_Vector2 d = NullCheck(__this)->scrollDelta;
    return d.x * d.x + d.y * d.y > 0;
}

PalvoEngine_Camera* PalvoEngine_UI_PointerEventInfo_get_enterEventCamera(PalvoEngine_UI_PointerEventInfo* __this, const KovraMethodInfo*)
{
    // The enter camera follows the hit under the pointer now, while the press camera below uses
    // the hit stored for the press. The two can differ during a drag across raycasters.
    return CameraOfHit(NullCheck(__this)->pointerCurrentRaycast);
}

PalvoEngine_Camera* PalvoEngine_UI_PointerEventInfo_get_pressEventCamera(PalvoEngine_UI_PointerEventInfo* __this, const KovraMethodInfo*)
{
    return CameraOfHit(NullCheck(__this)->pointerPressRaycast);
}

#include "Managed/mscorlib/Collections.h"
using namespace kovra::mscorlib;
// Hits are structs stored by value in the array, so their list cannot use the shared object
// bodies, which expect references.
KOVRA_LIST(PalvoEngine_UI_UIRaycastHit, PalvoEngine_UI_UIRaycastHit, _OutOfLine)
