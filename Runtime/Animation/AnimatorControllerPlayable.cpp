/*
 * Runs an animator controller as a node of a playable graph. SetController leads to
 * RebuildController, which creates the input, memory and workspace records from the controller's
 * constant and then lays out a layer mixer at input 0 with one transition mixer per layer. On a
 * frame, PrepareFrame advances the state machines, which read parameters and write the layer
 * weights; Evaluate then evaluates the inputs and copies curve results back into the parameters.
 * Parameter and state queries go to the same memory record, so they fail while it is null. A
 * controller constant that changes address causes a full rebuild, which starts from new records.
 */
#include "Runtime/Animation/AnimatorControllerPlayable.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Dezedaz/ValueArray.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/StateMachineEvaluation.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Logging/LogAssert.h"

using namespace dezedaz;

namespace
{
// One set of hooks serves every instance in the process. Both pointers start out null and are
// tested before each call, so behaviours are simply not created until a host installs its hooks.
StateMachineBehaviourHooks g_BehaviourHooks;

}  // namespace

void SetStateMachineBehaviourHooks(const StateMachineBehaviourHooks& hooks)
{
    g_BehaviourHooks = hooks;
}

AnimatorControllerPlayable::AnimatorControllerPlayable() : m_Dispatcher(this) {}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    // After DestroySelf this call finds only null pointers and a zero machine count, because
    // FreeControllerData resets everything it frees.
    FreeControllerData();
}

void AnimatorControllerPlayable::PrepareFrame(const PlayableFrameInfo& info)
{
    AdvanceController(info);
}

void AnimatorControllerPlayable::Release()
{
    // Dropping the controller and rebuilding with none frees the records and tears down the mixer
    // subtree, all before the base class release runs.
    if (IsBound() && m_Controller != nullptr)
    {
        m_Controller = nullptr;
        RebuildController();
    }
    AnimationPlayable::Release();
}

void AnimatorControllerPlayable::Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input, AnimationNodeState& output)
{
    // The inputs have to be evaluated first, because the copy below reads output.genericValues.
    EvaluateInputs(*this, constant, input, output);
    // Parameters driven by curves take the evaluated values.
    const int32_t* map = ParameterToCurve();
    // Testing memory also covers m_Data.constant: the records are created only from a non-null
    // constant and FreeControllerData clears them together.
    if (m_Controller == nullptr || map == nullptr || m_Data.memory == nullptr || output.genericValues == nullptr || constant.valueArrayConstant == nullptr)
        return;
    // The gathered values land in the array the state machines read, so a curve evaluated in this
    // frame can affect transitions from the next update on. The setters refuse these parameters,
    // as a written value would be replaced here.
    GatherValueArray(*constant.valueArrayConstant, *output.genericValues, *m_Data.constant->parameters, *m_Data.memory->m_Values, map);
}

void AnimatorControllerPlayable::CollectClips(std::vector<AnimationClip*>& clips)
{
    if (m_Controller == nullptr || m_Data.memory == nullptr)
        return;
    // Clips are appended without removing duplicates, and whatever the vector already holds stays.
    // An id that resolves to no clip is left out.
    for (int32_t id : m_Controller->GetAnimationClips())
    {
        PPtr<AnimationClip> clip;
        clip.SetInstanceID(id);
        if (AnimationClip* c = clip)
            clips.push_back(c);
    }
}

// Hands each layer's own node state to the mixer at the same input index and points the layer at
// its body mask. This depends on BuildGraph having connected the mixers in layer order.
void AnimatorControllerPlayable::PrepareEvaluation(const AnimationEvaluationConstant& constant, AnimationNodeState*)
{
    AnimationLayerMixerPlayable* layers = LayerMixer();
    if (m_Controller == nullptr || layers == nullptr)
        return;
    ClearInputChanged();
    layers->ClearInputChanged();
    for (int32_t i = 0; i < layers->GetInputCount(); ++i)
    {
        AnimationPlayable* input = layers->AnimationInput(static_cast<size_t>(i));
        if (input == nullptr)
            continue;
        input->PrepareEvaluation(constant, layers->GetLayerState(static_cast<size_t>(i)));
        // The mask is not copied: LayerInfo points into the controller constant. A change of
        // constant must therefore go through RebuildController, which replaces the layer mixer
        // along with the records.
        if (m_Data.constant != nullptr && static_cast<uint32_t>(i) < m_Data.constant->m_LayerCount)
            if (LayerInfo* info = layers->GetLayerInfo(i))
                info->humanPoseMask = &m_Data.constant->m_LayerArray[static_cast<uint32_t>(i)]->bodyMask;
    }
}

