// Hand-written translated code of the script host's test fixtures.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/String.h"

using namespace kovra::vm::translated;

// Does not set updates, so the count begins from the new object's own value.
void ScriptTests_LifecycleProbe__ctor(ScriptTests_LifecycleProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// The sum must fit in 32 bits, as C++ does not define signed overflow.
int32_t ScriptTests_Probe_Add(int32_t a, int32_t b, const KovraMethodInfo*)
{
    return a + b;
}

// Makes the exception, runs its constructor with the message and then raises it, in that order, so
// that the exception carries its text when it is caught. The message is handed on without a check,
// null included.
void ScriptTests_Probe_Throw(System_String* message, const KovraMethodInfo*)
{
    auto* exception = As<System_InvalidOperationException>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_System_InvalidOperationException)));
    System_InvalidOperationException__ctor_String(exception, message, MethodOf(kovra::ids::kMethod_System_InvalidOperationException__ctor_String));
    kovra::vm::Exception::Raise(exception);
}

System_String* ScriptTests_Probe_Echo(System_String* text, const KovraMethodInfo*)
{
    // Gives back the same pointer, not a copy, so a caller can compare identity as well as text,
    // and null comes back as null.
    return text;
}

void ScriptTests_Probe_Count(const KovraMethodInfo*)
{
    // The method returns nothing, so this static counter is the trace a call leaves.
    StaticFields<ScriptTests_Probe_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_Probe))->calls++;
}

void ScriptTests_Probe_Instance(ScriptTests_Probe*, const KovraMethodInfo*)
{
}

// Each of the three overloads returns its number of parameters, so the result 0, 1 or 2 tells
// which one a lookup picked.
int32_t ScriptTests_Probe_Overload_0(const KovraMethodInfo*)
{
    return 0;
}

int32_t ScriptTests_Probe_Overload_Int32(int32_t, const KovraMethodInfo*)
{
    return 1;
}

int32_t ScriptTests_Probe_Overload_Int32_Int32(int32_t, int32_t, const KovraMethodInfo*)
{
    return 2;
}

bool ScriptTests_Probe_IsPositive(int32_t value, const KovraMethodInfo*)
{
    // Zero does not count as positive: 0 gives false and 1 gives true.
    return value > 0;
}

// Hands the target on without looking at it, so a null argument reaches PrintObject unchanged.
void ScriptTests_Probe_TakeEngineObject(PalvoEngine_Object* target, const KovraMethodInfo*)
{
    ScriptTests_Probe_PrintObject(As<System_String>(kovra::vm::String::New("TakeEngineObject")), target,
                                  MethodOf(kovra::ids::kMethod_ScriptTests_Probe_PrintObject));
}

