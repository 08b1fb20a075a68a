/*
 * Drives playable graphs from the player loop. Two hooks advance the clocks of registered
 * bindings. Seven phase hooks first empty the release queues, then traverse the graphs for changes
 * of topology and hand evaluation records to the players' callbacks, grouped by callback.
 * Registered bindings and playables are not freed where they are released: they go onto atomic
 * stacks, and a later drain unlinks and frees them. The manager is built by the first call to Get
 * and taken down by the module's shutdown callback; the stacks exist only between those two
 * points.
 */
#include "Runtime/Director/DirectorManager.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Director/DirectorScripting.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
DirectorManager* s_Manager = nullptr;
const DirectorScriptingHooks* s_ScriptingHooks = nullptr;
// These three stacks are made in the manager's constructor and set to null again in Teardown, so a
// null stack means there is no manager to drain it.
AtomicStack* s_CreatedPlayables = nullptr;
AtomicStack* s_ReleasedPlayables = nullptr;
AtomicStack* s_ReleasedBindings = nullptr;
// Created playables pushed but not yet drained, for the live count.
int32_t s_PendingCreated = 0;

void FrameAdvanceHook(int)
{
    DirectorManager::Get().AdvanceFrameBindings();
}

void FixedAdvanceHook(int)
{
    DirectorManager::Get().AdvanceFixedBindings();
}

// A hook receives no phase number it could use, so the phase is baked into a separate instance per
// slot. The distinct addresses also let Teardown tell whether a slot still holds the director's
// own hook.
template<int Phase>
void PhaseHook(int)
{
    DirectorManager::Get().RunPhase(Phase);
}

constexpr PlayerLoopHook kPhaseHooks[DirectorManager::kPhaseCount] = {&PhaseHook<0>, &PhaseHook<1>, &PhaseHook<2>, &PhaseHook<3>,
                                                                       &PhaseHook<4>, &PhaseHook<5>, &PhaseHook<6>};

void ResetCallback()
{
    // GetIfCreated rather than Get: unloading a level must not build a manager just to reset it.
    if (DirectorManager* manager = DirectorManager::GetIfCreated())
        manager->Reset();
}

// The stack links nodes embedded in the bindings, so the binding's address is the node's address
// less the offset of releasedLink.
DirectorBinding* BindingOf(AtomicStackNode* link)
{
    return reinterpret_cast<DirectorBinding*>(reinterpret_cast<char*>(link) - offsetof(DirectorBinding, releasedLink));
}

// Counterpart of CreateDirectorBinding: memory came from placement new, so the destructor runs by
// hand and the block goes back under the same label.
void FreeBinding(DirectorBinding* binding)
{
    binding->~DirectorBinding();
    PALVO_FREE(kMemDirector, binding);
}

// Removes by moving the last record into the gap, so the order of records is not kept. The index
// stays put after a removal because the moved record has not been tested yet: with A, B, A and A
// to go, the last A lands in slot 0 and is removed on the next pass, leaving B.
template<class Record>
void RemoveRecordsOf(std::vector<Record>& records, const DirectorBinding* binding)
{
    for (size_t i = 0; i < records.size();)
    {
        if (records[i].binding == binding)
        {
            records[i] = records.back();
            records.pop_back();
        }
        else
        {
            ++i;
        }
    }
}

// Removes the first match only, which is enough because a binding is registered once. The result
// tells Unregister whether there are records to clear as well.
bool RemoveBinding(std::vector<DirectorBinding*>& list, const DirectorBinding* binding)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] == binding)
        {
            list[i] = list.back();
            list.pop_back();
            return true;
        }
    }
    return false;
}

// Modes outside 0 to 2 give a zero delta: the clock stands still, though AdvanceTime still counts
// the update.
float DeltaForMode(int32_t mode, float scaled, float unscaled)
{
    switch (mode)
    {
    case 0:
    case 1:
        return scaled;
    case 2:
        return unscaled;
    default:
        return 0.0f;
    }
}