void AnimatorControllerPlayable::CollectControllerPlayables(std::vector<AnimationPlayable*>& playables)
{
    // This playable goes in ahead of whatever the base class adds.
    playables.push_back(this);
    AnimationPlayable::CollectControllerPlayables(playables);
}

void AnimatorControllerPlayable::CreateStateMachineBehaviours(Object* owner)
{
    // A non-empty list means the behaviours already exist, so calling this twice does not
    // instantiate them again.
    if (m_Controller == nullptr || !m_Behaviours.empty() || m_Controller->GetControllerConstant() == nullptr)
        return;
    const std::vector<int32_t>& ids = m_Controller->GetBehaviours();
    m_Behaviours.reserve(ids.size());
    // The dispatcher gets its animator and playable before the first instantiate call, so it is
    // filled in by the time a hook can run script code.
    m_Dispatcher.animator = owner;
    m_Dispatcher.playable = this;
    for (int32_t id : ids)
    {
        if (g_BehaviourHooks.instantiate == nullptr)
            break;
        int32_t instance = 0;
        // Only ids the hook accepts are stored. With three ids and a refusal for the second,
        // m_Behaviours ends up with two entries.
        if (g_BehaviourHooks.instantiate(id, instance))
            m_Behaviours.push_back(instance);
    }
    AnimationPlayable::CreateStateMachineBehaviours(owner);
}

void AnimatorControllerPlayable::DestroyStateMachineBehaviours()
{
    // With no destroy hook the ids are still forgotten below, so HasStateMachineBehaviours turns
    // false either way.
    if (g_BehaviourHooks.destroy != nullptr)
        for (int32_t id : m_Behaviours)
            g_BehaviourHooks.destroy(id);
    // Swapping with an empty vector gives back the storage too, which clear() alone would not do.
    std::vector<int32_t>().swap(m_Behaviours);
}

void AnimatorControllerPlayable::Unbind()
{
    // Records are brought in line with the controller's present constant before the base class
    // unbinds.
    CheckControllerConstant();
    AnimationPlayable::Unbind();
}

void AnimatorControllerPlayable::CollectDependencies(std::vector<Object*>& dependencies)
{
    if (m_Controller != nullptr)
        dependencies.push_back(m_Controller);
    AnimationPlayable::CollectDependencies(dependencies);
}

Object* AnimatorControllerPlayable::GetAsset() const
{
    return m_Controller;
}

void AnimatorControllerPlayable::DestroySelf(memory::Allocator& allocator)
{
    // The records are freed before the base class takes over, while this object's members can
    // still be used.
    FreeControllerData();
    AnimationPlayable::DestroySelf(allocator);
}

const StateMachineBehaviourLookup* AnimatorControllerPlayable::GetBehaviourLookup() const
{
    return m_Controller != nullptr ? m_Controller->GetBehaviourLookup() : nullptr;
}

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    // Setting the same controller again is a no-op, which keeps parameter values and state machine
    // progress. Any other value, null included, discards them through the rebuild.
    if (controller == m_Controller)
        return;
    m_Controller = controller;
    RebuildController();
}

// Frees the three records and the layer table and resets every pointer, so it can run again at any
// time. The constant belongs to the controller and is only forgotten.
void AnimatorControllerPlayable::FreeControllerData()
{
    DestroyControllerInput(m_Data.input, m_Allocator);
    DestroyControllerMemory(m_Data.memory, m_Allocator);
    DestroyControllerWorkspace(m_Data.workspace, m_Allocator);
    m_Data.constant = nullptr;
    m_Data.input = nullptr;
    m_Data.memory = nullptr;
    m_Data.workspace = nullptr;
    if (m_LayerTable != nullptr)
    {
        // Only the pointer arrays are freed here. The mixers they point to belong to the graph and
        // are destroyed by BuildGraph or with the tree. The machine count must still be valid for
        // this loop, so it is reset last.
        for (uint32_t i = 0; i < m_StateMachineCount; ++i)
            m_Allocator.Deallocate(m_LayerTable[i].mixers);
        m_Allocator.Deallocate(m_LayerTable);
    }
    m_LayerTable = nullptr;
    m_StateMachineCount = 0;
}

