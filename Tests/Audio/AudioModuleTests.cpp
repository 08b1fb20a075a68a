// The audio module between the player loop and the audio manager.
#include <gtest/gtest.h>

#include "Platform/Audio/PlatformAudio.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Time/TimeManager.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

namespace
{
double s_Now;
double FakeClock() { return s_Now; }

class CountingAudio : public IAudio
{
public:
    void SetApplicationPause(bool) override {}
    void FixedUpdate() override { ++fixedUpdates; }
    void Update() override { ++updates; }
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    int fixedUpdates = 0;
    int updates = 0;
};

class AudioModuleTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        s_Now = 0.0;
        TimeManager::SetRealtimeSource(&FakeClock);
        m_Time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
        SetManagerByIndex(kTimeManager, m_Time);
        // s_Now is static and still holds the last test's value, so it is zeroed and the fake
        // clock installed before the time manager is made and reset.
        m_Time->ResetTime(true);
        SetManagerByIndex(kBuildSettings, NewObjectWithInstanceID<BuildSettings>(kMemBaseObject));
        LoggedLines().clear();
    }
    void TearDown() override
    {
        SetPlayerPause(kPlayerRunning, false);
        SetIAudio(nullptr);
        ObjectModelTest::TearDown();
        TimeManager::SetRealtimeSource(nullptr);
    }
    TimeManager* m_Time = nullptr;
};

TEST_F(AudioModuleTest, EveryFixedStepCallsFixedUpdateAndTheFrameUpdateOnce)
{
    CountingAudio audio;
    SetIAudio(&audio);
    PlayerLoop(false, false, nullptr);
    s_Now = 0.5;
    PlayerLoop(false, false, nullptr);
    // The first two frames bring the loop to 0.5, and their calls are thrown away here. What is
    // counted below comes from the one frame of 0.09 seconds up to 0.59.
    audio.fixedUpdates = audio.updates = 0;
    s_Now = 0.59;
    PlayerLoop(false, false, nullptr);
    // The loop's own step count is checked first, so that the four audio calls are tied to four
    // fixed steps that really ran.
    EXPECT_EQ(GetPlayerLoopTimings().fixedUpdateCount, 4);
    EXPECT_EQ(audio.fixedUpdates, 4);
    EXPECT_EQ(audio.updates, 1);
}

TEST_F(AudioModuleTest, WithoutTheModuleFramesAndPauseRunWithoutAudioOrErrors)
{
    SetIAudio(nullptr);
    for (int frame = 1; frame <= 3; ++frame)
    {
        s_Now = frame * 0.1;
        PlayerLoop(false, false, nullptr);
    }
    SetPlayerPause(kPlayerPaused, false);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    SetPlayerPause(kPlayerRunning, false);
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(AudioModuleTest, TheModuleDrivesTheManagerAndReportsThePlayersPause)
{
    RunModuleStartupCallbacks();
    IAudio* module = GetIAudio();
    ASSERT_NE(module, nullptr);
    AudioManager* manager = NewObjectWithInstanceID<AudioManager>(kMemBaseObject);
    SetManagerByIndex(kAudioManager, manager);
    module->ApplyAudioSettings(0);
    ASSERT_NE(manager->GetFMODSystem(), nullptr);

    // Zeroed so that the 1 read next must have been written by this Update. A player pause adds 2
    // to it, giving 3, and running takes that away again; the manager's answer is checked before
    // the next Update.
    GetAudioHostState().flags.store(0);
    module->Update();
    EXPECT_EQ(GetAudioHostState().flags.load(), 1u);
    SetPlayerPause(kPlayerPaused, false);
    EXPECT_TRUE(manager->ShouldPauseSource(true));
    module->Update();
    EXPECT_EQ(GetAudioHostState().flags.load(), 3u);
    SetPlayerPause(kPlayerRunning, false);
    module->Update();
    EXPECT_EQ(GetAudioHostState().flags.load(), 1u);
    EXPECT_FALSE(manager->ShouldPauseSource(true));

    module->SetListenerPause(true);
    EXPECT_TRUE(manager->ShouldPauseSource(false));
    module->FixedUpdate();

    FMOD::DSP* dsp = manager->GetMasterDSP();
    module->SetDSPBypass(dsp, true);
    bool bypass = false;
    dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    module->SetDSPBypass(dsp, false);

    EXPECT_TRUE(module->IsURLTypeSupported("http://host/a.WAV"));
    EXPECT_TRUE(module->IsURLTypeSupported("b.mp3"));
    EXPECT_FALSE(module->IsURLTypeSupported("c.ogg"));
    EXPECT_FALSE(module->IsURLTypeSupported("d.txt"));
    EXPECT_EQ(module->CreateAudioClipFromProducer(nullptr, 0, 0, 0), nullptr);
    EXPECT_TRUE(LoggedErrors().empty());

    RunModuleShutdownCallbacks();
    EXPECT_EQ(GetIAudio(), nullptr);
}
}

// The module adds one function to each of three lists: its creation to the start-up list, one
// that does nothing to the second list, its destruction to the shutdown list.
TEST(AudioModuleRegistration, OneFunctionInEachOfTheThreeLists)
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    // GetModuleCallbacks returns a reference to the live lists, so their contents are copied
    // before the clearing. On empty lists the counts are exactly what RegisterAudioModule added.
    const ModuleCallbacks saved = callbacks;
    callbacks.startup.Clear();
    callbacks.unused.Clear();
    callbacks.shutdown.Clear();
    callbacks.oneTimeInitialize.Clear();
    RegisterAudioModule();
    // A second copy, so that the new entries can still be compared once the live lists have their
    // old contents back.
    const ModuleCallbacks registered = callbacks;
    ASSERT_EQ(registered.unused.count, 1u);
    IAudio* const before = GetIAudio();
    registered.unused.functions[0](callbacks);
    EXPECT_EQ(GetIAudio(), before) << "the second list's function does nothing";
    callbacks = saved;
    EXPECT_EQ(registered.startup.count, 1u);
    EXPECT_EQ(registered.shutdown.count, 1u);
    EXPECT_EQ(registered.oneTimeInitialize.count, 0u);
    EXPECT_NE(registered.startup.functions[0], registered.shutdown.functions[0]);
    EXPECT_NE(registered.unused.functions[0], registered.startup.functions[0]);
    EXPECT_NE(registered.unused.functions[0], registered.shutdown.functions[0]);
}
