// The Animator's script side with the managed runtime running: behaviour messages reaching the
// methods of state-machine scripts with their arguments, the trigger calls and their reports, and
// the calls on an Animator that is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Managed/ScriptTests/TestAnimatorController.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/StateMachineMessages.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/AnimationManagedClasses.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"

namespace
{
// A minimal sender that reports itself valid and holding behaviours whatever its lists contain. A
// test fills `behaviours` with instance IDs and `lookup` with the positions to use for a state.
class OneBehaviour : public IStateMachineBehaviourSender
{
public:
    bool IsValid() const override { return true; }
    bool HasBehaviours() const override { return true; }
    const std::vector<int32_t>& GetBehaviours() const override { return behaviours; }
    const StateMachineBehaviourLookup* GetBehaviourLookup() const override { return &lookup; }
    std::vector<int32_t> behaviours;
    StateMachineBehaviourLookup lookup;
};

// Each test gets the managed runtime with both assemblies loaded and one game object named Walker.
// The director is torn down after the base fixture.
class AnimatorScriptTest : public ScriptingHostTest
{
protected:
    void SetUp() override
    {
        ScriptingHostTest::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        // Taking the lines also empties them, so output left from earlier does not show up in the
        // first comparison of a test.
        TakeProbeLines();
        go = CreateGameObjectWithName("Walker");
    }
    void TearDown() override
    {
        TakeProbeLines();
        ScriptingHostTest::TearDown();
        DirectorManager::Teardown();
    }
    static ScriptingClass* Class(const char* name) { return FindScriptingClass("ScriptTests.dll", "ScriptTests", name); }
    // A null controller is allowed and simply leaves the Animator without one, as some tests need.
    Animator* AddAnimator(RuntimeAnimatorController* controller)
    {
        std::string error;
        Animator* animator = static_cast<Animator*>(AddComponentWithRequirements(*go, Animator::kClassID, nullptr, &error));
        EXPECT_NE(animator, nullptr) << error;
        if (controller != nullptr)
            animator->SetRuntimeAnimatorController(controller);
        return animator;
    }
    // The managed method on the Animator's wrapper; the name of what it raised, or "".
    static std::string Call(ScriptingObject* animator, const char* method, const char* text = nullptr, bool withText = false)
    {
        ScriptingInvocation invocation(FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "Animator"), method);
        EXPECT_NE(invocation.method, nullptr) << method;
        invocation.object = animator;
        // The exception is returned by name instead of being logged, so a call that is expected to
        // raise does not add an error to the log.
        invocation.logException = false;
        // The flag separates two cases that a null text alone could not: a method without
        // parameters, and a method that is passed a null string.
        if (withText)
        {
            if (text != nullptr)
                invocation.arguments.AddString(text);
            else
                invocation.arguments.AddObject(nullptr);
        }
        invocation.Invoke();
        return invocation.exception != nullptr ? ScriptingClassGetName(ScriptingObjectGetClass(invocation.exception)) : "";
    }
    Palvo::GameObject* go = nullptr;
};

TEST_F(AnimatorScriptTest, StateMessagesReachTheirMethodsWithTheirArguments)
{
    // One behaviour is a free-standing scriptable object and the other a component on the game
    // object. Both are reached the same way, by instance ID.
    MonoBehaviour* probe = CreateScriptableObjectFromClass(Class("StateProbe"));
    ASSERT_NE(probe, nullptr);
    std::string error;
    Palvo::Component* four = AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, Class("StateEnterFour"), &error);
    ASSERT_NE(four, nullptr) << error;
    Animator* animator = AddAnimator(nullptr);
    OneBehaviour sender;
    sender.behaviours = {probe->GetInstanceID(), four->GetInstanceID()};
    const uint32_t walk = test_controller::NameHash("Walk");
    // The entry is found by the Walk hash and layer 2, the same pair that is sent below. The
    // positions 0 and 1 point into `behaviours`, so both scripts are called, in that order.
    sender.lookup.entries = {{walk, 2, 0, 2}};
    sender.lookup.positions = {0, 1};
    BehaviourMessageDispatcher dispatcher(&sender);
    dispatcher.animator = animator;
    StateInfoRecord info;
    info.hashA = walk;
    info.hashB = walk;
    // Three parameters: (animator, state info, layer); four: the controller too (none here).
    EXPECT_TRUE(SendStateMessage(dispatcher, info, 2, kOnStateEnter));
    // The expected lines follow the order of the behaviours. The second script's fourth argument
    // is null because this Animator has no controller.
    EXPECT_EQ(TakeProbeLines(), (std::vector<std::string>{"StateProbe enter Walk, layer 2", "StateEnterFour layer 2, animator True, controller False"}));
    EXPECT_TRUE(LoggedErrors().empty());
    // Neither implements the exit.
    EXPECT_FALSE(SendStateMessage(dispatcher, info, 2, kOnStateExit));
}

