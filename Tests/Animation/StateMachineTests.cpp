// State machines: exit-time windows, conditions, triggers consumed across machines, entry nodes,
// transitions without blend time, the playables a state machine keeps per motion set, and the
// behaviour message dispatch (values worked out by hand).
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "Managed/ScriptTests/TestAnimatorController.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationPlayables.h"
#include "Runtime/Animation/StateMachineEvaluation.h"
#include "Runtime/Director/DirectorManager.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/DezedazTestSupport.h"

namespace state_machine_tests
{
using namespace dezedaz;
using namespace test_controller;

// Stands in for the owner of the behaviours, with open fields that a test changes between calls.
// The list and the lookup are handed out by reference and address, so they reflect such changes at
// once and last only as long as this object.
class FakeSender : public IStateMachineBehaviourSender
{
public:
    // Validity is separate from having behaviours: the state machine tests leave the list empty
    // and transitions still fire.
    bool IsValid() const override { return valid; }
    bool HasBehaviours() const override { return !behaviours.empty(); }
    const std::vector<int32_t>& GetBehaviours() const override { return behaviours; }
    const StateMachineBehaviourLookup* GetBehaviourLookup() const override { return &lookup; }
    bool valid = true;
    std::vector<int32_t> behaviours;
    StateMachineBehaviourLookup lookup;
};

TEST(StateMachineTransitions, ExitTimeWindowsAcrossTheLoopSeam)
{
    struct Case
    {
        // The window is open at t0 and closed at t1, so consecutive frames cannot both claim the
        // same instant. An exit time below 1 recurs in every loop: 0.02 over 0.95 to 1.05 is met
        // at 1.02, which leaves 0.03. For 0.9 over the same window the next occurrence is 1.9, so
        // nothing fires.
        float exitTime, t0, t1;
        bool fired;
        float overshoot;
    } cases[] = {
        {0.9f, 0.85f, 1.05f, true, 0.15f},
        {0.02f, 0.95f, 1.05f, true, 0.03f},
        {0.9f, 0.95f, 1.05f, false, 0.0f},
        {0.5f, 0.25f, 0.5f, true, 0.0f},   // the window's end belongs to it
        {0.5f, 0.5f, 0.75f, false, 0.0f},  // its start does not
        {1.5f, 1.25f, 1.5f, true, 0.0f},   // beyond one loop: only that frame
        {1.5f, 2.25f, 2.5f, false, 0.0f},
    };
    ImageArena arena(1 << 12);
    Description d;
    d.machines.resize(1);
    ControllerConstant* constant = BuildControllerConstant(d, arena);
    ValueArray* values = CreateValueArray(constant->parameters.Get(), arena);
    for (const Case& c : cases)
    {
        TransitionConstant transition;
        // No conditions are added, so the exit time alone decides the result.
        transition.waitsForLeaveTime = 1;
        transition.leaveTime = c.exitTime;
        const TransitionTest test = TestTransition(transition, c.t0, c.t1, *values, *constant->parameters);
        EXPECT_EQ(test.fired, c.fired) << c.exitTime << " over " << c.t0 << " to " << c.t1;
        // The overshoot is compared only when the transition fires; otherwise the table's 0 is
        // just a filler.
        if (c.fired)
        {
            EXPECT_NEAR(test.overshoot, c.overshoot, 1e-5f) << c.exitTime << " over " << c.t0 << " to " << c.t1;
        }
    }
    // Without exit time and without conditions nothing fires.
    TransitionConstant bare;
    // Even a window five loops long does not fire it, so an empty condition list does not count as
    // fulfilled by itself.
    EXPECT_FALSE(TestTransition(bare, 0.0f, 5.0f, *values, *constant->parameters).fired);
}

TEST(StateMachineTransitions, ConditionsByParameterKind)
{
    ImageArena arena(1 << 14);
    Description d;
    d.parameters = {{"B", kBoolType, 1}, {"T", kTriggerType, 0}, {"I", kInt32Type, 3}, {"F", kFloatType, 0.5f}};
    ControllerConstant* constant = BuildControllerConstant(d, arena);
    struct Case
    {
        // Triggers are tested like bools. Greater is strict, so 0.5 is not above 0.5, and an int
        // may be compared with a fractional threshold: 3 is above 2.5. If does not hold for the
        // int although its value is 3, and a missing parameter makes even a plain If fail.
        uint32_t test;
        const char* parameter;
        float threshold;
        bool holds;
    } cases[] = {
        {kConditionIf, "B", 0, true},       {kConditionIfNot, "B", 0, false},  {kConditionIf, "T", 0, false},
        {kConditionIfNot, "T", 0, true},    {kConditionEquals, "I", 3, true},  {kConditionNotEqual, "I", 3, false},
        {kConditionGreater, "I", 2.5f, true}, {kConditionLess, "I", 2.5f, false}, {kConditionGreater, "F", 0.5f, false},
        {kConditionLess, "F", 0.75f, true}, {kConditionEquals, "F", 0, false}, {kConditionIf, "I", 0, false},
        {5, "I", 0, false},                 {kConditionIf, "Missing", 0, false},
    };
    for (const Case& c : cases)
    {
        ConditionConstant condition;
        condition.test = c.test;
        condition.parameterHash = NameHash(c.parameter);
        condition.compareValue = c.threshold;
        if (c.test == kConditionEquals || c.test == kConditionNotEqual)
        {
            // Equals and NotEqual on an int expect the threshold's integer bits inside the float
            // field. Stored as an ordinary float, 3 would be read back as 1077936128 and the
            // comparison would fail. Greater and Less keep a true float.
            const int32_t value = static_cast<int32_t>(c.threshold);
            std::memcpy(&condition.compareValue, &value, sizeof value);
        }
        // Reads the controller's default values directly, so no controller memory has to be
        // created.
        EXPECT_EQ(TestCondition(condition, *constant->defaultValues, *constant->parameters), c.holds) << c.test << " on " << c.parameter;
    }
}

// A controller's records and one transition mixer per machine, evaluated as a controller would.
class StateMachines : public AnimationTest
{
protected:
    // The mixers with the state playables below them go first, then the controller's blocks, then
    // the base fixture, and the director last.
    void TearDown() override
    {
        for (AnimationMixerPlayable* mixer : mixers)
            if (mixer != nullptr)
            {
                // The tree is released before its memory is returned. The mixers were built in
                // memory from this allocator, so they go back through it and not through delete.
                ReleaseTree(*mixer);
                mixer->DestroyTree(allocator);
            }
        mixers.clear();
        DestroyControllerWorkspace(workspace, allocator);
        DestroyControllerMemory(memory, allocator);
        DestroyControllerInput(controllerInput, allocator);
        AnimationTest::TearDown();
        DirectorManager::Teardown();
    }

