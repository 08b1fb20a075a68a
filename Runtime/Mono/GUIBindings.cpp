// The GUI module's side of the script host: its behaviours (MonoBehaviour::DoGUI and the fields
// the pass reads), the managed GUI entry points it calls by name through a cache of methods, and
// the internal calls of Event, GUIUtility, GUI.changed, GUIStyle, GUIStyleState and GUISettings.
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "KovraSet/Layouts.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Utilities/CopyBuffer.h"

namespace
{
// Connects the native GUI pass with the managed GUI classes in both directions. Going out, a table
// of function pointers lets the pass reach behaviours and invoke managed entry points, whose
// methods are looked up on first use and kept in a cache that is cleared and refilled through
// registered callbacks. Coming in, the internal calls turn a managed wrapper or a raw handle into
// its native record and then touch a field or run a GUI function on the current display's state.
// Event records made for scripts are also kept in a locked set, so each is freed once, either by
// its wrapper's cleanup or by the final release. RegisterGUIBindings installs both directions.
struct GUIScriptingCache
{
    // The hooks test a cached method pointer before using it, so an empty entry makes the call do
    // nothing or report failure instead of invoking through null.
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

// Null means not filled. Clearing puts it back to null, which sends the next Cache() call down the
// filling path again.
GUIScriptingCache* s_Cache;
// The internal call names registered at the end of the file spell the namespace out again as
// "PalvoEngine.", so a change here has to be made there too.
constexpr const char* kAssembly = "PalvoEngine.dll";
constexpr const char* kNamespace = "PalvoEngine";

// Also runs as a registered callback, when the block may already exist. It then overwrites the
// entries in place, so a reference obtained from Cache() keeps pointing at live storage.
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

// The block is released under the same memory label it was allocated with. Nulling the pointer
// matters as much as the release: Cache() judges by it alone whether the entries can be used.
void ClearGUIScriptingCache()
{
    PalvoDeleteObject(s_Cache, kMemScriptManager);
    s_Cache = nullptr;
}

// Kept out of line so that the inlined Cache() stays a test and a load in its many callers.
__attribute__((noinline)) const GUIScriptingCache& FillCacheOnFirstUse()
{
    FillGUIScriptingCache();
    // Outlives a clear, unlike the cache itself. First use fills and registers; after a clear, the
    // next use fills again but finds this true, so the callbacks are registered once only.
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        RegisterScriptingCacheCallbacks(&FillGUIScriptingCache, &ClearGUIScriptingCache);
    }
    return *s_Cache;
}

// Filled once; the pass asks it per behaviour.
inline const GUIScriptingCache& Cache()
{
    // The hint favours the filled case, which is the usual one after the first call.
    return __builtin_expect(s_Cache != nullptr, 1) ? *s_Cache : FillCacheOnFirstUse();
}

// The cast is unchecked: nodes handed to these hooks must belong to a MonoBehaviour, or the
// members called through the result would work on the wrong type.
MonoBehaviour& Owner(BehaviourListNode& node)
{
    return *static_cast<MonoBehaviour*>(node.owner);
}

// The pass holds plain function pointers, which cannot point at member functions. This and the
// next three hooks adapt a list node to a member call on its owner.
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

// The arguments are added one by one, not through a loop over an array: the pass makes these
// calls per behaviour.
void MakeMasterEventCurrentHook(int displayIndex)
{
    // With no such method the display's event is simply not announced to managed code; the pass
    // gets no signal of that.
    if (const ScriptingMethod* method = Cache().makeMasterEventCurrent)
    {
        ScriptingInvocation invocation(method);
        invocation.arguments.AddInt(displayIndex);
        invocation.Invoke();
    }
}

void BeginGUIHook(int skinMode, int32_t instanceID, int useLayout)
{
    // The arguments are positional, so their order has to follow the managed BeginGUI parameters:
    // skin mode, instance ID, layout flag. All three are ints, so a swap would compile unnoticed.
    if (const ScriptingMethod* method = Cache().beginGUI)
    {
        ScriptingInvocation invocation(method);
        invocation.arguments.AddInt(skinMode);
        invocation.arguments.AddInt(instanceID);
        invocation.arguments.AddInt(useLayout);
        invocation.Invoke();
    }
}

void EndGUIHook(int layoutKind)
{
    // The counterpart of BeginGUIHook. The int passed on is the kind of layout the pass ran, not a
    // display or a behaviour.
    if (const ScriptingMethod* method = Cache().endGUI)
    {
        ScriptingInvocation invocation(method);
        invocation.arguments.AddInt(layoutKind);
        invocation.Invoke();
    }
}

// The context is the behaviour's managed object when the caller has it at hand.
ScriptingObject* InvokeOnGUIHook(int32_t instanceID, const ScriptingMethod* method, void* context)
{
    ScriptingObject* target = static_cast<ScriptingObject*>(context);
    if (target == nullptr)
    {
        // The slow path. An ID that resolves to nothing, or to an object that is not a
        // MonoBehaviour, leaves the target null through the dynamic_cast, and the next test ends
        // the call.
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(Object::IDToPointer(instanceID));
        target = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    }
    // Null is also what a call without an exception returns, so the caller cannot tell from the
    // result whether the method ran.
    if (target == nullptr || method == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.object = target;
    invocation.logInstanceID = instanceID;
    // The exception goes back to the caller, who can offer it to EndGUIFromExceptionHook first and
    // report it through LogExceptionHook if it is a real error. Logging it here as well would
    // report it twice, or report one that only ends the GUI early.
    invocation.logException = false;
    invocation.Invoke();
    return invocation.exception;
}

bool EndGUIFromExceptionHook(ScriptingObject* exception)
{
    // Looked up at the moment it is needed, as the pass does.
    const ScriptingMethod* method = FindScriptingMethod(kAssembly, kNamespace, "GUIUtility", "EndGUIFromException");
    // False here reads the same as a managed answer of false: the exception was not one that
    // merely ends the GUI.
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(exception);
    return invocation.InvokeReturningBool();
}

// Gives the pass a way to report the exceptions that InvokeOnGUIHook and CallWindowDelegateHook
// return without logging, tied to the object whose ID is given.
void LogExceptionHook(ScriptingObject* exception, int32_t instanceID)
{
    LogManagedException(exception, instanceID, "");
}

void SetMouseMovedHook()
{
    // This method comes from the common scripting classes, not from the GUI cache, so clearing
    // that cache does not affect it.
    const ScriptingMethod* method = GetCommonScriptingClasses().Method("SendMouseEvents", "SetMouseMoved");
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}

// The result says whether value can be used. Without the method value is left untouched, and after
// an exception it has been written but means nothing, so callers must look at the return value
// first.
bool GetGUITargetAttrValueHook(ScriptingClass* scriptClass, int32_t& value)
{
    const ScriptingMethod* method = Cache().getGUITargetAttrValue;
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    // The managed side receives the type object of the script class together with a method name,
    // so the attribute is looked up per class and no instance is needed.
    invocation.arguments.AddObject(ScriptingClassGetTypeObject(scriptClass));
    invocation.arguments.AddString("OnGUI");
    // A throw is reported to the caller as false, so it is not logged as well.
    invocation.logException = false;
    KovraObject* exception = nullptr;
    value = invocation.InvokeReturningInt(&exception);
    return exception == nullptr;
}

// May fill the cache, since it goes through Cache() like the invoking hooks.
ScriptingClass* GetGUIStyleClassHook()
{
    return Cache().guiStyle;
}

// Pinning stops the collector from moving or reclaiming the object while the handle lives. The
// caller has to give the handle back through the free function in the same hook table, or the
// object stays pinned.
uint32_t NewPinnedHandleHook(ScriptingObject* object)
{
    return ScriptingGCHandleNewPinned(object);
}

// Does not raise, unlike StyleOf: a null wrapper, or one whose pointer is still 0, gives a null
// style that the caller has to test for.
GUIStyle* NativeStyleHook(ScriptingObject* style)
{
    return style != nullptr ? reinterpret_cast<GUIStyle*>(reinterpret_cast<PalvoEngine_GUIStyle*>(style)->m_Ptr) : nullptr;
}

// Returns the exception the window function threw, or null. Null also covers the case where the
// managed method was not found and nothing ran.
ScriptingObject* CallWindowDelegateHook(ScriptingObject* function, int32_t id, ScriptingObject* skin, int32_t forceRect, float width, float height,
                                        ScriptingObject* style)
{
    const ScriptingMethod* method = Cache().callWindowDelegate;
    if (method == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    // The order must follow the managed parameters. The three objects share one type, as do the
    // two ints, so the compiler would not notice an exchange of function, skin and style.
    invocation.arguments.AddObject(function);
    invocation.arguments.AddInt(id);
    invocation.arguments.AddObject(skin);
    invocation.arguments.AddInt(forceRect);
    invocation.arguments.AddFloat(width);
    invocation.arguments.AddFloat(height);
    invocation.arguments.AddObject(style);
    invocation.logException = false;
    invocation.Invoke();
    return invocation.exception;
}

// Filled by position, so the order has to match the members of IMGUIScriptingHooks.
// MakeMasterEventCurrentHook and EndGUIHook both take one int and return nothing, so exchanging
// those two would compile and misdirect the calls. The table is a constant with static lifetime,
// because the GUI module is given its address.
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
    &NewPinnedHandleHook,
    &ScriptingGCHandleFree,
    &ScriptingGCHandleGetTarget,
    &NativeStyleHook,
    &CallWindowDelegateHook,
};

// ---- Event ---------------------------------------------------------------------------------------
GUIEventData* NativeEvent(PalvoEngine_Event* self)
{
    // The pointer is 0 in a wrapper that was never initialised and again after Event_Cleanup, so
    // both cases raise a managed null reference. The code after the raise relies on it not
    // returning.
    if (self == nullptr || self->m_Ptr == 0)
        ScriptingRaiseNullReference("GetRef");
    return reinterpret_cast<GUIEventData*>(self->m_Ptr);
}

// Events of a display outside 0-7 are judged by display 0.
GUIDisplayState* StateForDisplay(int32_t displayIndex)
{
    // An event with display index 9 gets null here and falls back to display 0. That state can be
    // null too, so callers still test the result.
    GUIDisplayState* state = GetGUIDisplayState(displayIndex);
    return state != nullptr ? state : GetGUIDisplayState(0);
}

// The records managed events own: finalisers may run on the collector's thread, and those left
// when the runtime stops are freed then.
std::mutex s_HeldEventsLock;
// Membership stands for ownership: whoever removes a record under the lock is the one who frees
// it. Records that came from elsewhere are not in the set.
std::unordered_set<GUIEventData*> s_HeldEvents;

// A display still pointing at the record gets an empty one of its own.
void FreeEventRecord(GUIEventData* event)
{
    // Several displays may point at the same record, so the loop does not stop at the first match.
    // The replacement has to be in place before the delete, or currentEvent would be left pointing
    // at freed memory.
    for (int d = 0; d < kGUIDisplayCount; ++d)
        if (GUIDisplayState* state = GetGUIDisplayState(d); state != nullptr && state->currentEvent == event)
            state->SetCurrentEvent(new GUIEventData(d), true);
    delete event;
}

// The record is entered in the set before the wrapper gets its address, so an address that scripts
// can see already has an owner on the books.
void Event_Init(PalvoEngine_Event* self, int32_t displayIndex)
{
    if (self == nullptr)
        ScriptingRaiseNullReference("GetRef");
    // Plain new, matched by the plain delete in FreeEventRecord.
    auto* event = new GUIEventData(displayIndex);
    {
        std::lock_guard<std::mutex> lock(s_HeldEventsLock);
        s_HeldEvents.insert(event);
    }
    self->m_Ptr = reinterpret_cast<intptr_t>(event);
}

void Event_Cleanup(PalvoEngine_Event* self)
{
    // A wrapper that was never initialised, or was already cleaned up, is accepted quietly, as
    // finalisers may reach this point after an explicit cleanup.
    if (self == nullptr || self->m_Ptr == 0)
        return;
    GUIEventData* event = reinterpret_cast<GUIEventData*>(self->m_Ptr);
    // Cleared before the record goes, so a later access through this wrapper raises instead of
    // reading freed memory.
    self->m_Ptr = 0;
    {
        std::lock_guard<std::mutex> lock(s_HeldEventsLock);
        // Nothing erased means the record is not the wrapper's to free:
        // ReleaseGUIEventsHeldByScripts has already taken it, or it was never in the set. Freeing
        // it here would be a second delete.
        if (s_HeldEvents.erase(event) == 0)
            return;
    }
    // Runs after the lock is released. The erase has already made this thread the only one
    // entitled to free the record, so holding the lock longer would gain nothing.
    FreeEventRecord(event);
}

int32_t Event_GetRawType(PalvoEngine_Event* self)
{
    return NativeEvent(self)->type;
}

// Differs from the raw type in passing the event through its display's filter, so the same event
// can report another type depending on that display's state. Without any display state the raw
// type is returned.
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
    // A managed char is a single UTF-16 unit, so only the low 16 bits of the value are passed on.
    return static_cast<char16_t>(NativeEvent(self)->character);
}

System_String* Event_GetCommandName(PalvoEngine_Event* self)
{
    const char* name = NativeEvent(self)->GetCommandName();
    // A missing name becomes an empty string, so scripts can compare the result without testing
    // for null.
    return reinterpret_cast<System_String*>(ScriptingStringNew(name != nullptr ? name : ""));
}

int32_t Event_GetKeyCode(PalvoEngine_Event* self)
{
    return NativeEvent(self)->keyCode;
}

void Event_SetNativeEvent(PalvoEngine_Event* self, intptr_t pointer)
{
    (void)self;
    // A zero pointer leaves the display's current event as it was; it does not clear it.
    if (pointer == 0)
        return;
    GUIEventData* event = reinterpret_cast<GUIEventData*>(pointer);
    // The display is chosen by the index stored in the event, not by the display being drawn. The
    // false tells the state it does not own the record, in contrast to the replacement made in
    // FreeEventRecord; the owner's cleanup later detaches it from the display.
    if (GUIDisplayState* state = StateForDisplay(event->displayIndex))
        state->SetCurrentEvent(event, false);
}

void Event_SetDisplayIndex(PalvoEngine_Event* self, int32_t displayIndex)
{
    // Changes only the record. A display that already has it as current event keeps it; the new
    // index takes effect the next time the type is asked for or the event is made current.
    NativeEvent(self)->displayIndex = displayIndex;
}

// The next queued event is written into the record the caller already owns, so the wrapper must
// have been initialised. It is resolved before the manager is looked up, so a null wrapper raises
// even when there is no manager.
int32_t Event_PopEvent(PalvoEngine_Event* outEvent)
{
    GUIEventData* event = NativeEvent(outEvent);
    GUIEventManager* manager = GetGUIEventManagerInstance();
    return manager != nullptr && manager->GetNextEvent(*event) ? 1 : 0;
}

// ---- GUIUtility and GUI --------------------------------------------------------------------------
// Null before the module starts and after it shuts down.
GUIDisplayState* Current()
{
    return imgui_detail::g_CurrentDisplayState;
}

int32_t GUIUtility_GetGUIDepth()
{
    GUIDisplayState* state = Current();
    return state != nullptr ? state->nestingDepth : 0;
}

// The skin-mode argument is not consulted: there is one built-in skin.
PalvoEngine_GUISkin* GUIUtility_GetDefaultSkin(int32_t)
{
    // Gives null both when there is no default skin and when the object is not a MonoBehaviour, as
    // only the latter type has the managed instance asked for below.
    MonoBehaviour* skin = dynamic_cast<MonoBehaviour*>(GetDefaultSkin());
    return skin != nullptr ? reinterpret_cast<PalvoEngine_GUISkin*>(skin->GetInstance()) : nullptr;
}

void GUIUtility_ExitGUI()
{
}

float GUIUtility_GetPixelsPerPoint()
{
    GUIDisplayState* state = Current();
    // One pixel per point is the neutral answer: scaling by it changes nothing.
    return state != nullptr ? state->pixelsPerPoint : 1.0f;
}

int32_t GUIUtility_GetHotControl()
{
    // The hot control is shared by all displays, so the test is whether the module has started.
    // The keyboard control below belongs to one display and needs a current state instead.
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
    // The managed text is converted to UTF-8 first, the form in which the buffer is also read back
    // by the getter.
    SetCopyBuffer(ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(text)));
}

