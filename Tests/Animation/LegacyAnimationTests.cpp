// The legacy animation component and its states: time, wrap modes, fades and event walks; the
// stored form; playback, queues and culling; curve binding; layered sampling; the update lists
// and the network provider.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Runtime/Time/TimeManager.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Transform/TransformTestSupport.h"

namespace
{
// Two animatable floats and how often it was told of animated writes.
class LegacyFieldProbe : public Palvo::Component
{
    // The class ID 324 is repeated in the float curves and BindCurve calls below, which have to
    // name the same number to reach this class.
    PALVO_DECLARE_CLASS(LegacyFieldProbe, Palvo::Component, 324)
    PALVO_DECLARE_TRANSFERS()
public:
    LegacyFieldProbe(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        // The names given here are what curves use as attributes: a curve on "b" writes the field
        // b.
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(flag, "flag");
        transfer.Align();
    }
    // Counts calls in any mode. A test that wants the calls of one sample sets the counter to 0
    // after adding the component.
    void OnAfterLoad(int) override { ++afterLoads; }
    float a = 0.0f;
    float b = 0.0f;
    bool flag = false;
    int afterLoads = 0;
};
PALVO_IMPLEMENT_TRANSFERS(LegacyFieldProbe)

// What the events of legacy states called, by function name.
std::vector<std::string> s_Fired;
Object* s_DestroyOnEvent = nullptr;
// Stands in for the function that calls scripts. It notes the name first and then destroys the
// object a test has chosen, which lets a test remove a component while the update is still walking
// its list.
bool RecordEvent(AnimationEvent& event, Object&, AnimationState* state)
{
    s_Fired.push_back(event.functionName);
    EXPECT_NE(state, nullptr);
    if (Object* victim = s_DestroyOnEvent)
    {
        // Cleared before the destruction, so one event destroys the object and later ones just
        // record their names.
        s_DestroyOnEvent = nullptr;
        DestroyObjectImmediate(victim);
    }
    return true;
}

double s_Now = 0.0;
// Gives TimeManager a clock that stands still, so time in a test moves by its explicit steps and
// not by how long the machine takes.
double TestClock() { return s_Now; }

AnimationEvent Event(float time, const char* function)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = function;
    return event;
}

// Makes a vector curve from time and value pairs, kept in the order given. Nothing in it is tied
// to positions: the blend test puts its result into the scale curves.
Vector3Curve Position(const char* path, std::vector<std::pair<float, Vector3f>> keys)
{
    Vector3Curve c;
    c.path = path;
    for (const auto& [time, value] : keys)
        c.curve.m_Curve.push_back(KeyframeTpl<Vector3f>(time, value));
    return c;
}

QuaternionCurve Rotation(const char* path, Quaternionf q)
{
    QuaternionCurve c;
    c.path = path;
    // Two equal keys hold the rotation steady from 0 to 1 second, so the sampled value does not
    // depend on the time.
    c.curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(0.0f, q));
    c.curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(1.0f, q));
    return c;
}

// Path, class ID and attribute together say what the curve drives: an empty path is the object of
// the Animation itself. The value is the same at 0 and 1 second.
FloatCurve Float(const char* path, int32_t classID, const char* attribute, float value)
{
    FloatCurve c;
    c.path = path;
    c.classID = classID;
    c.attribute = attribute;
    c.curve.m_Curve.push_back(Keyframe(0.0f, value));
    c.curve.m_Curve.push_back(Keyframe(1.0f, value));
    return c;
}

void ExpectVector(const Vector3f& a, const Vector3f& b)
{
    // The tolerance is tight enough to see a final sample of weight 1.001e-4. Blending it moves a
    // position of 4 to about 3.9996, which 1e-5 tells from 4.
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

class LegacyAnimationTest : public TransformTest
{
protected:
    void RegisterTestClasses() override
    {
        TransformTest::RegisterTestClasses();
        RegisterClassIDFor<LegacyFieldProbe>();
    }
    void SetUp() override
    {
        TransformTest::SetUp();
        s_Fired.clear();
        s_DestroyOnEvent = nullptr;
        // Static state is reset before each test, as the record of events and the chosen victim
        // would otherwise carry over. The event function goes in last, after the base fixture is
        // up.
        SetLegacyAnimationEventFunction(&RecordEvent);
    }
    void TearDown() override
    {
        // Taken out before the base teardown, so nothing destroyed there can still reach
        // RecordEvent.
        SetLegacyAnimationEventFunction(nullptr);
        TransformTest::TearDown();
        TimeManager::SetRealtimeSource(nullptr);
        // Once the base fixture is down, the animation module must have withdrawn its network
        // provider and emptied the player loop slot 10 that the update test calls.
        EXPECT_EQ(GetIAnimationStateNetworkProvider(), nullptr);
        EXPECT_EQ(GetPlayerLoopHooks().hooks[10], nullptr);
    }

    // Installs the test clock before the manager is made and reset, so that its start time comes
    // from s_Now. The manager is registered before ResetTime. Tests that do not call this run
    // without a manager set up here.
    TimeManager& StartTime()
    {
        s_Now = 0.0;
        TimeManager::SetRealtimeSource(&TestClock);
        TimeManager* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
        time->ResetToDefaults();
        time->OnAfterLoad(kDefaultAwakeFromLoad);
        SetManagerByIndex(kTimeManager, time);
        time->ResetTime(true);
        return *time;
    }

    AnimationClip* Clip(const char* name, std::vector<Vector3Curve> positions = {}, int32_t wrapMode = 0, bool legacy = true)
    {
        AnimationClip* clip = NewObjectWithInstanceID<AnimationClip>(kMemAnimation);
        clip->SetName(name);
        clip->m_Legacy = legacy;
        clip->m_WrapMode = wrapMode;
        clip->m_PositionCurves = std::move(positions);
        // The after-load step runs once the fields are set. Tests that give the clip events or
        // further curves later run it again, so that the clip takes them in.
        clip->OnAfterLoad(kDefaultAwakeFromLoad);
        return clip;
    }
    // A clip of 0 to `length` seconds holding the root at x.
    AnimationClip* HoldClip(const char* name, float x, float length = 1.0f, int32_t wrapMode = 0)
    {
        // The second key does not change the value, it just sets the length: HoldClip("c", 0,
        // 2.0f) ends at 2 seconds and stays at x = 0 throughout.
        return Clip(name, {Position("", {{0.0f, Vector3f(x, 0, 0)}, {length, Vector3f(x, 0, 0)}})}, wrapMode);
    }

    Animation* AddAnimation(Transform* t, std::vector<AnimationClip*> clips, AnimationClip* defaultClip = nullptr, bool play = true,
                            int32_t culling = 0)
    {
        // The fields are filled before the component is added, because adding runs the after-load
        // step, which already builds the states and plays the default clip when automatic play is
        // on. With play off the states are not built until something asks for them.
        Animation* animation = NewObjectWithInstanceID<Animation>(kMemBaseObject);
        for (AnimationClip* clip : clips)
            animation->m_Animations.push_back(PPtr<AnimationClip>(clip));
        animation->m_Animation = PPtr<AnimationClip>(defaultClip);
        animation->m_PlayAutomatically = play;
        animation->m_CullingType = culling;
        // Added to an active game object: its after-load step runs in activation mode.
        t->GetGameObject().AddComponentInternal(animation);
        return animation;
    }

    // The name must belong to a state of this component, as the result is dereferenced. The check
    // before it puts a wrong name into the log.
    static AnimationState& StateNamed(Animation& animation, const char* name)
    {
        AnimationState* state = animation.GetState(name);
        EXPECT_NE(state, nullptr) << name;
        return *state;
    }
    // Enables the state and gives it the weight at once, without a fade. Other states keep running
    // as they are, so tests call it several times to blend several states.
    static void PlayAlone(AnimationState& state, float weight)
    {
        state.SetEnabled(true);
        state.SetWeightNow(weight, false);
    }
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> out;
        for (const LoggedLine& line : LoggedLines())
            if (line.mode & kLogError)
                out.push_back(line.message);
        return out;
    }
};