// Problems with a trigger are reported as warnings and never raised as exceptions, so every Call
// here has to return an empty name.
TEST_F(AnimatorScriptTest, TriggersByNameReportWhatWentWrong)
{
    using namespace test_controller;
    Description d;
    d.parameters = {{"Go", dezedaz::kTriggerType}, {"Speed", dezedaz::kFloatType, 1.0f}};
    test_controller::Machine m;
    m.states = {{"Idle"}};
    d.machines = {m};
    d.layers = {{0, 0, 1.0f}};
    Animator* animator = AddAnimator(TestAnimatorController::Create(d, {}));
    ScriptingObject* managed = GetOrCreateManagedWrapper(animator);
    // Anything logged while the controller was built is dropped, so only the trigger calls are
    // compared below.
    LoggedLines().clear();
    EXPECT_EQ(Call(managed, "SetTriggerString", "Go", true), "");
    bool go = false;
    ASSERT_NE(animator->GetOwnControllerPlayable(), nullptr);
    // A trigger can be read back as a bool, which shows that the managed call reached the
    // controller: true after the set, false after the reset.
    animator->GetOwnControllerPlayable()->GetBool(NameHash("Go"), go);
    EXPECT_TRUE(go);
    EXPECT_EQ(Call(managed, "ResetTriggerString", "Go", true), "");
    animator->GetOwnControllerPlayable()->GetBool(NameHash("Go"), go);
    EXPECT_FALSE(go);
    // "Speed" exists but is a float, so this gives the type warning and not the one for a missing
    // parameter.
    EXPECT_EQ(Call(managed, "SetTriggerString", "Speed", true), "");
    EXPECT_EQ(Call(managed, "SetTriggerString", nullptr, true), "");  // hash 0, an empty name
    std::vector<std::string> warnings;
    for (const LoggedLine& line : LoggedLines())
        warnings.push_back(line.message);
    // Exactly two warnings in call order. The set and reset of "Go" must have logged nothing,
    // otherwise the lists would differ.
    EXPECT_EQ(warnings, (std::vector<std::string>{"Parameter type 'Speed' does not match.", "Parameter '' does not exist."}));

    // Without a controller: code 64, nothing said.
    Palvo::GameObject* other = CreateGameObjectWithName("Other");
    std::string error;
    Animator* bare = static_cast<Animator*>(AddComponentWithRequirements(*other, Animator::kClassID, nullptr, &error));
    LoggedLines().clear();
    // The Animator is alive, so no exception is raised, and without a controller there is no
    // parameter to warn about.
    EXPECT_EQ(Call(GetOrCreateManagedWrapper(bare), "SetTriggerString", "Go", true), "");
    EXPECT_TRUE(LoggedLines().empty());
}

TEST_F(AnimatorScriptTest, CallsOnAnAnimatorThatIsGoneRaiseNullReference)
{
    Animator* animator = AddAnimator(nullptr);
    ScriptingObject* managed = GetOrCreateManagedWrapper(animator);
    // The same call works while the Animator lives, even without a controller, so the exception
    // further down comes from the destruction alone.
    EXPECT_EQ(Call(managed, "get_runtimeAnimatorController"), "");
    // Only the native object goes away. The managed wrapper is still there, and calls through it
    // now have to raise instead of reaching freed memory.
    DestroyObjectImmediate(animator);
    EXPECT_EQ(Call(managed, "get_runtimeAnimatorController"), "NullReferenceException");
    EXPECT_EQ(Call(managed, "SetTriggerString", "Go", true), "NullReferenceException");
    EXPECT_EQ(Call(managed, "ResetTriggerString", "Go", true), "NullReferenceException");
}
TEST_F(AnimatorScriptTest, TheManagedClassesAreLookedUpAgainAfterTheCachesAreDropped)
{
    // Kept as a pointer for the checks before the caches are cleared; it is not read after that.
    const AnimationManagedClasses* first = &GetAnimationManagedClasses();
    EXPECT_EQ(first->animationEvent, FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "AnimationEvent"));
    EXPECT_EQ(first->animatorStateInfo, FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "AnimatorStateInfo"));
    EXPECT_NE(first->humanBone, nullptr);
    EXPECT_NE(first->skeletonBone, nullptr);
    EXPECT_NE(first->animator, nullptr);
    // Not in the director's namespace in this engine's API: an optional class stays null, silently.
    EXPECT_EQ(first->animatorControllerPlayable, nullptr);
    EXPECT_TRUE(LoggedErrors().empty());
    ClearScriptingCaches();
    // Fetched anew after the clearing and compared with a fresh class lookup, not with the earlier
    // pointer, so the test does not depend on where the table is kept.
    const AnimationManagedClasses& again = GetAnimationManagedClasses();
    EXPECT_EQ(again.animationEvent, FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "AnimationEvent"));
}
}  // namespace
