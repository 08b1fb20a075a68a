#pragma once

// The mixer runtime: a mixer constant made into channel groups and effect units, its parameters
// evaluated every frame (snapshot transitions, values set by scripts) and applied as gains, mute,
// solo and bypass, its master group routed into another mixer's group or the output, and the
// whole suspended while its output is silent.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/Audio/PlatformAudio.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"

struct EffectDefinition;

// What the runtime's records are allocated with (the mixer provides it).
class AudioMixerAllocator
{
public:
    virtual ~AudioMixerAllocator() {}
    virtual void* Allocate(size_t size, size_t alignment);
    virtual void Free(void* block);
};

// The fast forms: a gain of decibels (-80 dB or less is 0), and a power ratio of decibels.
float MixerDecibelToGain(float decibels);
float MixerDecibelToPower(float decibels);
// From s to e at t with an interpolation type (0 linear, 1 smooth, 2 squared, 3 square root,
// 4 at once, 5 at the end; others 0).
float MixerInterpolate(uint32_t type, float s, float e, float t);

// A fader's and meter's state (256 bytes), shared with its unit on the mixer thread.
struct MixerFaderState
{
    enum : uint32_t
    {
        kApplyGain = 1,
        kMetering = 2,
        kSuspendMonitoring = 4,
    };
    struct Meter
    {
        float meanSquare;
        float peak;
        float heldPeak;
        int32_t holdCounter;
    };
    std::atomic<float> targetGain;
    std::atomic<float> currentGain;
    float rmsCoefficient;
    float peakRelease;
    float heldPeakDecay;
    std::atomic<float> suspendLevel;
    int32_t holdLength;
    std::atomic<uint32_t> flags;
    std::atomic<int32_t> suspendHold;
    uint32_t padding;
    Meter meters[8];
    std::atomic<float> maxPeak;
    std::atomic<float> heldPeak;
    std::atomic<float> rms;
    std::atomic<float> heldRms;
    uint8_t reserved[72];
};
static_assert(sizeof(MixerFaderState) == 256);

// An effect's runtime record (40 bytes).
struct MixerEffectRuntime
{
    FMOD::DSP* dsp;
    FMOD::DSPConnection* wet;
    FMOD::DSPConnection* dry;
    std::atomic<float> currentLevel;
    float previousLevel;
    float* sideChainBuffer;
};
static_assert(sizeof(MixerEffectRuntime) == 40);

struct AudioMixerMemory
{
    FMOD::ChannelGroup** groupChannelGroups;
    FMOD::DSP** groupMeterDSPs;
    MixerFaderState* embeddedFaderStates;
    MixerFaderState* meterStates;
    MixerEffectRuntime* effects;
    uint64_t parameterCount;
    float* startValues;
    float* currentValues;
    float* lastAppliedValues;
    uint8_t* changed;
    float* exposedValues;
    float transitionProgress;
    float transitionTime;
    float* targetValues;
    bool useTargetValues;
    int32_t targetSnapshot;
    uint8_t* groupSilenced;
    FMOD::ChannelGroup* muteGroup;
    float* sideChainBuffers;
    const AudioMixerConstantView* constant;
    // Ours: a pass-through unit on top of each group's effects, so that an effect's output is
    // inside its group wherever the group is routed; what the units need back, and the engine's
    // effects' own entries.
    FMOD::DSP** groupHeadDSPs;
    int32_t outputRate;
    uint32_t sideChainFloats;
    EffectDefinition* nativeEffects[5];
};

AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstantView& constant, FMOD::System* system, AudioMixerAllocator& allocator, int32_t startSnapshot,
                                         bool suspend);
void UpdateAudioMixerMemory(const AudioMixerConstantView& constant, AudioMixerMemory& memory, FMOD::System* system, float deltaTime, float threshold);
void DestroyAudioMixerMemory(AudioMixerMemory* memory, FMOD::System* system, AudioMixerAllocator& allocator);
void SetMixerSuspended(AudioMixerMemory& memory, bool suspend);
bool IsMixerSuspended(const AudioMixerMemory& memory);

// The native effects' process callbacks, for tests and benchmarks: the fader and meter on a
// fader state, and "Duck Volume" (its parameters in order: threshold, ratio, attack time, release
// time, make-up gain, knee, side-chain mix).
int32_t MixerFaderProcess(MixerFaderState& state, const float* in, float* out, uint32_t frames, int32_t channels);

// A mixer over its constant. The constant's blob stays the caller's; a blob that fails its checks
// leaves the mixer without runtime.
class AudioMixer : public AudioSoundSystemClient
{
public:
    AudioMixer(const void* constant, size_t size, const char* name);
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    bool EnsureRuntimeInitialized();
    void ReleaseRuntime();
    void Update(float deltaTime);
    void RouteOutput();
    FMOD::ChannelGroup* GetGroupChannelGroup(const AudioMixerGUID& guid);
    void WakeOutputChain();
    void ApplyMuteSolo();
    void SetGroupSilenced(uint32_t group, bool silenced);
    // Starts a transition from the current values to a snapshot over `seconds` (0: at once).
    void TransitionToSnapshot(int32_t snapshot, float seconds);
    // A value scripts set (-infinity: none).
    void SetExposedValue(uint32_t exposed, float value);

    void ReleaseSoundObjects() override { ReleaseRuntime(); }

    const std::string& GetName() const { return m_Name; }
    bool IsConstantValid() const { return m_Valid; }
    const std::string& GetConstantError() const { return m_ConstantError; }
    AudioMixerMemory* GetMemory() const { return m_Memory; }
    const AudioMixerConstantView& GetConstant() const { return m_View; }

    // The group of another mixer this one plays into (none: "FX_UseVol").
    AudioMixer* m_OutputMixer = nullptr;
    AudioMixerGUID m_OutputGroup{};
    int32_t m_StartSnapshot = 0;
    bool m_SuspendEnabled = false;
    float m_SuspendThreshold = -80.0f;
    AudioMixerAllocator* m_Allocator = nullptr;

private:
    AudioMixerConstantView m_View;
    bool m_Valid = false;
    std::string m_ConstantError;
    std::string m_Name;
    AudioMixerAllocator m_DefaultAllocator;
    AudioMixerMemory* m_Memory = nullptr;
};