// --- States ---

TEST(LegacyAnimationStateTime, WrapTimeOverTheRangeZeroToTwo)
{
    struct Case
    {
        int32_t mode;
        double t;
        float expected;
    };
    // Loop takes the remainder, also below zero: -0.5 becomes 1.5, and exactly 2 becomes 0.
    // Ping-pong has a period of 4, so 3 comes back as 4 - 3 = 1 and 4.5 as 0.5. Once and clamp
    // hold time within 0 and 2. Default and unknown modes hand the time back unchanged.
    const Case cases[] = {
        {kAnimationWrapLoop, 5.0, 1.0f},        {kAnimationWrapLoop, -0.5, 1.5f},       {kAnimationWrapLoop, 2.0, 0.0f},
        {kAnimationWrapPingPong, 3.0, 1.0f},    {kAnimationWrapPingPong, 4.5, 0.5f},    {kAnimationWrapPingPong, -0.5, 0.5f},
        {kAnimationWrapOnce, 5.0, 2.0f},        {kAnimationWrapOnce, -1.0, 0.0f},       {kAnimationWrapClampForever, 2.5, 2.0f},
        {kAnimationWrapDefault, 5.0, 5.0f},     {3, 5.0, 5.0f},                         {99, -7.0, -7.0f},
        {kAnimationWrapLoop, 1.25, 1.25f},      {kAnimationWrapPingPong, 0.75, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(WrapTime(0.0f, 2.0f, c.mode, c.t), c.expected) << "mode " << c.mode << " at " << c.t;
}

TEST_F(LegacyAnimationTest, FadesOfAThousandthOfASecondOrLessRunAtAHundredThousandTimesTheDifference)
{
    AnimationState state;
    state.Init("s", HoldClip("c", 0), kAnimationWrapLoop, false, 0.0);
    state.SetEnabled(true);
    state.SetWeightNow(0.25f, false);
    state.FadeTo(0.75f, 0.001f, false);
    // The difference is 0.75 - 0.25 = 0.5, and 0.5 times 100000 gives 50000. A length of 0 below
    // takes the same path and so never divides by zero.
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 50000.0f);
    state.FadeTo(0.75f, 0.0f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 50000.0f);
    // Done within any step of 1e-5 s.
    EXPECT_EQ(state.UpdateTime(nullptr, 1e-5), 0);
    EXPECT_FALSE(state.IsFading());
    EXPECT_EQ(state.GetWeight(), 0.75f);
    // A faster running fade toward the same weight is kept; a fade to the weight it has finishes at once.
    state.FadeTo(0.0f, 0.0005f, false);
    // Over 2 seconds this would run at -0.375 per second. The fade already running toward 0 does
    // -0.75 times 100000 = -75000, so it stays.
    state.FadeTo(0.0f, 2.0f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), -75000.0f);
    state.FadeTo(0.75f, 1.0f, false);
    // The weight is already 0.75, so there is no difference to scale. The speed is set to the full
    // 100000, which ends the fade at the next step.
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 100000.0f);
    // Enabling an enabled state keeps its last global time.
    state.UpdateTime(nullptr, 3.0);
    state.SetEnabled(true);
    EXPECT_EQ(state.GetLastGlobalTime(), 3.0);
}

TEST_F(LegacyAnimationTest, OnceStateFadesOutAtStopMinusTheFadeLengthAndWithoutOneStopsExactlyAtTheEnd)
{
    AnimationState state;
    state.Init("s", HoldClip("c", 0), kAnimationWrapOnce, false, 0.0);
    PlayAlone(state, 1.0f);
    // The clip is 1 second long, so the fade begins at 1 - 0.25 = 0.75. The update at 0.7 must
    // leave the weight alone.
    state.SetFadeOutLength(0.25f);
    EXPECT_EQ(state.UpdateTime(nullptr, 0.7), 0);
    EXPECT_EQ(state.GetWeight(), 1.0f);
    EXPECT_FALSE(state.IsFading());
    // 0.05 s past 0.75: a fade of -4 per second has run for those 0.05 s.
    EXPECT_EQ(state.UpdateTime(nullptr, 0.8), 0);
    EXPECT_TRUE(state.IsFading());
    // The weight lost is 4 times 0.05 = 0.2, which leaves 0.8.
    EXPECT_NEAR(state.GetWeight(), 0.8f, 1e-5f);
    // UpdateTime returns 1 in the update that stops the state and 0 otherwise. Stopping rewinds
    // the time to 0, and the stop time keeps where the clip ended, for the final sample.
    EXPECT_EQ(state.UpdateTime(nullptr, 1.05), 1);
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_EQ(state.GetStopTime(), 1.0f);
    EXPECT_EQ(state.GetTime(), 0.0);

    AnimationState plain;
    plain.Init("p", HoldClip("d", 0), kAnimationWrapOnce, false, 0.0);
    PlayAlone(plain, 1.0f);
    EXPECT_EQ(plain.UpdateTime(nullptr, 0.98), 0);
    EXPECT_EQ(plain.GetWeight(), 1.0f);
    EXPECT_EQ(plain.UpdateTime(nullptr, 1.02), 1);
    // The update reached 1.02, but the stop time is the end of the clip, so the last pose shown is
    // that of the last key.
    EXPECT_EQ(plain.GetStopTime(), 1.0f);
    // The final sample stands at the stop time and just above the sampling threshold.
    plain.BeginFinalSample();
    EXPECT_TRUE(plain.IsEnabled());
    EXPECT_EQ(plain.GetWrappedTime(), 1.0f);
    EXPECT_EQ(plain.GetWeight(), 1.001e-4f);
    // Undoes what BeginFinalSample did. The two belong in a pair around one sample, or the stopped
    // state would stay enabled with a small weight.
    plain.EndFinalSample();
    EXPECT_FALSE(plain.IsEnabled());
    EXPECT_EQ(plain.GetWrappedTime(), 0.0f);
    EXPECT_EQ(plain.GetWeight(), 0.0f);
}

TEST_F(LegacyAnimationTest, LoopFramesCrossingTheEndFireUpToItThenFromTheStartAndTheStartEventOncePerLoop)
{
    AnimationClip* clip = HoldClip("c", 0, 2.0f);
    clip->m_Events = {Event(0.0f, "start"), Event(0.5f, "early"), Event(1.5f, "late")};
    clip->OnAfterLoad(kDefaultAwakeFromLoad);
    AnimationState state;
    state.Init("s", clip, kAnimationWrapLoop, false, 0.0);
    PlayAlone(state, 1.0f);
    // A clip serves as the sender because any Object will do: RecordEvent ignores it.
    Object& sender = *HoldClip("sender", 0);
    const struct
    {
        double t;
        std::vector<std::string> fired;
    } frames[] = {
        {0.1, {"start"}},
        {1.9, {"early", "late"}},
        {2.3, {"start"}},
        {4.3, {"early", "late", "start"}},
        {4.4, {}},
    };
    for (const auto& frame : frames)
    {
        s_Fired.clear();
        state.UpdateTime(&sender, frame.t);
        EXPECT_EQ(s_Fired, frame.fired) << "at " << frame.t;
    }
    EXPECT_NEAR(state.GetWrappedTime(), 0.4f, 1e-5f);
}