void GUI_SetChanged(int32_t changed)
{
    // Any nonzero value is stored as 1. Without a current display there is nowhere to keep the
    // flag and the call is dropped.
    if (GUIDisplayState* state = Current())
        state->changed = changed != 0 ? 1 : 0;
}

// ---- GUIContent ----------------------------------------------------------------------------------
void BorrowString(UTF16String& target, System_String* text)
{
    // Null and empty text both reset the target, which also drops a pointer left from an earlier
    // call. Otherwise no characters are copied: the target refers to the managed string's own
    // storage, with a length in UTF-16 units, so it is good only while that string stays alive and
    // in place.
    if (text == nullptr || text->length <= 0)
        target = UTF16String();
    else
        target.BorrowFrom(reinterpret_cast<uint16_t*>(&text->start_char), text->length);
}

// The record points at the managed strings' characters: valid for the internal call only.
GUIContentRecord& ConvertContentInto(PalvoEngine_GUIContent* content, GUIContentRecord& record)
{
    // Null content is a warning, not an exception, and the caller goes on with blank content. All
    // three fields have to be reset because the record is reused, and would otherwise still show
    // what the previous call put there.
    if (content == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        record.text = UTF16String();
        record.tooltip = UTF16String();
        record.image = 0;
        return record;
    }
    BorrowString(record.text, content->m_Text);
    BorrowString(record.tooltip, content->m_Tooltip);
    // The image travels as an instance ID, with 0 for none, so unlike the strings it does not
    // point into managed memory.
    record.image = content->m_Image != nullptr ? ScriptingObjectGetInstanceID(reinterpret_cast<ScriptingObject*>(content->m_Image)) : 0;
    return record;
}

