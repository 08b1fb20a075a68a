// Hand-written translated code of the toggle and its group: a group keeps at most one member on and,
// unless it allows switching off, at least one.
#include "Managed/PalvoEngine.UI/Controls/ControlsCode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;
using namespace palvo_controls;
namespace ids = kovra::ids;

namespace
{
using ObjectList = System_Collections_Generic_List_1_System_Object;
using Toggle = PalvoEngine_UI_Toggle;
using Group = PalvoEngine_UI_ToggleGroup;

// The typed list is viewed as a list of objects, so one set of list methods serves it; this is
// also where a null group is caught.
ObjectList* Members(Group* g)
{
    return reinterpret_cast<ObjectList*>(NullCheck(g)->m_Toggles);
}

System_String* Concat(System_String* a, System_String* b)
{
    return System_String_Concat_String_String(a, b, MethodOf(ids::kMethod_System_String_Concat_String_String));
}

// A null or destroyed object gets a fixed text, so that building an error message does not itself
// fail on the name.
System_String* NameOf(KovraObject* o)
{
    if (!IsLive(o)) return Text(ids::kLiteral_UIToggleNone);
    return PalvoEngine_Object_get_name(reinterpret_cast<PalvoEngine_Object*>(o), nullptr);
}

void PlayEffect(Toggle* t, bool instant)
{
    PalvoEngine_UI_Toggle_PlayEffect(t, instant, nullptr);
}
}

// ---- ToggleGroup ---------------------------------------------------------------------------------
void PalvoEngine_UI_ToggleGroup__ctor(Group* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_UI_UIComponent__ctor));
    // The object carries the toggle list's type, while its constructor is the one shared by lists
    // of references.
    auto* list = As<ObjectList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_Toggle));
    System_Collections_Generic_List_1_System_Object__ctor(list, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    __this->m_Toggles = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_UI_Toggle*>(list);
}

bool PalvoEngine_UI_ToggleGroup_get_allowSwitchOff(Group* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_AllowSwitchOff; }
// Only stores the flag. Members that are all off stay off when switching off is forbidden again.
void PalvoEngine_UI_ToggleGroup_set_allowSwitchOff(Group* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_AllowSwitchOff = value; }

void PalvoEngine_UI_ToggleGroup_ValidateToggleIsInGroup(Group* __this, Toggle* toggle, const KovraMethodInfo*)
{
    // A null toggle is refused just like a stranger, without searching the list.
    if (toggle && System_Collections_Generic_List_1_System_Object_Contains(Members(__this), As<System_Object>(toggle), nullptr)) return;
    System_String* message = Concat(Concat(Concat(Text(ids::kLiteral_UIToggleStranger), NameOf(toggle)), Text(ids::kLiteral_UIToggleStrangerMid)), NameOf(__this));
    auto* e = As<System_ArgumentException>(NewObject(ids::kType_System_ArgumentException));
    System_ArgumentException__ctor_String_String(e, message, nullptr, MethodOf(ids::kMethod_System_ArgumentException__ctor_String_String));
    // Raising ends the call, so NotifyToggleOn does not touch any member for a toggle outside the
    // group.
    Raise(e);
}

// Switches off every member but the given one. That toggle must already be marked on: each
// set_isOn(false) comes back through Set_Boolean_Boolean, which would turn the member on again if
// it found nobody on and switching off forbidden.
void PalvoEngine_UI_ToggleGroup_NotifyToggleOn(Group* __this, Toggle* toggle, const KovraMethodInfo*)
{
    PalvoEngine_UI_ToggleGroup_ValidateToggleIsInGroup(__this, toggle, nullptr);
    ObjectList* members = Members(__this);
    // The count is read at every step because switching a member off sends its event, and a
    // listener may change the group.
    for (int32_t i = 0; i < System_Collections_Generic_List_1_System_Object_get_Count(members, nullptr); ++i)
    {
        auto* other = reinterpret_cast<Toggle*>(System_Collections_Generic_List_1_System_Object_get_Item(members, i, nullptr));
        if (other == toggle) continue;
        PalvoEngine_UI_Toggle_set_isOn(other, false, nullptr);
    }
}

void PalvoEngine_UI_ToggleGroup_UnregisterToggle(Group* __this, Toggle* toggle, const KovraMethodInfo*)
{
    ObjectList* members = Members(__this);
    // A toggle that is not a member is no error, so leaving twice is harmless.
    if (System_Collections_Generic_List_1_System_Object_Contains(members, As<System_Object>(toggle), nullptr))
        System_Collections_Generic_List_1_System_Object_Remove(members, As<System_Object>(toggle), nullptr);
}

void PalvoEngine_UI_ToggleGroup_RegisterToggle(Group* __this, Toggle* toggle, const KovraMethodInfo*)
{
    ObjectList* members = Members(__this);
    // Keeps each toggle in the list once, however often it registers.
    if (!System_Collections_Generic_List_1_System_Object_Contains(members, As<System_Object>(toggle), nullptr))
        System_Collections_Generic_List_1_System_Object_Add(members, As<System_Object>(toggle), nullptr);
}

