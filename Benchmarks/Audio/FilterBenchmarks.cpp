// Script filters and reverb units against what they wrap: a block of 1024 stereo frames through a
// translated OnAudioFilterRead that halves it (the filter's read callback on a script component,
// as the layer's output thread calls it) against the same multiply in a native unit's callback;
// and 10 s of stereo through an SFX Reverb unit (a hangar's properties) against FAudio's reverb
// Process called directly with the same parameters. The ratios of the medians are printed.
#include <benchmark/benchmark.h>

#include <FAPO.h>
#include <FAudioFX.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"
#include "Platform/Audio/PlatformAudio.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/ReverbZone.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"

namespace
{
// In frames, not floats: with two channels one block is 1024 * 2 = 2048 interleaved samples.
constexpr unsigned kFrames = 1024;
constexpr int kChannels = 2;
constexpr int kRate = 48000;

// Data() fills both pointers once, and the benchmarks only borrow them. Neither is null once
// Data() has returned, because it aborts otherwise.
struct Filters
{
    FMOD::DSP* script = nullptr;
    FMOD::DSP* native = nullptr;
};

// The length counts frames, so the loop covers length * inChannels samples: 1024 * 2 = 2048 here.
// The output channel count is ignored, which holds only while it equals the input's, as it does in
// the call below.
FMOD_RESULT NativeHalve(FMOD_DSP_STATE*, float* in, float* out, unsigned length, int inChannels, int)
{
    for (unsigned i = 0; i < length * static_cast<unsigned>(inChannels); ++i)
        out[i] = in[i] * 0.5f;
    return FMOD_OK;
}

Filters& Data()
{
    // The lambda runs on the first call alone and later calls return the same pair, so whichever
    // benchmark comes first pays for the startup, outside its timed loop.
    static Filters filters = [] {
        BenchStartup::StartScriptHost();
        RunModuleStartupCallbacks();
        // The output stands still: nothing mixes behind the benchmark's back.
        AudioManager* manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerByIndex(kAudioManager, manager);
        manager->OnAfterLoad(0);
        // Without a system createDSP below would be called through a null pointer, so the run ends
        // here instead of reporting numbers.
        if (manager->GetFMODSystem() == nullptr)
            std::abort();
        Filters f;
        Palvo::GameObject* go = CreateGameObject("Filtered", "Transform", nullptr);
        std::string error;
        auto* behaviour = static_cast<MonoBehaviour*>(
            AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, FindScriptingClass("ScriptTests.dll", "ScriptTests", "HalvingFilter"), &error));
        // A component that could not be added leaves a null pointer here, and the check below ends
        // the run.
        f.script = behaviour != nullptr ? static_cast<FMOD::DSP*>(behaviour->GetOrCreateAudioFilterDSP()) : nullptr;
        // Zeroed first, so the read callback is the only field set.
        FMOD_DSP_DESCRIPTION description = {};
        description.read = &NativeHalve;
        manager->GetFMODSystem()->createDSP(&description, &f.native);
        if (f.script == nullptr || f.native == nullptr)
            std::abort();
        return f;
    }();
    return filters;
}

std::vector<float> Block()
{
    std::vector<float> block(kFrames * kChannels);
    // The ramp climbs from 0 to 0.996 in steps of 0.001 and starts again every 997 samples. Sample
    // 2 is 0.002, not zero, which the check in the script benchmark relies on.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.001f * static_cast<float>(i % 997);
    return block;
}

void ScriptFilterHalvesABlock(benchmark::State& state)
{
    // Fetched before the loop, so that starting the engine is not timed.
    FMOD::DSP* dsp = Data().script;
    std::vector<float> in = Block(), out(in.size());
    for (auto _ : state)
    {
        // Calls the filter's callback directly with the unit's own state; no mixer update is
        // involved in the timed span.
        AudioCustomFilter::ReadCallback(&dsp->m_State, in.data(), out.data(), kFrames, kChannels, kChannels);
        benchmark::DoNotOptimize(out.data());
    }
    // Sample 2 is the left one of the second frame: 0.002 must have become 0.001. The output
    // starts as zeros, so a callback that wrote nothing fails too. Exact comparison works because
    // halving such a float loses no bits.
    if (out[2] != in[2] * 0.5f)
        state.SkipWithError("the script did not halve the block");
}
BENCHMARK(ScriptFilterHalvesABlock)->Unit(benchmark::kMicrosecond)->UseRealTime();

