// The controller playable over test controllers: its subtree, layer weights, parameter access
// and its status codes, layer and state queries, the first-evaluation flag and rebuilding.
#include <gtest/gtest.h>

#include "Managed/ScriptTests/TestAnimatorController.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Director/DirectorManager.h"
#include "Tests/Animation/AnimationTestSupport.h"

namespace controller_playable_tests
{
using namespace dezedaz;
using namespace test_controller;

// Fixture that holds one playable at a time for a test to drive. Play makes it and binds a
// controller to it, Advance prepares frames on a clock kept here, and TearDown gives the tree
// back. A test calls Play once: a second call would overwrite the pointer, and TearDown would then
// reach just the later playable.
class ControllerPlayables : public AnimationTest
{
protected:
    void TearDown() override
    {
        // A test that ended before Play leaves the pointer null, and there is no tree to give
        // back.
        if (playable != nullptr)
        {
            ReleaseTree(*playable);
            // The tree goes back to the allocator that Play created it with, and this happens
            // before the base fixture and the director are torn down.
            playable->DestroyTree(allocator);
            playable = nullptr;
        }
        AnimationTest::TearDown();
        DirectorManager::Teardown();
    }

    // Returned by value, so a test can alter the copy before handing it to Play. State 0 is Idle
    // and state 1 is Walk, and the transition refers to its target by that index.
    static Description Walker()
    {
        Description d;
        d.parameters = {{"Go", kTriggerType}, {"Speed", kFloatType, 1.0f}, {"Count", kInt32Type, 2}, {"Flag", kBoolType}};
        test_controller::Machine m;
        m.states = {{"Idle", 0}, {"Walk", 0}};
        Transition t;
        t.target = 1;
        t.conditions = {{kConditionIf, "Go"}};
        // Idle alone gets a transition, so once Go has moved the machine to Walk it stays there.
        m.states[0].transitions = {t};
        // Walk's pace follows Speed, whose default of 1 leaves the duration at 1; at Speed 2 a
        // state query reports 0.5.
        m.states[1].speedParameter = "Speed";
        d.machines = {m};
        // The layer names machine 0, motion set 0 and a weight of 1.
        d.layers = {{0, 0, 1.0f}};
        return d;
    }

    AnimatorControllerPlayable* Play(const Description& d)
    {
        controller = TestAnimatorController::Create(d, {});
        playable = NewAnimationPlayable<AnimatorControllerPlayable>(allocator);
        playable->SetController(controller);
        return playable;
    }

    // Prepares one frame without evaluating it, which is why the first-evaluation test has to call
    // MarkEvaluated itself. The frame spans the old clock to the new one: two steps of 0.25 give 0
    // to 0.25, then 0.25 to 0.5. The id is raised before use, so the first frame is number 1 and
    // no two frames share one.
    void Advance(float delta)
    {
        PlayableFrameInfo info;
        info.updateId = ++updateId;
        info.lastTime = time;
        time += delta;
        info.time = time;
        playable->PrepareFrame(info);
    }

    memory::DezedazAllocator allocator{kMemAnimation};
    // Kept so that a test can put curves on parameters, drop the constant or rebuild it after the
    // playable is bound.
    TestAnimatorController* controller = nullptr;
    AnimatorControllerPlayable* playable = nullptr;
    uint32_t updateId = 0;
    double time = 0.0;
};

TEST_F(ControllerPlayables, TwoLayersOnOneMachineGiveTwoMixersOfTwoEmptyInputs)
{
    Description d = Walker();
    // Layer 1 reads motion set 1, so the machine needs two sets.
    d.machines[0].motionSets = 2;
    d.layers = {{0, 0, 1.0f}, {0, 1, 0.5f}};
    d.layers[1].syncByWeight = true;
    Play(d);
    ASSERT_EQ(playable->GetInputCount(), 1);
    AnimationLayerMixerPlayable* layers = dynamic_cast<AnimationLayerMixerPlayable*>(playable->AnimationInput(0));
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->GetInputCount(), 2);
    for (uint32_t j = 0; j < 2; ++j)
    {
        AnimationMixerPlayable* mixer = dynamic_cast<AnimationMixerPlayable*>(layers->AnimationInput(j));
        ASSERT_NE(mixer, nullptr) << j;
        EXPECT_EQ(mixer->GetInputCount(), 2);
        // The two inputs stand for Idle and Walk; neither state has a motion here, so the slots
        // exist but stay empty.
        EXPECT_EQ(mixer->GetInputs()[0].playable, nullptr);
        EXPECT_EQ(mixer->GetInputs()[1].playable, nullptr);
        EXPECT_EQ(playable->GetTransitionMixer(0, j), mixer);
    }
    EXPECT_FALSE(playable->NeedsRebind());

