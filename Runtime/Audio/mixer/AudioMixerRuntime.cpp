/*
 * Builds, drives and tears down a playing mixer as a tree of FMOD channel groups with effect units
 * on them, described by a constant view. AudioMixer creates its AudioMixerMemory on first use;
 * each Update then blends snapshot values into currentValues, lays exposed values over them and
 * pushes what changed to FMOD. The process functions near the top do the signal work and share
 * fader states, effect records and side-chain buffers with that update code, with levels passed
 * through atomics. Teardown releases the units and updates FMOD before that shared memory is
 * freed. The runtime keeps a pointer to the view, so the view has to outlive it.
 */
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioEffectBridge.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Sentinel for "no value": negative infinity equals no finite parameter, so lastAppliedValues
// filled with it marks every parameter as changed on the first update, and an exposed slot holding
// it leaves the blended value alone.
constexpr float kNotSet = -std::numeric_limits<float>::infinity();

// Hands the result back unchanged so a wrapped call can still be tested; a failure is logged and
// execution goes on. The call goes through a macro so that the file and line are the caller's.
FMOD_RESULT Printed(FMOD_RESULT result, const char* file, int line)
{
    if (result != FMOD_OK)
        ConsolePrintf("FMOD error in %s line %d: code=%s (%d)\n", file, line, FMOD_ErrorString(result), result);
    return result;
}
#define MIXER_CHECKED(expression) Printed((expression), __FILE__, __LINE__)

// Approximates 2^x by splitting x into a whole part, applied exactly by ldexp, and a fraction in
// [0, 1) put through a quadratic. The quadratic gives 1 at 0 and 2 at 1, so neighbouring octaves
// join without a step. For x = -0.5: n = -1, f = 0.5, 1.4206 * 0.5 = 0.7103, against an exact
// 0.7071.
float FastPow2(float x)
{
    // Keeps the cast to int below in range for very negative input, negative infinity included.
    x = std::max(x, -127.0f);
    const float n = std::floor(x);
    const float f = x - n;
    return (1.0f + 0.6822701f * f + 0.31772992f * f * f) * std::ldexp(1.0f, static_cast<int>(n));
}

// ---- the engine's own effects ----

enum NativeKind
{
    // The values index nativeEffects, which CreateAudioMixerMemory fills by casting 0 to 4 back to
    // this type, so a new kind also needs that loop extended.
    kFader,
    kDuck,
    kSend,
    kReceive,
    kMeter,
};

// effectData is the MixerFaderState that was handed to CreateEffectDSP: a group's embedded fader
// state or its meter state. Both kinds of fader run this same code and differ only in the state's
// flags.
int32_t FaderProcess(EffectInstanceState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    return MixerFaderProcess(*static_cast<MixerFaderState*>(state->effectData), in, out, length, inChannels);
}

// "Duck Volume": the detector's envelope, the last gain and the seven parameters.
struct DuckState
{
    // Smoothed signal power, not amplitude, carried from one block to the next.
    float envelope;
    float gain;
    float parameters[7];
};

