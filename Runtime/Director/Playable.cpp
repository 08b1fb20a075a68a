/*
 * Implements the playable graph: pooled connection records, the nodes that hold them and the
 * depth-first walk that runs their callbacks. A playable takes a record when constructed, may swap
 * it for a larger one as inputs are appended, and gives it back when destroyed. Connect and
 * Disconnect write both ends of a link, and Traverse follows the inputs down from a root to
 * PrepareFrame or ProcessFrame, which forward to script methods found through the director's
 * table. Get and Put change the shared pool atomically, while Create and Destroy use plain writes
 * and need the pool to themselves.
 */
#include "Runtime/Director/Playable.h"

#include <new>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/DirectorScripting.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// ---- node pool ----

namespace
{
// allocated counts the records made for the class, free or in use; inUse counts those handed out.
// A null freeList means the pool does not exist.
struct PoolClass
{
    int32_t allocated;
    int32_t inUse;
    AtomicStack* freeList;
};

struct Pool
{
    // Share of a class's allocated count that Refill adds once its free list is empty; 1 doubles
    // the class.
    float refillRatio = 1.0f;
    // Set when Get finds no free record and cleared at the end of Refill, which can so return at
    // once when nothing was missed.
    int32_t dirty = 0;
    PoolClass classes[PlayableNodePool::kSizeClassCount] = {};
};

Pool s_Pool;

// Built by placement new in pool-labelled memory, so it must be freed by FreeNode and not by
// delete. The reserve gives 4 entries for class 0 and 64 for class 4.
PlayableNode* NewNode(int32_t sizeClass)
{
    void* memory = PALVO_MALLOC_ALIGNED(kMemDirector, sizeof(PlayableNode), 16);
    PlayableNode* node = new (memory) PlayableNode();
    node->poolLink.next = nullptr;
    node->sizeClass = sizeClass;
    node->inputs.reserve(static_cast<size_t>(4) << sizeClass);
    node->outputs.reserve(static_cast<size_t>(4) << sizeClass);
    return node;
}

void FreeNode(PlayableNode* node)
{
    node->~PlayableNode();
    PALVO_FREE(kMemDirector, node);
}

// Steps back from the embedded link to the record around it; valid only for links that are a
// PlayableNode's poolLink.
PlayableNode* NodeOf(AtomicStackNode* link)
{
    return reinterpret_cast<PlayableNode*>(reinterpret_cast<char*>(link) - offsetof(PlayableNode, poolLink));
}

void SetDirty()
{
    int32_t expected = __atomic_load_n(&s_Pool.dirty, __ATOMIC_RELAXED);
    // The weak exchange may fail spuriously. It then reloads expected, and the loop ends once this
    // thread or another has stored 1.
    while (expected == 0 && !__atomic_compare_exchange_n(&s_Pool.dirty, &expected, 1, true, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED))
    {
    }
}
}  // namespace

void PlayableNodePool::Create()
{
    if (IsCreated())
        return;
    s_Pool.refillRatio = 1.0f;
    s_Pool.dirty = 0;
    for (PoolClass& c : s_Pool.classes)
    {
        c.allocated = 0;
        c.inUse = 0;
        c.freeList = CreateAtomicStack();
    }
}

// Frees only the records lying in the free lists. Those still held by playables are freed later by
// Put, which knows the pool is gone from the null freeList set here.
void PlayableNodePool::Destroy()
{
    for (PoolClass& c : s_Pool.classes)
    {
        if (c.freeList == nullptr)
            continue;
        while (AtomicStackNode* link = c.freeList->Pop())
            FreeNode(NodeOf(link));
        DestroyAtomicStack(c.freeList);
        c.freeList = nullptr;
        c.allocated = 0;
        c.inUse = 0;
    }
    s_Pool.dirty = 0;
}

bool PlayableNodePool::IsCreated()
{
    // Create and Destroy handle all classes together, so class 0 answers for the whole pool.
    return s_Pool.classes[0].freeList != nullptr;
}

