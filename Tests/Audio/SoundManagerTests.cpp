// Sound handles and the sound manager over the real sound layer: sharing, load states of
// non-blocking and chained sounds, rings of per-channel instances, disposal and deferred plays.
#include "Runtime/GameCode/NativeMessages.h"
#include "Tests/Audio/SoundTestSupport.h"

namespace
{
// The mode has no FMOD_NONBLOCKING, so a handle made with it is already loaded when GetHandle
// returns. Tests that need to see a loading state add that flag themselves.
constexpr FMOD_MODE kSample = FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL | FMOD_CREATESAMPLE; // 0x152

// Each test calls Start before it asks for the sound manager, writes its files into the data
// folder, and then steps time by hand with Frame. Disposal is checked through two lists: an
// instance leaves the loaded list when it is disposed and leaves the dispose list when an update
// destroys it.
class SoundManagerTest : public SoundTest
{
protected:
    // The default 4800 frames at 48,000 Hz last 0.1 s; 48000 frames make a one-second sound.
    void WriteTone(const std::string& name, int frames = 4800) { Write(name, WaveBytes(Sine(frames, 1, 48000, 1000.0), 1, 48000)); }
};

TEST_F(SoundManagerTest, HandlesShareAnInstanceOnlyForTheSameRequestOfAShareableOne)
{
    Start();
    WriteTone("a.wav");
    WriteTone("b.wav");
    SoundManager& sounds = GetSoundManager();
    // Both first handles stay in scope through the loop, so their instances are alive to be shared
    // or passed over when each case asks again.
    SoundHandle shareable = sounds.GetHandle(Resource("a.wav", 0, 0), 0, kSample, SoundHandle::kFlagShareable, nullptr, false);
    SoundHandle unshareable = sounds.GetHandle(Resource("b.wav", 0, 0), 0, kSample, 0, nullptr, false);
    ASSERT_NE(shareable.operator->(), nullptr);
    ASSERT_NE(unshareable.operator->(), nullptr);

    struct Case
    {
        const char* name;
        const char* path;
        int index;
        FMOD_MODE mode;
        bool forceNew;
        // Null means that the request must yield an instance different from both of the first two.
        const SoundHandle* sharesWith;
    };
    // Each row after the first changes one thing about the request that shares. The last row asks
    // for b.wav exactly as it was first requested except for the flag, so only the missing flag on
    // the existing instance can prevent sharing.
    const Case cases[] = {
        {"same request", "a.wav", 0, kSample, false, &shareable},
        {"forced new", "a.wav", 0, kSample, true, nullptr},
        {"other index", "a.wav", 1, kSample, false, nullptr},
        {"other mode", "a.wav", 0, kSample | FMOD_NONBLOCKING, false, nullptr},
        {"instance without bit 0", "b.wav", 0, kSample, false, nullptr},
    };
    for (const Case& c : cases)
    {
        // The request itself is shareable in every case; what varies for b.wav is the instance
        // already there, which was created with flags 0.
        SoundHandle again = sounds.GetHandle(Resource(c.path, 0, 0), c.index, c.mode, SoundHandle::kFlagShareable, nullptr, c.forceNew);
        ASSERT_NE(again.operator->(), nullptr) << c.name;
        if (c.sharesWith != nullptr)
            EXPECT_EQ(again.operator->(), c.sharesWith->operator->()) << c.name;
        else
        {
            EXPECT_NE(again.operator->(), shareable.operator->()) << c.name;
            EXPECT_NE(again.operator->(), unshareable.operator->()) << c.name;
        }
    }
    EXPECT_TRUE(Lines(kLogError).empty());
}

TEST_F(SoundManagerTest, AFileWithoutSubSoundsIsPlayedAndHeldAsTheSoundItself)
{
    Start();
    WriteTone("a.wav");
    SoundHandle handle = GetSoundManager().GetHandle(Resource("a.wav", 0, 0), 0, kSample, 0, nullptr, false);
    ASSERT_NE(handle.operator->(), nullptr);
    EXPECT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoaded);
    // With no sub-sounds there is no separate container to keep, so GetSound is the opened file
    // itself.
    EXPECT_EQ(handle->GetContainer(), nullptr);
    ASSERT_NE(handle->GetSound(), nullptr);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_NE(channel.operator->(), nullptr);
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    bool playing = false;
    EXPECT_EQ(channel->isPlaying(&playing), FMOD_OK);
    EXPECT_TRUE(playing);
    EXPECT_EQ(handle->GetChannelCount(), 1u);