// Every call fills the same record, so a second conversion overwrites the result of the first.
// Code that needs two contents at once has to give ConvertContentInto another record, as
// GUIStyle_DrawPrefixLabel does.
GUIContentRecord& ConvertContent(PalvoEngine_GUIContent* content)
{
    return ConvertContentInto(content, GetMainGUIContent());
}

// ---- GUIStyle and GUIStyleState ------------------------------------------------------------------
[[noreturn]] void RaiseIndexOutOfRange(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The declaration above marks it as not returning, which is what lets callers dereference a state
// or offset straight after the null test. Its format attribute has the compiler check the
// arguments against the text.
void RaiseIndexOutOfRange(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptingRaiseExceptionV("System", "IndexOutOfRangeException", format, args);
}

// The wrapper type is deduced from the argument, so callers name only the native one, as in
// GetRef<GUIStyle>(self). The two must belong together: T has to be the record that the wrapper
// was given at Init.
template<class T, class Managed>
T& GetRef(Managed* self)
{
    return ScriptValueRecordRef<T>(self);
}

// The handle the static calls get: the style record a wrapper holds.
GUIStyle& StyleOf(intptr_t handle)
{
    // Only zero can be recognised as wrong. Any other value is taken as the address of a GUIStyle,
    // which has to be alive for the whole call.
    if (handle == 0)
        ScriptingRaiseNullReference("GetRef");
    return *reinterpret_cast<GUIStyle*>(handle);
}

ScriptingObject* WrapperForInstanceID(int32_t instanceID)
{
    // No special flags, in contrast to the loading variant below. The two must not be exchanged,
    // because the choice decides which locks are taken.
    return InstanceIDToScriptingObject(instanceID, nullptr, 0);
}

// While the loading thread reads objects: only the object map's lock is taken.
ScriptingObject* WrapperForInstanceIDWhileLoading(int32_t instanceID)
{
    return InstanceIDToScriptingObject(instanceID, nullptr, kThreadedSerialization);
}

// Null maps to ID 0, which is how a null font assigned from a script clears the reference.
int32_t InstanceIDOf(void* managed)
{
    return managed != nullptr ? ScriptingObjectGetInstanceID(static_cast<ScriptingObject*>(managed)) : 0;
}

// Measuring and drawing run on the current display; before the GUI starts there is none.
GUIDisplayState& CurrentOrRaise()
{
    // Returning a reference spares the callers their own test: past this call a display state is
    // certain.
    GUIDisplayState* state = Current();
    if (state == nullptr)
        ScriptingRaiseNullReference("GetRef");
    return *state;
}

void GUIStyle_Init(PalvoEngine_GUIStyle* self)
{
    // Tested before the record is made, since an allocation with no wrapper to hold it could never
    // be released.
    if (self == nullptr)
        ScriptingRaiseNullReference("GetRef");
    ScriptValueObjectSetNative(reinterpret_cast<ScriptingObject*>(self), NewScriptValueRecord<GUIStyle>());
}

void GUIStyle_InitCopy(PalvoEngine_GUIStyle* self, PalvoEngine_GUIStyle* other)
{
    // Source and destination are both resolved before the allocation, so a raise for either leaves
    // no ownerless record behind. The values are then copied by assignment into a record that this
    // wrapper alone holds.
    const GUIStyle& source = GetRef<GUIStyle>(other);
    if (self == nullptr)
        ScriptingRaiseNullReference("GetRef");
    GUIStyle* copy = NewScriptValueRecord<GUIStyle>();
    *copy = source;
    ScriptValueObjectSetNative(reinterpret_cast<ScriptingObject*>(self), copy);
}

// Gives back what Init or InitCopy made. The record has to go through DeleteScriptValueRecord, the
// partner of NewScriptValueRecord, and not through a plain delete.
void GUIStyle_Cleanup(PalvoEngine_GUIStyle* self)
{
    DeleteScriptValueRecord(ScriptValueObjectGet<GUIStyle>(reinterpret_cast<ScriptingObject*>(self)));
}

// Outside 0-7 (or 0-3) the index would point past the record.
intptr_t GUIStyle_GetStyleStatePtr(PalvoEngine_GUIStyle* self, int32_t index)
{
    // Index 7 is the last that yields a state; 8 gives null and raises.
    GUIStyleState* state = GetRef<GUIStyle>(self).GetState(index);
    if (state == nullptr)
        RaiseIndexOutOfRange("The style state index %d is outside 0-7.", index);
    // Points inside the style's own record. The state lives as long as the style and must not be
    // freed by itself.
    return reinterpret_cast<intptr_t>(state);
}

// Copies the values into the state the style already has, so addresses handed out by
// GUIStyle_GetStyleStatePtr stay valid and the source may go away afterwards. The index is judged
// before the source: index 9 with a zero source raises the index error.
void GUIStyle_AssignStyleState(PalvoEngine_GUIStyle* self, int32_t index, intptr_t source)
{
    GUIStyleState* state = GetRef<GUIStyle>(self).GetState(index);
    if (state == nullptr)
        RaiseIndexOutOfRange("The style state index %d is outside 0-7.", index);
    if (source == 0)
        ScriptingRaiseNullReference("GetRef");
    *state = *reinterpret_cast<const GUIStyleState*>(source);
}

// Works like GUIStyle_GetStyleStatePtr for the four offsets: the address points inside the style
// and lives no longer than it does. Index 3 is accepted, 4 raises.
intptr_t GUIStyle_GetRectOffsetPtr(PalvoEngine_GUIStyle* self, int32_t index)
{
    RectOffset* offset = GetRef<GUIStyle>(self).GetOffset(index);
    if (offset == nullptr)
        RaiseIndexOutOfRange("The style offset index %d is outside 0-3.", index);
    return reinterpret_cast<intptr_t>(offset);
}

// As with the states, the style keeps its own offset object and only takes over the values.
void GUIStyle_AssignRectOffset(PalvoEngine_GUIStyle* self, int32_t index, intptr_t source)
{
    RectOffset* offset = GetRef<GUIStyle>(self).GetOffset(index);
    if (offset == nullptr)
        RaiseIndexOutOfRange("The style offset index %d is outside 0-3.", index);
    if (source == 0)
        ScriptingRaiseNullReference("GetRef");
    *offset = *reinterpret_cast<const RectOffset*>(source);
}

System_String* GUIStyle_GetName(PalvoEngine_GUIStyle* self)
{
    return reinterpret_cast<System_String*>(ScriptingStringNew(GetRef<GUIStyle>(self).m_Name.c_str()));
}

// The wrapper is resolved before the string is converted. The name is kept as UTF-8, so it no
// longer depends on the managed string.
void GUIStyle_SetName(PalvoEngine_GUIStyle* self, System_String* name)
{
    GUIStyle& style = GetRef<GUIStyle>(self);
    style.m_Name = ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(name));
}