    // Must run once, before any Update or access to the memory. The constant lives in the arena
    // and is not destroyed one by one; the memory, workspace and input come from the allocator and
    // are handed back in TearDown.
    void Build(const Description& d)
    {
        constant = BuildControllerConstant(d, arena);
        memory = CreateControllerMemory(*constant, allocator);
        workspace = CreateControllerWorkspace(*constant, allocator);
        controllerInput = CreateControllerInput(*constant, allocator);
        for (uint32_t i = 0; i < constant->machineCount; ++i)
        {
            AnimationMixerPlayable* mixer = new (allocator.Allocate(sizeof(AnimationMixerPlayable), alignof(AnimationMixerPlayable))) AnimationMixerPlayable();
            // Opens two empty inputs: 0 for the state that plays and 1 for the destination of a
            // transition.
            mixer->SetInputConnection(nullptr, -1);
            mixer->SetInputConnection(nullptr, -1);
            mixers.push_back(mixer);
            // The same pointer again as void*, the type the machine's output wants. It does not
            // own the mixer.
            slots.push_back(mixer);
        }
    }

    // Returns a reference so that a test can also put a machine into a chosen state by writing to
    // it.
    StateMachineMemory& MemoryOf(uint32_t i) { return *memory->m_StateMachineMemory[i]; }

