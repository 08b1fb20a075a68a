// Hand-written translated code of the raycaster base and registry, the input module base and the
// event system.
#include "Managed/PalvoEngine.UI/EventSystem/EventCode.h"

using namespace kovra::vm::translated;
namespace ids = kovra::ids;

namespace palvo_ui
{
using ObjectList = System_Collections_Generic_List_1_System_Object;
using HitList = System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit;

// There is one list for all raycasters, held in the registry's statics and read here through the
// object list type. It is the live list, so changes through it are seen everywhere.
ObjectList* Raycasters()
{
    auto* s = StaticFields<PalvoEngine_UI_RaycasterRegistry_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_RaycasterRegistry));
    return reinterpret_cast<ObjectList*>(s->s_Raycasters);
}

// Calls an argument-less virtual method that returns an int. The slot alone selects the method,
// and nothing checks that its signature fits. The object is used without a null check, so callers
// make sure of it first. BoolOf and Tell follow the same rules for their return types.
int32_t IntOf(KovraObject* o, uint16_t slot)
{
    using F = int32_t (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<F>(o, slot);
    return call.function(call.receiver, call.method);
}

bool BoolOf(KovraObject* o, uint16_t slot)
{
    using F = bool (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<F>(o, slot);
    return call.function(call.receiver, call.method);
}

void Tell(KovraObject* o, uint16_t slot)
{
    using F = void (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<F>(o, slot);
    call.function(call.receiver, call.method);
}

// Needs a non-null raycaster; ToString and the comparer apply NullCheck before they call it.
PalvoEngine_Camera* EventCameraOf(KovraObject* raycaster)
{
    using F = PalvoEngine_Camera* (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<F>(raycaster, ids::kSlot_PalvoEngine_UI_RaycasterBase_get_eventCamera);
    return call.function(call.receiver, call.method);
}

// Liveness is tested first so that the virtual call is not made on an object that is gone. The
// slot belongs to UIComponent, so the argument has to derive from it, as raycasters and input
// modules do.
bool IsActiveComponent(KovraObject* c)
{
    return IsLive(c) && BoolOf(c, ids::kSlot_PalvoEngine_UI_UIComponent_IsActive);
}

// Compares instead of subtracting because the default priorities are INT32_MIN, and 0 minus
// INT32_MIN overflows an int32_t.
int32_t CompareInt(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// NaN below every number, two NaNs equal.
int32_t CompareFloat(float a, float b)
{
    // NaN is the one value that is not equal to itself. Without this step a NaN would make both
    // comparisons below false and look equal to every number, which gives a sort no consistent
    // order.
    bool an = a != a, bn = b != b;
    if (an || bn) return an && bn ? 0 : (an ? -1 : 1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

PalvoEngine_UI_EventSystem_StaticFields* SystemStatics()
{
    return StaticFields<PalvoEngine_UI_EventSystem_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_EventSystem));
}
} // namespace palvo_ui

using namespace palvo_ui;

// ---- RaycasterBase -------------------------------------------------------------------------------
void PalvoEngine_UI_RaycasterBase__ctor(PalvoEngine_UI_RaycasterBase* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent__ctor(__this, nullptr);
}
int32_t PalvoEngine_UI_RaycasterBase_get_priority(PalvoEngine_UI_RaycasterBase*, const KovraMethodInfo*) { return 0; }
// The lowest possible value. The comparer puts higher priorities first, so a raycaster that does
// not override this getter comes after any that reports a larger number. The render order default
// works the same way.
int32_t PalvoEngine_UI_RaycasterBase_get_sortOrderPriority(PalvoEngine_UI_RaycasterBase*, const KovraMethodInfo*) { return INT32_MIN; }
int32_t PalvoEngine_UI_RaycasterBase_get_renderOrderPriority(PalvoEngine_UI_RaycasterBase*, const KovraMethodInfo*) { return INT32_MIN; }

void PalvoEngine_UI_RaycasterBase_OnEnable(PalvoEngine_UI_RaycasterBase* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnEnable(__this, nullptr);
    // From here on RaycastAll visits this raycaster, so registration belongs to the enabled state
    // and not to construction. OnDisable undoes the two steps in reverse order.
    PalvoEngine_UI_RaycasterRegistry_AddRaycaster(__this, nullptr);
}

void PalvoEngine_UI_RaycasterBase_OnDisable(PalvoEngine_UI_RaycasterBase* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_RaycasterRegistry_RemoveRaycaster(__this, nullptr);
    PalvoEngine_UI_UIComponent_OnDisable(__this, nullptr);
}

System_String* PalvoEngine_UI_RaycasterBase_ToString(PalvoEngine_UI_RaycasterBase* __this, const KovraMethodInfo*)
{
    // The null check here covers the later uses of the raycaster too. Camera and priorities are
    // read through their slots, so the text shows what the actual type reports.
    PalvoEngine_Camera* camera = EventCameraOf(NullCheck(__this));
    int32_t sortOrder = IntOf(__this, ids::kSlot_PalvoEngine_UI_RaycasterBase_get_sortOrderPriority);
    int32_t renderOrder = IntOf(__this, ids::kSlot_PalvoEngine_UI_RaycasterBase_get_renderOrderPriority);
    System_String* text = Concat(Text(ids::kLiteral_UIRaycasterObject),
                                 System_Object_ToString(As<System_Object>(ObjectOf(__this)), nullptr));
    text = Concat(text, Text(ids::kLiteral_UIRaycasterCamera));
    text = Concat(text, IsLive(camera) ? TextOf(As<System_Object>(camera)) : Text(ids::kLiteral_UINone));
    text = Concat(text, Text(ids::kLiteral_UIRaycasterSortOrder));
    text = Concat(text, System_Int32_ToString(&sortOrder, nullptr));
    text = Concat(text, Text(ids::kLiteral_UIRaycasterRenderOrder));
    return Concat(text, System_Int32_ToString(&renderOrder, nullptr));
}

// ---- RaycasterRegistry ---------------------------------------------------------------------------
void PalvoEngine_UI_RaycasterRegistry__cctor(const KovraMethodInfo*)
{
    auto* s = StaticFields<PalvoEngine_UI_RaycasterRegistry_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_RaycasterRegistry));
    // Created with the exact raycaster list class, then constructed and used through the shared
    // object list code.
    auto* list = As<ObjectList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_RaycasterBase));
    System_Collections_Generic_List_1_System_Object__ctor(list, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    s->s_Raycasters = reinterpret_cast<decltype(s->s_Raycasters)>(list);
}

void PalvoEngine_UI_RaycasterRegistry_AddRaycaster(PalvoEngine_UI_RaycasterBase* baseRaycaster, const KovraMethodInfo*)
{
    ObjectList* list = Raycasters();
    // Keeps each raycaster in the list at most once. A duplicate would be asked twice by
    // RaycastAll and add its hits twice.
    if (System_Collections_Generic_List_1_System_Object_Contains(list, As<System_Object>(baseRaycaster), nullptr)) return;
    System_Collections_Generic_List_1_System_Object_Add(list, As<System_Object>(baseRaycaster), nullptr);
}

System_Collections_Generic_List_1_PalvoEngine_UI_RaycasterBase* PalvoEngine_UI_RaycasterRegistry_GetRaycasters(const KovraMethodInfo*)
{
    // Returns the registry's own list and not a copy, so it changes as raycasters are enabled and
    // disabled.
    return reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_UI_RaycasterBase*>(Raycasters());
}

void PalvoEngine_UI_RaycasterRegistry_RemoveRaycaster(PalvoEngine_UI_RaycasterBase* baseRaycaster, const KovraMethodInfo*)
{
    ObjectList* list = Raycasters();
    // Removing a raycaster that is not registered does nothing, so a repeated disable is harmless
    // to the list.
    if (!System_Collections_Generic_List_1_System_Object_Contains(list, As<System_Object>(baseRaycaster), nullptr)) return;
    System_Collections_Generic_List_1_System_Object_Remove(list, As<System_Object>(baseRaycaster), nullptr);
}

// ---- InputModuleBase -----------------------------------------------------------------------------
void PalvoEngine_UI_InputModuleBase__ctor(PalvoEngine_UI_InputModuleBase* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent__ctor(__this, nullptr);
    auto* cache = As<HitList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit));
    System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit__ctor(cache, nullptr);
    // Each module owns one hit list for its lifetime, so it does not need a new list for every
    // raycast.
    __this->raycastResultCache = cache;
}

