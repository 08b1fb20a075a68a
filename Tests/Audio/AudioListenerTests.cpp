// The audio listener: which one is active, the attributes it sends (velocity from the way moved
// in a frame, forward and up from its transform), the update it sends them in, its stored form.
#include "Runtime/BaseClasses/TypeTree.h"
#include "Tests/Audio/SourceTestSupport.h"
#include "Tests/Misc/SettingsTestSupport.h"

namespace
{
// The clock the tests turn by hand. The time manager reads it through ListenerClock, so time
// stands still until a test assigns a new value and calls Update.
double s_ListenerNow;
double ListenerClock() { return s_ListenerNow; }

class AudioListenerTest : public SourceTest
{
protected:
    // A time manager in its slot, reset for play at realtime 0.
    TimeManager& StartTime()
    {
        // The clock is set back and installed before the manager is reset, so that neither real
        // time nor the last value of an earlier test gets into the first frames.
        s_ListenerNow = 0.0;
        TimeManager::SetRealtimeSource(&ListenerClock);
        TimeManager* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
        time->ResetToDefaults();
        time->OnAfterLoad(kDefaultAwakeFromLoad);
        SetManagerByIndex(kTimeManager, time);
        time->ResetTime(true);
        return *time;
    }

    struct Attributes
    {
        FMOD_VECTOR position, velocity, forward, up;
    };
    // Reads back what FMOD holds for listener 0, so the tests check what was really sent and not
    // the component's own fields.
    static Attributes Sent()
    {
        Attributes a = {};
        GetAudioManager().GetFMODSystem()->get3DListenerAttributes(0, &a.position, &a.velocity, &a.forward, &a.up);
        return a;
    }
};

TEST_F(AudioListenerTest, TheListenerEnabledLastIsActiveUntilItIsDisabled)
{
    AudioManager* manager = Start();
    EXPECT_EQ(manager->GetActiveListener(), nullptr);
    AudioListener* first = Listener("first");
    AudioListener* second = Listener("second");
    EXPECT_EQ(manager->GetActiveListener(), second);
    second->SetEnabled(false);
    // The listener enabled earlier was not forgotten: it takes over again once the later one is
    // disabled.
    EXPECT_EQ(manager->GetActiveListener(), first);
    second->SetEnabled(true);
    EXPECT_EQ(manager->GetActiveListener(), second);
    // Deactivating the game object counts like disabling the component, and with both gone no
    // listener is active.
    first->GetGameObject().SetActive(false);
    second->GetGameObject().SetActive(false);
    EXPECT_EQ(manager->GetActiveListener(), nullptr);
}

TEST_F(AudioListenerTest, VelocityIsTheWayMovedInTheFrameAndDirectionsComeFromTheTransform)
{
    Start();
    TimeManager& time = StartTime();
    AudioListener* listener = Listener("listener", Vector3f(1.0f, 2.0f, 3.0f));
    // The position is there before the test has run any update of the audio manager.
    EXPECT_EQ(Sent().position.z, 3.0f);
    // The two frames after the reset take nominal steps; then one of 1/60 s.
    for (double now : {1.0, 2.0})
    {
        s_ListenerNow = now;
        time.Update();
        GetAudioManager().Update();
    }
    // The listener has not moved in these frames, so its velocity is zero.
    EXPECT_EQ(Sent().velocity.x, 0.0f);
    EXPECT_EQ(Sent().velocity.z, 0.0f);

    s_ListenerNow = 2.0 + 1.0 / 60.0;
    // Time advances first, so that the move below falls into a frame of 1/60 s: 10 units / (1/60
    // s) = 600 units a second.
    time.Update();
    TransformOf(*listener).SetLocalPosition(Vector3f(11.0f, 2.0f, 3.0f));
    GetAudioManager().Update();
    EXPECT_NEAR(Sent().velocity.x, 600.0f, 0.01f);
    EXPECT_EQ(Sent().position.x, 11.0f);

    // Turned 90 degrees about y and scaled: forward is +x, up stays +y, both of length 1.
    TransformOf(*listener).SetLocalRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    // Directions taken from the scaled axes without normalising would have length 3, which the
    // checks below would catch.
    TransformOf(*listener).SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    GetAudioManager().Update();
    const Attributes a = Sent();
    EXPECT_NEAR(a.forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(a.forward.z, 0.0f, 1e-5f);
    EXPECT_NEAR(a.up.y, 1.0f, 1e-5f);
    EXPECT_NEAR(std::sqrt(a.up.x * a.up.x + a.up.y * a.up.y + a.up.z * a.up.z), 1.0f, 1e-5f);
}

TEST_F(AudioListenerTest, ABodyAboveTheListenerMovesItsUpdatesToTheFixedStepOnceDecided)
{
    Start();
    Palvo::GameObject* parent = CreateGameObject("parent", "Transform", nullptr);
    // The body is in place before the first update, the moment at which the listener picks its
    // update mode.
    parent->AddComponentInternal(NewObjectWithInstanceID<TestRigidbody>(kMemBaseObject));
    AudioListener* bodied = Listener("bodied", Vector3f(), static_cast<Transform*>(parent->FindTransform()));
    // Moved after creation, so the x that was sent last is still 0 and it can be told which update
    // sends the 5.
    TransformOf(*bodied).SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    GetAudioManager().Update();
    EXPECT_EQ(bodied->GetVelocityUpdateMode(), 1);
    EXPECT_EQ(Sent().position.x, 0.0f) << "not in the frame's update";
    GetAudioManager().FixedUpdate();
    EXPECT_EQ(Sent().position.x, 5.0f);

    // Decided before the body came: it stays in the frame's update.
    bodied->SetEnabled(false);
    AudioListener* plain = Listener("plain");
    // Settles the mode while there is no body above this listener; the body added below comes too
    // late to change it.
    GetAudioManager().Update();
    EXPECT_EQ(plain->GetVelocityUpdateMode(), 2);
    Palvo::GameObject* later = CreateGameObject("later", "Transform", nullptr);
    TransformOf(*plain).SetParent(static_cast<Transform*>(later->FindTransform()));
    later->AddComponentInternal(NewObjectWithInstanceID<TestRigidbody>(kMemBaseObject));
    TransformOf(*plain).SetLocalPosition(Vector3f(0.0f, 0.0f, 7.0f));
    // Must send nothing for this listener: z stays 0 until the frame's update below sends the 7.
    GetAudioManager().FixedUpdate();
    EXPECT_EQ(Sent().position.z, 0.0f);
    GetAudioManager().Update();
    EXPECT_EQ(plain->GetVelocityUpdateMode(), 2);
    EXPECT_EQ(Sent().position.z, 7.0f);
}

TEST_F(AudioListenerTest, TheStoredFormIsTheBehavioursAlone)
{
    AudioListener* listener = NewObjectWithInstanceID<AudioListener>(kMemBaseObject);
    ByteFixture f;
    // A null reference to the game object, then the enabled flag and its padding; the listener
    // adds no fields of its own.
    f.Ref(0).Bool(true).Align();
    EXPECT_EQ(WriteObject(*listener), f.bytes);
    const TypeTree tree = TreeOf(*listener);
    EXPECT_EQ(tree[0].type, "AudioListener");
    std::vector<std::string> names;
    // Skips the root and takes only its direct children, so the parts inside the game object
    // reference are not listed as fields.
    for (int i = 1; i < tree.NodeCount(); ++i)
    {
        if (tree[i].level == 1)
            names.push_back(tree[i].name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "m_Enabled"}));
}
}
