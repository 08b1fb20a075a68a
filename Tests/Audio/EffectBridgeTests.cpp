// The native effect bridge over a test plug-in: definitions made into units that forward to the
// plug-in, its results mapped, side-chain buffers cleared around a process, the registry kept in
// step with what the plug-in publishes, damaged definitions cut or refused, and a spatializer on an
// audio source.
#include <dlfcn.h>

#include "Runtime/Audio/AudioEffectBridge.h"
#include "Runtime/Graphics/NativePlugins.h"
#include "Tests/Audio/SourceTestSupport.h"

namespace
{
// Each test picks effects by passing a bit mask to m_Publish, and Entry then brings the registry
// in step and finds the definition by name. The three pointers reach into the loaded library, so
// they are valid only while it stays open.
class EffectBridgeTest : public SourceTest
{
protected:
    void SetUp() override
    {
        SourceTest::SetUp();
        m_Library = dlopen(PALVO_TEST_AUDIO_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        // A fatal failure here skips the test body but not TearDown, which is why TearDown checks
        // its pointers for null.
        ASSERT_NE(m_Library, nullptr) << dlerror();
        m_Publish = reinterpret_cast<void (*)(int)>(dlsym(m_Library, "TestAudioPluginPublish"));
        m_SideChainSeen = static_cast<float*>(dlsym(m_Library, "TestAudioPluginSideChainSeen"));
        m_LastIndex = static_cast<int32_t*>(dlsym(m_Library, "TestAudioPluginLastIndex"));
        ASSERT_TRUE(m_Publish != nullptr && m_SideChainSeen != nullptr && m_LastIndex != nullptr);
        *m_LastIndex = -1;
        // The library can carry its state from one test to the next, so each test starts with
        // nothing published.
        m_Publish(0);
        // The plug-in list lives as long as the process: the library joins it once.
        bool registered = false;
        // dlopen gives back the same handle for a library that is still loaded, so comparing
        // handles finds an earlier registration.
        for (uint32_t i = 0; i < GetNativePluginCount(); ++i)
            registered = registered || GetNativePlugin(i)->handle == m_Library;
        if (!registered)
        {
            NativePluginEntryPoints entries = {};
            entries.queryAudioEffects = reinterpret_cast<PluginQueryAudioEffectsFunc>(dlsym(m_Library, "PalvoPluginQueryAudioEffects"));
            RegisterNativePlugin(m_Library, entries);
        }
        m_Manager = StartExact();
    }
    void TearDown() override
    {
        if (m_Publish != nullptr)
            m_Publish(0);
        SourceTest::TearDown();
        // Closed after the base teardown, so the plug-in's code is still mapped if that teardown
        // calls into it.
        if (m_Library != nullptr)
            dlclose(m_Library);
    }

    // Looking up a name also updates the registry, so tests call this to make a change of mask
    // take effect. The result is null when the name is not listed; a caller that dereferences it
    // directly must have published that effect first.
    EffectDefinition* Entry(const char* name)
    {
        int32_t count = 0;
        EffectDefinition** entries = UpdateEffectDefinitions(&count);
        for (int32_t i = 0; i < count; ++i)
        {
            if (strcmp(entries[i]->Name(), name) == 0)
                return entries[i];
        }
        return nullptr;
    }

    // Calls the unit's read callback directly, without a mixer. The buffers hold 16 floats for two
    // channels, so length may be at most 8 frames.
    static FMOD_RESULT Process(FMOD::DSP* dsp, unsigned length)
    {
        float in[16] = {}, out[16] = {};
        return dsp->m_Description.read(&dsp->m_State, in, out, length, 2, 2);
    }

    void* m_Library = nullptr;
    // The argument is a set of bits: 1 gives Test Spatializer, 2 Test Plain, 4 Test Failing, 8
    // Test SideChain and 16 the damaged definitions, while 0 withdraws them.
    void (*m_Publish)(int) = nullptr;
    float* m_SideChainSeen = nullptr;
    // Set to -1 before each test so that an index left by an earlier one cannot satisfy a check.
    int32_t* m_LastIndex = nullptr;
    AudioManager* m_Manager = nullptr;
};
}

TEST_F(EffectBridgeTest, ADefinitionWithoutCreateYieldsAUnitWhoseParametersAreCheckedAgainstTheCount)
{
    m_Publish(2);
    EffectDefinition* plain = Entry("Test Plain");
    ASSERT_NE(plain, nullptr);
    AudioHostState host;
    FMOD::DSP* dsp = CreateEffectDSP(m_Manager->GetFMODSystem(), *plain, &host, nullptr);
    ASSERT_NE(dsp, nullptr);
    EffectInstanceState* state = EffectStateOf(dsp);
    ASSERT_NE(state, nullptr);
    // Written as a number rather than a sizeof, so a change in the struct's size shows up here.
    EXPECT_EQ(state->structSize, 80u);
    EXPECT_EQ(state->hostVersion, 0x010300u);
    EXPECT_EQ(state->hostState, &host);
    EXPECT_EQ(dsp->setParameter(1, 0.5f), FMOD_OK);
    EXPECT_EQ(*m_LastIndex, 1);
    // With two parameters the valid indices are 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(dsp->setParameter(2, 0.5f), FMOD_ERR_INVALID_PARAM);
    // Going straight to the callback skips setParameter, so the bridge's own check has to refuse
    // index 7. The last index staying at 1 shows that neither bad call reached the plug-in.
    EXPECT_EQ(dsp->m_Description.setparameter(&dsp->m_State, 7, 0.5f), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(*m_LastIndex, 1);
    EXPECT_STREQ(dsp->m_Description.paramdesc[0].name, "Gain");
    EXPECT_STREQ(dsp->m_Description.paramdesc[0].label, "dB");
    EXPECT_STREQ(dsp->m_Description.paramdesc[1].description, "The mix");
    EXPECT_EQ(dsp->m_Description.paramdesc[0].min, -80.0f);
    EXPECT_EQ(dsp->release(), FMOD_OK);
}

TEST_F(EffectBridgeTest, AProcessResultOfThreeBecomesUnsupportedForThatBlock)
{
    m_Publish(4 | 2);
    AudioHostState host;
    FMOD::DSP* failing = CreateEffectDSP(m_Manager->GetFMODSystem(), *Entry("Test Failing"), &host, nullptr);
    FMOD::DSP* plain = CreateEffectDSP(m_Manager->GetFMODSystem(), *Entry("Test Plain"), &host, nullptr);
    ASSERT_TRUE(failing != nullptr && plain != nullptr);
    EXPECT_EQ(Process(failing, 4), FMOD_ERR_UNSUPPORTED);
    // The plain unit runs after the failing one to show that an error belongs to its own unit and
    // does not spread.
    EXPECT_EQ(Process(plain, 4), FMOD_OK);
    failing->release();
    plain->release();
}

TEST_F(EffectBridgeTest, ASideChainIsClearedAfterAProcessThatFollowsOnAndBeforeOneAfterAGap)
{
    m_Publish(8);
    AudioHostState host;
    // Four frames of two channels make 8 floats, so element 7 is the last sample and shows that
    // clearing reaches the end.
    float sideChain[8];
    FMOD::DSP* dsp = CreateEffectDSP(m_Manager->GetFMODSystem(), *Entry("Test SideChain"), &host, nullptr, sideChain);
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(EffectStateOf(dsp)->flags & 8u, 8u);
    struct Step
    {
        uint64_t tick;
        float seen;  // what the process finds in the buffer
    };
    // The first block follows nothing (tick 1000, previous 0); the second follows on 4 ticks later;
    // the third comes after a gap.
    const Step steps[] = {{1000, 0.0f}, {1004, 0.5f}, {1100, 0.0f}};
    // A block follows on when its tick is the previous tick plus its length: 1000 + 4 = 1004 does,
    // but 1004 + 4 = 1008 is not 1100. The steps therefore depend on their order.
    for (const Step& step : steps)
    {
        // Refilled each time because the previous step left the buffer clear; 0.5 is what a
        // process sees if nothing cleared it beforehand.
        std::fill(std::begin(sideChain), std::end(sideChain), 0.5f);
        host.dspTick.store(step.tick);
        EXPECT_EQ(Process(dsp, 4), FMOD_OK);
        EXPECT_EQ(*m_SideChainSeen, step.seen) << "tick " << step.tick;
        // Cleared before or after, the buffer is clear once the block is done.
        EXPECT_EQ(sideChain[7], 0.0f) << "tick " << step.tick;
        EXPECT_EQ(EffectStateOf(dsp)->previousDSPTick, step.tick);
    }
    dsp->release();
}

TEST_F(EffectBridgeTest, ADefinitionNoLongerPublishedLosesItsEntryAndItsUnitsButARegisteredTypeStays)
{
    m_Publish(1 | 2);
    EffectDefinition* plain = Entry("Test Plain");
    ASSERT_NE(plain, nullptr);
    AudioHostState host;
    ASSERT_NE(CreateEffectDSP(m_Manager->GetFMODSystem(), *plain, &host, nullptr), nullptr);
    // The test keeps no pointer to either unit, since dropping the definition releases both.
    // Releasing them here as well would be a second release.
    ASSERT_NE(CreateEffectDSP(m_Manager->GetFMODSystem(), *plain, &host, nullptr), nullptr);
    // A non-zero type is what keeps this entry in the registry after the plug-in stops publishing
    // it.
    Entry("Test Spatializer")->registeredType = FMOD_DSP_TYPE_LOWPASS;
    // Started after the units are made and before the mask changes, so the journal holds just the
    // releases caused by the withdrawal. After the next lookup, plain must not be used.
    PlatformAudioTesting::StartLifetimeJournal();
    m_Publish(0);
    EXPECT_EQ(Entry("Test Plain"), nullptr);
    EffectDefinition* kept = Entry("Test Spatializer");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(PlatformAudioTesting::TakeJournal(), (std::vector<std::string>{"DSP::release Test Plain", "DSP::release Test Plain"}));
    // Units of a registered type are the layer's own.
    FMOD::DSP* lowPass = CreateEffectDSP(m_Manager->GetFMODSystem(), *kept, &host, nullptr);
    ASSERT_NE(lowPass, nullptr);
    // A unit made from a registered type carries no bridge state, so callers of EffectStateOf must
    // allow for null.
    EXPECT_EQ(EffectStateOf(lowPass), nullptr);
    lowPass->release();
    // With the type back at 0 nothing holds the entry, and the next lookup drops it. This also
    // keeps it from lingering into later tests; kept must not be used after that.
    kept->registeredType = 0;
    EXPECT_EQ(Entry("Test Spatializer"), nullptr);
}

TEST_F(EffectBridgeTest, DamagedDefinitionsAreCutToTheirFieldsOrRefused)
{
    m_Publish(16);
    int32_t count = 0;
    EffectDefinition** entries = UpdateEffectDefinitions(&count);
    ASSERT_EQ(count, 2) << "the one with 5,000,000 parameters is refused";
    EXPECT_EQ(std::string(entries[0]->Name()), std::string(31, 'N'));
    EXPECT_EQ(std::string(entries[0]->Definition().name), std::string(31, 'N'));
    const PluginEffectParameter& parameter = entries[1]->Definition().parameters[0];
    EXPECT_EQ(std::string(parameter.name), std::string(15, 'P'));
    EXPECT_EQ(std::string(parameter.unit), std::string(15, 'U'));
    // The description comes out as an empty string rather than null, so readers can use it without
    // a check.
    EXPECT_STREQ(parameter.description, "");
    // Built with an explicit length, so the comparison does not rely on a terminator; the next
    // check looks for that at index 15, the last place in a 16-character field.
    EXPECT_EQ(std::string(entries[1]->descriptor->description.paramdesc[0].name, 15), std::string(15, 'P'));
    EXPECT_EQ(entries[1]->descriptor->description.paramdesc[0].name[15], '\0');
}

TEST_F(EffectBridgeTest, ASpatializingSourceSharesItsPlacementAndTakesThePluginsAttenuation)
{
    m_Publish(1);
    m_Manager->m_SpatializerPlugin = "Test Spatializer";
    AudioSource* source = Source("placed", Tone(48000), Vector3f(3.0f, 0.0f, 0.0f));
    Listener("ears");
    // The three settings differ from one another, so a value delivered to the wrong field would be
    // noticed.
    SetSingleKeyCurve(source->m_PanLevelCustomCurve, 0.75f);
    SetSingleKeyCurve(source->m_SpreadCustomCurve, 0.25f);
    source->m_Pan2D = -0.5f;
    source->Play(0.0);
    source->SetSpatialize(true);
    Advance(1024);
    FMOD::Channel* channel = LayerChannel(*source);
    ASSERT_NE(channel, nullptr);
    // None of the expected results is -1, so a getter that writes nothing is caught.
    float panLevel = -1.0f, spread = -1.0f, pan = -1.0f;
    channel->get3DPanLevel(&panLevel);
    channel->get3DSpread(&spread);
    channel->getPan(&pan);
    // The channel's own placement is neutral while the plug-in does the work; the source's
    // settings go to the spatializer data instead, so they are not applied twice.
    EXPECT_EQ(panLevel, 0.0f);
    EXPECT_EQ(spread, 180.0f);
    EXPECT_EQ(pan, 0.0f);
    EffectInstanceState* state = nullptr;
    // A definition's units form a ring that starts and ends at its instances node. If that node's
    // next is itself there are no units; otherwise the next one is the newest or only state to
    // inspect.
    for (EffectDefinition* entry : m_Manager->GetEffectDefinitionArray())
        if (strcmp(entry->Name(), "Test Spatializer") == 0 && entry->instances->ringNext != entry->instances)
            state = entry->instances->ringNext;
    ASSERT_NE(state, nullptr);
    const SpatializerData& data = *static_cast<SpatializerData*>(state->spatializerData);
    EXPECT_EQ(data.spatialBlend, 0.75f);
    // The curve's 0.25 is a fraction of a full circle: 0.25 * 360 = 90 degrees.
    EXPECT_EQ(data.spread, 90.0f);
    EXPECT_EQ(data.stereoPan, -0.5f);
    // The source's matrix places it at (3, 0, 0); the listener's is its world-to-local matrix.
    EXPECT_EQ(data.sourceMatrix[12], 3.0f);
    EXPECT_EQ(data.listenerMatrix[0], 1.0f);
    EXPECT_EQ(source->GetDistanceAttenuation(), 0.375f);
}

TEST_F(EffectBridgeTest, SpatializingWithoutASpatializerWarns)
{
    // Nothing is published in this test, so the chosen name matches no definition.
    m_Manager->m_SpatializerPlugin = "Test Spatializer";
    AudioSource* source = Source("placed", Tone(4800));
    source->Play(0.0);
    source->SetSpatialize(true);
    bool warned = false;
    for (const LoggedLine& line : LoggedLines())
        warned = warned || line.message.rfind("Failed to initialize spatializer. No plugin has been selected.", 0) == 0;
    EXPECT_TRUE(warned);
}