PalvoEngine_UI_AxisEventInfo* PalvoEngine_UI_InputModuleBase_GetAxisEventInfo(PalvoEngine_UI_InputModuleBase* __this, float x, float y, float moveDeadZone, const KovraMethodInfo*)
{
    // The payload is made on first use and then reused for the life of the module. The returned
    // pointer is the same object every time, so its values last until the next call. It takes the
    // event system from m_EventSystem at the moment it is created, which OnEnable sets.
    if (!NullCheck(__this)->m_AxisEventInfo)
    {
        auto* info = As<PalvoEngine_UI_AxisEventInfo>(NewObject(ids::kType_PalvoEngine_UI_AxisEventInfo));
        PalvoEngine_UI_AxisEventInfo__ctor(info, __this->m_EventSystem, nullptr);
        __this->m_AxisEventInfo = info;
    }
    // Clears the used mark left by the previous send before the new values go in.
    Tell(__this->m_AxisEventInfo, ids::kSlot_PalvoEngine_UI_EventInfoBase_Reset);
    __this->m_AxisEventInfo->moveVector = PalvoEngine_Vector2{x, y};
    // The vector is stored as given, and the dead zone affects the direction alone: input (0.1, 0)
    // with a dead zone of 0.6 keeps its vector but gets direction 4.
    __this->m_AxisEventInfo->moveDir = PalvoEngine_UI_InputModuleBase_DetermineMoveDirection_Single_Single_Single(x, y, moveDeadZone, nullptr);
    return __this->m_AxisEventInfo;
}

