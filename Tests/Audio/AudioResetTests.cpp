// The sound system's shutdown and reset over a clip stored in a data file: the order in which the
// layer's objects go, the clip heard again after the output changed, and the sound manager's
// entry in the engine's exit-play-mode callbacks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Audio/SoundTestSupport.h"
#include "Tools/ContentLib/SerializedFileWriter.h"

namespace
{
std::mutex s_ResetTapLock;
std::vector<float> s_ResetTapped;
FMOD_RESULT ResetTapRead(FMOD_DSP_STATE*, float* in, float* out, unsigned length, int inChannels, int)
{
    std::lock_guard<std::mutex> hold(s_ResetTapLock);
    s_ResetTapped.insert(s_ResetTapped.end(), in, in + length * static_cast<unsigned>(inChannels));
    memcpy(out, in, length * static_cast<unsigned>(inChannels) * sizeof(float));
    return FMOD_OK;
}

std::vector<float> Tapped()
{
    std::lock_guard<std::mutex> hold(s_ResetTapLock);
    return s_ResetTapped;
}

class AudioResetTest : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        CreatePathNamePersistentManager();
        std::lock_guard<std::mutex> hold(s_ResetTapLock);
        s_ResetTapped.clear();
    }
    void TearDown() override
    {
        DestroyPersistentManager();
        SoundTest::TearDown();
    }

    // 1024 frames of +-8192 alternating, 48,000 Hz, mono, in "clip.resource"; the clip that plays
    // them stored as object 1 of "clip.assets" and loaded from there.
    AudioClip* StoredClip(bool preload = true)
    {
        std::vector<int16_t> tone;
        for (int i = 0; i < 1024; ++i)
            tone.push_back(i % 2 == 0 ? 8192 : -8192);
        const std::vector<unsigned char> bytes = WaveBytes(tone, 1, 48000);
        Write("clip.resource", bytes);
        AudioClip* clip = NewObjectWithInstanceID<AudioClip>(kMemBaseObject);
        clip->SetName("Tone");
        clip->m_Resource = Resource("clip.resource", 0, bytes.size());
        clip->m_Channels = 1;
        clip->m_Frequency = 48000;
        clip->m_Length = 1024 / 48000.0f;
        clip->m_PreloadAudioData = preload;
        SerializedFileWriter writer;
        writer.AddObject(*clip, 1);
        EXPECT_TRUE(writer.WriteToFile((m_Root / "Data" / "clip.assets").string()));
        DestroyObjectLowLevel(clip);
        PPtr<AudioClip> stored;
        stored.SetInstanceID(GetPersistentManager().LookupInstanceIDByPath("clip.assets", 1));
        AudioClip* loaded = stored;
        EXPECT_NE(loaded, nullptr);
        if (loaded != nullptr)
        {
            EXPECT_TRUE(loaded->IsPersistent());
        }
        return loaded;
    }

    // A pass-through unit on the master group that keeps what it is given.
    static FMOD::DSP* Tap(AudioManager& manager)
    {
        FMOD_DSP_DESCRIPTION description = {};
        strcpy(description.name, "Tap");
        description.read = &ResetTapRead;
        FMOD::DSP* tap = nullptr;
        EXPECT_EQ(manager.GetFMODSystem()->createDSP(&description, &tap), FMOD_OK);
        EXPECT_EQ(manager.GetChannelGroup_FMODMaster()->addDSP(tap, nullptr), FMOD_OK);
        return tap;
    }

    // Plays the clip and runs frames until its channel is in the layer.
    static SoundChannel Play(AudioClip& clip)
    {
        SoundChannel channel = clip.CreateChannel(false, 0);
        EXPECT_NE(channel.operator->(), nullptr);
        if (channel.operator->() != nullptr)
        {
            EXPECT_TRUE(FramesUntil([&] { return channel.operator->() == nullptr || channel->GetFMODChannel() != nullptr; }));
        }
        return channel;
    }
};

