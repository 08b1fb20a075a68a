// Clips at run time: the time range, events fired as the play head passes them, humanoid
// detection, the users and the legacy states told of loads and destruction.
#include "Tests/Animation/AnimationTestSupport.h"

namespace
{
std::vector<float>& FiredEventTimes()
{
    // A function-local static serves as the shared log because the dispatch is a plain function
    // pointer and cannot capture a test's own vector. It outlives each test, so SetUp and the
    // individual steps clear it.
    static std::vector<float> fired;
    return fired;
}

void RecordFiredEvent(AnimationEvent& event, Animator*, ScriptingObject*, const StateInfoRecord*, const AnimatorClipInfo*)
{
    FiredEventTimes().push_back(event.time);
}

// The clip that GrowWhileFiring appends to. It must be set before that handler can run, since the
// test's fire call passes null for the other arguments and so gives the handler no route to the
// clip.
AnimationClip* s_GrowingClip = nullptr;
// A handler that makes the list grow (and move) while it is walked.
void GrowWhileFiring(AnimationEvent& event, Animator*, ScriptingObject*, const StateInfoRecord*, const AnimatorClipInfo*)
{
    // The time is read before the pushes: if event refers into m_Events, it dangles as soon as the
    // vector reallocates.
    FiredEventTimes().push_back(event.time);
    // Sixty-four pushes make a reallocation very likely, and time 2.0 lies beyond the 0 to 1 span
    // being played, so none of the added events may fire.
    for (int i = 0; i < 64; ++i)
        s_GrowingClip->m_Events.push_back(EventAt(2.0f));
}

struct StateHookCall
{
    AnimationClip* clip;
    // Whether the list held states is noted at call time, because the list itself may be emptied
    // or destroyed before the test looks at the record.
    bool hadStates;
};
std::vector<StateHookCall>& StateHookCalls()
{
    static std::vector<StateHookCall> calls;
    return calls;
}
void RecordStateHook(AnimationClip* clip, AnimationClipStateList& states)
{
    StateHookCalls().push_back(StateHookCall{clip, !states.IsEmpty()});
}

class AnimationClipRuntimeTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        FiredEventTimes().clear();
        StateHookCalls().clear();
        // The dispatch is global, so it is installed afresh for each test and removed in TearDown.
        // A test may replace it midway without affecting the next one.
        SetFireAnimationEventFunction(&RecordFiredEvent);
    }
    void TearDown() override
    {
        SetFireAnimationEventFunction(nullptr);
        SetAnimationClipStateHook(nullptr);
        AnimationTest::TearDown();
    }
};
}  // namespace

TEST_F(AnimationClipRuntimeTest, TheRangeComesFromCurvesAndEventsOnceLoaded)
{
    AnimationClip* fresh = NewClip();
    // Before a load the range reads 0 to 0. Loading a clip with neither curves nor events gives 0
    // to 1 instead.
    EXPECT_EQ(fresh->GetRange(), std::make_pair(0.0f, 0.0f));
    fresh->OnAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(fresh->GetRange(), std::make_pair(0.0f, 1.0f));

    AnimationClip* references = NewClip();
    references->m_SampleRate = 30.0f;
    PPtrCurve pptr;
    pptr.curve = {PPtrKeyframe{0.0f, {}}, PPtrKeyframe{2.0f, {}}};
    references->m_PPtrCurves.push_back(pptr);
    references->OnAfterLoad(kDidLoadFromDisk);
    EXPECT_FLOAT_EQ(references->GetRange().first, 0.0f);
    // A reference curve lasts one sample beyond its last key: 2 + 1/30 = 2.0333333 at the sample
    // rate of 30.
    EXPECT_FLOAT_EQ(references->GetRange().second, 2.0333333f);

    AnimationClip* mixed = NewClip();
    mixed->m_PositionCurves.push_back(PositionCurve("", {{0.25f, {}}, {0.5f, {}}}));
    mixed->m_FloatCurves.push_back(FloatCurve());  // no keys: contributes nothing
    mixed->m_Events = {EventAt(0.1f), EventAt(1.5f)};
    mixed->OnAfterLoad(kDidLoadFromDisk);
    // The range is the union of both sources: curves span 0.25 to 0.5 and events 0.1 to 1.5, so
    // the events set both ends here.
    EXPECT_EQ(mixed->GetRange(), std::make_pair(0.1f, 1.5f));
    // Cached until the next load.
    mixed->m_Events.clear();
    EXPECT_EQ(mixed->GetRange(), std::make_pair(0.1f, 1.5f));
    mixed->OnAfterLoad(kDidLoadFromDisk);
    // With the events gone the position keys alone decide, and unlike the reference curve they get
    // no extra sample at the end.
    EXPECT_EQ(mixed->GetRange(), std::make_pair(0.25f, 0.5f));
}

