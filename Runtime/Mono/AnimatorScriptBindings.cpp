// The animator's four internal calls, and what the animation module asks of the script host:
// state-machine behaviour messages invoked on their scripts, behaviours instantiated per animator,
// and an animator's animation events delivered to the scripts of its game object.
#include <cstring>
#include <string>

#include "KovraSet/Layouts.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/StateMachineMessages.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"

// The legacy module's event delivery, shared with the animator's.
bool FireAnimationEventOnScripts(AnimationEvent& event, Object& sender, AnimationState* state);

namespace
{
// A null managed string becomes an empty text, so callers go on with an empty name instead of
// reading through null.
std::string NameOf(System_String* name)
{
    return name != nullptr ? ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(name)) : std::string();
}

int32_t Animator_StringToHash(System_String* name)
{
    const std::string text = NameOf(name);
    return Animator::StringToHash(text.data(), text.size());
}

// Serves both trigger calls. The animator is asked by the name's hash, but the text is kept as
// well, because a failure is reported with the name and the hash can't be turned back into it.
void SetOrResetTrigger(PalvoEngine_Animator* self, System_String* name, bool set)
{
    // Resolved first, so a failure here leaves every trigger untouched.
    Animator& animator = *ScriptingGetNativeOrThrow<Animator>(self);
    const std::string text = NameOf(name);
    const uint32_t id = static_cast<uint32_t>(Animator::StringToHash(text.data(), text.size()));
    const int32_t code = set ? animator.SetTrigger(id) : animator.ResetTrigger(id);
    if (code != kParameterDone)
        animator.ReportParameterError(code, text);
}

void Animator_SetTriggerString(PalvoEngine_Animator* self, System_String* name)
{
    SetOrResetTrigger(self, name, true);
}

void Animator_ResetTriggerString(PalvoEngine_Animator* self, System_String* name)
{
    SetOrResetTrigger(self, name, false);
}

PalvoEngine_RuntimeAnimatorController* Animator_get_runtimeAnimatorController(PalvoEngine_Animator* self)
{
    Animator& animator = *ScriptingGetNativeOrThrow<Animator>(self);
    RuntimeAnimatorController* controller = animator.GetRuntimeAnimatorController();
    // An animator without a controller answers null, and no wrapper is requested for it.
    return controller != nullptr ? reinterpret_cast<PalvoEngine_RuntimeAnimatorController*>(GetOrCreateManagedWrapper(controller)) : nullptr;
}



// InvokeStateMachineMessage copies the native record over the managed struct byte for byte, so the
// sizes must agree. A changed order of fields would not be noticed here.
static_assert(sizeof(PalvoEngine_AnimatorStateInfo) == sizeof(StateInfoRecord));

// A state message takes (animator, state info, layer[, controller]); a state-machine message
// (animator, path hash[, controller]). Engine playables have no managed object: the controller
// argument is null.
bool InvokeStateMachineMessage(const StateMachineMessageCall& call)
{
    // The type test must come before the static_cast. False tells the caller that no script method
    // completed, either because none could be called or because it raised an exception.
    if (call.behaviour == nullptr || !call.behaviour->IsDerivedFrom<MonoBehaviour>())
        return false;
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*call.behaviour);
    ScriptingObject* instance = behaviour.GetInstance();
    const MonoScriptCache* cache = behaviour.GetScriptCache();
    // The slot picks the script's method for this message from its cache. A missing instance or
    // method ends the call before any argument is built.
    const ScriptingMethod* method = cache != nullptr ? cache->GetMethod(call.slot) : nullptr;
    if (instance == nullptr || method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logInstanceID = behaviour.GetInstanceID();
    invocation.arguments.AddObject(call.animator != nullptr ? GetOrCreateManagedWrapper(call.animator) : nullptr);
    // Zeroed, so a state message without state info passes an all-zero struct. It is declared
    // outside the branch because AddStruct gets its address and the invocation runs only after the
    // branch has ended.
    PalvoEngine_AnimatorStateInfo info{};
    const int parameters = ScriptingMethodGetParamCount(method);
    if (call.stateMessage)
    {
        if (call.stateInfo != nullptr)
            std::memcpy(static_cast<void*>(&info), call.stateInfo, sizeof info);
        invocation.arguments.AddStruct(&info);
        invocation.arguments.AddInt(call.layerIndex);
        // The parameter count tells which form the script declares: with three the arguments are
        // complete, with four the null controller is added.
        if (parameters == 4)
            invocation.arguments.AddObject(nullptr);
    }
    else
    {
        // The bits of the unsigned hash are kept in the signed argument: 0xFFFFFFFF arrives as -1.
        invocation.arguments.AddInt(static_cast<int32_t>(call.pathHash));
        if (parameters == 3)
            invocation.arguments.AddObject(nullptr);
    }
    invocation.Invoke();
    return invocation.exception == nullptr;
}