PalvoEngine_UI_EventInfo* PalvoEngine_UI_InputModuleBase_GetBaseEventInfo(PalvoEngine_UI_InputModuleBase* __this, const KovraMethodInfo*)
{
    // Same scheme as the axis payload: created once, then reset and returned on each call. It
    // carries no values of its own beyond the event system.
    if (!NullCheck(__this)->m_BaseEventInfo)
    {
        auto* info = As<PalvoEngine_UI_EventInfo>(NewObject(ids::kType_PalvoEngine_UI_EventInfo));
        PalvoEngine_UI_EventInfo__ctor(info, __this->m_EventSystem, nullptr);
        __this->m_BaseEventInfo = info;
    }
    Tell(__this->m_BaseEventInfo, ids::kSlot_PalvoEngine_UI_EventInfoBase_Reset);
    return __this->m_BaseEventInfo;
}

// The base module knows nothing of pointers, so it reports none over an object. Modules that track
// pointers override this slot.
bool PalvoEngine_UI_InputModuleBase_IsPointerOverGameObject(PalvoEngine_UI_InputModuleBase*, int32_t, const KovraMethodInfo*) { return false; }

bool PalvoEngine_UI_InputModuleBase_ShouldActivateModule(PalvoEngine_UI_InputModuleBase* __this, const KovraMethodInfo*)
{
    // EventSystem_Update asks this through its slot when it picks a module. The component must be
    // enabled and its object active in the hierarchy.
    return PalvoEngine_Behaviour_get_enabled(NullCheck(__this), nullptr) && PalvoEngine_GameObject_get_activeInHierarchy(ObjectOf(__this), nullptr);
}

// Empty hooks for derived modules. The event system calls them through their slots on a switch or
// a tick, so a module that needs no work there can leave them alone.
void PalvoEngine_UI_InputModuleBase_DeactivateModule(PalvoEngine_UI_InputModuleBase*, const KovraMethodInfo*) {}
void PalvoEngine_UI_InputModuleBase_ActivateModule(PalvoEngine_UI_InputModuleBase*, const KovraMethodInfo*) {}
void PalvoEngine_UI_InputModuleBase_UpdateModule(PalvoEngine_UI_InputModuleBase*, const KovraMethodInfo*) {}
bool PalvoEngine_UI_InputModuleBase_IsModuleSupported(PalvoEngine_UI_InputModuleBase*, const KovraMethodInfo*) { return true; }

void PalvoEngine_UI_InputModuleBase_OnEnable(PalvoEngine_UI_InputModuleBase* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnEnable(__this, nullptr);
    // The lookup covers the module's own object, so a module has to sit beside its event system to
    // be picked up.
    __this->m_EventSystem = reinterpret_cast<PalvoEngine_UI_EventSystem*>(
        PalvoEngine_Component_GetComponent_Type(__this, As<System_Type>(TypeObject(ids::kType_PalvoEngine_UI_EventSystem)), nullptr));
    // Makes the event system collect its modules again, now that this one may take part.
    if (IsLive(__this->m_EventSystem)) PalvoEngine_UI_EventSystem_UpdateModules(__this->m_EventSystem, nullptr);
}

void PalvoEngine_UI_InputModuleBase_OnDisable(PalvoEngine_UI_InputModuleBase* __this, const KovraMethodInfo*)
{
    // The same refresh on the way out, done before the base class handles the disable.
    // UpdateModules drops the modules that are no longer active.
    if (IsLive(NullCheck(__this)->m_EventSystem)) PalvoEngine_UI_EventSystem_UpdateModules(__this->m_EventSystem, nullptr);
    PalvoEngine_UI_UIComponent_OnDisable(__this, nullptr);
}

PalvoEngine_UI_EventSystem* PalvoEngine_UI_InputModuleBase_get_eventSystem(PalvoEngine_UI_InputModuleBase* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_EventSystem;
}

PalvoEngine_UI_UIRaycastHit PalvoEngine_UI_InputModuleBase_FindFirstRaycast(HitList* candidates, const KovraMethodInfo*)
{
    // Returns the first hit whose object is still live and does no comparing itself. It therefore
    // depends on the order that RaycastAll left, in which the front hit comes first.
    for (int32_t i = 0; i < NullCheck(candidates)->_size; ++i)
    {
        PalvoEngine_UI_UIRaycastHit hit = System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_get_Item(candidates, i, nullptr);
        if (IsLive(hit.gameObject)) return hit;
    }
    // With no usable candidate the result is a hit with all fields zero, which get_isValid
    // rejects.
    return PalvoEngine_UI_UIRaycastHit{};
}

int32_t PalvoEngine_UI_InputModuleBase_DetermineMoveDirection_Single_Single(float x, float y, const KovraMethodInfo*)
{
    // 0.6 is the dead zone used when the caller gives none.
    return PalvoEngine_UI_InputModuleBase_DetermineMoveDirection_Single_Single_Single(x, y, 0.6f, nullptr);
}

int32_t PalvoEngine_UI_InputModuleBase_DetermineMoveDirection_Single_Single_Single(float x, float y, float deadZone, const KovraMethodInfo*)
{
    // Both sides are squared to avoid a square root. With a dead zone of 0.6, input (0.3, 0.4)
    // gives 0.25 against 0.36 and returns 4, no direction, while (0.8, 0) gives 0.64 and passes.
    if (x * x + y * y < deadZone * deadZone) return 4;
    float ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    // The longer axis wins and its sign picks the result: 0 for negative x, 1 for positive y, 2
    // for positive x, 3 for negative y. On a tie the vertical axis is taken, so (0.7, 0.7) gives 1
    // and (-0.9, 0.2) gives 0.
    if (ax > ay) return x > 0 ? 2 : 0;
    return y > 0 ? 1 : 3;
}

