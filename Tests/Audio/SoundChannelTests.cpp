// Sound channels over the real sound layer: parameters buffered while a sound loads and applied
// in their fixed order, retried positions, clamps of immediate calls, stops, ends and the
// main-thread check. The layer's call journal shows what reached it.
#include "Tests/Audio/SoundTestSupport.h"

namespace
{
// The flags add up as 0x40 + 0x10 + 0x2 + 0x100. kOnce differs only in having 0x1, loop off, in
// place of 0x2.
constexpr FMOD_MODE kSampleMode = FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL | FMOD_CREATESAMPLE; // 0x152
constexpr FMOD_MODE kOnce = FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_OFF | FMOD_CREATESAMPLE;     // 0x151

class SoundChannelTest : public SoundTest
{
protected:
    // Writes a mono 1 kHz sine at 48 kHz, so the default 4,800 frames last 0.1 s, and returns a
    // handle to it. Whether the load can be held depends on FMOD_NONBLOCKING in the mode.
    SoundHandle Tone(FMOD_MODE mode, int frames = 4800)
    {
        Write("tone.wav", WaveBytes(Sine(frames, 1, 48000, 1000.0), 1, 48000));
        return GetSoundManager().GetHandle(Resource("tone.wav", 0, 0), 0, mode, 0, nullptr, false);
    }
};

TEST_F(SoundChannelTest, ParametersSetWhileTheSoundLoadsReachTheLayerInTheApplyOrder)
{
    Start();
    // Held loads keep the channel without a layer channel, so the setters below can only store
    // their values and mark them dirty.
    PlatformAudioTesting::HoldLoads(true);
    SoundHandle handle = Tone(kSampleMode | FMOD_NONBLOCKING);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_NE(channel.operator->(), nullptr);
    const FMOD_VECTOR position = {1, 2, 3};
    // Set in another order than the one they are applied in.
    EXPECT_EQ(channel->set3DPanLevel(1.5f), FMOD_OK);
    EXPECT_EQ(channel->set3DAttributes(&position, nullptr), FMOD_OK);
    EXPECT_EQ(channel->setPan(0.25f), FMOD_OK);
    EXPECT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 4096), FMOD_OK);
    EXPECT_EQ(channel->SetLoop(false), FMOD_OK);
    EXPECT_EQ(channel->setMute(true), FMOD_OK);
    // The marks of the calls above add up to 0xE122 here and 0x0203 in dirtyB. They stay set until
    // the values have been applied to a layer channel.
    EXPECT_EQ(channel->GetBuffer().dirtyA, 0x8000 | 0x2000 | 0x4000 | 0x0022 | 0x0100);
    EXPECT_EQ(channel->GetBuffer().dirtyB, 0x0003 | 0x0200);
    // Both start with values other than the expected ones, so the check proves that getDelay wrote
    // them. It answers from the buffer, as there is no layer channel to ask yet.
    unsigned hi = 1, lo = 0;
    EXPECT_EQ(channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo), FMOD_OK);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 4096u);

    // Started before the load is let go, so that the journal holds everything from playSound on.
    PlatformAudioTesting::StartJournal();
    PlatformAudioTesting::HoldLoads(false);
    ASSERT_TRUE(FramesUntil([&] { return channel->GetFMODChannel() != nullptr; }));
    const std::vector<std::string> journal = PlatformAudioTesting::TakeJournal();
    // The six values set above arrive in exactly the reverse of the order they were set in.
    // SetLoop(false) shows up as mode 0x1, and the pan level arrives as 1.5, without the clamp
    // that an immediate call applies.
    const std::vector<std::string> expected = {
        "setChannelGroup", // the layer's own, inside playSound
        "setCallback",
        "setMute 1",
        "setMode 0x1",
        "setDelay 1 0 4096",
        "setPan 0.25",
        "set3DAttributes 1 2 3 0 0 0",
        "set3DPanLevel 1.5",
        "setVolume 1",
        "setFrequency 48000",
        "setPaused 1",
        // The manager applies once more, then volume and pause.
        "setVolume 1",
        "setFrequency 48000",
        "setPaused 1",
        "setVolume 1",
        "setPaused 1",
    };
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(channel->GetBuffer().dirtyA, 0);
    EXPECT_EQ(channel->GetBuffer().dirtyB, 0);
    EXPECT_TRUE(Lines(kLogError).empty());
}