void AnimatorControllerPlayable::RebuildController()
{
    // Freeing first also nulls m_LayerTable, which is the condition under which BuildGraph makes a
    // new table for the new constant.
    FreeControllerData();
    if (m_Controller != nullptr)
    {
        m_Data.constant = m_Controller->GetControllerConstant();
        // A controller without a constant leaves memory null, so IsValid is false and BuildGraph
        // below only removes the old subtree.
        if (m_Data.constant != nullptr)
        {
            m_Data.input = CreateControllerInput(*m_Data.constant, m_Allocator);
            m_Data.memory = CreateControllerMemory(*m_Data.constant, m_Allocator);
            m_Data.workspace = CreateControllerWorkspace(*m_Data.constant, m_Allocator);
        }
    }
    BuildGraph();
}

// Destroys the present inputs and, if there is a constant, builds the layer mixer, the table of
// mixers per state machine and one transition mixer per layer.
void AnimatorControllerPlayable::BuildGraph()
{
    // Each input is disconnected from this node before its tree is released and destroyed, so no
    // connection to a destroyed playable remains.
    for (int32_t i = GetInputCount() - 1; i >= 0; --i)
    {
        AnimationPlayable* input = AnimationInput(static_cast<size_t>(i));
        if (input == nullptr)
            continue;
        DisconnectAnimation(this, i);
        ReleaseTree(*input);
        input->DestroyTree(m_Allocator);
    }
    if (m_Controller == nullptr || m_Data.constant == nullptr)
        return;
    const ControllerConstant& constant = *m_Data.constant;
    AnimationLayerMixerPlayable* layers = NewAnimationPlayable<AnimationLayerMixerPlayable>(m_Allocator);
    // LayerMixer looks only at input 0. When input ports are left over from an earlier build, port
    // 0 is therefore named explicitly.
    ConnectAnimation(layers, this, -1, GetInputCount() == 0 ? -1 : 0);
    if (m_LayerTable == nullptr && constant.machineCount != 0)
    {
        m_StateMachineCount = constant.machineCount;
        m_LayerTable = static_cast<LayerTableEntry*>(m_Allocator.Allocate(sizeof(LayerTableEntry) * m_StateMachineCount, alignof(LayerTableEntry)));
        for (uint32_t i = 0; i < m_StateMachineCount; ++i)
        {
            const uint32_t count = constant.machines[i]->motionSlotCount;
            m_LayerTable[i].motionSetCount = count;
            m_LayerTable[i].mixers = nullptr;
            if (count != 0)
            {
                m_LayerTable[i].mixers = static_cast<AnimationMixerPlayable**>(m_Allocator.Allocate(sizeof(AnimationMixerPlayable*) * count, alignof(void*)));
                // Slots that no layer claims stay null, and GetTransitionMixer returns that null
                // to its caller.
                std::memset(m_LayerTable[i].mixers, 0, sizeof(AnimationMixerPlayable*) * count);
            }
        }
    }
    // Mixers are connected in layer order, which lets other methods use a layer index as an input
    // index of the layer mixer. The table is keyed by machine and motion slot instead: if layers 0
    // and 1 share machine 0 with slots 0 and 1, their mixers are entries 0 and 1 of
    // m_LayerTable[0].
    for (uint32_t j = 0; j < constant.m_LayerCount; ++j)
    {
        const LayerConstant& layer = *constant.m_LayerArray[j];
        for (uint32_t k = 0; k < m_StateMachineCount; ++k)
        {
            if (layer.machineIndex != k)
                continue;
            AnimationMixerPlayable* mixer = NewAnimationPlayable<AnimationMixerPlayable>(m_Allocator);
            ConnectAnimation(mixer, layers, -1, -1);
            mixer->SetInputConnection(nullptr, -1);
            mixer->SetInputConnection(nullptr, -1);
            // The changed mark is cleared only after both null connections have been made, so that
            // setting up the mixer does not itself count as a change.
            mixer->ClearInputChanged();
            if (layer.motionSlot < m_LayerTable[k].motionSetCount)
                m_LayerTable[k].mixers[layer.motionSlot] = mixer;
        }
    }
}

