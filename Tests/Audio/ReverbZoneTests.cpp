// Reverb zones over the sound layer's 3D reverbs: the presets and the zone's own values, creation
// and release, the reverb units moved below the master's input, and a source's send heard as a
// tail after its sound ends.
#include "Runtime/Audio/ReverbZone.h"
#include "Tests/Audio/SourceTestSupport.h"

namespace
{
// Each test gets a fresh manager from StartExact and reads the result of a zone's calls from the
// unit graph below the master group, not just from the zone's own pointers.
class ReverbZoneTest : public SourceTest
{
protected:
    void SetUp() override
    {
        SourceTest::SetUp();
        m_Manager = StartExact();
    }

    // The unit two levels below the master group's head, which the reverb units are moved under.
    FMOD::DSP* RerouteTarget()
    {
        // Each getInput steps one level down. The second call reads its input from target and
        // writes the answer back into target, so the walk ends two levels below head. It is walked
        // anew on each call because a reset replaces units on this path.
        FMOD::DSP* head = nullptr;
        FMOD::DSP* target = nullptr;
        m_Manager->GetChannelGroup_FMODMaster()->getDSPHead(&head);
        head->getInput(0, &target, nullptr);
        target->getInput(0, &target, nullptr);
        return target;
    }

    // Counts direct inputs alone, told apart by the unit name the layer reports, so a reverb
    // attached anywhere else in the graph is not counted.
    static int ReverbInputs(FMOD::DSP* unit)
    {
        int count = 0, inputs = 0;
        unit->getNumInputs(&inputs);
        for (int i = 0; i < inputs; ++i)
        {
            FMOD::DSP* input = nullptr;
            char name[32] = {};
            unit->getInput(i, &input, nullptr);
            input->getInfo(name, nullptr, nullptr, nullptr, nullptr);
            count += strcmp(name, "SFX Reverb") == 0 ? 1 : 0;
        }
        return count;
    }

    // Set in SetUp; the fixture does not release it.
    AudioManager* m_Manager = nullptr;
};
}

TEST_F(ReverbZoneTest, PresetsComeInTheirOrderWithLevelsInMillibels)
{
    const FMOD_REVERB_PROPERTIES& off = GetReverbPreset(0);
    // In the entries checked here Environment is the preset's index less one: 0 gives -1, 1 gives
    // 0, 11 gives 10 and 26 gives 25. Levels are hundredths of a decibel, so a Room of -1000 is
    // -10 dB.
    EXPECT_EQ(off.Environment, -1);
    EXPECT_EQ(off.Room, -10000);
    const FMOD_REVERB_PROPERTIES& generic = GetReverbPreset(1);
    EXPECT_EQ(generic.Environment, 0);
    EXPECT_EQ(generic.Room, -1000);
    EXPECT_EQ(generic.RoomHF, -100);
    EXPECT_EQ(generic.Reflections, -2602);
    EXPECT_EQ(generic.Reverb, 200);
    EXPECT_FLOAT_EQ(generic.DecayTime, 1.49f);
    const FMOD_REVERB_PROPERTIES& hangar = GetReverbPreset(11);
    EXPECT_EQ(hangar.Environment, 10);
    EXPECT_EQ(hangar.RoomHF, -1000);
    EXPECT_EQ(hangar.Reflections, -602);
    EXPECT_EQ(hangar.Reverb, 198);
    EXPECT_FLOAT_EQ(hangar.DecayTime, 10.05f);
    EXPECT_FLOAT_EQ(hangar.DecayHFRatio, 0.23f);
    EXPECT_EQ(GetReverbPreset(26).Environment, 25);
}

TEST_F(ReverbZoneTest, UserValuesEqualToAPresetStillKeepTheEnvironmentAndFlagsOfOff)
{
    ReverbZone zone;
    // 27 lies one past the last preset checked above, and makes Initialise use the zone's own
    // fields instead of a table entry.
    zone.m_ReverbPreset = 27;
    // GENERIC's values.
    zone.m_Room = -1000;
    zone.m_RoomHF = -100;
    zone.m_RoomLF = 0;
    zone.m_DecayTime = 1.49f;
    zone.m_DecayHFRatio = 0.83f;
    zone.m_Reflections = -2602;
    zone.m_ReflectionsDelay = 0.007f;
    zone.m_Reverb = 200;
    zone.m_ReverbDelay = 0.011f;
    zone.m_HFReference = 5000.0f;
    zone.m_LFReference = 250.0f;
    zone.m_Diffusion = 100.0f;
    zone.m_Density = 100.0f;
    zone.Initialise();
    ASSERT_NE(zone.GetReverb(), nullptr);
    FMOD_REVERB_PROPERTIES properties = {};
    ASSERT_EQ(zone.GetReverb()->getProperties(&properties), FMOD_OK);
    // GENERIC has Environment 0, so -1 shows that equal values are not matched back to that
    // preset.
    EXPECT_EQ(properties.Environment, -1);
    EXPECT_EQ(properties.Flags, GetReverbPreset(0).Flags);
    // Without this inequality the check before it could pass even if the flags had come from
    // GENERIC.
    EXPECT_NE(properties.Flags, GetReverbPreset(1).Flags);
    EXPECT_EQ(properties.Room, -1000);
    EXPECT_EQ(properties.Reflections, -2602);
    EXPECT_EQ(properties.Density, 100.0f);
    EXPECT_EQ(properties.EnvDiffusion, GetReverbPreset(0).EnvDiffusion);
}

