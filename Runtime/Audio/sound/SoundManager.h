#pragma once

#include <cstdint>

#include "Platform/Audio/PlatformAudio.h"
#include "Runtime/Audio/sound/SoundList.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/Utilities/StreamedResource.h"
#include "Runtime/Utilities/WeakPtr.h"

class SampleClip;
class SoundChannel;
class SoundChannelInstance;
class SoundManager;

// A counted reference on a sound instance through its shared record: empty, or an instance that
// may have gone (the record then names nothing).
class SoundHandle
{
public:
    enum LoadState : int32_t
    {
        kLoadStateUnloaded = 0,
        kLoadStateLoadingContainer = 1,
        kLoadStateLoadingSubSound = 2,
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };

    // Bit 0: later requests for the same resource may share the instance; bit 1: every further
    // channel opens the resource again.
    enum : uint32_t
    {
        kFlagShareable = 1,
        kFlagInstancePerChannel = 2,
    };

    class Instance;
    typedef WeakPtr<Instance>::SharedData SharedData;

    SoundHandle() = default;
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    void Release();
    static SoundHandle FromInstance(Instance* instance);
    // The instance, null for an empty handle or one whose instance has gone.
    Instance* operator->() const;
    Instance* GetInstance() const { return operator->(); }
    bool IsEmpty() const { return m_Data == nullptr; }
    SoundChannel CreateChannel(bool paused);

private:
    SharedData* m_Data = nullptr;
};

class SoundHandle::Instance
{
public:
    Instance(FMOD_MODE mode, SampleClip* clip);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    LoadState GetLoadState() const { return m_LoadState; }
    FMOD::Sound* GetSound() const { return m_Sound; }
    FMOD::Sound* GetContainer() const { return m_FSB; }
    FMOD_MODE GetMode() const { return m_Mode; }
    uint32_t GetHandleFlags() const { return m_HandleFlags; }
    const StreamedResource& GetResource() const { return m_Resource; }
    SampleClip* GetOwnerClip() const { return m_OwnerClip; }
    // A clip that goes before its sound lets go of it (the layer's threads may still ask).
    void SetOwnerClip(SampleClip* clip) { m_OwnerClip = clip; }
    bool IsDisposed() const { return m_Disposed; }
    int GetUpdateCount() const { return m_UpdateCount; }
    size_t GetChannelCount() const { return m_Channels.size(); }
    size_t GetPendingCount() const { return m_PendingChannels.size(); }
    // The next instance of the ring of instances opened again for the same clip.
    Instance* GetRingNext() const { return m_RingNext; }
    const SoundUserData* GetUserData() const { return &m_UserData; }

    void ReleaseIfNotReferenced();
    void Dispose();
    void UpdateLoadState();
    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    static FMOD::Sound* GetSubSound(FMOD::Sound* sound, int index);
    static uint32_t Tag();

private:
    friend class SoundHandle;
    friend class SoundManager;
    friend class SoundChannelInstance;

    void InsertIntoRingBefore(Instance& other);
    void LeaveRing();
    void DetachShared();
    int OwnerInstanceID() const;

    SoundListNode<Instance> m_ListNode{this};
    SoundUserData m_UserData;
    int m_SubSoundIndex = -1;
    SoundList<SoundChannelInstance> m_Channels;
    FMOD::Sound* m_FSB = nullptr;
    FMOD::Sound* m_Sound = nullptr;
    LoadState m_LoadState = kLoadStateUnloaded;
    FMOD_MODE m_Mode;
    SampleClip* m_OwnerClip;
    uint32_t m_HandleFlags = 0;
    StreamedResource m_Resource;
    SoundList<SoundChannelInstance> m_PendingChannels;
    Instance* m_RingNext = this;
    Instance* m_RingPrev = this;
    int m_UpdateCount = 0;
    bool m_Disposed = false;
    SharedData* m_Shared;
};
typedef SoundHandle::Instance SoundHandleAPI;

// Creates and shares sound instances, follows non-blocking loads, starts plays that waited for a
// load and destroys instances once the layer no longer works on them. Owned by the audio manager.
class SoundManager
{
public:
    explicit SoundManager(FMOD::System* system);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    SoundHandle GetHandle(const StreamedResource& resource, int subSoundIndex, FMOD_MODE mode, uint32_t handleFlags, SampleClip* clip, bool forceNew);
    FMOD_RESULT CreateSoundInternal(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, SoundHandle& handle, uint32_t handleFlags, SampleClip* clip);
    SoundHandle GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t handleFlags, SampleClip* clip);
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t handleFlags, int subSoundIndex, SoundHandle::LoadState state);
    FMOD_RESULT CreateFMODSound(SoundHandle::Instance** instance, const char* name, FMOD_MODE mode, SampleClip* clip, unsigned length, unsigned fileOffset, FMOD_CREATESOUNDEXINFO* info);

    void DisposeSound(SoundHandle::Instance* instance);
    void FlushDisposedSounds();
    void Update();
    void UpdateChannels();

    void RegisterModifiedClip(SampleClip& clip);
    void UnloadDynamicClip(SampleClip& clip);
    void DynamicUnload(SoundHandle::Instance* instance);
    void OnExitPlayMode();
    static void OnExitPlayModeStatic();

    // The last update's statistics.
    int GetLoadingVisited() const { return m_LoadingVisited; }
    int GetLoadedCount() const { return m_LoadedCount; }
    int GetDisposeFound() const { return m_DisposeFound; }
    int GetDisposeStillLoading() const { return m_DisposeStillLoading; }
    size_t GetLoadingListSize() const { return m_Loading.size(); }
    size_t GetLoadedListSize() const { return m_Loaded.size(); }
    size_t GetDisposeListSize() const { return m_Dispose.size(); }
    size_t GetLiveChannelCount() const { return m_LiveChannels.size(); }

private:
    friend class SoundChannelInstance;
    friend class SoundHandle::Instance;
    friend class SampleClip;

    static void ApplyEncoderDelayLoopPoints(SoundHandle::Instance& instance);
    // Plays the waiting channels of a loaded instance; true when it had some and all were stopped.
    bool PlayPendingChannels(SoundHandle::Instance& instance);

    FMOD::System* m_System;
    SoundList<SoundChannelInstance> m_LiveChannels;
    SoundList<SoundHandle::Instance> m_Loading;
    SoundList<SoundHandle::Instance> m_Loaded;
    SoundList<SoundHandle::Instance> m_Dispose;
    int m_LoadingVisited = 0;
    int m_LoadedCount = 0;
    int m_DisposeFound = 0;
    int m_DisposeStillLoading = 0;
    SoundList<SampleClip> m_ModifiedClips;
};

// The audio manager's sound manager; null while the sound system is not running.
SoundManager* GetSoundManagerPtr();
SoundManager& GetSoundManager();
