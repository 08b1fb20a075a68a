#pragma once
// The director: every registered binding of a player to a root playable, their clocks advanced
// once a frame (or once a fixed step), and seven phases of the frame in which the bindings'
// graphs are prepared and the players' evaluation callbacks run. Script playables live from
// their creation until the start of the phase after their release: the queues are pushed from
// any thread (a finaliser's too) and drained on the main thread only, so nothing a traversal may
// use is freed under it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Director/Playable.h"

struct PlayableCallbacks
{
    const ScriptingMethod* prepareFrame = nullptr;
    const ScriptingMethod* processFrame = nullptr;
    const ScriptingMethod* onSetTime = nullptr;
    const ScriptingMethod* onSetPlayState = nullptr;
};

struct DirectorBinding
{
    int32_t timeUpdateMode = 0;  // 0, 1 scaled delta; 2 unscaled; 3 manual; others 0
    std::vector<DirectorPlayer*> players;
    std::vector<Playable*> roots;
    std::vector<uint64_t> topologyHashes;
    std::vector<int32_t> outputPorts;
    PlayableFrameInfo frameInfo;
    int32_t updateKind = 2;
    bool registered = false;
    bool released = false;
    uint32_t playerDataHandle = 0;
    AtomicStackNode releasedLink{};
};

struct PrepareRecord
{
    DirectorBinding* binding;
    DirectorPlayer* player;
    int32_t outputPort;
    Playable* root;
    uint64_t lastHash;
};

struct EvaluateRecord
{
    DirectorBinding* binding;
    DirectorPlayer* player;
    int32_t outputPort;
    Playable* root;
};

typedef void (*PlayerCallbackFunction)(std::vector<EvaluateRecord>& records);
struct PlayerCallback
{
    PlayerCallbackFunction callback;
    int32_t phase;
};

struct CallbackGroup
{
    PlayerCallbackFunction callback;
    std::vector<EvaluateRecord> records;
};

// Binding operations.
DirectorBinding* CreateDirectorBinding();
void SetTimeMode(DirectorBinding& binding, int32_t mode);
void SetUpdateKind(DirectorBinding& binding, int32_t kind);
void Bind(DirectorBinding& binding, Playable* root, DirectorPlayer* player, int32_t outputPort, ScriptingObject* playerData);
void RegisterBinding(DirectorBinding& binding);
void ReleaseBinding(DirectorBinding& binding);
void AdvanceTime(DirectorBinding& binding, float delta);
void SetBindingTime(DirectorBinding& binding, double time);

class DirectorManager
{
public:
    static constexpr int kPhaseCount = 7;
    // The frame-loop slots of the frame advance, the fixed advance and phases 0 to 6.
    static constexpr int kFrameAdvanceSlot = 30;
    static constexpr int kFixedAdvanceSlot = 31;
    static constexpr int kPhaseSlots[kPhaseCount] = {25, 28, 23, 26, 27, 24, 29};

    // Created on first use (queues, pool, the nine hooks, the reset callbacks).
    static DirectorManager& Get();
    static DirectorManager* GetIfCreated();
    // Drains the queues, resets, destroys the pool and removes the hooks; a later Get starts afresh.
    static void Teardown();

    virtual ~DirectorManager() {}

    void Register(DirectorBinding& binding);
    void Unregister(DirectorBinding& binding);
    void RemovePlayer(DirectorPlayer* player);
    void AdvanceFrameBindings();
    void AdvanceFixedBindings();
    void RunPhase(int phase);
    static void RunPrepareRecord(PrepareRecord& record);
    // Every script playable goes; the callback table is forgotten.
    void Reset();

    int16_t LookupCallbacks(ScriptingClass* klass);
    const PlayableCallbacks* GetCallbacks(int16_t index) const;
    size_t GetCallbackTableSize() const { return m_CallbackTable.size(); }

    // Any thread.
    static void QueueCreated(Playable* playable);
    static void DestroyPlayableLater(Playable* playable);
    // Main thread: step 2 of a phase (created ones join the live list, released ones are freed).
    void DrainPlayableQueues();
    void DrainReleasedBindings();
    void DestroyReleasedPlayables() { DrainPlayableQueues(); }
    // Main thread, before the script runtime goes: every script playable, queued or live.
    void DestroyAllPlayables() { Reset(); }
    // Script playables not yet freed: the live list and those still queued as created.
    size_t GetLivePlayableCount() const;

    const std::vector<DirectorBinding*>& GetFrameList() const { return m_FrameBindings; }
    const std::vector<DirectorBinding*>& GetFixedList() const { return m_FixedBindings; }
    const std::vector<PrepareRecord>& GetWorkerPrepareList(int kind) const { return m_WorkerPrepare[kind]; }
    const std::vector<PrepareRecord>& GetMainPrepareList(int kind) const { return m_MainPrepare[kind]; }
    const std::vector<CallbackGroup>& GetCallbackGroups(int phase) const { return m_Groups[phase]; }

private:
    DirectorManager();
    static void DestroyPlayableNow(Playable* playable);

    std::vector<PrepareRecord> m_WorkerPrepare[kPhaseCount];
    std::vector<PrepareRecord> m_MainPrepare[kPhaseCount];
    std::vector<CallbackGroup> m_Groups[kPhaseCount];
    std::vector<DirectorBinding*> m_FrameBindings;
    std::vector<DirectorBinding*> m_FixedBindings;
    std::map<ScriptingClass*, int16_t> m_CallbackMap;
    std::vector<PlayableCallbacks> m_CallbackTable;
    std::vector<Playable*> m_Live;
};