// The row order is a contract: DuckCreate copies the defaults by index, and DuckProcess reads
// parameters[0] to [6] by the same positions.
const PluginEffectParameter kDuckParameters[7] = {
    {"Threshold", "dB", "Sidechain threshold above which ducking is applied", -80.0f, 0.0f, -10.0f, {}},
    {"Ratio", "%", "Ducking ratio", 0.2f, 10.0f, 2.0f, {}},
    {"Attack Time", "s", "Attack time for sidechain level detector", 0.0f, 10.0f, 0.1f, {}},
    {"Release Time", "s", "Release time for sidechain level detector", 0.0f, 10.0f, 0.3f, {}},
    {"Make-up Gain", "dB", "Make-up gain", -80.0f, 40.0f, 0.0f, {}},
    {"Knee", "dB", "Sharpness of compression curve knee", 0.0f, 50.0f, 10.0f, {}},
    {"Sidechain Mix", "%", "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0.0f, 1.0f, 1.0f, {}},
};

int32_t DuckCreate(EffectInstanceState* state)
{
    DuckState* duck = PALVO_NEW(DuckState, kMemAudio);
    memset(duck, 0, sizeof(*duck));
    for (int i = 0; i < 7; ++i)
        duck->parameters[i] = kDuckParameters[i].defaultValue;
    // The effect data is the plug-in's own: the duck keeps its state there.
    state->effectData = duck;
    return 0;
}

int32_t DuckRelease(EffectInstanceState* state)
{
    PALVO_DELETE(static_cast<DuckState*>(state->effectData), kMemAudio);
    state->effectData = nullptr;
    return 0;
}

// An index outside the table is ignored and still reported as success. Values are stored as given,
// without being limited to the ranges in kDuckParameters.
int32_t DuckSetParameter(EffectInstanceState* state, int32_t index, float value)
{
    if (index >= 0 && index < 7)
        static_cast<DuckState*>(state->effectData)->parameters[index] = value;
    return 0;
}

int32_t DuckGetParameter(EffectInstanceState* state, int32_t index, float* value, char*)
{
    const DuckState& duck = *static_cast<DuckState*>(state->effectData);
    if (value != nullptr && index >= 0 && index < 7)
        *value = duck.parameters[index];
    return 0;
}

// A compressor whose detector can listen to the side-chain instead of the input. One envelope runs
// over the interleaved samples of all channels, so every channel is turned down by the same
// detector. Each sample updates the envelope, turns it into a gain through a curve of three
// sections, and scales the input by that gain.
int32_t DuckProcess(EffectInstanceState* state, float* in, float* out, uint32_t length, int32_t channels, int32_t)
{
    DuckState& duck = *static_cast<DuckState*>(state->effectData);
    const float threshold = duck.parameters[0], ratio = duck.parameters[1], attack = duck.parameters[2], release = duck.parameters[3];
    const float makeUp = duck.parameters[4], knee = duck.parameters[5], mix = duck.parameters[6];
    const float rate = static_cast<float>(state->sampleRate != 0 ? state->sampleRate : 48000);
    // The envelope steps once per sample, not per frame, so the channel count belongs in the time
    // constant: 0.1 s of stereo at 48000 Hz is 9600 steps.
    const float attackProduct = static_cast<float>(channels) * attack * rate;
    const float releaseProduct = static_cast<float>(channels) * release * rate;
    // After the attack time about 1% of the old difference remains. A time of zero would divide by
    // zero, so it becomes a coefficient of 1 and the envelope jumps straight to its input.
    const double attackCoefficient = attackProduct == 0.0f ? 1.0 : 1.0 - std::pow(0.00999999, 1.0 / attackProduct);
    const double releaseCoefficient = releaseProduct == 0.0f ? 1.0 : 1.0 - std::pow(0.00999999, 1.0 / releaseProduct);
    // Scales power so that the threshold lands on 1: at -10 dB, T is 10 and an envelope of 0.1
    // gives b = 1.
    const double T = std::pow(10.0, -threshold / 10.0);
    const double K = std::pow(10.0, -knee / 10.0);
    // Slope of the curve above the knee. The half is there because b is a power while the gain is
    // an amplitude: a ratio of 2 gives p = -0.25, so 10 dB over the threshold comes out as
    // 10^-0.25 = 0.56, or 5 dB less.
    const double p = (1.0 / (ratio != 0.0f ? ratio : 1.0f) - 1.0) * 0.5;
    const double M = std::pow(10.0, makeUp / 20.0);
    // Only guards the division below. With a knee of 0, K and 1 / K are both 1 and the middle
    // section is never entered.
    const double kneeWidth = knee > 0.0f ? knee : 1.0f;
    const float* sideChain = state->sideChainBuffer;
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(channels);
    // The detector runs in double precision: in single, a step smaller than the envelope's last
    // digit is lost and it stalls short of its input.
    double envelope = duck.envelope, gain = duck.gain;
    for (size_t i = 0; i < samples; ++i)
    {
        const double x = in[i];
        const double side = sideChain != nullptr ? sideChain[i] : 0.0;
        // At a mix of 1 the detector hears the side-chain alone; with no buffer that is silence,
        // and the gain settles at the make-up gain.
        const double d = x + (side - x) * mix;
        const double u = d * d + 1e-11;
        envelope += (u - envelope) * (envelope < u ? attackCoefficient : releaseCoefficient) + 1e-16;
        const double b = T * envelope;
        if (b < K)
            gain = M;
        else if (b < 1.0 / K)
        {
            // w runs from 0 at the lower edge of the knee to 2 * knee at the upper one, so the
            // curve meets both neighbours. With a knee of 10 and b = 10, w is 20 and the exponent
            // is 400 * p * 0.025 / 10 = p, the same as b^p in the last section.
            const double w = 10.0 * std::log10(b) + knee;
            gain = M * std::pow(10.0, w * w * p * 0.025 / kneeWidth);
        }
        else
            gain = M * std::pow(b, p);
        out[i] = static_cast<float>(x * gain);
    }
    duck.envelope = static_cast<float>(envelope);
    duck.gain = static_cast<float>(gain);
    return 0;
}

// "Send": passes its input and adds it to the target's buffer at a level ramping over the block.
int32_t SendProcess(EffectInstanceState* state, float* in, float* out, uint32_t length, int32_t channels, int32_t)
{
    // The record is the one handed to CreateEffectDSP, so the level written by
    // UpdateAudioMixerMemory arrives here without a call into the effect.
    MixerEffectRuntime& record = *static_cast<MixerEffectRuntime*>(state->effectData);
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(channels);
    memcpy(out, in, samples * sizeof(float));
    // This is the target effect's buffer, not one of the send's own. Samples are added to it, so
    // several sends can feed the same target.
    float* buffer = state->sideChainBuffer;
    // The level is read once, so a store during the block cannot bend the ramp; it takes effect in
    // the next block.
    const float from = record.previousLevel, to = record.currentLevel.load(std::memory_order_relaxed);
    if (buffer != nullptr && length != 0)
    {
        const float step = (to - from) / static_cast<float>(length);
        for (uint32_t f = 0; f < length; ++f)
        {
            // Frame 0 plays at the old level, and the new one is reached at frame 0 of the next
            // block. From 0 to 1 over 4 frames the levels are 0, 0.25, 0.5 and 0.75.
            const float level = from + step * static_cast<float>(f);
            for (int32_t c = 0; c < channels; ++c)
                buffer[f * channels + c] += in[f * channels + c] * level;
        }
    }
    record.previousLevel = to;
    return 0;
}

// "Receive": its input with the buffer added (the bridge clears the buffer once it is read).
int32_t ReceiveProcess(EffectInstanceState* state, float* in, float* out, uint32_t length, int32_t channels, int32_t)
{
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(channels);
    const float* buffer = state->sideChainBuffer;
    for (size_t i = 0; i < samples; ++i)
        out[i] = in[i] + (buffer != nullptr ? buffer[i] : 0.0f);
    return 0;
}

// Fills in a plug-in style definition so the engine's own effects go through CreateEffectDSP
// exactly as plug-ins do. Only the duck has create and release callbacks, because the others work
// on state owned by AudioMixerMemory.
EffectDefinition* MakeNativeEffect(NativeKind kind)
{
    PluginEffectDefinition d = {};
    d.structSize = 136;
    d.parameterStructSize = 64;
    switch (kind)
    {
    case kFader:
    case kMeter:
        strcpy(d.name, kind == kFader ? "EmbeddedFader" : "VUFader");
        d.process = &FaderProcess;
        break;
    case kDuck:
        strcpy(d.name, "Duck Volume");
        d.flags = kEffectFlagSideChainTarget;
        d.parameterCount = 7;
        d.parameters = const_cast<PluginEffectParameter*>(kDuckParameters);
        d.create = &DuckCreate;
        d.release = &DuckRelease;
        d.setFloatParameter = &DuckSetParameter;
        d.getFloatParameter = &DuckGetParameter;
        d.process = &DuckProcess;
        break;
    case kSend:
        strcpy(d.name, "Send");
        d.process = &SendProcess;
        break;
    case kReceive:
        strcpy(d.name, "Receive");
        // Marks an effect that reads a side-chain buffer. The send lacks the flag because it
        // writes into someone else's.
        d.flags = kEffectFlagSideChainTarget;
        d.process = &ReceiveProcess;
        break;
    }
    return CreateEffectDefinition(d, false);
}

// Returns zeroed memory, aligned to at least 16 bytes, without running constructors, so T has to
// be usable when all its bytes are zero. A count of 0 gives null, which DestroyAudioMixerMemory
// expects and skips.
template<class T>
T* Allocate(AudioMixerAllocator& allocator, uint64_t count)
{
    if (count == 0)
        return nullptr;
    void* block = allocator.Allocate(sizeof(T) * count, alignof(T) < 16 ? 16 : alignof(T));
    memset(block, 0, sizeof(T) * count);
    return static_cast<T*>(block);
}

// Turns times into per-frame factors for the given sample rate and starts both gains at 1, so the
// first ramp begins from unity and not from the zero left by the allocation.
void SetUpFader(MixerFaderState& state, int32_t rate)
{
    const float r = static_cast<float>(rate);
    // After 0.3 s, 1% of the old mean square is left.
    state.rmsCoefficient = 1.0f - std::pow(0.01f, 1.0f / (0.3f * r));
    // The peak falls to a tenth, which is 20 dB, in 1.7 s.
    state.peakRelease = std::pow(0.1f, 1.0f / (1.7f * r));
    // A held peak falls by 10 dB per second once its hold of 2 * rate frames, two seconds, has run
    // out.
    state.heldPeakDecay = std::pow(10.0f, -0.5f / r);
    state.holdLength = 2 * rate;
    state.targetGain.store(1.0f, std::memory_order_relaxed);
    state.currentGain.store(1.0f, std::memory_order_relaxed);
}

// Looks for a playing channel in the group or anywhere below it and stops at the first one found.
// A failed FMOD query counts as not playing, and the depth limit bounds the recursion.
bool TreePlays(FMOD::ChannelGroup* group, int depth)
{
    if (group == nullptr || depth > 64)
        return false;
    int channels = 0;
    group->getNumChannels(&channels);
    for (int i = 0; i < channels; ++i)
    {
        FMOD::Channel* channel = nullptr;
        bool playing = false;
        if (group->getChannel(i, &channel) == FMOD_OK && channel != nullptr && channel->isPlaying(&playing) == FMOD_OK && playing)
            return true;
    }
    int groups = 0;
    group->getNumGroups(&groups);
    for (int i = 0; i < groups; ++i)
    {
        FMOD::ChannelGroup* child = nullptr;
        if (group->getGroup(i, &child) == FMOD_OK && TreePlays(child, depth + 1))
            return true;
    }
    return false;
}

// Splits the type numbers: 1 to 999 are passed on as FMOD DSP types, negative ones belong to the
// engine, and 0 or 1000 and above are plug-ins looked up by name.
bool IsEngineBuiltIn(int32_t type) { return type < 0 || (type >= 1 && type <= 999); }
}