    // One update: every machine, then the consumed triggers reset; goSeen: the trigger "Go" as
    // each machine sees it.
    void Update(float dt, std::vector<bool>* goSeen = nullptr)
    {
        ValueArray& values = *memory->m_Values;
        // The marks are cleared once per update, before the first machine, because all machines
        // add to the same array.
        std::fill(workspace->triggersToReset, workspace->triggersToReset + values.m_BoolCount, 0);
        for (uint32_t i = 0; i < constant->machineCount; ++i)
        {
            // Recorded before this machine is evaluated, so entry 1 shows what machine 0 left
            // behind.
            if (goSeen != nullptr)
                goSeen->push_back(ReadBool("Go"));
            StateMachineInput input;
            input.deltaTime = dt;
            input.parameters = constant->parameters.Get();
            input.values = &values;
            input.motionSetWeights = workspace->motionSlotWeights;
            // The one motion set used here has full weight, which matches the single playable slot
            // per machine.
            workspace->motionSlotWeights[0] = 1.0f;
            input.gotoRequest = &goto_;
            input.firstEvaluation = memory->m_FirstEval;
            input.dispatcher = &dispatcher;
            input.allocator = &allocator;
            StateMachineWorkspace& machineWorkspace = *workspace->machineWorkspaces[i];
            machineWorkspace.parameters = &values;
            // Every machine gets the same mark array, so a trigger consumed by one of them is
            // reset once for all of them below.
            machineWorkspace.triggersToReset = workspace->triggersToReset;
            StateMachineOutput& output = *workspace->machineOutputs[i];
            // The address stays valid because Build has finished filling the vector by the time an
            // update runs.
            output.statePlayables = &slots[i];
            EvaluateStateMachine(*constant->machines[i], input, output, MemoryOf(i), machineWorkspace);
        }
        // Triggers live among the bool values and are cleared only after the last machine has run.
        // Clearing them inside the loop above would hide a trigger from later machines.
        for (uint32_t b = 0; b < values.m_BoolCount; ++b)
            if (workspace->triggersToReset[b])
                values.m_BoolValues[b] = 0;
    }

    // Works for bools and triggers alike. The name's hash gives the parameter's position, whose
    // m_Index in turn gives the place in the bool array; the two need not be equal. An unknown
    // name reads as false.
    bool ReadBool(const char* name)
    {
        const int32_t i = FindValueIndex(constant->parameters.Get(), NameHash(name));
        return i >= 0 && memory->m_Values->m_BoolValues[constant->parameters->m_ValueArray[static_cast<uint32_t>(i)].m_Index] != 0;
    }
    void SetBool(const char* name, bool value)
    {
        const int32_t i = FindValueIndex(constant->parameters.Get(), NameHash(name));
        // A failed ASSERT leaves only this function, so the test itself goes on with the value
        // unset.
        ASSERT_GE(i, 0);
        memory->m_Values->m_BoolValues[constant->parameters->m_ValueArray[static_cast<uint32_t>(i)].m_Index] = value ? 1 : 0;
    }
    // Gives null for an empty input and also for a playable that is not a mixer, because of the
    // dynamic_cast.
    AnimationMixerPlayable* Side(uint32_t machine, int side)
    {
        return dynamic_cast<AnimationMixerPlayable*>(mixers[machine]->AnimationInput(static_cast<size_t>(side)));
    }