TEST_F(LegacyAnimationTest, PingPongFiresAnEventOnTheTurningEndOnceAtEachTurn)
{
    AnimationClip* clip = HoldClip("c", 0, 1.0f);
    clip->m_Events = {Event(0.5f, "middle"), Event(1.0f, "end")};
    clip->OnAfterLoad(kDefaultAwakeFromLoad);
    AnimationState state;
    state.Init("s", clip, kAnimationWrapPingPong, false, 0.0);
    PlayAlone(state, 1.0f);
    Object& sender = *HoldClip("sender", 0);
    const struct
    {
        double t;
        std::vector<std::string> fired;
    } frames[] = {
        {0.9, {"middle"}}, {1.2, {"end"}}, {1.9, {"middle"}}, {2.1, {}}, {2.95, {"middle"}}, {3.1, {"end"}},
    };
    for (const auto& frame : frames)
    {
        s_Fired.clear();
        state.UpdateTime(&sender, frame.t);
        EXPECT_EQ(s_Fired, frame.fired) << "at " << frame.t;
    }
    // 3.1 lies 1.1 into the second period of 2, which is 2 - 1.1 = 0.9 on the way back.
    EXPECT_NEAR(state.GetWrappedTime(), 0.9f, 1e-5f);
}

TEST_F(LegacyAnimationTest, UnknownWrapModesLogAtEveryUpdateAndTimeStillAdvances)
{
    for (int32_t mode : {3, 99})
    {
        LoggedLines().clear();
        AnimationClip* clip = HoldClip("c", 0);
        // Time passes 0.05 in the first update, yet an unknown mode fires no events, so this name
        // must not be recorded.
        clip->m_Events = {Event(0.05f, "never")};
        clip->OnAfterLoad(kDefaultAwakeFromLoad);
        AnimationState state;
        state.Init("s", clip, mode, false, 0.0);
        PlayAlone(state, 1.0f);
        state.UpdateTime(clip, 0.1);
        state.UpdateTime(clip, 0.2);
        // Two updates give two messages: the error is not held back after the first one.
        EXPECT_EQ(Errors(), (std::vector<std::string>{"Unknown wrapMode", "Unknown wrapMode"})) << mode;
        EXPECT_NEAR(state.GetTime(), 0.2, 1e-6);
        EXPECT_TRUE(s_Fired.empty());
    }
}

// --- The component ---

TEST_F(LegacyAnimationTest, DefaultClipPlaysOnLoadStoppingEveryOtherState)
{
    Transform* root = Make("Slider");
    AnimationClip* slide = HoldClip("Slide", 1);
    Animation* animation = AddAnimation(root, {HoldClip("Walk", 2), slide}, slide);
    ASSERT_EQ(animation->GetStates().size(), 2u);
    // The list order before any sort.
    EXPECT_EQ(animation->GetStates()[0]->GetName(), "Walk");
    const AnimationState& played = StateNamed(*animation, "Slide");
    EXPECT_TRUE(played.IsEnabled());
    EXPECT_EQ(played.GetWeight(), 1.0f);
    EXPECT_FALSE(played.IsFading());
    EXPECT_FALSE(StateNamed(*animation, "Walk").IsEnabled());
    EXPECT_TRUE(animation->IsLinked());

    // No automatic play; a default clip without a state says so.
    Animation* idle = AddAnimation(Make("Idle"), {HoldClip("A", 0)}, nullptr, false);
    // Nothing plays, so the component stays out of the update lists.
    EXPECT_FALSE(idle->IsLinked());
    LoggedLines().clear();
    // The default clip exists but is not among the attached clips. The component logs the message
    // under its own ID, and its one state is built but stays disabled.
    Animation* missing = AddAnimation(Make("Missing"), {HoldClip("B", 0)}, HoldClip("Elsewhere", 0));
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoggedLines()[0].message, "Default clip could not be found in attached animations list.");
    EXPECT_EQ(LoggedLines()[0].instanceID, missing->GetInstanceID());
    EXPECT_FALSE(missing->GetStates()[0]->IsEnabled());
}

TEST_F(LegacyAnimationTest, NonLegacyClipWarnsOnceAndMissingClipsLeaveNoStateSilently)
{
    Transform* root = Make("Slider");
    AnimationClip* slide = HoldClip("Slide", 1);
    AnimationClip* walk = Clip("Walk", {}, 0, false);
    // Built by hand because AddAnimation makes pointers from existing clips. This list also needs
    // an empty entry and one whose ID resolves to nothing.
    Animation* animation = NewObjectWithInstanceID<Animation>(kMemBaseObject);
    animation->m_Animations = {PPtr<AnimationClip>(slide), PPtr<AnimationClip>(walk), PPtr<AnimationClip>()};
    animation->m_Animations.push_back(PPtr<AnimationClip>());
    animation->m_Animations.back().SetInstanceID(987654);
    animation->m_Animation = PPtr<AnimationClip>(slide);
    // Cleared right before the component is added, so the single line counted next comes from
    // building the states.
    LoggedLines().clear();
    root->GetGameObject().AddComponentInternal(animation);
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoggedLines()[0].message, "The AnimationClip 'Walk' used by the Animation component 'Slider' must be marked as Legacy.");
    EXPECT_EQ(LoggedLines()[0].instanceID, walk->GetInstanceID());
    // Of four entries one becomes a state: the clip not marked legacy is dropped with the warning,
    // the two missing clips without a word.
    ASSERT_EQ(animation->GetStates().size(), 1u);
    EXPECT_EQ(animation->GetStates()[0]->GetClip(), slide);
    // Built once: asking again warns no more.
    animation->BuildAnimationStates();
    EXPECT_EQ(LoggedLines().size(), 1u);
}

TEST_F(LegacyAnimationTest, StreamedFormByHandAndCullingTypesBeyondOneReadAsOne)
{
    Animation* animation = AddAnimation(Make("Stored"), {}, nullptr, false);
    animation->m_Animation.SetInstanceID(0x1234);
    animation->m_Animations = {PPtr<AnimationClip>(), PPtr<AnimationClip>()};
    animation->m_Animations[0].SetInstanceID(0x10);
    animation->m_Animations[1].SetInstanceID(0x20);
    animation->m_WrapMode = 2;
    animation->m_AnimatePhysics = true;
    animation->m_CullingType = 1;
    const Bytes expected = {
        0x01, 0, 0, 0,                                  // m_Enabled, aligned
        0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,       // m_Animation: instance ID, path ID 0
        2, 0, 0, 0,                                     // m_Animations: count
        0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,          // [0]
        0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,          // [1]
        2, 0, 0, 0,                                     // m_WrapMode
        1, 1, 0, 0,                                     // m_PlayAutomatically, m_AnimatePhysics, aligned
        1, 0, 0, 0,                                     // m_CullingType
    };
    // Set after the component was added, so it changes the stored byte without starting playback.
    // It must come before the write below.
    animation->m_PlayAutomatically = true;
    EXPECT_EQ(WriteObjectStream(*animation, kTransferNoGameObjectLinks), expected);

    for (uint8_t stored : {2, 3, 7})
    {
        Bytes bytes = expected;
        // The culling type is the last four bytes with the low byte first, so this index changes
        // its value to 2, 3 or 7.
        bytes[bytes.size() - 4] = stored;
        Animation* read = AddAnimation(Make("Read"), {}, nullptr, false);
        ReadObjectStream<StreamedReadTransfer>(*read, bytes, kTransferNoGameObjectLinks);
        EXPECT_EQ(read->m_CullingType, 1) << int(stored);
        EXPECT_EQ(read->m_WrapMode, 2);
        EXPECT_TRUE(read->m_AnimatePhysics);
        ASSERT_EQ(read->m_Animations.size(), 2u);
        EXPECT_EQ(read->m_Animations[1].GetInstanceID(), 0x20);
    }
}