// Each use defines a getter and a setter whose names end in the given token. With fontSize and
// m_FontSize they are GUIStyle_Get_fontSize and GUIStyle_Set_fontSize, the names the registration
// macro pastes together again. The setter stores the number as it comes, with no range test,
// including for fields that stand for a choice such as the alignment.
#define GUISTYLE_INT_ACCESSORS(Name, Field)                                                                                                    \
    int32_t GUIStyle_Get_##Name(PalvoEngine_GUIStyle* self) { return GetRef<GUIStyle>(self).Field; }                                         \
    void GUIStyle_Set_##Name(PalvoEngine_GUIStyle* self, int32_t value) { GetRef<GUIStyle>(self).Field = value; }
#define GUISTYLE_FLOAT_ACCESSORS(Name, Field)                                                                                                  \
    float GUIStyle_Get_##Name(PalvoEngine_GUIStyle* self) { return GetRef<GUIStyle>(self).Field; }                                           \
    void GUIStyle_Set_##Name(PalvoEngine_GUIStyle* self, float value) { GetRef<GUIStyle>(self).Field = value; }
// Booleans cross the managed boundary as 32-bit ints. A setter takes any nonzero value as true, so
// writing 5 reads back as 1.
#define GUISTYLE_BOOL_ACCESSORS(Name, Field)                                                                                                   \
    int32_t GUIStyle_Get_##Name(PalvoEngine_GUIStyle* self) { return GetRef<GUIStyle>(self).Field ? 1 : 0; }                                 \
    void GUIStyle_Set_##Name(PalvoEngine_GUIStyle* self, int32_t value) { GetRef<GUIStyle>(self).Field = value != 0; }
