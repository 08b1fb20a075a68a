/*
 * Turns a plain description of parameters, state machines and layers into the constant tree of an
 * animator controller, and wraps that tree in a controller object. The builders carve each piece
 * from one arena and link the pieces with counted lists of offset pointers. Names are stored as
 * CRC32 hashes, which tie conditions, parameters and behaviours together. Create makes the
 * bindings from the clips and then calls Rebuild, which can be called again with another
 * description. Rebuild clears the parameter curves, so SetParameterCurve has to come after it.
 */
#include "Managed/ScriptTests/TestAnimatorController.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Dezedaz/ValueNames.h"

using namespace dezedaz;

namespace test_controller
{
namespace
{
// Takes raw memory from the arena and constructs count items in it. No destructor is run for them
// here, so the type should not own anything outside the arena.
template<class T>
T* Carve(memory::Allocator& arena, size_t count = 1)
{
    // An empty list becomes a null pointer beside a count of 0, and the arena is not touched.
    if (count == 0)
        return nullptr;
    // The alignment is at least 8, even for int32_t, and higher where the type asks for more.
    T* data = static_cast<T*>(arena.Allocate(sizeof(T) * count, alignof(T) < 8 ? 8 : alignof(T)));
    for (size_t i = 0; i < count; ++i)
        new (data + i) T();
    return data;
}

// A list of offset pointers to the items.
template<class T>
void SetList(memory::Allocator& arena, uint32_t& count, OffsetPtr<OffsetPtr<T>>& list, const std::vector<T*>& items)
{
    // The count and the pointer are fields of the owning constant and are written together, so
    // they cannot disagree.
    count = static_cast<uint32_t>(items.size());
    // The slots are carved first and set in place, because an offset depends on where it is
    // stored. Filling a temporary array and copying its bytes would break the links.
    OffsetPtr<T>* slots = Carve<OffsetPtr<T>>(arena, items.size());
    for (size_t i = 0; i < items.size(); ++i)
        slots[i].Set(items[i]);
    list.Set(slots);
}

// Builds one constant per condition, in the given order, and stores the list in the owner.
// Transitions and sub-machine branches both use it.
void SetConditions(memory::Allocator& arena, uint32_t& count, OffsetPtr<OffsetPtr<ConditionConstant>>& list, const std::vector<Condition>& conditions)
{
    std::vector<ConditionConstant*> items;
    for (const Condition& c : conditions)
    {
        ConditionConstant* condition = Carve<ConditionConstant>(arena);
        condition->test = c.test;
        // This must be the same hash that the parameter gets as its id in BuildControllerConstant,
        // since the name itself is not stored.
        condition->parameterHash = NameHash(c.parameter);
        if (c.test == kConditionEquals || c.test == kConditionNotEqual)
        {
            // For the two equality tests the float field carries the bits of an integer. A
            // threshold of 2.0 is stored as the integer 2, not as the float 2.0, and 2.7 is cut to
            // 2 as well. A reader must copy the bits back out for these tests.
            const int32_t value = static_cast<int32_t>(c.threshold);
            std::memcpy(&condition->compareValue, &value, sizeof value);
        }
        else
            condition->compareValue = c.threshold;
        items.push_back(condition);
    }
    SetList(arena, count, list, items);
}

// Copies the settings into a constant, with the flags as 0 or 1. The target is a code passed
// through unchanged, not a pointer, so the order in which states are built does not matter.
TransitionConstant* MakeTransition(memory::Allocator& arena, const Transition& t)
{
    TransitionConstant* transition = Carve<TransitionConstant>(arena);
    SetConditions(arena, transition->conditionCount, transition->conditionList, t.conditions);
    transition->targetCode = t.target;
    transition->blendDuration = t.duration;
    transition->targetStartTime = t.offset;
    transition->leaveTime = t.exitTime;
    transition->waitsForLeaveTime = t.hasExitTime ? 1 : 0;
    transition->durationInSeconds = t.fixedDuration ? 1 : 0;
    transition->interruptBy = t.interruptBy;
    transition->interruptOnlyEarlier = t.onlyEarlier ? 1 : 0;
    transition->allowSelf = t.allowSelf ? 1 : 0;
    return transition;
}

// Keeps the order of the description, so a transition has the same index in the constant's list.
std::vector<TransitionConstant*> MakeTransitions(memory::Allocator& arena, const std::vector<Transition>& transitions)
{
    std::vector<TransitionConstant*> items;
    for (const Transition& t : transitions)
        items.push_back(MakeTransition(arena, t));
    return items;
}

// Wraps a clip in the smallest blend tree, a single node with no children, because a state refers
// to trees and not to clips.
BlendTreeConstant* SingleLeafTree(memory::Allocator& arena, int32_t clip)
{
    BlendTreeNodeConstant* leaf = Carve<BlendTreeNodeConstant>(arena);
    leaf->clipIndex = clip;
    BlendTreeConstant* tree = Carve<BlendTreeConstant>(arena);
    SetList(arena, tree->nodeCount, tree->nodeList, std::vector<BlendTreeNodeConstant*>{leaf});
    return tree;
}

// A state has one tree at most, shared by all its motion sets.
StateConstant* MakeState(memory::Allocator& arena, const State& s, uint32_t motionSets)
{
    StateConstant* state = Carve<StateConstant>(arena);
    SetList(arena, state->transitionCount, state->transitionList, MakeTransitions(arena, s.transitions));
    state->treeSlotCount = motionSets;
    int32_t* slots = Carve<int32_t>(arena, motionSets);
    // Each motion set has a slot with a tree index, or -1 for no motion. With two sets and clip 3
    // the slots are {0, 0} and tree 0 has a leaf for clip 3; with a negative clip they are {-1,
    // -1} and no tree is made.
    for (uint32_t i = 0; i < motionSets; ++i)
        slots[i] = s.clip >= 0 ? 0 : -1;
    state->treeSlots.Set(slots);
    if (s.clip >= 0)
        SetList(arena, state->treeCount, state->treeList, std::vector<BlendTreeConstant*>{SingleLeafTree(arena, s.clip)});
    // Two of the hashes come from the short name and the third from the full path: for "Run" they
    // are the hashes of "Run", "Run" and "Base Layer.Run".
    state->hashA = NameHash(s.name);
    state->hashB = NameHash(s.name);
    state->hashC = StateFullPathHash(s.name);
    state->hashD = 0;
    // 0 stands for no speed parameter, so an empty name is not hashed.
    state->speedParameter = s.speedParameter.empty() ? 0 : NameHash(s.speedParameter);
    state->playSpeed = s.speed;
    state->leaveUnanimated = s.leaveUnanimated ? 1 : 0;
    return state;
}

StateMachineConstant* MakeMachine(memory::Allocator& arena, const Machine& m)
{
    StateMachineConstant* machine = Carve<StateMachineConstant>(arena);
    machine->motionSlotCount = m.motionSets;
    std::vector<StateConstant*> states;
    // Each state gets the machine's own number of motion sets, which keeps its slot count equal to
    // motionSlotCount.
    for (const State& s : m.states)
        states.push_back(MakeState(arena, s, m.motionSets));
    SetList(arena, machine->stateCount, machine->stateList, states);
    SetList(arena, machine->globalTransitionCount, machine->globalTransitions, MakeTransitions(arena, m.anyState));
    std::vector<SubMachineNodeConstant*> nodes;
    for (const SubMachineNode& n : m.nodes)
    {
        SubMachineNodeConstant* node = Carve<SubMachineNodeConstant>(arena);
        node->isEntryNode = n.entry ? 1 : 0;
        // The path is hashed just as given, with no "Base Layer." added as there is for states, so
        // the description must hold the full path.
        node->machinePathHash = NameHash(n.path);
        std::vector<SubMachineBranchConstant*> branches;
        for (const Branch& b : n.branches)
        {
            SubMachineBranchConstant* branch = Carve<SubMachineBranchConstant>(arena);
            branch->targetCode = b.target;
            SetConditions(arena, branch->conditionCount, branch->conditionList, b.conditions);
            branches.push_back(branch);
        }
        SetList(arena, node->branchCount, node->branches, branches);
        nodes.push_back(node);
    }
    SetList(arena, machine->subMachineNodeCount, machine->subMachineNodes, nodes);
    return machine;
}
}  // namespace

uint32_t NameHash(const std::string& name)
{
    // The length is passed along, so the terminator is not part of the hash. Lookups by name must
    // use this function to find what the builders stored.
    return CRC32OfText(name.data(), name.size());
}

uint32_t StateFullPathHash(const std::string& name)
{
    // The prefix is fixed, so states of any machine or layer get it, whatever layer uses them.
    return NameHash("Base Layer." + name);
}

ControllerConstant* BuildControllerConstant(const Description& description, memory::Allocator& arena)
{
    ControllerConstant* constant = Carve<ControllerConstant>(arena);

    // Parameters: an id per name, an index within the group of their kind.
    ValueArrayConstant* parameters = Carve<ValueArrayConstant>(arena);
    parameters->m_Count = static_cast<uint32_t>(description.parameters.size());
    ValueConstant* entries = Carve<ValueConstant>(arena, description.parameters.size());
    // One counter per kind, because values of each kind are kept in an array of their own.
    uint32_t bools = 0, ints = 0, floats = 0;
    for (size_t i = 0; i < description.parameters.size(); ++i)
    {
        const Parameter& p = description.parameters[i];
        entries[i].m_ID = NameHash(p.name);
        entries[i].m_Type = p.type;
        // Parameters of kinds float, bool, float, int get the indices 0, 0, 1, 0. Any type that is
        // neither float nor int counts as a bool.
        entries[i].m_Index = p.type == kFloatType ? floats++ : (p.type == kInt32Type ? ints++ : bools++);
    }
    parameters->m_ValueArray.Set(entries);
    constant->parameters.Set(parameters);
    // The value array is made from the parameter list, so the types and indices must be filled in
    // and linked before this call.
    ValueArray* defaults = CreateValueArray(parameters, arena);
    // The branches follow the same kinds as the numbering above, so each index is used with the
    // array it was counted for. The description holds each default as a float: an int drops its
    // fraction, and a bool is 1 for anything but zero.
    for (size_t i = 0; i < description.parameters.size(); ++i)
    {
        const Parameter& p = description.parameters[i];
        if (p.type == kFloatType)
            defaults->m_FloatValues[entries[i].m_Index] = p.value;
        else if (p.type == kInt32Type)
            defaults->m_IntValues[entries[i].m_Index] = static_cast<int32_t>(p.value);
        else
            defaults->m_BoolValues[entries[i].m_Index] = p.value != 0.0f ? 1 : 0;
    }
    constant->defaultValues.Set(defaults);

    std::vector<StateMachineConstant*> machines;
    // Machines keep their order because layers refer to them by index.
    for (const Machine& m : description.machines)
        machines.push_back(MakeMachine(arena, m));
    SetList(arena, constant->machineCount, constant->machines, machines);

    std::vector<LayerConstant*> layers;
    for (const Layer& l : description.layers)
    {
        LayerConstant* layer = Carve<LayerConstant>(arena);
        // This is an index into the machine list above, so several layers can use one machine,
        // each with its own motion slot.
        layer->machineIndex = l.machine;
        layer->motionSlot = l.motionSlot;
        layer->blendKind = l.blendKind;
        layer->initialWeight = l.weight;
        layer->ikPassEnabled = l.ikPass ? 1 : 0;
        layer->syncTimingByWeight = l.syncByWeight ? 1 : 0;
        layers.push_back(layer);
    }
    SetList(arena, constant->m_LayerCount, constant->m_LayerArray, layers);
    return constant;
}
}  // namespace test_controller