TEST_F(LegacyAnimationTest, VersionTwoReadsAnimateOnlyIfVisibleAsCullingTypeOne)
{
    for (const char* name : {"m_AnimateOnlyIfVisible", "m_AnimateIfVisible"})
    {
        Animation* read = AddAnimation(Make("Old"), {}, nullptr, false);
        // The stored layout has no m_CullingType, so the 1 expected below can come from the bool
        // alone. Both names of that bool must be accepted.
        const TypeTree stored = MakeStoredTree({{0, "Animation", "Base", -1, 0, false, 2},
                                                {1, "int", "m_WrapMode", 4, 0},
                                                {1, "bool", name, 1, 0x4000}});
        // The int 2 in four bytes, then the bool with three bytes of padding.
        const Bytes bytes = {2, 0, 0, 0, 1, 0, 0, 0};
        MemoryCacheReader source(bytes.data(), bytes.size(), 16);
        CheckedReadTransfer transfer(0);
        transfer.GetCache().InitRead(source, 0, bytes.size());
        ReadObjectChecked(*read, transfer, TypeTreeCursor{&stored, 0}, 0, bytes.size(), 0);
        EXPECT_EQ(read->m_WrapMode, 2) << name;
        EXPECT_EQ(read->m_CullingType, 1) << name;
    }
}

TEST_F(LegacyAnimationTest, CulledWhileEveryRendererIsInvisibleAndSampledInTheFrameOneBecomesVisible)
{
    Transform* root = Make("Slider");
    Transform* body = Make("Body", root);
    MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
    // The renderer sits on a child of the animated object and is in place before the Animation is
    // added, which then finds it in the hierarchy below.
    body->GetGameObject().AddComponentInternal(renderer);
    AnimationClip* slide = HoldClip("Slide", 3);
    Animation* animation = AddAnimation(root, {slide}, slide, true, Animation::kCullingBasedOnRenderers);
    ASSERT_EQ(animation->GetRenderers().size(), 1u);
    EXPECT_FALSE(animation->IsLinked());
    // Moved away from where the clip holds it, so that the sample taken on becoming visible can be
    // seen.
    root->SetLocalPosition(Vector3f(9, 9, 9));

    // No update is called here. Becoming visible both links the component and samples it, which
    // moves x from 9 to 3 and saves a frame in the old pose.
    renderer->RendererBecameVisible();
    EXPECT_TRUE(animation->IsLinked());
    ExpectVector(root->GetLocalPosition(), Vector3f(3, 0, 0));

    renderer->RendererBecameInvisible();
    EXPECT_FALSE(animation->IsLinked());
    // A renderer destroyed leaves the list.
    DestroyObjectImmediate(renderer);
    EXPECT_TRUE(animation->GetRenderers().empty());
    EXPECT_FALSE(animation->IsLinked());
}