    // Layer 0 weighs 1 whatever its stored weight; layer 1 its weight times its motion set's share.
    playable->GetControllerData().memory->m_LayerWeights[0] = 0.25f;
    Advance(0.1f);
    EXPECT_FLOAT_EQ(Playable::GetInputWeight(layers, 0), 1.0f);
    EXPECT_FLOAT_EQ(Playable::GetInputWeight(layers, 1), 0.5f);
}

TEST_F(ControllerPlayables, ParametersAnswerWithTheirStatus)
{
    Play(Walker());
    // Flag is curve-driven from the start, Speed only further down, so Speed can first be written
    // and then refused.
    controller->SetParameterCurve("Flag", 0);
    const uint32_t go = NameHash("Go"), speed = NameHash("Speed"), count = NameHash("Count"), flag = NameHash("Flag"), none = NameHash("None");
    float f = -1.0f;
    int32_t i = -1;
    bool b = true;
    EXPECT_EQ(playable->SetFloat(count, 5.0f), kParameterTypeMismatch);
    EXPECT_EQ(playable->GetInteger(count, i), kParameterDone);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(playable->SetFloat(speed, 2.5f), kParameterDone);
    EXPECT_EQ(playable->GetFloat(speed, f), kParameterDone);
    EXPECT_FLOAT_EQ(f, 2.5f);
    // The mismatch also overwrites f, which still held 2.5 from the read before.
    EXPECT_EQ(playable->GetFloat(count, f), kParameterTypeMismatch);
    EXPECT_FLOAT_EQ(f, 0.0f);  // a failing read stores 0
    controller->SetParameterCurve("Speed", 1);
    EXPECT_EQ(playable->SetFloat(speed, 4.0f), kParameterDrivenByCurve);
    EXPECT_EQ(playable->GetFloat(speed, f), kParameterDone);
    // The refused write of 4 left the earlier 2.5 in place.
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_EQ(playable->SetBool(flag, true), kParameterDrivenByCurve);
    EXPECT_EQ(playable->GetBool(flag, b), kParameterDone);  // reads are not refused
    EXPECT_FALSE(b);
    EXPECT_EQ(playable->SetInteger(none, 1), kParameterNotFound);
    EXPECT_EQ(playable->SetTrigger(go), kParameterDone);
    // A trigger is read through the bool getter: set reads as true, reset as false.
    EXPECT_EQ(playable->GetBool(go, b), kParameterDone);
    EXPECT_TRUE(b);
    EXPECT_EQ(playable->ResetTrigger(go), kParameterDone);
    EXPECT_EQ(playable->GetBool(go, b), kParameterDone);
    EXPECT_FALSE(b);

    // Without a constant nothing is valid.
    controller->DropConstant();
    // Unbinding follows the drop, so the playable lets go of what it had bound. From then on Go, a
    // name that was known before, answers with the invalid-controller status.
    playable->Unbind();
    EXPECT_FALSE(playable->IsValid());
    EXPECT_EQ(playable->SetTrigger(go), kParameterControllerInvalid);
    // The input slot survives the unbinding, but nothing is connected to it.
    ASSERT_EQ(playable->GetInputCount(), 1);
    EXPECT_EQ(playable->AnimationInput(0), nullptr);
}