void AnimatorControllerPlayable::CheckControllerConstant()
{
    // The test compares addresses only. A different constant makes the existing records and table
    // useless, since their sizes and indices come from the old one.
    if (m_Controller != nullptr && m_Controller->GetControllerConstant() != m_Data.constant)
        RebuildController();
}

AnimationLayerMixerPlayable* AnimatorControllerPlayable::LayerMixer() const
{
    if (GetInputCount() == 0)
        return nullptr;
    AnimationPlayable* input = AnimationInput(0);
    return input != nullptr ? input->AsLayerMixer() : nullptr;
}

const int32_t* AnimatorControllerPlayable::ParameterToCurve() const
{
    // The result is indexed by parameter position, not by id. Null means that no parameter is
    // driven by a curve.
    if (m_Controller == nullptr)
        return nullptr;
    const ControllerAnimationSet* set = m_Controller->GetAnimationSetBindings();
    return set != nullptr ? set->parameterToCurve : nullptr;
}

void AnimatorControllerPlayable::AdvanceController(const PlayableFrameInfo& info)
{
    if (m_Controller == nullptr || LayerMixer() == nullptr || m_Data.memory == nullptr)
        return;
    CheckControllerConstant();
    // The check has to be repeated because the rebuild just above may have found no constant and
    // left memory null.
    if (m_Data.memory == nullptr)
        return;
    const float delta = static_cast<float>(info.time - info.lastTime);
    // m_FirstEval stays 0 until time first moves. A pass with a delta of 0 leaves it alone, one
    // with 0.02 sets it to 1, and MarkEvaluated later turns 1 into 2.
    if (m_Data.memory->m_FirstEval == 0 && delta != 0.0f)
        m_Data.memory->m_FirstEval = 1;
    UpdateStateMachines(delta);
}