TEST_F(LegacyAnimationTest, QueuedCloneNeverStartsBehindALoopAndStartsWhenAOnceStateEnds)
{
    Transform* root = Make("Queue");
    AnimationClip* loop = HoldClip("Loop", 1, 1.0f, kAnimationWrapLoop);
    AnimationClip* once = HoldClip("Once", 2, 1.0f, kAnimationWrapOnce);
    AnimationClip* next = HoldClip("Next", 5);
    Animation* animation = AddAnimation(root, {loop, once, next}, loop);
    // Queueing makes a separate state that waits for the playing ones to end. A loop never ends,
    // so the clone is still disabled at 7.25, long after the clip's length of 1 second.
    AnimationState* clone = animation->QueueCrossFade(&StateNamed(*animation, "Next"), false, kStopSameLayer, 0.0f);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "Next - Queued Clone");
    EXPECT_EQ(clone->GetParentName(), "Next");
    for (double t : {0.5, 1.5, 7.25})
        animation->UpdateAnimation(t);
    EXPECT_FALSE(clone->IsEnabled());
    EXPECT_EQ(animation->GetQueue().size(), 1u);
    ExpectVector(root->GetLocalPosition(), Vector3f(1, 0, 0));

    // Playing clears the queue; the dropped clone goes at the next update.
    animation->Play(&StateNamed(*animation, "Once"), kStopSameLayer);
    EXPECT_TRUE(animation->GetQueue().empty());
    clone = animation->QueueCrossFade(&StateNamed(*animation, "Next"), false, kStopSameLayer, 0.0f);
    animation->UpdateAnimation(0.5);
    // Three clips and the new clone. The clone dropped by Play was removed in this update,
    // otherwise there would be five.
    EXPECT_EQ(animation->GetStates().size(), 4u);
    EXPECT_FALSE(clone->IsEnabled());
    // The argument is an absolute time, so 0.5 and then 1.02 carry the once state past its end at
    // 1. The clone was queued with a fade of 0 and so starts at full weight in the same update.
    animation->UpdateAnimation(1.02);
    EXPECT_TRUE(clone->IsEnabled());
    EXPECT_EQ(clone->GetWeight(), 1.0f);
    EXPECT_TRUE(animation->GetQueue().empty());
    EXPECT_FALSE(StateNamed(*animation, "Once").IsEnabled());
    // The once state's final sample at weight 1.001e-4 beside the clone's 1.
    ExpectVector(root->GetLocalPosition(), Vector3f((5.0f + 2.0f * 1.001e-4f) / (1.0f + 1.001e-4f), 0, 0));
    // A started clone that stops goes in the update that stops it.
    clone->Stop();
    animation->UpdateAnimation(1.1);
    EXPECT_EQ(animation->GetStates().size(), 3u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LegacyAnimationTest, CrossFadesMoveWeightOverTheFadeAndStopTheStatesFadedOut)
{
    Transform* root = Make("Fader");
    AnimationClip* a = HoldClip("A", 0, 1.0f, kAnimationWrapLoop);
    AnimationClip* b = HoldClip("B", 4, 1.0f, kAnimationWrapLoop);
    Animation* animation = AddAnimation(root, {a, b}, a);
    AnimationState& from = StateNamed(*animation, "A");
    AnimationState& to = StateNamed(*animation, "B");
    animation->CrossFade(&to, kStopSameLayer, true, 0.5f);
    EXPECT_TRUE(to.IsEnabled());
    // A fade of 0.5 seconds over a full weight runs at 1 / 0.5 = 2 per second, upward for B and
    // downward for A. After 0.25 seconds both stand at 0.5, and the position is 0.5 times 0 plus
    // 0.5 times 4 = 2.
    EXPECT_FLOAT_EQ(to.GetFadeSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(from.GetFadeSpeed(), -2.0f);
    EXPECT_EQ(to.GetFadeOutLength(), 0.5f);
    animation->UpdateAnimation(0.25);
    EXPECT_FLOAT_EQ(to.GetWeight(), 0.5f);
    EXPECT_FLOAT_EQ(from.GetWeight(), 0.5f);
    ExpectVector(root->GetLocalPosition(), Vector3f(2, 0, 0));
    animation->UpdateAnimation(0.5);
    EXPECT_EQ(to.GetWeight(), 1.0f);
    EXPECT_FALSE(to.IsFading());
    // A state faded to 0 is stopped, not left running at no weight. It still gets its final sample
    // in this update, which is why x is a little below 4.
    EXPECT_FALSE(from.IsEnabled());
    EXPECT_EQ(from.GetWeight(), 0.0f);
    ExpectVector(root->GetLocalPosition(), Vector3f(4 / (1 + 1.001e-4f), 0, 0));

    // A state of another component is refused with the error, after the others were stopped.
    Animation* other = AddAnimation(Make("Other"), {HoldClip("C", 0)}, nullptr, false);
    LoggedLines().clear();
    animation->Play(&StateNamed(*other, "C"), kStopAll);
    EXPECT_EQ(Errors(), std::vector<std::string>{"The animation state C could not be played because it is not attached to the animation "
                                                 "component!\nYou have to provide an animation state that is attached to the same animation "
                                                 "component."});
    EXPECT_FALSE(to.IsEnabled());
    // A refused queueing makes no clone and returns null. It logs a second error beside that of
    // Play, as the log was not cleared in between.
    EXPECT_EQ(animation->QueueCrossFade(&StateNamed(*other, "C"), false, kStopSameLayer, 0.0f), nullptr);
    EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(LegacyAnimationTest, DeactivationRewindsTheStatesAndRebindsAtTheNextSample)
{
    Transform* root = Make("Slider");
    AnimationClip* slide = Clip("Slide", {Position("", {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(1, 0, 0)}})}, kAnimationWrapLoop);
    Animation* animation = AddAnimation(root, {slide}, slide);
    animation->UpdateAnimation(0.5);
    ExpectVector(root->GetLocalPosition(), Vector3f(0.5f, 0, 0));
    EXPECT_EQ(animation->GetBoundCurves().size(), 1u);

    // Deactivation stops the state, sets its time back to 0 and drops the bound curves. The flag
    // checked below is what makes a later sample bind them again.
    root->GetGameObject().Deactivate(0);
    const AnimationState& state = *animation->GetStates()[0];
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_EQ(state.GetTime(), 0.0);
    EXPECT_TRUE(animation->GetBoundCurves().empty());
    // Masked because other change flags may be set at the same time.
    EXPECT_EQ(animation->GetChangeFlags() & Animation::kRebuildCurves, Animation::kRebuildCurves);
    EXPECT_FALSE(animation->IsLinked());
}

// --- Sampling ---

TEST_F(LegacyAnimationTest, LayerWeightsTakeTheHigherLayerFirstAndAlwaysSumToOne)
{
    AnimationState a, b, c;
    // CalculateLayerWeights needs just layer, weight and whether a state takes part, so the states
    // have no clip.
    for (AnimationState* s : {&a, &b, &c})
        s->Init("s", nullptr, 0, false, 0.0);
    const struct
    {
        std::vector<int32_t> layers;
        std::vector<float> weights;
        std::vector<bool> participates;
        std::vector<float> expected;
    } cases[] = {
        {{0}, {0.5f}, {true}, {1.0f}},
        {{1, 0}, {1.0f, 1.0f}, {true, true}, {1.0f, 0.0f}},
        {{1, 0}, {1.0f, 1.0f}, {false, true}, {0.0f, 1.0f}},
        {{0, 0}, {1.0f, 3.0f}, {true, true}, {0.25f, 0.75f}},
        {{1, 0, 0}, {0.5f, 1.0f, 1.0f}, {true, true, true}, {0.5f, 0.25f, 0.25f}},
        {{0}, {0.00005f}, {true}, {0.0f}},
    };
    AnimationState* states[] = {&a, &b, &c};
    for (const auto& k : cases)
    {
        const int n = static_cast<int>(k.layers.size());
        // Three entries are enough for the largest case. A case with more states needs these
        // arrays and the list of states enlarged.
        bool participates[3];
        float weights[3];
        for (int i = 0; i < n; ++i)
        {
            states[i]->SetLayer(k.layers[static_cast<size_t>(i)]);
            states[i]->SetWeightNow(k.weights[static_cast<size_t>(i)], false);
            participates[i] = k.participates[static_cast<size_t>(i)];
        }
        CalculateLayerWeights(states, participates, n, weights);
        for (int i = 0; i < n; ++i)
            EXPECT_FLOAT_EQ(weights[i], k.expected[static_cast<size_t>(i)]) << "state " << i << " of " << n;
    }
}

TEST_F(LegacyAnimationTest, BlendsByLayerAndWeightWithSignAlignedRotations)
{
    Transform* root = Make("Root");
    // Already of unit length: 0.36 + 0.64 = 1.
    const Quaternionf q(0.0f, 0.6f, 0.0f, 0.8f);
    AnimationClip* high = HoldClip("High", 1);
    high->m_RotationCurves = {Rotation("", q)};
    high->OnAfterLoad(kDefaultAwakeFromLoad);
    AnimationClip* low = HoldClip("Low", 5);
    // The same rotation with the opposite sign, which a plain weighted sum would set against the
    // first clip.
    low->m_RotationCurves = {Rotation("", Quaternionf(-q.x, -q.y, -q.z, -q.w))};
    low->OnAfterLoad(kDefaultAwakeFromLoad);
    // Only this clip has scale curves, so the scale shows that a lower layer still drives what the
    // higher one does not animate.
    low->m_ScaleCurves = {Position("", {{0.0f, Vector3f(3, 3, 3)}, {1.0f, Vector3f(3, 3, 3)}})};
    low->OnAfterLoad(kDefaultAwakeFromLoad);
    Animation* animation = AddAnimation(root, {high, low}, nullptr, false);
    AnimationState& h = StateNamed(*animation, "High");
    AnimationState& l = StateNamed(*animation, "Low");

    // One state of weight 0.5 alone drives its properties fully.
    PlayAlone(l, 0.5f);
    animation->Sample();
    ExpectVector(root->GetLocalPosition(), Vector3f(5, 0, 0));

    // Layers 1 and 0: the higher takes what both animate, the lower what only it animates.
    // The transform takes q and -q as one rotation: start each blend from the identity.
    const Quaternionf identity(0, 0, 0, 1);
    // Weight 1 on the higher layer leaves nothing for layer 0, so the position is 1 and not a mix
    // with 5.
    h.SetLayer(1);
    PlayAlone(h, 1.0f);
    PlayAlone(l, 1.0f);
    root->SetLocalRotation(identity);
    animation->Sample();
    ExpectVector(root->GetLocalPosition(), Vector3f(1, 0, 0));
    ExpectVector(root->GetLocalScale(), Vector3f(3, 3, 3));
    const Quaternionf r = root->GetLocalRotation();
    EXPECT_NEAR(r.y, 0.6f, 1e-5f);
    EXPECT_NEAR(r.w, 0.8f, 1e-5f);

    // One layer, weights 1 and 3.
    h.SetLayer(0);
    PlayAlone(l, 3.0f);
    root->SetLocalRotation(identity);
    animation->Sample();
    // The weights 1 and 3 become 0.25 and 0.75, which gives 0.25 + 3.75 = 4.
    ExpectVector(root->GetLocalPosition(), Vector3f(0.25f * 1 + 0.75f * 5, 0, 0));
    // q and -q blend to q, never to nothing.
    EXPECT_NEAR(root->GetLocalRotation().y, 0.6f, 1e-5f);
    EXPECT_NEAR(root->GetLocalRotation().w, 0.8f, 1e-5f);
}

TEST_F(LegacyAnimationTest, ThirtyThreeBlendingStatesUseThePerCurveFormAndThirtyTwoOnlyWhenTheLastIsTheVectorsEnd)
{
    Transform* root = Make("Crowd");
    std::vector<AnimationClip*> clips;
    // Numbers start at 10 so that the names run from s10 to s42 with two digits and sort in the
    // order of their numbers.
    for (int i = 0; i < 33; ++i)
        clips.push_back(HoldClip(("s" + std::to_string(10 + i)).c_str(), 2));
    // A 34th clip that is never played. Its name comes before the others in the alphabet, yet it
    // ends up behind the playing states.
    clips.push_back(HoldClip("a-last", 2));
    Animation* animation = AddAnimation(root, clips, nullptr, false);
    for (int i = 0; i < 32; ++i)
        PlayAlone(StateNamed(*animation, ("s" + std::to_string(10 + i)).c_str()), 1.0f);
    animation->Sample();
    // 32 blending, then "s42" and "a-last" sorted after them, disabled.
    EXPECT_FALSE(animation->BuildActiveStateMasks());
    ExpectVector(root->GetLocalPosition(), Vector3f(2, 0, 0));

    PlayAlone(StateNamed(*animation, "s42"), 1.0f);
    // The earlier sample already left x at 2. Without this reset the next check would pass even if
    // nothing were written.
    root->SetLocalPosition(Vector3f(0, 0, 0));
    animation->Sample();
    EXPECT_FALSE(animation->BuildActiveStateMasks());
    ExpectVector(root->GetLocalPosition(), Vector3f(2, 0, 0));

    // Exactly 32 states, all blending: the masked form.
    std::vector<AnimationClip*> few(clips.begin(), clips.begin() + 32);
    Animation* masked = AddAnimation(Make("Masked"), few, nullptr, false);
    // Nothing plays automatically here, so the list is empty until the states are built. Without
    // this call the loop below would run over nothing.
    masked->BuildAnimationStates();
    for (AnimationState* s : masked->GetStates())
        PlayAlone(*s, 1.0f);
    masked->Sample();
    EXPECT_TRUE(masked->BuildActiveStateMasks());
    EXPECT_EQ(masked->GetActiveCount(), 32);
    // One bit stands for each active state, and 32 states fill the 32 bits. A 33rd has no bit,
    // which is why the cases above use the form per curve.
    EXPECT_EQ(masked->GetBoundCurves()[0].activeStateMask, 0xFFFFFFFFu);
}

TEST_F(LegacyAnimationTest, AdditiveStatesAddTheirChangeFromTheFirstKeyWithWeightHeldToOne)
{
    Transform* root = Make("Root");
    AnimationClip* base = HoldClip("Base", 1);
    AnimationClip* add = Clip("Add", {Position("", {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(2, 0, 0)}})});
    Animation* animation = AddAnimation(root, {base, add}, nullptr, false);
    AnimationState& a = StateNamed(*animation, "Add");
    PlayAlone(StateNamed(*animation, "Base"), 1.0f);
    // The weight of 2 is held to 1. The clip changes x by 2 - 0 = 2 from its first key, so the
    // base of 1 becomes 3; at the full weight it would be 5.
    PlayAlone(a, 2.0f);
    // Mode 1 adds the state on top of the others instead of sharing the weight with them, so the
    // base keeps its full share.
    a.SetBlendMode(1);
    a.SetTime(1.0);
    animation->Sample();
    ExpectVector(root->GetLocalPosition(), Vector3f(3, 0, 0));
    // At its first key it changes nothing.
    a.SetTime(0.0);
    animation->Sample();
    ExpectVector(root->GetLocalPosition(), Vector3f(1, 0, 0));
}

