// Script audio filters through the runtime: translated OnAudioFilterRead methods run on the sound
// layer's output thread for sources and listeners, a source without clip plays its first script
// filter, bypass follows the behaviour and survives a reset. Also run under ThreadSanitizer.
#include <mutex>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/ScriptAudioBuffers.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Tests/Audio/SourceTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"

namespace
{
// Log lines from every thread.
std::mutex s_FilterLogLock;
// Filters log from the output thread while the test reads on its own, so s_FilterLogLock is held
// for every access.
std::vector<std::string> s_FilterLog;

void RecordFilterLine(const char* message, const char*, int, bool)
{
    std::lock_guard<std::mutex> hold(s_FilterLogLock);
    s_FilterLog.push_back(message);
}

// Empty on purpose: SetUp installs it in place of the host's preprocess callback, whose recorder
// is not for other threads. Lines are collected by RecordFilterLine under the lock instead.
void KeepFilterLine(const std::string&, std::string&, std::string&, int, std::string&, int&, int, int) {}

// Counts lines that contain the text, not occurrences within a line. Callers compare a count from
// before the action with one from after it, so earlier lines do not matter.
size_t FilterLogCount(const std::string& text)
{
    std::lock_guard<std::mutex> hold(s_FilterLogLock);
    size_t count = 0;
    for (const std::string& line : s_FilterLog)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// The host's hooks with one component answering a built-in filter's unit (no built-in filter
// component class exists to carry one).
const AudioScriptingHooks* s_HostHooks;
// Set by the one test that installs BuiltInFirst, together with s_HostHooks, before the hook can
// be called.
Object* s_BuiltInOwner;
FMOD::DSP* s_BuiltInDSP;
// Answers for s_BuiltInOwner whatever create says, and passes each other component on to the
// host's hook, so script filters are still found as usual.
void* BuiltInFirst(Object* component, bool create)
{
    return component == s_BuiltInOwner ? s_BuiltInDSP : s_HostHooks->componentFilterDSP(component, create);
}

// A 2D mono tone of +-0.25 reaches both sides at equal power: 0.25 x 0.70710678.
constexpr float kTone = 0.17677670f;

class ScriptFilterTest : public ScriptingHostTestOn<SourceTest>
{
protected:
    void SetUp() override
    {
        // The order matters: the startup callbacks must have run before a test adds a script, or
        // its component would get no filter. The log is emptied once the recorder is registered,
        // which drops lines left by an earlier test.
        ScriptingHostTestOn<SourceTest>::SetUp();
        // The audio module makes the script components' filters.
        RunModuleStartupCallbacks();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        SetLogPreprocessCallback(&KeepFilterLine);
        GetGlobalCallbacks().logCallbacks.Register(&RecordFilterLine);
        {
            std::lock_guard<std::mutex> hold(s_FilterLogLock);
            s_FilterLog.clear();
        }
        StartExact();
    }
    void TearDown() override
    {
        // The recorder is unregistered last, so lines logged while the runtime and the module shut
        // down still have somewhere to go.
        ScriptingHostTestOn<SourceTest>::TearDown();
        RunModuleShutdownCallbacks();
        GetGlobalCallbacks().logCallbacks.Unregister(&RecordFilterLine);
    }

    // Adds the script to the GameObject that beside belongs to. The order of calls is the order of
    // the components, which decides the filter a source plays and how the units are chained.
    MonoBehaviour* AddScript(Palvo::Component& beside, const char* className)
    {
        std::string error;
        ScriptingClass* klass = FindScriptingClass("ScriptTests.dll", "ScriptTests", className);
        Palvo::Component* component = AddComponentWithScriptClass(beside.GetGameObject(), MonoBehaviour::kClassID, klass, &error);
        EXPECT_TRUE(error.empty()) << error;
        return static_cast<MonoBehaviour*>(component);
    }

    // Asks only for an existing unit and never makes one, so a null result means that the filter
    // has not been created.
    static FMOD::DSP* FilterDSP(MonoBehaviour& behaviour) { return static_cast<FMOD::DSP*>(behaviour.GetAudioFilterDSPIfCreated()); }

    static bool Bypassed(FMOD::DSP* dsp)
    {
        bool bypass = false;
        EXPECT_EQ(dsp->getBypass(&bypass), FMOD_OK);
        return bypass;
    }

    // Every sample of both channels from frame `from` for `count` frames.
    static std::vector<float> Samples(int64_t from, int64_t count)
    {
        const std::vector<float> mixed = Mixed();
        EXPECT_GE(mixed.size(), static_cast<size_t>((from + count) * 2));
        // Frames become float indices by doubling: 2,048 frames from frame 100 need 4,296 floats.
        // The end is clamped to the recording, so a mix that is too short fails the check above
        // without being read past its end.
        return std::vector<float>(mixed.begin() + from * 2, mixed.begin() + std::min<int64_t>(from + count, static_cast<int64_t>(mixed.size() / 2)) * 2);
    }

    // The tone's samples from its onset: each +-level.
    static void ExpectTone(int64_t onset, int64_t frames, float level)
    {
        // The tone swings between plus and minus the level, so magnitudes are compared and its
        // phase at the onset does not matter.
        const std::vector<float> samples = Samples(onset, frames);
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_NEAR(std::fabs(samples[i]), level, 1e-6f) << "sample " << i;
    }
};
}

TEST_F(ScriptFilterTest, AHalvingFilterHalvesTheSourcesOutput)
{
    AudioSource* source = Source("speaker", Tone(48000));
    MonoBehaviour* filter = AddScript(*source, "HalvingFilter");
    ASSERT_NE(FilterDSP(*filter), nullptr);
    EXPECT_FALSE(Bypassed(FilterDSP(*filter)));
    source->Play(0.0);
    Advance(0);
    // Four blocks of 1,024 frames, which leaves room for the 2,048 checked frames after the onset.
    // Halved, the level is about 0.0884.
    Advance(4096);
    const int64_t onset = Onset();
    ASSERT_GE(onset, 0);
    ExpectTone(onset, 2048, kTone * 0.5f);
}

TEST_F(ScriptFilterTest, ADisabledBehavioursFilterIsBypassedAndItsCallbackWritesNothing)
{
    AudioSource* source = Source("speaker", Tone(48000));
    MonoBehaviour* filter = AddScript(*source, "HalvingFilter");
    // Disabling does not remove the unit: it stays in the chain with its bypass set, and the tone
    // passes at full level.
    filter->SetEnabled(false);
    FMOD::DSP* dsp = FilterDSP(*filter);
    ASSERT_NE(dsp, nullptr);
    EXPECT_TRUE(Bypassed(dsp));
    source->Play(0.0);
    Advance(0);
    Advance(4096);
    const int64_t onset = Onset();
    ASSERT_GE(onset, 0);
    ExpectTone(onset, 2048, kTone);
    // The callback run by hand while the behaviour is disabled leaves the output as it was.
    float in[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    float out[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    FMOD_DSP_STATE state = {dsp, nullptr};
    // Four frames with two channels in and two out. A plain copy would leave 1 and a halving 0.5,
    // so the 7s surviving shows that the callback wrote nothing.
    EXPECT_EQ(AudioCustomFilter::ReadCallback(&state, in, out, 4, 2, 2), FMOD_OK);
    for (float v : out)
        EXPECT_EQ(v, 7.0f);
}

TEST_F(ScriptFilterTest, ABlockOfTheFilterArraysLengthReusesItAndAnotherSizeGetsAnArrayOfItsOwn)
{
    AudioSource* source = Source("speaker", Tone(48000));
    AddScript(*source, "HalvingFilter");
    ScriptAudioBuffers& buffers = GetAudioManager().GetScriptAudioBuffers();
    // 1024 frames x 8 input channels at most.
    ASSERT_EQ(buffers.GetFilterArrayLength(), 8192);
    ScriptingArray* shared = buffers.GetFilterArray(8192);
    EXPECT_EQ(buffers.GetFilterArray(8192), shared);
    // One size below the shared length of 8,192 and one above it. Both get an array of exactly the
    // size asked for, and not the shared one.
    for (int32_t n : {2048, 9000})
    {
        ScriptingArray* own = buffers.GetFilterArray(n);
        EXPECT_NE(own, shared);
        EXPECT_EQ(GetScriptingArraySize(own), n);
    }
}

TEST_F(ScriptFilterTest, AThrowingFilterIsLoggedOncePerBlockAndTheAudioPassesUnfiltered)
{
    AudioSource* source = Source("speaker", Tone(48000));
    AddScript(*source, "ThrowingFilter");
    source->Play(0.0);
    Advance(0);
    const size_t before = FilterLogCount("no filter");
    Advance(4096);
    // 4,096 frames are four blocks of 1,024, and the filter throws once in each.
    EXPECT_EQ(FilterLogCount("no filter") - before, 4u);
    const int64_t onset = Onset();
    ASSERT_GE(onset, 0);
    ExpectTone(onset, 2048, kTone);
}

TEST_F(ScriptFilterTest, ASourceWithoutClipPlaysItsFirstScriptFilterAsAGenerator)
{
    // The script order is the point here: HumGenerator comes first and becomes the sound, while
    // HalvingFilter after it only processes.
    AudioSource* source = Source("hum", nullptr);
    MonoBehaviour* generator = AddScript(*source, "HumGenerator");
    AddScript(*source, "HalvingFilter");
    source->Play(0.0);
    EXPECT_TRUE(source->IsPlaying());
    Advance(0);
    Advance(3072);
    const int64_t onset = Onset();
    // The generator starts on a block boundary. An onset of -1 would fail here too, as -1 % 1024
    // is -1.
    ASSERT_EQ(onset % 1024, 0);
    // The second filter processes the generator's output in the wet group.
    for (float v : Samples(onset, 2048))
        ASSERT_FLOAT_EQ(v, 0.125f);
    // Stopping forgets the generator; its filter belongs to no source any more.
    source->Stop(true);
    EXPECT_EQ(AudioCustomFilter::OfDSP(FilterDSP(*generator))->GetPlayingSource(), nullptr);
}

TEST_F(ScriptFilterTest, ASourceWhoseFirstFilterIsTakenByTheListenerWarnsAndPlaysNothing)
{
    AudioListener* listener = Listener("both");
    AddScript(*listener, "HumGenerator");
    // Added to the listener's own GameObject, so that both components look at the same
    // HumGenerator, which the listener has already taken. Play on awake is off so that the one
    // warning counted comes from the explicit Play.
    AudioSource* source = static_cast<AudioSource*>(AddComponentByName(listener->GetGameObject(), "AudioSource", nullptr));
    source->m_PlayOnAwake = false;
    const char* const warning = "GameObject has both an AudioSource and an AudioListener attached.";
    const size_t before = FilterLogCount(warning);
    source->Play(0.0);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(FilterLogCount(warning) - before, 1u);
}

TEST_F(ScriptFilterTest, ListenerFiltersJoinTheListenerGroupAtOnceTheLastComponentFirst)
{
    AudioListener* listener = Listener("ears");
    MonoBehaviour* first = AddScript(*listener, "HalvingFilter");
    MonoBehaviour* second = AddScript(*listener, "HalvingFilter");
    FMOD::DSP* head = nullptr;
    ASSERT_EQ(GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->getDSPHead(&head), FMOD_OK);
    // The head is the group's output end and getInput steps towards the sources, so sound passes
    // through the first component's filter and then the second's. Two halvings leave 0.25 of the
    // tone, about 0.0442.
    EXPECT_EQ(head, FilterDSP(*second));
    FMOD::DSP* below = nullptr;
    ASSERT_EQ(head->getInput(0, &below, nullptr), FMOD_OK);
    EXPECT_EQ(below, FilterDSP(*first));
    EXPECT_EQ(AudioCustomFilter::OfDSP(FilterDSP(*first))->GetListener(), listener);
    // Both halve what the sources play.
    AudioSource* source = Source("speaker", Tone(48000));
    source->Play(0.0);
    Advance(0);
    Advance(4096);
    const int64_t onset = Onset();
    ASSERT_GE(onset, 0);
    ExpectTone(onset, 2048, kTone * 0.25f);
}

TEST_F(ScriptFilterTest, ABypassedFilterKeepsItsBypassAcrossAReset)
{
    AudioSource* source = Source("speaker", Tone(48000));
    // Two filters of one class with opposite states: a reset that bypassed both or neither would
    // fail one of the last checks.
    MonoBehaviour* off = AddScript(*source, "HalvingFilter");
    MonoBehaviour* on = AddScript(*source, "HalvingFilter");
    off->SetEnabled(false);
    ASSERT_TRUE(Bypassed(FilterDSP(*off)));
    GetAudioManager().ResetSoundSystem();
    // The units are asked for again after the reset, because pointers taken before it may no
    // longer be valid.
    ASSERT_NE(FilterDSP(*off), nullptr);
    ASSERT_NE(FilterDSP(*on), nullptr);
    EXPECT_TRUE(Bypassed(FilterDSP(*off)));
    EXPECT_FALSE(Bypassed(FilterDSP(*on)));
}

TEST_F(ScriptFilterTest, ABuiltInFilterOfNoTypeNeverGetsAUnitAndALowPassOneIsBypassedWhenDisabled)
{
    BuiltinFilterDSP none;
    EXPECT_EQ(GetOrCreateBuiltinFilterDSP(none), nullptr);
    BuiltinFilterDSP lowPass;
    lowPass.type = FMOD_DSP_TYPE_LOWPASS;
    lowPass.enabled = false;
    FMOD::DSP* dsp = GetOrCreateBuiltinFilterDSP(lowPass);
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(GetOrCreateBuiltinFilterDSP(lowPass), dsp);
    EXPECT_TRUE(Bypassed(dsp));
    // The cutoff is set while the unit is bypassed and still reaches the layer, where parameter 0
    // of a low pass is its cutoff.
    SetLowPassCutoffFrequency(lowPass, 1500.0f);
    float cutoff = 0.0f;
    dsp->getParameter(0, &cutoff, nullptr, 0);
    EXPECT_EQ(cutoff, 1500.0f);
    ReleaseBuiltinFilterDSP(lowPass);
    EXPECT_EQ(lowPass.dsp, nullptr);
}

TEST_F(ScriptFilterTest, ASourceWithoutClipWhoseFirstUnitIsABuiltInFilterWarnsWithItsGameObjectsName)
{
    AudioSource* source = Source("Whistle", nullptr);
    AddScript(*source, "HumGenerator");
    BuiltinFilterDSP lowPass;
    lowPass.type = FMOD_DSP_TYPE_LOWPASS;
    s_BuiltInDSP = GetOrCreateBuiltinFilterDSP(lowPass);
    ASSERT_NE(s_BuiltInDSP, nullptr);
    // The component at index 0 comes before the script added above, so its built-in unit is found
    // ahead of HumGenerator's filter.
    s_BuiltInOwner = source->GetGameObject().GetComponentPtrAtIndex(0);
    s_HostHooks = GetAudioScriptingHooks();
    // A copy of the host's table with one entry replaced. The host's own table is put back right
    // after Play and before the checks, so a failing check cannot leave the replacement installed.
    AudioScriptingHooks hooks = *s_HostHooks;
    hooks.componentFilterDSP = &BuiltInFirst;
    SetAudioScriptingHooks(&hooks);
    const char* const warning = "Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (Whistle).";
    const size_t before = FilterLogCount(warning);
    source->Play(0.0);
    SetAudioScriptingHooks(s_HostHooks);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(FilterLogCount(warning) - before, 1u);
    // The test made this unit itself, so it also releases it, once no hook hands it out any more.
    ReleaseBuiltinFilterDSP(lowPass);
}