TEST_F(AnimationClipRuntimeTest, EventsFireAsThePlayHeadPassesThemInEitherDirection)
{
    AnimationClip* clip = NewClip();
    clip->m_Events = {EventAt(0.05f), EventAt(0.1f), EventAt(0.5f), EventAt(0.95f)};
    struct Case
    {
        float from, to;
        // The flag is needed because from > to is ambiguous: 0.9 to 0.1 forward wraps past the
        // end, while 0.5 to 0.1 in reverse is a plain backward step.
        bool reverse;
        std::vector<float> fired;
    };
    // The start is excluded and an unwrapped end included, so 0.1 to 0.5 fires only 0.5 and
    // consecutive steps do not repeat an event. A wrapped forward step leaves its end out: 0.9 to
    // 0.1 fires 0.95, then 0.05, but not 0.1. Equal ends fire nothing. Reverse steps fire in
    // descending time, continuing from the clip's end after a wrap.
    const Case cases[] = {
        {0.5f, 0.5f, false, {}},
        {0.9f, 0.1f, false, {0.95f, 0.05f}},
        {0.1f, 0.5f, false, {0.5f}},
        {0.0f, 1.0f, false, {0.05f, 0.1f, 0.5f, 0.95f}},
        {0.5f, 0.5f, true, {}},
        {0.5f, 0.1f, true, {0.1f}},
        {0.96f, 0.05f, true, {0.95f, 0.5f, 0.1f, 0.05f}},
        {0.1f, 0.9f, true, {0.05f, 0.95f}},
        {0.5f, 0.96f, true, {0.1f, 0.05f}},
    };
    for (const Case& c : cases)
    {
        FiredEventTimes().clear();
        clip->FireAnimationEvents(c.from, c.to, c.reverse, nullptr, nullptr, nullptr);
        EXPECT_EQ(FiredEventTimes(), c.fired) << c.from << " -> " << c.to << (c.reverse ? " reverse" : "");
    }

    // Without a dispatch installed nothing is called.
    SetFireAnimationEventFunction(nullptr);
    FiredEventTimes().clear();
    clip->FireAnimationEvents(0.0f, 1.0f, false, nullptr, nullptr, nullptr);
    EXPECT_TRUE(FiredEventTimes().empty());
}

TEST_F(AnimationClipRuntimeTest, AHandlerMayGrowTheListWhileItIsWalked)
{
    AnimationClip* clip = NewClip();
    clip->m_Events = {EventAt(0.2f), EventAt(0.4f), EventAt(0.6f)};
    s_GrowingClip = clip;
    SetFireAnimationEventFunction(&GrowWhileFiring);
    clip->FireAnimationEvents(0.0f, 1.0f, false, nullptr, nullptr, nullptr);
    EXPECT_EQ(FiredEventTimes(), (std::vector<float>{0.2f, 0.4f, 0.6f}));
    // Each of the three original events ran the handler once, giving 3 + 192 = 195 entries, while
    // the log above shows that no appended event fired.
    EXPECT_EQ(clip->m_Events.size(), 3u + 3 * 64);
    s_GrowingClip = nullptr;
}

TEST_F(AnimationClipRuntimeTest, OnlyHumanoidCurvesOrAnimatorBindingsMakeAHumanMotion)
{
    AnimationClip* clip = NewClip();
    // Root and motion curves alone do not make a clip humanoid, even though they animate the same
    // component as the muscle curves.
    for (const char* name : {"MotionT.x", "MotionQ.w", "RootT.y", "RootQ.w"})
        clip->m_FloatCurves.push_back(AnimatorCurve(name));
    clip->m_FloatCurves.push_back(AnimatorCurve("LeftFootT.x", 114));  // not the animator's
    EXPECT_FALSE(clip->IsHumanMotion());
    clip->m_FloatCurves.push_back(AnimatorCurve("LeftFootT.x"));
    EXPECT_TRUE(clip->IsHumanMotion());

    AnimationClip* bound = NewClip();
    GenericBinding binding;
    binding.classID = 95;
    bound->m_ClipBindingConstant.genericBindings.push_back(binding);
    EXPECT_FALSE(bound->IsHumanMotion());  // no muscle clip
    // A nonzero size goes in before the muscle clip is created. The binding of class 95 counts
    // only once that clip exists.
    bound->m_MuscleClipSize = 1024;
    ASSERT_NE(bound->GetOrCreateMuscleClip(), nullptr);
    EXPECT_TRUE(bound->IsHumanMotion());
    // The answer follows the bindings as they stand, so editing the class in place changes it
    // without a reload.
    bound->m_ClipBindingConstant.genericBindings[0].classID = 4;
    EXPECT_FALSE(bound->IsHumanMotion());
}