// Needs a created pool and a class from 0 to 4; neither is checked. A miss allocates on the
// calling thread and marks the pool dirty so that Refill can stock up.
PlayableNode* PlayableNodePool::Get(int32_t sizeClass)
{
    PoolClass& c = s_Pool.classes[sizeClass];
    PlayableNode* node = nullptr;
    if (AtomicStackNode* link = c.freeList->Pop())
    {
        node = NodeOf(link);
        __atomic_add_fetch(&c.inUse, 1, __ATOMIC_RELAXED);
    }
    else
    {
        node = NewNode(sizeClass);
        __atomic_add_fetch(&c.allocated, 1, __ATOMIC_RELAXED);
        __atomic_add_fetch(&c.inUse, 1, __ATOMIC_RELAXED);
        SetDirty();
    }
    // Put leaves the old entries in place. Clearing drops them here but keeps the capacity the
    // class stands for.
    node->inputs.clear();
    node->outputs.clear();
    return node;
}

void PlayableNodePool::Put(PlayableNode* node)
{
    PoolClass& c = s_Pool.classes[node->sizeClass];
    // A node outliving the pool (an engine playable freed after the director went) is freed.
    if (c.freeList == nullptr)
    {
        FreeNode(node);
        return;
    }
    __atomic_sub_fetch(&c.inUse, 1, __ATOMIC_RELAXED);
    c.freeList->Push(&node->poolLink);
}

// Returns the record to use from now on. The argument may already be back in the pool, so the
// caller must store the result and drop references into the old record. Entries are copied before
// Put because another thread can take the record once it is pushed. Class 4 has no larger class:
// it doubles its capacity in place and keeps its class number.
PlayableNode* PlayableNodePool::Grow(PlayableNode* node)
{
    if (node->sizeClass < kSizeClassCount - 1)
    {
        PlayableNode* grown = Get(node->sizeClass + 1);
        grown->inputs.assign(node->inputs.begin(), node->inputs.end());
        grown->outputs.assign(node->outputs.begin(), node->outputs.end());
        Put(node);
        return grown;
    }
    node->inputs.reserve(node->inputs.capacity() * 2);
    node->outputs.reserve(node->outputs.capacity() * 2);
    return node;
}

void PlayableNodePool::Refill()
{
    if (!IsCreated() || __atomic_load_n(&s_Pool.dirty, __ATOMIC_ACQUIRE) == 0)
        return;
    for (int32_t k = 0; k < kSizeClassCount; ++k)
    {
        PoolClass& c = s_Pool.classes[k];
        const int32_t allocated = __atomic_load_n(&c.allocated, __ATOMIC_RELAXED);
        // Classes that were never used, or that still have a spare record, are left alone.
        if (allocated < 1 || !c.freeList->IsEmpty())
            continue;
        // With 6 allocated and a ratio of 1, 6 more are made and the class ends at 12.
        const int32_t count = static_cast<int32_t>(static_cast<float>(allocated) * s_Pool.refillRatio);
        for (int32_t i = 0; i < count; ++i)
        {
            c.freeList->Push(&NewNode(k)->poolLink);
            __atomic_add_fetch(&c.allocated, 1, __ATOMIC_RELAXED);
        }
    }
    __atomic_store_n(&s_Pool.dirty, 0, __ATOMIC_RELEASE);
}

int32_t PlayableNodePool::GetAllocatedCount(int32_t sizeClass)
{
    return __atomic_load_n(&s_Pool.classes[sizeClass].allocated, __ATOMIC_RELAXED);
}

int32_t PlayableNodePool::GetInUseCount(int32_t sizeClass)
{
    return __atomic_load_n(&s_Pool.classes[sizeClass].inUse, __ATOMIC_RELAXED);
}

bool PlayableNodePool::IsDirty()
{
    return __atomic_load_n(&s_Pool.dirty, __ATOMIC_RELAXED) != 0;
}

// ---- playables ----