void* AudioMixerAllocator::Allocate(size_t size, size_t alignment) { return AllocateLabelled(size, alignment, kMemAudio, 0, __FILE__, __LINE__); }

void AudioMixerAllocator::Free(void* block) { FreeLabelled(block, kMemAudio); }

// Converts decibels to an amplitude factor, using 10^(dB / 20) = 2^(dB * 0.05 * log2(10)). 0 dB
// gives exactly 1, and -20 dB gives about 0.1005.
float MixerDecibelToGain(float decibels)
{
    // -80 dB and below is exact silence, which the bypass test in UpdateAudioMixerMemory relies on
    // when it compares the level with 0. The negated comparison sends NaN here too.
    if (!(decibels > -80.0f))
        return 0.0f;
    return FastPow2(decibels * 0.05f * 3.32299596f);
}

// Power rather than amplitude, to match the squared samples behind suspendLevel. There is no
// cut-off at -80 dB.
float MixerDecibelToPower(float decibels) { return FastPow2(decibels * 0.1f * 3.32299596f); }

// Blends from s to e along the curve chosen by type, with t expected in 0 to 1. Halfway from -80
// to 0, type 0 and type 1 give -40, type 2 gives -60 and type 3 about -23.4. Type 4 jumps as soon
// as t leaves 0, and type 5 holds s until t reaches 1.
float MixerInterpolate(uint32_t type, float s, float e, float t)
{
    switch (type)
    {
    case 0:
        return s + t * (e - s);
    case 1:
        return s + (3.0f * t * t - 2.0f * t * t * t) * (e - s);
    case 2:
        return s + t * t * (e - s);
    case 3:
        return s + std::sqrt(t) * (e - s);
    case 4:
        return t <= 1e-9f ? s : e;
    case 5:
        return t >= 1.0f ? e : s;
    default:
        return 0.0f;
    }
}

// Applies the gain, then meters, then watches for silence, each step switched by its own flag. The
// later two steps read out, so they see the signal after the gain. All levels cross threads as
// single relaxed atomics; the Meter entries are plain fields touched only here.
int32_t MixerFaderProcess(MixerFaderState& state, const float* in, float* out, uint32_t frames, int32_t channels)
{
    const uint32_t flags = state.flags.load(std::memory_order_relaxed);
    const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    const float target = state.targetGain.load(std::memory_order_relaxed);
    float gain = state.currentGain.load(std::memory_order_relaxed);
    // A target within 0.001 of unity takes the copy path instead of the multiplication.
    if ((flags & MixerFaderState::kApplyGain) != 0 && std::fabs(target - 1.0f) >= 0.001f)
    {
        const float step = frames != 0 ? (target - gain) / static_cast<float>(frames) : 0.0f;
        for (uint32_t f = 0; f < frames; ++f)
        {
            // Stepping before use makes the last frame land on the target: from 1 to 0.5 over 4
            // frames the gains are 0.875, 0.75, 0.625 and 0.5.
            gain += step;
            for (int32_t c = 0; c < channels; ++c)
                out[f * channels + c] = in[f * channels + c] * gain;
        }
        // Stores the target and not the accumulated gain, so rounding from the additions does not
        // carry into the next block.
        state.currentGain.store(target, std::memory_order_relaxed);
    }
    else
    {
        // memmove, so in and out may be the same buffer.
        memmove(out, in, samples * sizeof(float));
        state.currentGain.store(target, std::memory_order_relaxed);
    }
    if ((flags & MixerFaderState::kMetering) != 0)
    {
        float maxPeak = 0.0f, maxHeld = 0.0f, maxRms = 0.0f;
        // Meters are kept for the first 8 channels; any further ones still pass through but are
        // not measured.
        for (int32_t c = 0; c < std::min(channels, 8); ++c)
        {
            MixerFaderState::Meter& meter = state.meters[c];
            for (uint32_t f = 0; f < frames; ++f)
            {
                const float x = out[f * channels + c];
                // The tiny constant keeps the average from decaying into denormal numbers during
                // silence.
                meter.meanSquare += (x * x - meter.meanSquare) * state.rmsCoefficient + 1e-16f;
                const float a = std::fabs(x);
                // Rises at once and falls by the release factor.
                meter.peak = a > meter.peak ? a : meter.peak * state.peakRelease;
                if (a > meter.heldPeak)
                {
                    // A new maximum restarts the hold; the held peak begins to fall only when the
                    // counter is used up.
                    meter.heldPeak = a;
                    meter.holdCounter = state.holdLength;
                }
                else if (meter.holdCounter > 0)
                    --meter.holdCounter;
                else
                    meter.heldPeak = meter.heldPeak * state.heldPeakDecay + 1e-16f;
            }
            maxPeak = std::max(maxPeak, meter.peak);
            maxHeld = std::max(maxHeld, meter.heldPeak);
            maxRms = std::max(maxRms, std::sqrt(meter.meanSquare));
        }
        state.maxPeak.store(maxPeak, std::memory_order_relaxed);
        state.heldPeak.store(maxHeld, std::memory_order_relaxed);
        state.rms.store(maxRms, std::memory_order_relaxed);
        state.heldRms.store(std::max(state.heldRms.load(std::memory_order_relaxed) * state.heldPeakDecay, maxRms), std::memory_order_relaxed);
    }
    if ((flags & MixerFaderState::kSuspendMonitoring) != 0)
    {
        float level = state.suspendLevel.load(std::memory_order_relaxed);
        for (uint32_t f = 0; f < frames; ++f)
        {
            // The loudest channel's power in each frame drives the average, so one audible channel
            // is enough to keep the level up.
            float loudest = 0.0f;
            for (int32_t c = 0; c < channels; ++c)
                loudest = std::max(loudest, out[f * channels + c] * out[f * channels + c]);
            level += (loudest - level) * state.rmsCoefficient;
        }
        state.suspendLevel.store(level, std::memory_order_relaxed);
        const int32_t hold = state.suspendHold.load(std::memory_order_relaxed);
        // Counts down in frames and stops at 0. The -1 stored when a mixer is suspended is not
        // above 0 and stays as it is.
        if (hold > 0)
            state.suspendHold.store(std::max(0, hold - static_cast<int32_t>(frames)), std::memory_order_relaxed);
    }
    return 0;
}