// One element per binding, so parallel jobs write to different bindings and need no lock.
struct AdvanceJob
{
    DirectorBinding* binding;
    float delta;
};

void AdvanceJobFunction(void* userData, uint32_t index)
{
    AdvanceJob& job = static_cast<AdvanceJob*>(userData)[index];
    AdvanceTime(*job.binding, job.delta);
}

void RunAdvanceJobs(std::vector<AdvanceJob>& jobs)
{
    if (jobs.empty())
        return;
    // Without a job queue the same function runs inline, in list order.
    if (GetJobQueue() == nullptr)
    {
        for (uint32_t i = 0; i < jobs.size(); ++i)
            AdvanceJobFunction(jobs.data(), i);
        return;
    }
    JobFence fence;
    ScheduleJobForEach(fence, &AdvanceJobFunction, jobs.data(), static_cast<uint32_t>(jobs.size()), nullptr);
    // The jobs read the caller's local vector, so the wait must end before this function returns.
    SyncJobFence(fence);
}

void PrepareJobFunction(void* userData, uint32_t index)
{
    DirectorManager::RunPrepareRecord(static_cast<PrepareRecord*>(userData)[index]);
}
}  // namespace

void SetDirectorScriptingHooks(const DirectorScriptingHooks* hooks)
{
    s_ScriptingHooks = hooks;
}

const DirectorScriptingHooks* GetDirectorScriptingHooks()
{
    return s_ScriptingHooks;
}

// ---- bindings ----

DirectorBinding* CreateDirectorBinding()
{
    void* memory = PALVO_MALLOC_ALIGNED(kMemDirector, sizeof(DirectorBinding), 16);
    return new (memory) DirectorBinding();
}

// Mode 3 takes the binding out of the manager's lists but leaves its registered flag alone, so a
// later release still goes through the release stack.
void SetTimeMode(DirectorBinding& binding, int32_t mode)
{
    if (mode == 3 && s_Manager != nullptr)
        s_Manager->Unregister(binding);
    binding.timeUpdateMode = mode;
}

void SetUpdateKind(DirectorBinding& binding, int32_t kind)
{
    // The kind is frozen once registered, because Unregister uses it to find the prepare lists
    // that hold the binding's records.
    if (!binding.registered && binding.updateKind != kind)
        binding.updateKind = kind;
}

// Adds one output to the binding. Players, ports, roots and topology hashes are parallel arrays
// that Register reads with one index, so each successful call must append to all four. Null
// arguments are reported before anything is changed.
void Bind(DirectorBinding& binding, Playable* root, DirectorPlayer* player, int32_t outputPort, ScriptingObject* playerData)
{
    if (root == nullptr)
    {
        ErrorString("The playable you are trying to bind is null.");
        return;
    }
    if (player == nullptr)
    {
        ErrorString("The player you are trying to bind is null.");
        return;
    }
    Playable::Connect(root, kPlayerMarker, -1, -1);
    binding.players.push_back(player);
    // A negative port selects the root's last output: with three outputs, -1 is stored as 2.
    binding.outputPorts.push_back(outputPort < 0 ? root->GetOutputCount() - 1 : outputPort);
    binding.roots.push_back(root);
    binding.frameInfo.updateId = 0;
    const ScriptingHooks* hooks = GetScriptingHooks();
    if (binding.playerDataHandle == 0 && playerData != nullptr && hooks != nullptr && hooks->gcHandleNewPinned != nullptr)
        binding.playerDataHandle = hooks->gcHandleNewPinned(playerData);
    binding.frameInfo.playerData = playerData;
    GraphVisitor visitor = MakePreparationVisitor();
    Traverse(visitor, binding.frameInfo, root, nullptr, nullptr, 0, 0, 1.0f);
    binding.frameInfo.threadSafe = visitor.threadSafe != 0;
    // This hash becomes the record's starting lastHash, so the first prepare reports a change only
    // if the graph was altered after binding.
    binding.topologyHashes.push_back(visitor.topologyHash);
}