namespace
{
// GetIfCreated makes a callback after teardown find no table instead of building a new director.
// Indices -1 and 0 both give null.
const PlayableCallbacks* CallbacksOf(int16_t index)
{
    if (index < 1)
        return nullptr;
    DirectorManager* manager = DirectorManager::GetIfCreated();
    return manager != nullptr ? manager->GetCallbacks(index) : nullptr;
}
}  // namespace

Playable::Playable(ScriptingObject* managed)
{
    // The pool comes with the manager; engine playables made before any script one need it too.
    if (!PlayableNodePool::IsCreated())
        DirectorManager::Get();
    m_Node = PlayableNodePool::Get(0);
    m_Node->outputs.push_back(Output{0, nullptr});
    m_Managed = managed;
    m_CreatedLink.playable = this;
    m_ReleasedLink.playable = this;
    if (managed == nullptr)
        return;
    const ScriptingHooks* hooks = GetScriptingHooks();
    if (hooks != nullptr && hooks->gcHandleNewPinned != nullptr)
        m_Handle = hooks->gcHandleNewPinned(managed);
    const DirectorScriptingHooks* scripting = GetDirectorScriptingHooks();
    if (scripting != nullptr && scripting->classOf != nullptr)
        m_CallbackIndex = DirectorManager::Get().LookupCallbacks(scripting->classOf(managed));
    // Queued last, because the push makes the node reachable from the main thread's drain; its
    // handle and callback index are set by then.
    DirectorManager::QueueCreated(this);
}

// Only the record goes back here. Neighbours' links and the managed handle are not touched, so
// Detach and Release belong before this.
Playable::~Playable()
{
    PlayableNodePool::Put(m_Node);
    m_Node = nullptr;
}

// -1 is the index of a playable whose callbacks were never looked up, as with engine playables.
// Index 0 yields no callbacks either, yet answers false.
bool Playable::CanPrepareOnWorker() const
{
    return m_CallbackIndex == -1;
}

void Playable::PrepareFrame(const PlayableFrameInfo& info)
{
    InvokePrepareFrame(info);
}

// Runs this node's own callback first, then every connected input, whatever its weight or play
// state. m_Node is read afresh for each input, since a callback that appends inputs can replace
// the record.
void Playable::SetTime(double time)
{
    InvokeOnSetTime(time);
    for (size_t i = 0; i < m_Node->inputs.size(); ++i)
        if (Playable* input = m_Node->inputs[i].playable; HoldsPlayable(input))
            input->SetTime(time);
}

double Playable::GetTime() const
{
    return 0.0;
}

void Playable::SetPlayState(int32_t state)
{
    // Stored before the callback and the recursion, so the new state is already in place when
    // scripts run.
    m_PlayState = state;
    InvokeOnSetPlayState(state);
    for (size_t i = 0; i < m_Node->inputs.size(); ++i)
        if (Playable* input = m_Node->inputs[i].playable; HoldsPlayable(input))
            input->SetPlayState(state);
}

int32_t Playable::GetPlayState() const
{
    return m_PlayState;
}

// The base class only passes the values on; an override that wants the inputs below it reached
// must forward them itself.
void Playable::BroadcastToInputs(intptr_t a, intptr_t b)
{
    for (size_t i = 0; i < m_Node->inputs.size(); ++i)
        if (Playable* input = m_Node->inputs[i].playable; HoldsPlayable(input))
            input->BroadcastToInputs(a, b);
}

void Playable::ProcessFrame(int32_t, const PlayableFrameInfo& info, DirectorPlayer*, intptr_t)
{
    InvokeProcessFrame(info);
}

void Playable::Release()
{
    const ScriptingHooks* hooks = GetScriptingHooks();
    if (m_Handle != 0 && hooks != nullptr && hooks->gcHandleFree != nullptr)
        hooks->gcHandleFree(m_Handle);
    // Zeroed so that a second Release cannot free the same handle again.
    m_Handle = 0;
}