// Evaluates each state machine once, clears the triggers they used, then turns the machines'
// motion set weights into layer mixer weights.
void AnimatorControllerPlayable::UpdateStateMachines(float deltaTime)
{
    if (m_Controller == nullptr || m_Data.constant == nullptr || m_Data.memory == nullptr)
        return;
    const ControllerConstant& constant = *m_Data.constant;
    ControllerMemory& memory = *m_Data.memory;
    ControllerWorkspace& workspace = *m_Data.workspace;
    ValueArray& values = *memory.m_Values;
    // The flags take one byte per bool parameter and are shared by all machines, so they are
    // cleared once per update and not once per machine.
    if (workspace.triggersToReset != nullptr)
        std::memset(workspace.triggersToReset, 0, values.m_BoolCount);
    workspace.footGoals = 0;
    const ControllerAnimationSet* set = m_Controller->GetAnimationSetBindings();

    for (uint32_t i = 0; i < constant.machineCount; ++i)
    {
        StateMachineInput input;
        input.deltaTime = deltaTime;
        input.speed = m_Data.input->speed;
        input.motionSetWeights = workspace.motionSlotWeights;
        // Collects what the layers of this machine contribute. The layer in slot 0 leads: it has
        // weight 1 and supplies the layer index and goto request. With a further layer in slot 1
        // that syncs timing and has weight 0.5, the slot weights are 1.0 and 0.5; without syncing
        // the second would be 0.
        for (uint32_t j = 0; j < constant.m_LayerCount; ++j)
        {
            const LayerConstant& layer = *constant.m_LayerArray[j];
            if (layer.machineIndex != i)
                continue;
            if (layer.motionSlot == 0)
            {
                workspace.motionSlotWeights[0] = 1.0f;
                input.layerIndex = static_cast<int32_t>(j);
                input.gotoRequest = m_Data.input->gotoRequests != nullptr ? &m_Data.input->gotoRequests[j] : nullptr;
            }
            else if (layer.motionSlot < constant.machines[i]->motionSlotCount)
                workspace.motionSlotWeights[layer.motionSlot] = layer.syncTimingByWeight ? memory.m_LayerWeights[j] : 0.0f;
        }
        input.firstEvaluation = memory.m_FirstEval;
        input.dispatcher = &m_Dispatcher;
        input.allocator = &m_Allocator;
        input.overrides = &m_Controller->GetClipOverrides();
        input.clips = set != nullptr && set->bindings != nullptr ? set->bindings->clipSet : nullptr;
        input.parameters = constant.parameters.Get();
        input.values = &values;

        StateMachineWorkspace& machineWorkspace = *workspace.machineWorkspaces[i];
        machineWorkspace.parameters = &values;
        machineWorkspace.triggersToReset = workspace.triggersToReset;
        StateMachineOutput& output = *workspace.machineOutputs[i];
        // The array is indexed by motion slot, as filled in by BuildGraph, and is passed as
        // untyped pointers.
        output.statePlayables = m_LayerTable != nullptr ? reinterpret_cast<void**>(m_LayerTable[i].mixers) : nullptr;
        EvaluateStateMachine(*constant.machines[i], input, output, *memory.m_StateMachineMemory[i], machineWorkspace);
        // A behaviour message changed the animator: nothing below holds any more.
        if (!IsValid())
            return;
        workspace.footGoals |= output.footGoals;
    }
    // Triggers are cleared only after the last machine has run. If the first machine flags a
    // trigger, the loop has not yet reset it when the second machine evaluates its own
    // transitions.
    for (uint32_t b = 0; b < values.m_BoolCount; ++b)
        if (workspace.triggersToReset != nullptr && workspace.triggersToReset[b])
            values.m_BoolValues[b] = 0;

    AnimationLayerMixerPlayable* layers = LayerMixer();
    if (layers == nullptr)
        return;
    // Layer 0 always has full weight. For the others the machine's automatic weight scales the
    // layer weight: 0.5 and 0.8 give 0.4. A slot outside the machine's motion sets counts as 0,
    // which silences the layer.
    for (uint32_t j = 0; j < constant.m_LayerCount; ++j)
    {
        const LayerConstant& layer = *constant.m_LayerArray[j];
        float weight = 1.0f;
        if (j != 0)
        {
            const StateMachineMemory& machine = *memory.m_StateMachineMemory[layer.machineIndex];
            const float autoWeight = layer.motionSlot < machine.m_MotionSetCount ? machine.m_MotionSetAutoWeightArray[layer.motionSlot] : 0.0f;
            weight = autoWeight * memory.m_LayerWeights[j];
        }
        Playable::SetInputWeight(layers, static_cast<int32_t>(j), weight);
        if (LayerInfo* info = layers->GetLayerInfo(static_cast<int32_t>(j)))
            info->additive = layer.blendKind == kLayerAdditive ? 1 : 0;
    }
}

void AnimatorControllerPlayable::MarkEvaluated()
{
    // Only the step from 1 to 2 is made here, so an evaluation before any time has passed does not
    // use up the first-evaluation state.
    if (m_Controller != nullptr && m_Data.memory != nullptr && m_Data.memory->m_FirstEval == 1)
        m_Data.memory->m_FirstEval = 2;
}

void AnimatorControllerPlayable::SetSpeed(float speed)
{
    // The speed lives in the input record: without one the call has no effect, and a rebuild
    // replaces the record and the value with it.
    if (m_Data.input != nullptr)
        m_Data.input->speed = speed;
}

uint32_t AnimatorControllerPlayable::GetLayerCount() const
{
    return IsValid() ? m_Data.constant->m_LayerCount : 0;
}

bool AnimatorControllerPlayable::ValidateLayerIndex(int32_t index) const
{
    // Without controller data the answer is a silent false; the warning is kept for an index that
    // is really out of range. The longest int32_t text has 11 characters, so the message fits the
    // buffer.
    if (!IsValid())
        return false;
    if (index >= 0 && static_cast<uint32_t>(index) < m_Data.constant->m_LayerCount)
        return true;
    char message[64];
    std::snprintf(message, sizeof(message), "Invalid Layer Index '%d'", index);
    WarningStringObject(message, m_Controller != nullptr ? m_Controller->GetInstanceID() : 0);
    return false;
}

