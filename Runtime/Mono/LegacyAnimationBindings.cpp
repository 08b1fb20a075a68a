// What the legacy animation asks of the script host: animation events called on the scripts of
// the component's game object, the states' script-visible objects, the state-machine message
// slots, and the script components and instances the curve binding reaches.
#include <cstring>
#include <string>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/LegacyAnimationBindings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"

// Delivers an event to the scripts of the sender's game object (the legacy module's and the animator's).
bool FireAnimationEventOnScripts(AnimationEvent& event, Object& sender, AnimationState* state);

namespace
{
constexpr int32_t kScriptComponentClassID = 114;
// Managed element type codes.
constexpr int kElementInt = 8;
constexpr int kElementFloat = 12;
constexpr int kElementString = 14;

ScriptingClass* EngineManagedClass(const char* name) { return FindScriptingClass("PalvoEngine.dll", "PalvoEngine", name); }

// Adds the field's offset to the object's own start. A class without that field gives offset -1
// and so a null address, which callers must test before they read or write.
uint8_t* FieldAddress(KovraObject* object, ScriptingClass* klass, const char* name)
{
    const ScriptingField* field = ScriptingClassGetFieldByName(klass, name);
    const int32_t offset = field != nullptr ? ScriptingFieldGetOffset(field) : -1;
    return offset >= 0 ? reinterpret_cast<uint8_t*>(object) + offset : nullptr;
}

// Copies the value's raw bytes into the named field and does nothing when the class has no such
// field. No conversion takes place, so T must have the managed field's exact width: a float writes
// four bytes, a KovraObject* writes one pointer. A wider T would run over the field that follows.
template<class T>
void SetManagedField(KovraObject* object, ScriptingClass* klass, const char* name, T value)
{
    if (uint8_t* address = FieldAddress(object, klass, name))
        std::memcpy(address, &value, sizeof(T));
}

// The state's script-visible object, made on first use and kept by the state.
KovraObject* ManagedStateOf(AnimationState& state)
{
    // A nonzero handle means the object was already made, so scripts keep getting the same object
    // for a state and can compare references.
    if (state.GetManagedHandle() != 0)
        return ScriptingGCHandleGetTarget(static_cast<uint32_t>(state.GetManagedHandle()));
    ScriptingClass* klass = EngineManagedClass("AnimationState");
    if (klass == nullptr)
        return nullptr;
    KovraObject* object = ScriptingObjectNew(klass);
    // The object points back to the state through m_Ptr, which is how GetNativeAnimationState
    // finds it. The state holds a pinned handle in turn, which keeps the object alive until
    // ReleaseManagedState frees it.
    SetManagedField<void*>(object, klass, "m_Ptr", &state);
    state.SetManagedHandle(ScriptingGCHandleNewPinned(object));
    return object;
}

// Cuts the tie between a state and its script object. A script may still hold the object, so m_Ptr
// is cleared and GetNativeAnimationState then returns null instead of a stale address. The handle
// is freed last because the object is reached through it.
void ReleaseManagedState(AnimationState&, uint64_t handle)
{
    KovraObject* object = ScriptingGCHandleGetTarget(static_cast<uint32_t>(handle));
    if (object != nullptr)
        if (ScriptingClass* klass = EngineManagedClass("AnimationState"))
            SetManagedField<void*>(object, klass, "m_Ptr", nullptr);
    ScriptingGCHandleFree(static_cast<uint32_t>(handle));
}

KovraObject* NewString(const std::string& text)
{
    return reinterpret_cast<KovraObject*>(ScriptingStringNewWithLength(text.data(), static_cast<int32_t>(text.size())));
}

ScriptingObject* ResolvedObjectParameter(const AnimationEvent& event)
{
    Object* object = event.objectReferenceParameter;
    return object != nullptr ? GetOrCreateManagedWrapper(object) : nullptr;
}

// A new managed AnimationEvent with the event's values and its sender.
KovraObject* NewManagedEvent(const AnimationEvent& event, AnimationState* state)
{
    ScriptingClass* klass = EngineManagedClass("AnimationEvent");
    if (klass == nullptr)
        return nullptr;
    KovraObject* object = ScriptingObjectNew(klass);
    SetManagedField<float>(object, klass, "m_Time", event.time);
    SetManagedField<KovraObject*>(object, klass, "m_FunctionName",
                                  NewString(event.functionName));
    SetManagedField<KovraObject*>(object, klass, "m_StringParameter",
                                  NewString(event.data));
    SetManagedField<KovraObject*>(object, klass, "m_ObjectReferenceParameter", ResolvedObjectParameter(event));
    SetManagedField<float>(object, klass, "m_FloatParameter", event.floatParameter);
    SetManagedField<int32_t>(object, klass, "m_IntParameter", event.intParameter);
    SetManagedField<int32_t>(object, klass, "m_MessageOptions", event.messageOptions);
    // An animator's event carries its state and clip.
    const bool fromAnimator = event.stateInfo != nullptr;
    // m_Source is 1 when a legacy state sent the event, 2 when the event has animator data and 0
    // when it has neither. The state is tested first, so an event with both gets 1, yet its
    // animator data is still copied below.
    SetManagedField<int32_t>(object, klass, "m_Source", state != nullptr ? 1 : (fromAnimator ? 2 : 0));
    SetManagedField<KovraObject*>(object, klass, "m_StateSender", state != nullptr ? ManagedStateOf(*state) : nullptr);
    if (fromAnimator)
    {
        // Both structures are copied as raw bytes, 36 for the state info and 8 for the clip info,
        // so the native and managed layouts must agree over those bytes. The clip may be absent
        // while the state info is present, hence its own null test.
        if (uint8_t* info = FieldAddress(object, klass, "m_AnimatorStateInfo"))
            std::memcpy(info, static_cast<const void*>(event.stateInfo), 36);
        if (uint8_t* clip = event.clipInfo != nullptr ? FieldAddress(object, klass, "m_AnimatorClipInfo") : nullptr)
            std::memcpy(clip, static_cast<const void*>(event.clipInfo), 8);
    }
    return object;
}

void LogUnsupportedEvent(const AnimationEvent& event, MonoBehaviour& behaviour)
{
    const std::string message = "Failed to call AnimationEvent " + event.functionName + " of class " + behaviour.GetScriptClassName() +
                                ".\nThe function must have either 0 or 1 parameters and the parameter can only be: string, float, int, enum, "
                                "Object and AnimationEvent.";
    LogDebugMessage(message.c_str(), 0, __FILE__, __LINE__, kLogError, behaviour.GetInstanceID(), 0);
}

// The argument for the method's one parameter; false when the parameter is of no accepted kind.
bool AddEventArgument(ScriptingInvocation& invocation, const ScriptingMethod* method, const AnimationEvent& event, AnimationState* state)
{
    // The parameter's type picks which of the event's values is sent. For an event with
    // floatParameter 0.5 and intParameter 3, a method taking float receives 0.5 and one taking int
    // receives 3. A type that can't be read gets code -1 and ends in a return of false.
    const ScriptingType* type = ScriptingMethodGetParamType(method, 0);
    const int code = type != nullptr ? ScriptingTypeGetTypeCode(type) : -1;
    if (code == kElementFloat)
    {
        invocation.arguments.AddFloat(event.floatParameter);
        return true;
    }
    if (code == kElementInt)
    {
        invocation.arguments.AddInt(event.intParameter);
        return true;
    }
    if (code == kElementString)
    {
        invocation.arguments.AddObject(NewString(event.data));
        return true;
    }
    ScriptingClass* parameter = type != nullptr ? ScriptingClassFromType(type) : nullptr;
    if (parameter == nullptr)
        return false;
    if (parameter == EngineManagedClass("AnimationEvent"))
    {
        invocation.arguments.AddObject(NewManagedEvent(event, state));
        return true;
    }
    ScriptingClass* engineObject = EngineManagedClass("Object");
    if (engineObject != nullptr && (parameter == engineObject || ScriptingClassIsSubclassOf(parameter, engineObject)))
    {
        ScriptingObject* argument = ResolvedObjectParameter(event);
        ScriptingClass* argumentClass = argument != nullptr ? ScriptingObjectGetClass(argument) : nullptr;
        // A null reference is passed on as null, whatever Object type is asked for. Otherwise the
        // object must be of the parameter's class or below it. A mismatch does not return here but
        // falls on to the enum test, which a class derived from Object fails, so the caller logs
        // the event as unsupported.
        if (argument == nullptr || argumentClass == parameter || ScriptingClassIsSubclassOf(argumentClass, parameter))
        {
            invocation.arguments.AddObject(argument);
            return true;
        }
    }
    if (ScriptingClassIsEnum(parameter))
    {
        invocation.arguments.AddEnum(event.intParameter);
        return true;
    }
    return false;
}

bool FireLegacyAnimationEvent(AnimationEvent& event, Object& sender, AnimationState* state)
{
    return FireAnimationEventOnScripts(event, sender, state);
}
}  // namespace

