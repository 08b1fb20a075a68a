// The sound layer against the libraries it stands on: a compressed sound decoded from memory, and
// channels resampled and mixed through a group tree.
#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Benchmarks/Audio/SndfileMemoryFile.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Platform/Audio/PlatformAudio.h"

namespace
{
using BenchAudio::MemoryFile;
using BenchAudio::s_IO;

// 30 s of a 44.1 kHz stereo chord as Ogg Vorbis, encoded once.
const std::vector<unsigned char>& OggBytes()
{
    // The lambda runs on the first call only; later calls return the same bytes.
    static const std::vector<unsigned char> bytes = [] {
        MemoryFile file;
        SF_INFO info = {};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        SNDFILE* out = sf_open_virtual(&s_IO, SFM_WRITE, &info, &file);
        std::vector<float> block(4410 * 2);
        // 300 pieces of 4410 frames make 1,323,000 frames, which is 30 s at 44.1 kHz.
        for (int piece = 0; piece < 300; ++piece)
        {
            for (int i = 0; i < 4410; ++i)
            {
                // Time comes from the absolute frame number, so the sines run on without a jump
                // between pieces: piece 1, i = 0 is 0.1 s.
                double t = (piece * 4410 + i) / 44100.0;
                // Samples are interleaved, left then right. The left peak stays within 0.3 + 0.1 =
                // 0.4, so nothing clips.
                block[2 * i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 440 * t) + 0.1 * std::sin(2 * M_PI * 660 * t));
                block[2 * i + 1] = static_cast<float>(0.3 * std::sin(2 * M_PI * 550 * t));
            }
            sf_writef_float(out, block.data(), 4410);
        }
        // Closing flushes what the encoder still holds, so the bytes are complete only after this
        // call.
        sf_close(out);
        return file.bytes;
    }();
    return bytes;
}

// The caller owns the system and must release it. The 64 channels asked for leave room for the
// kChannels voices of the mixing benchmark.
FMOD::System* NewSystem()
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->init(64, 0, nullptr);
    return system;
}

// A whole decode through the layer and through libsndfile take turns inside one run, so both
// meet the same machine.
void LayerDecodesOggBesideSndFile(benchmark::State& state)
{
    // Fetched before the turns start, so the encoding is not part of either side's time.
    const std::vector<unsigned char>& bytes = OggBytes();
    FMOD::System* system = NewSystem();
    bool decoded = true;
    std::vector<double> wall[2];
    BenchRatios::TakeTurns(
        state, wall, nullptr, [](int) {},
        [&](int side) {
            if (side == 0)
            {
                FMOD_CREATESOUNDEXINFO info = {};
                info.cbsize = sizeof(info);
                info.length = static_cast<unsigned>(bytes.size());
                FMOD::Sound* sound = nullptr;
                // FMOD_CREATESAMPLE asks for the whole sound to be decoded at load, which is what
                // the other side does too. One failure keeps decoded false, and the short circuit
                // then skips createSound in later turns.
                decoded = decoded &&
                          system->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY | FMOD_CREATESAMPLE, &info, &sound) == FMOD_OK;
                benchmark::DoNotOptimize(sound);
                if (sound != nullptr)
                    sound->release();
            }
            else
            {
                const std::vector<float> samples = BenchAudio::DecodeStereoFloats(bytes);
                benchmark::DoNotOptimize(samples.data());
            }
        });
    system->release();
    if (!decoded)
        state.SkipWithError("no sound");
    // main looks up layer_ms and sndfile_ms, these names joined with the unit, so a side renamed
    // here must be renamed there as well.
    static const char* const kSides[2] = {"layer", "sndfile"};
    BenchRatios::SetSideCounters(state, wall, nullptr, kSides, "ms", 1e3);
}
// 10 pairs a repetition, whatever the minimum time asked: about 0.6 s.
BENCHMARK(LayerDecodesOggBesideSndFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

constexpr int kChannels = 32;
// Sets the tone length, the clock step and the output length together, so both mixing benchmarks
// cover the same time.
constexpr int kSeconds = 10;

std::vector<int16_t> MonoTone()
{
    std::vector<int16_t> tone(44100 * kSeconds);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(3000 * std::sin(2 * M_PI * 220 * static_cast<double>(i) / 44100.0));
    return tone;
}

// Wraps the tone in a 44-byte WAV header followed by 16-bit little-endian samples, so that
// createSound can open it from memory.
std::vector<unsigned char> MonoWave()
{
    std::vector<int16_t> tone = MonoTone();
    std::vector<unsigned char> bytes;
    // Appends the low byte first, as RIFF requires: 44100 (0xAC44) becomes 44 AC 00 00.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i))); };
    auto u16 = [&](uint32_t v) { for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i))); };
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after this field: 4 bytes of WAVE, 24 of the fmt chunk, 8 of
    // the data header, then the samples. For 441,000 samples that is 882,036.
    u32(static_cast<uint32_t>(36 + tone.size() * 2));
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // A 16-byte fmt chunk: PCM, one channel, 44100 frames a second, 88200 bytes a second, 2 bytes
    // a frame, 16 bits a sample.
    u32(16); u16(1); u16(1); u32(44100); u32(88200); u16(2); u16(16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    u32(static_cast<uint32_t>(tone.size() * 2));
    for (int16_t s : tone)
        u16(static_cast<uint16_t>(s));
    return bytes;
}