TestAnimatorController::TestAnimatorController(int32_t memoryLabel, ObjectCreationMode mode)
    : RuntimeAnimatorController(memoryLabel, mode), m_BindingAllocator(kMemAnimation)
{
}

TestAnimatorController::~TestAnimatorController()
{
    // The bindings go back to the allocator that made them. The destructor's body runs before the
    // members are destroyed, so that allocator still exists here.
    DestroyAnimationSetBindings(m_Set.bindings, m_BindingAllocator);
}

TestAnimatorController* TestAnimatorController::Create(const test_controller::Description& description, const std::vector<AnimationClip*>& clips)
{
    // The alignment is the larger of the type's own and the default. The memory label is the same
    // one the constructor is given below.
    void* memory = NewLabelled(sizeof(TestAnimatorController), kMemAnimation, alignof(TestAnimatorController) > kDefaultMemoryAlignment ? alignof(TestAnimatorController) : kDefaultMemoryAlignment,
                               __FILE__, __LINE__);
    TestAnimatorController* controller = new (memory) TestAnimatorController(kMemAnimation, kCreateObjectDefault);
    Object::AssignNewInstanceID(controller);
    controller->SetName("TestController");
    // A null clip is stored as id 0 and not left out, so positions in m_Clips still match those in
    // the given list.
    for (AnimationClip* clip : clips)
        controller->m_Clips.push_back(clip != nullptr ? clip->GetInstanceID() : 0);
    // The bindings depend on the clips alone and are made once; Rebuild replaces the constant and
    // leaves them as they are.
    controller->m_Set.bindings = CreateAnimationSetBindings(clips.data(), static_cast<uint32_t>(clips.size()), controller->m_BindingAllocator);
    controller->Rebuild(description);
    return controller;
}

