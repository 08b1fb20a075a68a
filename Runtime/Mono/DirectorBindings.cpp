// Internal calls of PalvoEngine.Experimental.Director.Playable over the director's graph nodes. A
// managed playable's first field is its node; a node knows its managed object, so the graph's
// queries hand managed playables back. Releasing only queues the node (a finaliser releases on its
// own thread); the director destroys queued nodes on the main thread.
#include "KovraSet/Layouts.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/DirectorScripting.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
using ManagedPlayable = PalvoEngine_Experimental_Director_Playable;
using ManagedList = System_Collections_Generic_List_1_System_Object;

// Null both for a null object and for a playable whose node has been released, as m_Ptr is then
// zero.
Playable* NodeOf(ManagedPlayable* self)
{
    return self != nullptr ? reinterpret_cast<Playable*>(self->m_Ptr) : nullptr;
}

// For calls that need a live node. It relies on the raise not returning, since the dereference
// follows directly.
Playable& Node(ManagedPlayable* self)
{
    Playable* node = NodeOf(self);
    if (node == nullptr)
        ScriptingRaiseNullReference("GetRef");
    return *node;
}

ManagedPlayable* ManagedOf(const Playable* node)
{
    return reinterpret_cast<ManagedPlayable*>(Playable::GetManagedObject(node));
}

ScriptingClass* PlayableClass()
{
    return GetCommonScriptingClasses().Class("PalvoEngine.Experimental.Director", "Playable");
}

// Gives a new array with one element per entry, in port order, so an index into it is also the
// index GetInput or GetOutput takes.
template<class Entries>
ScriptingArray* ManagedArray(const Entries& entries)
{
    const int32_t count = static_cast<int32_t>(entries.size());
    ScriptingArray* array = ScriptingArrayNew(PlayableClass(), sizeof(void*), count);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetElement(array, i, reinterpret_cast<ScriptingObject*>(ManagedOf(entries[static_cast<size_t>(i)].playable)));
    return array;
}

// The list's items array is replaced by one of exactly the count only when it is too short;
// elements past the count stay as they were.
template<class Entries>
void FillList(ScriptingObject* list, const Entries& entries)
{
    auto* managed = reinterpret_cast<ManagedList*>(list);
    const int32_t count = static_cast<int32_t>(entries.size());
    // With 4 slots and 2 entries the array is kept and slots 0 and 1 are written; with 5 entries a
    // new array of length 5 takes its place.
    if (managed->_items == nullptr || ScriptingArrayLength(managed->_items) < count)
        managed->_items = ScriptingArrayNew(PlayableClass(), sizeof(void*), count);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetElement(managed->_items, i, reinterpret_cast<ScriptingObject*>(ManagedOf(entries[static_cast<size_t>(i)].playable)));
    managed->_size = count;
    // Enumerators of the managed List compare this number, so a foreach already running over the
    // list notices the change.
    managed->_version += 1;
}

template<class Entries>
ManagedPlayable* EntryAt(const Entries& entries, int32_t index)
{
    // An index out of range gives null instead of raising. The test is made on signed values,
    // before the cast would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int32_t>(entries.size()))
        return nullptr;
    return ManagedOf(entries[static_cast<size_t>(index)].playable);
}

void Playable_InstantiateEnginePlayable(ManagedPlayable* self)
{
    // Node cannot do this check, because it would also raise for an m_Ptr that is still zero, as
    // it is before the node exists.
    if (self == nullptr)
        ScriptingRaiseNullReference("GetRef");
    self->m_Ptr = reinterpret_cast<intptr_t>(PALVO_NEW(Playable, kMemDirector, reinterpret_cast<ScriptingObject*>(self)));
}

// Never raises; from any thread.
void Playable_ReleaseEnginePlayable(ManagedPlayable* self)
{
    if (self == nullptr)
        return;
    // Reads and clears the pointer in one atomic step. If an explicit release and the finaliser
    // both get here, one receives the node and the other zero, so it is queued once.
    Playable* node = reinterpret_cast<Playable*>(__atomic_exchange_n(&self->m_Ptr, 0, __ATOMIC_ACQ_REL));
    if (node != nullptr)
        DirectorManager::DestroyPlayableLater(node);
}

int32_t Playable_GenerateUniqueId()
{
    return GenerateUniquePlayableId();
}

int32_t Playable_GetUniqueIDInternal(ManagedPlayable* self)
{
    // The id is the node's address cut to its low 32 bits: 0x7F0012345678 gives 0x12345678. It is
    // unrelated to the numbers from GenerateUniqueId and raises for a released playable.
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(&Node(self)));
}

