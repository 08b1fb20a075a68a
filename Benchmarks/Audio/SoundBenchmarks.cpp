// The clip and channels against what they stand on: a 10 s stereo Ogg clip's LoadAudioData from a
// packed bundle (the archive's file system, the sound manager, the layer) against libsndfile
// decoding the same bytes from memory, and 500 playing channels whose volume, pitch, pan and 3D
// attributes change every frame through SoundChannelInstance against the layer's channels.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Benchmarks/Audio/SndfileMemoryFile.h"
#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Platform/Audio/PlatformAudio.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/palvo-content/Commands.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"

namespace
{
using BenchAudio::MemoryFile;
using BenchAudio::s_IO;

// 10 s of 44.1 kHz stereo Ogg Vorbis, written by libsndfile.
const std::vector<unsigned char>& OggBytes()
{
    // Encoded once and shared: the bytes written into the bundle and the bytes libsndfile decodes
    // are the same ones.
    static const std::vector<unsigned char> bytes = [] {
        MemoryFile file;
        SF_INFO info = {};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        SNDFILE* out = sf_open_virtual(&s_IO, SFM_WRITE, &info, &file);
        std::vector<float> samples(44100 * 10 * 2);
        // i / 2 is the frame number, so left and right get the same 440 Hz sine at a quarter of
        // full scale.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.25f * static_cast<float>(std::sin(2 * M_PI * 440 * static_cast<double>(i / 2) / 44100.0));
        // Counts frames, not floats: 441,000 frames are the 882,000 samples of the vector.
        sf_writef_float(out, samples.data(), 44100 * 10);
        // Closing writes out what the encoder still holds, so it has to come before the bytes are
        // taken. The memory file must live until then, as libsndfile keeps its address.
        sf_close(out);
        return file.bytes;
    }();
    return bytes;
}

// A packed bundle as the player reads one: its Data folder holds only "data.palvo3d", which
// holds "clips.resource": 4,096 other bytes, then the clip's Ogg bytes.
constexpr uint64_t kClipOffset = 4096;

const std::string& BundleRoot()
{
    // The process id keeps benchmarks running at the same time out of each other's folder. Main
    // removes the folder at the end.
    static const std::string root = "/tmp/sound-benchmark-" + std::to_string(getpid());
    return root;
}

void WriteBundle()
{
    namespace fs = std::filesystem;
    const fs::path root = BundleRoot();
    fs::create_directories(root / "content");
    fs::create_directories(root / "Data");
    {
        // The inner scope closes the stream, and so flushes it, before PackFolder reads the file.
        std::ofstream out(root / "content" / "clips.resource", std::ios::binary);
        // The filler puts the clip at a nonzero offset, so a load that ignored the offset would
        // meet 0x33 bytes instead of the Ogg data.
        const std::vector<char> before(kClipOffset, 0x33);
        out.write(before.data(), static_cast<std::streamsize>(before.size()));
        out.write(reinterpret_cast<const char*>(OggBytes().data()), static_cast<std::streamsize>(OggBytes().size()));
    }
    // No archive means nothing to load, so the run ends here.
    if (!PackFolder((root / "content").string(), (root / "Data" / "data.palvo3d").string()))
        std::abort();
    // With the loose copy gone, only the archive still holds clips.resource.
    fs::remove_all(root / "content");
}

// The engine over the bundle: object model, file system with the archive mounted, audio manager.
AudioManager& StartEngineOverBundle()
{
    // Runs once, in an order that matters: the archive is written before it is mounted, and the
    // file system exists before the mount and before the audio manager starts. The manager is
    // never destroyed here, so the reference stays valid.
    static AudioManager* manager = [] {
        WriteBundle();
        BenchStartup::StartObjectModel();
        CreateFileSystem();
        const std::string data = BundleRoot() + "/Data";
        SetPlayerDataFolder(data);
        MountPlayerDataArchive(GetFileSystem(), data, data + "/data.palvo3d");
        AudioManager* made = NewObjectWithInstanceID<AudioManager>(kMemBaseObject);
        SetManagerByIndex(kAudioManager, made);
        made->OnAfterLoad(0);
        if (made->GetSoundManager() == nullptr)
            std::abort();
        return made;
    }();
    return *manager;
}

// The clip's load and libsndfile's decode of its bytes take turns inside one run, so both meet
// the same machine; the clip is unloaded untimed before each of its loads.
void ClipLoadsBesideSndFile(benchmark::State& state)
{
    // Comes first because the clip created next needs the object model this starts.
    StartEngineOverBundle();
    AudioClip* clip = NewObjectWithInstanceID<AudioClip>(kMemBaseObject);
    // Source, offset and size must describe what WriteBundle wrote: the Ogg data begins at byte
    // 4096 of the resource and runs to its end.
    clip->m_Resource.m_Source = "clips.resource";
    clip->m_Resource.m_Offset = kClipOffset;
    clip->m_Resource.m_Size = OggBytes().size();
    // Set by hand, as no serialized clip is read; the values repeat those OggBytes encodes with: 2
    // channels, 44,100 Hz, 10 s.
    clip->m_Channels = 2;
    clip->m_Frequency = 44100;
    clip->m_Length = 10.0f;
    // Asks for the decoding at load time, so that both sides are timed doing a whole decode.
    clip->m_LoadType = SampleClip::kDecompressOnLoad;
    clip->m_PreloadAudioData = false;
    const std::vector<unsigned char>& bytes = OggBytes();
    // Stays false after the first failure. The && then skips the remaining loads, and the
    // benchmark is reported as an error instead of as a fast load.
    bool loaded = true;
    std::vector<double> wall[2];
    BenchRatios::TakeTurns(
        state, wall, nullptr,
        [&](int side) {
            // Only the clip's side needs preparing. Without the unload a later turn would find the
            // clip already loaded and time next to nothing.
            if (side == 0)
            {
                clip->UnloadAudioData();
                GetSoundManager().Update();
            }
        },
        [&](int side) {
            if (side == 0)
            {
                loaded = loaded && clip->LoadAudioData() && clip->GetLoadState() == SoundHandle::kLoadStateLoaded;
            }
            else
            {
                // The helper copies the encoded bytes into its own memory file, so that copy
                // counts towards libsndfile's time.
                const std::vector<float> samples = BenchAudio::DecodeStereoFloats(bytes);
                benchmark::DoNotOptimize(samples.data());
            }
        });
    // Destroyed ahead of the check, so the clip is gone on the failing path as well.
    DestroyObjectLowLevel(clip);
    if (!loaded)
        state.SkipWithError("not loaded");
    // These give the counters load_ms and sndfile_ms that main's first row refers to.
    static const char* const kSides[2] = {"load", "sndfile"};
    BenchRatios::SetSideCounters(state, wall, nullptr, kSides, "ms", 1e3);
}
// 10 pairs a repetition, whatever the minimum time asked.
BENCHMARK(ClipLoadsBesideSndFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The caller owns the system and has to release it. It plays to no device, so no sound hardware is
// needed.
FMOD::System* NewSystem()
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    // 1024 channels leave room for the 500 that play at once.
    system->init(1024, 0, nullptr);
    return system;
}

constexpr int kPlaying = 500;

// Builds a WAV file in memory: a 44-byte header and 4,800 mono 16-bit samples, a tenth of a second
// at 48 kHz.
std::vector<unsigned char> ToneBytes()
{
    std::vector<unsigned char> bytes;
    // Lowest byte first, as WAV requires: 0x1234 becomes 34 12 00 00.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i))); };
    auto u16 = [&](uint32_t v) { for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i))); };
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The size of what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
    // data chunk's header and 9,600 of samples, 9,636 in all.
    u32(36 + 4800 * 2);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // In order: chunk size 16, PCM, one channel, 48,000 Hz, 96,000 bytes a second, 2 bytes a
    // frame, 16 bits a sample.
    u32(16); u16(1); u16(1); u32(48000); u32(96000); u16(2); u16(16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    u32(4800 * 2);
    // The cast to a signed value and then to an unsigned one keeps the two's complement bits: -1
    // is written as FF FF.
    for (int i = 0; i < 4800; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(3000 * std::sin(i / 10.0))));
    return bytes;
}