void ScriptTests_MessageBase__ctor(ScriptTests_MessageBase* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// The empty body is enough: what MessageBase and MessageProbe offer is which methods exist and
// with what signatures.
void ScriptTests_MessageBase_Update(ScriptTests_MessageBase*, const KovraMethodInfo*)
{
}

void ScriptTests_MessageBase_OnGUI(ScriptTests_MessageBase*, const KovraMethodInfo*)
{
}

// Constructs through MessageBase, which in turn runs the MonoBehaviour constructor, so each level
// of the hierarchy is run once.
void ScriptTests_MessageProbe__ctor(ScriptTests_MessageProbe* __this, const KovraMethodInfo*)
{
    ScriptTests_MessageBase__ctor(__this, MethodOf(kovra::ids::kMethod_ScriptTests_MessageBase__ctor));
}

// MessageProbe has an Update of its own beside the one in MessageBase, while OnGUI exists only in
// the base.
void ScriptTests_MessageProbe_Update(ScriptTests_MessageProbe*, const KovraMethodInfo*)
{
}

// Takes no object, which makes this a static method, unlike Update above.
void ScriptTests_MessageProbe_LateUpdate(const KovraMethodInfo*)
{
}

void ScriptTests_MessageProbe_OnEnable_0(ScriptTests_MessageProbe*, const KovraMethodInfo*)
{
}

// The second OnEnable differs from the first in two ways: it takes an integer and it is static.
void ScriptTests_MessageProbe_OnEnable_Int32(int32_t, const KovraMethodInfo*)
{
}

// Declared to return an object but gives null, so a caller that expects an iterator from Start
// must cope with getting none.
KovraObject* ScriptTests_MessageProbe_Start(ScriptTests_MessageProbe*, const KovraMethodInfo*)
{
    return nullptr;
}

KovraObject* ScriptTests_MessageProbe_FixedUpdate(ScriptTests_MessageProbe*, const KovraMethodInfo*)
{
    return nullptr;
}

// An Awake with an extra integer parameter, unlike the plain one in LifecycleProbe.
void ScriptTests_MessageProbe_Awake(ScriptTests_MessageProbe*, int32_t, const KovraMethodInfo*)
{
}

void ScriptTests_MessageProbe_OnRenderImage(ScriptTests_MessageProbe*, PalvoEngine_RenderTexture*, const KovraMethodInfo*)
{
}

void ScriptTests_MessageProbe_OnCollisionEnter(ScriptTests_MessageProbe*, System_Object*, const KovraMethodInfo*)
{
}

// Takes an integer where OnCollisionEnter takes an object, so the two differ in the kind of
// argument they accept.
void ScriptTests_MessageProbe_OnCollisionExit(ScriptTests_MessageProbe*, int32_t, const KovraMethodInfo*)
{
}

// Built on the ScriptableObject constructor, not the MonoBehaviour one, so it is an asset and not
// a component.
void ScriptTests_ProbeAsset__ctor(ScriptTests_ProbeAsset* __this, const KovraMethodInfo*)
{
    PalvoEngine_ScriptableObject__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_ScriptableObject__ctor));
}

void ScriptTests_AbstractBehaviour__ctor(ScriptTests_AbstractBehaviour* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// A script behaviour that shares only its short name with the engine's Camera.
void ScriptTests_Camera__ctor(ScriptTests_Camera* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Raises before any base constructor has run, so the object is never fully built. The null method
// argument is harmless because ScriptTests_Probe_Throw does not read that parameter.
void ScriptTests_ThrowsOnConstruction__ctor(ScriptTests_ThrowsOnConstruction*, const KovraMethodInfo*)
{
    ScriptTests_Probe_Throw(reinterpret_cast<System_String*>(kovra::vm::String::New("ctor")), nullptr);
}

namespace
{
// Makes a new managed string on each call; the helpers below use it so that fixtures can pass
// plain literals.
System_String* ProbeText(const char* text)
{
    return reinterpret_cast<System_String*>(kovra::vm::String::New(text));
}

void Print(const char* text)
{
    ScriptTests_Probe_Print(ProbeText(text), MethodOf(kovra::ids::kMethod_ScriptTests_Probe_Print));
}

void PrintOwner(const char* text, PalvoEngine_Component* owner)
{
    ScriptTests_Probe_PrintOwner(ProbeText(text), owner, MethodOf(kovra::ids::kMethod_ScriptTests_Probe_PrintOwner));
}

void DestroyOwner(PalvoEngine_Component* owner)
{
    ScriptTests_Probe_DestroyOwner(owner, MethodOf(kovra::ids::kMethod_ScriptTests_Probe_DestroyOwner));
}

// Does the same as ScriptTests_Probe_Throw but takes a C string. Code placed after a call to it
// would not run, so callers make it their last step.
void RaiseProbeInvalidOperation(const char* message)
{
    auto* exception = As<System_InvalidOperationException>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_System_InvalidOperationException)));
    System_InvalidOperationException__ctor_String(exception, ProbeText(message), MethodOf(kovra::ids::kMethod_System_InvalidOperationException__ctor_String));
    kovra::vm::Exception::Raise(exception);
}
}