TEST_F(ReverbZoneTest, ReleaseWithoutReverbDoesNothingAndInitialiseTwiceMakesOneUnderTheMastersInput)
{
    ReverbZone zone;
    // The journal starts before Release so that a layer object made or released by that call would
    // show up in it.
    PlatformAudioTesting::StartLifetimeJournal();
    zone.Release();
    EXPECT_TRUE(PlatformAudioTesting::TakeJournal().empty());
    zone.Initialise();
    FMOD::Reverb* first = zone.GetReverb();
    ASSERT_NE(first, nullptr);
    zone.Initialise();
    EXPECT_EQ(zone.GetReverb(), first);
    // The equal pointer alone would not reveal a second unit left in the graph; the count would
    // then be 2.
    EXPECT_EQ(ReverbInputs(RerouteTarget()), 1);
    bool active = false;
    first->getActive(&active);
    EXPECT_TRUE(active);
    zone.Release();
    EXPECT_EQ(zone.GetReverb(), nullptr);
    EXPECT_EQ(ReverbInputs(RerouteTarget()), 0);
}

TEST_F(ReverbZoneTest, AResetReleasesTheZonesReverbAndMakesItAgain)
{
    // The test's tap on the master group would lose what feeds it when the reset releases the
    // "MasterDSP" below it: it leaves first.
    FMOD::DSP* tap = nullptr;
    m_Manager->GetChannelGroup_FMODMaster()->getDSPHead(&tap);
    ASSERT_EQ(tap->remove(), FMOD_OK);
    ReverbZone zone;
    zone.Initialise();
    ASSERT_NE(zone.GetReverb(), nullptr);
    // The test does not call Initialise again, so the reverb found afterwards was made by the
    // reset. The count of one also shows that the old unit is not left beside it.
    m_Manager->ResetSoundSystem();
    ASSERT_NE(zone.GetReverb(), nullptr);
    EXPECT_EQ(ReverbInputs(RerouteTarget()), 1);
}

TEST_F(ReverbZoneTest, ASourceSendingIntoAHangarHasATailAfterItsSoundEndsAndWithoutASendNone)
{
    // Both passes share one mixer and one growing recording, which is why the sounds have
    // different names and each pass searches from its own start.
    for (float mix : {1.0f, 0.0f})
    {
        SCOPED_TRACE(mix);
        ReverbZone zone;
        zone.m_ReverbPreset = 11;
        zone.Initialise();
        AudioSource* source = Source(mix == 1.0f ? "loud" : "dry", Tone(4800, mix == 1.0f ? "loud.wav" : "dry.wav"));
        Listener("ears");
        // A curve with a single key has the same value at every distance, so the send does not
        // depend on where the source stands.
        SetSingleKeyCurve(source->m_ReverbZoneMixCustomCurve, mix);
        source->Play(0.0);
        Advance(0);
        // The tone lasts 0.1 s; its tail is looked for from 0.2 s to 0.5 s after the start.
        const int64_t start = static_cast<int64_t>(Mixed().size() / 2);
        // 24 blocks of 1024 frames are 24,576 frames, about 0.51 s at 48 kHz.
        for (int i = 0; i < 24; ++i)
            Advance(1024);
        const std::vector<float> mixed = Mixed();
        const int64_t onset = Onset(start);
        ASSERT_GE(onset, 0);
        // The recording is interleaved stereo, hence the doubled index. Frame 9600 after the onset
        // is 0.2 s in, 4,800 frames after the tone's last one.
        float tail = 0.0f;
        for (size_t i = static_cast<size_t>(onset + 9600) * 2; i < mixed.size(); ++i)
            tail = std::max(tail, std::fabs(mixed[i]));
        if (mix == 1.0f)
            EXPECT_GT(tail, 1e-4f);
        else
            EXPECT_EQ(tail, 0.0f);
        // The source stops and the zone goes before one more block is mixed, so the next pass
        // starts without this one's reverb.
        source->Stop(true);
        zone.Release();
        Advance(1024);
    }
}