    ImageArena arena{1 << 16};
    ExactAllocator allocator;
    ControllerConstant* constant = nullptr;
    ControllerMemory* memory = nullptr;
    ControllerWorkspace* workspace = nullptr;
    ControllerInput* controllerInput = nullptr;
    GotoStateRequest goto_;
    std::vector<AnimationMixerPlayable*> mixers;
    std::vector<void*> slots;
    FakeSender sender;
    // The dispatcher keeps the sender's address, so the sender is declared before it and is
    // destroyed after it.
    BehaviourMessageDispatcher dispatcher{&sender};
};
// A transition with one condition, that the trigger is set. With the default duration of 0 it
// completes in the evaluation that fires it.
Transition On(uint32_t target, const char* trigger, float duration = 0.0f)
{
    Transition t;
    t.target = target;
    t.conditions = {{kConditionIf, trigger}};
    t.duration = duration;
    return t;
}

TEST_F(StateMachines, AConsumedTriggerReadsTrueForLaterMachinesAndFalseAfterTheUpdate)
{
    Description d;
    d.parameters = {{"Go", kTriggerType}};
    test_controller::Machine m;
    m.states = {{"Idle", 0}, {"Walk", 0}};
    m.states[0].transitions = {On(1, "Go")};
    // Two copies of one machine, each on its own layer, both wait for the same trigger.
    d.machines = {m, m};
    d.layers = {{0}, {1}};
    Build(d);
    Update(0.02f);
    SetBool("Go", true);
    std::vector<bool> seen;
    Update(0.02f, &seen);
    // Machine 0 consumed the trigger before the second entry was taken, yet machine 1 still read
    // true and moved as well.
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    EXPECT_EQ(MemoryOf(0).m_CurrentStateIndex, 1u);
    EXPECT_EQ(MemoryOf(1).m_CurrentStateIndex, 1u);
    EXPECT_FALSE(ReadBool("Go"));

    // A trigger no transition consumes stays set.
    SetBool("Go", true);
    // Both machines are now in Walk, which has no transitions, so neither marks the trigger for
    // reset.
    Update(0.02f);
    EXPECT_TRUE(ReadBool("Go"));
}

TEST_F(StateMachines, ATransitionWithoutBlendTimeCompletesInTheEvaluationThatFiresIt)
{
    Description d;
    d.parameters = {{"Go", kTriggerType}};
    test_controller::Machine m;
    m.states = {{"Idle", 0}, {"Walk", 1}};
    m.states[0].transitions = {On(1, "Go")};
    d.machines = {m};
    d.layers = {{0}};
    Build(d);
    Update(0.25f);
    EXPECT_NEAR(MemoryOf(0).m_CurrentStatePreviousTime, 0.25f, 1e-6f);
    ASSERT_NE(Side(0, 0), nullptr);
    EXPECT_EQ(Side(0, 0)->GetInputCount(), 1);
    // Input 1 stays empty as long as no transition has started.
    EXPECT_EQ(Side(0, 1), nullptr);

    SetBool("Go", true);
    Update(0.25f);
    const StateMachineMemory& machine = MemoryOf(0);
    EXPECT_EQ(machine.m_CurrentStateIndex, 1u);
    // The transition is over within one update, so the machine already reports Walk as current and
    // keeps Idle only as the state it left.
    EXPECT_EQ(machine.m_InTransition, 0);
    EXPECT_EQ(machine.m_ExitStateIndex, 0u);
    // The playables are not moved yet. Walk still hangs on input 1, which is why the weights below
    // are 0 and 1 although Walk is the current state.
    EXPECT_EQ(machine.swapPlayablesPending, 1);
    EXPECT_EQ(workspace->machineOutputs[0]->leaveMessages, kExitMessages);
    EXPECT_EQ(workspace->machineOutputs[0]->enterMessages, kEnterMessages);
    // The destination plays at full weight from the start of its clip.
    EXPECT_FLOAT_EQ(Playable::GetInputWeight(mixers[0], 0), 0.0f);
    EXPECT_FLOAT_EQ(Playable::GetInputWeight(mixers[0], 1), 1.0f);
    // A trigger has no exact moment inside the frame, so none of the 0.25 seconds is carried over.
    EXPECT_NEAR(machine.m_CurrentStatePreviousTime, 0.0f, 1e-6f);

    // The next frame swaps the destination into input 0.
    AnimationMixerPlayable* walk = Side(0, 1);
    Update(0.25f);
    EXPECT_EQ(Side(0, 0), walk);
    EXPECT_EQ(mixers[0]->AnimationInput(1), nullptr);
    EXPECT_NEAR(MemoryOf(0).m_CurrentStatePreviousTime, 0.25f, 1e-6f);
}

TEST_F(StateMachines, ABlendedTransitionSharesTheMixerUntilItsTimeIsUp)
{
    Description d;
    d.parameters = {{"Go", kTriggerType}};
    test_controller::Machine m;
    m.states = {{"Idle", 0}, {"Walk", 1}};
    m.states[0].transitions = {On(1, "Go", 0.5f)};
    d.machines = {m};
    d.layers = {{0}};
    Build(d);
    Update(0.1f);
    SetBool("Go", true);
    // The update that fires the transition only starts the blend, so the destination's weight is
    // still 0.
    Update(0.1f);
    EXPECT_EQ(MemoryOf(0).m_InTransition, 1);
    EXPECT_FLOAT_EQ(Playable::GetInputWeight(mixers[0], 1), 0.0f);
    Update(0.25f);  // a quarter of a second of a half-second blend over a one-second state
    EXPECT_NEAR(Playable::GetInputWeight(mixers[0], 1), 0.5f, 1e-5f);
    EXPECT_NEAR(Playable::GetInputWeight(mixers[0], 0), 0.5f, 1e-5f);
    EXPECT_EQ(MemoryOf(0).m_NextStateIndex, 1u);
    // 0.25 + 0.25 reaches the duration of 0.5, which ends the transition and makes Walk the
    // current state.
    Update(0.25f);
    EXPECT_EQ(MemoryOf(0).m_InTransition, 0);
    EXPECT_EQ(MemoryOf(0).m_CurrentStateIndex, 1u);
}

TEST_F(StateMachines, AnEntryNodeWhoseBranchesAllFailLeadsToStateZero)
{
    Description d;
    d.parameters = {{"Go", kTriggerType}, {"Never", kBoolType}};
    test_controller::Machine m;
    m.states = {{"A", 0}, {"B", 0}, {"C", 0}};
    // The target is a code for node 0 of the machine's node list, not a state index; the entry
    // node then picks the state.
    m.states[1].transitions = {On(kSubMachineNodeCodeBase + 0, "Go")};
    SubMachineNode entry;
    entry.entry = true;
    entry.path = "Base Layer.Sub";
    // The only branch leads to state 2 and needs the bool, which is false unless a test sets it.
    entry.branches = {{2, {{kConditionIf, "Never"}}}};
    m.nodes = {entry};
    d.machines = {m};
    d.layers = {{0}};
    Build(d);
    // No transition leads to B, so the machine is placed there by hand.
    MemoryOf(0).m_CurrentStateIndex = 1;
    SetBool("Go", true);
    Update(0.1f);
    EXPECT_EQ(MemoryOf(0).m_CurrentStateIndex, 0u);
    EXPECT_EQ(MemoryOf(0).m_ExitStateIndex, 1u);

    // With the branch's condition holding, the entry node leads to C.
    MemoryOf(0).m_CurrentStateIndex = 1;
    SetBool("Never", true);
    SetBool("Go", true);
    Update(0.1f);
    EXPECT_EQ(MemoryOf(0).m_CurrentStateIndex, 2u);
}

TEST_F(StateMachines, WithoutASenderNoTransitionIsTested)
{
    Description d;
    d.parameters = {{"Go", kTriggerType}};
    test_controller::Machine m;
    m.states = {{"Idle", 0}, {"Walk", 0}};
    m.states[0].transitions = {On(1, "Go")};
    d.machines = {m};
    d.layers = {{0}};
    Build(d);
    SetBool("Go", true);
    // Everything else is ready for the transition to fire, so the invalid sender alone holds the
    // machine in Idle. The trigger is not consumed either and stays set.
    sender.valid = false;
    Update(0.1f);
    EXPECT_EQ(MemoryOf(0).m_CurrentStateIndex, 0u);
    EXPECT_TRUE(ReadBool("Go"));
}

TEST_F(StateMachines, ExitTimeFiresWithItsOvershootCarriedIntoTheDestination)
{
    Description d;
    test_controller::Machine m;
    m.states = {{"Idle", 0}, {"Walk", 0}};
    Transition t;
    t.target = 1;
    // The exit time is the only requirement here; there is no condition and no trigger.
    t.hasExitTime = true;
    t.exitTime = 0.9f;
    m.states[0].transitions = {t};
    d.machines = {m};
    d.layers = {{0}};
    Build(d);
    Update(0.85f);
    EXPECT_EQ(MemoryOf(0).m_CurrentStateIndex, 0u);
    Update(0.2f);  // 0.85 to 1.05: fires, 0.15 past the exit time
    EXPECT_EQ(MemoryOf(0).m_CurrentStateIndex, 1u);
    // Of the step of 0.2, 0.05 completes Idle up to 0.9 and the remaining 0.15 is already played
    // in Walk. A transition fired by a trigger starts at 0 instead.
    EXPECT_NEAR(MemoryOf(0).m_CurrentStatePreviousTime, 0.15f, 1e-5f);
}

// Behaviours are legacy animation components here (any behaviour will do); the script host's
// part is a recorder.
class BehaviourMessages : public AnimationTest
{
protected:
    // Static because the invoker is a plain function pointer and cannot reach the fixture object.
    static std::vector<StateMachineMessageCall>& Calls()
    {
        static std::vector<StateMachineMessageCall> calls;
        return calls;
    }
    // Keeps a copy of the call, but stateInfo in it remains a pointer, so what it points to must
    // still exist when a test reads it.
    static bool Record(const StateMachineMessageCall& call)
    {
        Calls().push_back(call);
        return true;
    }
    void SetUp() override
    {
        AnimationTest::SetUp();
        // The list outlives a single test, so calls left by the one before are dropped here.
        Calls().clear();
        SetStateMachineMessageInvoker(&Record);
        for (int i = 0; i < 3; ++i)
        {
            behaviours.push_back(NewObjectWithInstanceID<Animation>(kMemAnimation));
            // The sender knows behaviours by instance ID only, so the dispatcher has to look up
            // the objects itself.
            sender.behaviours.push_back(behaviours.back()->GetInstanceID());
        }
        animator = NewObjectWithInstanceID<Animation>(kMemAnimation);
        dispatcher.animator = animator;
    }
    void TearDown() override
    {
        // The invoker is global, so it is taken out before the base fixture ends; otherwise later
        // tests would still record here.
        SetStateMachineMessageInvoker(nullptr);
        AnimationTest::TearDown();
    }
    std::vector<Object*> CalledBehaviours() const
    {
        std::vector<Object*> out;
        for (const StateMachineMessageCall& c : Calls())
            out.push_back(c.behaviour);
        return out;
    }

