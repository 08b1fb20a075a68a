// Animation events of legacy states on the scripts of a game object, with the managed runtime
// running: who is called, with which argument, what is refused; and the state-machine message
// slots of the script cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"

namespace
{
// Runs each test against one game object named Actor with no scripts on it yet. Tests add
// behaviours by class name, fire an event by function name, and read what the scripts printed
// through TakeProbeLines, which also empties that record.
class LegacyAnimationEventTest : public ScriptingHostTest
{
protected:
    void SetUp() override
    {
        ScriptingHostTest::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        // Drops whatever loading the assemblies printed, so a test sees just its own lines.
        TakeProbeLines();
        go = CreateGameObjectWithName("Actor");
        // The state has no clip: it serves as the sender of the events and is not played.
        state.Init("Hold", nullptr, kAnimationWrapLoop, false, 0.0);
    }
    void TearDown() override
    {
        TakeProbeLines();
        ScriptingHostTest::TearDown();
    }

    static ScriptingClass* Class(const char* name) { return FindScriptingClass("ScriptTests.dll", "ScriptTests", name); }
    // The check on the result does not end the test, so a class that could not be added comes back
    // as null with its error in the log.
    MonoBehaviour* Add(const char* className)
    {
        std::string error;
        auto* behaviour = static_cast<MonoBehaviour*>(AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, Class(className), &error));
        EXPECT_NE(behaviour, nullptr) << error;
        return behaviour;
    }
    Transform& Sender() { return *static_cast<Transform*>(go->FindTransform()); }

    bool Fire(AnimationEvent& event)
    {
        // The function is fetched at every call from where the animation code looks it up. Without
        // one, Fire fails the check and returns false instead of calling through null.
        LegacyAnimationEventFunction fire = GetLegacyAnimationEventFunction();
        EXPECT_NE(fire, nullptr);
        return fire != nullptr && fire(event, Sender(), &state);
    }
    // The fields carry different values, so the printed argument tells which one was passed: 7 for
    // int, 0.5 for float, mid for string, 0.25 for time.
    static AnimationEvent Event(const char* function)
    {
        AnimationEvent event;
        event.time = 0.25f;
        event.functionName = function;
        event.data = "mid";
        event.floatParameter = 0.5f;
        event.intParameter = 7;
        return event;
    }
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> out;
        for (const LoggedLine& line : LoggedLines())
            if (line.mode & kLogError)
                out.push_back(line.message);
        return out;
    }

    Palvo::GameObject* go = nullptr;
    AnimationState state;
};

TEST_F(LegacyAnimationEventTest, AnInactiveGameObjectCallsNothing)
{
    Add("AnimationEventTarget");
    // Inactivity makes the call return false, unlike a missing function name, which still returns
    // true in the next test.
    go->Deactivate(0);
    AnimationEvent event = Event("Plain");
    EXPECT_FALSE(Fire(event));
    EXPECT_TRUE(TakeProbeLines().empty());
}