// Each LifecycleProbe message prints its own fixed text, so the order of the lines in the log is
// the order in which the host made the calls.
void ScriptTests_LifecycleProbe_Awake(ScriptTests_LifecycleProbe*, const KovraMethodInfo*)
{
    Print("LifecycleProbe Awake");
}

void ScriptTests_LifecycleProbe_OnEnable(ScriptTests_LifecycleProbe*, const KovraMethodInfo*)
{
    Print("LifecycleProbe OnEnable");
}

void ScriptTests_LifecycleProbe_Start(ScriptTests_LifecycleProbe*, const KovraMethodInfo*)
{
    Print("LifecycleProbe Start");
}

void ScriptTests_LifecycleProbe_Update(ScriptTests_LifecycleProbe* __this, const KovraMethodInfo*)
{
    // Counts before printing, so from a zero start the first Update prints 1 and the third prints
    // 3.
    __this->updates++;
    ScriptTests_Probe_PrintNumber(ProbeText("LifecycleProbe Update"), __this->updates, MethodOf(kovra::ids::kMethod_ScriptTests_Probe_PrintNumber));
}

void ScriptTests_LifecycleProbe_OnDisable(ScriptTests_LifecycleProbe*, const KovraMethodInfo*)
{
    Print("LifecycleProbe OnDisable");
}

void ScriptTests_LifecycleProbe_OnDestroy(ScriptTests_LifecycleProbe*, const KovraMethodInfo*)
{
    Print("LifecycleProbe OnDestroy");
}

void ScriptTests_ThrowingProbe__ctor(ScriptTests_ThrowingProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Keeps no state, so it raises on every call and not just the first.
void ScriptTests_ThrowingProbe_Update(ScriptTests_ThrowingProbe*, const KovraMethodInfo*)
{
    RaiseProbeInvalidOperation("ThrowingProbe fails every frame");
}

void ScriptTests_StartOnlyProbe__ctor(ScriptTests_StartOnlyProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// StartOnlyProbe has no other message, so its Start has to be reached without an Awake, OnEnable
// or Update beside it.
void ScriptTests_StartOnlyProbe_Start(ScriptTests_StartOnlyProbe*, const KovraMethodInfo*)
{
    Print("StartOnlyProbe Start");
}

void ScriptTests_AwakeThrowsProbe__ctor(ScriptTests_AwakeThrowsProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_AwakeThrowsProbe_Awake(ScriptTests_AwakeThrowsProbe*, const KovraMethodInfo*)
{
    // Printed before the exception, since nothing after the raise runs; the line shows that Awake
    // was entered.
    Print("AwakeThrowsProbe Awake");
    RaiseProbeInvalidOperation("Awake fails");
}

// Its line in the log shows whether the behaviour was still enabled after its Awake had failed.
void ScriptTests_AwakeThrowsProbe_OnEnable(ScriptTests_AwakeThrowsProbe*, const KovraMethodInfo*)
{
    Print("AwakeThrowsProbe OnEnable");
}

void ScriptTests_SelfDestroyingProbe__ctor(ScriptTests_SelfDestroyingProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_SelfDestroyingProbe_Awake(ScriptTests_SelfDestroyingProbe* __this, const KovraMethodInfo*)
{
    Print("SelfDestroyingProbe Awake");
    // Asks for the destruction from inside the object's own Awake, so the object's owner is being
    // removed while its first message is still running. The print comes before it.
    DestroyOwner(__this);
}

// Together with Start below, this shows in the log which messages still arrive after Awake asked
// for the owner's destruction.
void ScriptTests_SelfDestroyingProbe_OnEnable(ScriptTests_SelfDestroyingProbe*, const KovraMethodInfo*)
{
    Print("SelfDestroyingProbe OnEnable");
}

void ScriptTests_SelfDestroyingProbe_Start(ScriptTests_SelfDestroyingProbe*, const KovraMethodInfo*)
{
    Print("SelfDestroyingProbe Start");
}

void ScriptTests_AssetProbe__ctor(ScriptTests_AssetProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_ScriptableObject__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_ScriptableObject__ctor));
}

// AssetProbe is built as a ScriptableObject and answers Awake, OnEnable, OnDisable and OnDestroy,
// with no Start or Update.
void ScriptTests_AssetProbe_Awake(ScriptTests_AssetProbe*, const KovraMethodInfo*)
{
    Print("AssetProbe Awake");
}

void ScriptTests_AssetProbe_OnEnable(ScriptTests_AssetProbe*, const KovraMethodInfo*)
{
    Print("AssetProbe OnEnable");
}

void ScriptTests_AssetProbe_OnDisable(ScriptTests_AssetProbe*, const KovraMethodInfo*)
{
    Print("AssetProbe OnDisable");
}

void ScriptTests_AssetProbe_OnDestroy(ScriptTests_AssetProbe*, const KovraMethodInfo*)
{
    Print("AssetProbe OnDestroy");
}

void ScriptTests_StateProbe__ctor(ScriptTests_StateProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_StateMachineBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_StateMachineBehaviour__ctor));
}