void RegisterBinding(DirectorBinding& binding)
{
    if (binding.registered)
        return;
    // The handle holds what was bound; without a script host the bound object stays as it is.
    if (binding.playerDataHandle == 0)
        binding.frameInfo.playerData = nullptr;
    // A mode 3 binding is marked registered without entering any list, so no hook advances or
    // prepares it.
    if (binding.timeUpdateMode != 3)
        DirectorManager::Get().Register(binding);
    binding.registered = true;
}

// Gives up the binding; the caller must not use it afterwards. The script handle is freed at once,
// but a registered binding is only queued, since the manager's records still point at it until
// DrainReleasedBindings removes them.
void ReleaseBinding(DirectorBinding& binding)
{
    binding.released = true;
    const ScriptingHooks* hooks = GetScriptingHooks();
    if (binding.playerDataHandle != 0 && hooks != nullptr && hooks->gcHandleFree != nullptr)
        hooks->gcHandleFree(binding.playerDataHandle);
    binding.playerDataHandle = 0;
    binding.frameInfo.playerData = nullptr;
    if (binding.registered && s_ReleasedBindings != nullptr)
    {
        s_ReleasedBindings->Push(&binding.releasedLink);
        binding.registered = false;
        return;
    }
    // Never registered: no list holds it, so nothing can reach it any more.
    if (s_Manager != nullptr)
        s_Manager->Unregister(binding);
    FreeBinding(&binding);
}

// Starts a new update. Clearing the flags drops the topology bit that RunPrepareRecord may have
// set in the previous one. From time 1.0 with delta 0.5, lastTime becomes 1.0 and time 1.5.
void AdvanceTime(DirectorBinding& binding, float delta)
{
    binding.frameInfo.flags = 0;
    const TimeManager* time = GetTimeManagerPtr();
    binding.frameInfo.timeScale = time != nullptr ? time->GetTimeScale() : 1.0f;
    binding.frameInfo.updateId += 1;
    binding.frameInfo.lastTime = binding.frameInfo.time;
    binding.frameInfo.time = binding.frameInfo.time + static_cast<double>(delta);
}

// Leaves lastTime alone; the next advance overwrites it with the new time. After a jump to 5.0 and
// a delta of 0.5, lastTime is 5.0 and time 5.5, so the jump does not show as elapsed time.
void SetBindingTime(DirectorBinding& binding, double time)
{
    binding.frameInfo.time = time;
}

// ---- the manager ----

DirectorManager::DirectorManager()
{
    // Nothing called from this constructor may use Get: s_Manager is still null until it returns,
    // so Get would start building a second manager.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.hooks[kFrameAdvanceSlot] = &FrameAdvanceHook;
    hooks.hooks[kFixedAdvanceSlot] = &FixedAdvanceHook;
    for (int phase = 0; phase < kPhaseCount; ++phase)
        hooks.hooks[kPhaseSlots[phase]] = kPhaseHooks[phase];
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // Unregistering first keeps a single entry even if the callback is already in the list.
    callbacks.didUnloadLevel.Unregister(&ResetCallback);
    callbacks.didUnloadLevel.Register(&ResetCallback);
    callbacks.exitPlayMode.Unregister(&ResetCallback);
    callbacks.exitPlayMode.Register(&ResetCallback);
    s_CreatedPlayables = CreateAtomicStack();
    s_ReleasedPlayables = CreateAtomicStack();
    s_ReleasedBindings = CreateAtomicStack();
    PlayableNodePool::Create();
}

DirectorManager& DirectorManager::Get()
{
    if (s_Manager == nullptr)
        s_Manager = new (PALVO_MALLOC(kMemDirector, sizeof(DirectorManager))) DirectorManager();
    return *s_Manager;
}

DirectorManager* DirectorManager::GetIfCreated()
{
    return s_Manager;
}