// Shared behaviours serve every animator; the others are cloned for each.
bool InstantiateBehaviour(int32_t id, int32_t& instanceID)
{
    Object* object = ResolveInstanceID(id);
    // These early exits return false and leave instanceID as the caller set it.
    if (object == nullptr || !object->IsDerivedFrom<MonoBehaviour>())
        return false;
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*object);
    const MonoScriptCache* cache = behaviour.GetScriptCache();
    if (cache == nullptr || cache->klass == nullptr)
        return false;
    // Such a behaviour is used as it is, under its own id. DestroyBehaviour tests the same two
    // conditions, so it doesn't destroy an original that was never cloned.
    if (cache->sharedBetweenAnimators || behaviour.GetGameObjectPtr() != nullptr)
    {
        instanceID = id;
        return true;
    }
    Object* clone = CloneObjectAndRename(behaviour);
    if (clone == nullptr || !clone->IsDerivedFrom<MonoBehaviour>())
    {
        // A failed clone still returns true, but with the id 0, which sets it apart from an id
        // that can't be used at all.
        instanceID = 0;
        return true;
    }
    MonoBehaviour& copy = static_cast<MonoBehaviour&>(*clone);
    // A template without a game object clones its fields but not its script binding.
    if (copy.GetScriptCache() == nullptr)
        copy.SetScriptFrom(behaviour);
    copy.SetHideFlags(61);
    instanceID = copy.GetInstanceID();
    return true;
}

// The counterpart of InstantiateBehaviour: it destroys only behaviours of the kind that is cloned.
// Shared ones and those on a game object are left alone, as are ids that no longer lead to a
// behaviour.
void DestroyBehaviour(int32_t id)
{
    Object* object = Object::IDToPointer(id);
    if (object == nullptr || !object->IsDerivedFrom<MonoBehaviour>())
        return;
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*object);
    const MonoScriptCache* cache = behaviour.GetScriptCache();
    if (cache == nullptr || cache->klass == nullptr || cache->sharedBetweenAnimators || behaviour.GetGameObjectPtr() != nullptr)
        return;
    DestroyObjectImmediate(object);
}

void FireAnimatorEvent(AnimationEvent& event, Animator* animator, ScriptingObject*, const StateInfoRecord* stateInfo, const AnimatorClipInfo* clipInfo)
{
    if (animator == nullptr)
        return;
    // Both pointers are lent to the event for this one delivery. They are cleared afterwards
    // because the event belongs to the caller and may outlive the records they point to.
    event.stateInfo = stateInfo;
    event.clipInfo = clipInfo;
    // The last argument is the legacy module's AnimationState, which an animator's event doesn't
    // have.
    FireAnimationEventOnScripts(event, *animator, nullptr);
    event.stateInfo = nullptr;
    event.clipInfo = nullptr;
}
}  // namespace

// Connects the animation module to the script functions above: messages, the lifetime of
// behaviours, and events. Until this has run, the module has none of them to call.
void InstallAnimatorScriptHooks()
{
    SetStateMachineMessageInvoker(&InvokeStateMachineMessage);
    StateMachineBehaviourHooks hooks;
    hooks.instantiate = &InstantiateBehaviour;
    hooks.destroy = &DestroyBehaviour;
    SetStateMachineBehaviourHooks(hooks);
    SetFireAnimationEventFunction(&FireAnimatorEvent);
}

void UninstallAnimatorScriptHooks()
{
    SetStateMachineMessageInvoker(nullptr);
    // A default-constructed set of hooks replaces both the instantiate and the destroy function in
    // one step.
    SetStateMachineBehaviourHooks(StateMachineBehaviourHooks());
    SetFireAnimationEventFunction(nullptr);
}

// Registered with the engine's own calls, before the test doubles that may replace them.
void RegisterAnimatorBindings()
{
    // Each line ties a managed method name to its native function. The two trigger calls have
    // separate entries but meet in SetOrResetTrigger.
    ScriptingAddInternalCall("PalvoEngine.Animator::StringToHash", PalvoEngine_Animator_StringToHash, &Animator_StringToHash);
    ScriptingAddInternalCall("PalvoEngine.Animator::SetTriggerString", PalvoEngine_Animator_SetTriggerString, &Animator_SetTriggerString);
    ScriptingAddInternalCall("PalvoEngine.Animator::ResetTriggerString", PalvoEngine_Animator_ResetTriggerString, &Animator_ResetTriggerString);
    ScriptingAddInternalCall("PalvoEngine.Animator::get_runtimeAnimatorController", PalvoEngine_Animator_get_runtimeAnimatorController,
                             &Animator_get_runtimeAnimatorController);
}