TEST_F(ControllerPlayables, LayerAndStateQueries)
{
    Play(Walker());
    EXPECT_EQ(playable->GetLayerCount(), 1u);
    EXPECT_TRUE(playable->ValidateLayerIndex(0));
    // Emptied first, so that the count of one below belongs to this single bad index.
    LoggedLines().clear();
    EXPECT_FALSE(playable->ValidateLayerIndex(-1));
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoggedLines()[0].message, "Invalid Layer Index '-1'");
    EXPECT_EQ(LoggedLines()[0].instanceID, controller->GetInstanceID());

    Advance(0.25f);
    StateInfoRecord info;
    ASSERT_TRUE(playable->GetStateInfo(0, 0, info));
    EXPECT_EQ(info.hashB, NameHash("Idle"));
    EXPECT_EQ(info.hashC, StateFullPathHash("Idle"));
    // Idle lasts 1 at normal speed, so a step of 0.25 is a quarter of it.
    EXPECT_NEAR(info.normalizedTime, 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(info.duration, 1.0f);
    EXPECT_FALSE(playable->GetStateInfo(0, 1, info));  // not in transition
    EXPECT_FALSE(playable->GetStateInfo(0, 7, info));
    EXPECT_FALSE(playable->IsInTransition(0));

    // The trigger is consumed by the transition it fires; Walk runs at the speed parameter's pace.
    playable->SetTrigger(NameHash("Go"));
    playable->SetFloat(NameHash("Speed"), 2.0f);
    Advance(0.25f);
    bool go = true;
    playable->GetBool(NameHash("Go"), go);
    EXPECT_FALSE(go);
    ASSERT_TRUE(playable->GetStateInfo(0, 0, info));
    EXPECT_EQ(info.hashB, NameHash("Walk"));
    EXPECT_FLOAT_EQ(info.speedModifier, 2.0f);
    // The length of 1 divided by the speed of 2.
    EXPECT_FLOAT_EQ(info.duration, 0.5f);
    // Index 2 reports the state just left. Idle reads as complete, at 1.0, though just 0.5 of its
    // length of 1 had gone by.
    ASSERT_TRUE(playable->GetStateInfo(0, 2, info));
    EXPECT_EQ(info.hashB, NameHash("Idle"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 1.0f);
    Advance(0.25f);
    ASSERT_TRUE(playable->GetStateInfo(0, 0, info));
    // 0.25 of a duration of 0.5 is one half, so Walk stood at 0 after the frame in which the
    // switch happened.
    EXPECT_NEAR(info.normalizedTime, 0.5f, 1e-6f);
}

TEST_F(ControllerPlayables, TheFirstEvaluationFlagWaitsForATimeStep)
{
    Play(Walker());
    // A reference into the playable's own memory, so it shows later changes; nothing in this test
    // rebuilds that memory.
    const ControllerMemory& memory = *playable->GetControllerData().memory;
    // A frame without a time step leaves the flag at 0. The first real step raises it to 1,
    // MarkEvaluated moves it to 2, and further frames keep it there.
    Advance(0.0f);
    EXPECT_EQ(memory.m_FirstEval, 0u);
    Advance(0.02f);
    EXPECT_EQ(memory.m_FirstEval, 1u);
    playable->MarkEvaluated();
    EXPECT_EQ(memory.m_FirstEval, 2u);
    Advance(0.02f);
    EXPECT_EQ(memory.m_FirstEval, 2u);
}

TEST_F(ControllerPlayables, ANewConstantRebuildsAtTheNextPreparationAndNoLayersIsNoFault)
{
    Play(Walker());
    Advance(0.1f);
    // Kept for comparing addresses; it is not read through after the rebuild.
    const ControllerConstant* old = playable->GetControllerData().constant;
    Description empty;
    // One machine but no layers, so the layer count becomes 0 while the constant itself is still
    // valid.
    empty.machines.resize(1);
    controller->Rebuild(empty);
    Advance(0.1f);
    EXPECT_NE(playable->GetControllerData().constant, old);
    EXPECT_EQ(playable->GetLayerCount(), 0u);
    ASSERT_EQ(playable->GetInputCount(), 1);
    // The layer mixer is still connected, with no inputs of its own. That differs from a dropped
    // constant, where this input is null.
    EXPECT_EQ(playable->AnimationInput(0)->GetInputCount(), 0);
    LoggedLines().clear();
    EXPECT_FALSE(playable->ValidateLayerIndex(0));
    EXPECT_EQ(LoggedLines().size(), 1u);
    StateInfoRecord info;
    EXPECT_FALSE(playable->GetStateInfo(0, 0, info));
    // One more frame must also pass with nothing to mix.
    Advance(0.1f);
}
}  // namespace controller_playable_tests