// Per frame and channel: volume, pitch, pan and 3D attributes, as an audio source sets them.
void Parameters(int frame, int index, float& volume, float& pitch, float& pan, FMOD_VECTOR& position)
{
    // Frame 3, channel 250 gives volume 0.553, pitch 1.0003, pan 0 and position (250, 3, 1).
    // Volume stays within 0.5 to 0.599 and pan within -1 to 0.996. Pan depends on the channel
    // alone; the others move with the frame.
    volume = 0.5f + 0.001f * static_cast<float>((frame + index) % 100);
    pitch = 1.0f + 0.0001f * static_cast<float>(frame % 50);
    pan = -1.0f + 0.004f * static_cast<float>(index);
    position = {static_cast<float>(index), static_cast<float>(frame % 10), 1.0f};
}

void ChannelInstancesTakeParameters(benchmark::State& state)
{
    FMOD::System* system = NewSystem();
    {
        // The inner scope destroys the sound manager, the handle and the channels before the
        // system they were made from is released.
        SoundManager manager(system);
        std::vector<unsigned char> bytes = ToneBytes();
        FMOD_CREATESOUNDEXINFO info = {};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned>(bytes.size());
        SoundHandle handle;
        manager.CreateSoundInternal(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY | FMOD_LOOP_NORMAL, &info, handle, 0, nullptr);
        std::vector<SoundChannel> channels;
        for (int i = 0; i < kPlaying; ++i)
            channels.push_back(handle.CreateChannel(false));
        const FMOD_VECTOR velocity = {0, 0, 0};
        int frame = 0;
        for (auto _ : state)
        {
            for (int i = 0; i < kPlaying; ++i)
            {
                // The handle is resolved once per channel and frame, so that step belongs to the
                // measured cost.
                SoundChannelInstance* channel = channels[static_cast<size_t>(i)].operator->();
                float volume, pitch, pan;
                FMOD_VECTOR position;
                Parameters(frame, i, volume, pitch, pan, position);
                channel->SetVolume(volume);
                // Takes a factor; the layer's counterpart below has to multiply by the sound's
                // frequency itself.
                channel->SetPitch(pitch);
                channel->setPan(pan);
                channel->set3DAttributes(&position, &velocity);
            }
            ++frame;
        }
        // Stop the channels, let the system update, then drop the handles, all while the manager
        // is still alive. A handle may have lost its instance by now, hence the null test.
        for (SoundChannel& channel : channels)
        {
            if (SoundChannelInstance* instance = channel.operator->())
                instance->Stop();
        }
        system->update();
        channels.clear();
    }
    system->release();
}
BENCHMARK(ChannelInstancesTakeParameters)->Unit(benchmark::kMicrosecond);