// StateProbe is a StateMachineBehaviour, not a MonoBehaviour. Update and OnCollisionEnter print so
// that any delivery of these component messages to it would show in the log.
void ScriptTests_StateProbe_Update(ScriptTests_StateProbe*, const KovraMethodInfo*)
{
    Print("StateProbe Update");
}

void ScriptTests_StateProbe_OnCollisionEnter(ScriptTests_StateProbe*, System_Object*, const KovraMethodInfo*)
{
    Print("StateProbe OnCollisionEnter");
}

// PrintEnter(stateInfo.shortNameHash, layerIndex);
void ScriptTests_StateProbe_OnStateEnter(ScriptTests_StateProbe*, PalvoEngine_Animator*, PalvoEngine_AnimatorStateInfo stateInfo, int32_t layerIndex,
                                         const KovraMethodInfo*)
{
    // stateInfo arrives by value, so the getter is given the address of this call's own copy,
    // which stays valid until the method returns.
    const int32_t hash = PalvoEngine_AnimatorStateInfo_get_shortNameHash(&stateInfo, MethodOf(kovra::ids::kMethod_PalvoEngine_AnimatorStateInfo_get_shortNameHash));
    ScriptTests_StateProbe_PrintEnter(hash, layerIndex, MethodOf(kovra::ids::kMethod_ScriptTests_StateProbe_PrintEnter));
}