bool PalvoEngine_UI_ToggleGroup_AnyTogglesOn(Group* __this, const KovraMethodInfo*)
{
    ObjectList* members = Members(__this);
    for (int32_t i = 0; i < System_Collections_Generic_List_1_System_Object_get_Count(members, nullptr); ++i)
        if (PalvoEngine_UI_Toggle_get_isOn(reinterpret_cast<Toggle*>(System_Collections_Generic_List_1_System_Object_get_Item(members, i, nullptr)), nullptr)) return true;
    return false;
}

// Active here means switched on. The list is new on each call, so a caller can change it without
// altering the group.
System_Collections_Generic_List_1_PalvoEngine_UI_Toggle* PalvoEngine_UI_ToggleGroup_ActiveToggles(Group* __this, const KovraMethodInfo*)
{
    auto* result = As<ObjectList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_Toggle));
    System_Collections_Generic_List_1_System_Object__ctor(result, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    ObjectList* members = Members(__this);
    for (int32_t i = 0; i < System_Collections_Generic_List_1_System_Object_get_Count(members, nullptr); ++i)
    {
        auto* t = System_Collections_Generic_List_1_System_Object_get_Item(members, i, nullptr);
        if (PalvoEngine_UI_Toggle_get_isOn(reinterpret_cast<Toggle*>(t), nullptr)) System_Collections_Generic_List_1_System_Object_Add(result, t, nullptr);
    }
    return reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_UI_Toggle*>(result);
}

void PalvoEngine_UI_ToggleGroup_SetAllTogglesOff(Group* __this, const KovraMethodInfo*)
{
    const bool old = NullCheck(__this)->m_AllowSwitchOff;
    // With switching off forbidden, the last member to go off would be turned straight back on, so
    // the flag is raised for the duration of the loop and the caller's setting is put back
    // afterwards.
    __this->m_AllowSwitchOff = true;
    ObjectList* members = Members(__this);
    for (int32_t i = 0; i < System_Collections_Generic_List_1_System_Object_get_Count(members, nullptr); ++i)
        PalvoEngine_UI_Toggle_set_isOn(reinterpret_cast<Toggle*>(System_Collections_Generic_List_1_System_Object_get_Item(members, i, nullptr)), false, nullptr);
    __this->m_AllowSwitchOff = old;
}

// ---- Toggle --------------------------------------------------------------------------------------
void PalvoEngine_UI_Toggle_ToggleEvent__ctor(PalvoEngine_UI_Toggle_ToggleEvent* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_SerializedEvent_1_System_Boolean__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Boolean__ctor));
}

void PalvoEngine_UI_Toggle__ctor(Toggle* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Selectable__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_UI_Selectable__ctor));
    // Anything but 0 makes a change fade instead of jumping; see the test in Set_Boolean_Boolean.
    __this->toggleTransition = 1;
    auto* e = As<PalvoEngine_UI_Toggle_ToggleEvent>(NewObject(ids::kType_PalvoEngine_UI_Toggle_ToggleEvent));
    PalvoEngine_UI_Toggle_ToggleEvent__ctor(e, nullptr);
    __this->onValueChanged = e;
}

Group* PalvoEngine_UI_Toggle_get_group(Toggle* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Group; }
void PalvoEngine_UI_Toggle_set_group(Toggle* __this, Group* value, const KovraMethodInfo*)
{
    // True stores the new group. If the toggle is on and active, the members of that group are
    // switched off in the same call.
    PalvoEngine_UI_Toggle_SetToggleGroup(__this, value, true, nullptr);
    PlayEffect(__this, true);
}

void PalvoEngine_UI_Toggle_OnEnable(Toggle* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Selectable_OnEnable(__this, nullptr);
    // Joins the group already stored in the field. Passing that same group means it does not count
    // as a change, so the other members are not notified.
    PalvoEngine_UI_Toggle_SetToggleGroup(__this, __this->m_Group, false, nullptr);
    PlayEffect(__this, true);
}

void PalvoEngine_UI_Toggle_OnDisable(Toggle* __this, const KovraMethodInfo*)
{
    // Null with false takes the toggle out of the list but keeps m_Group, which is how OnEnable
    // knows what to rejoin. SetToggleGroup would register it again if the toggle still counted as
    // active here.
    PalvoEngine_UI_Toggle_SetToggleGroup(__this, nullptr, false, nullptr);
    PalvoEngine_UI_Selectable_OnDisable(__this, nullptr);
}

// Animation writes m_IsOn directly, so the earlier state is read from the graphic: a visible one
// means the toggle was on.
void PalvoEngine_UI_Toggle_OnDidApplyAnimationProperties(Toggle* __this, const KovraMethodInfo*)
{
    if (IsLive(NullCheck(__this)->graphic))
    {
        PalvoEngine_CanvasRenderer* renderer = PalvoEngine_UI_Graphic_get_canvasRenderer(__this->graphic, nullptr);
        const bool shown = !Approximately(PalvoEngine_CanvasRenderer_GetColor(renderer, nullptr).a, 0.0f);
        if (__this->m_IsOn != shown)
        {
            // The old state is put back so that the setter sees a real change. If animation set
            // the field to true while the graphic is transparent, shown is false, the field
            // returns to false, and setting !shown applies true with the group rule, the fade and
            // the event.
            __this->m_IsOn = shown;
            PalvoEngine_UI_Toggle_Set_Boolean_Boolean(__this, !shown, true, nullptr);
        }
    }
    PalvoEngine_UI_Selectable_OnDidApplyAnimationProperties(__this, nullptr);
}