// A new property needs an entry here and one in RegisterGUIStyleBindings under the same token. The
// registration macro does not care about the type, so one form there serves int, float and bool.
GUISTYLE_INT_ACCESSORS(imagePosition, m_ImagePosition)
GUISTYLE_INT_ACCESSORS(alignment, m_Alignment)
GUISTYLE_INT_ACCESSORS(clipping, m_TextClipping)
GUISTYLE_INT_ACCESSORS(fontSize, m_FontSize)
GUISTYLE_INT_ACCESSORS(fontStyle, m_FontStyle)
GUISTYLE_FLOAT_ACCESSORS(fixedWidth, m_FixedWidth)
GUISTYLE_FLOAT_ACCESSORS(fixedHeight, m_FixedHeight)
GUISTYLE_BOOL_ACCESSORS(wordWrap, m_WordWrap)
GUISTYLE_BOOL_ACCESSORS(stretchWidth, m_StretchWidth)
GUISTYLE_BOOL_ACCESSORS(stretchHeight, m_StretchHeight)
GUISTYLE_BOOL_ACCESSORS(richText, m_RichText)
#undef GUISTYLE_INT_ACCESSORS
#undef GUISTYLE_FLOAT_ACCESSORS
#undef GUISTYLE_BOOL_ACCESSORS

void GUIStyle_GetContentOffset(PalvoEngine_GUIStyle* self, PalvoEngine_Vector2* out)
{
    // Vectors are passed through pointers in both directions, so the result is written into
    // storage the managed caller provides.
    const Vector2f& v = GetRef<GUIStyle>(self).m_ContentOffset;
    out->x = v.x;
    out->y = v.y;
}

void GUIStyle_SetContentOffset(PalvoEngine_GUIStyle* self, PalvoEngine_Vector2* value)
{
    GetRef<GUIStyle>(self).m_ContentOffset = Vector2f(value->x, value->y);
}

void GUIStyle_GetClipOffset(PalvoEngine_GUIStyle* self, PalvoEngine_Vector2* out)
{
    const Vector2f& v = GetRef<GUIStyle>(self).m_ClipOffset;
    out->x = v.x;
    out->y = v.y;
}

void GUIStyle_SetClipOffset(PalvoEngine_GUIStyle* self, PalvoEngine_Vector2* value)
{
    GetRef<GUIStyle>(self).m_ClipOffset = Vector2f(value->x, value->y);
}

PalvoEngine_Font* GUIStyle_GetFontInternal(PalvoEngine_GUIStyle* self)
{
    // The style holds the font as an instance ID and the wrapper is looked up on each read, so the
    // style itself keeps no pointer to a managed object.
    return reinterpret_cast<PalvoEngine_Font*>(WrapperForInstanceID(GetRef<GUIStyle>(self).m_Font.GetInstanceID()));
}

PalvoEngine_Font* GUIStyle_GetFontInternalDuringLoadingThread(PalvoEngine_GUIStyle* self)
{
    // For reads made while styles are being loaded; the ordinary getter takes the path meant for
    // normal script calls.
    return reinterpret_cast<PalvoEngine_Font*>(WrapperForInstanceIDWhileLoading(GetRef<GUIStyle>(self).m_Font.GetInstanceID()));
}

void GUIStyle_SetFontInternal(PalvoEngine_GUIStyle* self, PalvoEngine_Font* font)
{
    GetRef<GUIStyle>(self).m_Font.SetInstanceID(InstanceIDOf(font));
}

void GUIStyle_SetDefaultFont(PalvoEngine_Font* font)
{
    // Sets the font shared by styles as their default and touches no single style, which is why
    // there is no wrapper argument. Null passes ID 0.
    SetStyleDefaultFont(InstanceIDOf(font));
}

float GUIStyle_GetLineHeight(intptr_t style)
{
    // Takes no display state, so this call does not raise for a missing display the way the
    // measuring calls below do.
    return GetStyleLineHeight(StyleOf(style));
}

void GUIStyle_CalcSize(intptr_t style, PalvoEngine_GUIContent* content, PalvoEngine_Vector2* out)
{
    // Resolved in a statement of its own, so a zero handle raises before anything else happens.
    // The display lookup and the content conversion are arguments of one call, whose order C++
    // leaves open; neither depends on the other.
    GUIStyle& s = StyleOf(style);
    const Vector2f size = CalcStyleSize(s, CurrentOrRaise(), ConvertContent(content));
    out->x = size.x;
    out->y = size.y;
}

void GUIStyle_CalcSizeWithConstraints(intptr_t style, PalvoEngine_GUIContent* content, PalvoEngine_Vector2* constraints, PalvoEngine_Vector2* out)
{
    GUIStyle& s = StyleOf(style);
    // The limits are copied out of managed storage before the call, and the result goes to a
    // separate vector.
    const Vector2f size = CalcStyleSizeWithConstraints(s, CurrentOrRaise(), ConvertContent(content), Vector2f(constraints->x, constraints->y));
    out->x = size.x;
    out->y = size.y;
}

float GUIStyle_CalcHeight(intptr_t style, PalvoEngine_GUIContent* content, float width)
{
    GUIStyle& s = StyleOf(style);
    return CalcStyleHeight(s, CurrentOrRaise(), ConvertContent(content), width);
}