TEST_F(SoundChannelTest, ImmediateCallsClampWhatTheyTellTheLayerAndKeepTheValueAsSet)
{
    Start();
    SoundHandle handle = Tone(kSampleMode);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    // The lambdas capture nothing, so they convert to plain function pointers and each case is one
    // row of the table.
    struct Case
    {
        const char* name;
        FMOD_RESULT (*call)(SoundChannelInstance&);
        const char* journal;
    };
    // The cases run in order on one channel, so the buffer ends up with the last value of each
    // kind: pan level -0.5 from the second row, distances 5 and 2 from the fourth.
    const Case cases[] = {
        {"pan level above 1", [](SoundChannelInstance& c) { return c.set3DPanLevel(1.5f); }, "set3DPanLevel 1"},
        {"pan level below 0", [](SoundChannelInstance& c) { return c.set3DPanLevel(-0.5f); }, "set3DPanLevel 0"},
        {"negative distances", [](SoundChannelInstance& c) { return c.set3DMinMaxDistance(-1.0f, -2.0f); }, "set3DMinMaxDistance 0 0"},
        {"max below min", [](SoundChannelInstance& c) { return c.set3DMinMaxDistance(5.0f, 2.0f); }, "set3DMinMaxDistance 5 5"},
        {"spread above 360", [](SoundChannelInstance& c) { return c.set3DSpread(400.0f); }, "set3DSpread 360"},
    };
    for (const Case& c : cases)
    {
        PlatformAudioTesting::StartJournal();
        EXPECT_EQ(c.call(*channel.operator->()), FMOD_OK) << c.name;
        EXPECT_EQ(PlatformAudioTesting::TakeJournal(), std::vector<std::string>{c.journal}) << c.name;
    }
    // The layer was told 0 for this pan level and 5 for both distances, but the buffer keeps the
    // arguments as given. Nothing is left dirty, because each call went through at once.
    EXPECT_EQ(channel->GetBuffer().panLevel, -0.5f);
    EXPECT_EQ(channel->GetBuffer().minDistance, 5.0f);
    EXPECT_EQ(channel->GetBuffer().maxDistance, 2.0f);
    EXPECT_EQ(channel->GetBuffer().dirtyB, 0);
}