// Undoes the constructor in an order that matters: bindings are unlinked while the lists exist,
// and Reset destroys the playables through the release stack, so the stacks can go only after it.
// Does nothing without a manager.
void DirectorManager::Teardown()
{
    DirectorManager* manager = s_Manager;
    if (manager == nullptr)
        return;
    manager->DrainReleasedBindings();
    manager->Reset();
    PlayableNodePool::Destroy();
    DestroyAtomicStack(s_CreatedPlayables);
    DestroyAtomicStack(s_ReleasedPlayables);
    DestroyAtomicStack(s_ReleasedBindings);
    s_CreatedPlayables = s_ReleasedPlayables = s_ReleasedBindings = nullptr;
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // A slot is cleared only if it still holds the director's hook, so a hook installed by someone
    // else survives.
    if (hooks.hooks[kFrameAdvanceSlot] == &FrameAdvanceHook)
        hooks.hooks[kFrameAdvanceSlot] = nullptr;
    if (hooks.hooks[kFixedAdvanceSlot] == &FixedAdvanceHook)
        hooks.hooks[kFixedAdvanceSlot] = nullptr;
    for (int phase = 0; phase < kPhaseCount; ++phase)
        if (hooks.hooks[kPhaseSlots[phase]] == kPhaseHooks[phase])
            hooks.hooks[kPhaseSlots[phase]] = nullptr;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.didUnloadLevel.Unregister(&ResetCallback);
    callbacks.exitPlayMode.Unregister(&ResetCallback);
    s_Manager = nullptr;
    manager->~DirectorManager();
    PALVO_FREE(kMemDirector, manager);
}

// Files the binding under its clock list (kind 0 is fixed, others are frame) and its outputs under
// prepare and evaluate lists. Evaluation phases come from the players' callbacks, not from the
// binding's kind.
void DirectorManager::Register(DirectorBinding& binding)
{
    (binding.updateKind != 0 ? m_FrameBindings : m_FixedBindings).push_back(&binding);
    // Kinds beyond the phases are pulled to the nearest one: 9 prepares in phase 6. Unregister
    // must clamp the same way or it would search the wrong lists.
    const int kind = std::clamp(binding.updateKind, 0, kPhaseCount - 1);
    std::vector<PlayerCallback> callbacks;
    for (size_t j = 0; j < binding.roots.size(); ++j)
    {
        const PrepareRecord record{&binding, binding.players[j], binding.outputPorts[j], binding.roots[j], binding.topologyHashes[j]};
        (binding.frameInfo.threadSafe ? m_WorkerPrepare : m_MainPrepare)[kind].push_back(record);
        callbacks.clear();
        binding.players[j]->GetPlayerCallbacks(callbacks);
        for (const PlayerCallback& entry : callbacks)
        {
            if (entry.phase < 0 || entry.phase >= kPhaseCount)
                continue;
            // One group per distinct callback in a phase, so a callback gets all its records in
            // one call. Groups run in the order in which their callbacks first appeared.
            std::vector<CallbackGroup>& groups = m_Groups[entry.phase];
            auto group = std::find_if(groups.begin(), groups.end(), [&](const CallbackGroup& g) { return g.callback == entry.callback; });
            if (group == groups.end())
            {
                groups.push_back(CallbackGroup{entry.callback, {}});
                group = groups.end() - 1;
            }
            group->records.push_back(EvaluateRecord{&binding, binding.players[j], binding.outputPorts[j], binding.roots[j]});
        }
    }
}

// Harmless to repeat: a binding in neither clock list has no records left. Emptied groups stay in
// place, and RunPhase skips them.
void DirectorManager::Unregister(DirectorBinding& binding)
{
    const bool inFrame = RemoveBinding(m_FrameBindings, &binding);
    const bool inFixed = RemoveBinding(m_FixedBindings, &binding);
    if (!inFrame && !inFixed)
        return;
    const int kind = std::clamp(binding.updateKind, 0, kPhaseCount - 1);
    RemoveRecordsOf(m_WorkerPrepare[kind], &binding);
    RemoveRecordsOf(m_MainPrepare[kind], &binding);
    for (std::vector<CallbackGroup>& groups : m_Groups)
        for (CallbackGroup& group : groups)
            RemoveRecordsOf(group.records, &binding);
}