void GUIStyle_CalcMinMaxWidth(intptr_t style, PalvoEngine_GUIContent* content, float* minWidth, float* maxWidth)
{
    GUIStyle& s = StyleOf(style);
    // The two results are written straight into the caller's floats through references, so there
    // is no intermediate copy.
    CalcStyleMinMaxWidth(s, CurrentOrRaise(), ConvertContent(content), *minWidth, *maxWidth);
}

// The managed rectangle keeps a corner and a size, not two corners: 10, 20, 100, 30 has its right
// edge at 110 and its lower edge at 50.
Rectf ToRect(const PalvoEngine_Rect* r)
{
    return Rectf(r->m_XMin, r->m_YMin, r->m_Width, r->m_Height);
}

// Maps a character index to a position. GUIStyle_GetCursorStringIndex goes the other way, from a
// point to an index, and both need the same rectangle and content for their answers to agree.
void GUIStyle_GetCursorPixelPosition(intptr_t style, PalvoEngine_Rect* position, PalvoEngine_GUIContent* content, int32_t index,
                                     PalvoEngine_Vector2* out)
{
    GUIStyle& s = StyleOf(style);
    const Vector2f p = GetStyleCursorPixelPosition(s, CurrentOrRaise(), ToRect(position), ConvertContent(content), index);
    out->x = p.x;
    out->y = p.y;
}

int32_t GUIStyle_GetCursorStringIndex(intptr_t style, PalvoEngine_Rect* position, PalvoEngine_GUIContent* content, PalvoEngine_Vector2* point)
{
    GUIStyle& s = StyleOf(style);
    return GetStyleCursorStringIndex(s, CurrentOrRaise(), ToRect(position), ConvertContent(content), Vector2f(point->x, point->y));
}

// Works on the bare string instead of a content object, so the shared record stays untouched. The
// characters are read in place and the length counts UTF-16 units.
int32_t GUIStyle_GetNumCharactersThatFitWithinWidth(intptr_t style, System_String* text, float width)
{
    const GUIStyle& s = StyleOf(style);
    // Empty text fits nothing, and is answered without measuring. The style was resolved first, so
    // a zero handle raises even when the text is null.
    if (text == nullptr || text->length <= 0)
        return 0;
    return GetStyleCharactersFittingWidth(s, reinterpret_cast<const uint16_t*>(&text->start_char), text->length, width);
}

void GUIStyle_Draw(PalvoEngine_GUIContent* content, PalvoEngine_Internal_DrawArguments* arguments)
{
    // Has to come before the style is resolved, because the style handle itself is a field of this
    // block.
    if (arguments == nullptr)
        ScriptingRaiseNullReference("GetRef");
    GUIStyle& s = StyleOf(arguments->target);
    // Four flags in a row have the same type, so their order (hover, active, on, keyboard focus)
    // must be kept by hand. The block stores them as ints, hence the comparisons with 0.
    DrawStyle(s, CurrentOrRaise(), ToRect(&arguments->position), ConvertContent(content), arguments->isHover != 0, arguments->isActive != 0,
              arguments->on != 0, arguments->hasKeyboardFocus != 0);
}

// Takes a control ID where GUIStyle_Draw takes ready-made hover, active and focus flags; only the
// on flag still comes from the script.
void GUIStyle_Draw2(intptr_t style, PalvoEngine_Rect* position, PalvoEngine_GUIContent* content, int32_t controlID, int32_t on)
{
    GUIStyle& s = StyleOf(style);
    DrawStyleWithControlID(s, CurrentOrRaise(), ToRect(position), ConvertContent(content), controlID, on != 0);
}

// The content goes into the second record: the caller may still hold the first.
void GUIStyle_DrawPrefixLabel(intptr_t style, PalvoEngine_Rect* position, PalvoEngine_GUIContent* content, int32_t controlID, int32_t on)
{
    GUIStyle& s = StyleOf(style);
    // Apart from the record this is the same drawing call as in GUIStyle_Draw2. Null content
    // blanks the prefix record and leaves the main one alone.
    DrawStyleWithControlID(s, CurrentOrRaise(), ToRect(position), ConvertContentInto(content, GetPrefixGUIContent()), controlID, on != 0);
}

void GUIStyle_DrawCursor(intptr_t style, PalvoEngine_Rect* position, PalvoEngine_GUIContent* content, int32_t index, PalvoEngine_Color* color)
{
    GUIStyle& s = StyleOf(style);
    DrawStyleCursor(s, CurrentOrRaise(), ToRect(position), ConvertContent(content), index, ColorRGBAf(color->r, color->g, color->b, color->a));
}

void GUIStyle_DrawWithTextSelection(PalvoEngine_GUIContent* content, PalvoEngine_Internal_DrawWithTextSelectionArguments* arguments)
{
    if (arguments == nullptr)
        ScriptingRaiseNullReference("GetRef");
    GUIStyle& s = StyleOf(arguments->target);
    // Refers to the colour inside the argument block, which stays valid because the block belongs
    // to the caller for the whole call.
    const PalvoEngine_Color& cursor = arguments->cursorColor;
    const PalvoEngine_Color& selection = arguments->selectionColor;
    // The flags come first in the same order as in GUIStyle_Draw, then the two ends of the
    // selection, then the colours with the cursor before the selection. Both colours have the same
    // type, so an exchange would only show on screen.
    DrawStyleWithTextSelection(s, CurrentOrRaise(), ToRect(&arguments->position), ConvertContent(content), arguments->isHover != 0,
                               arguments->isActive != 0, arguments->on != 0, arguments->hasKeyboardFocus != 0, arguments->firstPos, arguments->lastPos,
                               arguments->drawSelectionAsComposition != 0, ColorRGBAf(cursor.r, cursor.g, cursor.b, cursor.a),
                               ColorRGBAf(selection.r, selection.g, selection.b, selection.a));
}

float GUIStyle_GetCursorFlashOffset()
{
    if (!IsIMGUIStarted())
        return 0.0f;
    const int display = PeekGUIDisplay();
    // The range test guards the array: outside a GUI pass the display index may be no valid one,
    // and -1, for instance, gives 0 instead of reading in front of the array.
    return display >= 0 && display < kGUIDisplayCount ? GetGUIEventDispatcher().lastEventTime[display] : 0.0f;
}