void Playable::InvokePrepareFrame(const PlayableFrameInfo& info)
{
    const PlayableCallbacks* callbacks = CallbacksOf(m_CallbackIndex);
    const DirectorScriptingHooks* hooks = GetDirectorScriptingHooks();
    // If the table entry, the method, the managed object or the hooks are absent, the call is
    // silently skipped. The three Invoke methods below follow the same pattern.
    if (callbacks != nullptr && callbacks->prepareFrame != nullptr && m_Managed != nullptr && hooks != nullptr)
        hooks->invokePrepareFrame(callbacks->prepareFrame, m_Managed, MakeManagedFrameInfo(info));
}

void Playable::InvokeProcessFrame(const PlayableFrameInfo& info)
{
    const PlayableCallbacks* callbacks = CallbacksOf(m_CallbackIndex);
    const DirectorScriptingHooks* hooks = GetDirectorScriptingHooks();
    if (callbacks != nullptr && callbacks->processFrame != nullptr && m_Managed != nullptr && hooks != nullptr)
        hooks->invokeProcessFrame(callbacks->processFrame, m_Managed, MakeManagedFrameInfo(info), info.playerData);
}

void Playable::InvokeOnSetTime(double time)
{
    const PlayableCallbacks* callbacks = CallbacksOf(m_CallbackIndex);
    const DirectorScriptingHooks* hooks = GetDirectorScriptingHooks();
    // Scripts receive the time narrowed to float, so large times lose precision.
    if (callbacks != nullptr && callbacks->onSetTime != nullptr && m_Managed != nullptr && hooks != nullptr)
        hooks->invokeOnSetTime(callbacks->onSetTime, m_Managed, static_cast<float>(time));
}

void Playable::InvokeOnSetPlayState(int32_t state)
{
    const PlayableCallbacks* callbacks = CallbacksOf(m_CallbackIndex);
    const DirectorScriptingHooks* hooks = GetDirectorScriptingHooks();
    if (callbacks != nullptr && callbacks->onSetPlayState != nullptr && m_Managed != nullptr && hooks != nullptr)
        hooks->invokeOnSetPlayState(callbacks->onSetPlayState, m_Managed, state);
}

// -1 appends with weight 1 (growing the node first when the append fills it); an existing slot
// takes the source and keeps its weight, unless it feeds a player.
bool Playable::SetInputConnection(Playable* source, int32_t index)
{
    if (index == -1)
    {
        // With capacity 4 and 3 inputs, 3 + 1 >= 4 holds, so the record moves to class 1 before
        // the fourth input is pushed. Grow may return another record, hence the assignment.
        if (m_Node->inputs.size() + 1 >= m_Node->inputs.capacity())
            m_Node = PlayableNodePool::Grow(m_Node);
        m_Node->inputs.push_back(Input{1.0f, source});
        return true;
    }
    if (index < -1 || index >= GetInputCount())
        return false;
    Input& input = m_Node->inputs[static_cast<size_t>(index)];
    if (input.playable == kPlayerMarker)
        return false;
    input.playable = source;
    return true;
}

