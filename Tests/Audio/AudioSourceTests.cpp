// Audio sources: distance attenuation, reverb sends, setters, routing, playing, stopping and
// pausing, scheduled starts against the mixed output, their stored forms and bad stored values.
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/Serialize/MemoryStreams.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Tests/Audio/SourceTestSupport.h"
#include "Tests/Misc/SettingsTestSupport.h"

namespace
{
// Plays audio sources through a real audio manager and checks the sound layer's state and the
// mixed output frame by frame. A test starts the manager, makes a source, calls Play or
// ScheduleSource and then Advance, which moves the output clock on; Position, Onset and Mixed then
// tell what was heard and when. Times are given in seconds but checked in frames, 48,000 to the
// second. The tests of stored data go another way: StoredSource and Curve write the bytes, which
// are read into a source as the current or an older version and then put through CheckConsistency.
class AudioSourceTest : public SourceTest
{
};

TEST_F(AudioSourceTest, AttenuationFollowsTheRolloffModeAndIsClamped)
{
    AudioManager* manager = Start();
    AudioSource* source = Source("s", nullptr);
    struct Case
    {
        const char* name;
        int mode;
        float minDistance, maxDistance, scale, distance, attenuation;
    };
    // The logarithmic rows fit 1 / (1 + scale * (distance - 1)) for a minimum of 1: with scale 2
    // at distance 3 that is 1 / (1 + 2 * 2) = 0.2. Linear is (maximum - distance) / (maximum -
    // minimum), so equal limits would divide by zero; that row expects full volume instead. An
    // unknown mode does not attenuate.
    const Case cases[] = {
        {"logarithmic inside the minimum", 0, 1.0f, 500.0f, 1.0f, 0.5f, 1.0f},
        {"logarithmic at 2", 0, 1.0f, 500.0f, 1.0f, 2.0f, 0.5f},
        {"logarithmic at 100", 0, 1.0f, 500.0f, 1.0f, 100.0f, 0.01f},
        {"logarithmic, scale 2, at 3", 0, 1.0f, 500.0f, 2.0f, 3.0f, 0.2f},
        {"linear with minimum = maximum", 1, 5.0f, 5.0f, 1.0f, 3.0f, 1.0f},
        {"linear halfway", 1, 0.0f, 10.0f, 1.0f, 5.0f, 0.5f},
        {"linear past the maximum", 1, 0.0f, 10.0f, 1.0f, 20.0f, 0.0f},
        // The custom curve (0, 1) to (1, 0) with slopes -1 is a line over distance / maximum.
        {"custom at a quarter", 2, 1.0f, 100.0f, 1.0f, 25.0f, 0.75f},
        {"custom past the curve", 2, 1.0f, 100.0f, 1.0f, 300.0f, 0.0f},
        {"unknown mode", 7, 1.0f, 100.0f, 1.0f, 300.0f, 1.0f},
    };
    // The keys are written straight into m_Curve, so the curve has to be told to drop what it
    // cached from the old ones. One curve serves the whole table, since just the custom rows
    // depend on it.
    source->m_RolloffCustomCurve.m_Curve.clear();
    source->m_RolloffCustomCurve.m_Curve.push_back(Keyframe(0.0f, 1.0f, -1.0f, -1.0f));
    source->m_RolloffCustomCurve.m_Curve.push_back(Keyframe(1.0f, 0.0f, -1.0f, -1.0f));
    source->m_RolloffCustomCurve.InvalidateCaches();
    for (const Case& c : cases)
    {
        source->m_RolloffMode = c.mode;
        source->m_MinDistance = c.minDistance;
        source->m_MaxDistance = c.maxDistance;
        // The scale belongs to the manager and not to the source, so it is set again for each row;
        // otherwise the 2 of one row would carry over into the next.
        manager->m_RolloffScale = c.scale;
        EXPECT_NEAR(source->ComputeDistanceAttenuation(c.distance), c.attenuation, 1e-6f) << c.name;
    }

    // A custom curve above 1 is held at 1.
    source->m_RolloffMode = AudioSource::kRolloffCustom;
    // A single key makes the curve the same everywhere, so the 100 left in m_MaxDistance by the
    // last row does not matter.
    source->m_RolloffCustomCurve.m_Curve.assign(1, Keyframe(0.0f, 2.0f));
    source->m_RolloffCustomCurve.InvalidateCaches();
    EXPECT_EQ(source->ComputeDistanceAttenuation(1.0f), 1.0f);
}

TEST_F(AudioSourceTest, TheInstalledRolloffCallbackAsksTheOwnerSourceAndGivesOneWithoutIt)
{
    AudioManager* manager = StartExact();
    AudioClip* clip = Tone(48000);
    Listener("listener");
    AudioSource* source = Source("s", clip, Vector3f(4.0f, 0.0f, 0.0f));
    source->Play(0.0);
    ASSERT_NE(LayerChannel(*source), nullptr);
    // Logarithmic, minimum 1, listener at 4: a quarter.
    EXPECT_FLOAT_EQ(source->GetDistanceAttenuation(), 0.25f);
    // The layer hands the callback a channel and a distance, nothing more. The source has to be
    // found from the channel, and its answer must agree with the attenuation the source itself
    // reports.
    EXPECT_FLOAT_EQ(AudioSource::RolloffCallback(LayerChannel(*source), 4.0f), 0.25f);

    // Two channels without a source: this one is started on the FMOD system directly, with no
    // sound channel around it, and the next is made by the clip but owned by no source. Both must
    // give 1, which leaves the volume as it is.
    FMOD::Channel* bare = nullptr;
    ASSERT_EQ(manager->GetFMODSystem()->playSound(clip->GetSoundHandle()->GetSound(), nullptr, true, &bare), FMOD_OK);
    EXPECT_EQ(AudioSource::RolloffCallback(bare, 4.0f), 1.0f);
    SoundChannel unowned = clip->CreateChannel(true, 0);
    ASSERT_NE(unowned.Get(), nullptr);
    EXPECT_EQ(AudioSource::RolloffCallback(unowned->GetFMODChannel(), 4.0f), 1.0f);
}

TEST_F(AudioSourceTest, TheReverbMixBecomesTheChannelsRoomLevel)
{
    Start();
    AudioSource* source = Source("s", Tone(4800));
    source->Play(0.0);
    ASSERT_NE(LayerChannel(*source), nullptr);
    struct Case
    {
        float mix;
        bool bypass;
        int room;
    };
    // Room is in hundredths of a decibel. Up to 1 the level is 2000 * log10(mix), so 1 gives 0 and
    // 0.01 gives -4000. A mix of 0 has no logarithm and ends at -10000, as does a bypassed source
    // whatever its curve says. Above 1 another rule holds: 1.1 gives 1000, where the logarithm
    // would give about 83.
    for (const Case& c : {Case{1.1f, false, 1000}, Case{1.0f, false, 0}, Case{0.01f, false, -4000}, Case{0.0f, false, -10000}, Case{1.0f, true, -10000}})
    {
        source->m_ReverbZoneMixCustomCurve.m_Curve.assign(1, Keyframe(0.0f, c.mix));
        source->m_ReverbZoneMixCustomCurve.InvalidateCaches();
        source->m_BypassReverbZones = c.bypass;
        // The mix reaches a channel that is already playing through this update. Without it the
        // channel would still report the level of the case before.
        source->UpdateAllChannels3D();
        FMOD_REVERB_CHANNELPROPERTIES properties = {};
        ASSERT_EQ(LayerChannel(*source)->getReverbProperties(&properties), FMOD_OK);
        EXPECT_EQ(properties.Room, c.room) << c.mix << (c.bypass ? " bypassed" : "");
    }
}

TEST_F(AudioSourceTest, SettersRefuseAndClampAsTheyMust)
{
    Start();
    AudioSource* source = Source("s", Tone(4800));
    source->Play(0.0);
    const int id = source->GetInstanceID();

    LoggedLines().clear();
    source->SetPitch(std::numeric_limits<float>::quiet_NaN());
    source->SetPitch(std::numeric_limits<float>::infinity());
    EXPECT_EQ(source->GetPitch(), 1.0f);
    ASSERT_EQ(LoggedLines().size(), 2u);
    EXPECT_EQ(LoggedLines()[0].message, "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
    EXPECT_EQ(LoggedLines()[1].message, "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
    for (const LoggedLine& line : LoggedLines())
    {
        EXPECT_EQ(line.mode, kLogScriptingWarning);
        EXPECT_EQ(line.instanceID, id);
    }

    // Negative: only for clips kept as PCM or decompressed on load. Here one plays backwards.
    LoggedLines().clear();
    source->SetPitch(-1.0f);
    EXPECT_EQ(source->GetPitch(), -1.0f);
    EXPECT_TRUE(LoggedLines().empty());
    AudioClip* compressed = Tone(4800, "compressed.wav");
    compressed->m_CompressionFormat = 1;
    compressed->m_LoadType = SampleClip::kCompressedInMemory;
    source->SetAudioClip(compressed);
    // The pitch is still -1 from the uncompressed clip. It is put back to 1 first, so that a
    // refused -1 can be told from one that was accepted.
    source->SetPitch(1.0f);
    source->SetPitch(-1.0f);
    EXPECT_EQ(source->GetPitch(), 1.0f);
    EXPECT_EQ(Lines(kLogScriptingWarning),
              std::vector<std::string>{"Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for "
                                       "AudioClips which are stored in an uncompressed format or will be decompressed at load time."});

    source->SetMinDistance(1.0f);
    // The maximum may not fall below the minimum: 0.5 against a minimum of 1 becomes 1. A negative
    // minimum becomes 0, and volumes are held between 0 and 1, all without an error.
    source->SetMaxDistance(0.5f);
    EXPECT_EQ(source->GetMaxDistance(), 1.0f);
    source->SetMinDistance(-3.0f);
    EXPECT_EQ(source->GetMinDistance(), 0.0f);
    source->SetVolume(1.5f);
    EXPECT_EQ(source->GetVolume(), 1.0f);
    source->SetVolume(-0.5f);
    EXPECT_EQ(source->GetVolume(), 0.0f);
    EXPECT_TRUE(Lines(kLogError).empty());
}

TEST_F(AudioSourceTest, RoutingFollowsTheOutputFlags)
{
    AudioManager* m = Start();
    // No clip and no play are needed here: a source has both of its groups as soon as it exists
    // under a running manager.
    AudioSource* source = Source("s", nullptr);
    ASSERT_NE(source->GetDryGroup(), nullptr);
    ASSERT_NE(source->GetWetGroup(), nullptr);
    const auto parentOf = [](FMOD::ChannelGroup* group) {
        FMOD::ChannelGroup* parent = nullptr;
        group->getParentGroup(&parent);
        return parent;
    };
    struct Case
    {
        bool bypassListenerEffects, ignoreListenerVolume;
        FMOD::ChannelGroup* target;
    };
    // The two flags are independent. Bypassing the listener's effects picks a NoFX group, and
    // ignoring its volume picks an IgnoreVolume group, so four combinations reach four different
    // targets.
    const Case cases[] = {
        {false, false, m->GetChannelGroup_FX_UseVolume()},
        {false, true, m->GetChannelGroup_FX_IgnoreVolume()},
        {true, false, m->GetChannelGroup_NoFX_UseVolume()},
        {true, true, m->GetChannelGroup_NoFX_IgnoreVolume()},
    };
    for (const Case& c : cases)
    {
        source->SetBypassListenerEffects(c.bypassListenerEffects);
        source->SetIgnoreListenerVolume(c.ignoreListenerVolume);
        // The usual chain is dry group into wet group into target. The wet group alone hangs on
        // the target, so changing a flag moves one link and the dry group follows.
        EXPECT_EQ(parentOf(source->GetDryGroup()), source->GetWetGroup());
        EXPECT_EQ(parentOf(source->GetWetGroup()), c.target) << c.bypassListenerEffects << c.ignoreListenerVolume;
        // Past the effects: the dry group goes to the target itself.
        source->SetBypassEffects(true);
        EXPECT_EQ(parentOf(source->GetDryGroup()), c.target);
        // Turned off again so that the next case starts with the dry group under the wet one,
        // which is the first thing it checks.
        source->SetBypassEffects(false);
    }
    // The names are more than labels: the reset tests look for them in the layer's journal to
    // check the order in which groups are released.
    char name[32] = {};
    source->GetDryGroup()->getName(name, sizeof(name));
    EXPECT_STREQ(name, "ASrcDryGroup");
    source->GetWetGroup()->getName(name, sizeof(name));
    EXPECT_STREQ(name, "ASrcWetGroup");
}

TEST_F(AudioSourceTest, ADisabledSourceRefusesToPlay)
{
    AudioManager* manager = Start();
    AudioSource* source = Source("s", Tone(4800));
    source->SetEnabled(false);
    LoggedLines().clear();
    source->Play(0.0);
    // The refusal leaves nothing behind: no channel on the source, no entry in the manager's
    // scheduled list, and a single warning that carries the source's own id.
    EXPECT_EQ(source->GetChannel().Get(), nullptr);
    EXPECT_EQ(manager->GetScheduledSourceCount(), 0u);
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoggedLines()[0].message, "Can not play a disabled audio source");
    EXPECT_EQ(LoggedLines()[0].mode, kLogScriptingWarning);
    EXPECT_EQ(LoggedLines()[0].instanceID, source->GetInstanceID());
}

TEST_F(AudioSourceTest, PauseKeepsThePlaceAPlayResumesItAndAPlayWhilePlayingRestarts)
{
    StartExact();
    AudioSource* source = Source("s", Tone(48000));
    source->Play(0.0);
    SoundChannelInstance* first = source->GetChannel().Get();
    ASSERT_NE(first, nullptr);
    Advance(2048);
    // Clip and output run at the same rate, so the position moves one frame for each frame of
    // output.
    EXPECT_EQ(Position(*source), 2048u);
    EXPECT_TRUE(source->IsPlaying());

    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    // These 1024 frames pass while the source is paused and must not move its position. After the
    // resume another 1024 give 2048 + 1024 = 3072, and not 4096.
    Advance(1024);
    EXPECT_EQ(Position(*source), 2048u);
    source->Play(0.0);
    EXPECT_EQ(source->GetChannel().Get(), first) << "resumed, not a new play";
    Advance(1024);
    EXPECT_EQ(Position(*source), 3072u);

    // Play means two things, depending on the state. On a paused source it resumed the same
    // channel above; on one that is playing it starts over, which the position of 0 shows.
    source->Play(0.0);
    EXPECT_NE(source->GetChannel().Get(), nullptr);
    EXPECT_EQ(Position(*source), 0u) << "a new play from the start";
    Advance(1024);
    EXPECT_EQ(Position(*source), 1024u);
    EXPECT_TRUE(Lines(kLogError).empty());
}

TEST_F(AudioSourceTest, StopWithOneShotsStopsThemAndAnEndedChannelLeavesTheLists)
{
    AudioManager* manager = StartExact();
    AudioClip* clip = Tone(48000);
    AudioSource* source = Source("s", clip);
    source->PlayOneShot(clip, 1.0f);
    source->PlayOneShot(clip, 0.5f);
    EXPECT_EQ(source->GetOneShotCount(), 2u);
    Advance(1024);
    EXPECT_TRUE(manager->IsPlayingSource(source));
    // Both at equal power, the second at half volume.
    EXPECT_EQ(Onset(), 0);
    // Both one-shots start in the same frame, so their samples add up: 0.25 at full volume plus
    // half of that is 0.25 * 1.5, times the gain of the centre pan.
    EXPECT_FLOAT_EQ(Mixed()[0], 0.25f * kCentre * 1.5f);
    source->Stop(false);
    Advance(1024);
    EXPECT_EQ(source->GetOneShotCount(), 2u) << "Stop(false) leaves the one-shots";
    source->Stop(true);
    Advance(1024);
    EXPECT_EQ(source->GetOneShotCount(), 0u);
    EXPECT_FALSE(manager->IsPlayingSource(source));
    // Two blocks of 1024 frames were mixed before Stop(true), so the search starts at frame 2048.
    // Onset gives -1 when it finds no sound from there on.
    EXPECT_EQ(Onset(2048), -1) << "silent once stopped";

    // A clip of 1024 frames ends in its first block: the source lets go of it.
    AudioSource* shortOne = Source("short", Tone(1024, "short.wav"));
    shortOne->Play(0.0);
    // Play puts the source on the manager's scheduled list at once, before a frame has run. It
    // must be off both lists once the clip has ended.
    EXPECT_TRUE(manager->IsScheduledSource(shortOne));
    Advance(1024);
    Advance(1024);
    EXPECT_EQ(shortOne->GetChannel().Get(), nullptr);
    EXPECT_FALSE(shortOne->HasScheduledStart());
    EXPECT_FALSE(manager->IsPlayingSource(shortOne));
    EXPECT_FALSE(manager->IsScheduledSource(shortOne));
}

// A play still waiting for its sound that is stopped tells its source, which lets go of it.
TEST_F(AudioSourceTest, APlayStoppedWhileItWaitsForItsSoundTellsItsSource)
{
    AudioManager* manager = Start();
    std::vector<int16_t> tone(4800, 1000);
    Write("slow.wav", WaveBytes(tone, 1, 48000));
    // Loads have to be held before OnAfterLoad below. The clip loads in the background, so with
    // its load held back Play still yields a sound channel, but one with no FMOD channel in it
    // yet, and that is the state under test.
    PlatformAudioTesting::HoldLoads(true);
    AudioClip* clip = NewObjectWithInstanceID<AudioClip>(kMemBaseObject);
    clip->m_Resource = Resource("slow.wav", 0, 0);
    clip->m_Channels = 1;
    clip->m_Frequency = 48000;
    clip->m_Length = 0.1f;
    clip->m_LoadInBackground = true;
    clip->OnAfterLoad(0);
    AudioSource* source = Source("s", clip);
    source->Play(0.0);
    SoundChannelInstance* waiting = source->GetChannel().Get();
    ASSERT_NE(waiting, nullptr);
    ASSERT_EQ(waiting->GetFMODChannel(), nullptr);
    EXPECT_TRUE(manager->IsScheduledSource(source));
    // The stop goes to the channel and not to the source. The source can learn of it only from the
    // channel, and has to drop its reference and leave the scheduled list.
    waiting->Stop();
    EXPECT_EQ(source->GetChannel().Get(), nullptr);
    EXPECT_FALSE(manager->IsScheduledSource(source));
    EXPECT_EQ(waiting->GetOwnerSource(), nullptr);
    PlatformAudioTesting::HoldLoads(false);
}

// Start times against the mixed output: the clock counts every frame, paused or not.
TEST_F(AudioSourceTest, AnAbsoluteStartSkipsTheTimeTheOutputSpentPaused)
{
    AudioManager* manager = StartExact();
    AudioSource* source = Source("s", Tone(4800));
    // Paused from clock 0 on: the pause counts from there.
    manager->SetListenerPause(true);
    Advance(48000);
    manager->SetListenerPause(false);
    EXPECT_EQ(manager->GetPausedDSPTime(), 48000u);
    source->Play(0.0);
    // A positive time is a point on the output's time line, from which paused frames are left out.
    // 2.0 is 96,000 frames, and the 48,000 frames already spent paused move the start to clock
    // 144,000. Play comes first because it makes the channel that is given this start.
    manager->ScheduleSource(source, 2.0);
    Advance(1024);
    EXPECT_TRUE(source->HasScheduledStart());
    // FMOD splits its 64-bit clock into a high and a low half. The high half starts at 1 here so
    // that a call that wrote nothing would not pass for a 0.
    unsigned hi = 1, lo = 0;
    source->GetChannel()->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 3u * 48000u);
    // Advance takes a number of frames, not a clock value, so what has already run is taken off.
    // The output ends at clock 146,048, which is 2048 frames past the expected start.
    Advance(3 * 48000 + 2048 - SourceTestTicks());
    EXPECT_EQ(Onset(), 3 * 48000);
}

TEST_F(AudioSourceTest, ADelayCountsFromTheClockOfTheNextUpdate)
{
    AudioManager* manager = StartExact();
    AudioClip* clip = Tone(4800);
    // Moves the clock off 0, so that a delay wrongly counted from the beginning of the output
    // would show.
    Advance(1024);
    for (bool scheduled : {true, false})
    {
        AudioSource* source = Source(scheduled ? "scheduled" : "played", clip);
        const int64_t clock = SourceTestTicks();
        if (scheduled)
        {
            source->Play(0.0);
            // A negative time is a delay and not a point in time: -0.5 means half a second from
            // now, the same as Play(0.5). On the first pass the clock is 1024, so the sound is due
            // at 1024 + 24,000 = 25,024.
            manager->ScheduleSource(source, -0.5);
        }
        else
            source->Play(0.5);
        // The first block runs the update that reads the clock and sets the start. The next 25,024
        // frames carry the output 2048 frames past that start.
        Advance(1024);
        Advance(24000 + 1024);
        EXPECT_EQ(Onset(clock), clock + 24000) << (scheduled ? "ScheduleSource(-0.5)" : "Play(0.5)");
        // By now 2048 of the tone's 4800 frames have been heard. The source is stopped and one
        // block run, so that the rest does not sound into the second pass, whose search begins at
        // its own clock.
        source->Stop(true);
        Advance(1024);
    }
}

TEST_F(AudioSourceTest, APauseOfTheListenerMovesADelayedStartByThePausedFrames)
{
    AudioManager* manager = StartExact();
    AudioSource* source = Source("s", Tone(4800));
    Advance(1024);
    source->Play(1.0);
    Advance(1024);  // the clock read was 1024: the start is 49,024
    manager->SetListenerPause(true);
    // 5000 is not a multiple of the 1024-frame block, so a start moved by whole blocks would miss
    // the expected frame.
    Advance(5000);
    manager->SetListenerPause(false);
    unsigned hi = 1, lo = 0;
    // Read with no frame run after the pause was lifted: the channel must already hold the later
    // start, 49,024 + 5000 = 54,024.
    source->GetChannel()->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ(lo, 49024u + 5000u);
    Advance(49024 + 5000 + 1024 - SourceTestTicks());
    EXPECT_EQ(Onset(), 49024 + 5000);
}

TEST_F(AudioSourceTest, ASpatialSourceIsPlacedAgainstTheListener)
{
    StartExact();
    Listener("listener");
    AudioSource* right = Source("right", Tone(4800), Vector3f(2.0f, 0.0f, 0.0f));
    SetSingleKeyCurve(right->m_PanLevelCustomCurve, 1.0f);
    right->Play(0.0);
    Advance(1024);
    // Full 3D, logarithmic from 1 at distance 2: half, and hard right.
    const std::vector<float> mixed = Mixed();
    // The mix is interleaved, left before right. Index 0 is the left side of the first frame; 1
    // and 3 are the right side of the first two frames, so the alternating tone gives 0.125 and
    // then -0.125. The centre pan's gain plays no part in a fully spatial sound.
    EXPECT_EQ(mixed[0], 0.0f);
    EXPECT_EQ(mixed[1], 0.25f * 0.5f);
    EXPECT_EQ(mixed[3], -0.25f * 0.5f);
}

// The curve's stored form: its keys, then the two wrap modes (clamp) and the rotation order.
void Curve(ByteFixture& f, const std::vector<Keyframe>& keys)
{
    // The number of keys comes first, so a curve without keys is a 0 followed directly by the
    // three closing numbers. Each key adds four floats, which makes a curve of two keys 4 + 32 +
    // 12 = 48 bytes.
    f.Int(static_cast<int32_t>(keys.size()));
    for (const Keyframe& k : keys)
        f.Float(k.time).Float(k.value).Float(k.inSlope).Float(k.outSlope);
    f.Int(2).Int(2).Int(4);
}

// Everything after the behaviour's part, version 4 (defaults but for the given values).
struct StoredSource
{
    int32_t clip = 0;
    // These values have to match what ResetToDefaults leaves in a source, because the test of the
    // stored form compares the two byte for byte. Other tests change just the fields they are
    // about.
    float volume = 1.0f, pitch = 1.0f, minDistance = 1.0f, maxDistance = 500.0f;
    std::vector<Keyframe> rolloff = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
    std::vector<Keyframe> panLevel = {Keyframe(0.0f, 0.0f)};
    std::vector<Keyframe> spread = {Keyframe(0.0f, 0.0f)};
    std::vector<Keyframe> reverb = {Keyframe(0.0f, 1.0f)};

