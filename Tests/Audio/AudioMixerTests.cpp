// The mixer runtime over constants the tests write: decibels to gains, interpolation, snapshot
// transitions, solo and mute, wet levels and bypass, ducking, output routing, suspension, and
// constants whose offsets, counts or indices leave the blob.
#include <functional>

#include "Runtime/Audio/AudioEffectBridge.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Tests/Audio/MixerConstantBuilder.h"
#include "Tests/Audio/SourceTestSupport.h"

namespace
{
// Two calls with the same number give equal identifiers, so a test can look up a group by the
// number it used in the plan.
AudioMixerGUID Guid(uint32_t n) { return AudioMixerGUID{{n, 0, 0, 0x51}}; }

// A master group (volume parameter 0, pitch 1) and one snapshot {0 dB, pitch 1}.
MixerConstantPlan Simple()
{
    MixerConstantPlan plan;
    // A parent of -1 marks the root. The two numbers after it are indices into a snapshot's
    // values, so groups can share a parameter.
    plan.groups.push_back(MixerGroupPlan{-1, 0, 1, false, false, false, "Master", Guid(1)});
    plan.snapshots.push_back(MixerSnapshotPlan{{0.0f, 1.0f}});
    return plan;
}

// Gives each mixer test a started manager, which the mixers need for their groups and effects, and
// small readers for the log and the DSP graph.
class AudioMixerTest : public SourceTest
{
protected:
    void SetUp() override
    {
        SourceTest::SetUp();
        m_Manager = StartExact();
    }

    // Matches a whole message of whatever kind, not a part of one. Tests clear the log first when
    // an earlier step could have written the same text.
    bool Logged(const std::string& text)
    {
        for (const LoggedLine& line : LoggedLines())
            if (line.message == text)
                return true;
        return false;
    }

    static float Mix(FMOD::DSPConnection* connection)
    {
        // No real mix level is negative, so -1 in a failure means that the connection gave no
        // answer.
        float mix = -1.0f;
        connection->getMix(&mix);
        return mix;
    }

    static bool Bypassed(FMOD::DSP* dsp)
    {
        bool bypass = false;
        dsp->getBypass(&bypass);
        return bypass;
    }

    AudioManager* m_Manager = nullptr;
};
}

// The expected numbers are those of the fast approximation. Exact math gives 1.9952623 for 6 dB
// and the table has 1.9959165, far outside the tolerance, so replacing the formula by pow would
// fail. From -80 dB downwards the gain is exactly 0.
TEST(AudioMixerMath, DecibelsBecomeGainsByTheFastForm)
{
    const struct
    {
        float decibels, gain;
    } cases[] = {{-80.0f, 0.0f}, {-100.0f, 0.0f}, {0.0f, 1.0f}, {6.0f, 1.9959165f}, {-6.0f, 0.5010595f}};
    for (const auto& c : cases)
        EXPECT_NEAR(MixerDecibelToGain(c.decibels), c.gain, 2e-7f) << c.decibels << " dB";
    // Compared exactly: a group at 0 dB must pass its signal unchanged.
    EXPECT_EQ(MixerDecibelToGain(0.0f), 1.0f);
    // The power ratio: 0.1 in place of 0.05.
    EXPECT_NEAR(MixerDecibelToPower(-6.0f), 0.25106097f, 1e-6f);
}

