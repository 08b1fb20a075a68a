#pragma once

// A controller's records: the immutable constant (layers, state machines, states, transitions,
// conditions), its persistent per-instance memory, and the scratch its evaluation works in.

#include <cstdint>

#include "Runtime/Animation/Dezedaz/BlendTree.h"
#include "Runtime/Animation/Dezedaz/Human.h"
#include "Runtime/Animation/Dezedaz/Memory.h"
#include "Runtime/Animation/Dezedaz/ValueArray.h"

class AnimationClip;

namespace dezedaz
{
// A transition or branch target at or above this names a sub-state machine node.
constexpr uint32_t kSubMachineNodeCodeBase = 30000;
// Behaviour message masks of a state machine's output.
constexpr uint32_t kEnterMessages = 25;
constexpr uint32_t kExitMessages = 26;
constexpr uint32_t kUpdateMessages = 28;
constexpr uint32_t kNoMessages = 128;

enum ConditionTest : uint32_t
{
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionEquals = 6,
    kConditionNotEqual = 7,
};

struct ConditionConstant
{
    uint32_t test = 0;
    uint32_t parameterHash = 0;
    // Read as int32 for equals and not equal.
    float compareValue = 0.0f;
    float conditionTime = 0.0f;
};

struct TransitionConstant
{
    uint32_t conditionCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> conditionList;
    uint32_t targetCode = 0;
    uint32_t unread[3] = {0, 0, 0};
    float blendDuration = 0.0f;
    float targetStartTime = 0.0f;
    float leaveTime = 0.0f;
    uint8_t waitsForLeaveTime = 0;
    uint8_t durationInSeconds = 0;
    // 0 none, 1 source, 2 destination, 3 source then destination, 4 destination then source.
    uint32_t interruptBy = 0;
    uint8_t interruptOnlyEarlier = 0;
    uint8_t allowSelf = 0;
};

struct SubMachineBranchConstant
{
    uint32_t targetCode = 0;
    uint32_t conditionCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> conditionList;
};

struct SubMachineNodeConstant
{
    uint32_t branchCount = 0;
    OffsetPtr<OffsetPtr<SubMachineBranchConstant>> branches;
    uint32_t machinePathHash = 0;
    uint8_t isEntryNode = 0;
};

struct StateConstant
{
    uint32_t transitionCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> transitionList;
    // Per motion set, the blend tree index, -1 for none.
    uint32_t treeSlotCount = 0;
    OffsetPtr<int32_t> treeSlots;
    uint32_t treeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeConstant>> treeList;
    uint32_t hashA = 0;
    uint32_t hashB = 0;
    uint32_t hashC = 0;
    uint32_t hashD = 0;
    uint32_t speedParameter = 0;
    uint32_t mirrorParameter = 0;
    uint32_t cycleOffsetParameter = 0;
    float playSpeed = 1.0f;
    float startOffset = 0.0f;
    uint8_t footGoals = 0;
    uint8_t leaveUnanimated = 0;
    uint8_t clipFlag = 0;
    uint8_t mirrored = 0;
};

struct StateMachineConstant
{
    uint32_t stateCount = 0;
    OffsetPtr<OffsetPtr<StateConstant>> stateList;
    uint32_t globalTransitionCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> globalTransitions;
    uint32_t subMachineNodeCount = 0;
    OffsetPtr<OffsetPtr<SubMachineNodeConstant>> subMachineNodes;
    uint32_t startState = 0;
    uint32_t motionSlotCount = 1;
};

enum LayerBlendKind : uint32_t
{
    kLayerOverride = 0,
    kLayerAdditive = 1,
};

struct LayerConstant
{
    uint32_t machineIndex = 0;
    // 0 for the layer that owns its state machine, higher for layers synchronised to it.
    uint32_t motionSlot = 0;
    // The layer's human pose mask, read by the controller playable.
    HumanPoseMask bodyMask = FullHumanPoseMask();
    uint32_t blendKind = kLayerOverride;
    float initialWeight = 0.0f;
    uint8_t ikPassEnabled = 0;
    uint8_t syncTimingByWeight = 0;
};

struct ControllerConstant
{
    uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    uint32_t machineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineConstant>> machines;
    OffsetPtr<ValueArrayConstant> parameters;
    OffsetPtr<ValueArray> defaultValues;
};

struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_ExitStateIndex = 0;
    int32_t m_TransitionIndex = -1;
    // -1 also marks a transition taken from the any-state list.
    int32_t m_TransitionSourceStateIndex = -1;
    // Bit 1: through an entry node; bit 2: through an exit node.
    uint32_t m_TransitionType = 1;
    float m_CurrentStatePreviousTime = 0.0f;
    float m_NextStatePreviousTime = 0.0f;
    float m_CurrentStateDuration = 0.0f;
    float m_NextStateDuration = 0.0f;
    float m_ExitStateDuration = 0.0f;
    float m_CurrentStateSpeedModifier = 0.0f;
    float m_NextStateSpeedModifier = 0.0f;
    float m_ExitStateSpeedModifier = 0.0f;
    float m_TransitionStartTime = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    uint8_t m_InInterruptedTransition = 0;
    uint8_t m_InTransition = 0;
    uint8_t m_InDynamicTransition = 0;
    uint8_t m_ActiveGotoState = 0;
    uint8_t m_FixedTransition = 0;
    uint8_t swapPlayablesPending = 0;
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    // 1 for the first evaluation with a time step, then 2.
    uint32_t m_FirstEval = 0;
    uint8_t m_InPlayback = 0;
};