// Takes out whole bindings that feed this player, including their outputs to other players. They
// are collected first because Unregister reorders the lists being walked.
void DirectorManager::RemovePlayer(DirectorPlayer* player)
{
    std::vector<DirectorBinding*> found;
    for (const std::vector<DirectorBinding*>* list : {&m_FrameBindings, &m_FixedBindings})
        for (DirectorBinding* binding : *list)
            if (binding->registered && std::find(binding->players.begin(), binding->players.end(), player) != binding->players.end())
                found.push_back(binding);
    for (DirectorBinding* binding : found)
        Unregister(*binding);
}

void DirectorManager::AdvanceFrameBindings()
{
    // Comes before the empty check so that the pool is refilled each frame even when no binding is
    // registered.
    PlayableNodePool::Refill();
    if (m_FrameBindings.empty())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float scaled = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const float unscaled = time != nullptr ? static_cast<float>(time->GetUnscaledDeltaTime()) : 0.0f;
    std::vector<AdvanceJob> jobs;
    jobs.reserve(m_FrameBindings.size());
    for (DirectorBinding* binding : m_FrameBindings)
        jobs.push_back(AdvanceJob{binding, DeltaForMode(binding->timeUpdateMode, scaled, unscaled)});
    RunAdvanceJobs(jobs);
}

// Applies the fixed step whatever the binding's time mode, unlike the frame path.
void DirectorManager::AdvanceFixedBindings()
{
    if (m_FixedBindings.empty())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float step = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
    std::vector<AdvanceJob> jobs;
    jobs.reserve(m_FixedBindings.size());
    for (DirectorBinding* binding : m_FixedBindings)
        jobs.push_back(AdvanceJob{binding, step});
    RunAdvanceJobs(jobs);
}

void DirectorManager::DrainReleasedBindings()
{
    if (s_ReleasedBindings == nullptr)
        return;
    for (AtomicStackNode* link = s_ReleasedBindings->PopAll(); link != nullptr;)
    {
        // Read before the binding is freed, since the link lives inside it.
        AtomicStackNode* next = AtomicNodeLink(link);
        DirectorBinding* binding = BindingOf(link);
        Unregister(*binding);
        if (binding->released)
            FreeBinding(binding);
        link = next;
    }
}

void DirectorManager::QueueCreated(Playable* playable)
{
    // Makes sure the stacks exist before the push.
    DirectorManager::Get();
    // Counted before the push, so a drain cannot subtract a playable that was never added.
    __atomic_add_fetch(&s_PendingCreated, 1, __ATOMIC_RELAXED);
    s_CreatedPlayables->Push(&playable->GetCreatedLink());
}

// Queues the playable for the next drain. Queue a playable only once: its link is embedded, and a
// second push would corrupt the stack.
void DirectorManager::DestroyPlayableLater(Playable* playable)
{
    if (playable == nullptr)
        return;
    const DirectorScriptingHooks* hooks = GetDirectorScriptingHooks();
    if (ScriptingObject* managed = playable->GetManagedObject(); managed != nullptr && hooks != nullptr && hooks->clearNativePointer != nullptr)
        hooks->clearNativePointer(managed);
    // A playable implies a director; never create one here, this may be a finaliser's thread.
    if (s_ReleasedPlayables != nullptr)
        s_ReleasedPlayables->Push(&playable->GetReleasedLink());
}

// The playable leaves the graph before it goes: its parent's slot and its inputs' outputs are
// emptied, so nothing points at freed memory.
void DirectorManager::DestroyPlayableNow(Playable* playable)
{
    Playable::Detach(playable);
    playable->Release();
    PALVO_DELETE(playable, kMemDirector);
}