    // Released as the sound it is: the layer holds nothing once the instance is gone.
    FMOD::System* system = GetAudioManager().GetFMODSystem();
    EXPECT_EQ(PlatformAudioTesting::SoundCount(system), 1u);
    handle.Release();
    channel->Stop();
    // Both lists must be empty. Disposal empties the loaded list at once, so waiting on that list
    // alone could end before the layer's sound is released.
    ASSERT_TRUE(FramesUntil([&] { return GetSoundManager().GetDisposeListSize() == 0 && GetSoundManager().GetLoadedListSize() == 0; }));
    EXPECT_EQ(PlatformAudioTesting::SoundCount(system), 0u);
    // The test still holds this channel handle, but it reads as null once its instance is gone.
    EXPECT_EQ(channel.operator->(), nullptr);
}

TEST_F(SoundManagerTest, AChainedOggLoadsItsContainerThenTheChosenSubSound)
{
    Start();
    // Two complete Ogg files written end to end form one chained file. Their lengths differ, 4800
    // and 9600 frames, so the length read later shows which one was chosen.
    std::vector<unsigned char> chained = OggBytes(4800, 1, 48000, Scratch("one.ogg"));
    const std::vector<unsigned char> second = OggBytes(9600, 1, 48000, Scratch("two.ogg"));
    chained.insert(chained.end(), second.begin(), second.end());
    Write("chain.ogg", chained);

    // Loads are held before the request; otherwise the load could finish before the first state is
    // checked.
    PlatformAudioTesting::HoldLoads(true);
    SoundHandle handle = GetSoundManager().GetHandle(Resource("chain.ogg", 0, 0), 1, kSample | FMOD_NONBLOCKING, 0, nullptr, false);
    ASSERT_NE(handle.operator->(), nullptr);
    EXPECT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoadingContainer);
    Frame();
    EXPECT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoadingContainer);
    EXPECT_EQ(handle->GetUpdateCount(), 1);
    // A play asked for while loading waits for the sound.
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_NE(channel.operator->(), nullptr);
    EXPECT_EQ(channel->GetFMODChannel(), nullptr);

    PlatformAudioTesting::HoldLoads(false);
    // How many frames the real load takes is not fixed, so the test polls. The condition is
    // checked before each frame, so the loop stops on the first state after the container's, and
    // the sub-sound state can still be seen.
    ASSERT_TRUE(FramesUntil([&] { return handle->GetLoadState() != SoundHandle::kLoadStateLoadingContainer; }));
    EXPECT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoadingSubSound);
    Frame();
    EXPECT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoaded);

    ASSERT_NE(handle->GetContainer(), nullptr);
    int subSounds = 0;
    EXPECT_EQ(handle->GetContainer()->getNumSubSounds(&subSounds), FMOD_OK);
    EXPECT_EQ(subSounds, 2);
    unsigned frames = 0;
    EXPECT_EQ(handle->GetSound()->getLength(&frames, FMOD_TIMEUNIT_PCM), FMOD_OK);
    // Index 1 selects the second file in the chain, so 9600 is expected, not 4800.
    EXPECT_EQ(frames, 9600u);
    // This is the channel created during the container load; the updates gave it a layer channel
    // without a second CreateChannel.
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    EXPECT_FALSE(channel->IsPending());

    // The played sub-sound goes through its container, and the container with it.
    FMOD::System* system = GetAudioManager().GetFMODSystem();
    // The count is 1 although the instance holds both a container and a sub-sound.
    EXPECT_EQ(PlatformAudioTesting::SoundCount(system), 1u);
    handle.Release();
    channel->Stop();
    ASSERT_TRUE(FramesUntil([&] { return GetSoundManager().GetLoadedListSize() == 0 && GetSoundManager().GetDisposeListSize() == 0; }));
    EXPECT_EQ(PlatformAudioTesting::SoundCount(system), 0u);
}