// One entry per motion set: the blend tree records of a state machine's motion sets.
struct MotionSlotScratch
{
    BlendTreeInput** inputs = nullptr;
    BlendTreeOutput** outputs = nullptr;
    BlendTreeWorkspace** workspaces = nullptr;
    uint32_t motionSetCount = 0;
};

struct StateMachineWorkspace
{
    MotionSlotScratch* slotScratch = nullptr;
    // Set per frame.
    ValueArray* parameters = nullptr;
    uint8_t* triggersToReset = nullptr;
};

struct StateMachineOutput
{
    uint8_t footGoals = 0;
    uint32_t leaveMessages = kNoMessages;
    uint32_t enterMessages = kNoMessages;
    // Set per frame: the pair of playable pointers of each motion set.
    void** statePlayables = nullptr;
    uint8_t wasInterrupted = 0;
};

struct ControllerWorkspace
{
    StateMachineWorkspace** machineWorkspaces = nullptr;
    StateMachineOutput** machineOutputs = nullptr;
    // One byte per bool or trigger parameter; null when there is none.
    uint8_t* triggersToReset = nullptr;
    uint32_t machineCount = 0;
    float* motionSlotWeights = nullptr;
    uint8_t footGoals = 0;
};

struct GotoStateRequest
{
    uint32_t stateId = 0;
    float normalizedTime = 0.0f;
    float transitionDuration = 0.0f;
    float transitionTime = 0.0f;
    float fixedTime = 0.0f;
    uint8_t fixedDuration = 0;
};

struct ControllerInput
{
    float speed = 1.0f;
    void* unreadPointers[2] = {nullptr, nullptr};
    uint32_t gotoRequestCount = 0;
    // One per layer.
    GotoStateRequest* gotoRequests = nullptr;
};

// Ten pointer-sized words per clip: the clip, its curve count, per value slot the clip curve that
// feeds it (-1 for none; one map per value group, the Euler rotations with their rotation
// orders), all owned by the entry, and the clip's object reference table. Filled by the clip
// binding.
struct ControllerClipEntry
{
    AnimationClip* clip = nullptr;
    intptr_t curveCount = 0;
    int16_t* positionMap = nullptr;
    int16_t* rotationMap = nullptr;
    int16_t* eulerRotationMap = nullptr;
    int16_t* eulerRotationOrder = nullptr;
    int16_t* scaleMap = nullptr;
    int16_t* floatMap = nullptr;
    int16_t* objectReferenceMap = nullptr;
    const void* objectReferenceTable = nullptr;
};
static_assert(sizeof(ControllerClipEntry) == 10 * sizeof(void*));

struct ControllerClipSet
{
    uint32_t maskCount = 0;
    uint32_t clipCount = 0;
    ControllerClipEntry* clipEntries = nullptr;
    uint32_t indexMapCount = 0;
    int32_t* indexMap = nullptr;
    ValueArrayConstant* valueLayout = nullptr;
    ValueArrayMask** maskList = nullptr;
    int32_t gravityWeightIndex = -1;
    int32_t integerStride = -1;
    uint32_t flagBits = 0;
};

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);

// The motion set's blend tree records: outputs of outputCapacity clips, workspaces of
// workspaceCount entries.
MotionSlotScratch* CreateBlendingStateSet(uint32_t motionSetCount, uint32_t outputCapacity, uint32_t workspaceCount, memory::Allocator& allocator);
void DestroyBlendingStateSet(MotionSlotScratch* scratch, memory::Allocator& allocator);
// size: the output capacity (the largest node count of the machine's blend trees).
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t size, memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);
ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator);

// An empty set: zeroed entries and masks, an index map of -1.
ControllerClipSet* CreateControllerClipSet(uint32_t clipCount, uint32_t maskCount, uint32_t indexMapCount, memory::Allocator& allocator);
void DestroyControllerClipSet(ControllerClipSet* set, memory::Allocator& allocator);

// The largest node count over the blend trees of a state machine's states and motion sets.
uint32_t LargestBlendTreeNodeCount(const StateMachineConstant& constant);
}  // namespace dezedaz