// Finds the nearest object that is in both ancestor chains. The outer loop climbs from g1, and
// each step is compared with the whole chain of g2, so the first match is the lowest common one.
// For two buttons in one panel that is the panel. An object counts as its own ancestor, so if g2
// contains g1 the answer is g2. Separate trees give null.
PalvoEngine_GameObject* PalvoEngine_UI_InputModuleBase_FindCommonRoot(PalvoEngine_GameObject* g1, PalvoEngine_GameObject* g2, const KovraMethodInfo*)
{
    // Either side may be missing, as when the pointer was over nothing before; there is no common
    // root then.
    if (!IsLive(g1) || !IsLive(g2)) return nullptr;
    for (PalvoEngine_Transform* a = TransformOfObject(g1); IsLive(a); a = ParentOf(a))
        for (PalvoEngine_Transform* b = TransformOfObject(g2); IsLive(b); b = ParentOf(b))
            if (IsSame(a, b)) return ObjectOf(a);
    return nullptr;
}

void PalvoEngine_UI_InputModuleBase_HandlePointerExitAndEnter(PalvoEngine_UI_InputModuleBase*, PalvoEngine_UI_PointerEventInfo* data, PalvoEngine_GameObject* newEnterTarget,
                                                              const KovraMethodInfo*)
{
    // The hovered list records the objects that were sent an enter and not yet an exit. The steps
    // below keep it in step with the messages, and the first branch depends on it being complete.
    auto* hovered = reinterpret_cast<ObjectList*>(NullCheck(data)->hovered);
    auto* exitFunctor = reinterpret_cast<PalvoEngine_UI_EventFunctor_1_System_Object*>(PalvoEngine_UI_EventDispatch_get_pointerExitHandler(nullptr));
    auto* enterFunctor = reinterpret_cast<PalvoEngine_UI_EventFunctor_1_System_Object*>(PalvoEngine_UI_EventDispatch_get_pointerEnterHandler(nullptr));
    KovraClass* exitReceiver = ClassOf(ids::kType_PalvoEngine_UI_IPointerExitReceiver);
    KovraClass* enterReceiver = ClassOf(ids::kType_PalvoEngine_UI_IPointerEnterReceiver);
    // With the old or the new target missing there are no two chains to compare, so the recorded
    // list is used instead of the hierarchy. This also reaches hovered objects when the old target
    // itself is gone and its parents can no longer be found through it.
    if (!IsLive(newEnterTarget) || !IsLive(data->pointerEnter))
    {
        for (int32_t i = 0; i < hovered->_size; ++i)
            ExecuteOn(reinterpret_cast<PalvoEngine_GameObject*>(LoadElement<System_Object*>(hovered->_items, i)), data, exitFunctor, exitReceiver);
        System_Collections_Generic_List_1_System_Object_Clear(hovered, nullptr);
        // The pointer left everything, so there is nobody to enter. If only the old target was
        // missing, the code goes on and enters the new chain.
        if (!IsLive(newEnterTarget))
        {
            data->pointerEnter = nullptr;
            return;
        }
    }
    // Staying on the same object sends nothing, so receivers are not told to enter again on every
    // call.
    if (IsLive(data->pointerEnter) && IsSame(data->pointerEnter, newEnterTarget)) return;
    // Objects from the common root upwards are under the pointer before and after the move, so
    // they get neither message. Moving from button A to button B in one panel sends exit to A and
    // enter to B; the panel hears nothing.
    PalvoEngine_GameObject* root = PalvoEngine_UI_InputModuleBase_FindCommonRoot(data->pointerEnter, newEnterTarget, nullptr);
    if (IsLive(data->pointerEnter))
    {
        // Without a common root there is no stopping point, and the exits run to the top of the
        // old hierarchy.
        PalvoEngine_Transform* stop = IsLive(root) ? TransformOfObject(root) : nullptr;
        for (PalvoEngine_Transform* t = TransformOfObject(data->pointerEnter); IsLive(t); t = ParentOf(t))
        {
            // The test comes before the send so that the common root itself is left out.
            if (stop && IsSame(t, stop)) break;
            PalvoEngine_GameObject* go = ObjectOf(t);
            ExecuteOn(go, data, exitFunctor, exitReceiver);
            // Removed whether or not the object had an exit receiver, because the list follows the
            // pointer and not the receivers.
            System_Collections_Generic_List_1_System_Object_Remove(hovered, As<System_Object>(go), nullptr);
        }
    }
    // Stored after the exits and before the enters, so exit receivers still see the old target in
    // the payload and enter receivers see the new one.
    data->pointerEnter = newEnterTarget;
    for (PalvoEngine_Transform* t = TransformOfObject(newEnterTarget); IsLive(t); t = ParentOf(t))
    {
        PalvoEngine_GameObject* go = ObjectOf(t);
        // Stops below the common root. When the pointer moves from a child to the parent that
        // contains it, the parent is the root, so this ends the loop at once and no enter is sent.
        if (IsLive(root) && IsSame(go, root)) break;
        ExecuteOn(go, data, enterFunctor, enterReceiver);
        // Added even when nothing on the object handled the enter. A receiver enabled later can
        // thus still get the exit.
        System_Collections_Generic_List_1_System_Object_Add(hovered, As<System_Object>(go), nullptr);
    }
}

