// Audio sources against the layer they drive: a frame of 200 playing 3D sources on moving game
// objects (their curves by distance, the rolloff by curve through the layer's callback, placement
// against the listener, velocities, routing through their dry and wet groups) with 1/60 s of
// mixing, against the same 200 layer channels in the same groups given precomputed values. Both
// leave Doppler off, so that both mix by copying rather than by resampling.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Platform/Audio/PlatformAudio.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kSources = 200;
constexpr int kFramesPerSecond = 60;
// One video frame is 48,000 / 60 = 800 audio frames.
constexpr int kRate = 48000;

// One second of a 220 Hz tone, 48,000 Hz mono 16-bit, looping.
std::vector<unsigned char> ToneBytes()
{
    std::vector<unsigned char> bytes;
    // Writes the lowest byte first, the order WAV files use.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i))); };
    auto u16 = [&](uint32_t v) { for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i))); };
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The 36 header bytes after this field plus 96,000 bytes of samples: 96,036.
    u32(36 + kRate * 2);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16); u16(1); u16(1); u32(kRate); u32(kRate * 2); u16(2); u16(16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    u32(kRate * 2);
    // 220 whole periods fit into the second exactly, so the loop point makes no jump in the wave.
    for (int i = 0; i < kRate; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(3000 * std::sin(2 * M_PI * 220 * i / kRate))));
    return bytes;
}

// Where source i stands in frame f: on a ring around the listener, drifting.
Vector3f Placement(int frame, int i)
{
    // Neighbours stand 1.8 degrees apart and the ring turns by 0.01 radians a frame. The radius
    // runs from 2 to 21 and the height from 0 to 0.4. Source 25 in frame 0 is at 45 degrees with
    // radius 7, so near (4.95, 0, 4.95). Both benchmarks use this function, so their distances
    // agree.
    const double angle = 2.0 * M_PI * i / kSources + 0.01 * frame;
    const double radius = 2.0 + (i % 20);
    return Vector3f(static_cast<float>(radius * std::cos(angle)), 0.1f * static_cast<float>(i % 5), static_cast<float>(radius * std::sin(angle)));
}

// The output's clock, counted in sixtieths of a second. It moves only when the code below
// increments it, so the amount mixed per frame does not depend on how fast the benchmark runs.
int64_t s_Ticks;
int64_t Ticks() { return s_Ticks; }

// The engine: object model, a started audio manager whose output mixes one tick of 1/60 s per
// frame, a listener and 200 playing sources with curves.
struct Engine
{
    AudioManager* manager = nullptr;
    // Entry i belongs to source i, the index Placement takes.
    std::vector<Transform*> transforms;
    std::vector<AudioSource*> sources;
};