TEST_F(LegacyAnimationEventTest, EveryBehaviourWithTheMethodIsCalledInComponentOrder)
{
    Add("AnimationEventTarget");
    // This behaviour sits between the two that answer. It prints nothing and must not end the
    // walk, so the line of the third still follows that of the first.
    Add("StateEnterThree");
    Add("AnimationEventSecond");
    AnimationEvent event = Event("Plain");
    EXPECT_TRUE(Fire(event));
    EXPECT_EQ(TakeProbeLines(), (std::vector<std::string>{"AnimationEvent Plain ", "AnimationEvent Second "}));
    AnimationEvent none = Event("NoSuchMethod");
    // A function that no behaviour has is no error: the call returns true, prints nothing and logs
    // nothing.
    EXPECT_TRUE(Fire(none));
    EXPECT_TRUE(TakeProbeLines().empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LegacyAnimationEventTest, TheArgumentFollowsTheParameter)
{
    MonoBehaviour* target = Add("AnimationEventTarget");
    const std::string transformID = std::to_string(Sender().GetInstanceID());
    struct Case
    {
        const char* function;
        int32_t reference;
        std::string line;
    };
    // The parameter type picks the event field. An enum parameter takes the int, so TakesMode
    // prints 7 like TakesInt, and a null reference prints 0.
    const Case cases[] = {
        {"TakesInt", 0, "AnimationEvent TakesInt 7"},
        {"TakesFloat", 0, "AnimationEvent TakesFloat 0.5"},
        {"TakesString", 0, "AnimationEvent TakesString mid"},
        {"TakesMode", 0, "AnimationEvent TakesMode 7"},
        {"TakesTransform", 0, "AnimationEvent TakesTransform 0"},
        {"TakesTransform", Sender().GetInstanceID(), "AnimationEvent TakesTransform " + transformID},
        // Not resolving at all is null.
        {"TakesTransform", 987654, "AnimationEvent TakesTransform 0"},
    };
    for (const Case& c : cases)
    {
        AnimationEvent event = Event(c.function);
        event.objectReferenceParameter.SetInstanceID(c.reference);
        EXPECT_TRUE(Fire(event));
        EXPECT_EQ(TakeProbeLines(), std::vector<std::string>{c.line}) << c.function;
    }
    EXPECT_TRUE(Errors().empty());

    // Two parameters, or an object of another class than the parameter's: refused with the error.
    const std::string expected =
        "Failed to call AnimationEvent %s of class AnimationEventTarget.\nThe function must have either 0 or 1 parameters and the parameter can only "
        "be: string, float, int, enum, Object and AnimationEvent.";
    // TakesTransform gets the ID of the behaviour itself, an object that exists but is no
    // Transform. The first pair names its type so that the second can be written in plain braces.
    for (const auto& [function, reference] : {std::pair<const char*, int32_t>{"TakesTwo", 0}, {"TakesTransform", target->GetInstanceID()}})
    {
        // Cleared in each round, because Errors() reads the whole log and exactly one message is
        // expected.
        LoggedLines().clear();
        AnimationEvent event = Event(function);
        event.objectReferenceParameter.SetInstanceID(reference);
        // Even a refused call returns true; the refusal shows in the log, under the instance ID of
        // the behaviour.
        EXPECT_TRUE(Fire(event));
        EXPECT_TRUE(TakeProbeLines().empty()) << function;
        std::string message = expected;
        message.replace(message.find("%s"), 2, function);
        ASSERT_EQ(Errors(), std::vector<std::string>{message});
        EXPECT_EQ(LoggedLines().back().instanceID, target->GetInstanceID());
    }
}

TEST_F(LegacyAnimationEventTest, AManagedEventIsNewAtEveryCallAndNamesTheLegacyState)
{
    Add("AnimationEventTarget");
    AnimationEvent event = Event("TakesEvent");
    EXPECT_TRUE(Fire(event));
    EXPECT_TRUE(Fire(event));
    const std::vector<std::string> lines = TakeProbeLines();
    ASSERT_EQ(lines.size(), 2u);
    // Compared with the end of each line, since the part before it differs between the two calls.
    const std::string tail = " source 1 state True int 7 string mid time 0.25";
    for (const std::string& line : lines)
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    EXPECT_NE(lines[0], lines[1]) << "one object per call";
    EXPECT_NE(state.GetManagedHandle(), 0u) << "the state keeps its managed object";
    // The native event is left without a sender after the calls.
    EXPECT_EQ(event.stateSender, nullptr);
}

TEST_F(LegacyAnimationEventTest, AnEnumeratorReturnedStartsACoroutine)
{
    Add("AnimationEventTarget");
    AnimationEvent event = Event("Routine");
    EXPECT_TRUE(Fire(event));
    // The line is there as soon as Fire returns, so the first step of the routine runs within the
    // call and needs no frame.
    EXPECT_EQ(TakeProbeLines(), std::vector<std::string>{"AnimationEvent RoutineStep "});
}

TEST_F(LegacyAnimationEventTest, StateMessagesOfThreeAndFourParametersAreFoundAndOthersReported)
{
    const struct
    {
        const char* className;
        bool found;
    } cases[] = {{"StateEnterThree", true}, {"StateEnterFour", true}, {"StateEnterWrong", false}, {"AnimationEventTarget", false}};
    for (const auto& c : cases)
    {
        MonoBehaviour* behaviour = Add(c.className);
        ASSERT_NE(behaviour->GetScriptCache(), nullptr);
        // Both false cases leave slot 21 null, but for different reasons: StateEnterWrong has the
        // method with parameters that do not fit, while AnimationEventTarget gives no report at
        // all.
        EXPECT_EQ(behaviour->GetScriptCache()->GetMethod(21) != nullptr, c.found) << c.className;
    }
    // The script cache reports the one declared with (Animator, int, int).
    std::vector<std::string> reports;
    // Picks lines by their text and not by the error bit, so a report about any of the four
    // classes would land in the list.
    for (const LoggedLine& line : LoggedLines())
        if (line.message.find("OnStateEnter") != std::string::npos)
            reports.push_back(line.message);
    EXPECT_EQ(reports, std::vector<std::string>{"Script error(StateEnterWrong): OnStateEnter.\nThe function parameters have to be of type: "
                                                "PalvoEngine.Animator and PalvoEngine.AnimatorStateInfo and System.Int32.\nThe function will be ignored."});
}
}  // namespace