void LayerChannelsTakeParameters(benchmark::State& state)
{
    FMOD::System* system = NewSystem();
    std::vector<unsigned char> bytes = ToneBytes();
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(bytes.size());
    FMOD::Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY | FMOD_LOOP_NORMAL, &info, &sound);
    std::vector<FMOD::Channel*> channels(kPlaying);
    // The loop variable is a reference to the pointer, so playSound fills the vector's slots
    // directly.
    for (FMOD::Channel*& channel : channels)
        system->playSound(sound, nullptr, false, &channel);
    // The channels play one sound, so the frequency of the first serves for them all.
    float frequency = 0;
    channels[0]->getFrequency(&frequency);
    const FMOD_VECTOR velocity = {0, 0, 0};
    int frame = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kPlaying; ++i)
        {
            FMOD::Channel* channel = channels[static_cast<size_t>(i)];
            float volume, pitch, pan;
            FMOD_VECTOR position;
            Parameters(frame, i, volume, pitch, pan, position);
            channel->setVolume(volume);
            // The layer wants Hz, not a factor: a pitch of 1.0049 on a 48,000 Hz sound is 48,235.2
            // Hz.
            channel->setFrequency(pitch * frequency);
            channel->setPan(pan);
            channel->set3DAttributes(&position, &velocity);
        }
        ++frame;
    }
    system->release();
}
BENCHMARK(LayerChannelsTakeParameters)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // In their order, not taking turns: the channel benchmarks' own sound managers take the
    // process-wide place of the engine's, which the clip benchmarks use, so those run first.
    std::vector<char*> args(argv, argv + argc);
    static char inOrder[] = "--benchmark_enable_random_interleaving=false";
    // Goes right after the program's name, which must stay first. This needs argv to hold at least
    // that name.
    args.insert(args.begin() + 1, inOrder);
    // The result is kept rather than returned at once, so that the bundle is removed first.
    const int result = BenchRatios::RunAndPrintRatios(
        static_cast<int>(args.size()), args.data(),
        {{"LoadAudioData of a 10 s 44.1 kHz stereo Ogg clip from the packed bundle until loaded / sf_open_virtual + sf_readf_float of its bytes from memory",
          "ClipLoadsBesideSndFile", "ClipLoadsBesideSndFile", "<= 1.2", "load_ms", "sndfile_ms"},
         {"500 playing channels, volume, pitch, pan and 3D attributes each frame, SoundChannelInstance / the layer's channels",
          "ChannelInstancesTakeParameters", "LayerChannelsTakeParameters", "<= 1.3"}});
    // With an error code the removal does not throw: a folder that is missing, as when a filter
    // skipped the clip benchmark, or cannot be deleted leaves the result as it is.
    std::error_code error;
    std::filesystem::remove_all(BundleRoot(), error);
    return result;
}