TEST_F(LegacyAnimationTest, TwoFloatFieldsOfOneComponentGetOneAfterLoadCallPerSample)
{
    Transform* root = Make("Root");
    LegacyFieldProbe* probe = NewObjectWithInstanceID<LegacyFieldProbe>(kMemBaseObject);
    root->GetGameObject().AddComponentInternal(probe);
    AnimationClip* clip = HoldClip("Fields", 0);
    clip->m_FloatCurves = {Float("", 324, "a", 1.5f), Float("", 324, "b", -2.0f)};
    clip->OnAfterLoad(kDefaultAwakeFromLoad);
    Animation* animation = AddAnimation(root, {clip}, clip);
    // Leaves out whatever calls came from adding the probe and the component, so the count below
    // belongs to one update.
    probe->afterLoads = 0;
    animation->UpdateAnimation(0.25);
    EXPECT_EQ(probe->a, 1.5f);
    EXPECT_EQ(probe->b, -2.0f);
    // The call comes once after both fields are written, not once per curve.
    EXPECT_EQ(probe->afterLoads, 1);
}

// --- Binding ---

TEST_F(LegacyAnimationTest, CurveIdentityHashes)
{
    // The tests hold the hash to exact values, so a change to how it is computed shows up here.
    EXPECT_EQ(CalculateCurveIDHash("", ""), 4);
    EXPECT_EQ(CalculateCurveIDHash("", "m_LocalPosition"), 98156138);
    // The hash never takes the reserved values 0 and 1: ("", "\x05") would give 1.
    EXPECT_EQ(CalculateCurveIDHash("", "\x05"), 2);
    // Two different attributes end at 2, so an equal hash does not prove equal identities.
    EXPECT_EQ(CalculateCurveIDHash("", "\x04"), 2);
}

TEST_F(LegacyAnimationTest, AMissingChildPathDropsOnlyItsIdentityAndClipsShareABoundCurve)
{
    Transform* root = Make("Root");
    Transform* arm = Make("Arm", root);
    AnimationClip* first = Clip("First", {Position("Missing", {{0.0f, Vector3f(7, 7, 7)}, {1.0f, Vector3f(7, 7, 7)}}),
                                          Position("Arm", {{0.0f, Vector3f(1, 2, 3)}, {1.0f, Vector3f(1, 2, 3)}})});
    AnimationClip* second = Clip("Second", {Position("Arm", {{0.0f, Vector3f(5, 5, 5)}, {1.0f, Vector3f(5, 5, 5)}})});
    Animation* animation = AddAnimation(root, {first, second}, first);
    animation->UpdateAnimation(0.1);
    // Three curves go in and one entry comes out: the missing path is dropped and the two curves
    // on Arm share an entry.
    ASSERT_EQ(animation->GetBoundCurves().size(), 1u);
    EXPECT_EQ(animation->GetBoundCurves()[0].target, arm);
    EXPECT_EQ(animation->GetBoundCurves()[0].Kind(), kCurveKindPosition);
    EXPECT_EQ(animation->GetAnimatedTransforms(), std::vector<Transform*>{arm});
    EXPECT_EQ(animation->GetTransformChangeMask(), 1);
    ExpectVector(arm->GetLocalPosition(), Vector3f(1, 2, 3));
    // A state keeps its curves in the order of the bound entries and not of its clip. For entry 0,
    // Second points to its curve 0 and First to its curve 1, as the one before it was dropped.
    EXPECT_EQ(StateNamed(*animation, "Second").GetCurves()[0], &second->m_PositionCurves[0].curve);
    EXPECT_EQ(StateNamed(*animation, "First").GetCurves()[0], &first->m_PositionCurves[1].curve);
}

