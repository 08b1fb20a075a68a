#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/PersistentManager.h"

PALVO_IMPLEMENT_CLASS(SampleClip)
PALVO_IMPLEMENT_TRANSFERS(SampleClip)
PALVO_IMPLEMENT_CLASS(AudioClip)
PALVO_IMPLEMENT_TRANSFERS(AudioClip)

namespace
{
bool AudioIsDisabled()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager == nullptr || manager->IsAudioDisabled() || manager->GetSoundManager() == nullptr;
}
}

SampleClip::SampleClip(int32_t memoryLabel, ObjectCreationMode mode) : NamedObject(memoryLabel, mode) {}

SampleClip::~SampleClip() = default;

void SampleClip::CleanupBeforeDestroy()
{
    m_Sound.Release();
    m_ModifiedNode.RemoveFromList();
    NamedObject::CleanupBeforeDestroy();
}

SoundHandle::LoadState SampleClip::GetLoadState() const
{
    if (AudioIsDisabled())
        return SoundHandle::kLoadStateUnloaded;
    SoundHandle::Instance* instance = m_Sound.operator->();
    return instance != nullptr ? instance->GetLoadState() : SoundHandle::kLoadStateUnloaded;
}

FMOD_MODE SampleClip::CalculateMode() const
{
    FMOD_MODE mode = FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL;
    if (m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8)
        mode = FMOD_HARDWARE | FMOD_3D | FMOD_LOOP_NORMAL;
    if (m_IsTrackerFormat)
    {
        mode |= FMOD_ACCURATETIME;
        if (m_LoadInBackground)
            ErrorStringObject("At present background loading of tracked music files is not supported and will therefore block the system. Consider "
                              "changing the load type of the AudioClip such that it is loaded when the scene is initialized.",
                              GetInstanceID());
    }
    else if (m_LoadInBackground)
        mode |= FMOD_NONBLOCKING;

    int32_t loadType = m_LoadType;
    if (m_Channels <= 2)
    {
        if (loadType == kStreaming && m_Length < 0.5f)
            loadType = kCompressedInMemory;
    }
    else if (loadType == kCompressedInMemory && m_CompressionFormat != 0)
        loadType = kStreaming;

    if (loadType == kStreaming)
        mode |= FMOD_CREATESTREAM;
    else if (loadType == kCompressedInMemory)
        mode |= FMOD_CREATECOMPRESSEDSAMPLE;
    else
        mode |= FMOD_CREATESAMPLE;
    return mode;
}

uint32_t SampleClip::CalculateHandleFlags(FMOD_MODE mode) const
{
    if (mode & FMOD_CREATESTREAM)
        return SoundHandle::kFlagInstancePerChannel;
    if (m_IsTrackerFormat && m_LoadType == kCompressedInMemory)
        return SoundHandle::kFlagInstancePerChannel;
    return 0;
}

void SampleClip::LoadSound()
{
    if (!m_PreloadAudioData && !m_LoadRequested)
        return;
    if (m_Resource.m_Source.empty())
        return;
    const FMOD_MODE mode = CalculateMode();
    m_Sound = GetSoundManager().GetHandle(m_Resource, m_SubsoundIndex, mode, CalculateHandleFlags(mode), this, false);
}

bool SampleClip::LoadAudioData()
{
    if (AudioIsDisabled())
        return true;
    if (m_LoadRequested || m_PreloadAudioData)
        return false;
    m_LoadRequested = true;
    LoadSound();
    GetSoundManager().RegisterModifiedClip(*this);
    return true;
}

bool SampleClip::UnloadAudioData()
{
    if (AudioIsDisabled())
        return true;
    if (m_PreloadAudioData)
    {
        ErrorStringObject("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData().", GetInstanceID());
        return false;
    }
    if (!m_LoadRequested)
        return false;
    SoundHandle::Instance* instance = m_Sound.operator->();
    if (instance != nullptr && instance->GetLoadState() != SoundHandle::kLoadStateLoaded && instance->GetLoadState() != SoundHandle::kLoadStateFailed)
        WarningString("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some scripts may be doing too "
                      "many dynamic load/unload operations which will negatively affect performance.");
    m_LoadRequested = false;
    GetSoundManager().UnloadDynamicClip(*this);
    return true;
}

void SampleClip::ReloadFromDisk()
{
    m_ModifiedNode.RemoveFromList();
    GetPersistentManager().ReloadObjectFromDisk(*this);
}

SoundChannel SampleClip::CreateChannel(bool paused, uint64_t startTime)
{
    if (AudioIsDisabled())
        return SoundChannel();
    if (m_Sound.IsEmpty())
        LoadSound();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    if (SoundChannelInstance* instance = channel.operator->())
    {
        if (startTime != 0)
            FMOD_CHECKED(instance->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<unsigned>(startTime >> 32), static_cast<unsigned>(startTime)));
    }
    return channel;
}

AudioClip::AudioClip(int32_t memoryLabel, ObjectCreationMode mode) : SampleClip(memoryLabel, mode) {}

AudioClip::~AudioClip() = default;

void AudioClip::CleanupBeforeDestroy()
{
    if (m_PreparedSound != nullptr && GetSoundManagerPtr() != nullptr)
    {
        // Opened while loading but never taken over: it still belongs to no list.
        SoundHandle::Instance* prepared = m_PreparedSound;
        m_PreparedSound = nullptr;
        SoundHandle handle = GetSoundManager().IntegrateFMODSound(prepared, m_Resource, 0, m_SubsoundIndex, SoundHandle::kLoadStateLoadingContainer);
        GetSoundManager().DisposeSound(handle.operator->());
    }
    SampleClip::CleanupBeforeDestroy();
}

void AudioClip::PrepareAfterLoad()
{
    if (AudioIsDisabled() || !m_PreloadAudioData || m_Resource.m_Source.empty() || m_PreparedSound != nullptr)
        return;
    GetSoundManagerPtr()->CreateFMODSound(&m_PreparedSound, m_Resource.m_Source.c_str(), CalculateMode(), this, static_cast<unsigned>(m_Resource.m_Size),
                                          static_cast<unsigned>(m_Resource.m_Offset), nullptr);
}

void AudioClip::OnAfterLoad(int mode)
{
    SampleClip::OnAfterLoad(mode);
    if (AudioIsDisabled())
        return;
    if (mode & 2)
    {
        if (m_PreparedSound == nullptr)
            return;
        SoundHandle::Instance* prepared = m_PreparedSound;
        m_PreparedSound = nullptr;
        m_Sound = GetSoundManager().IntegrateFMODSound(prepared, m_Resource, CalculateHandleFlags(prepared->GetMode()), m_SubsoundIndex,
                                                       SoundHandle::kLoadStateLoadingContainer);
        return;
    }
    RebuildSound();
}

bool AudioClip::RebuildSound()
{
    m_Sound.Release();
    LoadSound();
    return m_Sound.operator->() != nullptr;
}