// Builds everything in a fixed order: groups, their tree, side-chain buffers, effect units, meter
// faders, head units, then wet and dry connections. Units stay bypassed until all of it is wired.
// The view needs at least one group and one snapshot, since index 0 of both is read directly. A
// unit that cannot be created is reported and left null, and the rest of the mixer still works.
AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstantView& c, FMOD::System* system, AudioMixerAllocator& allocator, int32_t startSnapshot, bool suspend)
{
    AudioMixerMemory* m = Allocate<AudioMixerMemory>(allocator, 1);
    // Only the address is kept, and DestroyAudioMixerMemory reads it again.
    m->constant = &c;
    m->groupChannelGroups = Allocate<FMOD::ChannelGroup*>(allocator, c.groupCount);
    m->groupMeterDSPs = Allocate<FMOD::DSP*>(allocator, c.groupCount);
    m->groupHeadDSPs = Allocate<FMOD::DSP*>(allocator, c.groupCount);
    m->embeddedFaderStates = Allocate<MixerFaderState>(allocator, c.groupCount);
    m->meterStates = Allocate<MixerFaderState>(allocator, c.groupCount);
    m->effects = Allocate<MixerEffectRuntime>(allocator, c.effectCount);
    m->parameterCount = c.parameterCount;
    m->startValues = Allocate<float>(allocator, c.parameterCount);
    m->currentValues = Allocate<float>(allocator, c.parameterCount);
    m->lastAppliedValues = Allocate<float>(allocator, c.parameterCount);
    m->targetValues = Allocate<float>(allocator, c.parameterCount);
    m->changed = Allocate<uint8_t>(allocator, c.parameterCount);
    m->exposedValues = Allocate<float>(allocator, c.exposedParameterCount);
    m->groupSilenced = Allocate<uint8_t>(allocator, c.groupCount);
    // A muted group that stands in for silenced ones: GetGroupChannelGroup returns it in their
    // place. It hangs below group 0, so what plays there still counts as activity for TreePlays.
    MIXER_CHECKED(system->createChannelGroup("MuteGroup", &m->muteGroup));
    if (m->muteGroup != nullptr)
        MIXER_CHECKED(m->muteGroup->setMute(true));
    // These defaults hold if a query fails.
    int rate = 48000, outputChannels = 8;
    unsigned bufferLength = 1024;
    system->getSoftwareFormat(&rate, nullptr, &outputChannels, nullptr, nullptr, nullptr);
    system->getDSPBufferSize(&bufferLength, nullptr);
    rate = rate > 0 ? rate : 48000;
    outputChannels = outputChannels > 0 ? outputChannels : 8;
    m->outputRate = rate;
    for (uint32_t g = 0; g < c.groupCount; ++g)
    {
        SetUpFader(m->meterStates[g], rate);
        // Each group's meter fader starts out responsible for the volume. An embedded fader effect
        // takes that over further down, so the gain is not applied twice.
        m->meterStates[g].flags.store(MixerFaderState::kApplyGain, std::memory_order_relaxed);
        MIXER_CHECKED(system->createChannelGroup(c.groupNames[g], &m->groupChannelGroups[g]));
    }
    if (m->groupChannelGroups[0] != nullptr && m->muteGroup != nullptr)
        MIXER_CHECKED(m->groupChannelGroups[0]->addGroup(m->muteGroup));
    // Linking waits until every group exists. Group 0 is the root and has no parent, hence the
    // start at 1.
    for (uint32_t g = 1; g < c.groupCount; ++g)
    {
        FMOD::ChannelGroup* parent = m->groupChannelGroups[c.groups[g].parentIndex];
        if (parent != nullptr && m->groupChannelGroups[g] != nullptr)
            MIXER_CHECKED(parent->addGroup(m->groupChannelGroups[g]));
    }
    for (int k = 0; k < 5; ++k)
        m->nativeEffects[k] = MakeNativeEffect(static_cast<NativeKind>(k));
    // Side-chain buffers, in effect order, to the effects that read one.
    m->sideChainFloats = static_cast<uint32_t>(outputChannels) * bufferLength;
    m->sideChainBuffers = Allocate<float>(allocator, uint64_t(c.sideChainBufferCount) * m->sideChainFloats);
    int32_t effectCount = 0;
    EffectDefinition** registered = UpdateEffectDefinitions(&effectCount);
    auto pluginEntry = [&](uint32_t e) -> EffectDefinition* {
        const char* name = c.EffectName(e);
        for (int32_t i = 0; name != nullptr && i < effectCount; ++i)
        {
            if (strcmp(registered[i]->Name(), name) == 0)
                return registered[i];
        }
        return nullptr;
    };
    // Buffers are handed out before any unit is created because a send may come earlier in effect
    // order than the target whose buffer it needs.
    uint32_t buffers = 0;
    for (uint32_t e = 0; e < c.effectCount; ++e)
    {
        const int32_t type = c.effects[e].type;
        EffectDefinition* plugin = (type == 0 || type >= 1000) ? pluginEntry(e) : nullptr;
        const bool owner = type == kMixerEffectDuckVolume || type == kMixerEffectReceive ||
            (plugin != nullptr && (plugin->Definition().flags & kEffectFlagSideChainTarget) != 0);
        // Owners beyond the number of buffers in the constant get none; a send aimed at such an
        // effect then gets no unit.
        if (owner && buffers < c.sideChainBufferCount)
            m->effects[e].sideChainBuffer = m->sideChainBuffers + size_t(buffers++) * m->sideChainFloats;
    }
    AudioHostState* host = &GetAudioHostState();
    for (uint32_t e = 0; e < c.effectCount; ++e)
    {
        const AudioMixerEffectConstant& effect = c.effects[e];
        MixerEffectRuntime& record = m->effects[e];
        FMOD::DSP* dsp = nullptr;
        switch (effect.type)
        {
        case kMixerEffectDuckVolume:
            dsp = CreateEffectDSP(system, *m->nativeEffects[kDuck], host, &record, record.sideChainBuffer);
            break;
        case kMixerEffectReceive:
            dsp = CreateEffectDSP(system, *m->nativeEffects[kReceive], host, &record, record.sideChainBuffer);
            break;
        case kMixerEffectSend:
            if (effect.sendTargetEffect < c.effectCount && m->effects[effect.sendTargetEffect].sideChainBuffer != nullptr)
                dsp = CreateEffectDSP(system, *m->nativeEffects[kSend], host, &record, m->effects[effect.sendTargetEffect].sideChainBuffer);
            break;
        case kMixerEffectEmbeddedFader:
        {
            MixerFaderState& fader = m->embeddedFaderStates[effect.groupIndex];
            SetUpFader(fader, rate);
            fader.flags.store(MixerFaderState::kApplyGain, std::memory_order_relaxed);
            // Takes the volume away from the group's meter fader. With neither gain nor metering
            // left in its flags, that meter gets no unit at all.
            m->meterStates[effect.groupIndex].flags.fetch_and(~MixerFaderState::kApplyGain, std::memory_order_relaxed);
            dsp = CreateEffectDSP(system, *m->nativeEffects[kFader], host, &fader);
            break;
        }
        default:
            if (IsEngineBuiltIn(effect.type))
            {
                // A negative type without a case of its own ends up as DSP type 1.
                if (system->createDSPByType(static_cast<FMOD_DSP_TYPE>(effect.type > 0 ? effect.type : 1), &dsp) != FMOD_OK)
                {
                    dsp = nullptr;
                    ErrorString("Could not initialise internal audio effect");
                }
            }
            else
            {
                EffectDefinition* plugin = pluginEntry(e);
                if (plugin != nullptr)
                    dsp = CreateEffectDSP(system, *plugin, host, &record, record.sideChainBuffer);
                if (dsp == nullptr)
                    ErrorString(FormatString("Audio effect %s could not be found. Check that the project contains the correct native audio plugin libraries "
                                             "and that the importer settings are set up correctly.",
                                             c.EffectName(e) != nullptr ? c.EffectName(e) : "")
                                    .c_str());
            }
            break;
        }
        // A send is left out of the message because having no target buffer is an accepted state
        // for it, not a platform failure.
        if (dsp == nullptr && IsEngineBuiltIn(effect.type) && !(effect.type == kMixerEffectSend))
            ErrorString(FormatString("AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not seem to support it.\n", effect.type)
                            .c_str());
        record.dsp = dsp;
        if (dsp != nullptr)
        {
            // Kept out of the signal until the whole chain is connected; the loops near the end of
            // this function switch it on.
            MIXER_CHECKED(dsp->setBypass(true));
            if (FMOD::ChannelGroup* group = m->groupChannelGroups[effect.groupIndex])
                MIXER_CHECKED(group->addDSP(dsp, nullptr));
        }
    }
    for (uint32_t g = 0; g < c.groupCount; ++g)
    {
        MixerFaderState& meter = m->meterStates[g];
        if ((meter.flags.load(std::memory_order_relaxed) & (MixerFaderState::kApplyGain | MixerFaderState::kMetering)) == 0)
            continue;
        FMOD::DSP* dsp = CreateEffectDSP(system, *m->nativeEffects[kMeter], host, &meter);
        m->groupMeterDSPs[g] = dsp;
        if (dsp != nullptr)
        {
            MIXER_CHECKED(dsp->setBypass(true));
            if (FMOD::ChannelGroup* group = m->groupChannelGroups[g])
                MIXER_CHECKED(group->addDSP(dsp, nullptr));
        }
    }
    for (uint32_t g = 0; g < c.groupCount; ++g)
    {
        FMOD::ChannelGroup* group = m->groupChannelGroups[g];
        if (group != nullptr && system->createDSPByType(FMOD_DSP_TYPE_MIXER, &m->groupHeadDSPs[g]) == FMOD_OK)
            MIXER_CHECKED(group->addDSP(m->groupHeadDSPs[g], nullptr));
    }
    // Needs the finished chain, since inserting another unit would change which neighbours an
    // effect has. For an effect with a wet level, the link to its output becomes the wet path, and
    // a second link from its input straight to its output becomes the dry one.
    for (uint32_t e = 0; e < c.effectCount; ++e)
    {
        const AudioMixerEffectConstant& effect = c.effects[e];
        MixerEffectRuntime& record = m->effects[e];
        // Effects without a wet level parameter keep this 1, so they are not bypassed for silence.
        // A missing unit reads as 0.
        record.currentLevel.store(record.dsp != nullptr ? 1.0f : 0.0f, std::memory_order_relaxed);
        record.previousLevel = record.currentLevel.load(std::memory_order_relaxed);
        if (record.dsp == nullptr || effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive || effect.type == kMixerEffectSend ||
            effect.wetLevelParameter == kMixerNoIndex)
            continue;
        FMOD::DSP* input = nullptr;
        FMOD::DSP* output = nullptr;
        MIXER_CHECKED(record.dsp->getInput(0, &input, nullptr));
        MIXER_CHECKED(record.dsp->getOutput(0, &output, &record.wet));
        if (input != nullptr && output != nullptr)
            MIXER_CHECKED(output->addInput(input, &record.dry));
    }
    const float* start = c.SnapshotValues(0);
    for (uint64_t p = 0; p < m->parameterCount; ++p)
    {
        m->startValues[p] = start[p];
        m->lastAppliedValues[p] = kNotSet;
    }
    for (uint32_t i = 0; i < c.exposedParameterCount; ++i)
        m->exposedValues[i] = kNotSet;
    // Starting at the end of a transition makes the first update settle on the target snapshot,
    // whatever startValues holds.
    m->transitionProgress = 1.0f;
    m->transitionTime = 0.0f;
    m->targetSnapshot = std::clamp(startSnapshot, 0, static_cast<int32_t>(c.snapshotCount) - 1);
    for (uint32_t e = 0; e < c.effectCount; ++e)
    {
        if (m->effects[e].dsp != nullptr)
            MIXER_CHECKED(m->effects[e].dsp->setBypass(false));
    }
    for (uint32_t g = 0; g < c.groupCount; ++g)
    {
        if (m->groupMeterDSPs[g] != nullptr)
            MIXER_CHECKED(m->groupMeterDSPs[g]->setBypass(false));
    }
    if (suspend)
        m->meterStates[0].flags.fetch_or(MixerFaderState::kSuspendMonitoring, std::memory_order_relaxed);
    // Fills currentValues and pushes the initial state. A threshold of 0 cannot suspend the mixer
    // here.
    UpdateAudioMixerMemory(c, *m, system, 0.0f, 0.0f);
    return m;
}