void ScriptTests_YieldList__ctor(ScriptTests_YieldList* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// Walks the items and prints each step. Two items give name 1 and true, name 2 and true, then name
// "end" and false.
bool ScriptTests_YieldList_MoveNext(ScriptTests_YieldList* __this, const KovraMethodInfo*)
{
    // A missing array counts as an empty one, so the first call then prints "end" and returns
    // false.
    const int32_t length = __this->items != nullptr ? static_cast<int32_t>(__this->items->length) : 0;
    // The index is not moved at the end, so further calls print "end" again, and get_Current still
    // gives the last item.
    if (__this->index >= length)
    {
        ScriptTests_Probe_PrintPair(__this->name, ProbeText("end"), MethodOf(kovra::ids::kMethod_ScriptTests_Probe_PrintPair));
        return false;
    }
    // Raised before printing, so index is the number of items handed out and the printed numbers
    // begin at 1.
    __this->index++;
    ScriptTests_Probe_PrintNumber(__this->name, __this->index, MethodOf(kovra::ids::kMethod_ScriptTests_Probe_PrintNumber));
    return true;
}

// index is one ahead of the current item: with index 2 this reads element 1. Before the first
// MoveNext there is no current item and the result is null, which also keeps the index from going
// to -1.
System_Object* ScriptTests_YieldList_get_Current(ScriptTests_YieldList* __this, const KovraMethodInfo*)
{
    if (__this->index == 0)
        return nullptr;
    return LoadElement<System_Object*>(__this->items, __this->index - 1);
}

void ScriptTests_YieldList_Reset(ScriptTests_YieldList* __this, const KovraMethodInfo*)
{
    // name and items are kept, so the same list can be walked again from its first item.
    __this->index = 0;
}

void ScriptTests_YieldOnce__ctor(ScriptTests_YieldOnce* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

bool ScriptTests_YieldOnce_MoveNext(ScriptTests_YieldOnce* __this, const KovraMethodInfo*)
{
    // The first call makes steps 1 and returns true; the second makes it 2 and returns false, as
    // do later ones. The iterator thus yields exactly once until Reset.
    return ++__this->steps == 1;
}

System_Object* ScriptTests_YieldOnce_get_Current(ScriptTests_YieldOnce*, const KovraMethodInfo*)
{
    // The single yield carries no wait object, just null.
    return nullptr;
}

void ScriptTests_YieldOnce_Reset(ScriptTests_YieldOnce* __this, const KovraMethodInfo*)
{
    __this->steps = 0;
}

void ScriptTests_CallProbe__ctor(ScriptTests_CallProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Builds the iterator and returns it without taking a step, so nothing is printed until the caller
// first calls MoveNext.
KovraObject* ScriptTests_CallProbe_Run(ScriptTests_CallProbe*, System_Object* items, const KovraMethodInfo*)
{
    auto* list = As<ScriptTests_YieldList>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_ScriptTests_YieldList)));
    ScriptTests_YieldList__ctor(list, MethodOf(kovra::ids::kMethod_ScriptTests_YieldList__ctor));
    list->name = ProbeText("Run");
    // The cast checks nothing, so items must be null or an array of object references, which is
    // how get_Current reads its elements.
    list->items = reinterpret_cast<KovraArray*>(items);
    return list;
}

void ScriptTests_CallProbe_TakeFloat(ScriptTests_CallProbe*, float value, const KovraMethodInfo*)
{
    ScriptTests_Probe_PrintFloat(ProbeText("TakeFloat"), value, MethodOf(kovra::ids::kMethod_ScriptTests_Probe_PrintFloat));
}

void ScriptTests_CallProbe_TakeLong(ScriptTests_CallProbe*, int64_t value, const KovraMethodInfo*)
{
    // Only the low 32 bits are printed: 4294967301, which is 2^32 + 5, shows as 5. Values within
    // the 32-bit range print unchanged.
    ScriptTests_Probe_PrintNumber(ProbeText("TakeLong"), static_cast<int32_t>(value), MethodOf(kovra::ids::kMethod_ScriptTests_Probe_PrintNumber));
}

void ScriptTests_CallProbe_NoArguments(ScriptTests_CallProbe*, const KovraMethodInfo*)
{
    Print("NoArguments");
}

// Both values are dropped, so the log shows that the call arrived but not what it was given.
void ScriptTests_CallProbe_TwoArguments(ScriptTests_CallProbe*, int32_t, int32_t, const KovraMethodInfo*)
{
    Print("TwoArguments");
}

void ScriptTests_CallProbe_Ping(ScriptTests_CallProbe* __this, const KovraMethodInfo*)
{
    // Prints through the owner, so that when several objects receive the call the log can tell
    // them apart.
    PrintOwner("Ping", __this);
}

void ScriptTests_CallProbe_DestroySelf(ScriptTests_CallProbe* __this, const KovraMethodInfo*)
{
    // The owner is printed first, while it has not yet been asked to go.
    PrintOwner("DestroySelf", __this);
    DestroyOwner(__this);
}

void ScriptTests_CallProbe_Bump(ScriptTests_CallProbe* __this, const KovraMethodInfo*)
{
    PrintOwner("Bump", __this);
}

// The collision argument is not looked at, so any object, or null, gives the same line.
void ScriptTests_CallProbe_OnCollisionEnter(ScriptTests_CallProbe*, System_Object*, const KovraMethodInfo*)
{
    Print("OnCollisionEnter");
}

