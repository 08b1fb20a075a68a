/*
 * Builds and frees the run-time records of an animation controller, sizing them from its constant
 * or from counts the caller passes. Creation nests from the controller to its state machines, then
 * to their motion sets and the blend tree records of each. The persistent memory holds state that
 * lasts between evaluations, while the workspace holds scratch buffers made large enough in
 * advance by scanning the blend trees. Destruction walks the same nesting using the counts stored
 * in the records, so those counts must stay as creation set them, and the allocator passed in must
 * be the one that made the record.
 */
#include "Runtime/Animation/Dezedaz/Controller.h"

#include <algorithm>
#include <new>

#include "Runtime/Animation/Dezedaz/Records.h"

namespace dezedaz
{
using namespace records;

namespace
{
// Over every blend tree a state's motion sets name: the largest node count, and the largest of
// node and child counts (what a workspace's node and child weight arrays need).
struct BlendTreeSizes
{
    uint32_t nodes = 0;
    uint32_t entries = 0;
};

// The two maxima are independent and may come from different trees. With one tree of 3 nodes whose
// widest node has 5 children, and another of 4 nodes with at most 2 children, nodes is 4 and
// entries is 5. A tree that no slot names adds nothing.
BlendTreeSizes LargestBlendTreeSizes(const StateMachineConstant& constant)
{
    BlendTreeSizes sizes;
    for (uint32_t s = 0; s < constant.stateCount; ++s)
    {
        const StateConstant& state = *constant.stateList[s];
        for (uint32_t slot = 0; slot < state.treeSlotCount; ++slot)
        {
            const int32_t tree = state.treeSlots[slot];
            // A slot of -1 means no tree. The sign test runs first, so the cast only sees values
            // it can hold, and an index past the tree list is skipped before it can be read.
            if (tree < 0 || static_cast<uint32_t>(tree) >= state.treeCount)
                continue;
            const BlendTreeConstant& blendTree = *state.treeList[tree];
            sizes.nodes = std::max(sizes.nodes, blendTree.nodeCount);
            sizes.entries = std::max(sizes.entries, blendTree.nodeCount);
            for (uint32_t n = 0; n < blendTree.nodeCount; ++n)
                sizes.entries = std::max(sizes.entries, blendTree.nodeList[n]->childCount);
        }
    }
    return sizes;
}

// Gives the length of the controller's triggersToReset array. Other parameter types take no place
// in it: bool, trigger, bool and one of another type count as 3. A controller without a parameter
// layout counts as 0.
uint32_t BoolAndTriggerCount(const ValueArrayConstant* parameters)
{
    if (parameters == nullptr)
        return 0;
    uint32_t n = 0;
    for (uint32_t i = 0; i < parameters->m_Count; ++i)
    {
        const uint32_t type = parameters->m_ValueArray[i].m_Type;
        if (type == kBoolType || type == kTriggerType)
            ++n;
    }
    return n;
}
}  // namespace

uint32_t LargestBlendTreeNodeCount(const StateMachineConstant& constant)
{
    return LargestBlendTreeSizes(constant).nodes;
}

// Only the motion set count, the weights and the start state are set here; the remaining fields
// stay as New left them. The weights start at zero, one per motion set.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator)
{
    StateMachineMemory* memory = New<StateMachineMemory>(allocator);
    memory->m_MotionSetCount = constant.motionSlotCount;
    memory->m_MotionSetAutoWeightArray.Set(NewArray<float>(constant.motionSlotCount, allocator, 0.0f));
    memory->m_CurrentStateIndex = constant.startState;
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The array must go first, since the pointer to it lives inside the block freed next.
    DeallocateIfSet(memory->m_MotionSetAutoWeightArray, allocator);
    allocator.Deallocate(memory);
}

ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerMemory* memory = New<ControllerMemory>(allocator);
    memory->m_StateMachineCount = constant.machineCount;
    // With no machines the pointer stays unset. The destroy loop then runs zero times, and
    // DeallocateIfSet covers the array itself.
    if (constant.machineCount != 0)
    {
        OffsetPtr<StateMachineMemory>* machines = NewArray<OffsetPtr<StateMachineMemory>>(constant.machineCount, allocator);
        for (uint32_t i = 0; i < constant.machineCount; ++i)
            machines[i].Set(CreateStateMachineMemory(*constant.machines[i], allocator));
        memory->m_StateMachineMemory.Set(machines);
    }
    memory->m_LayerCount = constant.m_LayerCount;
    if (constant.m_LayerCount != 0)
    {
        float* weights = NewArray<float>(constant.m_LayerCount, allocator, 0.0f);
        for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
            weights[i] = constant.m_LayerArray[i]->initialWeight;
        memory->m_LayerWeights.Set(weights);
    }
    // The array takes its shape from the parameter layout, and the defaults are then copied over
    // it. Each instance thus changes its own values and leaves the constant's defaults alone.
    ValueArray* values = CreateValueArray(constant.parameters.Get(), allocator);
    if (const ValueArray* defaults = constant.defaultValues.Get())
        CopyValueArray(*defaults, *values);
    memory->m_Values.Set(values);
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The machine pointers are read from the array that is freed further down, so the machines
    // have to go before it.
    for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
        DestroyStateMachineMemory(memory->m_StateMachineMemory[i].Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    DeallocateIfSet(memory->m_LayerWeights, allocator);
    DeallocateIfSet(memory->m_StateMachineMemory, allocator);
    allocator.Deallocate(memory);
}

// The three arrays run in parallel: index i in each belongs to motion set i. The count is kept in
// the scratch because destruction has no constant to read it from.
MotionSlotScratch* CreateBlendingStateSet(uint32_t motionSetCount, uint32_t outputCapacity, uint32_t workspaceCount, memory::Allocator& allocator)
{
    MotionSlotScratch* scratch = New<MotionSlotScratch>(allocator);
    scratch->motionSetCount = motionSetCount;
    scratch->inputs = NewArray<BlendTreeInput*>(motionSetCount, allocator, nullptr);
    scratch->outputs = NewArray<BlendTreeOutput*>(motionSetCount, allocator, nullptr);
    scratch->workspaces = NewArray<BlendTreeWorkspace*>(motionSetCount, allocator, nullptr);
    for (uint32_t i = 0; i < motionSetCount; ++i)
    {
        scratch->inputs[i] = CreateBlendTreeInput(allocator);
        scratch->outputs[i] = CreateBlendTreeOutput(outputCapacity, allocator);
        scratch->workspaces[i] = CreateBlendTreeWorkspace(workspaceCount, allocator);
    }
    return scratch;
}

void DestroyBlendingStateSet(MotionSlotScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    for (uint32_t i = 0; i < scratch->motionSetCount; ++i)
    {
        DestroyBlendTreeInput(scratch->inputs[i], allocator);
        DestroyBlendTreeOutput(scratch->outputs[i], allocator);
        DestroyBlendTreeWorkspace(scratch->workspaces[i], allocator);
    }
    allocator.Deallocate(scratch->inputs);
    allocator.Deallocate(scratch->outputs);
    allocator.Deallocate(scratch->workspaces);
    allocator.Deallocate(scratch);
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t size, memory::Allocator& allocator)
{
    const BlendTreeSizes sizes = LargestBlendTreeSizes(constant);
    StateMachineWorkspace* workspace = New<StateMachineWorkspace>(allocator);
    // Outputs need room for size clips, but a workspace also holds child weights, so it takes the
    // larger figure. With size 4 and entries 5, outputs hold 4 and workspaces 5; with size 8, both
    // get 8.
    workspace->slotScratch = CreateBlendingStateSet(constant.motionSlotCount, size, std::max(size, sizes.entries), allocator);
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The parameters and triggersToReset pointers are not freed here, as the workspace does not
    // own them.
    DestroyBlendingStateSet(workspace->slotScratch, allocator);
    allocator.Deallocate(workspace);
}

StateMachineOutput* CreateStateMachineOutput(memory::Allocator& allocator)
{
    return New<StateMachineOutput>(allocator);
}

// The statePlayables array is left alone, so whoever sets that pointer keeps ownership of it.
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output != nullptr)
        allocator.Deallocate(output);
}

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = New<ControllerWorkspace>(allocator);
    workspace->machineCount = constant.machineCount;
    workspace->machineWorkspaces = NewArray<StateMachineWorkspace*>(constant.machineCount, allocator, nullptr);
    workspace->machineOutputs = NewArray<StateMachineOutput*>(constant.machineCount, allocator, nullptr);
    uint32_t largestMotionSets = 0;
    for (uint32_t i = 0; i < constant.machineCount; ++i)
    {
        const StateMachineConstant& machine = *constant.machines[i];
        workspace->machineOutputs[i] = CreateStateMachineOutput(allocator);
        workspace->machineWorkspaces[i] = CreateStateMachineWorkspace(machine, LargestBlendTreeNodeCount(machine), allocator);
        // There is one weight array for the whole controller, long enough for any single machine.
        // Machines with 1, 3 and 2 motion sets give a length of 3, not 6, so it holds the weights
        // of one machine at a time.
        largestMotionSets = std::max(largestMotionSets, machine.motionSlotCount);
    }
    workspace->motionSlotWeights = NewArray<float>(largestMotionSets, allocator, 0.0f);
    workspace->triggersToReset = NewArray<uint8_t>(BoolAndTriggerCount(constant.parameters.Get()), allocator, 0);
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->machineCount; ++i)
    {
        DestroyStateMachineWorkspace(workspace->machineWorkspaces[i], allocator);
        DestroyStateMachineOutput(workspace->machineOutputs[i], allocator);
    }
    allocator.Deallocate(workspace->machineWorkspaces);
    allocator.Deallocate(workspace->machineOutputs);
    allocator.Deallocate(workspace->motionSlotWeights);
    allocator.Deallocate(workspace->triggersToReset);
    allocator.Deallocate(workspace);
}