int32_t Playable_ConnectInternal(ManagedPlayable* source, ManagedPlayable* target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    // NodeOf rather than Node: a null or released playable is passed on as a null pointer and does
    // not raise here. The bool becomes 1 or 0 for the managed side.
    return Playable::Connect(NodeOf(source), NodeOf(target), sourceOutputPort, targetInputPort) ? 1 : 0;
}

void Playable_DisconnectInternal(ManagedPlayable* target, int32_t inputPort)
{
    Playable::Disconnect(NodeOf(target), inputPort);
}

int32_t Playable_SetInputWeightInternal(ManagedPlayable* self, int32_t index, float weight)
{
    // The result is 1 whatever the index was; a null or released playable raises before that.
    Playable::SetInputWeight(&Node(self), index, weight);
    return 1;
}

float Playable_GetInputWeightInternal(ManagedPlayable* self, int32_t index)
{
    return Playable::GetInputWeight(&Node(self), index);
}

// The one-line calls from here on go through Node, so using a playable after its release raises a
// null reference in the script.
double Playable_GetTime(ManagedPlayable* self) { return Node(self).GetTime(); }
void Playable_SetTime(ManagedPlayable* self, double value) { Node(self).SetTime(value); }
int32_t Playable_GetState(ManagedPlayable* self) { return Node(self).GetPlayState(); }
void Playable_SetState(ManagedPlayable* self, int32_t value) { Node(self).SetPlayState(value); }
int32_t Playable_GetInputCount(ManagedPlayable* self) { return Node(self).GetInputCount(); }
int32_t Playable_GetOutputCount(ManagedPlayable* self) { return Node(self).GetOutputCount(); }
ManagedPlayable* Playable_GetInput(ManagedPlayable* self, int32_t index) { return EntryAt(Node(self).GetInputs(), index); }
ManagedPlayable* Playable_GetOutput(ManagedPlayable* self, int32_t index) { return EntryAt(Node(self).GetOutputs(), index); }
KovraArray* Playable_GetInputs(ManagedPlayable* self) { return ManagedArray(Node(self).GetInputs()); }
KovraArray* Playable_GetOutputs(ManagedPlayable* self) { return ManagedArray(Node(self).GetOutputs()); }
void Playable_ClearInputs(ManagedPlayable* self) { Playable::ClearInputs(&Node(self)); }

void Playable_GetInputsInternal(ManagedPlayable* self, System_Object* list)
{
    // Checked before the node, so a null list is reported even when the playable has been released
    // as well.
    if (list == nullptr)
        ScriptingRaiseArgumentException("The results list cannot be null");
    FillList(list, Node(self).GetInputs());
}

void Playable_GetOutputsInternal(ManagedPlayable* self, System_Object* list)
{
    if (list == nullptr)
        ScriptingRaiseArgumentException("The results list cannot be null");
    FillList(list, Node(self).GetOutputs());
}

// ---- what the director asks of the script host ----

ScriptingClass* ClassOf(ScriptingObject* object)
{
    return ScriptingObjectGetClass(object);
}

// Looks only at the class given, not its bases. A caller that wants an inherited method has to
// climb with the parent hook in the same table.
const ScriptingMethod* FindOwnMethod(ScriptingClass* klass, const char* name)
{
    return ScriptingFindMethodWithFlags(klass, name, -1, kScriptingDoNotSearchBase);
}

// FrameData's fields in order with natural alignment.
struct ManagedFrameData
{
    int32_t updateId;
    // Aligned to 8 bytes, time starts at offset 8 after 4 bytes of padding, lastTime at 16 and
    // timeScale at 24, 32 bytes in all. The struct is passed by address, so the managed layout has
    // to agree.
    double time;
    double lastTime;
    float timeScale;
};

ManagedFrameData FrameDataOf(const ManagedFrameInfo& info)
{
    // Filled by position: time and lastTime have the same type, so swapping them would compile and
    // hand scripts the wrong values.
    return ManagedFrameData{info.updateId, info.time, info.lastTime, info.timeScale};
}

void InvokePrepareFrame(const ScriptingMethod* method, ScriptingObject* target, const ManagedFrameInfo& info)
{
    // Declared before the invocation, so the address given to AddStruct stays valid until Invoke
    // has returned.
    ManagedFrameData data = FrameDataOf(info);
    ScriptingInvocation call(method);
    call.object = target;
    call.arguments.AddStruct(&data);
    call.Invoke();
}

void InvokeProcessFrame(const ScriptingMethod* method, ScriptingObject* target, const ManagedFrameInfo& info, ScriptingObject* playerData)
{
    ManagedFrameData data = FrameDataOf(info);
    ScriptingInvocation call(method);
    call.object = target;
    call.arguments.AddStruct(&data);
    // Arguments are added in the order of the managed parameters, the frame data first and the
    // player data second.
    call.arguments.AddObject(playerData);
    call.Invoke();
}