// ---- EventSystem ---------------------------------------------------------------------------------
void PalvoEngine_UI_EventSystem__cctor(const KovraMethodInfo*)
{
    auto* s = StaticFields<PalvoEngine_UI_EventSystem_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_EventSystem));
    // The comparer is a static method, so the delegate has no target, and one instance serves the
    // sorts of all event systems.
    s->s_RaycastComparer = reinterpret_cast<decltype(s->s_RaycastComparer)>(
        NewDelegate(ids::kType_System_Comparison_1_PalvoEngine_UI_UIRaycastHit, nullptr, ids::kMethod_PalvoEngine_UI_EventSystem_RaycastComparer));
}

void PalvoEngine_UI_EventSystem__ctor(PalvoEngine_UI_EventSystem* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent__ctor(__this, nullptr);
    // This one list object lasts as long as the event system. UpdateModules refills it in place
    // and does not replace it.
    auto* modules = As<ObjectList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_InputModuleBase));
    System_Collections_Generic_List_1_System_Object__ctor(modules, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    __this->m_SystemInputModules = reinterpret_cast<decltype(__this->m_SystemInputModules)>(modules);
    __this->m_sendNavigationEvents = true;
    // The default drag threshold, in pixels going by the accessor names below.
    __this->m_DragThreshold = 5;
}

PalvoEngine_UI_EventSystem* PalvoEngine_UI_EventSystem_get_current(const KovraMethodInfo*) { return SystemStatics()->s_Current; }
// Assigns without any condition, unlike OnEnable, which takes the place only when it is free. The
// event system stored here is the one whose Update does any work.
void PalvoEngine_UI_EventSystem_set_current(PalvoEngine_UI_EventSystem* value, const KovraMethodInfo*) { SystemStatics()->s_Current = value; }
bool PalvoEngine_UI_EventSystem_get_sendNavigationEvents(PalvoEngine_UI_EventSystem* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_sendNavigationEvents; }
void PalvoEngine_UI_EventSystem_set_sendNavigationEvents(PalvoEngine_UI_EventSystem* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_sendNavigationEvents = value; }
int32_t PalvoEngine_UI_EventSystem_get_pixelDragThreshold(PalvoEngine_UI_EventSystem* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_DragThreshold; }
void PalvoEngine_UI_EventSystem_set_pixelDragThreshold(PalvoEngine_UI_EventSystem* __this, int32_t value, const KovraMethodInfo*) { NullCheck(__this)->m_DragThreshold = value; }
PalvoEngine_UI_InputModuleBase* PalvoEngine_UI_EventSystem_get_currentInputModule(PalvoEngine_UI_EventSystem* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_CurrentInputModule; }
PalvoEngine_GameObject* PalvoEngine_UI_EventSystem_get_firstSelectedGameObject(PalvoEngine_UI_EventSystem* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_FirstSelected; }
void PalvoEngine_UI_EventSystem_set_firstSelectedGameObject(PalvoEngine_UI_EventSystem* __this, PalvoEngine_GameObject* value, const KovraMethodInfo*) { NullCheck(__this)->m_FirstSelected = value; }
PalvoEngine_GameObject* PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(PalvoEngine_UI_EventSystem* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_CurrentSelected; }
// Returns null whatever was selected before; the previous selection is not recorded.
PalvoEngine_GameObject* PalvoEngine_UI_EventSystem_get_lastSelectedGameObject(PalvoEngine_UI_EventSystem*, const KovraMethodInfo*) { return nullptr; }
// True while SetSelectedGameObject is running, which includes the time its deselect and select
// receivers are being called.
bool PalvoEngine_UI_EventSystem_get_alreadySelecting(PalvoEngine_UI_EventSystem* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_SelectionGuard; }

void PalvoEngine_UI_EventSystem_UpdateModules(PalvoEngine_UI_EventSystem* __this, const KovraMethodInfo*)
{
    // Modules keep the order in which the component query delivers them, and Update gives earlier
    // ones precedence.
    auto* modules = reinterpret_cast<ObjectList*>(NullCheck(__this)->m_SystemInputModules);
    PalvoEngine_Component_GetComponents_Type_List_1_PalvoEngine_Component_(__this, As<System_Type>(TypeObject(ids::kType_PalvoEngine_UI_InputModuleBase)),
                                                                           reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Component*>(modules), nullptr);
    // Runs from the end because RemoveAt moves the later entries down by one. Going forward
    // through A, B, C with B and C inactive, removing B at index 1 would put C there and the next
    // step would pass over it.
    for (int32_t i = modules->_size - 1; i >= 0; --i)
        if (!IsActiveComponent(LoadElement<System_Object*>(modules->_items, i)))
            System_Collections_Generic_List_1_System_Object_RemoveAt(modules, i, nullptr);
}

void PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject_EventInfo(PalvoEngine_UI_EventSystem* __this, PalvoEngine_GameObject* selected, PalvoEngine_UI_EventInfo* pointer,
                                                                           const KovraMethodInfo*)
{
    // A receiver that changes the selection while it is being told about a change lands here: the
    // request is logged and dropped. This keeps the deselect and select messages of two changes
    // from interleaving.
    if (NullCheck(__this)->m_SelectionGuard)
    {
        System_String* name = IsLive(selected) ? TextOf(As<System_Object>(selected)) : Text(ids::kLiteral_UINone);
        LogError(Concat(Concat(Text(ids::kLiteral_UIAlreadySelecting), name), Text(ids::kLiteral_UIAlreadySelectingEnd)));
        return;
    }
    __this->m_SelectionGuard = true;
    // Selecting the current object again sends no messages. The guard was already set, so it has
    // to be cleared before leaving.
    if (IsSame(selected, __this->m_CurrentSelected))
    {
        __this->m_SelectionGuard = false;
        return;
    }
    // Sent while m_CurrentSelected is still the old object, so deselect receivers can see what is
    // losing the selection. With nothing selected before, no receivers are found and nothing is
    // sent.
    ExecuteOn(__this->m_CurrentSelected, pointer, reinterpret_cast<PalvoEngine_UI_EventFunctor_1_System_Object*>(PalvoEngine_UI_EventDispatch_get_deselectHandler(nullptr)),
              ClassOf(ids::kType_PalvoEngine_UI_IDeselectReceiver));
    // Changed between the two messages, so that select receivers read the new object as current. A
    // null selection is allowed and simply leaves nothing selected.
    __this->m_CurrentSelected = selected;
    ExecuteOn(selected, pointer, reinterpret_cast<PalvoEngine_UI_EventFunctor_1_System_Object*>(PalvoEngine_UI_EventDispatch_get_selectHandler(nullptr)),
              ClassOf(ids::kType_PalvoEngine_UI_ISelectReceiver));
    // ExecuteOn logs managed exceptions from receivers instead of passing them on, so a throwing
    // receiver does not keep the guard from being cleared.
    __this->m_SelectionGuard = false;
}

PalvoEngine_UI_EventInfo* PalvoEngine_UI_EventSystem_get_baseEventInfoCache(PalvoEngine_UI_EventSystem* __this, const KovraMethodInfo*)
{
    // The payload is built on first use and kept, so selection changes made without event data do
    // not allocate a new one each time.
    if (!NullCheck(__this)->m_DummyData)
    {
        auto* info = As<PalvoEngine_UI_EventInfo>(NewObject(ids::kType_PalvoEngine_UI_EventInfo));
        PalvoEngine_UI_EventInfo__ctor(info, __this, nullptr);
        __this->m_DummyData = info;
    }
    return __this->m_DummyData;
}

void PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject(PalvoEngine_UI_EventSystem* __this, PalvoEngine_GameObject* selected, const KovraMethodInfo*)
{
    PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject_EventInfo(__this, selected, PalvoEngine_UI_EventSystem_get_baseEventInfoCache(__this, nullptr), nullptr);
}

// Orders hits front to back: a negative result puts lhs first. Each criterion is reached only when
// the ones before it tie or do not apply, so their order sets their importance.
int32_t PalvoEngine_UI_EventSystem_RaycastComparer(PalvoEngine_UI_UIRaycastHit lhs, PalvoEngine_UI_UIRaycastHit rhs, const KovraMethodInfo*)
{
    // Camera and priorities belong to the raycaster, so for two hits from the same one they cannot
    // differ and are skipped.
    if (!IsSame(lhs.module_, rhs.module_))
    {
        PalvoEngine_Camera* a = EventCameraOf(NullCheck(lhs.module_));
        PalvoEngine_Camera* b = EventCameraOf(NullCheck(rhs.module_));
        // Depth needs a camera on both sides. If either raycaster has none, the decision falls to
        // the priorities.
        if (IsLive(a) && IsLive(b))
        {
            float da = PalvoEngine_Camera_get_depth(a, nullptr), db = PalvoEngine_Camera_get_depth(b, nullptr);
            // The greater depth goes first: depths 2 and 1 give -1, which keeps lhs in front.
            if (da != db) return da < db ? 1 : -1;
        }
        int32_t sa = IntOf(lhs.module_, ids::kSlot_PalvoEngine_UI_RaycasterBase_get_sortOrderPriority);
        int32_t sb = IntOf(rhs.module_, ids::kSlot_PalvoEngine_UI_RaycasterBase_get_sortOrderPriority);
        // The arguments are swapped to sort downwards. Priorities 10 for lhs and 3 for rhs become
        // CompareInt(3, 10), which is -1, so the higher one leads.
        if (sa != sb) return CompareInt(sb, sa);
        int32_t ra = IntOf(lhs.module_, ids::kSlot_PalvoEngine_UI_RaycasterBase_get_renderOrderPriority);
        int32_t rb = IntOf(rhs.module_, ids::kSlot_PalvoEngine_UI_RaycasterBase_get_renderOrderPriority);
        if (ra != rb) return CompareInt(rb, ra);
    }
    // The ids only tell whether the layers differ. Their rank comes from GetLayerValueFromID, and
    // the higher rank goes first.
    if (lhs.sortingLayer != rhs.sortingLayer)
        return CompareInt(PalvoEngine_SortingLayer_GetLayerValueFromID(rhs.sortingLayer, nullptr), PalvoEngine_SortingLayer_GetLayerValueFromID(lhs.sortingLayer, nullptr));
    if (lhs.sortingOrder != rhs.sortingOrder) return CompareInt(rhs.sortingOrder, lhs.sortingOrder);
    if (lhs.depth != rhs.depth) return CompareInt(rhs.depth, lhs.depth);
    // From here the order turns round: the smaller distance goes first, so the arguments are not
    // swapped.
    if (lhs.distance != rhs.distance) return CompareFloat(lhs.distance, rhs.distance);
    // The last tie-breaker puts the lower index first. Hits equal in this as well compare as 0.
    return CompareFloat(lhs.index, rhs.index);
}