    // The order of the calls is the format itself, since the bytes carry no names. Each run of
    // bools is followed by padding so that the next number starts aligned. The part before it, the
    // enabled flag and possibly a game object, is left to the caller because the tests differ
    // there.
    void Write(ByteFixture& f) const
    {
        f.Ref(0).Ref(clip).Bool(true).Align();                      // output group, clip, play on awake
        f.Float(volume).Float(pitch).Bool(false).Bool(false).Bool(false).Align();  // loop, mute, spatialize
        f.Int(128).Float(1.0f).Float(minDistance).Float(maxDistance).Float(0.0f).Int(0);  // priority .. rolloff mode
        f.Bool(false).Bool(false).Bool(false).Align();               // the three bypasses
        Curve(f, rolloff);
        Curve(f, panLevel);
        Curve(f, spread);
        Curve(f, reverb);
    }
};

TEST_F(AudioSourceTest, TheStoredFormIsTheTypedBytes)
{
    AudioSource* source = NewObjectWithInstanceID<AudioSource>(kMemBaseObject);
    source->ResetToDefaults();
    ByteFixture f;
    f.Ref(0).Bool(true).Align();  // game object, enabled
    StoredSource().Write(f);
    EXPECT_EQ(WriteObject(*source), f.bytes);

    const TypeTree tree = TreeOf(*source);
    EXPECT_EQ(tree[0].type, "AudioSource");
    EXPECT_EQ(tree[0].version, 4);
    EXPECT_EQ(tree[FindNode(tree, "OutputAudioMixerGroup")].type, "PPtr<AudioMixerGroup>");
    EXPECT_EQ(tree[FindNode(tree, "m_audioClip")].type, "PPtr<AudioClip>");
    EXPECT_NE(tree[FindNode(tree, "m_PlayOnAwake")].metaFlags & 0x800u, 0u);
    EXPECT_EQ(tree[FindNode(tree, "reverbZoneMixCustomCurve")].type, "AnimationCurve");

    AudioSource* back = NewObjectWithInstanceID<AudioSource>(kMemBaseObject);
    // The expected bytes are read back as the current version, so both keys of the rolloff curve
    // come through and the source must not count as upgraded.
    ReadObjectStreamed(*back, f.bytes);
    EXPECT_EQ(back->m_MaxDistance, 500.0f);
    EXPECT_EQ(back->m_RolloffCustomCurve.GetKeyCount(), 2);
    EXPECT_FALSE(back->IsUpgraded());
}

TEST_F(AudioSourceTest, OlderVersionsAreReadAndUpgraded)
{
    AudioClip* clip = NewObjectWithInstanceID<AudioClip>(kMemBaseObject);
    AudioSource* model = NewObjectWithInstanceID<AudioSource>(kMemBaseObject);
    // The tree describes today's fields. Changing the version number on its root is enough to have
    // the same bytes taken for an older or a current source.
    TypeTree tree = TreeOf(*model);

    // Version 2: curves over distance, here with a maximum of 100.
    tree[0].version = 2;
    ByteFixture two;
    two.Ref(0).Bool(true).Align();
    StoredSource stored;
    stored.clip = clip->GetInstanceID();
    stored.maxDistance = 100.0f;
    // Version 2 keeps key times in units of distance. With a maximum of 100 the key at 50 moves to
    // 50 / 100 = 0.5, and its slope grows by the same factor, from -0.01 to -1, so the curve keeps
    // its shape. The spread key at 100 moves to 1.
    stored.rolloff = {Keyframe(0.0f, 1.0f, 0.0f, -0.01f), Keyframe(50.0f, 0.5f, -0.01f, 0.0f)};
    stored.panLevel = {Keyframe(0.0f, 1.0f)};
    stored.spread = {Keyframe(0.0f, 0.0f), Keyframe(100.0f, 1.0f)};
    stored.Write(two);
    AudioSource* fromTwo = NewObjectWithInstanceID<AudioSource>(kMemBaseObject);
    ReadObjectAgainstTree(*fromTwo, tree, two.bytes);
    EXPECT_TRUE(fromTwo->IsUpgraded());
    ASSERT_EQ(fromTwo->m_RolloffCustomCurve.GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(fromTwo->m_RolloffCustomCurve.GetKey(1).time, 0.5f);
    EXPECT_FLOAT_EQ(fromTwo->m_RolloffCustomCurve.GetKey(1).inSlope, -1.0f);
    EXPECT_FLOAT_EQ(fromTwo->m_SpreadCustomCurve.GetKey(1).time, 1.0f);
    // The clip is no legacy 3D clip: an upgraded single-key spatial blend becomes 2D, and the
    // reverb mix's first key 0.
    fromTwo->CheckConsistency();
    EXPECT_EQ(fromTwo->m_PanLevelCustomCurve.GetKey(0).value, 0.0f);
    EXPECT_EQ(fromTwo->m_ReverbZoneMixCustomCurve.GetKey(0).value, 0.0f);
    // Version 4 keeps both.
    tree[0].version = 4;
    AudioSource* fromFour = NewObjectWithInstanceID<AudioSource>(kMemBaseObject);
    // The very bytes used for version 2. Read as version 4 they are taken as they stand: the key
    // stays at 50 and the spatial blend at 1, so the changes above come from the version and not
    // from the values.
    ReadObjectAgainstTree(*fromFour, tree, two.bytes);
    fromFour->CheckConsistency();
    EXPECT_FALSE(fromFour->IsUpgraded());
    EXPECT_EQ(fromFour->m_PanLevelCustomCurve.GetKey(0).value, 1.0f);
    EXPECT_EQ(fromFour->m_RolloffCustomCurve.GetKey(1).time, 50.0f);

    // Version 1: volume 1, rolloff factor 1, volumes 0 to 1 make the curve 1 / x from 0.1 on,
    // in keys at 0, 0.1, 0.2, 0.4 ... 409.6 and 500.
    TypeTree one;
    // Adds one node to the version 1 tree. Nodes are listed parent before children, with the level
    // giving the depth, so the two parts of the clip reference sit one level below it.
    const auto node = [&](int level, const char* type, const char* name, int size, uint32_t flags = 0) {
        TypeTreeNode n;
        n.level = static_cast<uint8_t>(level);
        n.type = type;
        n.name = name;
        n.byteSize = size;
        n.metaFlags = flags;
        one.AddNode(n);
    };
    node(0, "AudioSource", "Base", -1);
    node(1, "PPtr<AudioClip>", "m_audioClip", 12);
    node(2, "int", "m_FileID", 4);
    node(2, "SInt64", "m_PathID", 8);
    node(1, "bool", "m_PlayOnAwake", 1, kMetaFlagAlignBytes);
    for (const char* name : {"m_Volume", "m_Pitch", "m_MinVolume", "m_MaxVolume", "m_RolloffFactor"})
        node(1, "float", name, 4);
    node(1, "bool", "Loop", 1, kMetaFlagAlignBytes);
    ByteFixture v1;
    // The values must follow the order of the nodes above: clip, play on awake, volume, pitch,
    // minimum volume, maximum volume, rolloff factor, loop. There is no game object or enabled
    // flag in this tree, so none is written.
    v1.Ref(clip->GetInstanceID()).Bool(false).Align().Float(1.0f).Float(1.0f).Float(0.0f).Float(1.0f).Float(1.0f).Bool(true).Align();
    AudioSource* fromOne = NewObjectWithInstanceID<AudioSource>(kMemBaseObject);
    ReadObjectAgainstTree(*fromOne, one, v1.bytes);
    EXPECT_TRUE(fromOne->IsUpgraded());
    EXPECT_TRUE(fromOne->m_Loop);
    EXPECT_FALSE(fromOne->m_PlayOnAwake);
    EXPECT_EQ(fromOne->m_RolloffMode, AudioSource::kRolloffCustom);
    const AnimationCurve& legacy = fromOne->m_RolloffCustomCurve;
    // One key at 0, thirteen that double from 0.1 to 409.6, and one at 500 make 15. Key 5 is the
    // fifth of the doubling ones, 0.1 * 16 = 1.6, with the value 1 / 1.6 = 0.625. At 0, where 1 /
    // x has no value, the curve is held at the maximum volume of 1.
    ASSERT_EQ(legacy.GetKeyCount(), 15);
    EXPECT_EQ(legacy.GetKey(0).value, 1.0f);
    EXPECT_FLOAT_EQ(legacy.GetKey(5).time, 1.6f);
    EXPECT_FLOAT_EQ(legacy.GetKey(5).value, 0.625f);
    EXPECT_FLOAT_EQ(legacy.GetKey(14).time, 500.0f);
    EXPECT_FLOAT_EQ(legacy.GetKey(14).value, 0.002f);
    EXPECT_EQ(legacy.GetKey(14).inSlope, 0.0f);
    // (c(1.6) - c(1.44)) / 0.16 with c = 1 / x.
    EXPECT_NEAR(legacy.GetKey(5).inSlope, (0.625 - 1.0 / 1.44) / 0.16, 1e-4);
    EXPECT_EQ(fromOne->GetAudioClip(), clip);
}

// Stored values out of range, a curve of a NaN key and one without keys: what the check leaves
// plays without a NaN reaching the layer.
TEST_F(AudioSourceTest, BadStoredValuesEndInRangeAndNoNaNReachesTheLayer)
{
    StartExact();
    Listener("listener");
    AudioClip* clip = Tone(4800);
    AudioSource* source = Source("s", clip, Vector3f(3.0f, 0.0f, 0.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ByteFixture f;
    // The stream starts at the enabled flag, without a game object reference, which goes with the
    // kTransferNoGameObjectLinks given to the reader. With a reference in front, every later field
    // would be read from the wrong place.
    f.Bool(true).Align();
    StoredSource stored;
    stored.clip = clip->GetInstanceID();
    stored.volume = 3.0f;
    stored.pitch = nan;
    stored.minDistance = 5.0f;
    stored.maxDistance = 2.0f;
    stored.rolloff = {Keyframe(nan, 1.0f)};
    stored.panLevel = {};
    stored.spread = {Keyframe(0.0f, nan), Keyframe(1.0f, 1.0f, nan, nan)};
    stored.Write(f);
    MemoryCacheReader bytes(f.bytes.data(), f.bytes.size(), 16);
    StreamedReadTransfer reader(kTransferNoGameObjectLinks, kMemBaseObject);
    reader.GetCache().InitRead(bytes, 0, f.bytes.size());
    source->TransferStreamedRead(reader);
    // Bad values must not upset the reading itself: all the bytes are used up, and the repair is
    // left to CheckConsistency.
    EXPECT_EQ(reader.GetCache().GetPosition(), f.bytes.size());
    source->CheckConsistency();
    EXPECT_EQ(source->m_Volume, 1.0f);
    EXPECT_EQ(source->m_Pitch, 1.0f);
    // A maximum of 2 below the minimum of 5 is raised to just above the minimum. The added
    // millionth is small but survives in a float of this size, so the two limits stay different.
    EXPECT_EQ(source->m_MaxDistance, 5.0f + 0.000001f);
    // The repair depends on the curve. The rolloff, whose one key had a NaN time, comes out with
    // two keys; the spatial blend, which had none, gets a single key of 0; the spread goes from
    // two keys to one, with a plain slope of 0.
    EXPECT_EQ(source->m_RolloffCustomCurve.GetKeyCount(), 2);
    ASSERT_EQ(source->m_PanLevelCustomCurve.GetKeyCount(), 1);
    EXPECT_EQ(source->m_PanLevelCustomCurve.GetKey(0).value, 0.0f);
    ASSERT_EQ(source->m_SpreadCustomCurve.GetKeyCount(), 1);
    EXPECT_EQ(source->m_SpreadCustomCurve.GetKey(0).inSlope, 0.0f);

    // The stored rolloff mode is 0, which would leave the repaired curve out of the calculation.
    // Custom mode makes its values count in what is sent to the layer.
    source->m_RolloffMode = AudioSource::kRolloffCustom;
    // The journal starts before OnAfterLoad, so that the calls made while the source takes up its
    // new values are searched for a NaN as well as those of the play.
    PlatformAudioTesting::StartJournal();
    source->OnAfterLoad(kDefaultAwakeFromLoad);
    source->Play(0.0);
    Advance(1024);
    const std::vector<std::string> journal = PlatformAudioTesting::TakeJournal();
    // An empty journal would pass the loop below without checking anything.
    EXPECT_FALSE(journal.empty());
    for (const std::string& line : journal)
        EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    for (float sample : Mixed())
        ASSERT_TRUE(std::isfinite(sample));
    EXPECT_TRUE(Lines(kLogError).empty());
}

TEST_F(AudioSourceTest, SpatializeWithoutAPluginSaysSo)
{
    Start();
    AudioSource* source = Source("s", Tone(4800));
    LoggedLines().clear();
    source->SetSpatialize(true);
    // The whole list of warnings is compared, so turning the option on must give this one message
    // and no second warning beside it.
    EXPECT_EQ(Lines(kLogScriptingWarning),
              std::vector<std::string>{"Failed to initialize spatializer. No plugin has been selected. Please check that the project audio settings "
                                       "and the plugin importer settings have been set up correctly."});
}
}