// Created playables are taken in before released ones, so a playable both made and released since
// the last drain is found in m_Live and leaves no created link behind in freed memory.
void DirectorManager::DrainPlayableQueues()
{
    if (s_CreatedPlayables == nullptr)
        return;
    // Oldest first, as they were made.
    std::vector<Playable*> created;
    for (AtomicStackNode* link = s_CreatedPlayables->PopAll(); link != nullptr; link = AtomicNodeLink(link))
        created.push_back(static_cast<Playable::QueueLink*>(link)->playable);
    __atomic_sub_fetch(&s_PendingCreated, static_cast<int32_t>(created.size()), __ATOMIC_RELAXED);
    // The stack yields the newest first, hence the reversed insertion.
    m_Live.insert(m_Live.end(), created.rbegin(), created.rend());
    for (AtomicStackNode* link = s_ReleasedPlayables->PopAll(); link != nullptr;)
    {
        AtomicStackNode* next = AtomicNodeLink(link);
        Playable* playable = static_cast<Playable::QueueLink*>(link)->playable;
        for (size_t i = 0; i < m_Live.size(); ++i)
        {
            if (m_Live[i] == playable)
            {
                m_Live[i] = m_Live.back();
                m_Live.pop_back();
                break;
            }
        }
        // A refused second parent keeps its input entry: no live slot may point at freed memory.
        for (Playable* live : m_Live)
            for (int32_t i = 0; i < live->GetInputCount(); ++i)
                if (live->GetInputs()[static_cast<size_t>(i)].playable == playable)
                    Playable::Disconnect(live, i);
        DestroyPlayableNow(playable);
        link = next;
    }
}

// Includes playables created since the last drain; released ones still count until they are
// drained.
size_t DirectorManager::GetLivePlayableCount() const
{
    return m_Live.size() + static_cast<size_t>(__atomic_load_n(&s_PendingCreated, __ATOMIC_RELAXED));
}

// Reports a change to the player only when the traversal hash differs from the last one seen, and
// marks it in bit 0 of the frame flags. For thread-safe bindings this runs on a job thread when
// there is a queue.
void DirectorManager::RunPrepareRecord(PrepareRecord& record)
{
    GraphVisitor visitor = MakePreparationVisitor();
    Traverse(visitor, record.binding->frameInfo, record.root, nullptr, nullptr, 0, 0, 1.0f);
    if (visitor.topologyHash != record.lastHash)
    {
        record.binding->frameInfo.flags |= 1u;
        record.player->OnGraphTopologyChanged(record.binding->frameInfo, record.root, record.outputPort);
        record.lastHash = visitor.topologyHash;
    }
}

void DirectorManager::RunPhase(int phase)
{
    if (phase < 0 || phase >= kPhaseCount)
        return;
    // Draining comes before any job starts, so the records handed out below do not refer to
    // bindings or playables already queued for release.
    DrainReleasedBindings();
    DrainPlayableQueues();
    std::vector<PrepareRecord>& workers = m_WorkerPrepare[phase];
    JobFence fence;
    const bool jobs = !workers.empty() && GetJobQueue() != nullptr;
    // The jobs index into this vector's storage, so it must not change until the fence is synced.
    // Main-thread records are prepared meanwhile.
    if (jobs)
        ScheduleJobForEach(fence, &PrepareJobFunction, workers.data(), static_cast<uint32_t>(workers.size()), nullptr);
    else
        for (PrepareRecord& record : workers)
            RunPrepareRecord(record);
    for (PrepareRecord& record : m_MainPrepare[phase])
        RunPrepareRecord(record);
    if (jobs)
        SyncJobFence(fence);
    // A callback may play or stop: it changes the records, so each group's list is taken by index.
    for (size_t g = 0; g < m_Groups[phase].size(); ++g)
    {
        // A copy, because the callback may add or remove records. A registered binding released
        // inside it stays allocated until a later drain.
        std::vector<EvaluateRecord> records = m_Groups[phase][g].records;
        if (!records.empty())
            m_Groups[phase][g].callback(records);
    }
}

