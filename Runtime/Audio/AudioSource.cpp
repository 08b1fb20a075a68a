#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Logging/LogAssert.h"

PALVO_IMPLEMENT_CLASS(AudioBehaviour)
PALVO_IMPLEMENT_CLASS(AudioSource)
PALVO_IMPLEMENT_TRANSFERS(AudioSource)

void AudioSource::SetAudioClip(AudioClip* clip)
{
    if (m_AudioClip.GetInstanceID() == (clip != nullptr ? clip->GetInstanceID() : 0))
        return;
    Stop();
    m_AudioClip = PPtr<AudioClip>(clip);
}

AudioClip* AudioSource::GetAudioClip() const { return m_AudioClip; }

void AudioSource::Play(double delaySeconds)
{
    if (!GetEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    m_PlayDelay = delaySeconds;
    m_Playing = true;
}