void ScriptTests_CallProbe_OnWillRenderObject(ScriptTests_CallProbe*, const KovraMethodInfo*)
{
    Print("OnWillRenderObject");
}

void ScriptTests_InterfaceProbe__ctor(ScriptTests_InterfaceProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_InterfaceProbe_Touch(ScriptTests_InterfaceProbe*, const KovraMethodInfo*)
{
}

// Does not set count, so counting starts from the new object's own value.
void ScriptTests_CountingProbe__ctor(ScriptTests_CountingProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_CountingProbe_Update(ScriptTests_CountingProbe* __this, const KovraMethodInfo*)
{
    // Prints nothing; the number of updates has to be read from the field.
    __this->count++;
}

void ScriptTests_CallProbe_Crowd(ScriptTests_CallProbe* __this, const KovraMethodInfo*)
{
    PrintOwner("Crowd", __this);
    // Removes a sibling during the call. When the siblings are being sent the same message, their
    // list changes in the middle of the delivery, and the owner lines show who was still reached.
    ScriptTests_Probe_DestroyNextSibling(__this, MethodOf(kovra::ids::kMethod_ScriptTests_Probe_DestroyNextSibling));
}

void ScriptTests_ShaderProbe__ctor(ScriptTests_ShaderProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Returns the iterator and draws nothing itself; the drawing is left to
// ScriptTests_ShaderProbeFrames_MoveNext.
KovraObject* ScriptTests_ShaderProbe_Start(ScriptTests_ShaderProbe*, const KovraMethodInfo*)
{
    auto* frames = As<ScriptTests_ShaderProbeFrames>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_ScriptTests_ShaderProbeFrames)));
    ScriptTests_ShaderProbeFrames__ctor(frames, MethodOf(kovra::ids::kMethod_ScriptTests_ShaderProbeFrames__ctor));
    return frames;
}

void ScriptTests_ShaderProbe_Update(ScriptTests_ShaderProbe*, const KovraMethodInfo*)
{
}

void ScriptTests_ShaderProbe_OnDestroy(ScriptTests_ShaderProbe*, const KovraMethodInfo*)
{
    // The call is given no instance, so what it releases is not held by this one probe. Destroying
    // any ShaderProbe releases the cases.
    ScriptTests_ShaderProbe_ReleaseCases(MethodOf(kovra::ids::kMethod_ScriptTests_ShaderProbe_ReleaseCases));
}

void ScriptTests_ShaderAssetProbe__ctor(ScriptTests_ShaderAssetProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// ShaderAssetProbe.Describe(); return new ShaderAssetProbeFrames();
KovraObject* ScriptTests_ShaderAssetProbe_Start(ScriptTests_ShaderAssetProbe*, const KovraMethodInfo*)
{
    // Runs before the iterator exists, so the description is out before the first DrawSquares.
    ScriptTests_ShaderAssetProbe_Describe(MethodOf(kovra::ids::kMethod_ScriptTests_ShaderAssetProbe_Describe));
    auto* frames = As<ScriptTests_ShaderAssetProbeFrames>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_ScriptTests_ShaderAssetProbeFrames)));
    ScriptTests_ShaderAssetProbeFrames__ctor(frames, MethodOf(kovra::ids::kMethod_ScriptTests_ShaderAssetProbeFrames__ctor));
    return frames;
}

void ScriptTests_ShaderAssetProbe_Update(ScriptTests_ShaderAssetProbe*, const KovraMethodInfo*)
{
}