// -1 stands for port 0. A port that holds a playable refuses any target, null included, so such a
// link has to be undone through Disconnect; an empty port or one holding the player marker is
// overwritten.
bool Playable::SetOutputConnection(Playable* target, int32_t index)
{
    if (index == -1)
        index = 0;
    if (index < 0 || index >= GetOutputCount())
    {
        ErrorString("attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    Output& output = m_Node->outputs[static_cast<size_t>(index)];
    if (HoldsPlayable(output.playable))
    {
        ErrorString(FormatString("Cannot connect output %d, it is already connected, the tree topology will be invalid. Disconnect it first", index).c_str());
        return false;
    }
    output.playable = target;
    return true;
}

// The search starts with the playable itself, so a playable reaches itself. A null or the player
// marker on either side gives false.
bool Playable::Reaches(const Playable* playable, const Playable* ancestor)
{
    if (!HoldsPlayable(playable) || !HoldsPlayable(ancestor))
        return false;
    // Every playable has one output, so the inputs form a tree below it: each node is met once.
    std::vector<const Playable*> pending{playable};
    while (!pending.empty())
    {
        const Playable* p = pending.back();
        pending.pop_back();
        if (p == ancestor)
            return true;
        for (const Input& input : p->GetInputs())
            if (HoldsPlayable(input.playable))
                pending.push_back(input.playable);
    }
    return false;
}

bool Playable::Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    // The traversal recurses through inputs: a playable that fed itself would never end it.
    if (HoldsPlayable(target) && HoldsPlayable(source) && Reaches(source, target))
    {
        ErrorString("Cannot connect the playables: the target would become an input of itself");
        return false;
    }
    // The input side goes first, so a refusal there leaves the source's output untouched. A player
    // marker as target has no input side: only the source's output is set.
    if (HoldsPlayable(target) && !target->SetInputConnection(source, targetInputPort))
        return false;
    if (source != nullptr && !source->SetOutputConnection(target, sourceOutputPort))
        return false;
    return true;
}

void Playable::Disconnect(Playable* target, int32_t inputPort)
{
    if (target == nullptr)
        return;
    if (inputPort < 0 || inputPort >= target->GetInputCount())
    {
        ErrorString(FormatString("Attempt to disconnect invalid input (%d)", inputPort).c_str());
        return;
    }
    Input& input = target->m_Node->inputs[static_cast<size_t>(inputPort)];
    if (HoldsPlayable(input.playable) && !input.playable->m_Node->outputs.empty())
        input.playable->m_Node->outputs[0].playable = nullptr;
    // The entry is emptied, not erased, so later inputs keep their indices and the callers that
    // loop over the input count see it unchanged.
    input.playable = nullptr;
}

void Playable::ClearInputs(Playable* playable)
{
    if (playable == nullptr)
        return;
    for (int32_t i = 0; i < playable->GetInputCount(); ++i)
        Disconnect(playable, i);
    // The output port and what it feeds stay: a playable keeps exactly one output.
    const Output output = playable->m_Node->outputs.empty() ? Output{0, nullptr} : playable->m_Node->outputs[0];
    // The output was copied above because another thread may take and clear the record once it is
    // put back. The replacement is class 0, so a node that had grown gives up its larger capacity.
    PlayableNodePool::Put(playable->m_Node);
    playable->m_Node = PlayableNodePool::Get(0);
    playable->m_Node->outputs.push_back(output);
}

void Playable::Detach(Playable* playable)
{
    if (playable == nullptr)
        return;
    for (int32_t i = 0; i < playable->GetInputCount(); ++i)
        Disconnect(playable, i);
    Playable* parent = playable->m_Node->outputs.empty() ? nullptr : playable->m_Node->outputs[0].playable;
    // Goes through all the parent's slots instead of stopping at the first match. Disconnect also
    // clears this playable's own output.
    if (HoldsPlayable(parent))
        for (int32_t i = 0; i < parent->GetInputCount(); ++i)
            if (parent->m_Node->inputs[static_cast<size_t>(i)].playable == playable)
                Disconnect(parent, i);
}

void Playable::SetInputWeight(Playable* playable, int32_t index, float weight)
{
    // The negated comparison also rejects NaN, which a test for weight < 0 would let through.
    if (playable == nullptr || index < 0 || index >= playable->GetInputCount() || !(weight >= 0.0f))
        return;
    playable->m_Node->inputs[static_cast<size_t>(index)].weight = weight;
}

float Playable::GetInputWeight(const Playable* playable, int32_t index)
{
    if (playable == nullptr || index < 0 || index >= playable->GetInputCount())
        return -1.0f;
    return playable->m_Node->inputs[static_cast<size_t>(index)].weight;
}

// ---- traversal ----

ManagedFrameInfo MakeManagedFrameInfo(const PlayableFrameInfo& info)
{
    // The unsigned update id becomes signed here, so scripts see negative ids past 2147483647.
    return ManagedFrameInfo{static_cast<int32_t>(info.updateId), info.time, info.lastTime, info.timeScale};
}

namespace
{
void PrepareCallback(const PlayableFrameInfo& info, Playable* playable, Playable*, DirectorPlayer*, int32_t, intptr_t)
{
    playable->PrepareFrame(info);
}

void EvaluateCallback(const PlayableFrameInfo& info, Playable* playable, Playable*, DirectorPlayer* player, int32_t port, intptr_t extra)
{
    playable->ProcessFrame(port, info, player, extra);
}

uint64_t Rotl64(uint64_t value, unsigned shift)
{
    shift &= 63;
    // Shifting a 64-bit value by 64 is undefined, so a rotation by 0 is handled apart.
    return shift == 0 ? value : (value << shift) | (value >> (64 - shift));
}
}  // namespace

GraphVisitor MakePreparationVisitor()
{
    return GraphVisitor{&PrepareCallback, 1, 0, 1};
}

// With visitPlaying 0, an input is entered only when its own weight is above 0, whatever its play
// state.
GraphVisitor MakeEvaluationVisitor()
{
    return GraphVisitor{&EvaluateCallback, 1, 0, 0};
}

// Weights multiply on the way down: a root at 1 with an input at 0.5, itself fed at 0.5, gives the
// lowest node 0.25.
void Traverse(GraphVisitor& visitor, const PlayableFrameInfo& info, Playable* playable, Playable* parent, DirectorPlayer* player,
              int32_t outputPort, intptr_t extra, float weight)
{
    if (!HoldsPlayable(playable))
        return;
    // Only a root has no parent, so the visitor's results from an earlier walk are reset here.
    // Afterwards threadSafe is still 1 only if each playable reached can prepare on a worker.
    if (parent == nullptr)
    {
        visitor.topologyHash = 0;
        visitor.threadSafe = 1;
        if (!playable->CanPrepareOnWorker())
            visitor.threadSafe = 0;
    }
    else if (visitor.threadSafe != 0 && !playable->CanPrepareOnWorker())
    {
        visitor.threadSafe = 0;
    }
    if (weight > 0.0f)
        visitor.callback(info, playable, parent, player, outputPort, extra);
    // Fetched after the callback, so inputs it connected, or a record it replaced, are seen in
    // this same walk.
    const std::vector<PlayableInput>& inputs = playable->GetInputs();
    for (size_t k = 0; k < inputs.size(); ++k)
    {
        const PlayableInput entry = inputs[k];
        const uint64_t address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(entry.playable));
        // The slot number sets the rotation, so the same inputs in another order normally hash
        // differently: slot 0 rotates by 1, slot 62 by 63 and slot 63 by 0. An empty slot adds
        // nothing, since its address is 0. Slots are folded in before the weight test, so an input
        // at weight 0 counts too.
        visitor.topologyHash ^= Rotl64(address * 0x106689D45497FDB5ull, static_cast<unsigned>((k + 1) % 64));
        if (!HoldsPlayable(entry.playable))
            continue;
        // In preparation, a playing input at weight 0 is still entered. The product stays 0, so no
        // callback runs in its subtree, but its slots and thread safety are still recorded.
        if (visitor.visitPlaying != 0 && entry.playable->GetPlayState() == 1)
            Traverse(visitor, info, entry.playable, playable, player, outputPort, extra, entry.weight * weight);
        else if (entry.weight > 0.0f)
            Traverse(visitor, info, entry.playable, playable, player, outputPort, extra, entry.weight * weight);
    }
}

namespace
{
int32_t s_NextPlayableId = 0;
}

int32_t GenerateUniquePlayableId()
{
    // The atomic add returns the new value, so concurrent callers get different ids until the
    // counter wraps.
    return __atomic_add_fetch(&s_NextPlayableId, 1, __ATOMIC_SEQ_CST);
}