// Creates a state that stands alone, owned by its wrapper. States obtained through
// GUIStyle_GetStyleStatePtr are part of a style instead and need no record of their own.
void GUIStyleState_Init(PalvoEngine_GUIStyleState* self)
{
    if (self == nullptr)
        ScriptingRaiseNullReference("GetRef");
    ScriptValueObjectSetNative(reinterpret_cast<ScriptingObject*>(self), NewScriptValueRecord<GUIStyleState>());
}

// Only for records made by GUIStyleState_Init. A state that lies inside a style is released
// together with that style.
void GUIStyleState_Cleanup(PalvoEngine_GUIStyleState* self)
{
    DeleteScriptValueRecord(ScriptValueObjectGet<GUIStyleState>(reinterpret_cast<ScriptingObject*>(self)));
}

PalvoEngine_Texture2D* GUIStyleState_GetBackgroundInternal(PalvoEngine_GUIStyleState* self)
{
    return reinterpret_cast<PalvoEngine_Texture2D*>(WrapperForInstanceID(GetRef<GUIStyleState>(self).background.GetInstanceID()));
}

// The loading counterpart of the getter above, with the same reason for its separate lookup as for
// fonts.
PalvoEngine_Texture2D* GUIStyleState_GetBackgroundInternalFromDeserialization(PalvoEngine_GUIStyleState* self)
{
    return reinterpret_cast<PalvoEngine_Texture2D*>(WrapperForInstanceIDWhileLoading(GetRef<GUIStyleState>(self).background.GetInstanceID()));
}

void GUIStyleState_SetTextColor(PalvoEngine_GUIStyleState* self, PalvoEngine_Color* value)
{
    GUIStyleState& state = GetRef<GUIStyleState>(self);
    state.textColor = GUIStyleColor(value->r, value->g, value->b, value->a);
}

void GUI_DoLabel(PalvoEngine_Rect* position, PalvoEngine_GUIContent* content, intptr_t style)
{
    GUIStyle& s = StyleOf(style);
    // The control functions take content and style by address. The content address is that of the
    // shared record, so it holds good only until the next conversion.
    DoLabel(CurrentOrRaise(), ToRect(position), &ConvertContent(content), &s);
}

int32_t GUI_DoButton(PalvoEngine_Rect* position, PalvoEngine_GUIContent* content, intptr_t style)
{
    GUIStyle& s = StyleOf(style);
    // The press is reported for this call only, as 1 or 0; nothing is stored here for a later
    // query.
    return DoButton(CurrentOrRaise(), ToRect(position), &ConvertContent(content), &s) ? 1 : 0;
}

void GUI_DoWindow(int32_t id, PalvoEngine_Rect* clientRect, PalvoEngine_GUI_WindowFunction* func, PalvoEngine_GUIContent* title,
                  PalvoEngine_GUIStyle* style, PalvoEngine_GUISkin* skin, int32_t forceRect, PalvoEngine_Rect* value)
{
    // Function, style and skin are handed over as managed objects, not as native handles, which is
    // the form CallWindowDelegateHook takes them in. The incoming rectangle is copied before the
    // result is written, so both pointers may refer to the same storage.
    const Rectf r = DoWindow(CurrentOrRaise(), id, ToRect(clientRect), reinterpret_cast<ScriptingObject*>(func), ConvertContent(title),
                             reinterpret_cast<ScriptingObject*>(style), reinterpret_cast<ScriptingObject*>(skin), forceRect != 0);
    *value = PalvoEngine_Rect{r.x, r.y, r.width, r.height};
}

void GUILayoutUtility_GetWindowRect(int32_t windowID, PalvoEngine_Rect* value)
{
    // The window is found by ID on the current display, so the ID must be the one given to
    // GUI_DoWindow there.
    const Rectf r = GetWindowRect(CurrentOrRaise(), windowID);
    *value = PalvoEngine_Rect{r.x, r.y, r.width, r.height};
}

void GUILayoutUtility_MoveWindow(int32_t windowID, PalvoEngine_Rect* rect)
{
    // Takes the complete new rectangle, size included, not a distance to move by.
    MoveWindow(CurrentOrRaise(), windowID, ToRect(rect));
}

// A constant, so scripts get the same answer before and after the GUI has started.
float GUISettings_GetCursorFlashSpeed()
{
    return 2.0f;
}
}  // namespace

// Frees the records whose wrappers were never cleaned up. The wrappers are not reset and keep the
// old addresses, so this may run only when scripts no longer use their events. A finaliser that
// still arrives finds its record gone from the set and returns without freeing it.
void ReleaseGUIEventsHeldByScripts()
{
    std::unordered_set<GUIEventData*> held;
    {
        std::lock_guard<std::mutex> lock(s_HeldEventsLock);
        // Takes the whole set in one step, which leaves it empty for a finaliser running at the
        // same time. The freeing can then go on without the lock, with no record reachable from
        // both sides.
        held.swap(s_HeldEvents);
    }
    for (GUIEventData* event : held)
        FreeEventRecord(event);
}