StateMachineMemory* AnimatorControllerPlayable::GetStateMachineMemory(int32_t layer) const
{
    if (!IsValid() || layer < 0 || static_cast<uint32_t>(layer) >= m_Data.constant->m_LayerCount)
        return nullptr;
    // Layers that share a machine get the same memory, so their state and transition queries give
    // the same answers.
    const uint32_t machine = m_Data.constant->m_LayerArray[static_cast<uint32_t>(layer)]->machineIndex;
    return machine < m_Data.memory->m_StateMachineCount ? m_Data.memory->m_StateMachineMemory[machine].Get() : nullptr;
}

bool AnimatorControllerPlayable::IsInTransition(int32_t layer) const
{
    const StateMachineMemory* machine = GetStateMachineMemory(layer);
    return machine != nullptr && machine->m_InTransition != 0;
}

bool AnimatorControllerPlayable::GetStateInfo(int32_t layer, int32_t which, StateInfoRecord& record) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const StateMachineMemory* machine = GetStateMachineMemory(layer);
    if (machine == nullptr)
        return false;
    // A which other than 0, 1 or 2 keeps -1, as does asking for the next state outside a
    // transition. FillStateInfo rejects negative indices and leaves the record untouched.
    int32_t state = -1;
    if (which == 0)
        state = static_cast<int32_t>(machine->m_CurrentStateIndex);
    else if (which == 1)
        state = machine->m_InTransition ? static_cast<int32_t>(machine->m_NextStateIndex) : -1;
    else if (which == 2)
        state = static_cast<int32_t>(machine->m_ExitStateIndex);
    return FillStateInfo(layer, state, record);
}

bool AnimatorControllerPlayable::FillStateInfo(int32_t layer, int32_t stateIndex, StateInfoRecord& record) const
{
    const StateMachineMemory* machine = GetStateMachineMemory(layer);
    if (machine == nullptr)
        return false;
    const StateMachineConstant& constant = *m_Data.constant->machines[m_Data.constant->m_LayerArray[static_cast<uint32_t>(layer)]->machineIndex];
    if (stateIndex < 0 || static_cast<uint32_t>(stateIndex) >= constant.stateCount)
        return false;
    const StateConstant& state = *constant.stateList[static_cast<uint32_t>(stateIndex)];
    const uint32_t index = static_cast<uint32_t>(stateIndex);
    // The timing source is picked by comparing indices, current state first and next state second.
    // Any other state gets a time of 1.0 with the duration and speed modifier of the exit state.
    if (index == machine->m_CurrentStateIndex)
        record = MakeStateInfo(state, machine->m_CurrentStatePreviousTime, machine->m_CurrentStateDuration, machine->m_CurrentStateSpeedModifier);
    else if (index == machine->m_NextStateIndex)
        record = MakeStateInfo(state, machine->m_NextStatePreviousTime, machine->m_NextStateDuration, machine->m_NextStateSpeedModifier);
    else
        record = MakeStateInfo(state, 1.0f, machine->m_ExitStateDuration, machine->m_ExitStateSpeedModifier);
    return true;
}

AnimationMixerPlayable* AnimatorControllerPlayable::GetTransitionMixer(uint32_t machine, uint32_t motionSet) const
{
    if (m_LayerTable == nullptr || machine >= m_StateMachineCount || motionSet >= m_LayerTable[machine].motionSetCount)
        return nullptr;
    return m_LayerTable[machine].mixers[motionSet];
}

// Sets entry only when it returns kParameterDone, which is why callers start it at null.
// Curve-driven parameters are refused for writing but can be read.
int32_t AnimatorControllerPlayable::FindParameter(uint32_t id, bool write, const ValueConstant*& entry) const
{
    if (!IsValid())
        return kParameterControllerInvalid;
    const ValueArrayConstant* parameters = m_Data.constant->parameters.Get();
    const int32_t index = FindValueIndex(parameters, id);
    if (index < 0)
        return kParameterNotFound;
    if (write)
        if (const int32_t* map = ParameterToCurve(); map != nullptr && map[index] != -1)
            return kParameterDrivenByCurve;
    entry = &parameters->m_ValueArray[static_cast<uint32_t>(index)];
    return kParameterDone;
}

