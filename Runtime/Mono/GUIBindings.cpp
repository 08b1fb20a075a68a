// The GUI module's side of the script host: its behaviours (MonoBehaviour::DoGUI and the fields
// the pass reads), the managed GUI entry points it calls by name through a cache of methods, and
// the internal calls of Event, GUIUtility and GUI.changed.
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "KovraSet/Layouts.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Utilities/CopyBuffer.h"

namespace
{
struct GUIScriptingCache
{
    const ScriptingMethod* makeMasterEventCurrent = nullptr;
    const ScriptingMethod* callWindowDelegate = nullptr;
    ScriptingClass* guiSkin = nullptr;
    ScriptingClass* guiStyle = nullptr;
    const ScriptingMethod* getGUITargetAttrValue = nullptr;
    const ScriptingMethod* endGUIFromException = nullptr;
    const ScriptingMethod* beginGUI = nullptr;
    const ScriptingMethod* endGUI = nullptr;
    ScriptingClass* sliderState = nullptr;
};

GUIScriptingCache* s_Cache;
constexpr const char* kAssembly = "PalvoEngine.dll";
constexpr const char* kNamespace = "PalvoEngine";

void FillGUIScriptingCache()
{
    if (s_Cache == nullptr)
        s_Cache = PalvoNewObject<GUIScriptingCache>(kMemScriptManager, 16, __FILE__, __LINE__);
    GUIScriptingCache& c = *s_Cache;
    c.makeMasterEventCurrent = RequireScriptingMethod(kAssembly, kNamespace, "Event", "Internal_MakeMasterEventCurrent");
    c.callWindowDelegate = RequireScriptingMethod(kAssembly, kNamespace, "GUI", "CallWindowDelegate");
    c.guiSkin = RequireScriptingClass(kAssembly, kNamespace, "GUISkin");
    c.guiStyle = RequireScriptingClass(kAssembly, kNamespace, "GUIStyle");
    c.getGUITargetAttrValue = RequireScriptingMethod(kAssembly, kNamespace, "GUITargetAttribute", "GetGUITargetAttrValue");
    c.endGUIFromException = RequireScriptingMethod(kAssembly, kNamespace, "GUIUtility", "EndGUIFromException");
    c.beginGUI = RequireScriptingMethod(kAssembly, kNamespace, "GUIUtility", "BeginGUI");
    c.endGUI = RequireScriptingMethod(kAssembly, kNamespace, "GUIUtility", "EndGUI");
    c.sliderState = RequireScriptingClass(kAssembly, kNamespace, "SliderState");
}

void ClearGUIScriptingCache()
{
    PalvoDeleteObject(s_Cache, kMemScriptManager);
    s_Cache = nullptr;
}

const GUIScriptingCache& Cache()
{
    if (s_Cache != nullptr)
        return *s_Cache;
    FillGUIScriptingCache();
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        RegisterScriptingCacheCallbacks(&FillGUIScriptingCache, &ClearGUIScriptingCache);
    }
    return *s_Cache;
}

MonoBehaviour& Owner(BehaviourListNode& node)
{
    return *static_cast<MonoBehaviour*>(node.owner);
}

bool DoGUIHook(BehaviourListNode& node, bool useLayout, int skinMode, int displayIndex)
{
    return Owner(node).DoGUI(useLayout, skinMode, displayIndex);
}

BehaviourGUIState* GetBehaviourGUIStateHook(BehaviourListNode& node)
{
    return Owner(node).GetBehaviourGUIState();
}

int32_t GetDisplayMaskHook(BehaviourListNode& node)
{
    return Owner(node).GetGUIDisplayMask();
}

bool GetUseGUILayoutHook(BehaviourListNode& node)
{
    return Owner(node).GetUseGUILayout();
}

void InvokeWithInts(const ScriptingMethod* method, const int32_t* values, int count)
{
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    for (int i = 0; i < count; ++i)
        invocation.arguments.AddInt(values[i]);
    invocation.Invoke();
}

void MakeMasterEventCurrentHook(int displayIndex)
{
    const int32_t values[] = {displayIndex};
    InvokeWithInts(Cache().makeMasterEventCurrent, values, 1);
}