void PalvoEngine_UI_EventSystem_RaycastAll(PalvoEngine_UI_EventSystem*, PalvoEngine_UI_PointerEventInfo* eventData, HitList* raycastResults, const KovraMethodInfo*)
{
    // The caller's list is emptied before anything is added, so it ends up with the hits of this
    // call alone.
    System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Clear(NullCheck(raycastResults), nullptr);
    ObjectList* raycasters = Raycasters();
    // The count is read again on each pass because the registry's live list is walked, and a
    // raycaster may be enabled or disabled while another one runs.
    for (int32_t i = 0; i < raycasters->_size; ++i)
    {
        System_Object* raycaster = LoadElement<System_Object*>(raycasters->_items, i);
        if (!IsActiveComponent(raycaster)) continue;
        using F = void (*)(void*, PalvoEngine_UI_PointerEventInfo*, HitList*, const KovraMethodInfo*);
        // Every active raycaster gets the same list and adds its own hits to it. The list is
        // unsorted across raycasters until the step below.
        auto call = VirtualCall<F>(raycaster, ids::kSlot_PalvoEngine_UI_RaycasterBase_Raycast);
        call.function(call.receiver, eventData, raycastResults, call.method);
    }
    // Raycasters usually append their hits already in order: a list whose neighbours are all
    // strictly ordered keeps its order, as any sort would leave it, without the sort's comparisons.
    const int32_t count = raycastResults->_size;
    // Starts at 1 because each step compares an entry with the one before it, so lists of zero or
    // one hit count as ordered straight away. A result of 0 stops the scan too: equal neighbours
    // go to the sort, whose treatment of ties is then kept.
    int32_t ordered = 1;
    while (ordered < count && PalvoEngine_UI_EventSystem_RaycastComparer(LoadElement<PalvoEngine_UI_UIRaycastHit>(raycastResults->_items, ordered - 1),
                                                                         LoadElement<PalvoEngine_UI_UIRaycastHit>(raycastResults->_items, ordered), nullptr) < 0)
        ++ordered;
    // The list's own sort raises the version so that an open enumerator notices the change. The
    // shortcut does the same, so callers see no difference between the two paths.
    if (ordered >= count) ++raycastResults->_version;
    else System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Sort(raycastResults, SystemStatics()->s_RaycastComparer, nullptr);
}

bool PalvoEngine_UI_EventSystem_IsPointerOverGameObject_0(PalvoEngine_UI_EventSystem* __this, const KovraMethodInfo*)
{
    // -1 is the id a new pointer payload starts with.
    return PalvoEngine_UI_EventSystem_IsPointerOverGameObject_Int32(__this, -1, nullptr);
}

bool PalvoEngine_UI_EventSystem_IsPointerOverGameObject_Int32(PalvoEngine_UI_EventSystem* __this, int32_t pointerId, const KovraMethodInfo*)
{
    PalvoEngine_UI_InputModuleBase* module = NullCheck(__this)->m_CurrentInputModule;
    // Before a module has been chosen there is nobody to ask, and the answer is no.
    if (!module) return false;
    using F = bool (*)(void*, int32_t, const KovraMethodInfo*);
    auto call = VirtualCall<F>(module, ids::kSlot_PalvoEngine_UI_InputModuleBase_IsPointerOverGameObject);
    return call.function(call.receiver, pointerId, call.method);
}

void PalvoEngine_UI_EventSystem_OnEnable(PalvoEngine_UI_EventSystem* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnEnable(__this, nullptr);
    // The first event system to be enabled becomes the current one. Later ones leave it in place
    // and stay idle, because their Update returns at once.
    if (!SystemStatics()->s_Current) SystemStatics()->s_Current = __this;
}

void PalvoEngine_UI_EventSystem_OnDisable(PalvoEngine_UI_EventSystem* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_CurrentInputModule)
    {
        // The module is told to deactivate while it is still the current one, and the field is
        // cleared afterwards.
        Tell(__this->m_CurrentInputModule, ids::kSlot_PalvoEngine_UI_InputModuleBase_DeactivateModule);
        __this->m_CurrentInputModule = nullptr;
    }
    // An event system that is not the current one must leave the static alone, or disabling it
    // would stop the one that is running.
    if (SystemStatics()->s_Current == __this) SystemStatics()->s_Current = nullptr;
    PalvoEngine_UI_UIComponent_OnDisable(__this, nullptr);
}