TEST_F(AudioResetTest, AStoredClipIsHeardAgainAfterTheOutputRateChanges)
{
    AudioManager* manager = NewObjectWithInstanceID<AudioManager>(kMemBaseObject);
    SetManagerByIndex(kAudioManager, manager);
    manager->m_SampleRate = 24000;
    manager->OnAfterLoad(0);
    ASSERT_NE(manager->GetSoundManager(), nullptr);
    AudioClip* clip = StoredClip();
    ASSERT_NE(clip, nullptr);

    FMOD::DSP* tap = Tap(*manager);
    SoundChannel first = Play(*clip);
    ASSERT_NE(first.operator->(), nullptr);
    Frame(4);
    const std::vector<float> before = Tapped();
    // At 24,000 Hz the tone (at the clip's highest frequency) is filtered down, but it is there.
    EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](float s) { return std::fabs(s) > 0.01f; })) << "heard before the reset";

    // A new output rate: the settings differ from what is running, so the system is reset.
    tap->release();
    manager->m_SampleRate = 48000;
    manager->OnAfterLoad(0);
    ASSERT_EQ(manager->GetActiveSampleRate(), 48000);
    ASSERT_NE(manager->GetSoundManager(), nullptr);
    {
        std::lock_guard<std::mutex> hold(s_ResetTapLock);
        s_ResetTapped.clear();
    }
    Tap(*manager);
    SoundChannel second = Play(*clip);
    ASSERT_NE(second.operator->(), nullptr);
    ASSERT_NE(second->GetFMODChannel(), nullptr);
    Frame(2);
    // At 48,000 Hz the mono tone reaches both speakers unchanged but for the equal-power pan:
    // +0.25, -0.25... for 1024 frames.
    const std::vector<float> after = Tapped();
    ASSERT_GE(after.size(), 2u * 1024u);
    size_t start = 0;
    while (start < after.size() && after[start] == 0.0f)
        ++start;
    ASSERT_LE(start + 2 * 1024, after.size()) << "nothing of the clip reached the output";
    for (size_t frame = 0; frame < 1024; ++frame)
    {
        const float want = (frame % 2 == 0 ? 0.25f : -0.25f) * kCentre;
        ASSERT_EQ(after[start + 2 * frame], want) << "frame " << frame;
        ASSERT_EQ(after[start + 2 * frame + 1], want) << "frame " << frame;
    }
    EXPECT_TRUE(Lines(kLogError).empty());
}

// An on-demand clip whose data a script loaded comes back unloaded: its handle went with the
// old system and the next play loads it again.
TEST_F(AudioResetTest, AnOnDemandClipLoadsAgainAtItsNextPlayAfterAReset)
{
    AudioManager* manager = Start();
    AudioClip* clip = StoredClip(false);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->LoadAudioData());
    EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded);
    manager->ResetSoundSystem();
    EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateUnloaded);
    SoundChannel channel = Play(*clip);
    ASSERT_NE(channel.operator->(), nullptr);
    EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_TRUE(Lines(kLogError).empty());
}

TEST_F(AudioResetTest, ShutdownReleasesTheGroupsAndTheMasterEffectBeforeTheSoundsThenCloses)
{
    AudioManager* manager = Start();
    AudioClip* clip = StoredClip();
    ASSERT_NE(clip, nullptr);
    SoundChannel channel = Play(*clip);
    ASSERT_NE(channel.operator->(), nullptr);

    PlatformAudioTesting::StartLifetimeJournal();
    manager->ShutdownSoundSystem();
    EXPECT_EQ(PlatformAudioTesting::TakeJournal(), (std::vector<std::string>{
                                                       "ChannelGroup::release FX_IgnoreVol",
                                                       "ChannelGroup::release NoFX_IgnoreVol",
                                                       "ChannelGroup::release FX_UseVol",
                                                       "ChannelGroup::release NoFX_UseVol",
                                                       "DSP::release MasterDSP",
                                                       "Sound::release 1024",
                                                       "System::close",
                                                   }));
    EXPECT_EQ(manager->GetSoundManager(), nullptr);
    EXPECT_EQ(clip->GetSoundHandle().GetInstance(), nullptr);
    EXPECT_TRUE(clip->GetSoundHandle().IsEmpty());
}