    std::vector<Animation*> behaviours;
    Animation* animator = nullptr;
    FakeSender sender;
    BehaviourMessageDispatcher dispatcher{&sender};
};

TEST_F(BehaviourMessages, TheKeysEntryCallsItsBehavioursAndSkipsPositionsPastTheList)
{
    // Hash 7 on layer 0: behaviours 2, (past the list), 0; hash 7 on layer 1: none; hash 9: 1.
    sender.lookup.entries = {{7, 0, 0, 3}, {7, 1, 3, 0}, {9, 0, 3, 1}};
    sender.lookup.positions = {2, 5, 0, 1};
    behaviours[1]->SetEnabled(false);
    StateInfoRecord info;
    info.hashB = 7;
    EXPECT_TRUE(SendStateMessage(dispatcher, info, 0, kOnStateEnter));
    // The calls follow the order of the positions, not that of the behaviour list.
    EXPECT_EQ(CalledBehaviours(), (std::vector<Object*>{behaviours[2], behaviours[0]}));
    EXPECT_EQ(Calls()[0].slot, 21);
    EXPECT_TRUE(Calls()[0].stateMessage);
    EXPECT_EQ(Calls()[0].stateInfo->hashB, 7u);
    EXPECT_EQ(Calls()[0].animator, animator);

    Calls().clear();
    // The result says whether a behaviour was called, so an empty entry, a disabled behaviour and
    // an unknown hash all give false.
    EXPECT_FALSE(SendStateMessage(dispatcher, info, 1, kOnStateExit));  // count 0
    EXPECT_FALSE(SendStateMachineMessage(dispatcher, 9, 0, kOnStateMachineExit));  // disabled
    EXPECT_FALSE(SendStateMachineMessage(dispatcher, 8, 0, kOnStateMachineExit));  // no entry
    EXPECT_TRUE(Calls().empty());
    behaviours[1]->SetEnabled(true);
    EXPECT_TRUE(SendStateMachineMessage(dispatcher, 9, 0, kOnStateMachineEnter));
    // ASSERT, not EXPECT, because the next lines index the first call.
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].slot, 26);
    EXPECT_FALSE(Calls()[0].stateMessage);
    // A machine message identifies its source by path hash, where a state message carries a state
    // record.
    EXPECT_EQ(Calls()[0].pathHash, 9u);
}

TEST_F(BehaviourMessages, AnUnknownIdIsReportedPerBehaviourAndAnInvalidSenderStopsTheLoop)
{
    sender.lookup.entries = {{7, 0, 0, 2}};
    sender.lookup.positions = {0, 1};
    StateInfoRecord info;
    info.hashB = 7;
    // The unknown id is found out separately for each behaviour: two positions give two errors, no
    // call and a result of false.
    EXPECT_FALSE(SendStateMessage(dispatcher, info, 0, 3));
    EXPECT_TRUE(Calls().empty());
    ASSERT_EQ(LoggedErrors().size(), 2u);
    // The text is compared letter for letter, so its spelling is part of what is tested.
    EXPECT_EQ(LoggedErrors()[0], "Unknow Message ID: 3");
    // The message is tied to the animator, not to the behaviour that would have been called.
    EXPECT_EQ(LoggedLines()[0].instanceID, animator->GetInstanceID());

    sender.valid = false;
    // The entry and both behaviours are unchanged and the message is a named one, so the sender's
    // state is what prevents the calls.
    EXPECT_FALSE(SendStateMessage(dispatcher, info, 0, kOnStateUpdate));
    EXPECT_TRUE(Calls().empty());
}
}  // namespace state_machine_tests