// Advances the transition, computes the values, marks the changed ones, applies them to groups and
// effects, and finally decides whether the mixer may sleep. The marks have to be made before
// lastAppliedValues is overwritten.
void UpdateAudioMixerMemory(const AudioMixerConstantView& c, AudioMixerMemory& m, FMOD::System*, float deltaTime, float threshold)
{
    // With a 0.5 s transition and updates 0.1 s apart, progress grows by 0.2 per call. A time of 0
    // finishes at once and avoids the division.
    if (m.transitionTime > 0.0f)
        m.transitionProgress += deltaTime / m.transitionTime;
    else
        m.transitionProgress = 1.0f;
    m.transitionProgress = std::min(m.transitionProgress, 1.0f);
    const float t = m.transitionProgress;
    if (!m.useTargetValues)
    {
        const uint32_t snapshot = static_cast<uint32_t>(m.targetSnapshot);
        const float* target = c.SnapshotValues(snapshot);
        const uint32_t type = c.snapshots[snapshot].interpolationType;
        for (uint64_t p = 0; p < m.parameterCount; ++p)
            m.currentValues[p] = m.startValues[p] == target[p] ? target[p] : MixerInterpolate(type, m.startValues[p], target[p], t);
        const uint32_t* types = c.OverrideTypes(snapshot);
        const uint32_t* parameters = c.OverrideParameters(snapshot);
        // Second pass: parameters with a curve of their own replace the result from the snapshot's
        // general curve.
        for (uint32_t i = 0; i < c.snapshots[snapshot].overrideCount; ++i)
        {
            const uint32_t p = parameters[i];
            m.currentValues[p] = m.startValues[p] == target[p] ? target[p] : MixerInterpolate(types[i], m.startValues[p], target[p], t);
        }
    }
    else
    {
        // Blending towards explicit target values is linear; the curve types belong to snapshots.
        for (uint64_t p = 0; p < m.parameterCount; ++p)
            m.currentValues[p] = m.startValues[p] + t * (m.targetValues[p] - m.startValues[p]);
    }
    // Applied last, so an exposed value wins over snapshots and running transitions.
    for (uint32_t i = 0; i < c.exposedParameterCount; ++i)
    {
        if (m.exposedValues[i] != kNotSet)
            m.currentValues[c.exposedParameters[i]] = m.exposedValues[i];
    }
    for (uint64_t p = 0; p < m.parameterCount; ++p)
        m.changed[p] = m.currentValues[p] != m.lastAppliedValues[p] ? 1 : 0;
    for (uint32_t g = 0; g < c.groupCount; ++g)
    {
        const AudioMixerGroupConstant& group = c.groups[g];
        FMOD::ChannelGroup* channelGroup = m.groupChannelGroups[g];
        if (m.changed[group.volumeParameter])
        {
            const float gain = MixerDecibelToGain(m.currentValues[group.volumeParameter]);
            for (MixerFaderState* state : {&m.embeddedFaderStates[g], &m.meterStates[g]})
            {
                // Only the fader that is responsible for the group's volume receives the gain.
                if ((state->flags.load(std::memory_order_relaxed) & MixerFaderState::kApplyGain) != 0)
                    state->targetGain.store(gain, std::memory_order_relaxed);
            }
            if (channelGroup != nullptr)
                channelGroup->setGroupVolume(gain);
        }
        if (m.changed[group.pitchParameter] && channelGroup != nullptr)
            channelGroup->setPitch(m.currentValues[group.pitchParameter]);
    }
    for (uint32_t e = 0; e < c.effectCount; ++e)
    {
        const AudioMixerEffectConstant& effect = c.effects[e];
        MixerEffectRuntime& record = m.effects[e];
        if (record.dsp == nullptr)
            continue;
        // A changed wet level splits the signal: at level 0.25 with a dry factor of 1, wet gets
        // 0.25 and dry gets 0.75.
        if (effect.wetLevelParameter != kMixerNoIndex && m.changed[effect.wetLevelParameter])
        {
            const float level = MixerDecibelToGain(m.currentValues[effect.wetLevelParameter]);
            record.currentLevel.store(level, std::memory_order_relaxed);
            if (record.wet != nullptr && record.dry != nullptr)
            {
                // The referenced effect's current level is the dry factor.
                const float dryFactor = effect.dryLevelReferenceEffect != kMixerNoIndex ? m.effects[effect.dryLevelReferenceEffect].currentLevel.load() : 1.0f;
                record.wet->setMix(level);
                record.dry->setMix((1.0f - level) * dryFactor);
            }
        }
        const float level = record.currentLevel.load(std::memory_order_relaxed);
        // Types of 0 and above are bypassed when silent or when the group or effect asks for it.
        // Negative types keep running regardless, except a send at level 0, which has nothing to
        // add.
        const bool wanted = (level == 0.0f || c.groups[effect.groupIndex].bypassEffects != 0 || effect.bypass != 0) &&
            (effect.type >= 0 || (effect.type == kMixerEffectSend && level == 0.0f));
        bool bypassed = false;
        // The current state is asked first, so FMOD is only told about real changes.
        if (record.dsp->getBypass(&bypassed) == FMOD_OK && bypassed != wanted)
            record.dsp->setBypass(wanted);
        const uint32_t* parameters = c.EffectParameters(e);
        for (uint32_t i = 0; i < effect.parameterCount; ++i)
        {
            // The position in the effect's parameter list is the unit's own parameter index; the
            // list entry is the index into the mixer's values.
            if (m.changed[parameters[i]])
                record.dsp->setParameter(static_cast<int>(i), m.currentValues[parameters[i]]);
        }
    }
    for (uint64_t p = 0; p < m.parameterCount; ++p)
        m.lastAppliedValues[p] = m.currentValues[p];
    MixerFaderState& master = m.meterStates[0];
    // Anything playing keeps the mixer awake or wakes it. Otherwise it may sleep when monitoring
    // is on, the measured level is under the threshold and the hold has run down to 0.
    if (TreePlays(m.groupChannelGroups[0], 0))
        SetMixerSuspended(m, false);
    else if ((master.flags.load(std::memory_order_relaxed) & MixerFaderState::kSuspendMonitoring) != 0 &&
             threshold > master.suspendLevel.load(std::memory_order_relaxed) && master.suspendHold.load(std::memory_order_relaxed) == 0)
    {
        // Marks the mixer as asleep, so later updates do not suspend it again. Waking it in
        // SetMixerSuspended replaces the -1 with a fresh hold.
        master.suspendHold.store(-1, std::memory_order_relaxed);
        SetMixerSuspended(m, true);
    }
}