void PalvoEngine_UI_Toggle_SetToggleGroup(Toggle* __this, Group* newGroup, bool setMemberValue, const KovraMethodInfo*)
{
    // Remembered before the field is overwritten, for the comparison at the end.
    Group* old = NullCheck(__this)->m_Group;
    // A destroyed group counts as none.
    if (IsLive(__this->m_Group)) PalvoEngine_UI_ToggleGroup_UnregisterToggle(__this->m_Group, __this, nullptr);
    if (setMemberValue) __this->m_Group = newGroup;
    // Registering has to come before notifying, because NotifyToggleOn raises an exception for a
    // toggle that is not in the list.
    if (IsLive(__this->m_Group) && Active(__this)) PalvoEngine_UI_ToggleGroup_RegisterToggle(__this->m_Group, __this, nullptr);
    // Runs only when a toggle that is on moves to a different group; entering a group in that
    // state switches the others off.
    if (IsLive(newGroup) && newGroup != old && __this->m_IsOn && Active(__this)) PalvoEngine_UI_ToggleGroup_NotifyToggleOn(__this->m_Group, __this, nullptr);
}

bool PalvoEngine_UI_Toggle_get_isOn(Toggle* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_IsOn; }
void PalvoEngine_UI_Toggle_set_isOn(Toggle* __this, bool value, const KovraMethodInfo*) { PalvoEngine_UI_Toggle_Set_Boolean(__this, value, nullptr); }
void PalvoEngine_UI_Toggle_Set_Boolean(Toggle* __this, bool value, const KovraMethodInfo*) { PalvoEngine_UI_Toggle_Set_Boolean_Boolean(__this, value, true, nullptr); }

// The single path for state changes: the field, then the group rule, then the fade, then the
// event.
void PalvoEngine_UI_Toggle_Set_Boolean_Boolean(Toggle* __this, bool value, bool sendCallback, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_IsOn == value) return;
    // Written before the group is asked, because AnyTogglesOn counts this toggle as well.
    __this->m_IsOn = value;
    if (IsLive(__this->m_Group) && Active(__this))
    {
        // Two cases end up on: the toggle was switched on, or it was the last one on and the group
        // forbids that. For a lone toggle A that is clicked, the field goes false, AnyTogglesOn
        // finds nobody, and A is set on again.
        if (__this->m_IsOn || (!PalvoEngine_UI_ToggleGroup_AnyTogglesOn(__this->m_Group, nullptr) && !__this->m_Group->m_AllowSwitchOff))
        {
            __this->m_IsOn = true;
            PalvoEngine_UI_ToggleGroup_NotifyToggleOn(__this->m_Group, __this, nullptr);
        }
    }
    PlayEffect(__this, __this->toggleTransition == 0);
    // The event carries m_IsOn rather than the requested value, as the group may have turned the
    // toggle back on.
    if (sendCallback)
        PalvoEngine_Events_SerializedEvent_1_System_Boolean_Invoke(NullCheck(__this->onValueChanged), __this->m_IsOn,
                                                                   MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Boolean_Invoke));
}

void PalvoEngine_UI_Toggle_PlayEffect(Toggle* __this, bool instant, const KovraMethodInfo*)
{
    if (!IsLive(NullCheck(__this)->graphic)) return;
    // The graphic fades to alpha 1 or 0 over 0.1, or at once when instant; the later state check
    // in OnDidApplyAnimationProperties relies on this alpha.
    Virtual<void>(__this->graphic, ids::kSlot_PalvoEngine_UI_Graphic_CrossFadeAlpha, __this->m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void PalvoEngine_UI_Toggle_Start(Toggle* __this, const KovraMethodInfo*) { PlayEffect(__this, true); }

void PalvoEngine_UI_Toggle_InternalToggle(Toggle* __this, const KovraMethodInfo*)
{
    if (!Active(__this) || !Interactable(__this)) return;
    // Going through the setter applies the group rule and sends the event for clicks and submits
    // alike.
    PalvoEngine_UI_Toggle_set_isOn(__this, !__this->m_IsOn, nullptr);
}

void PalvoEngine_UI_Toggle_OnPointerClick(Toggle* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    if (NullCheck(eventData)->button != 0) return;
    PalvoEngine_UI_Toggle_InternalToggle(__this, nullptr);
}

// The event argument is not looked at, so it may be null, unlike in OnPointerClick.
void PalvoEngine_UI_Toggle_OnSubmit(Toggle* __this, PalvoEngine_UI_EventInfo*, const KovraMethodInfo*) { PalvoEngine_UI_Toggle_InternalToggle(__this, nullptr); }