// 32 channels of 10 s, 44.1 kHz mono, into 48 kHz stereo through master <- FX_IgnoreVol <- FX_UseVol.
void LayerMixesChannels(benchmark::State& state)
{
    FMOD::System* system = NewSystem();
    FMOD::ChannelGroup* master = nullptr;
    FMOD::ChannelGroup* ignore = nullptr;
    FMOD::ChannelGroup* use = nullptr;
    system->getMasterChannelGroup(&master);
    system->createChannelGroup("FX_IgnoreVol", &ignore);
    system->createChannelGroup("FX_UseVol", &use);
    master->addGroup(ignore);
    ignore->addGroup(use);
    // Matches the 0.5f gain that SampleRateMixesChannels applies by hand.
    use->setVolume(0.5f);
    std::vector<unsigned char> bytes = MonoWave();
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(bytes.size());
    FMOD::Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY, &info, &sound);
    // Runs on across iterations (10, 20, 30 and so on), so each pass moves the output clock
    // forward by kSeconds.
    double clock = 0.0;
    for (auto _ : state)
    {
        std::vector<FMOD::Channel*> channels(kChannels);
        for (FMOD::Channel*& channel : channels)
            system->playSound(sound, use, false, &channel);
        clock += kSeconds;
        // The clock is moved after the channels start and before update, so the new span belongs
        // to the channels just played.
        system->setOutputClock(clock);
        system->update();
        // Stops this pass's channels so that they do not carry over into the next one.
        for (FMOD::Channel* channel : channels)
            channel->stop();
    }
    system->release();
}
BENCHMARK(LayerMixesChannels)->Unit(benchmark::kMillisecond)->UseRealTime();

void SampleRateMixesChannels(benchmark::State& state)
{
    std::vector<float> tone;
    for (int16_t s : MonoTone())
        tone.push_back(s / 32768.0f);
    // Integer division rounds down to whole blocks: 480,000 / 1024 gives 468 blocks, or 479,232
    // frames. They need about 440,294 input samples of the 441,000 available, so the tone does not
    // run out.
    const long outputFrames = 48000L * kSeconds / 1024 * 1024;
    std::vector<float> mix(1024 * 2);
    std::vector<float> out(1024);
    for (auto _ : state)
    {
        // A converter keeps filter history between calls, so each channel has its own, made anew
        // every iteration because the positions restart at 0.
        std::vector<SRC_STATE*> states;
        std::vector<long> positions(kChannels, 0);
        int error = 0;
        for (int c = 0; c < kChannels; ++c)
            states.push_back(src_new(SRC_SINC_FASTEST, 1, &error));
        for (long done = 0; done < outputFrames; done += 1024)
        {
            // The channels add into this buffer, so it must be cleared for every block.
            std::fill(mix.begin(), mix.end(), 0.0f);
            for (int c = 0; c < kChannels; ++c)
            {
                SRC_DATA data = {};
                data.data_in = tone.data() + positions[c];
                data.input_frames = static_cast<long>(tone.size()) - positions[c];
                data.data_out = out.data();
                data.output_frames = 1024;
                // libsamplerate takes output rate over input rate, about 1.088, so a block of 1024
                // output frames uses about 941 input samples.
                data.src_ratio = 48000.0 / 44100.0;
                src_process(states[c], &data);
                // The converter decides how much input it takes, so the position moves by what was
                // used, not by a fixed step.
                positions[c] += data.input_frames_used;
                // Only the frames produced are added, as a call may give fewer than 1024; the rest
                // of out would be stale.
                for (long i = 0; i < data.output_frames_gen; ++i)
                {
                    // All channels are in phase, so the sum peaks near 32 * 0.0916 * 0.5 = 1.46,
                    // which the float buffer holds without clipping.
                    mix[2 * i] += out[i] * 0.5f;
                    mix[2 * i + 1] += out[i] * 0.5f;
                }
            }
            benchmark::DoNotOptimize(mix.data());
        }
        for (SRC_STATE* s : states)
            src_delete(s);
    }
}
BENCHMARK(SampleRateMixesChannels)->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    // The first row names one benchmark twice because its two sides are counters of the same run;
    // the second compares two separate benchmarks.
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"30 s stereo Ogg Vorbis from memory, layer / sf_open_virtual + sf_readf_float", "LayerDecodesOggBesideSndFile", "LayerDecodesOggBesideSndFile", "<= 1.1",
          "layer_ms", "sndfile_ms"},
         {"32 mono 44.1 kHz channels, 10 s into 48 kHz stereo, group tree / src_process + sum", "LayerMixesChannels", "SampleRateMixesChannels", "<= 1.3"}});
}