void NativeCallbackHalvesABlock(benchmark::State& state)
{
    FMOD::DSP* dsp = Data().native;
    std::vector<float> in = Block(), out(in.size());
    for (auto _ : state)
    {
        // The callback is reached through the unit's description, so the indirect call is part of
        // the measured cost and the compiler cannot simply fold the loop in.
        dsp->m_Description.read(&dsp->m_State, in.data(), out.data(), kFrames, kChannels, kChannels);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(NativeCallbackHalvesABlock)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 10 s of a noise burst every half second, stereo.
const std::vector<float>& TenSeconds()
{
    static const std::vector<float> samples = [] {
        std::vector<float> s(static_cast<size_t>(kRate) * 10 * kChannels);
        // A fixed seed gives the same samples in each run. The unsigned multiply and add below
        // wrap modulo 2^32, which is well defined.
        uint32_t noise = 1;
        for (size_t i = 0; i < s.size(); ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            // Both samples of a frame share one envelope value, although their noise differs.
            const size_t frame = i / kChannels;
            // The period is 24,000 frames and the first 2,400 carry noise: 50 ms of sound, then
            // 450 ms of silence in which the reverb's tail is still worked out.
            const float envelope = (frame % (kRate / 2)) < 2400 ? 0.5f : 0.0f;
            s[i] = envelope * (static_cast<float>(noise >> 9) / 8388608.0f - 1.0f);
        }
        return s;
    }();
    return samples;
}

// A hangar's I3DL2 properties, as the unit hands them on.
FAudioFXReverbI3DL2Parameters Hangar()
{
    // Must be the preset that ReverbUnitBesideFAudio sets on the unit, or the two sides would
    // compute different rooms.
    const FMOD_REVERB_PROPERTIES& p = GetReverbPreset(11);
    FAudioFXReverbI3DL2Parameters i3dl2 = {};
    // A percentage: fully wet, with none of the dry signal mixed in.
    i3dl2.WetDryMix = 100.0f;
    i3dl2.Room = p.Room;
    i3dl2.RoomHF = p.RoomHF;
    i3dl2.DecayTime = p.DecayTime;
    i3dl2.DecayHFRatio = p.DecayHFRatio;
    i3dl2.Reflections = p.Reflections;
    i3dl2.ReflectionsDelay = p.ReflectionsDelay;
    i3dl2.Reverb = p.Reverb;
    i3dl2.ReverbDelay = p.ReverbDelay;
    i3dl2.Diffusion = p.Diffusion;
    i3dl2.Density = p.Density;
    i3dl2.HFReference = p.HFReference;
    return i3dl2;
}

// The unit and FAudio's reverb take turns inside one run, ten seconds each per iteration, so both
// meet the same machine.
void ReverbUnitBesideFAudio(benchmark::State& state)
{
    // Called for its effect alone: the audio manager used on the next lines has to exist first.
    Data();
    FMOD::Reverb* reverb = nullptr;
    GetAudioManager().GetFMODSystem()->createReverb(&reverb);
    const FMOD_REVERB_PROPERTIES hangar = GetReverbPreset(11);
    reverb->setProperties(&hangar);
    FMOD::DSP* unit = reverb->m_Unit;
    FAPO* fapo = nullptr;
    // Zero means success. The unit's reverb already exists at this point, so this early return has
    // to release it.
    if (FAudioCreateReverb(&fapo, 0) != 0)
    {
        reverb->release();
        state.SkipWithError("no reverb");
        return;
    }
    // Interleaved 32-bit float stereo: a frame is 4 * 2 = 8 bytes, and a second is 8 * 48,000 =
    // 384,000 bytes.
    FAudioWaveFormatEx format = {};
    format.wFormatTag = FAUDIO_FORMAT_IEEE_FLOAT;
    format.nChannels = kChannels;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 32;
    format.nBlockAlign = 4 * kChannels;
    format.nAvgBytesPerSec = format.nBlockAlign * kRate;
    // 8192 is the largest frame count a Process call may bring; the loop below passes 1024 at
    // most. The effect must be locked with its formats before it processes.
    FAPOLockForProcessBufferParameters lockIn = {&format, 8192}, lockOut = {&format, 8192};
    fapo->LockForProcess(fapo, 1, &lockIn, 1, &lockOut);
    const FAudioFXReverbI3DL2Parameters i3dl2 = Hangar();
    FAudioFXReverbParameters native = {};
    // The effect takes its native parameters, not the I3DL2 ones, so the properties are converted
    // before they are set.
    ReverbConvertI3DL2ToNative(&i3dl2, &native);
    fapo->SetParameters(fapo, &native, sizeof(native));
    const std::vector<float>& in = TenSeconds();
    std::vector<float> out(kFrames * kChannels);
    // Index 0 is the unit and index 1 FAudio, the order of the side argument and of kSides below.
    std::vector<double> wall[2];
    // Nothing has to be prepared before a turn, hence the empty callback. Neither reverb is reset
    // between turns, so each carries its tail into its next one.
    BenchRatios::TakeTurns(
        state, wall, nullptr, [](int) {},
        [&](int side) {
            for (size_t at = 0; at < in.size(); at += kFrames * kChannels)
            {
                // 480,000 frames are 468 full blocks and a last one of 768, so the count is cut to
                // what is left rather than read past the end.
                const unsigned frames = static_cast<unsigned>(std::min<size_t>(kFrames, (in.size() - at) / kChannels));
                if (side == 0)
                {
                    // The callback's input parameter is not const, hence the cast; the samples are
                    // shared by both sides and all iterations and must stay unchanged.
                    unit->m_Description.read(&unit->m_State, const_cast<float*>(in.data() + at), out.data(), frames, kChannels, kChannels);
                }
                else
                {
                    FAPOProcessBufferParameters inBuffer = {const_cast<float*>(in.data() + at), FAPO_BUFFER_VALID, frames};
                    FAPOProcessBufferParameters outBuffer = {out.data(), FAPO_BUFFER_VALID, frames};
                    fapo->Process(fapo, 1, &inBuffer, 1, &outBuffer, 1);
                }
            }
            benchmark::DoNotOptimize(out.data());
        });
    // The counterpart of LockForProcess, done before the effect is released.
    fapo->UnlockForProcess(fapo);
    fapo->Release(fapo);
    reverb->release();
    // With the "ms" suffix these become the counters unit_ms and faudio_ms, which main names in
    // its ratio row.
    static const char* const kSides[2] = {"unit", "faudio"};
    BenchRatios::SetSideCounters(state, wall, nullptr, kSides, "ms", 1e3);
}
// 4 pairs a repetition, whatever the minimum time asked: about 0.4 s.
BENCHMARK(ReverbUnitBesideFAudio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
}

int main(int argc, char** argv)
{
    // The names must match the registered functions. The reverb row names one benchmark twice,
    // since both of its sides are measured inside it and told apart by their counters.
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv,
        {{"a block of 1024 stereo frames through a translated halving filter / the same multiply in a native unit's callback", "ScriptFilterHalvesABlock",
          "NativeCallbackHalvesABlock",
          "<= 3; prescribed: a stereo block is not the shared array's size (buffer length x 8 channels), so each call gets a fresh "
          "managed array filled from the shared one, copies the block in and out, and the translated loop checks every index"},
         {"10 s of stereo through an SFX Reverb unit / FAudio's reverb Process called directly", "ReverbUnitBesideFAudio",
          "ReverbUnitBesideFAudio", "<= 1.1", "unit_ms", "faudio_ms"}});
}