// Switches the root group's head unit on or off, which stops or resumes processing of the whole
// tree below it.
void SetMixerSuspended(AudioMixerMemory& m, bool suspend)
{
    FMOD::DSP* head = nullptr;
    if (m.groupChannelGroups[0] == nullptr || m.groupChannelGroups[0]->getDSPHead(&head) != FMOD_OK || head == nullptr)
        return;
    bool active = false;
    head->getActive(&active);
    // A mixer woken up is kept awake for a second of samples.
    if (!active && !suspend)
        m.meterStates[0].suspendHold.store(m.outputRate, std::memory_order_relaxed);
    head->setActive(!suspend);
}

// A mixer whose head unit cannot be reached is reported as awake.
bool IsMixerSuspended(const AudioMixerMemory& m)
{
    FMOD::DSP* head = nullptr;
    bool active = true;
    if (m.groupChannelGroups[0] != nullptr && m.groupChannelGroups[0]->getDSPHead(&head) == FMOD_OK && head != nullptr)
        head->getActive(&active);
    return !active;
}

// Frees what CreateAudioMixerMemory made, and needs the same allocator. Null is accepted.
void DestroyAudioMixerMemory(AudioMixerMemory* m, FMOD::System* system, AudioMixerAllocator& allocator)
{
    if (m == nullptr)
        return;
    const AudioMixerConstantView& c = *m->constant;
    for (uint32_t e = 0; e < c.effectCount; ++e)
    {
        if (m->effects[e].dsp != nullptr)
            MIXER_CHECKED(m->effects[e].dsp->release());
    }
    for (uint32_t g = 0; g < c.groupCount; ++g)
    {
        if (m->groupMeterDSPs[g] != nullptr)
            MIXER_CHECKED(m->groupMeterDSPs[g]->release());
        if (m->groupHeadDSPs[g] != nullptr)
            MIXER_CHECKED(m->groupHeadDSPs[g]->release());
        if (m->groupChannelGroups[g] != nullptr)
            MIXER_CHECKED(m->groupChannelGroups[g]->release());
    }
    if (m->muteGroup != nullptr)
        MIXER_CHECKED(m->muteGroup->release());
    // Runs after all releases and before any memory goes, because the units held pointers to the
    // definitions, fader states, records and side-chain buffers freed below.
    if (system != nullptr)
        MIXER_CHECKED(system->update());
    for (EffectDefinition* native : m->nativeEffects)
        DestroyEffectDefinition(native);
    // Every array allocated in CreateAudioMixerMemory has to be listed here; null entries come
    // from counts of 0.
    void* arrays[] = {m->groupChannelGroups, m->groupMeterDSPs, m->groupHeadDSPs, m->embeddedFaderStates, m->meterStates, m->effects,   m->startValues, m->currentValues,
                      m->lastAppliedValues,  m->targetValues,   m->changed,             m->exposedValues, m->groupSilenced, m->sideChainBuffers};
    for (void* block : arrays)
    {
        if (block != nullptr)
            allocator.Free(block);
    }
    allocator.Free(m);
}