TEST_F(SoundManagerTest, ASecondPlayOfAStreamingClipOpensARingThatUnloadsTogether)
{
    Start();
    WriteTone("music.wav", 48000);
    AudioClip* clip = NewObjectWithInstanceID<AudioClip>(kMemBaseObject);
    clip->m_Resource = Resource("music.wav", 0, 0);
    clip->m_Channels = 1;
    clip->m_Frequency = 48000;
    clip->m_Length = 1.0f;
    clip->m_LoadType = SampleClip::kStreaming;
    // Preloading is off, so the explicit LoadAudioData call below is what creates the instance.
    clip->m_PreloadAudioData = false;
    ASSERT_TRUE(clip->LoadAudioData());
    SoundHandle::Instance* first = clip->GetSoundHandle().operator->();
    ASSERT_NE(first, nullptr);
    // 0xD2 is 0x80 + 0x40 + 0x10 + 0x02: FMOD_CREATESTREAM, FMOD_SOFTWARE, FMOD_3D and
    // FMOD_LOOP_NORMAL.
    EXPECT_EQ(first->GetMode(), 0xD2u);
    EXPECT_EQ(first->GetHandleFlags(), SoundHandle::kFlagInstancePerChannel);
    SoundChannel one = clip->CreateChannel(false, 0);
    ASSERT_NE(one.operator->(), nullptr);
    // The first play uses the instance that loading created, so no ring member is added yet.
    EXPECT_EQ(clip->GetSoundHandle().operator->(), first);

    // The stream plays on one channel: the second play opens the resource again, in the ring.
    SoundChannel two = clip->CreateChannel(false, 0);
    ASSERT_NE(two.operator->(), nullptr);
    SoundHandle::Instance* second = two->GetSoundHandle().operator->();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_NE(second->GetSound(), first->GetSound());
    // With two members the ring closes on itself: each one's next is the other.
    EXPECT_EQ(first->GetRingNext(), second);
    EXPECT_EQ(second->GetRingNext(), first);
    for (SoundChannel* channel : {&one, &two})
    {
        bool playing = false;
        EXPECT_EQ((*channel)->isPlaying(&playing), FMOD_OK);
        EXPECT_TRUE(playing);
    }

    SoundManager& sounds = GetSoundManager();
    // Unloading through the clip disposes the whole ring, including the member that only the
    // second play opened. Neither channel is stopped by the test.
    EXPECT_TRUE(clip->UnloadAudioData());
    EXPECT_EQ(first->IsDisposed(), true);
    EXPECT_EQ(second->IsDisposed(), true);
    EXPECT_EQ(sounds.GetDisposeListSize(), 2u);
    ASSERT_TRUE(FramesUntil([&] { return sounds.GetDisposeListSize() == 0 && sounds.GetLiveChannelCount() == 0; }));
    EXPECT_EQ(one.operator->(), nullptr);
    EXPECT_EQ(two.operator->(), nullptr);
    EXPECT_EQ(PlatformAudioTesting::SoundCount(GetAudioManager().GetFMODSystem()), 0u);
    EXPECT_TRUE(Lines(kLogError).empty());
}

TEST_F(SoundManagerTest, TheLastHandleGoingFreesTheSoundAtTheNextUpdate)
{
    Start();
    WriteTone("a.wav");
    SoundManager& sounds = GetSoundManager();
    SoundHandle handle = sounds.GetHandle(Resource("a.wav", 0, 0), 0, kSample, SoundHandle::kFlagShareable, nullptr, false);
    SoundHandle copy = handle;
    // A raw pointer is kept because the handles no longer reach the instance after Release. It may
    // be read only until the next Frame, which destroys the instance.
    SoundHandle::Instance* instance = handle.operator->();
    ASSERT_NE(instance, nullptr);
    handle.Release();
    // One of two references is gone, so the copy still keeps the instance alive.
    EXPECT_FALSE(instance->IsDisposed());
    copy.Release();
    // Still whole until the update: its sound has not been released.
    EXPECT_TRUE(instance->IsDisposed());
    EXPECT_NE(instance->GetSound(), nullptr);
    EXPECT_EQ(sounds.GetDisposeListSize(), 1u);
    EXPECT_EQ(sounds.GetLoadedListSize(), 0u);
    Frame();
    EXPECT_EQ(sounds.GetDisposeListSize(), 0u);
    // The counters describe the latest update: it found one disposed instance, and none was still
    // loading.
    EXPECT_EQ(sounds.GetDisposeFound(), 1);
    EXPECT_EQ(sounds.GetDisposeStillLoading(), 0);
}

TEST_F(SoundManagerTest, ADisposedLoadingInstanceIsDestroyedOnlyOnceTheLayerIsDone)
{
    Start();
    WriteTone("a.wav");
    // These 300 equal bytes have no RIFF header, so this load ends in failure. A failed load must
    // let the instance go just as a successful one does.
    Write("broken.wav", std::vector<unsigned char>(300, 0x5A));
    SoundManager& sounds = GetSoundManager();
    for (const char* path : {"a.wav", "broken.wav"})
    {
        // The hold is set again on each pass because the previous pass ended by lifting it.
        PlatformAudioTesting::HoldLoads(true);
        SoundHandle handle = sounds.GetHandle(Resource(path, 0, 0), 0, kSample | FMOD_NONBLOCKING, 0, nullptr, false);
        ASSERT_NE(handle.operator->(), nullptr) << path;
        // Disposing through the instance makes the handle read as null while it is still in scope.
        handle->Dispose();
        EXPECT_EQ(handle.operator->(), nullptr) << path;
        Frame();
        Frame();
        EXPECT_EQ(sounds.GetDisposeListSize(), 1u) << path;
        // After two updates the count is 1, not 2, so it is not summed over frames.
        EXPECT_EQ(sounds.GetDisposeStillLoading(), 1) << path;
        PlatformAudioTesting::HoldLoads(false);
        EXPECT_TRUE(FramesUntil([&] { return sounds.GetDisposeListSize() == 0; })) << path;
    }
    EXPECT_TRUE(Lines(kLogError).empty());
}