// Walks the game object's components in index order and calls the method the event names on each
// script that has it. Scripts without an instance, a class or such a method are passed over
// silently. False means the sender is no component or its game object is missing or inactive; true
// only says that the walk took place, even when no script had the method.
bool FireAnimationEventOnScripts(AnimationEvent& event, Object& sender, AnimationState* state)
{
    Palvo::Component* component = sender.IsDerivedFrom<Palvo::Component>() ? static_cast<Palvo::Component*>(&sender) : nullptr;
    Palvo::GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    if (go == nullptr || !go->IsActiveInHierarchy())
        return false;
    // The count is read again after each call: a script may add or remove components.
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        if (go->GetComponentClassIDAtIndex(i) != kScriptComponentClassID)
            continue;
        Palvo::Component* c = go->GetComponentPtrAtIndex(i);
        if (c == nullptr || !c->IsDerivedFrom<MonoBehaviour>())
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*c);
        ScriptingObject* instance = behaviour.GetInstance();
        ScriptingClass* klass = behaviour.GetClass();
        if (instance == nullptr || klass == nullptr)
            continue;
        const ScriptingMethod* method = ScriptingFindMethodBelowClass(event.functionName.c_str(), klass, nullptr);
        if (method == nullptr)
            continue;
        event.stateSender = state;
        ScriptingInvocation invocation(method);
        invocation.object = instance;
        invocation.logInstanceID = behaviour.GetInstanceID();
        const int count = ScriptingMethodGetParamCount(method);
        // The count is tested first, so AddEventArgument runs only for exactly one parameter. A
        // method without parameters is called with an empty argument list. An unsupported
        // signature is logged against this script and the walk goes on to the next component.
        if (count > 1 || (count == 1 && !AddEventArgument(invocation, method, event, state)))
        {
            LogUnsupportedEvent(event, behaviour);
            event.stateSender = nullptr;
            continue;
        }
        // Immediate destruction is barred while the script runs, and the earlier setting is put
        // back rather than cleared. If an event fires inside another event's call, the inner one
        // reads 1 and restores 1, so the bar still holds for the rest of the outer call.
        const int disallowed = IsImmediateDestroyDisallowed();
        SetDisallowImmediateDestroy(1);
        KovraObject* returned = invocation.Invoke();
        SetDisallowImmediateDestroy(disallowed);
        // A returned enumerator is started as a coroutine. The instance is checked again because
        // the call itself may have destroyed the script, and a call that raised an exception
        // starts nothing.
        if (returned != nullptr && invocation.exception == nullptr && behaviour.IsInstanceAlive())
            behaviour.StartCoroutineIfEnumerator(returned, method);
        event.stateSender = nullptr;
        event.stateInfo = nullptr;
        event.clipInfo = nullptr;
    }
    return true;
}