// ---- the mixer ----

AudioMixer::AudioMixer(const void* constant, size_t size, const char* name) : m_Name(name != nullptr ? name : "")
{
    // A constant that fails to read leaves the mixer registered but unable to start:
    // EnsureRuntimeInitialized refuses it from then on.
    m_Valid = ReadAudioMixerConstant(constant, size, m_View, &m_ConstantError);
    if (!m_Valid)
        FreeAudioMixerView(m_View);
    if (AudioManager* manager = GetAudioManagerPtr())
    {
        manager->AddSoundSystemClient(this);
        manager->AddMixer(this);
    }
}

AudioMixer::~AudioMixer()
{
    // Must come before the view is freed, as the teardown still reads its counts.
    ReleaseRuntime();
    if (AudioManager* manager = GetAudioManagerPtr())
    {
        manager->RemoveSoundSystemClient(this);
        manager->RemoveMixer(this);
    }
    FreeAudioMixerView(m_View);
}

// Creates the runtime on first need and is cheap afterwards, so the public calls can all begin
// with it. It returns false while audio is disabled or when the constant was invalid.
bool AudioMixer::EnsureRuntimeInitialized()
{
    if (m_Memory != nullptr)
        return true;
    if (AudioIsDisabled() || !m_Valid)
        return false;
    FMOD::System* system = GetAudioManager().GetFMODSystem();
    m_Memory = CreateAudioMixerMemory(m_View, system, m_Allocator != nullptr ? *m_Allocator : m_DefaultAllocator, m_StartSnapshot, m_SuspendEnabled);
    // Runs after m_Memory is set, so a call back into this mixer during the rerouting finds it
    // initialized and does not build a second runtime.
    ApplyMuteSolo();
    return m_Memory != nullptr;
}