TEST_F(SoundManagerTest, APlayBeyondTheVirtualVoicesIsRefusedWithTheWarning)
{
    // Two virtual voices let the third play hit the limit.
    Start(2);
    WriteTone("a.wav");
    SoundHandle handle = GetSoundManager().GetHandle(Resource("a.wav", 0, 0), 0, kSample, 0, nullptr, false);
    SoundChannel one = handle.CreateChannel(false);
    SoundChannel two = handle.CreateChannel(false);
    EXPECT_NE(one.operator->(), nullptr);
    EXPECT_NE(two.operator->(), nullptr);
    // No warning may exist yet, so the one found below belongs to the third play.
    EXPECT_TRUE(Lines(kLogScriptingWarning).empty());
    SoundChannel three = handle.CreateChannel(false);
    EXPECT_TRUE(three.IsEmpty());
    EXPECT_EQ(Lines(kLogScriptingWarning), std::vector<std::string>{"Ran out of virtual channels. Sound will not be played."});
    // The refused play is not counted on the instance.
    EXPECT_EQ(handle->GetChannelCount(), 2u);
}

// A play the layer defers (54) on a loaded sound starts at a later update.
TEST_F(SoundManagerTest, AnOverloadedPlayOfALoadedSoundStartsAtALaterUpdate)
{
    Start();
    WriteTone("a.wav");
    SoundHandle handle = GetSoundManager().GetHandle(Resource("a.wav", 0, 0), 0, kSample, 0, nullptr, false);
    // The failure is armed after the sound has loaded and applies to one call, so it hits the
    // first play and the retry in the next update succeeds.
    PlatformAudioTesting::FailNextCall("System::playSound", FMOD_ERR_NOTREADY);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_NE(channel.operator->(), nullptr);
    EXPECT_EQ(channel->GetFMODChannel(), nullptr);
    EXPECT_TRUE(channel->IsPending());
    EXPECT_EQ(Lines(kLogScriptingWarning),
              std::vector<std::string>{std::string("Streaming system overload -- deferring playback. FMOD Error: ") + FMOD_ErrorString(54)});
    Frame();
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    EXPECT_FALSE(channel->IsPending());
    EXPECT_EQ(handle->GetPendingCount(), 0u);
    EXPECT_TRUE(Lines(kLogError).empty());
}

TEST_F(SoundManagerTest, TheUserDataTagsAreTheCRCsOfTheTypeTexts)
{
    // The expected tags are written out as numbers, so a change to either one fails here instead
    // of passing unnoticed.
    EXPECT_EQ(SoundHandle::Instance::Tag(), 0x56B3ECB8u);
    EXPECT_EQ(SoundChannelInstance::Tag(), 0xB063B0DAu);
}
}

namespace
{
double s_Clock;
// EXPECT_EXIT matches its pattern against the child's stderr, so the log has to be sent there.
int ConsoleToStderr(int, const char* format, va_list args) { return vfprintf(stderr, format, args); }
// Each reading is 16 s after the one before.
double RunawayClock()
{
    // The first reading gives 16 and the second 32, so any two readings are already more than 15 s
    // apart.
    s_Clock += 16.0;
    return s_Clock;
}

TEST_F(SoundManagerTest, ALoopThatRunsPastFifteenSecondsEndsTheProcess)
{
    // This style runs the test binary afresh for the child instead of continuing from a fork,
    // which would carry over only the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process, so the runaway clock, the held loads and the log
    // callback never reach the other tests. The child must end with exit code 1 and the message.
    EXPECT_EXIT(
        {
            Start();
            WriteTone("a.wav");
            // A disposed instance whose load never ends keeps the flush waiting.
            PlatformAudioTesting::HoldLoads(true);
            SoundHandle handle = GetSoundManager().GetHandle(Resource("a.wav", 0, 0), 0, kSample | FMOD_NONBLOCKING, 0, nullptr, false);
            handle->Dispose();
            // The engine's clock runs away: 16 s pass between two readings.
            SetTimeSinceStartupSource(&RunawayClock);
            SetConsoleLogCallback(&ConsoleToStderr);
            GetSoundManager().FlushDisposedSounds();
        },
        testing::ExitedWithCode(1), "Stuck in loop at .*SoundManager.cpp line [0-9]+");
}
}