// Every live module gets UpdateModule, not just the current one, so a module in waiting can notice
// input and then ask to be activated.
void PalvoEngine_UI_EventSystem_TickModules(PalvoEngine_UI_EventSystem* __this, const KovraMethodInfo*)
{
    auto* modules = reinterpret_cast<ObjectList*>(NullCheck(__this)->m_SystemInputModules);
    for (int32_t i = 0; i < modules->_size; ++i)
    {
        System_Object* module = LoadElement<System_Object*>(modules->_items, i);
        if (IsLive(module)) Tell(module, ids::kSlot_PalvoEngine_UI_InputModuleBase_UpdateModule);
    }
}

// Runs in four steps: tick the modules, switch to the first one that wants to run, fall back to a
// supported one if there is none, then let the current module process input.
void PalvoEngine_UI_EventSystem_Update(PalvoEngine_UI_EventSystem* __this, const KovraMethodInfo*)
{
    if (SystemStatics()->s_Current != __this) return;
    // Ticking comes before the choice, because ShouldActivateModule may depend on what a module
    // saw in its tick.
    PalvoEngine_UI_EventSystem_TickModules(__this, nullptr);
    auto* modules = reinterpret_cast<ObjectList*>(__this->m_SystemInputModules);
    bool changed = false;
    for (int32_t i = 0; i < modules->_size; ++i)
    {
        System_Object* module = LoadElement<System_Object*>(modules->_items, i);
        // Support is asked first, and an unsupported module is not asked whether it wants to run.
        if (BoolOf(module, ids::kSlot_PalvoEngine_UI_InputModuleBase_IsModuleSupported) && BoolOf(module, ids::kSlot_PalvoEngine_UI_InputModuleBase_ShouldActivateModule))
        {
            if (module != reinterpret_cast<System_Object*>(__this->m_CurrentInputModule))
            {
                PalvoEngine_UI_EventSystem_ChangeEventModule(__this, reinterpret_cast<PalvoEngine_UI_InputModuleBase*>(module), nullptr);
                changed = true;
            }
            // The search ends at the first willing module even if it is already current. List
            // order is thus precedence: with A before B, A takes over from B as soon as it is
            // willing, while B has to wait until A is not.
            break;
        }
    }
    // Reached with no current module when none asked to be active. The first supported one is
    // taken without asking ShouldActivateModule, so that an event system with a usable module does
    // not stay without one.
    if (!__this->m_CurrentInputModule)
    {
        for (int32_t i = 0; i < modules->_size; ++i)
        {
            System_Object* module = LoadElement<System_Object*>(modules->_items, i);
            if (BoolOf(module, ids::kSlot_PalvoEngine_UI_InputModuleBase_IsModuleSupported))
            {
                PalvoEngine_UI_EventSystem_ChangeEventModule(__this, reinterpret_cast<PalvoEngine_UI_InputModuleBase*>(module), nullptr);
                changed = true;
                break;
            }
        }
    }
    // A module that was just switched in does not process in the same pass; its first Process
    // comes with the next Update. If no module could be chosen, nothing is called.
    if (!changed && __this->m_CurrentInputModule) Tell(__this->m_CurrentInputModule, ids::kSlot_PalvoEngine_UI_InputModuleBase_Process);
}

void PalvoEngine_UI_EventSystem_ChangeEventModule(PalvoEngine_UI_EventSystem* __this, PalvoEngine_UI_InputModuleBase* module_, const KovraMethodInfo*)
{
    // Changing to the module that is already current would send it a pointless deactivate and
    // activate.
    if (NullCheck(__this)->m_CurrentInputModule == module_) return;
    // The old module is shut down before the new one starts, and the field changes last. During
    // both calls currentInputModule still gives the old module. Passing null only deactivates.
    if (__this->m_CurrentInputModule) Tell(__this->m_CurrentInputModule, ids::kSlot_PalvoEngine_UI_InputModuleBase_DeactivateModule);
    if (module_) Tell(module_, ids::kSlot_PalvoEngine_UI_InputModuleBase_ActivateModule);
    __this->m_CurrentInputModule = module_;
}

System_String* PalvoEngine_UI_EventSystem_ToString(PalvoEngine_UI_EventSystem* __this, const KovraMethodInfo*)
{
    // The selection goes through IsLive, so an object that is gone is shown with the UINone
    // literal.
    PalvoEngine_GameObject* selected = NullCheck(__this)->m_CurrentSelected;
    System_String* text = Concat(Text(ids::kLiteral_UISelectedLabel), IsLive(selected) ? TextOf(As<System_Object>(selected)) : Text(ids::kLiteral_UINone));
    text = Concat(text, Text(ids::kLiteral_UITwoLines));
    // The module's text comes through its virtual ToString, so a derived module can add its own
    // state.
    System_String* module = __this->m_CurrentInputModule ? TextOf(As<System_Object>(__this->m_CurrentInputModule)) : Text(ids::kLiteral_UINoModule);
    return Concat(text, module);
}