void AudioMixer::ReleaseRuntime()
{
    if (m_Memory == nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    // Picks the allocator by the same rule as creation, so m_Allocator must not change while a
    // runtime exists.
    DestroyAudioMixerMemory(m_Memory, manager != nullptr ? manager->GetFMODSystem() : nullptr, m_Allocator != nullptr ? *m_Allocator : m_DefaultAllocator);
    m_Memory = nullptr;
}

void AudioMixer::Update(float deltaTime)
{
    if (!EnsureRuntimeInitialized())
    {
        ErrorString("Mixer is not initialized");
        return;
    }
    // With suspending off the threshold is 0, and a power level is never below that.
    const float threshold = m_SuspendEnabled ? MixerDecibelToPower(m_SuspendThreshold) : 0.0f;
    UpdateAudioMixerMemory(m_View, *m_Memory, GetAudioManager().GetFMODSystem(), deltaTime, threshold);
}

// Connects the root group to its destination: the chosen group of the output mixer, or the
// manager's effects group when there is none or it cannot be found.
void AudioMixer::RouteOutput()
{
    if (!EnsureRuntimeInitialized())
    {
        ErrorString("Mixer is not initialized");
        return;
    }
    FMOD::ChannelGroup* target = GetAudioManager().GetChannelGroup_FX_UseVolume();
    if (m_OutputMixer != nullptr)
    {
        // This starts the output mixer if needed. If the chosen group is silenced, its mute group
        // comes back and this whole mixer goes quiet with it.
        FMOD::ChannelGroup* group = m_OutputMixer->m_Valid ? m_OutputMixer->GetGroupChannelGroup(m_OutputGroup) : nullptr;
        if (group != nullptr)
            target = group;
        else
            ErrorString(FormatString("Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.", m_Name.c_str()).c_str());
    }
    if (target != nullptr && m_Memory->groupChannelGroups[0] != nullptr)
        MIXER_CHECKED(target->addGroup(m_Memory->groupChannelGroups[0]));
}

// Finds a group by its GUID and returns null if it is unknown. Callers should ask again after a
// mute or solo change, since the answer switches between the group and the mute group.
FMOD::ChannelGroup* AudioMixer::GetGroupChannelGroup(const AudioMixerGUID& guid)
{
    if (!EnsureRuntimeInitialized())
    {
        ErrorString("Mixer is not initialized");
        return nullptr;
    }
    for (uint32_t g = 0; g < m_View.groupCount; ++g)
    {
        if (memcmp(m_View.groupGUIDs[g].words, guid.words, sizeof(guid.words)) == 0)
            return m_Memory->groupSilenced[g] != 0 ? m_Memory->muteGroup : m_Memory->groupChannelGroups[g];
    }
    return nullptr;
}

// Wakes this mixer and each one it feeds, because a sound is heard only if every mixer on the way
// to the output is active.
void AudioMixer::WakeOutputChain()
{
    // A chain that loops back on itself ends where it began.
    AudioMixer* mixer = this;
    // The depth limit ends loops further along the chain that never come back to this mixer.
    for (int depth = 0; mixer != nullptr && depth < 64; ++depth)
    {
        if (!mixer->EnsureRuntimeInitialized())
        {
            ErrorString("Mixer is not initialized");
            return;
        }
        SetMixerSuspended(*mixer->m_Memory, false);
        mixer = mixer->m_OutputMixer;
        if (mixer == this)
            break;
    }
}

// Works out which groups are silent. Without a solo, a mute covers the group and everything below
// it. With any solo, mutes are ignored and only soloed groups, their descendants and their
// ancestors stay open. Example: 1 and 3 are children of 0, and 2 is a soloed child of 1. Then 2 is
// under solo, 1 and 0 are above it, and only 3 is silenced.
void AudioMixer::ApplyMuteSolo()
{
    if (m_Memory == nullptr)
        return;
    bool anySolo = false;
    for (uint32_t g = 0; g < m_View.groupCount; ++g)
        anySolo = anySolo || m_View.groups[g].solo != 0;
    // Parents come before their children: one pass down the tree, one up.
    std::vector<uint8_t> underSolo(m_View.groupCount, 0), aboveSolo(m_View.groupCount, 0), muted(m_View.groupCount, 0);
    for (uint32_t g = 0; g < m_View.groupCount; ++g)
    {
        const int32_t parent = m_View.groups[g].parentIndex;
        underSolo[g] = m_View.groups[g].solo != 0 || (parent >= 0 && underSolo[parent] != 0);
        muted[g] = m_View.groups[g].mute != 0 || (parent >= 0 && muted[parent] != 0);
    }
    // Visits the last group down to group 1, so a mark set on a parent is itself passed on later
    // in the same loop. Group 0 has no parent to mark.
    for (uint32_t g = m_View.groupCount; g-- > 1;)
    {
        if (underSolo[g] != 0 || aboveSolo[g] != 0)
            aboveSolo[m_View.groups[g].parentIndex] = 1;
    }
    for (uint32_t g = 0; g < m_View.groupCount; ++g)
        SetGroupSilenced(g, anySolo ? (underSolo[g] == 0 && aboveSolo[g] == 0) : muted[g] != 0);
    // The silenced flags only change what GetGroupChannelGroup returns, so existing routes have to
    // be worked out again.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UpdateRouting();
}

void AudioMixer::SetGroupSilenced(uint32_t group, bool silenced)
{
    if (m_Memory == nullptr || group >= m_View.groupCount)
        return;
    m_Memory->groupSilenced[group] = silenced ? 1 : 0;
    for (uint32_t e = 0; e < m_View.effectCount; ++e)
    {
        if (m_View.effects[e].groupIndex != group || m_View.effects[e].type < 0)
            continue;
        // Tells the effects in the group about the mute through their state flags, leaving the
        // other bits as they are. Negative types are skipped above.
        if (EffectInstanceState* state = EffectStateOf(m_Memory->effects[e].dsp))
            state->flags = silenced ? (state->flags | kEffectStateGroupMuted) : (state->flags & ~kEffectStateGroupMuted);
    }
}

// Starts a move to another snapshot, which the following updates carry out. An index outside the
// range is clamped to the nearest snapshot.
void AudioMixer::TransitionToSnapshot(int32_t snapshot, float seconds)
{
    if (!EnsureRuntimeInitialized())
    {
        ErrorString("Mixer is not initialized");
        return;
    }
    // Starting from the values in effect right now lets a new transition interrupt a running one
    // without a jump.
    for (uint64_t p = 0; p < m_Memory->parameterCount; ++p)
        m_Memory->startValues[p] = m_Memory->currentValues[p];
    m_Memory->useTargetValues = false;
    m_Memory->targetSnapshot = std::clamp(snapshot, 0, static_cast<int32_t>(m_View.snapshotCount) - 1);
    // Negative times and NaN become 0, and the next update then completes the change in one step.
    m_Memory->transitionTime = seconds > 0.0f ? seconds : 0.0f;
    m_Memory->transitionProgress = 0.0f;
}

void AudioMixer::SetExposedValue(uint32_t exposed, float value)
{
    if (!EnsureRuntimeInitialized())
    {
        ErrorString("Mixer is not initialized");
        return;
    }
    // The value takes effect at the next update and stays until replaced; storing negative
    // infinity gives the parameter back to the snapshots. An index out of range is ignored.
    if (exposed < m_View.exposedParameterCount)
        m_Memory->exposedValues[exposed] = value;
}