Engine& StartEngine()
{
    // Allocated once and never deleted: the engine and its playing sources are shared by repeated
    // runs of the benchmark and last until the process ends.
    static Engine* engine = [] {
        Engine* made = new Engine();
        BenchStartup::StartObjectModel();
        // Comes before the game objects below are created, so that they have a scene to go into.
        GetRuntimeSceneManager()->CreateInitialScene();
        // Velocities are the way moved times the frame rate the time manager reports.
        TimeManager* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
        time->ResetToDefaults();
        time->OnAfterLoad(kDefaultAwakeFromLoad);
        SetManagerByIndex(kTimeManager, time);
        time->ResetTime(true);
        // Set before the audio manager is created and started, so its output follows the
        // benchmark's ticks from the beginning.
        AudioManager::SetOutputTicks(&Ticks, kFramesPerSecond);
        made->manager = NewObjectWithInstanceID<AudioManager>(kMemBaseObject);
        SetManagerByIndex(kAudioManager, made->manager);
        made->manager->OnAfterLoad(0);
        if (made->manager->GetSoundManager() == nullptr)
            std::abort();
        // The clip's sound made from memory, as a loaded clip holds it.
        static const std::vector<unsigned char> bytes = ToneBytes();
        FMOD_CREATESOUNDEXINFO info = {};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned>(bytes.size());
        AudioClip* clip = NewObjectWithInstanceID<AudioClip>(kMemBaseObject);
        SoundHandle handle;
        // Looping matters: the tone lasts one second, so without it the sources would fall silent
        // after 60 frames. The layer's side creates its sound with the same flags, so both mix the
        // same kind of sample.
        if (GetSoundManager().CreateSoundInternal(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY | FMOD_CREATESAMPLE | FMOD_3D | FMOD_LOOP_NORMAL,
                                                   &info, handle, 0, clip) != FMOD_OK)
            std::abort();
        // The clip gets its sound before any source is given the clip or told to play.
        clip->m_Sound = handle;
        Palvo::GameObject* listener = CreateGameObject("Listener", "Transform", nullptr);
        AddComponentByName(*listener, "AudioListener", nullptr);
        for (int i = 0; i < kSources; ++i)
        {
            Palvo::GameObject* go = CreateGameObject("Source", "Transform", nullptr);
            Transform* transform = static_cast<Transform*>(go->FindTransform());
            // Frame 0's place; the timed loop goes on from frame 1.
            transform->SetLocalPosition(Placement(0, i));
            AudioSource* source = static_cast<AudioSource*>(AddComponentByName(*go, "AudioSource", nullptr));
            // Playing is left to the explicit Play below, after the clip and curves are set.
            source->m_PlayOnAwake = false;
            source->SetAudioClip(clip);
            // The curves' keys run from 0 to 1 over this distance. The farthest source, about 21
            // units away, lands near 0.7, so no source is beyond the range.
            source->m_MaxDistance = 30.0f;
            // Makes the source use the custom rolloff curve assigned next instead of a built-in
            // one.
            source->m_RolloffMode = AudioSource::kRolloffCustom;
            source->m_RolloffCustomCurve.m_Curve.assign({Keyframe(0.0f, 1.0f, 0.0f, -2.0f), Keyframe(0.5f, 0.3f, -0.5f, -0.5f), Keyframe(1.0f, 0.0f)});
            source->m_PanLevelCustomCurve.m_Curve.assign({Keyframe(0.0f, 0.2f), Keyframe(0.3f, 1.0f), Keyframe(1.0f, 1.0f)});
            source->m_SpreadCustomCurve.m_Curve.assign({Keyframe(0.0f, 0.5f), Keyframe(1.0f, 0.0f)});
            source->m_ReverbZoneMixCustomCurve.m_Curve.assign({Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.2f)});
            // The keys were written straight into the curves, past anything that would notice the
            // change, so cached segments have to be dropped by hand.
            for (AnimationCurve* curve : {&source->m_RolloffCustomCurve, &source->m_PanLevelCustomCurve, &source->m_SpreadCustomCurve,
                                          &source->m_ReverbZoneMixCustomCurve})
                curve->InvalidateCaches();
            source->SetLoop(true);
            source->SetDopplerLevel(0.0f);
            source->Play(0.0);
            made->transforms.push_back(transform);
            made->sources.push_back(source);
        }
        // The plays start in the first update.
        ++s_Ticks;
        made->manager->Update();
        GetSoundManager().Update();
        return made;
    }();
    return *engine;
}

