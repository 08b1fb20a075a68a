#pragma once
// A node of the playable graph. Script playables pair with one managed object (kept alive by a
// pinned handle while the node lives) and call its callbacks; engine playables (the animation
// ones) have none. Connections live in a pooled record whose capacity grows by size class; every
// playable has exactly one output. Connections follow the graph's rules and report refusals to
// the log.
#include <cstdint>
#include <vector>

#include "Runtime/Hooks/ScriptingTypes.h"
#include "Runtime/Threads/AtomicContainers.h"

class Playable;
class DirectorPlayer;

struct PlayableInput
{
    float weight;
    Playable* playable;  // null: an empty slot
};

struct PlayableOutput
{
    int32_t zero;
    Playable* playable;  // null: unconnected; or the player marker
};

// Never the address of an object and never dereferenced: a root's output 0 feeding a player.
inline Playable* const kPlayerMarker = reinterpret_cast<Playable*>(static_cast<uintptr_t>(1));
inline bool HoldsPlayable(const Playable* p)
{
    return p != nullptr && p != kPlayerMarker;
}

// The connection record of one playable, from the node pool.
struct PlayableNode
{
    AtomicStackNode poolLink;
    std::vector<PlayableInput> inputs;
    std::vector<PlayableOutput> outputs;
    int32_t sizeClass;
};

// Process-wide, lock-free: nodes are taken and given back from any thread. Class c holds 4 << c
// entries; the pool never shrinks while the director lives.
class PlayableNodePool
{
public:
    static constexpr int kSizeClassCount = 5;
    static void Create();
    static void Destroy();
    static bool IsCreated();
    static PlayableNode* Get(int32_t sizeClass);
    static void Put(PlayableNode* node);
    static PlayableNode* Grow(PlayableNode* node);
    // Once per frame, outside every traversal.
    static void Refill();

    static int32_t GetAllocatedCount(int32_t sizeClass);
    static int32_t GetInUseCount(int32_t sizeClass);
    static bool IsDirty();
};

// The per-binding clock every callback of a traversal is handed.
struct PlayableFrameInfo
{
    uint32_t updateId = 0;
    double time = 0.0;
    double lastTime = 0.0;
    float timeScale = 1.0f;
    bool threadSafe = true;
    uint32_t flags = 0;  // bit 0: the topology changed during this update
    ScriptingObject* playerData = nullptr;
};

// What managed PrepareFrame and ProcessFrame receive, by value.
struct ManagedFrameInfo
{
    int32_t updateId;
    double time;
    double lastTime;
    float timeScale;
};
ManagedFrameInfo MakeManagedFrameInfo(const PlayableFrameInfo& info);

typedef void (*GraphVisitorCallback)(const PlayableFrameInfo& info, Playable* playable, Playable* parent, DirectorPlayer* player,
                                     int32_t outputPort, intptr_t extra);
struct GraphVisitor
{
    GraphVisitorCallback callback;
    uint8_t threadSafe;
    uint64_t topologyHash;
    uint8_t visitPlaying;
};
// Preparation (PrepareFrame, playing inputs visited whatever their weight) and evaluation
// (ProcessFrame) visitors, hash 0 and thread-safe 1.
GraphVisitor MakePreparationVisitor();
GraphVisitor MakeEvaluationVisitor();

// Depth first from the playable; calls the visitor's callback where the accumulated weight is
// above 0 and folds the objects of every reached input slot into the topology hash.
void Traverse(GraphVisitor& visitor, const PlayableFrameInfo& info, Playable* playable, Playable* parent, DirectorPlayer* player,
              int32_t outputPort, intptr_t extra, float weight);

class Playable
{
public:
    using Input = PlayableInput;
    using Output = PlayableOutput;

    // A node for the managed object (null for an engine playable): play state 1, one unconnected
    // output. A managed object is pinned, its callbacks looked up and the node queued as created.
    explicit Playable(ScriptingObject* managed);
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;
    virtual ~Playable();

    virtual bool CanPrepareOnWorker() const;
    virtual void PrepareFrame(const PlayableFrameInfo& info);
    virtual void SetTime(double time);
    virtual double GetTime() const;
    virtual void SetPlayState(int32_t state);
    virtual int32_t GetPlayState() const;
    virtual void BroadcastToInputs(intptr_t a, intptr_t b);
    virtual void ProcessFrame(int32_t outputPort, const PlayableFrameInfo& info, DirectorPlayer* player, intptr_t extra);
    // Once, before destruction: the managed object is let go.
    virtual void Release();
    virtual bool SetInputConnection(Playable* source, int32_t index);
    virtual bool SetOutputConnection(Playable* target, int32_t index);

    ScriptingObject* GetManagedObject() const { return m_Managed; }
    void ForgetManagedObject() { m_Managed = nullptr; }
    const std::vector<Input>& GetInputs() const { return m_Node->inputs; }
    const std::vector<Output>& GetOutputs() const { return m_Node->outputs; }
    int32_t GetInputCount() const { return static_cast<int32_t>(m_Node->inputs.size()); }
    int32_t GetOutputCount() const { return static_cast<int32_t>(m_Node->outputs.size()); }
    const PlayableNode& GetNode() const { return *m_Node; }
    int16_t GetCallbackIndex() const { return m_CallbackIndex; }
    // Set by the animation playables' base: their tree walks take inputs without a cast check.
    bool IsAnimationPlayable() const { return m_AnimationPlayable != 0; }
    uint32_t GetGCHandle() const { return m_Handle; }

    // The input's connection at target, then the output's at source; false at the first refusal.
    // A connection that would make a playable its own ancestor is refused before anything changes.
    static bool Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort);
    // The entry and its weight stay; the former input forgets its output.
    static void Disconnect(Playable* target, int32_t inputPort);
    // Every input disconnected, then a fresh empty node; the output port and its connection stay.
    static void ClearInputs(Playable* playable);
    // Out of the graph before it goes: every input disconnected and the parent's slot emptied.
    static void Detach(Playable* playable);
    // Stored only for an index in [0, count) and a weight not below 0.
    static void SetInputWeight(Playable* playable, int32_t index, float weight);
    // -1 outside [0, count).
    static float GetInputWeight(const Playable* playable, int32_t index);
    static ScriptingObject* GetManagedObject(const Playable* playable) { return playable != nullptr ? playable->m_Managed : nullptr; }
    // Whether `ancestor` is `playable` or reached from it through inputs.
    static bool Reaches(const Playable* playable, const Playable* ancestor);

    // The director manager's queues link playables through these.
    struct QueueLink : AtomicStackNode
    {
        Playable* playable;
    };
    QueueLink& GetCreatedLink() { return m_CreatedLink; }
    QueueLink& GetReleasedLink() { return m_ReleasedLink; }

protected:
    void MarkAnimationPlayable() { m_AnimationPlayable = 1; }
    void InvokeOnSetTime(double time);
    void InvokeOnSetPlayState(int32_t state);
    void InvokePrepareFrame(const PlayableFrameInfo& info);
    void InvokeProcessFrame(const PlayableFrameInfo& info);

private:
    ScriptingObject* m_Managed = nullptr;
    PlayableNode* m_Node = nullptr;
    int32_t m_PlayState = 1;
    int16_t m_CallbackIndex = -1;
    uint8_t m_AnimationPlayable = 0;
    uint32_t m_Handle = 0;
    QueueLink m_CreatedLink{};
    QueueLink m_ReleasedLink{};
};

// The process-wide counter of playable ids; safe from any thread, the first value is 1.
int32_t GenerateUniquePlayableId();