TEST_F(LegacyAnimationTest, MaterialAttributesBindTheirKindComponentAndMaterial)
{
    Transform* root = Make("Root");
    MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
    root->GetGameObject().AddComponentInternal(renderer);
    const struct
    {
        const char* attribute;
        bool bound;
        uint32_t kind, component, material;
    } cases[] = {
        {"[1]._Color.a", true, 12, 3, 1}, {"_Color.rgba", false, 0, 0, 0},   {"_MainTex.scale.y", true, 13, 1, 0},
        {"_MainTex.offset.x", true, 13, 2, 0}, {"_Color.r", true, 12, 0, 0}, {"_Glossiness", true, 11, 0, 0},
        {"[2]_Color", false, 0, 0, 0},       {"_Color.q", false, 0, 0, 0},   {"_MainTex.scale.x", true, 13, 0, 0},
    };
    for (const auto& c : cases)
    {
        uint64_t word = 0;
        uint32_t kindWord = 0;
        EXPECT_EQ(BindCurve(21, *renderer, c.attribute, word, kindWord), c.bound) << c.attribute;
        if (!c.bound)
            continue;
        // The low four bits hold the kind, bits 28 and 29 the component, and the low half of word
        // the material index.
        EXPECT_EQ(kindWord & 0xF, c.kind) << c.attribute;
        EXPECT_EQ((kindWord >> 28) & 3, c.component) << c.attribute;
        EXPECT_EQ(static_cast<uint32_t>(word), c.material) << c.attribute;
    }
    // An index beyond the renderer's materials writes nothing.
    BoundCurve entry;
    // Binding succeeds without asking whether the renderer has a material 1. That shows at the
    // write, which returns false.
    ASSERT_TRUE(BindCurve(21, *renderer, "[1]._Color.a", entry.word, entry.kindWord));
    entry.target = renderer;
    EXPECT_FALSE(SetBoundCurveValue(entry, 0.5f));
}

TEST_F(LegacyAnimationTest, BlendShapeCurvesBindOnlyAChannelOfExactlyThatName)
{
    Transform* root = Make("Root");
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
    MeshBlendShapeChannel channel;
    channel.name = "Bulge Out";
    // The wanted channel comes second, so its index is 1 and can be told from a field left at 0.
    mesh->m_Shapes.channels = {MeshBlendShapeChannel(), channel};
    mesh->m_Shapes.channels[0].name = "Flat";
    SkinnedMeshRenderer* skin = NewObjectWithInstanceID<SkinnedMeshRenderer>(kMemBaseObject);
    root->GetGameObject().AddComponentInternal(skin);
    skin->SetMesh(mesh);
    const struct
    {
        const char* attribute;
        bool bound;
    } cases[] = {{"blendShape.Bulge Out", true}, {"blendShape.bulge out", false}, {"blendShape.Bulge", false}, {"blendShape. Bulge Out", false}};
    for (const auto& c : cases)
    {
        uint64_t word = 0;
        uint32_t kindWord = 0;
        EXPECT_EQ(BindCurve(137, *skin, c.attribute, word, kindWord), c.bound) << c.attribute;
        if (c.bound)
        {
            // The channel index is stored above the four bits of the kind, so channel 1 adds 16.
            // Case, a shortened name and an extra space each make the name a different one.
            EXPECT_EQ(kindWord, kCurveKindBlendShape | (1u << 4)) << c.attribute;
        }
    }
}

TEST_F(LegacyAnimationTest, BoolFieldsReadTrueOnlyBeyondAThousandth)
{
    Transform* root = Make("Root");
    LegacyFieldProbe* probe = NewObjectWithInstanceID<LegacyFieldProbe>(kMemBaseObject);
    root->GetGameObject().AddComponentInternal(probe);
    BoundCurve entry;
    ASSERT_TRUE(BindCurve(324, *probe, "flag", entry.word, entry.kindWord));
    EXPECT_EQ(entry.Kind(), kCurveKindBool);
    // The size of the value counts and not its sign, so -0.002 sets the flag. The -0.0005 follows
    // a true and so proves that false is written as well.
    const struct
    {
        float value;
        bool expected;
    } cases[] = {{0.0005f, false}, {-0.002f, true}, {0.002f, true}, {-0.0005f, false}, {0.0f, false}};
    for (const auto& c : cases)
    {
        EXPECT_TRUE(SetBoundCurveValue(entry, c.value));
        EXPECT_EQ(probe->flag, c.expected) << c.value;
    }
    uint64_t word;
    uint32_t kindWord;
    EXPECT_TRUE(BindCurve(324, *probe, "a", word, kindWord));
    EXPECT_EQ(kindWord, kCurveKindFloat);
    // For a plain field the word is the address of the field itself, so an entry is good just as
    // long as its object lives. A destroyed target therefore has to lead to a new binding.
    EXPECT_EQ(reinterpret_cast<float*>(static_cast<uintptr_t>(word)), &probe->a);
    // A reference field, an unknown name and a transform attribute that is not supported are all
    // refused instead of being bound to something near.
    EXPECT_FALSE(BindCurve(324, *probe, "m_GameObject", word, kindWord));
    EXPECT_FALSE(BindCurve(324, *probe, "nothing", word, kindWord));
    EXPECT_FALSE(BindCurve(4, *root, "m_LocalEuler", word, kindWord));
}

TEST_F(LegacyAnimationTest, ADestroyedTargetRebindsBeforeTheNextBlend)
{
    Transform* root = Make("Root");
    Transform* arm = Make("Arm", root);
    AnimationClip* clip = Clip("Clip", {Position("Arm", {{0.0f, Vector3f(1, 2, 3)}, {1.0f, Vector3f(1, 2, 3)}}),
                                        Position("", {{0.0f, Vector3f(4, 0, 0)}, {1.0f, Vector3f(4, 0, 0)}})},
                               kAnimationWrapLoop);
    Animation* animation = AddAnimation(root, {clip}, clip);
    animation->UpdateAnimation(0.1);
    ASSERT_EQ(animation->GetBoundCurves().size(), 2u);
    // Destroying the arm leaves an entry whose target is gone. The update below must bind again
    // before it writes; the test itself does not ask for it.
    DestroyObjectImmediate(&arm->GetGameObject());
    // Set to 0 so that the 4 found afterwards must come from the second update, which shows that
    // the remaining curve still works.
    root->SetLocalPosition(Vector3f(0, 0, 0));
    animation->UpdateAnimation(0.2);
    ASSERT_EQ(animation->GetBoundCurves().size(), 1u);
    EXPECT_EQ(animation->GetBoundCurves()[0].target, root);
    ExpectVector(root->GetLocalPosition(), Vector3f(4, 0, 0));
}

TEST_F(LegacyAnimationTest, AClipDestroyedWhileItsStatesPlayLeavesThemWithoutAClip)
{
    Transform* root = Make("Root");
    AnimationClip* clip = HoldClip("Gone", 2, 1.0f, kAnimationWrapLoop);
    Animation* animation = AddAnimation(root, {clip}, clip);
    animation->UpdateAnimation(0.1);
    ASSERT_EQ(animation->GetBoundCurves().size(), 1u);
    // The state outlives its clip and stays in the list. It loses the clip pointer and the events
    // flag, and is marked for rebinding, so that later updates do not follow curves that are gone.
    DestroyObjectImmediate(clip);
    const AnimationState& state = *animation->GetStates()[0];
    EXPECT_EQ(state.GetClip(), nullptr);
    EXPECT_FALSE(state.HasFlag(AnimationState::kHasEvents));
    EXPECT_NE(state.GetDirtyBits() & AnimationState::kDirtyRebind, 0);
    // Nothing is sampled; a sample rebinds to nothing.
    root->SetLocalPosition(Vector3f(9, 0, 0));
    // An update passes over a state without a clip and so does not touch the position. The stale
    // curves go at the explicit Sample below.
    animation->UpdateAnimation(0.2);
    ExpectVector(root->GetLocalPosition(), Vector3f(9, 0, 0));
    animation->Sample();
    EXPECT_TRUE(animation->GetBoundCurves().empty());
    ExpectVector(root->GetLocalPosition(), Vector3f(9, 0, 0));
}