void SourcesPlaceAndMixAFrame(benchmark::State& state)
{
    Engine& engine = StartEngine();
    // Frame 0 was placed by StartEngine. The counter starts over in each run while the engine
    // lives on, so the sources then jump back to their places for frame 1.
    int frame = 1;
    for (auto _ : state)
    {
        for (int i = 0; i < kSources; ++i)
            engine.transforms[static_cast<size_t>(i)]->SetLocalPosition(Placement(frame, i));
        // Objects are moved first, then the clock advances, then the managers update, so that the
        // 1/60 s mixed uses this frame's positions.
        ++s_Ticks;
        engine.manager->Update();
        GetSoundManager().Update();
        ++frame;
    }
    // The sources loop, so the full 200 must still be playing. Fewer would make the frame cheaper
    // and the ratio meaningless.
    if (engine.manager->GetPlayingSourceCount() != kSources)
        state.SkipWithError("sources stopped playing");
}
BENCHMARK(SourcesPlaceAndMixAFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What a source gives its channel in a frame, worked out before the loop.
struct Precomputed
{
    FMOD_VECTOR position, velocity;
    float panLevel, spread, attenuation;
    FMOD_REVERB_CHANNELPROPERTIES reverb;
};

// At file scope because the rolloff callback is a plain function that receives just a channel and
// a distance.
std::vector<float> s_Attenuations;
// Looks the attenuation up by the index kept in the channel's user data and ignores the distance,
// so no curve is evaluated on this side. Index 0 is stored as a null pointer and is a valid entry.
float PrecomputedRolloff(FMOD::Channel* channel, float)
{
    void* data = nullptr;
    channel->getUserData(&data);
    return s_Attenuations[reinterpret_cast<uintptr_t>(data)];
}

void LayerChannelsTakePrecomputedValuesAndMixAFrame(benchmark::State& state)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->init(512, 0, nullptr);
    system->set3DRolloffCallback(&PrecomputedRolloff);
    FMOD::ChannelGroup* master = nullptr;
    FMOD::ChannelGroup* ignore = nullptr;
    FMOD::ChannelGroup* use = nullptr;
    system->getMasterChannelGroup(&master);
    system->createChannelGroup("FX_IgnoreVol", &ignore);
    system->createChannelGroup("FX_UseVol", &use);
    // The groups nest as master, ignore, use, wet, dry, and a channel plays into its own dry
    // group, so its signal passes through the whole chain.
    master->addGroup(ignore);
    ignore->addGroup(use);
    const std::vector<unsigned char> bytes = ToneBytes();
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(bytes.size());
    FMOD::Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY | FMOD_CREATESAMPLE | FMOD_3D | FMOD_LOOP_NORMAL, &info, &sound);
    std::vector<FMOD::Channel*> channels(kSources);
    // Sized before the first channel plays, so an index from 0 to 199 is in range whenever the
    // callback runs.
    s_Attenuations.assign(kSources, 1.0f);
    for (int i = 0; i < kSources; ++i)
    {
        FMOD::ChannelGroup* dry = nullptr;
        FMOD::ChannelGroup* wet = nullptr;
        system->createChannelGroup("ASrcDryGroup", &dry);
        system->createChannelGroup("ASrcWetGroup", &wet);
        wet->addGroup(dry);
        use->addGroup(wet);
        system->playSound(sound, dry, false, &channels[static_cast<size_t>(i)]);
        // The index itself travels in the pointer; nothing is allocated, and it must never be
        // dereferenced.
        channels[static_cast<size_t>(i)]->setUserData(reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
        channels[static_cast<size_t>(i)]->set3DDopplerLevel(0.0f);
    }
    // A frame's values for every channel: the same kind of numbers the sources work out.
    constexpr int kFrames = 64;
    // 64 frames of 200 channels make 12,800 entries, one row of 200 after another. Working them
    // out here leaves the timed loop with reads alone.
    std::vector<Precomputed> values(static_cast<size_t>(kFrames) * kSources);
    for (int f = 0; f < kFrames; ++f)
    {
        for (int i = 0; i < kSources; ++i)
        {
            const Vector3f p = Placement(f, i);
            // The distance from the origin as a share of 30, the sources' maximum distance.
            // Channel 10 stands 12 away, so d is 0.4: pan level 0.6, spread 108 degrees,
            // attenuation 0.6.
            const float d = Magnitude(p) / 30.0f;
            Precomputed& v = values[static_cast<size_t>(f) * kSources + static_cast<size_t>(i)];
            v.position = {p.x, p.y, p.z};
            const Vector3f moved = (p - Placement(f - 1, i)) * 50.0f;
            v.velocity = {moved.x, moved.y, moved.z};
            v.panLevel = std::min(1.0f, 0.2f + d);
            v.spread = 180.0f * (1.0f - std::min(d, 1.0f));
            v.attenuation = std::max(0.0f, 1.0f - d);
            v.reverb = {0, -static_cast<int>(1000 * d), 0, nullptr};
        }
    }
    // A running total, not a step: the system is told 800, 1600, 2400 and so on. It starts at zero
    // with the new system of each run.
    int64_t frames = 0;
    int frame = 0;
    for (auto _ : state)
    {
        // The rows repeat after 64 frames: frame 65 uses row 1, which begins at entry 200.
        const Precomputed* row = &values[static_cast<size_t>(frame % kFrames) * kSources];
        for (int i = 0; i < kSources; ++i)
        {
            FMOD::Channel* channel = channels[static_cast<size_t>(i)];
            const Precomputed& v = row[i];
            channel->set3DAttributes(&v.position, &v.velocity);
            channel->set3DPanLevel(v.panLevel);
            channel->set3DSpread(v.spread);
            channel->setPan(0.0f);
            channel->setReverbProperties(&v.reverb);
            channel->setVolume(1.0f);
            // Has to be stored before the update below, during which the layer may ask the
            // callback for it.
            s_Attenuations[static_cast<size_t>(i)] = v.attenuation;
        }
        frames += kRate / kFramesPerSecond;
        system->setOutputFrames(static_cast<uint64_t>(frames));
        system->update();
        ++frame;
    }
    system->release();
}
BENCHMARK(LayerChannelsTakePrecomputedValuesAndMixAFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    // The two may take turns: the sources live in the shared engine, while the layer's benchmark
    // makes and releases a system of its own in each run. The names must match the registered
    // functions.
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv,
        {{"a frame of 200 playing 3D sources (curves, attenuation, placement) with 1/60 s of mixing / the same 200 layer channels given "
          "precomputed values",
          "SourcesPlaceAndMixAFrame", "LayerChannelsTakePrecomputedValuesAndMixAFrame", "<= 1.5"}});
}