void ScriptTests_ShaderAssetProbeFrames__ctor(ScriptTests_ShaderAssetProbeFrames* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// if (started) ShaderAssetProbe.DrawSquares(); started = true; return true;
bool ScriptTests_ShaderAssetProbeFrames_MoveNext(ScriptTests_ShaderAssetProbeFrames* __this, const KovraMethodInfo*)
{
    // The first call only sets the flag, so drawing starts with the second call, after the wait
    // object from get_Current has been handed out once. From then on every call draws.
    if (__this->started)
        ScriptTests_ShaderAssetProbe_DrawSquares(MethodOf(kovra::ids::kMethod_ScriptTests_ShaderAssetProbe_DrawSquares));
    __this->started = true;
    return true;
}

// new WaitForEndOfFrame()
System_Object* ScriptTests_ShaderAssetProbeFrames_get_Current(ScriptTests_ShaderAssetProbeFrames*, const KovraMethodInfo*)
{
    return As<System_Object>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_PalvoEngine_WaitForEndOfFrame)));
}

void ScriptTests_ShaderAssetProbeFrames_Reset(ScriptTests_ShaderAssetProbeFrames* __this, const KovraMethodInfo*)
{
    // The next MoveNext skips its draw again, just as the first one did.
    __this->started = false;
}

void ScriptTests_ShaderProbeFrames__ctor(ScriptTests_ShaderProbeFrames* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// Follows the same pattern as ShaderAssetProbeFrames: the first call skips the draw, each later
// one draws, and the result is true every time, so the iterator does not end by itself.
bool ScriptTests_ShaderProbeFrames_MoveNext(ScriptTests_ShaderProbeFrames* __this, const KovraMethodInfo*)
{
    if (__this->started)
        ScriptTests_ShaderProbe_DrawCases(MethodOf(kovra::ids::kMethod_ScriptTests_ShaderProbe_DrawCases));
    __this->started = true;
    return true;
}

System_Object* ScriptTests_ShaderProbeFrames_get_Current(ScriptTests_ShaderProbeFrames*, const KovraMethodInfo*)
{
    // Makes a new wait object on each read and leaves started alone, so reading Current does not
    // move the iterator on.
    return As<System_Object>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_PalvoEngine_WaitForEndOfFrame)));
}

void ScriptTests_ShaderProbeFrames_Reset(ScriptTests_ShaderProbeFrames* __this, const KovraMethodInfo*)
{
    __this->started = false;
}

// calls++; lastGroup = group; lastCount = count;
// if (count > 0) { firstIndex = *(int*)events; firstPrevious = ((byte*)events)[4]; firstCurrent = ((byte*)events)[5]; }
void ScriptTests_CullingGroupReceiver_SendEvents(PalvoEngine_CullingGroup* group, intptr_t events, int32_t count, const KovraMethodInfo*)
{
    // The results go to static fields, since the receiver has no instance. They are shared by all
    // groups, and each call overwrites the last group and count.
    auto* statics = StaticFields<ScriptTests_CullingGroupReceiver_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_CullingGroupReceiver));
    statics->calls++;
    statics->lastGroup = group;
    statics->lastCount = count;
    // With a count of 0 the events pointer is not read, so it may be null. The three first fields
    // then keep the values of an earlier call, so look at lastCount before using them.
    if (count > 0)
    {
        // Only the first record is read, however many there are. Its index takes bytes 0 to 3, and
        // bytes 4 and 5 are the previous and current states, copied whole with no bits masked off.
        // On a little-endian machine the bytes 7, 0, 0, 0, 1, 2 give index 7, previous 1 and
        // current 2.
        const uint8_t* record = reinterpret_cast<const uint8_t*>(events);
        statics->firstIndex = *reinterpret_cast<const int32_t*>(record);
        statics->firstPrevious = record[4];
        statics->firstCurrent = record[5];
    }
}

void ScriptTests_RenderObjectProbe__ctor(ScriptTests_RenderObjectProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// calls++;
void ScriptTests_RenderObjectProbe_OnRenderObject(ScriptTests_RenderObjectProbe*, const KovraMethodInfo*)
{
    // The counter is static, so all probes add to the same number: two probes called once each
    // raise it by 2.
    StaticFields<ScriptTests_RenderObjectProbe_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_RenderObjectProbe))->calls++;
}