void BeginGUIHook(int skinMode, int32_t instanceID, int useLayout)
{
    const int32_t values[] = {skinMode, instanceID, useLayout};
    InvokeWithInts(Cache().beginGUI, values, 3);
}

void EndGUIHook(int layoutKind)
{
    const int32_t values[] = {layoutKind};
    InvokeWithInts(Cache().endGUI, values, 1);
}

// The context is the behaviour's managed object when the caller has it at hand.
ScriptingObject* InvokeOnGUIHook(int32_t instanceID, const ScriptingMethod* method, void* context)
{
    ScriptingObject* target = static_cast<ScriptingObject*>(context);
    if (target == nullptr)
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(Object::IDToPointer(instanceID));
        target = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    }
    if (target == nullptr || method == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.object = target;
    invocation.logInstanceID = instanceID;
    invocation.logException = false;
    invocation.Invoke();
    return invocation.exception;
}

bool EndGUIFromExceptionHook(ScriptingObject* exception)
{
    // Looked up at the moment it is needed, as the pass does.
    const ScriptingMethod* method = FindScriptingMethod(kAssembly, kNamespace, "GUIUtility", "EndGUIFromException");
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(exception);
    return invocation.InvokeReturningBool();
}

void LogExceptionHook(ScriptingObject* exception, int32_t instanceID)
{
    LogManagedException(exception, instanceID, "");
}

void SetMouseMovedHook()
{
    const ScriptingMethod* method = GetCommonScriptingClasses().Method("SendMouseEvents", "SetMouseMoved");
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}

bool GetGUITargetAttrValueHook(ScriptingClass* scriptClass, int32_t& value)
{
    const ScriptingMethod* method = Cache().getGUITargetAttrValue;
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(ScriptingClassGetTypeObject(scriptClass));
    invocation.arguments.AddString("OnGUI");
    invocation.logException = false;
    KovraObject* exception = nullptr;
    value = invocation.InvokeReturningInt(&exception);
    return exception == nullptr;
}

ScriptingClass* GetGUIStyleClassHook()
{
    return Cache().guiStyle;
}

const IMGUIScriptingHooks kGUIHooks = {
    &DoGUIHook,
    &GetBehaviourGUIStateHook,
    &GetDisplayMaskHook,
    &GetUseGUILayoutHook,
    &MakeMasterEventCurrentHook,
    &BeginGUIHook,
    &EndGUIHook,
    &InvokeOnGUIHook,
    &EndGUIFromExceptionHook,
    &LogExceptionHook,
    &SetMouseMovedHook,
    &GetGUITargetAttrValueHook,
    &GetGUIStyleClassHook,
};

// ---- Event ---------------------------------------------------------------------------------------
GUIEventData* NativeEvent(PalvoEngine_Event* self)
{
    if (self == nullptr || self->m_Ptr == 0)
        ScriptingRaiseNullReference("GetRef");
    return reinterpret_cast<GUIEventData*>(self->m_Ptr);
}

// Events of a display outside 0-7 are judged by display 0.
GUIDisplayState* StateForDisplay(int32_t displayIndex)
{
    GUIDisplayState* state = GetGUIDisplayState(displayIndex);
    return state != nullptr ? state : GetGUIDisplayState(0);
}

// The records managed events own: finalisers may run on the collector's thread, and those left
// when the runtime stops are freed then.
std::mutex s_HeldEventsLock;
std::unordered_set<GUIEventData*> s_HeldEvents;

// A display still pointing at the record gets an empty one of its own.
void FreeEventRecord(GUIEventData* event)
{
    for (int d = 0; d < kGUIDisplayCount; ++d)
        if (GUIDisplayState* state = GetGUIDisplayState(d); state != nullptr && state->currentEvent == event)
            state->SetCurrentEvent(new GUIEventData(d), true);
    delete event;
}

void Event_Init(PalvoEngine_Event* self, int32_t displayIndex)
{
    if (self == nullptr)
        ScriptingRaiseNullReference("GetRef");
    auto* event = new GUIEventData(displayIndex);
    {
        std::lock_guard<std::mutex> lock(s_HeldEventsLock);
        s_HeldEvents.insert(event);
    }
    self->m_Ptr = reinterpret_cast<intptr_t>(event);
}

