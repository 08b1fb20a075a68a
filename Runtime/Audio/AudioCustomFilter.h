#pragma once

#include <atomic>

#include "Platform/Audio/PlatformAudio.h"

class AudioListener;
class AudioSource;
class Behaviour;

// A script component with OnAudioFilterRead as an audio filter: a DSP whose read callback (the
// layer's mixer thread) hands the block to the script in a managed float array and takes it back.
// The script host makes one for a script component through the audio module.
class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(Behaviour* behaviour);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    void CreateDSP();
    FMOD::DSP* GetDSP();
    FMOD::DSP* GetDSPIfCreated() const { return m_DSP; }
    void ReleaseDSP();

    Behaviour* GetBehaviour() const { return m_Behaviour; }
    // The source that plays it as a generator, and the listener whose chain holds it.
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    void SetListener(AudioListener* listener) { m_Listener = listener; }
    AudioListener* GetListener() const { return m_Listener; }
    bool InCallback() const { return m_InCallback.load(std::memory_order_relaxed); }
    // The behaviour's enabled state as the mixer thread sees it: set with the bypass (the
    // behaviour's enabling and disabling set both on the main thread).
    void SetEnabled(bool enabled) { m_Enabled.store(enabled, std::memory_order_relaxed); }
    bool IsEnabled() const { return m_Enabled.load(std::memory_order_relaxed); }
    // The filter a unit belongs to; null for other units.
    static AudioCustomFilter* OfDSP(FMOD::DSP* dsp);

    // The bypass kept across a sound-system reset.
    bool m_SavedBypassState = false;

    // Every filter there is, oldest first (the manager's shutdown and reset walk them).
    static AudioCustomFilter* First();
    AudioCustomFilter* Next() const { return m_NextFilter; }

    static FMOD_RESULT ReadCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int inChannels, int outChannels);

private:
    FMOD::DSP* m_DSP = nullptr;
    Behaviour* m_Behaviour;
    std::atomic<bool> m_InCallback{false};
    std::atomic<bool> m_Enabled{false};
    AudioSource* m_PlayingSource = nullptr;
    AudioListener* m_Listener = nullptr;
    AudioCustomFilter* m_PrevFilter = nullptr;
    AudioCustomFilter* m_NextFilter = nullptr;
};

// The unit of a built-in filter component: its enabled flag, its unit type (0x10000: none) and
// its unit, made on first ask.
struct BuiltinFilterDSP
{
    static constexpr int kNoType = 0x10000;
    bool enabled = true;
    int type = kNoType;
    FMOD::DSP* dsp = nullptr;
};
FMOD::DSP* GetOrCreateBuiltinFilterDSP(BuiltinFilterDSP& filter);
// The low-pass filter's cutoff (its unit's parameter 0), when it has a unit.
void SetLowPassCutoffFrequency(BuiltinFilterDSP& filter, float cutoff);
void ReleaseBuiltinFilterDSP(BuiltinFilterDSP& filter);