// --- The module ---

TEST_F(LegacyAnimationTest, FixedStepsUpdateOnlyTheFixedStepListAndFramesOnlyTheFrameList)
{
    TimeManager& time = StartTime();
    AnimationClip* clip = HoldClip("Clip", 0, 1.0f, kAnimationWrapLoop);
    // Not made by AddAnimation, because m_AnimatePhysics has to be set before the component is
    // added: it decides which of the two lists the component joins.
    Animation* physics = NewObjectWithInstanceID<Animation>(kMemBaseObject);
    physics->m_AnimatePhysics = true;
    physics->m_Animations = {PPtr<AnimationClip>(clip)};
    physics->m_Animation = PPtr<AnimationClip>(clip);
    Make("Physics")->GetGameObject().AddComponentInternal(physics);
    Animation* frame = AddAnimation(Make("Frame"), {clip}, clip);
    ASSERT_TRUE(physics->IsLinked() && frame->IsLinked());
    // Both states last saw time -1.
    physics->GetStates()[0]->UpdateTime(nullptr, -1.0);
    // A time that the clock here does not give, so a state still at -1 was not updated.
    frame->GetStates()[0]->UpdateTime(nullptr, -1.0);

    ASSERT_TRUE(time.StepFixedTime());
    ASSERT_TRUE(time.IsInsideFixedStep());
    // The same hook serves fixed steps and frames. What it updates depends on whether the time
    // manager is inside a fixed step at the call.
    GetPlayerLoopHooks().Call(10);
    EXPECT_EQ(physics->GetStates()[0]->GetLastGlobalTime(), time.GetCurTime());
    EXPECT_EQ(frame->GetStates()[0]->GetLastGlobalTime(), -1.0);
    EXPECT_TRUE(physics->IsLinked() && frame->IsLinked());

    // Uses up the remaining fixed steps. When StepFixedTime returns false the manager is outside a
    // step, and the next call counts as a frame.
    while (time.StepFixedTime())
    {
    }
    GetPlayerLoopHooks().Call(10);
    EXPECT_EQ(frame->GetStates()[0]->GetLastGlobalTime(), time.GetCurTime());
    EXPECT_NE(physics->GetStates()[0]->GetLastGlobalTime(), -1.0);
}

TEST_F(LegacyAnimationTest, AComponentDestroyedInTheMiddleOfTheUpdateIsSkipped)
{
    AnimationClip* clip = HoldClip("Clip", 0, 1.0f, kAnimationWrapLoop);
    clip->m_Events = {Event(0.25f, "destroy")};
    clip->OnAfterLoad(kDefaultAwakeFromLoad);
    Animation* first = AddAnimation(Make("First"), {clip}, clip);
    AnimationClip* other = HoldClip("Other", 2, 1.0f, kAnimationWrapLoop);
    Transform* second = Make("Second");
    Animation* victim = AddAnimation(second, {other}, other);
    // The second component is destroyed while the first is being updated, when the walk has yet to
    // reach it. Just the Animation goes, so the transform of Second is still there to be checked.
    s_DestroyOnEvent = victim;
    // Both states last saw time -0.5, standing still meanwhile.
    for (Animation* a : {first, victim})
    {
        AnimationState& state = *a->GetStates()[0];
        // At speed 0 the state's own time stays at 0 while its last global time moves to -0.5.
        // Back at speed 1, the next update covers enough time to pass the event at 0.25.
        state.SetPlaybackSpeed(0.0f);
        state.UpdateTime(nullptr, -0.5);
        state.SetPlaybackSpeed(1.0f);
    }
    // The clip of the victim would write x = 2. Staying at 9 shows that it was not sampled after
    // its destruction.
    second->SetLocalPosition(Vector3f(9, 0, 0));
    LegacyAnimationList::Update(*LegacyAnimationList::Get());
    EXPECT_EQ(s_Fired, std::vector<std::string>{"destroy"});
    ExpectVector(second->GetLocalPosition(), Vector3f(9, 0, 0));
    EXPECT_TRUE(first->IsLinked());
    // The next update has the one component left.
    LegacyAnimationList::Update(*LegacyAnimationList::Get());
    // The list is a ring through its head. With one component left, the node after the first one
    // is the head again.
    LegacyAnimationNode& head = LegacyAnimationList::Get()->frame;
    EXPECT_EQ(head.next, &first->GetNode());
    EXPECT_EQ(head.next->next, &head);
}

// --- The network provider ---

TEST_F(LegacyAnimationTest, NetworkProviderBuildsStatesReadsBitZeroAndCutsALargerCount)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    ASSERT_NE(provider, nullptr);
    Animation* animation = AddAnimation(Make("Net"), {HoldClip("A", 0, 2.0f, kAnimationWrapLoop), HoldClip("B", 0, 2.0f, kAnimationWrapOnce)}, nullptr, false);
    ASSERT_TRUE(animation->GetStates().empty());
    // Asking for the count builds the states, which did not exist before because nothing plays.
    EXPECT_EQ(provider->GetNetworkStateCount(*animation), 2);
    ASSERT_EQ(animation->GetStates().size(), 2u);

    AnimationState& a = *animation->GetStates()[0];
    PlayAlone(a, 1.0f);
    // Peers may send more records than there are states: the rest are left alone.
    AnimationStateNetworkData records[5];
    for (AnimationStateNetworkData& r : records)
        r = AnimationStateNetworkData{9, 9.0f, 9.0f};
    // The fields are enabled, weight and time. In binary 2 is 10, so bit 0 is clear and the state
    // is disabled although the byte is not zero; 3 is 11 and enables.
    records[0] = AnimationStateNetworkData{2, 0.5f, 0.25f};
    records[1] = AnimationStateNetworkData{3, 0.75f, 2.5f};
    provider->SetNetworkStates(*animation, records, 5);
    EXPECT_FALSE(a.IsEnabled()) << "only bit 0 of the enabled byte counts";
    EXPECT_EQ(a.GetWeight(), 0.5f);
    EXPECT_EQ(a.GetTime(), 0.25);
    const AnimationState& b = *animation->GetStates()[1];
    EXPECT_TRUE(b.IsEnabled());
    EXPECT_EQ(b.GetWeight(), 0.75f);
    EXPECT_EQ(b.GetTime(), 2.5);
    // The time is stored as received, but the clip plays once and is 2 seconds long, so the
    // wrapped time is held at 2.
    EXPECT_EQ(b.GetWrappedTime(), 2.0f);

    provider->GetNetworkStates(*animation, records, 5);
    EXPECT_EQ(records[0].enabled, 0);
    EXPECT_EQ(records[0].weight, 0.5f);
    EXPECT_EQ(records[1].enabled, 1);
    EXPECT_EQ(records[1].time, 2.5f);
    // Still the 9 from the filling above: with two states, two records are written and the rest of
    // the array keeps its values.
    EXPECT_EQ(records[2].enabled, 9);
    // A negative count and a count of 0 have to be accepted without reading or writing a record.
    provider->SetNetworkStates(*animation, records, -1);
    provider->GetNetworkStates(*animation, records, 0);
}
}  // namespace