namespace
{
// Shared tail of the getters. Any failure sets value to T(), so callers never see an old value,
// and entry is only dereferenced while the status is still kParameterDone.
template<class T, class G>
int32_t ReadParameter(int32_t status, const ValueConstant* entry, bool typeMatches, const G& group, uint32_t count, T& value)
{
    if (status == kParameterDone && !typeMatches)
        status = kParameterTypeMismatch;
    // m_Index is a position within the group of the parameter's own type, so the type has to be
    // checked first. When there are no values the count is 0, so this test fails before the null
    // group is read.
    if (status == kParameterDone && entry->m_Index >= count)
        status = kParameterNotFound;
    if (status != kParameterDone)
    {
        value = T();
        return status;
    }
    value = static_cast<T>(group[entry->m_Index]);
    return status;
}
}  // namespace

int32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float& value) const
{
    const ValueConstant* entry = nullptr;
    const int32_t status = FindParameter(id, false, entry);
    const ValueArray* values = m_Data.memory != nullptr ? m_Data.memory->m_Values.Get() : nullptr;
    return ReadParameter(status, entry, entry != nullptr && entry->m_Type == kFloatType, values != nullptr ? values->m_FloatValues.Get() : nullptr,
                         values != nullptr ? values->m_FloatCount : 0, value);
}

int32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t& value) const
{
    const ValueConstant* entry = nullptr;
    const int32_t status = FindParameter(id, false, entry);
    const ValueArray* values = m_Data.memory != nullptr ? m_Data.memory->m_Values.Get() : nullptr;
    return ReadParameter(status, entry, entry != nullptr && entry->m_Type == kInt32Type, values != nullptr ? values->m_IntValues.Get() : nullptr,
                         values != nullptr ? values->m_IntCount : 0, value);
}

int32_t AnimatorControllerPlayable::GetBool(uint32_t id, bool& value) const
{
    const ValueConstant* entry = nullptr;
    const int32_t status = FindParameter(id, false, entry);
    const ValueArray* values = m_Data.memory != nullptr ? m_Data.memory->m_Values.Get() : nullptr;
    // Triggers are stored among the bools, so both types are read from the same group.
    const bool isBool = entry != nullptr && (entry->m_Type == kBoolType || entry->m_Type == kTriggerType);
    uint8_t raw = 0;
    const int32_t result = ReadParameter(status, entry, isBool, values != nullptr ? values->m_BoolValues.Get() : nullptr,
                                         values != nullptr ? values->m_BoolCount : 0, raw);
    value = raw != 0;
    return result;
}

// The setters store nothing unless id, type and index all pass, and the status tells which check
// failed.
int32_t AnimatorControllerPlayable::SetFloat(uint32_t id, const float& value)
{
    const ValueConstant* entry = nullptr;
    int32_t status = FindParameter(id, true, entry);
    if (status != kParameterDone)
        return status;
    if (entry->m_Type != kFloatType)
        return kParameterTypeMismatch;
    ValueArray& values = *m_Data.memory->m_Values;
    if (entry->m_Index >= values.m_FloatCount)
        return kParameterNotFound;
    values.m_FloatValues[entry->m_Index] = value;
    return kParameterDone;
}

int32_t AnimatorControllerPlayable::SetInteger(uint32_t id, const int32_t& value)
{
    const ValueConstant* entry = nullptr;
    int32_t status = FindParameter(id, true, entry);
    if (status != kParameterDone)
        return status;
    if (entry->m_Type != kInt32Type)
        return kParameterTypeMismatch;
    ValueArray& values = *m_Data.memory->m_Values;
    if (entry->m_Index >= values.m_IntCount)
        return kParameterNotFound;
    values.m_IntValues[entry->m_Index] = value;
    return kParameterDone;
}

int32_t AnimatorControllerPlayable::SetBool(uint32_t id, const bool& value)
{
    const ValueConstant* entry = nullptr;
    int32_t status = FindParameter(id, true, entry);
    if (status != kParameterDone)
        return status;
    // SetTrigger and ResetTrigger come through here too. A trigger set to true stays set until a
    // state machine flags it and UpdateStateMachines clears it, or until it is written again.
    if (entry->m_Type != kBoolType && entry->m_Type != kTriggerType)
        return kParameterTypeMismatch;
    ValueArray& values = *m_Data.memory->m_Values;
    if (entry->m_Index >= values.m_BoolCount)
        return kParameterNotFound;
    values.m_BoolValues[entry->m_Index] = value ? 1 : 0;
    return kParameterDone;
}