// The script receives the time as a float, while get_time and set_time on the node work in double.
void InvokeOnSetTime(const ScriptingMethod* method, ScriptingObject* target, float time)
{
    ScriptingInvocation call(method);
    call.object = target;
    call.arguments.AddFloat(time);
    call.Invoke();
}

void InvokeOnSetPlayState(const ScriptingMethod* method, ScriptingObject* target, int32_t state)
{
    ScriptingInvocation call(method);
    call.object = target;
    call.arguments.AddEnum(state);
    call.Invoke();
}

void ClearNativePointer(ScriptingObject* object)
{
    // Pairs with the exchange in Playable_ReleaseEnginePlayable: once the pointer is zero, a later
    // release queues nothing and Node raises instead of reaching the node.
    __atomic_store_n(&reinterpret_cast<ManagedPlayable*>(object)->m_Ptr, 0, __ATOMIC_RELEASE);
}

// Initialised by position, so the order must follow the members of DirectorScriptingHooks. It sits
// at namespace scope because the director is given its address, not a local copy.
const DirectorScriptingHooks kDirectorScriptingHooks = {
    &ClassOf,           &ScriptingClassGetParent, &ScriptingClassIsGenericDefinition, &PlayableClass,      &FindOwnMethod,
    &InvokePrepareFrame, &InvokeProcessFrame,     &InvokeOnSetTime,                   &InvokeOnSetPlayState, &ClearNativePointer,
};
}

// One name yields both the managed method string and the identifier of the call. GetInput, for
// example, gives "...Playable::GetInput" and PalvoEngine_Experimental_Director_Playable_GetInput.
#define PLAYABLE_CALL(name, function)                                                                                  \
    ScriptingAddInternalCall("PalvoEngine.Experimental.Director.Playable::" #name, PalvoEngine_Experimental_Director_Playable_##name, \
                             &function)

// The hooks are installed first, so they are in place before the first of the calls that create
// playables is registered.
void RegisterDirectorBindings()
{
    SetDirectorScriptingHooks(&kDirectorScriptingHooks);
    PLAYABLE_CALL(GenerateUniqueId, Playable_GenerateUniqueId);
    PLAYABLE_CALL(InstantiateEnginePlayable, Playable_InstantiateEnginePlayable);
    PLAYABLE_CALL(ReleaseEnginePlayable, Playable_ReleaseEnginePlayable);
    PLAYABLE_CALL(GetUniqueIDInternal, Playable_GetUniqueIDInternal);
    PLAYABLE_CALL(ConnectInternal, Playable_ConnectInternal);
    PLAYABLE_CALL(DisconnectInternal, Playable_DisconnectInternal);
    PLAYABLE_CALL(SetInputWeightInternal, Playable_SetInputWeightInternal);
    PLAYABLE_CALL(GetInputWeightInternal, Playable_GetInputWeightInternal);
    PLAYABLE_CALL(GetInputsInternal, Playable_GetInputsInternal);
    PLAYABLE_CALL(GetOutputsInternal, Playable_GetOutputsInternal);
    PLAYABLE_CALL(get_time, Playable_GetTime);
    PLAYABLE_CALL(set_time, Playable_SetTime);
    PLAYABLE_CALL(get_state, Playable_GetState);
    PLAYABLE_CALL(set_state, Playable_SetState);
    PLAYABLE_CALL(get_inputCount, Playable_GetInputCount);
    PLAYABLE_CALL(get_outputCount, Playable_GetOutputCount);
    PLAYABLE_CALL(GetInput, Playable_GetInput);
    PLAYABLE_CALL(GetOutput, Playable_GetOutput);
    PLAYABLE_CALL(ClearInputs, Playable_ClearInputs);
    // Written out because the identifiers end in _0 while the managed names do not, which the
    // macro cannot express.
    ScriptingAddInternalCall("PalvoEngine.Experimental.Director.Playable::GetInputs", PalvoEngine_Experimental_Director_Playable_GetInputs_0, &Playable_GetInputs);
    ScriptingAddInternalCall("PalvoEngine.Experimental.Director.Playable::GetOutputs", PalvoEngine_Experimental_Director_Playable_GetOutputs_0, &Playable_GetOutputs);
}

void ReleasePlayablesHeldByScripts()
{
    // The reset comes before the hooks are removed, so anything the director asks of the script
    // host during it can still be answered. With no director there is nothing to reset, and only
    // the hooks are cleared.
    if (DirectorManager* director = DirectorManager::GetIfCreated())
        director->Reset();
    SetDirectorScriptingHooks(nullptr);
}