void TestAnimatorController::Rebuild(const test_controller::Description& description)
{
    m_Constant = test_controller::BuildControllerConstant(description, m_Arena);
    // One entry per parameter, with -1 for no curve. Curves set earlier are lost, even for
    // parameters that keep their name.
    m_ParameterToCurve.assign(description.parameters.size(), -1);
    // The set holds a raw pointer into the vector, and assign may have moved its storage, so the
    // pointer is taken anew. Anything else that resizes the vector must do the same.
    m_Set.parameterToCurve = m_ParameterToCurve.empty() ? nullptr : m_ParameterToCurve.data();
}

// Adds a behaviour under the key of state hash and layer. An entry names a run in the positions
// array by first and count, and each position is an index into m_Behaviours. A key can be given
// several times, and its behaviours stay in the order they were added.
void TestAnimatorController::AddStateBehaviour(const std::string& state, int32_t layer, int32_t behaviourID)
{
    // The key is the hash of the name as passed, without the "Base Layer." prefix.
    const uint32_t hash = test_controller::NameHash(state);
    m_Behaviours.push_back(behaviourID);
    // One entry per key, each with its own run of positions; kept sorted by (hash, layer).
    auto at = std::find_if(m_Lookup.entries.begin(), m_Lookup.entries.end(),
                           [&](const BehaviourLookupEntry& e) { return e.hash == hash && e.layerIndex == layer; });
    const uint32_t position = static_cast<uint32_t>(m_Behaviours.size() - 1);
    if (at == m_Lookup.entries.end())
    {
        // A new key starts a run of length 1 at the end of the positions, so no other run moves.
        m_Lookup.entries.push_back({hash, layer, static_cast<uint32_t>(m_Lookup.positions.size()), 1});
        m_Lookup.positions.push_back(position);
    }
    else
    {
        // The position goes in at the end of the key's run. Take A {first 0, count 2}, B {first 2,
        // count 1} and positions 0, 1, 2. Adding position 3 to A gives 0, 1, 3, 2, then B starts
        // at 3 and A counts 3.
        m_Lookup.positions.insert(m_Lookup.positions.begin() + at->first + at->count, position);
        // Runs behind the insertion have moved by one. The strict comparison leaves out the entry
        // itself, and no other run shares its start, because each has at least one position.
        for (BehaviourLookupEntry& e : m_Lookup.entries)
            if (e.first > at->first)
                ++e.first;
        ++at->count;
    }
    // Sorting comes last because it moves entries and would leave the iterator on another one. The
    // runs need no change, as each entry carries its own first and count.
    std::sort(m_Lookup.entries.begin(), m_Lookup.entries.end(), [](const BehaviourLookupEntry& a, const BehaviourLookupEntry& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.layerIndex < b.layerIndex;
    });
}

void TestAnimatorController::SetParameterCurve(const std::string& parameter, int32_t valuePosition)
{
    // The search is by hash, so the index found is the parameter's place in the whole list and not
    // its index within its kind. m_ParameterToCurve is sized and ordered the same way.
    const int32_t index = FindValueIndex(m_Constant != nullptr ? m_Constant->parameters.Get() : nullptr, test_controller::NameHash(parameter));
    // A name that is not found changes nothing and gives no error. The write is in place, so the
    // pointer held by m_Set stays valid and sees the new value.
    if (index >= 0 && static_cast<size_t>(index) < m_ParameterToCurve.size())
        m_ParameterToCurve[static_cast<size_t>(index)] = valuePosition;
}