namespace
{

// State-machine messages: 4 parameters (Animator, AnimatorStateInfo, int, AnimatorControllerPlayable) or 3 (the first three);
// state-machine messages (Animator, int, AnimatorControllerPlayable) or 2 (the first two). Other counts pass unchecked.
bool CheckStateMessage(const ScriptingMethod* method, const char* className, int owner, bool stateMachine)
{
    ScriptingClass* machine = EngineManagedClass("StateMachineBehaviour");
    // The bare base's own declarations are no method of the script.
    if (machine != nullptr && ScriptingMethodGetClass(method) == machine)
        return false;
    ScriptingClass* integer = ScriptingClassFromName(ScriptingGetCorlib(), "System", "Int32");
    ScriptingClass* animator = EngineManagedClass("Animator");
    ScriptingClass* info = EngineManagedClass("AnimatorStateInfo");
    ScriptingClass* playable = EngineManagedClass("AnimatorControllerPlayable");
    const int count = ScriptingMethodGetParamCount(method);
    // The count chooses how many entries of the table are compared, so the optional playable has
    // to stay last. An OnStateUpdate with three parameters is checked against Animator,
    // AnimatorStateInfo and Int32; with four, the playable is checked too.
    if (!stateMachine && (count == 3 || count == 4))
    {
        ScriptingClass* classes[4] = {animator, info, integer, playable};
        const char* names[4] = {"PalvoEngine.Animator", "PalvoEngine.AnimatorStateInfo", "System.Int32", "PalvoEngine.AnimatorControllerPlayable"};
        return CheckMessageSignature(method, className, classes, names, count, owner);
    }
    if (stateMachine && (count == 2 || count == 3))
    {
        ScriptingClass* classes[3] = {animator, integer, playable};
        const char* names[3] = {"PalvoEngine.Animator", "System.Int32", "PalvoEngine.AnimatorControllerPlayable"};
        return CheckMessageSignature(method, className, classes, names, count, owner);
    }
    return true;
}

bool StateMessageRule(MonoScriptCache&, const ScriptingMethod* method, const char* className, int owner)
{
    return CheckStateMessage(method, className, owner, false);
}

bool StateMachineMessageRule(MonoScriptCache&, const ScriptingMethod* method, const char* className, int owner)
{
    return CheckStateMessage(method, className, owner, true);
}

// Tells whether a component runs the given script or one derived from it. With Boss derived from
// Enemy, a Boss component matches the Enemy script, but an Enemy component does not match the Boss
// script. An ID that leads to no script, or a script or component without a class, matches
// nothing.
bool ScriptComponentMatches(Palvo::Component& component, int32_t scriptInstanceID)
{
    if (!component.IsDerivedFrom<MonoBehaviour>())
        return false;
    Object* script = Object::IDToPointer(scriptInstanceID);
    if (script == nullptr || !script->IsDerivedFrom<MonoScript>())
        return false;
    ScriptingClass* wanted = static_cast<MonoScript*>(script)->GetClass();
    ScriptingClass* klass = static_cast<MonoBehaviour&>(component).GetClass();
    return wanted != nullptr && klass != nullptr && (klass == wanted || ScriptingClassIsSubclassOf(klass, wanted));
}

void* ScriptInstanceOf(Object& component)
{
    return component.IsDerivedFrom<MonoBehaviour>() ? static_cast<MonoBehaviour&>(component).GetInstance() : nullptr;
}
}  // namespace