// Half way from 0 to 1, type 2 squares the position, type 3 takes its root, type 4 is already at
// the end and type 5 still at the start. The unknown type 9 also stays at the start.
TEST(AudioMixerMath, InterpolationTypesAtHalfWay)
{
    const struct
    {
        uint32_t type;
        float value;
    } cases[] = {{0, 0.5f}, {1, 0.5f}, {2, 0.25f}, {3, 0.70710678f}, {4, 1.0f}, {5, 0.0f}, {9, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(MixerInterpolate(c.type, 0.0f, 1.0f, 0.5f), c.value, 1e-7f) << "type " << c.type;
    // At the very start type 4 is still the start; type 5 reaches the end only at 1.
    EXPECT_EQ(MixerInterpolate(4, 2.0f, 3.0f, 0.0f), 2.0f);
    // Start and end are 2 and 3 here, so a result that ignored them and returned the bare position
    // would be noticed.
    EXPECT_EQ(MixerInterpolate(5, 2.0f, 3.0f, 1.0f), 3.0f);
}

// Moves from 0 dB to -20 dB in two seconds. The frame times are exact binary fractions, so their
// sums carry no rounding and the values can be compared with EXPECT_EQ.
TEST_F(AudioMixerTest, ASnapshotTransitionReachesItsTargetAfterFramesSummingToItsTimeAndTimeZeroAtOnce)
{
    MixerConstantPlan plan = Simple();
    plan.snapshots.push_back(MixerSnapshotPlan{{-20.0f, 1.0f}});
    const MixerConstantBlob blob = BuildMixerConstant(plan);
    // The constant is declared before the mixer and therefore outlives it.
    AudioMixer mixer(blob.data(), blob.size, "Transitions");
    ASSERT_TRUE(mixer.EnsureRuntimeInitialized()) << mixer.GetConstantError();
    mixer.TransitionToSnapshot(1, 2.0f);
    for (float frame : {0.5f, 0.25f, 0.75f})
    {
        mixer.Update(frame);
        EXPECT_GT(mixer.GetMemory()->currentValues[0], -20.0f);
    }
    // 0.5 + 0.25 + 0.75 = 1.5 seconds, three quarters of the way: -15 dB.
    EXPECT_EQ(mixer.GetMemory()->currentValues[0], -15.0f);
    mixer.Update(0.5f);
    EXPECT_EQ(mixer.GetMemory()->currentValues[0], -20.0f);
    float volume = 0.0f;
    // The parameter is in decibels; the channel group gets the gain made from it.
    mixer.GetMemory()->groupChannelGroups[0]->getGroupVolume(&volume);
    EXPECT_NEAR(volume, MixerDecibelToGain(-20.0f), 1e-7f);
    // With a time of 0 there is no fraction to work out. The next update has to land on the
    // target, even when its own frame time is 0.
    mixer.TransitionToSnapshot(0, 0.0f);
    mixer.Update(0.0f);
    EXPECT_EQ(mixer.GetMemory()->currentValues[0], 0.0f);
}

TEST_F(AudioMixerTest, SoloOfASubgroupSilencesGroupsOutsideItsAncestryAndMuteFollowsTheTree)
{
    MixerConstantPlan plan = Simple();
    // 0 master, 1 A, 2 A1 (soloed), 3 B, 4 A2, 5 under A1.
    plan.groups.push_back(MixerGroupPlan{0, 0, 1, false, false, false, "A", Guid(2)});
    // The soloed group. Its ancestors have to stay audible because its sound passes through them,
    // and its child because it plays into it; that leaves B and the sibling A2 to be silenced.
    plan.groups.push_back(MixerGroupPlan{1, 0, 1, false, true, false, "A1", Guid(3)});
    plan.groups.push_back(MixerGroupPlan{0, 0, 1, false, false, false, "B", Guid(4)});
    plan.groups.push_back(MixerGroupPlan{1, 0, 1, false, false, false, "A2", Guid(5)});
    plan.groups.push_back(MixerGroupPlan{2, 0, 1, false, false, false, "A1a", Guid(6)});
    const MixerConstantBlob blob = BuildMixerConstant(plan);
    AudioMixer mixer(blob.data(), blob.size, "Solo");
    ASSERT_TRUE(mixer.EnsureRuntimeInitialized());
    const uint8_t silenced[] = {0, 0, 0, 1, 1, 0};
    for (uint32_t g = 0; g < 6; ++g)
        EXPECT_EQ(mixer.GetMemory()->groupSilenced[g], silenced[g]) << "group " << g;
    // Sources ask for a group by its identifier. A silenced group answers with the shared mute
    // group, an audible one with its own, and an unknown identifier with null.
    EXPECT_EQ(mixer.GetGroupChannelGroup(Guid(4)), mixer.GetMemory()->muteGroup);
    EXPECT_EQ(mixer.GetGroupChannelGroup(Guid(2)), mixer.GetMemory()->groupChannelGroups[1]);
    EXPECT_EQ(mixer.GetGroupChannelGroup(Guid(99)), nullptr);

    // Without solo, a muted group and everything below it.
    plan.groups[2].solo = false;
    plan.groups[1].mute = true;
    // The plan is read when the constant is built, so the changed flags need a new blob.
    const MixerConstantBlob muted = BuildMixerConstant(plan);
    AudioMixer mutes(muted.data(), muted.size, "Mute");
    ASSERT_TRUE(mutes.EnsureRuntimeInitialized());
    // Muting A takes A1, A2 and A1a with it, while the master and B go on.
    const uint8_t mutedGroups[] = {0, 1, 1, 0, 1, 1};
    for (uint32_t g = 0; g < 6; ++g)
        EXPECT_EQ(mutes.GetMemory()->groupSilenced[g], mutedGroups[g]) << "group " << g;
}

TEST_F(AudioMixerTest, AWetLevelOfZeroBypassesAnEffectAndASendButNeverReceiveDuckOrFader)
{
    MixerConstantPlan plan = Simple();
    // Parameter 2 is -80 dB (level 0), parameter 3 is -6 dB.
    plan.snapshots[0].values = {0.0f, 1.0f, -80.0f, -6.0f};
    plan.sideChainBuffers = 2;
    // All but the last use the level of 0. The send targets effect 1, the receive, and two
    // side-chain buffers are provided for the receive and the duck.
    plan.effects = {
        MixerEffectPlan{FMOD_DSP_TYPE_LOWPASS, 0, kMixerNoIndex, 2},
        MixerEffectPlan{kMixerEffectReceive, 0, kMixerNoIndex, 2},
        MixerEffectPlan{kMixerEffectSend, 0, 1, 2},
        MixerEffectPlan{kMixerEffectDuckVolume, 0, kMixerNoIndex, 2},
        MixerEffectPlan{kMixerEffectEmbeddedFader, 0, kMixerNoIndex, 2},
        MixerEffectPlan{FMOD_DSP_TYPE_LOWPASS, 0, kMixerNoIndex, 3},
    };
    const MixerConstantBlob blob = BuildMixerConstant(plan);
    AudioMixer mixer(blob.data(), blob.size, "Wet");
    ASSERT_TRUE(mixer.EnsureRuntimeInitialized());
    const MixerEffectRuntime* effects = mixer.GetMemory()->effects;
    // A low-pass or a send at level 0 has nothing to add and can be skipped. The receive, the duck
    // and the fader must keep running, since their work does not depend on a wet level.
    const bool bypassed[] = {true, false, true, false, false, false};
    for (int e = 0; e < 6; ++e)
    {
        ASSERT_NE(effects[e].dsp, nullptr) << "effect " << e;
        EXPECT_EQ(Bypassed(effects[e].dsp), bypassed[e]) << "effect " << e;
    }
    // Only effects of their own with a wet level have the two connections: wet at the level, dry
    // at the rest.
    EXPECT_EQ(effects[1].wet, nullptr);
    ASSERT_NE(effects[5].wet, nullptr);
    ASSERT_NE(effects[5].dry, nullptr);
    // Wet and dry add up to 1: 0.5010595 and 0.4989405.
    EXPECT_NEAR(Mix(effects[5].wet), 0.5010595f, 2e-7f);
    EXPECT_NEAR(Mix(effects[5].dry), 1.0f - 0.5010595f, 2e-7f);
    EXPECT_EQ(effects[0].sideChainBuffer, nullptr);
    EXPECT_NE(effects[1].sideChainBuffer, nullptr);
    EXPECT_NE(effects[3].sideChainBuffer, nullptr);
}

// A side-chain at 0 dB is 10 dB above the threshold. Ratio 2 lets half of that through, a
// reduction of 5 dB, and 10^(-5/20) = 0.5623413.
TEST_F(AudioMixerTest, DuckVolumeAtASteadyZeroDecibelSideChainSettlesToTheRatiosGain)
{
    MixerConstantPlan plan = Simple();
    plan.sideChainBuffers = 1;
    plan.effects = {MixerEffectPlan{kMixerEffectDuckVolume, 0}};
    const MixerConstantBlob blob = BuildMixerConstant(plan);
    AudioMixer mixer(blob.data(), blob.size, "Duck");
    ASSERT_TRUE(mixer.EnsureRuntimeInitialized());
    const MixerEffectRuntime& duck = mixer.GetMemory()->effects[0];
    ASSERT_NE(duck.dsp, nullptr);
    // Threshold -10 dB, ratio 2, knee 10 are the defaults; set them anyway.
    for (const auto& [index, value] : {std::pair{0, -10.0f}, std::pair{1, 2.0f}, std::pair{5, 10.0f}})
        ASSERT_EQ(duck.dsp->setParameter(index, value), FMOD_OK);
    // 1024 stereo frames of constant 1, so each output sample is the gain itself.
    std::vector<float> in(2048, 1.0f), out(2048, 0.0f);
    // Two seconds of stereo blocks that follow on; the side-chain holds 0 dB in each.
    for (int block = 0; block < 94; ++block)
    {
        // The effect clears the buffer after reading it, so it has to be filled again for each
        // block.
        std::fill(duck.sideChainBuffer, duck.sideChainBuffer + 2048, 1.0f);
        // Moves the shared tick on by one block, so that the effect takes this block as following
        // the last. 94 blocks are 96,256 frames, about two seconds, enough for the gain to settle.
        GetAudioHostState().dspTick.fetch_add(1024);
        // Calls the effect's own callback directly; no system update is involved, so the test
        // controls each block.
        ASSERT_EQ(duck.dsp->m_Description.read(&duck.dsp->m_State, in.data(), out.data(), 1024, 2, 2), FMOD_OK);
    }
    EXPECT_NEAR(out[2047], 0.5623413f, 1e-6f);
    EXPECT_EQ(duck.sideChainBuffer[0], 0.0f) << "read once, the buffer is cleared";
}

TEST_F(AudioMixerTest, AnOutputGroupThatIsGoneIsReportedAndTheMixerPlaysIntoTheUseVolumeGroup)
{
    const MixerConstantBlob blob = BuildMixerConstant(Simple());
    MixerConstantPlan other = Simple();
    other.groups.push_back(MixerGroupPlan{0, 0, 1, false, false, false, "Bus", Guid(7)});
    const MixerConstantBlob otherBlob = BuildMixerConstant(other);
    AudioMixer target(otherBlob.data(), otherBlob.size, "Target");
    AudioMixer mixer(blob.data(), blob.size, "Routed");
    mixer.m_OutputMixer = &target;
    // The target has groups 1 and 7 but no 8, so the lookup fails while the output mixer itself is
    // there.
    mixer.m_OutputGroup = Guid(8);
    ASSERT_TRUE(mixer.EnsureRuntimeInitialized());
    // Initialization may already have routed and logged, so the message has to come from the call
    // below.
    LoggedLines().clear();
    mixer.RouteOutput();
    EXPECT_TRUE(Logged("Invalid AudioMixerGroup output for mixer: Routed, routing directly to device output."));
    FMOD::ChannelGroup* parent = nullptr;
    mixer.GetMemory()->groupChannelGroups[0]->getParentGroup(&parent);
    EXPECT_EQ(parent, m_Manager->GetChannelGroup_FX_UseVolume());
    mixer.m_OutputGroup = Guid(7);
    mixer.RouteOutput();
    mixer.GetMemory()->groupChannelGroups[0]->getParentGroup(&parent);
    // Index 1 is the Bus group. The test never initializes the target itself, so its runtime must
    // come from the routing.
    EXPECT_EQ(parent, target.GetMemory()->groupChannelGroups[1]);
}

// An update without a sound finds the level below -60 dB and suspends. The sound used to wake it
// has a level of 1000 / 32768, about -30 dB, well above the threshold.
TEST_F(AudioMixerTest, SilenceBelowTheThresholdSuspendsTheMixerAndAPlayResumesIt)
{
    const MixerConstantBlob blob = BuildMixerConstant(Simple());
    AudioMixer mixer(blob.data(), blob.size, "Quiet");
    mixer.m_SuspendEnabled = true;
    mixer.m_SuspendThreshold = -60.0f;
    mixer.Update(0.02f);
    ASSERT_NE(mixer.GetMemory(), nullptr);
    EXPECT_TRUE(IsMixerSuspended(*mixer.GetMemory()));
    const std::vector<unsigned char> bytes = WaveBytes(std::vector<int16_t>(4800, 1000), 1, 48000);
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(bytes.size());
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(m_Manager->GetFMODSystem()->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY | FMOD_CREATESAMPLE, &info, &sound), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(m_Manager->GetFMODSystem()->playSound(sound, mixer.GetMemory()->groupChannelGroups[0], false, &channel), FMOD_OK);
    // Playing the sound does not wake the mixer by itself; the check comes after the next update.
    mixer.Update(0.02f);
    EXPECT_FALSE(IsMixerSuspended(*mixer.GetMemory()));
    EXPECT_EQ(mixer.GetMemory()->meterStates[0].suspendHold.load(), 48000) << "woken for a second of samples";
    // The channel is stopped before the sound it plays is released.
    channel->stop();
    sound->release();
}

TEST_F(AudioMixerTest, AMixerWithoutSuspensionNeverSuspendsAndShutdownReleasesItsRuntime)
{
    const MixerConstantBlob blob = BuildMixerConstant(Simple());
    AudioMixer mixer(blob.data(), blob.size, "Awake");
    mixer.Update(0.02f);
    ASSERT_NE(mixer.GetMemory(), nullptr);
    EXPECT_FALSE(IsMixerSuspended(*mixer.GetMemory()));
    // The mixer's groups and effects belong to the system being closed, so its runtime must go
    // with it. A pointer kept from GetMemory is not valid after a reset.
    m_Manager->ResetSoundSystem();
    EXPECT_EQ(mixer.GetMemory(), nullptr);
    // The next use makes it again.
    mixer.Update(0.02f);
    EXPECT_NE(mixer.GetMemory(), nullptr);
}

TEST_F(AudioMixerTest, ConstantsWhoseOffsetsCountsOrIndicesLeaveTheBlobAreRefused)
{
    // The starting plan has two groups, one effect and three parameters, so group 2, effect 1 and
    // parameter 3 are the first indices outside.
    MixerConstantPlan plan = Simple();
    plan.groups.push_back(MixerGroupPlan{0, 0, 1, false, false, false, "Child", Guid(2)});
    plan.snapshots[0].values = {0.0f, 1.0f, 0.0f};
    plan.snapshots[0].overrideTypes = {0};
    plan.snapshots[0].overrideParameters = {2};
    plan.effects = {MixerEffectPlan{FMOD_DSP_TYPE_LOWPASS, 1, kMixerNoIndex, 2, kMixerNoIndex, false, {2}}};
    plan.exposed = {2};
    {
        const MixerConstantBlob sound = BuildMixerConstant(plan);
        AudioMixer mixer(sound.data(), sound.size, "Sound");
        // The undamaged plan must pass, otherwise the refusals below would prove nothing about the
        // single change each case makes.
        EXPECT_TRUE(mixer.IsConstantValid()) << mixer.GetConstantError();
    }
    typedef std::function<void(MixerConstantPlan&)> PlanDamage;
    // Each entry changes one thing. A group may not be its own parent, because parents have to
    // come before their children. The second snapshot has one value where the first has three, and
    // two side-chain buffers are announced although no effect uses one.
    const std::pair<const char*, PlanDamage> planDamages[] = {
        {"parent out of range", [](MixerConstantPlan& s) { s.groups[1].parent = 5; }},
        {"parent after child", [](MixerConstantPlan& s) { s.groups[1].parent = 1; }},
        {"group parameter", [](MixerConstantPlan& s) { s.groups[1].volume = 3; }},
        {"effect group", [](MixerConstantPlan& s) { s.effects[0].group = 2; }},
        {"effect parameter", [](MixerConstantPlan& s) { s.effects[0].parameters = {3}; }},
        {"wet level", [](MixerConstantPlan& s) { s.effects[0].wetLevel = 3; }},
        {"send target", [](MixerConstantPlan& s) { s.effects[0].sendTarget = 1; }},
        {"dry reference", [](MixerConstantPlan& s) { s.effects[0].dryReference = 4; }},
        {"override parameter", [](MixerConstantPlan& s) { s.snapshots[0].overrideParameters = {3}; }},
        {"exposed parameter", [](MixerConstantPlan& s) { s.exposed = {7}; }},
        {"snapshot value count", [](MixerConstantPlan& s) { s.snapshots.push_back(MixerSnapshotPlan{{0.0f}}); }},
        {"side-chain count", [](MixerConstantPlan& s) { s.sideChainBuffers = 2; }},
    };
    for (const auto& [what, damage] : planDamages)
    {
        // A fresh copy for each case, so the damages do not pile up.
        MixerConstantPlan damaged = plan;
        damage(damaged);
        const MixerConstantBlob blob = BuildMixerConstant(damaged);
        AudioMixer mixer(blob.data(), blob.size, "Damaged");
        EXPECT_FALSE(mixer.IsConstantValid()) << what;
    }
    typedef std::function<void(MixerConstantBlob&)> BlobDamage;
    // These change the finished blob, reaching offsets and counts directly. The extreme offsets
    // would overflow if they were added before being compared. Offsets count from the field that
    // holds them, which is why the cut-off names subtract the field's position; eight 'x' bytes
    // then run to the end with no terminator.
    const std::pair<const char*, BlobDamage> blobDamages[] = {
        {"groups past the end", [](MixerConstantBlob& b) { b.head().groups = static_cast<int64_t>(b.size); }},
        {"groups before the start", [](MixerConstantBlob& b) { b.head().groups = -64; }},
        {"a huge offset", [](MixerConstantBlob& b) { b.head().snapshots = INT64_MAX; }},
        {"a negative huge offset", [](MixerConstantBlob& b) { b.head().effects = INT64_MIN; }},
        {"a misaligned array", [](MixerConstantBlob& b) { b.head().groups += 2; }},
        {"too many groups", [](MixerConstantBlob& b) { b.head().groupCount = 0x10000000; }},
        {"too many effects", [](MixerConstantBlob& b) { b.head().effectCount = 0xFFFFFFFF; }},
        {"no snapshot", [](MixerConstantBlob& b) { b.head().snapshotCount = 0; }},
        {"names cut off", [](MixerConstantBlob& b) { b.head().groupNames = static_cast<int64_t>(b.size) - 8 - offsetof(AudioMixerConstant, groupNames); std::memset(b.bytes() + b.size - 8, 'x', 8); }},
        {"shorter than its head", [](MixerConstantBlob& b) { b.size = 40; }},
    };
    for (const auto& [what, damage] : blobDamages)
    {
        MixerConstantBlob blob = BuildMixerConstant(plan);
        damage(blob);
        AudioMixer mixer(blob.data(), blob.size, "Damaged");
        EXPECT_FALSE(mixer.IsConstantValid()) << what;
        // Cleared so that the message can only come from the update that follows.
        LoggedLines().clear();
        mixer.Update(0.02f);
        EXPECT_TRUE(Logged("Mixer is not initialized")) << what;
        // Group 1 is in the plan, but a refused constant must not be searched, so the lookup gives
        // null.
        EXPECT_EQ(mixer.GetGroupChannelGroup(Guid(1)), nullptr);
    }
}
