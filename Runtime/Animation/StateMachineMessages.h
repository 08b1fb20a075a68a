#pragma once
// State-machine behaviour messages: the controller playable names the behaviours of each state
// (by hash and layer) and the dispatcher calls their script methods through the function the
// script host installs.
#include <cstdint>
#include <vector>

class Object;
class AnimationPlayable;

enum StateMachineMessageId : uint32_t
{
    kOnStateEnter = 1,
    kOnStateExit = 2,
    kOnStateUpdate = 4,
    kOnStateMove = 8,
    kOnStateIK = 16,
    kOnStateMachineEnter = 32,
    kOnStateMachineExit = 64,
};

// As scripts receive it (36 bytes).
struct StateInfoRecord
{
    uint32_t hashA = 0;
    uint32_t hashB = 0;
    uint32_t hashC = 0;
    float normalizedTime = 0.0f;
    float duration = 0.0f;
    float speed = 0.0f;
    float speedModifier = 0.0f;
    uint32_t hashD = 0;
    uint8_t flag = 0;
};
static_assert(sizeof(StateInfoRecord) == 36);

struct BehaviourLookupEntry
{
    uint32_t hash;
    int32_t layerIndex;
    uint32_t first;
    uint32_t count;
};

// Entries sorted by (hash, layer); positions index the behaviour list.
struct StateMachineBehaviourLookup
{
    std::vector<BehaviourLookupEntry> entries;
    std::vector<uint32_t> positions;
};

class IStateMachineBehaviourSender
{
public:
    virtual ~IStateMachineBehaviourSender() = default;
    virtual bool IsValid() const = 0;
    virtual bool HasBehaviours() const = 0;
    virtual const std::vector<int32_t>& GetBehaviours() const = 0;
    virtual const StateMachineBehaviourLookup* GetBehaviourLookup() const = 0;
};

struct BehaviourMessageDispatcher
{
    explicit BehaviourMessageDispatcher(IStateMachineBehaviourSender* s) : sender(s) {}
    Object* animator = nullptr;
    AnimationPlayable* playable = nullptr;
    IStateMachineBehaviourSender* sender = nullptr;
};

// One call for the script host: the method in the behaviour's script-cache slot, with the
// arguments of its kind.
struct StateMachineMessageCall
{
    Object* behaviour;
    int32_t slot;
    Object* animator;
    AnimationPlayable* playable;
    bool stateMessage;
    const StateInfoRecord* stateInfo;
    int32_t layerIndex;
    uint32_t pathHash;
};
// Whether a method ran without raising; a behaviour without script instance or method gives false.
typedef bool (*StateMachineMessageInvoker)(const StateMachineMessageCall& call);
void SetStateMachineMessageInvoker(StateMachineMessageInvoker invoker);

// The method-cache slot of a message id, or -1.
int32_t StateMachineMessageSlot(uint32_t messageId);
bool SendStateMessage(const BehaviourMessageDispatcher& dispatcher, const StateInfoRecord& stateInfo, int32_t layerIndex, uint32_t messageId);
bool SendStateMachineMessage(const BehaviourMessageDispatcher& dispatcher, uint32_t pathHash, int32_t layerIndex, uint32_t messageId);