KovraObject* GetManagedAnimationState(AnimationState& state) { return ManagedStateOf(state); }

// Reads back the pointer that ManagedStateOf stored in m_Ptr. The result is null for a null
// object, for a missing class or field, and after ReleaseManagedState. The object's class is not
// checked, so the caller must pass a script-visible AnimationState: the field offset is applied to
// whatever comes in.
AnimationState* GetNativeAnimationState(KovraObject* managed)
{
    ScriptingClass* klass = managed != nullptr ? EngineManagedClass("AnimationState") : nullptr;
    uint8_t* address = klass != nullptr ? FieldAddress(managed, klass, "m_Ptr") : nullptr;
    AnimationState* state = nullptr;
    if (address != nullptr)
        std::memcpy(&state, address, sizeof(state));
    return state;
}

void InstallLegacyAnimationHooks()
{
    SetLegacyAnimationEventFunction(&FireLegacyAnimationEvent);
    AnimationState::SetReleaseManagedFunction(&ReleaseManagedState);
    SetScriptComponentMatchFunction(&ScriptComponentMatches);
    SetScriptInstanceFunction(&ScriptInstanceOf);
    // Each message name is bound to a fixed slot number and to the rule that checks its signature.
    // Slots 21 to 25 are state messages, whose signature includes AnimatorStateInfo; 26 and 27 are
    // machine messages, whose signature does not.
    RegisterMessageMethodName(21, &StateMessageRule, "OnStateEnter");
    RegisterMessageMethodName(22, &StateMessageRule, "OnStateExit");
    RegisterMessageMethodName(23, &StateMessageRule, "OnStateUpdate");
    RegisterMessageMethodName(24, &StateMessageRule, "OnStateMove");
    RegisterMessageMethodName(25, &StateMessageRule, "OnStateIK");
    RegisterMessageMethodName(26, &StateMachineMessageRule, "OnStateMachineEnter");
    RegisterMessageMethodName(27, &StateMachineMessageRule, "OnStateMachineExit");
}

void UninstallLegacyAnimationHooks()
{
    SetLegacyAnimationEventFunction(nullptr);
    AnimationState::SetReleaseManagedFunction(nullptr);
    SetScriptComponentMatchFunction(nullptr);
    SetScriptInstanceFunction(nullptr);
}