// Drops the script callback cache and destroys the live playables; bindings stay registered. Map
// and table must be cleared together, since the map holds positions in the table. Indices handed
// out earlier are void afterwards.
void DirectorManager::Reset()
{
    m_CallbackMap.clear();
    m_CallbackTable.clear();
    // Clears playables already queued for release, so the loop below does not push them a second
    // time.
    DrainPlayableQueues();
    std::vector<Playable*> live;
    // Swapped out so that the drain at the end does not search or scan the list for each playable.
    live.swap(m_Live);
    for (Playable* playable : live)
        DestroyPlayableLater(playable);
    DrainPlayableQueues();
    m_Live.shrink_to_fit();
}

// ---- callbacks ----

int16_t DirectorManager::LookupCallbacks(ScriptingClass* klass)
{
    if (auto found = m_CallbackMap.find(klass); found != m_CallbackMap.end())
        return found->second;
    const DirectorScriptingHooks* hooks = GetDirectorScriptingHooks();
    if (klass == nullptr || hooks == nullptr)
        return -1;
    ScriptingClass* stop = hooks->playableClass != nullptr ? hooks->playableClass() : nullptr;
    ScriptingClass* key = klass;
    // Generic definitions are skipped upwards, so classes that end at the same ancestor share one
    // entry, cached under that ancestor.
    while (key != nullptr && key != stop && hooks->isGenericDefinition != nullptr && hooks->isGenericDefinition(key))
        key = hooks->parentOf(key);
    if (key == nullptr)
        key = klass;
    if (key != klass)
        if (auto found = m_CallbackMap.find(key); found != m_CallbackMap.end())
            return found->second;
    PlayableCallbacks record;
    const char* names[4] = {"PrepareFrame", "ProcessFrame", "OnSetTime", "OnSetPlayState"};
    const ScriptingMethod** slots[4] = {&record.prepareFrame, &record.processFrame, &record.onSetTime, &record.onSetPlayState};
    bool any = false;
    for (int i = 0; i < 4; ++i)
    {
        // Walks from the class towards its ancestors, so the most derived method wins. The walk
        // ends before the stop class, whose own methods do not count.
        for (ScriptingClass* c = key; c != nullptr && c != stop; c = hooks->parentOf(c))
        {
            if (const ScriptingMethod* method = hooks->findOwnMethod(c, names[i]))
            {
                *slots[i] = method;
                any = true;
                break;
            }
        }
    }
    // The index must fit in int16_t: the last entry gets 32767, and further classes are treated as
    // having no callbacks.
    if (!any || m_CallbackTable.size() >= 0x7FFF)
    {
        m_CallbackMap[key] = -1;
        return -1;
    }
    m_CallbackTable.push_back(record);
    // Taken after the push, so the first record, at position 0, gets index 1.
    const int16_t index = static_cast<int16_t>(m_CallbackTable.size());
    m_CallbackMap[key] = index;
    return index;
}

// Accepts any index, answering null for -1, 0 or one past the table. The pointer lasts only until
// a lookup adds a class or Reset clears the table, as the vector may move.
const PlayableCallbacks* DirectorManager::GetCallbacks(int16_t index) const
{
    if (index < 1 || static_cast<size_t>(index) > m_CallbackTable.size())
        return nullptr;
    return &m_CallbackTable[static_cast<size_t>(index) - 1];
}

// ---- the module ----

namespace
{
void DestroyDirectorModule(ModuleCallbacks&)
{
    DirectorManager::Teardown();
}

// The manager comes with the first playable or binding; the engine's shutdown takes it down.
void RegisterModule_Director()
{
    // Registers only the shutdown; building the manager is left to Get.
    GetModuleCallbacks().shutdown.Register(&DestroyDirectorModule);
}

StaticModuleRegistrar s_DirectorModuleRegistrar(&RegisterModule_Director);
}  // namespace