TEST_F(AnimationClipRuntimeTest, MuscleClipQueriesAnswerZeroWithoutOne)
{
    AnimationClip* clip = NewClip();
    EXPECT_EQ(clip->GetDuration(), 0.0f);
    EXPECT_EQ(clip->GetApparentSpeed(), 0.0f);
    EXPECT_FALSE(clip->IsLooping());
    EXPECT_EQ(clip->GetMuscleClip(), nullptr);

    clip->m_MuscleClipSize = 2048;
    dezedaz::ClipMuscleConstant* muscle = clip->GetOrCreateMuscleClip();
    ASSERT_NE(muscle, nullptr);
    // Reserved, the record comes from the one block.
    EXPECT_EQ(clip->GetMuscleClipMemory().GetFirstBlock()->capacity, 2048u);
    muscle->m_StartTime = 0.5f;
    muscle->m_StopTime = 2.0f;
    // The fourth component is set to 9 to show that it is dropped: the speed is the length of (3,
    // 0, 4), which is 5.
    muscle->m_AverageSpeed = dezedaz::float4(3, 0, 4, 9);
    muscle->m_AverageAngularSpeed = 2.0f;
    muscle->m_LoopTime = true;
    EXPECT_EQ(clip->GetDuration(), 1.5f);
    EXPECT_EQ(clip->GetAverageSpeed(), Vector3f(3, 0, 4));
    EXPECT_EQ(clip->GetApparentSpeed(), 10.0f);  // 5 * (1 + 1^2)
    EXPECT_TRUE(clip->IsLooping());
    // A size of 0 means no muscle clip, whatever the record.
    clip->m_MuscleClipSize = 0;
    EXPECT_EQ(clip->GetDuration(), 0.0f);

    // Two bindings are added so that the emptiness check below proves that releasing the muscle
    // clip clears them too.
    clip->m_ClipBindingConstant.genericBindings.resize(2);
    clip->ReleaseMuscleClip();
    EXPECT_EQ(clip->m_MuscleClip, nullptr);
    EXPECT_EQ(clip->GetMuscleClipMemory().GetFirstBlock(), nullptr);
    EXPECT_TRUE(clip->m_ClipBindingConstant.genericBindings.empty());
    EXPECT_EQ(clip->CollectAnimationClips(), std::vector<int32_t>{clip->GetInstanceID()});
    EXPECT_TRUE(clip->IsDerivedFromClassID(Motion::kClassID));
}

TEST_F(AnimationClipRuntimeTest, UsersHearOfLoadsRealRenamesAndDestruction)
{
    AnimationClip* clip = NewClip("walk");
    MotionUserProbe* a = NewObjectWithInstanceID<MotionUserProbe>(kMemBaseObject);
    MotionUserProbe* b = NewObjectWithInstanceID<MotionUserProbe>(kMemBaseObject);
    a->m_Label = "a";
    b->m_Label = "b";
    clip->AddUser(a->m_Motions);
    clip->AddUser(b->m_Motions);

    clip->OnAfterLoad(kDidLoadFromDisk);
    // Users are told in the reverse of the order they were added: b joined last and hears first.
    EXPECT_EQ(MotionMessagesHeard(), (std::vector<std::string>{"b modify", "a modify"}));
    MotionMessagesHeard().clear();
    // Setting the name the clip already has sends no message.
    clip->SetName("walk");
    EXPECT_TRUE(MotionMessagesHeard().empty());
    clip->SetName("run");
    EXPECT_EQ(MotionMessagesHeard(), (std::vector<std::string>{"b modify", "a modify"}));
    MotionMessagesHeard().clear();

    DestroyObjectLowLevel(clip);
    EXPECT_EQ(MotionMessagesHeard(), (std::vector<std::string>{"b delete", "a delete"}));
    // Destruction also unlinks the clip from each user's list, so the surviving users keep no
    // entry for it.
    EXPECT_EQ(a->m_Motions.GetSize(), 0u);
    EXPECT_EQ(b->m_Motions.GetSize(), 0u);
}

TEST_F(AnimationClipRuntimeTest, TheLegacyStateHookHearsLoadsAndTheStatesAreDetachedBeforeDestruction)
{
    AnimationClip* clip = NewClip();
    // The nodes live on the stack and are linked by address, so they must be detached before they
    // go out of scope.
    AnimationClipStateNode first, second;
    clip->GetLegacyStates().PushBack(first);
    clip->GetLegacyStates().PushBack(second);
    EXPECT_EQ(clip->GetLegacyStates().First(), &first);
    EXPECT_EQ(clip->GetLegacyStates().Next(first), &second);
    EXPECT_EQ(clip->GetLegacyStates().Next(second), nullptr);

    clip->OnAfterLoad(kDidLoadFromDisk);  // no hook: nothing to call
    SetAnimationClipStateHook(&RecordStateHook);
    clip->OnAfterLoad(kDidLoadFromDisk);
    // One call, not two: the load made before the hook was installed is not reported later.
    ASSERT_EQ(StateHookCalls().size(), 1u);
    EXPECT_EQ(StateHookCalls()[0].clip, clip);
    EXPECT_TRUE(StateHookCalls()[0].hadStates);

    DestroyObjectLowLevel(clip);
    ASSERT_EQ(StateHookCalls().size(), 2u);
    // On destruction the hook receives a null clip, so a hook must not dereference that argument
    // unchecked.
    EXPECT_EQ(StateHookCalls()[1].clip, nullptr);
    EXPECT_FALSE(first.IsLinked());
    EXPECT_FALSE(second.IsLinked());
    EXPECT_EQ(first.prev, nullptr);
}
