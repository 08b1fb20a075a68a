#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"

class AudioClip;

class AudioBehaviour : public Behaviour
{
    PALVO_DECLARE_ABSTRACT_CLASS(AudioBehaviour, Behaviour, 180)

public:
    AudioBehaviour(int32_t memoryLabel, ObjectCreationMode mode) : Behaviour(memoryLabel, mode) {}
    static void InitializeClass() = delete;
    static void CleanupClass() = delete;
};

// The least audio source: the clip it plays and whether (and after what delay) it plays. The
// mixer comes with the audio system.
class AudioSource : public AudioBehaviour
{
    PALVO_DECLARE_CLASS(AudioSource, AudioBehaviour, 82)
    PALVO_DECLARE_TRANSFERS()

public:
    AudioSource(int32_t memoryLabel, ObjectCreationMode mode) : AudioBehaviour(memoryLabel, mode) {}
    static void InitializeClass() {}
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_AudioClip, "m_audioClip");
    }

    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}

    // Stops the source and stores the clip when it differs from the current one.
    void SetAudioClip(AudioClip* clip);
    AudioClip* GetAudioClip() const;
    // Starts playback after the delay; a disabled source is refused.
    void Play(double delaySeconds);
    void Stop() { m_Playing = false; }
    bool IsPlaying() const { return m_Playing; }
    double GetPlayDelay() const { return m_PlayDelay; }

private:
    PPtr<AudioClip> m_AudioClip;
    bool m_Playing = false;
    double m_PlayDelay = 0.0;
};
