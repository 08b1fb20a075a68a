// Hand-written translated code of the event trigger.
#include "Managed/PalvoEngine.UI/EventSystem/EventCode.h"

using namespace kovra::vm::translated;
namespace ids = kovra::ids;

using Trigger = PalvoEngine_UI_EventTrigger;
using Entries = System_Collections_Generic_List_1_PalvoEngine_UI_EventTriggerEntry;
using ObjectList = System_Collections_Generic_List_1_System_Object;

void PalvoEngine_UI_TriggerEvent__ctor(PalvoEngine_UI_TriggerEvent* __this, const KovraMethodInfo*)
{
    // The base is the generic event with System_Object as its argument type, so the constructor
    // has to get that closed method's MethodInfo and a cast of this to the same closed type.
    PalvoEngine_Events_SerializedEvent_1_System_Object__ctor(reinterpret_cast<PalvoEngine_Events_SerializedEvent_1_System_Object*>(__this),
                                                             MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Object__ctor));
}

// A new entry can be used at once: it answers event id 4, the number OnPointerClick passes to
// Execute, and owns an empty callback, so listeners can be added without a null test.
void PalvoEngine_UI_EventTriggerEntry__ctor(PalvoEngine_UI_EventTriggerEntry* __this, const KovraMethodInfo*)
{
    NullCheck(__this)->eventID = 4;
    auto* callback = As<PalvoEngine_UI_TriggerEvent>(NewObject(ids::kType_PalvoEngine_UI_TriggerEvent));
    PalvoEngine_UI_TriggerEvent__ctor(callback, nullptr);
    __this->callback = callback;
}

void PalvoEngine_UI_EventTrigger__ctor(Trigger* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, nullptr);
}

// Reading the property may write the field: the first read on a trigger without a list creates an
// empty one and keeps it. Callers therefore get a list they can add to, and what they add is seen
// by the next Execute.
Entries* PalvoEngine_UI_EventTrigger_get_triggers(Trigger* __this, const KovraMethodInfo*)
{
    if (!NullCheck(__this)->m_Delegates)
    {
        // The object is allocated as a list of entries, so its runtime type is right, but it is
        // constructed through the body written for lists of System_Object; hence the two casts.
        auto* list = As<ObjectList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_EventTriggerEntry));
        System_Collections_Generic_List_1_System_Object__ctor(list, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
        __this->m_Delegates = reinterpret_cast<Entries*>(list);
    }
    return __this->m_Delegates;
}

// The list is stored by reference, so later changes to it by the caller take effect here. Storing
// null amounts to a reset, since the next read makes a fresh empty list.
void PalvoEngine_UI_EventTrigger_set_triggers(Trigger* __this, Entries* value, const KovraMethodInfo*) { NullCheck(__this)->m_Delegates = value; }

// The count is read once: entries added by a callback wait for the next event, and a visit past a
// shortened list raises, which the dispatcher logs.
void PalvoEngine_UI_EventTrigger_Execute(Trigger* __this, int32_t id, PalvoEngine_UI_EventInfo* eventData, const KovraMethodInfo*)
{
    // Going through the getter means a trigger that was never configured yields an empty list, and
    // the loop below simply does not run.
    auto* entries = reinterpret_cast<ObjectList*>(PalvoEngine_UI_EventTrigger_get_triggers(__this, nullptr));
    const int32_t count = entries->_size;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* entry = reinterpret_cast<PalvoEngine_UI_EventTriggerEntry*>(System_Collections_Generic_List_1_System_Object_get_Item(entries, i, nullptr));
        // Several entries may hold the same id, and they are invoked in list order. An entry
        // without a callback is passed over, while a null entry raises.
        if (NullCheck(entry)->eventID != id || !entry->callback) continue;
        PalvoEngine_Events_SerializedEvent_1_System_Object_Invoke(reinterpret_cast<PalvoEngine_Events_SerializedEvent_1_System_Object*>(entry->callback), As<System_Object>(eventData),
                                                                  MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Object_Invoke));
    }
}

// Kind is the number that Execute compares with an entry's eventID, so it has to agree with the
// ids held by the entries. For example, OnDrop passes 6, and just the entries whose eventID is 6
// are invoked. Renumbering a line would send its event to other entries.
#define PALVO_TRIGGER(Name, Payload, Kind)                                                                         \
    void PalvoEngine_UI_EventTrigger_##Name(Trigger* __this, Payload* eventData, const KovraMethodInfo*)            \
    {                                                                                                              \
        PalvoEngine_UI_EventTrigger_Execute(__this, Kind, reinterpret_cast<PalvoEngine_UI_EventInfo*>(eventData), nullptr); \
    }
PALVO_TRIGGER(OnPointerEnter, PalvoEngine_UI_PointerEventInfo, 0)
PALVO_TRIGGER(OnPointerExit, PalvoEngine_UI_PointerEventInfo, 1)
PALVO_TRIGGER(OnPointerDown, PalvoEngine_UI_PointerEventInfo, 2)
PALVO_TRIGGER(OnPointerUp, PalvoEngine_UI_PointerEventInfo, 3)
PALVO_TRIGGER(OnPointerClick, PalvoEngine_UI_PointerEventInfo, 4)
PALVO_TRIGGER(OnDrag, PalvoEngine_UI_PointerEventInfo, 5)
PALVO_TRIGGER(OnDrop, PalvoEngine_UI_PointerEventInfo, 6)
PALVO_TRIGGER(OnScroll, PalvoEngine_UI_PointerEventInfo, 7)
PALVO_TRIGGER(OnUpdateSelected, PalvoEngine_UI_EventInfo, 8)
PALVO_TRIGGER(OnSelect, PalvoEngine_UI_EventInfo, 9)
PALVO_TRIGGER(OnDeselect, PalvoEngine_UI_EventInfo, 10)
PALVO_TRIGGER(OnMove, PalvoEngine_UI_AxisEventInfo, 11)
PALVO_TRIGGER(OnInitializePotentialDrag, PalvoEngine_UI_PointerEventInfo, 12)
PALVO_TRIGGER(OnBeginDrag, PalvoEngine_UI_PointerEventInfo, 13)
PALVO_TRIGGER(OnEndDrag, PalvoEngine_UI_PointerEventInfo, 14)
PALVO_TRIGGER(OnSubmit, PalvoEngine_UI_EventInfo, 15)
PALVO_TRIGGER(OnCancel, PalvoEngine_UI_EventInfo, 16)
#undef PALVO_TRIGGER