void Event_Cleanup(PalvoEngine_Event* self)
{
    if (self == nullptr || self->m_Ptr == 0)
        return;
    GUIEventData* event = reinterpret_cast<GUIEventData*>(self->m_Ptr);
    self->m_Ptr = 0;
    {
        std::lock_guard<std::mutex> lock(s_HeldEventsLock);
        if (s_HeldEvents.erase(event) == 0)
            return;
    }
    FreeEventRecord(event);
}

int32_t Event_GetRawType(PalvoEngine_Event* self)
{
    return NativeEvent(self)->type;
}

int32_t Event_GetType(PalvoEngine_Event* self)
{
    GUIEventData* event = NativeEvent(self);
    GUIDisplayState* state = StateForDisplay(event->displayIndex);
    return state != nullptr ? GetFilteredEventType(*state, *event) : event->type;
}

void Event_GetMousePosition(PalvoEngine_Event* self, PalvoEngine_Vector2* out)
{
    GUIEventData* event = NativeEvent(self);
    out->x = event->mousePositionX;
    out->y = event->mousePositionY;
}

int32_t Event_GetModifiers(PalvoEngine_Event* self)
{
    return NativeEvent(self)->modifiers;
}

char16_t Event_GetCharacter(PalvoEngine_Event* self)
{
    return static_cast<char16_t>(NativeEvent(self)->character);
}

System_String* Event_GetCommandName(PalvoEngine_Event* self)
{
    const char* name = NativeEvent(self)->GetCommandName();
    return reinterpret_cast<System_String*>(ScriptingStringNew(name != nullptr ? name : ""));
}

int32_t Event_GetKeyCode(PalvoEngine_Event* self)
{
    return NativeEvent(self)->keyCode;
}

void Event_SetNativeEvent(PalvoEngine_Event* self, intptr_t pointer)
{
    (void)self;
    if (pointer == 0)
        return;
    GUIEventData* event = reinterpret_cast<GUIEventData*>(pointer);
    if (GUIDisplayState* state = StateForDisplay(event->displayIndex))
        state->SetCurrentEvent(event, false);
}

void Event_SetDisplayIndex(PalvoEngine_Event* self, int32_t displayIndex)
{
    NativeEvent(self)->displayIndex = displayIndex;
}

int32_t Event_PopEvent(PalvoEngine_Event* outEvent)
{
    GUIEventData* event = NativeEvent(outEvent);
    GUIEventManager* manager = GetGUIEventManagerInstance();
    return manager != nullptr && manager->GetNextEvent(*event) ? 1 : 0;
}

// ---- GUIUtility and GUI --------------------------------------------------------------------------
GUIDisplayState* Current()
{
    return IsIMGUIStarted() ? &GetCurrentGUIDisplayState() : nullptr;
}

int32_t GUIUtility_GetGUIDepth()
{
    GUIDisplayState* state = Current();
    return state != nullptr ? state->nestingDepth : 0;
}

PalvoEngine_GUISkin* GUIUtility_GetDefaultSkin(int32_t)
{
    return nullptr;
}

void GUIUtility_ExitGUI()
{
}

float GUIUtility_GetPixelsPerPoint()
{
    GUIDisplayState* state = Current();
    return state != nullptr ? state->pixelsPerPoint : 1.0f;
}

int32_t GUIUtility_GetHotControl()
{
    return IsIMGUIStarted() ? GetGUISharedControlState().hotControl : 0;
}

int32_t GUIUtility_GetKeyboardControl()
{
    GUIDisplayState* state = Current();
    return state != nullptr ? state->keyboardControl : 0;
}

System_String* GUIUtility_GetSystemCopyBuffer()
{
    return reinterpret_cast<System_String*>(ScriptingStringNew(GetCopyBuffer().c_str()));
}

void GUIUtility_SetSystemCopyBuffer(System_String* text)
{
    SetCopyBuffer(ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(text)));
}

void GUI_SetChanged(int32_t changed)
{
    if (GUIDisplayState* state = Current())
        state->changed = changed != 0 ? 1 : 0;
}
}  // namespace