TEST_F(SoundChannelTest, APositionTheLayerIsNotReadyForIsRetriedEachFrameWithoutErrors)
{
    Start();
    SoundHandle handle = Tone(kSampleMode);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    // The failure applies to one call only, so it is armed again before the first frame to make
    // that retry fail as well.
    PlatformAudioTesting::FailNextCall("Channel::setPosition", FMOD_ERR_NOTREADY);
    EXPECT_EQ(channel->SetPositionPCM(100), FMOD_ERR_NOTREADY);
    // The caller gets the error, yet the position stays marked, and that mark is what makes the
    // following frames try again.
    EXPECT_EQ(channel->GetBuffer().dirtyA & 0x8200, 0x8200);
    PlatformAudioTesting::FailNextCall("Channel::setPosition", FMOD_ERR_NOTREADY);
    PlatformAudioTesting::StartJournal();
    Frame();
    EXPECT_EQ(channel->GetBuffer().dirtyA & 0x0200, 0x0200);
    Frame();
    // Only the retry in the second frame is journaled, since the failed ones never took effect.
    // The trailing 2 is FMOD_TIMEUNIT_PCM.
    EXPECT_EQ(PlatformAudioTesting::TakeJournal(), std::vector<std::string>{"setPosition 100 2"});
    EXPECT_EQ(channel->GetBuffer().dirtyA & 0x0200, 0);
    unsigned position = 0;
    EXPECT_EQ(channel->GetFMODChannel()->getPosition(&position, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(position, 100u);
    EXPECT_TRUE(Lines(kLogError).empty());
}

TEST_F(SoundChannelTest, AChannelStoppedWhileItsSoundLoadsNeverPlays)
{
    Start();
    PlatformAudioTesting::HoldLoads(true);
    SoundHandle handle = Tone(kSampleMode | FMOD_NONBLOCKING);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_NE(channel.operator->(), nullptr);
    // The instance outlives Stop while the load is pending, which is why it can still be asked on
    // the next line. It goes away once the load has finished.
    channel->Stop();
    EXPECT_TRUE(channel->IsStoppedWhilePending());
    PlatformAudioTesting::StartJournal();
    PlatformAudioTesting::HoldLoads(false);
    // Its only play was stopped: the loaded instance is disposed and destroyed.
    ASSERT_TRUE(FramesUntil([&] { return handle.operator->() == nullptr; }));
    // An empty journal means that not even playSound was called for the stopped channel.
    EXPECT_TRUE(PlatformAudioTesting::TakeJournal().empty());
    EXPECT_EQ(channel.operator->(), nullptr);
    EXPECT_EQ(GetSoundManager().GetLiveChannelCount(), 0u);
}

TEST_F(SoundChannelTest, WhenTheLayerEndsAChannelEveryCopyYieldsNull)
{
    Start();
    SoundHandle handle = Tone(kOnce, 1000);
    SoundChannel channel = handle.CreateChannel(false);
    // Copies refer to the same instance, so the end of the sound must empty this one as well as
    // the original.
    SoundChannel copy = channel;
    ASSERT_NE(channel.operator->(), nullptr);
    SoundChannel stopped = handle.CreateChannel(false);
    stopped->Stop();
    // Nothing is mixed in this frame: the stopped channel is dropped while the playing one lives
    // on.
    Frame();
    EXPECT_EQ(stopped.operator->(), nullptr);
    ASSERT_NE(channel.operator->(), nullptr);
    // 1,000 frames end inside the first mixed block.
    Frame(1);
    EXPECT_EQ(channel.operator->(), nullptr);
    EXPECT_EQ(copy.operator->(), nullptr);
    EXPECT_EQ(handle->GetChannelCount(), 0u);
    EXPECT_EQ(GetSoundManager().GetLiveChannelCount(), 0u);
}

TEST_F(SoundChannelTest, AStartDelayBeginsTheChannelAtThatMixedFrame)
{
    Start();
    // 16384 of 32768 is 0.5. A constant signal makes the first frame that is not zero the exact
    // start, which a sine beginning at zero would blur.
    Write("ones.wav", WaveBytes(std::vector<int16_t>(4096, 16384), 1, 48000));
    SoundHandle handle = GetSoundManager().GetHandle(Resource("ones.wav", 0, 0), 0, kOnce, 0, nullptr, false);
    // Created paused, so that the delay is in place before the channel can start; with the
    // opposite order it could begin at frame 0.
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    EXPECT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 1500), FMOD_OK);
    channel->SetPaused(false);
    std::vector<float> mixed;
    FMOD::DSP* head = nullptr;
    ASSERT_EQ(channel->GetFMODChannel()->getDSPHead(&head), FMOD_OK);
    // Two blocks pulled here (the output clock stands still): silence before frame 1500, the
    // samples (0.5, at equal power on both sides) from it on.
    std::vector<float> block(1024 * 2);
    // The last argument is the block's first frame on the clock, so the second pull continues at
    // 1024. Frame 1500 is then frame 476 of the second block.
    head->Pull(block.data(), 1024, 2, 0);
    mixed.insert(mixed.end(), block.begin(), block.end());
    head->Pull(block.data(), 1024, 2, 1024);
    mixed.insert(mixed.end(), block.begin(), block.end());
    // Two floats per frame, so these indices are left samples: 2998 is the last silent one and
    // 3000 the first that sounds.
    EXPECT_EQ(mixed[2 * 1499], 0.0f);
    EXPECT_EQ(mixed[2 * 1500], 0.5f * kCentre);
    EXPECT_EQ(mixed[2 * 2047], 0.5f * kCentre);
    EXPECT_EQ(mixed[2 * 1023], 0.0f);
}

TEST_F(SoundChannelTest, ACallOffTheMainThreadLogsTheCheck)
{
    Start();
    SoundHandle handle = Tone(kSampleMode);
    SoundChannel channel = handle.CreateChannel(true);
    // The check logs an error and does not stop the call. The join comes before the log is read,
    // so the line from the other thread is already there.
    std::thread other([&] { (void)channel.operator->(); });
    other.join();
    EXPECT_EQ(Lines(kLogError), std::vector<std::string>{"Function SoundChannelInstance *SoundChannel::operator->() const may only be called from main thread!"});
}
}