// Requests are counted by layer, not by state machine, so layers that share a machine still have
// one each.
ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerInput* input = New<ControllerInput>(allocator);
    input->gotoRequestCount = constant.m_LayerCount;
    input->gotoRequests = NewArray<GotoStateRequest>(constant.m_LayerCount, allocator);
    return input;
}

void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    allocator.Deallocate(input->gotoRequests);
    allocator.Deallocate(input);
}

// The entries, masks and value layout are filled in later. Masks, curve maps and the layout then
// belong to the set and must come from the allocator that will destroy it.
ControllerClipSet* CreateControllerClipSet(uint32_t clipCount, uint32_t maskCount, uint32_t indexMapCount, memory::Allocator& allocator)
{
    ControllerClipSet* set = New<ControllerClipSet>(allocator);
    set->clipCount = clipCount;
    set->clipEntries = NewArray<ControllerClipEntry>(clipCount, allocator);
    set->maskCount = maskCount;
    set->maskList = NewArray<ValueArrayMask*>(maskCount, allocator, nullptr);
    set->indexMapCount = indexMapCount;
    // Zero is a valid index, so unfilled places are marked with -1.
    set->indexMap = NewArray<int32_t>(indexMapCount, allocator, -1);
    return set;
}

void DestroyControllerClipSet(ControllerClipSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t i = 0; i < set->maskCount; ++i)
        DestroyValueArrayMask(set->maskList[i], allocator);
    for (uint32_t i = 0; i < set->clipCount; ++i)
    {
        ControllerClipEntry& entry = set->clipEntries[i];
        // Only the seven curve maps belong to the entry; its clip and object reference table are
        // left untouched. A map that was never filled is still null when it is passed on. The maps
        // must go before the entries array that holds their pointers.
        for (int16_t* map : {entry.positionMap, entry.rotationMap, entry.eulerRotationMap, entry.eulerRotationOrder, entry.scaleMap,
                             entry.floatMap, entry.objectReferenceMap})
            allocator.Deallocate(map);
    }
    allocator.Deallocate(set->clipEntries);
    allocator.Deallocate(set->indexMap);
    allocator.Deallocate(set->maskList);
    DestroyValueArrayConstant(set->valueLayout, allocator);
    allocator.Deallocate(set);
}
}  // namespace dezedaz