// A source on a game object, its clip the stored one.
AudioSource* ResetSource(AudioClip* clip)
{
    Palvo::GameObject* go = CreateGameObject("Speaker", "Transform", nullptr);
    AudioSource* source = static_cast<AudioSource*>(AddComponentByName(*go, "AudioSource", nullptr));
    EXPECT_NE(source, nullptr);
    source->m_PlayOnAwake = false;
    source->SetAudioClip(clip);
    return source;
}

TEST_F(AudioResetTest, ASourceIsHeardAgainAfterTheOutputRateChangesWithItsGroupsMadeAnew)
{
    AudioManager* manager = Start();
    AudioClip* clip = StoredClip();
    ASSERT_NE(clip, nullptr);
    AudioSource* source = ResetSource(clip);
    AudioSource* silent = ResetSource(clip);
    source->Play(0.0);
    Frame(2);
    ASSERT_NE(source->GetDryGroup(), nullptr);

    // A new output rate: a reset. Every source has its groups again, routed as before.
    manager->m_SampleRate = 44100;
    manager->OnAfterLoad(0);
    ASSERT_EQ(manager->GetActiveSampleRate(), 44100);
    for (AudioSource* s : {source, silent})
    {
        ASSERT_NE(s->GetDryGroup(), nullptr);
        ASSERT_NE(s->GetWetGroup(), nullptr);
        FMOD::ChannelGroup* parent = nullptr;
        s->GetDryGroup()->getParentGroup(&parent);
        EXPECT_EQ(parent, s->GetWetGroup());
        s->GetWetGroup()->getParentGroup(&parent);
        EXPECT_EQ(parent, manager->GetChannelGroup_FX_UseVolume());
    }
    EXPECT_EQ(source->GetChannel().Get(), nullptr) << "the play went with the old system";
    Tap(*manager);
    source->Play(0.0);
    // The clip was read again and loads its sound: the play waits for it.
    ASSERT_TRUE(FramesUntil([&] { return source->GetChannel().Get() == nullptr || source->GetChannel()->GetFMODChannel() != nullptr; }));
    ASSERT_NE(source->GetChannel().Get(), nullptr);
    Frame(2);
    const std::vector<float> after = Tapped();
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](float s) { return s != 0.0f; })) << "heard after the reset";
    EXPECT_TRUE(Lines(kLogError).empty());
}

TEST_F(AudioResetTest, ShutdownReleasesTheSourcesGroupsBeforeTheManagers)
{
    AudioManager* manager = Start();
    AudioSource* source = ResetSource(nullptr);
    ASSERT_NE(source->GetDryGroup(), nullptr);
    PlatformAudioTesting::StartLifetimeJournal();
    manager->ShutdownSoundSystem();
    const std::vector<std::string> journal = PlatformAudioTesting::TakeJournal();
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(journal[0], "ChannelGroup::release ASrcDryGroup");
    EXPECT_EQ(journal[1], "ChannelGroup::release ASrcWetGroup");
    EXPECT_EQ(journal[2], "ChannelGroup::release FX_IgnoreVol");
    EXPECT_EQ(source->GetDryGroup(), nullptr);
    EXPECT_EQ(source->GetWetGroup(), nullptr);
}

TEST_F(AudioResetTest, TheSoundManagerIsInTheExitPlayModeCallbacksWhileItLives)
{
    const auto registered = [] {
        const CallbackArray<GlobalCallbackVoid>& array = GetGlobalCallbacks().exitPlayMode;
        return static_cast<int>(std::count(array.functions, array.functions + array.count, &SoundManager::OnExitPlayModeStatic));
    };
    EXPECT_EQ(registered(), 0);
    AudioManager* manager = Start();
    EXPECT_EQ(registered(), 1);

    // Leaving play mode unloads what a script loaded on demand.
    AudioClip* clip = StoredClip(false);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->LoadAudioData());
    EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded);
    GetGlobalCallbacks().exitPlayMode.Invoke();
    EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateUnloaded);
    EXPECT_TRUE(clip->LoadAudioData()) << "no longer marked as loaded";

    manager->ResetSoundSystem();
    EXPECT_EQ(registered(), 1) << "the new sound manager's entry only";
    manager->ShutdownSoundSystem();
    EXPECT_EQ(registered(), 0);
}
}