void ReleaseGUIEventsHeldByScripts()
{
    std::unordered_set<GUIEventData*> held;
    {
        std::lock_guard<std::mutex> lock(s_HeldEventsLock);
        held.swap(s_HeldEvents);
    }
    for (GUIEventData* event : held)
        FreeEventRecord(event);
}

void RegisterGUIBindings()
{
    SetIMGUIScriptingHooks(&kGUIHooks);
    ScriptingAddInternalCall("PalvoEngine.Event::Init", PalvoEngine_Event_Init, &Event_Init);
    ScriptingAddInternalCall("PalvoEngine.Event::Cleanup", PalvoEngine_Event_Cleanup, &Event_Cleanup);
    ScriptingAddInternalCall("PalvoEngine.Event::get_rawType", PalvoEngine_Event_get_rawType, &Event_GetRawType);
    ScriptingAddInternalCall("PalvoEngine.Event::get_type", PalvoEngine_Event_get_type, &Event_GetType);
    ScriptingAddInternalCall("PalvoEngine.Event::Internal_GetMousePosition", PalvoEngine_Event_Internal_GetMousePosition,
                             &Event_GetMousePosition);
    ScriptingAddInternalCall("PalvoEngine.Event::get_modifiers", PalvoEngine_Event_get_modifiers, &Event_GetModifiers);
    ScriptingAddInternalCall("PalvoEngine.Event::get_character", PalvoEngine_Event_get_character, &Event_GetCharacter);
    ScriptingAddInternalCall("PalvoEngine.Event::get_commandName", PalvoEngine_Event_get_commandName, &Event_GetCommandName);
    ScriptingAddInternalCall("PalvoEngine.Event::get_keyCode", PalvoEngine_Event_get_keyCode, &Event_GetKeyCode);
    ScriptingAddInternalCall("PalvoEngine.Event::Internal_SetNativeEvent", PalvoEngine_Event_Internal_SetNativeEvent, &Event_SetNativeEvent);
    ScriptingAddInternalCall("PalvoEngine.Event::set_displayIndex", PalvoEngine_Event_set_displayIndex, &Event_SetDisplayIndex);
    ScriptingAddInternalCall("PalvoEngine.Event::PopEvent", PalvoEngine_Event_PopEvent, &Event_PopEvent);
    ScriptingAddInternalCall("PalvoEngine.GUIUtility::Internal_GetGUIDepth", PalvoEngine_GUIUtility_Internal_GetGUIDepth, &GUIUtility_GetGUIDepth);
    ScriptingAddInternalCall("PalvoEngine.GUIUtility::Internal_GetDefaultSkin", PalvoEngine_GUIUtility_Internal_GetDefaultSkin,
                             &GUIUtility_GetDefaultSkin);
    ScriptingAddInternalCall("PalvoEngine.GUIUtility::Internal_ExitGUI", PalvoEngine_GUIUtility_Internal_ExitGUI, &GUIUtility_ExitGUI);
    ScriptingAddInternalCall("PalvoEngine.GUIUtility::Internal_GetPixelsPerPoint", PalvoEngine_GUIUtility_Internal_GetPixelsPerPoint,
                             &GUIUtility_GetPixelsPerPoint);
    ScriptingAddInternalCall("PalvoEngine.GUIUtility::Internal_GetHotControl", PalvoEngine_GUIUtility_Internal_GetHotControl, &GUIUtility_GetHotControl);
    ScriptingAddInternalCall("PalvoEngine.GUIUtility::get_keyboardControl", PalvoEngine_GUIUtility_get_keyboardControl, &GUIUtility_GetKeyboardControl);
    ScriptingAddInternalCall("PalvoEngine.GUIUtility::get_systemCopyBuffer", PalvoEngine_GUIUtility_get_systemCopyBuffer, &GUIUtility_GetSystemCopyBuffer);
    ScriptingAddInternalCall("PalvoEngine.GUIUtility::set_systemCopyBuffer", PalvoEngine_GUIUtility_set_systemCopyBuffer,
                             &GUIUtility_SetSystemCopyBuffer);
    ScriptingAddInternalCall("PalvoEngine.GUI::set_changed", PalvoEngine_GUI_set_changed, &GUI_SetChanged);
}