namespace
{
// Binds by text: the names must match the managed declarations letter for letter, including
// prefixes such as INTERNAL_CALL_.
void RegisterGUIStyleBindings()
{
// One token produces both the string and the PalvoEngine_GUIStyle_ identifier, so the two cannot
// drift apart. The function is given separately because its name here is often shorter.
#define GUISTYLE_CALL(Name, Function) ScriptingAddInternalCall("PalvoEngine.GUIStyle::" #Name, PalvoEngine_GUIStyle_##Name, &Function)
// Covers a property in one line: wordWrap registers get_wordWrap and set_wordWrap with the
// functions the accessor macros defined. It expands to two statements, so it must not be the
// unbraced body of an if.
#define GUISTYLE_ACCESSORS(Name)                 \
    GUISTYLE_CALL(get_##Name, GUIStyle_Get_##Name); \
    GUISTYLE_CALL(set_##Name, GUIStyle_Set_##Name)
    GUISTYLE_CALL(Init, GUIStyle_Init);
    GUISTYLE_CALL(InitCopy, GUIStyle_InitCopy);
    GUISTYLE_CALL(Cleanup, GUIStyle_Cleanup);
    GUISTYLE_CALL(GetStyleStatePtr, GUIStyle_GetStyleStatePtr);
    GUISTYLE_CALL(AssignStyleState, GUIStyle_AssignStyleState);
    GUISTYLE_CALL(GetRectOffsetPtr, GUIStyle_GetRectOffsetPtr);
    GUISTYLE_CALL(AssignRectOffset, GUIStyle_AssignRectOffset);
    GUISTYLE_CALL(get_name, GUIStyle_GetName);
    GUISTYLE_CALL(set_name, GUIStyle_SetName);
    GUISTYLE_ACCESSORS(imagePosition);
    GUISTYLE_ACCESSORS(alignment);
    GUISTYLE_ACCESSORS(wordWrap);
    GUISTYLE_ACCESSORS(clipping);
    GUISTYLE_ACCESSORS(fixedWidth);
    GUISTYLE_ACCESSORS(fixedHeight);
    GUISTYLE_ACCESSORS(stretchWidth);
    GUISTYLE_ACCESSORS(stretchHeight);
    GUISTYLE_ACCESSORS(fontSize);
    GUISTYLE_ACCESSORS(fontStyle);
    GUISTYLE_ACCESSORS(richText);
    GUISTYLE_CALL(INTERNAL_get_contentOffset, GUIStyle_GetContentOffset);
    GUISTYLE_CALL(INTERNAL_set_contentOffset, GUIStyle_SetContentOffset);
    GUISTYLE_CALL(INTERNAL_get_Internal_clipOffset, GUIStyle_GetClipOffset);
    GUISTYLE_CALL(INTERNAL_set_Internal_clipOffset, GUIStyle_SetClipOffset);
    // The INTERNAL_CALL_ entries are those with rectangles, vectors or colours among their
    // arguments, which arrive as pointers. A function bound under such a name must take them that
    // way.
    GUISTYLE_CALL(INTERNAL_CALL_Internal_DrawPrefixLabel, GUIStyle_DrawPrefixLabel);
    GUISTYLE_CALL(INTERNAL_CALL_Internal_DrawCursor, GUIStyle_DrawCursor);
    GUISTYLE_CALL(Internal_DrawWithTextSelection, GUIStyle_DrawWithTextSelection);
    GUISTYLE_CALL(GetFontInternal, GUIStyle_GetFontInternal);
    GUISTYLE_CALL(GetFontInternalDuringLoadingThread, GUIStyle_GetFontInternalDuringLoadingThread);
    GUISTYLE_CALL(SetFontInternal, GUIStyle_SetFontInternal);
    GUISTYLE_CALL(SetDefaultFont, GUIStyle_SetDefaultFont);
    GUISTYLE_CALL(Internal_GetLineHeight, GUIStyle_GetLineHeight);
    GUISTYLE_CALL(Internal_CalcSize, GUIStyle_CalcSize);
    GUISTYLE_CALL(INTERNAL_CALL_Internal_CalcSizeWithConstraints, GUIStyle_CalcSizeWithConstraints);
    GUISTYLE_CALL(Internal_CalcHeight, GUIStyle_CalcHeight);
    GUISTYLE_CALL(Internal_CalcMinMaxWidth, GUIStyle_CalcMinMaxWidth);
    GUISTYLE_CALL(INTERNAL_CALL_Internal_GetCursorPixelPosition, GUIStyle_GetCursorPixelPosition);
    GUISTYLE_CALL(INTERNAL_CALL_Internal_GetCursorStringIndex, GUIStyle_GetCursorStringIndex);
    GUISTYLE_CALL(Internal_GetNumCharactersThatFitWithinWidth, GUIStyle_GetNumCharactersThatFitWithinWidth);
    GUISTYLE_CALL(Internal_Draw, GUIStyle_Draw);
    GUISTYLE_CALL(INTERNAL_CALL_Internal_Draw2, GUIStyle_Draw2);
    GUISTYLE_CALL(Internal_GetCursorFlashOffset, GUIStyle_GetCursorFlashOffset);
#undef GUISTYLE_ACCESSORS
#undef GUISTYLE_CALL
    // Written out from here on, because the macro above builds only GUIStyle names.
    ScriptingAddInternalCall("PalvoEngine.GUIStyleState::Init", PalvoEngine_GUIStyleState_Init, &GUIStyleState_Init);
    ScriptingAddInternalCall("PalvoEngine.GUIStyleState::Cleanup", PalvoEngine_GUIStyleState_Cleanup, &GUIStyleState_Cleanup);
    ScriptingAddInternalCall("PalvoEngine.GUIStyleState::GetBackgroundInternal", PalvoEngine_GUIStyleState_GetBackgroundInternal,
                             &GUIStyleState_GetBackgroundInternal);
    ScriptingAddInternalCall("PalvoEngine.GUIStyleState::GetBackgroundInternalFromDeserialization",
                             PalvoEngine_GUIStyleState_GetBackgroundInternalFromDeserialization, &GUIStyleState_GetBackgroundInternalFromDeserialization);
    ScriptingAddInternalCall("PalvoEngine.GUIStyleState::INTERNAL_set_textColor", PalvoEngine_GUIStyleState_INTERNAL_set_textColor,
                             &GUIStyleState_SetTextColor);
    ScriptingAddInternalCall("PalvoEngine.GUI::INTERNAL_CALL_DoLabel", PalvoEngine_GUI_INTERNAL_CALL_DoLabel, &GUI_DoLabel);
    ScriptingAddInternalCall("PalvoEngine.GUI::INTERNAL_CALL_DoButton", PalvoEngine_GUI_INTERNAL_CALL_DoButton, &GUI_DoButton);
    ScriptingAddInternalCall("PalvoEngine.GUI::INTERNAL_CALL_DoWindow", PalvoEngine_GUI_INTERNAL_CALL_DoWindow, &GUI_DoWindow);
    ScriptingAddInternalCall("PalvoEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect", PalvoEngine_GUILayoutUtility_INTERNAL_CALL_Internal_GetWindowRect,
                             &GUILayoutUtility_GetWindowRect);
    ScriptingAddInternalCall("PalvoEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow", PalvoEngine_GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow,
                             &GUILayoutUtility_MoveWindow);
    ScriptingAddInternalCall("PalvoEngine.GUISettings::Internal_GetCursorFlashSpeed", PalvoEngine_GUISettings_Internal_GetCursorFlashSpeed,
                             &GUISettings_GetCursorFlashSpeed);
}
}  // namespace

// Has to run before scripts use the GUI classes and before the pass relies on its hooks. The
// method cache is not filled here; that waits for the first hook that needs it.
void RegisterGUIBindings()
{
    // Only the address is handed over. That is enough because the table has static lifetime and is
    // never changed.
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
    // Covers more than GUIStyle: the style state, window, label, button and settings calls are
    // registered there as well.
    RegisterGUIStyleBindings();
}
