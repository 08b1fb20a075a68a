/*
 * Opens FMOD sounds, shares them through counted handles and deletes them once FMOD has finished
 * with them. An instance starts in m_Loading, or in m_Loaded when its open was blocking; Update
 * polls the loads, starts the channels that waited for them and moves the instances on. Losing the
 * last handle queues a loaded or failed instance in m_Dispose, and the last pass of Update deletes
 * it. Handles reach an instance through a shared record, so they may outlive it. Update has to run
 * regularly on the main thread, since loads, deferred plays and deletions advance there.
 */
#include "Runtime/Audio/sound/SoundManager.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/NativeMessages.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Utilities/Hashes.h"
#include "Runtime/Utilities/Word.h"

// The CRC32 covers the characters without the terminating zero, so equal texts give equal tags
// wherever the texts are stored.
uint32_t SoundUserDataTag(const char* typeText)
{
    return CRC32End(CRC32Update(CRC32Begin(), typeText, strlen(typeText)));
}

// Returns false after reporting, so a thread check can use the call as its failing result; the
// program runs on.
bool ReportNotMainThread(const char* text)
{
    ErrorString(FormatString("Function %s may only be called from main thread!", text).c_str());
    return false;
}

double StuckLoopStartTime() { return GetTimeSinceStartup(); }

// Lets a loop run for up to 15 seconds, then logs where it hangs and ends the process with status
// 1. startTime must come from the clock that StuckLoopStartTime reads: a loop begun at 100.0 still
// passes at 115.0 and ends the process at 115.1.
void CheckStuckInLoop(double startTime, const char* file, int line)
{
    if (GetTimeSinceStartup() - startTime <= 15.0)
        return;
    std::string message = FormatString("Stuck in loop at %s line %d", file, line);
    ConsolePrintf("%s\n", message.c_str());
    ErrorString(message.c_str());
    // Nothing runs after this: destructors would wait on the very loop that is stuck.
    fflush(stdout);
    // _exit does not flush stdio buffers, so without the flushes the message printed above could
    // be lost when the output goes to a file or pipe.
    fflush(stderr);
    _exit(1);
}

namespace
{
// Each instance carries this text and its CRC32 in its user data; changing one character changes
// the tag as well.
const char kInstanceTypeText[] = "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
}

// ---- handles ----

SoundHandle::SoundHandle(const SoundHandle& other) : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    if (other.m_Data == m_Data)
        return *this;
    // The new record gains its reference before the old one loses its own, and m_Data is switched
    // before the old instance is told. If that instance is then disposed, this handle no longer
    // points at it.
    if (other.m_Data != nullptr)
        other.m_Data->AddRef();
    SharedData* old = m_Data;
    m_Data = other.m_Data;
    if (old != nullptr)
    {
        // Read before Release, which may drop the last reference on the record and with it the way
        // to the instance.
        Instance* instance = static_cast<Instance*>(old->GetTarget());
        old->Release();
        if (instance != nullptr)
            instance->ReleaseIfNotReferenced();
    }
    return *this;
}

// Keeps the order of the assignment: read the target, drop the reference, and only then let the
// instance check whether that was its last handle.
SoundHandle::~SoundHandle()
{
    if (m_Data == nullptr)
        return;
    Instance* instance = static_cast<Instance*>(m_Data->GetTarget());
    m_Data->Release();
    m_Data = nullptr;
    if (instance != nullptr)
        instance->ReleaseIfNotReferenced();
}

// Goes through operator=, so giving up the last handle here disposes the sound just as destroying
// the handle would.
void SoundHandle::Release() { *this = SoundHandle(); }

SoundHandle SoundHandle::FromInstance(Instance* instance)
{
    SoundHandle handle;
    if (instance != nullptr)
    {
        // A non-null instance must still have its shared record, so it must not have gone through
        // DetachShared.
        handle.m_Data = instance->m_Shared;
        handle.m_Data->AddRef();
    }
    return handle;
}

SoundHandle::Instance* SoundHandle::operator->() const
{
    return m_Data != nullptr ? static_cast<Instance*>(m_Data->GetTarget()) : nullptr;
}

// Passes itself by reference, because an instance with kFlagInstancePerChannel may open a second
// instance and rebind this handle to it. An empty handle, a gone instance or a failed load gives
// an empty channel.
SoundChannel SoundHandle::CreateChannel(bool paused)
{
    Instance* instance = operator->();
    if (instance == nullptr || instance->m_LoadState == kLoadStateFailed)
        return SoundChannel();
    return instance->CreateChannel(*this, paused);
}

// ---- instances ----

uint32_t SoundHandle::Instance::Tag()
{
    static const uint32_t tag = SoundUserDataTag(kInstanceTypeText);
    return tag;
}

SoundHandle::Instance::Instance(FMOD_MODE mode, SampleClip* clip) : m_Mode(mode), m_OwnerClip(clip)
{
    m_UserData.m_Tag = Tag();
    m_UserData.m_Instance = this;
    m_UserData.m_TypeText = kInstanceTypeText;
    // The instance keeps one reference on its own record until DetachShared, so a count of 1 means
    // that no handle is left.
    m_Shared = PALVO_NEW(SharedData, kMemAudio, this, kMemAudio);
}

int SoundHandle::Instance::OwnerInstanceID() const { return m_OwnerClip != nullptr ? m_OwnerClip->GetInstanceID() : 0; }

// After this, operator-> of the remaining handles returns null, while the record itself lives
// until the last of them lets go. Repeated calls do nothing, so both Dispose and the destructor
// may call it.
void SoundHandle::Instance::DetachShared()
{
    if (m_Shared == nullptr)
        return;
    m_Shared->ClearTarget();
    m_Shared->Release();
    m_Shared = nullptr;
}

// Leaves the old ring first, so an instance is in one ring at a time. Starting from A alone,
// inserting B and then C before A gives A, B, C and back to A: the newest member comes last as
// seen from A.
void SoundHandle::Instance::InsertIntoRingBefore(Instance& other)
{
    LeaveRing();
    m_RingNext = &other;
    m_RingPrev = other.m_RingPrev;
    other.m_RingPrev->m_RingNext = this;
    other.m_RingPrev = this;
}

// An instance alone in its ring points at itself, so leaving then changes nothing and may be
// repeated.
void SoundHandle::Instance::LeaveRing()
{
    m_RingPrev->m_RingNext = m_RingNext;
    m_RingNext->m_RingPrev = m_RingPrev;
    m_RingNext = m_RingPrev = this;
}

// Queues the instance when only its own reference is left. During a load nothing happens, nor once
// the manager is gone.
void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    if (m_Shared != nullptr && m_Shared->GetRefCount() == 1 && (m_LoadState == kLoadStateLoaded || m_LoadState == kLoadStateFailed))
    {
        if (SoundManager* manager = GetSoundManagerPtr())
            manager->DisposeSound(this);
    }
}

// Stops the channels, cuts off the handles and queues the instance. The object stays alive until
// Update deletes it, so callers may still read it right after the call.
void SoundHandle::Instance::Dispose()
{
    // Holds a reference during the stops: a channel giving up its handle could otherwise bring the
    // count to 1 and queue the instance in mid-loop. By the time keep is destroyed the record's
    // target is cleared, so it just releases the record.
    SoundHandle keep = FromInstance(this);
    SOUND_STUCK_LOOP_START();
    for (SoundListNode<SoundChannelInstance>* node = m_Channels.First(); node != nullptr;)
    {
        SOUND_STUCK_LOOP_CHECK();
        // Read before Stop, so the walk goes on even if the stop takes this node off the list.
        SoundListNode<SoundChannelInstance>* next = node->GetNext();
        node->GetData()->Stop();
        node = next;
    }
    DetachShared();
    LeaveRing();
    if (SoundManager* manager = GetSoundManagerPtr())
        manager->DisposeSound(this);
}

// Null means that there is no subsound to play, either because the sound has none or because the
// index cannot be opened; callers then play the container itself.
FMOD::Sound* SoundHandle::Instance::GetSubSound(FMOD::Sound* sound, int index)
{
    int numSubSounds = 0;
    if (FMOD_CHECKED(sound->getNumSubSounds(&numSubSounds)) != FMOD_OK || numSubSounds < 1)
        return nullptr;
    FMOD::Sound* subSound = nullptr;
    if (sound->getSubSound(index, &subSound) != FMOD_OK)
        return nullptr;
    return subSound;
}

// Advances a non-blocking load by at most one step per call. A container with a subsound goes from
// LoadingContainer to LoadingSubSound to Loaded and so needs at least two calls; one without goes
// straight to Loaded.
void SoundHandle::Instance::UpdateLoadState()
{
    if (m_LoadState != kLoadStateLoadingContainer && m_LoadState != kLoadStateLoadingSubSound)
        return;
    FMOD::Sound* polled = m_LoadState == kLoadStateLoadingSubSound ? m_Sound : m_FSB;
    FMOD_OPENSTATE openState = FMOD_OPENSTATE_LOADING;
    unsigned percent = 0;
    bool starving = false, diskBusy = false;
    // A failed query leaves the state as it is, so the next call asks again; only an open state of
    // ERROR makes the load fail.
    if (polled == nullptr || polled->getOpenState(&openState, &percent, &starving, &diskBusy) != FMOD_OK)
        return;
    if (openState == FMOD_OPENSTATE_ERROR)
    {
        m_LoadState = kLoadStateFailed;
        return;
    }
    if (openState != FMOD_OPENSTATE_READY)
        return;
    if (m_LoadState == kLoadStateLoadingSubSound)
    {
        // The user data given at creation belongs to the container, so the subsound has to be
        // given the instance's own here.
        FMOD_CHECKED(m_Sound->setUserData(&m_UserData));
        m_LoadState = kLoadStateLoaded;
        return;
    }
    if (FMOD::Sound* subSound = GetSubSound(m_FSB, m_SubSoundIndex))
    {
        m_Sound = subSound;
        m_LoadState = kLoadStateLoadingSubSound;
    }
    else
    {
        // Moved, not copied: the destructor releases m_FSB if it is set and m_Sound otherwise, so
        // a sound without a separate container must stand in m_Sound alone.
        m_Sound = m_FSB;
        m_FSB = nullptr;
        m_LoadState = kLoadStateLoaded;
    }
}

// Starts a channel at once on a loaded sound and parks it in m_PendingChannels during a load. The
// handle may come back bound to another instance, and an empty channel means that nothing will
// play.
SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    if (m_LoadState == kLoadStateFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        ErrorString("Error: Trying to play disposed sound!\n");
        return SoundChannel();
    }
    SoundManager& manager = GetSoundManager();
    // The first channel uses this instance; from the second on, the resource is opened anew with
    // forceNew, so that GetHandle does not hand back an instance that is already playing.
    if ((m_HandleFlags & kFlagInstancePerChannel) && !m_Channels.empty())
    {
        SoundHandle again = manager.GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_HandleFlags, m_OwnerClip, true);
        Instance* fresh = again.operator->();
        if (fresh == nullptr)
            return SoundChannel();
        // Joined to the ring before its state is checked, so that DynamicUnload on any member
        // reaches this one too.
        fresh->InsertIntoRingBefore(*this);
        if (fresh->m_LoadState == kLoadStateFailed)
        {
            fresh->Dispose();
            return SoundChannel();
        }
        handle = again;
        // The fresh instance has no channels yet, so this call skips the branch above and the
        // recursion ends after one level.
        if (fresh->m_LoadState == kLoadStateLoaded)
            return fresh->CreateChannel(handle, paused);
        SoundChannel channel = SoundChannel::Create(handle, paused);
        // A waiting channel is in two lists: m_PendingChannels so that a later Update starts it,
        // and m_Channels so that Dispose and the destructor find it.
        fresh->m_PendingChannels.PushBack(channel->m_PendingNode);
        fresh->m_Channels.PushBack(channel->m_SoundNode);
        return channel;
    }

    SoundChannel channel = SoundChannel::Create(handle, paused);
    if (m_LoadState != kLoadStateLoaded)
    {
        m_PendingChannels.PushBack(channel->m_PendingNode);
        m_Channels.PushBack(channel->m_SoundNode);
        return channel;
    }
    FMOD::Channel* fmodChannel = nullptr;
    // Started paused, so nothing is heard before the channel's settings are in place.
    FMOD_RESULT result = manager.m_System->playSound(m_Sound, nullptr, true, &fmodChannel);
    if (result == FMOD_OK && fmodChannel != nullptr)
    {
        m_Channels.PushBack(channel->m_SoundNode);
        channel->SetFMODChannel(fmodChannel);
        return channel;
    }
    if (result == FMOD_ERR_CHANNEL_ALLOC)
    {
        LogDebugMessage("Ran out of virtual channels. Sound will not be played.", 0, __FILE__, __LINE__, kLogScriptingWarning, OwnerInstanceID(), 0);
    }
    else if (result == FMOD_ERR_NOTREADY)
    {
        WarningString(FormatString("Streaming system overload -- deferring playback. FMOD Error: %s", FMOD_ErrorString(result)).c_str());
        // Parked although the sound is loaded; the second pass of Update tries such plays again.
        m_PendingChannels.PushBack(channel->m_PendingNode);
        m_Channels.PushBack(channel->m_SoundNode);
        return channel;
    }
    else
    {
        ErrorStringObject(FormatString("Sound could not be played. FMOD Error: %s", FMOD_ErrorString(result)).c_str(), OwnerInstanceID());
    }
    // The never-started channel goes at once; the caller gets nothing.
    PALVO_DELETE(channel.Get(), kMemAudio);
    return SoundChannel();
}

// Ends the channels before the sound they play is released. One that never started is deleted
// here; one that did is just stopped, and its end is handled as for any other channel.
SoundHandle::Instance::~Instance()
{
    SOUND_STUCK_LOOP_START();
    while (SoundListNode<SoundChannelInstance>* node = m_Channels.First())
    {
        SOUND_STUCK_LOOP_CHECK();
        SoundChannelInstance* channel = node->GetData();
        // Both nodes are unlinked before the channel is stopped or deleted, so the loop reaches a
        // new head each time.
        node->RemoveFromList();
        channel->m_PendingNode.RemoveFromList();
        if (channel->m_StoppedWhilePending || channel->m_FMODChannel == nullptr)
        {
            // Never started: no end of channel will come for it.
            channel->Stop();
            PALVO_DELETE(channel, kMemAudio);
        }
        else
            channel->Stop();
    }
    DetachShared();
    LeaveRing();
    // Releasing a container releases its subsounds with it, so m_Sound gets no release of its own
    // while m_FSB is set.
    if (m_FSB != nullptr)
        FMOD_CHECKED(m_FSB->release());
    else if (m_Sound != nullptr)
        FMOD_CHECKED(m_Sound->release());
    m_ListNode.RemoveFromList();
    m_PendingChannels.Clear();
}

// ---- manager ----

namespace
{
// The audio manager's sound manager, also while the audio manager is being destroyed.
SoundManager* s_SoundManager;
}

SoundManager* GetSoundManagerPtr() { return s_SoundManager; }

// For callers on the main thread that know a manager exists; code that may run without one asks
// GetSoundManagerPtr and tests for null.
SoundManager& GetSoundManager()
{
    CheckMainThread("SoundManager *GetSoundManager()");
    return *GetSoundManagerPtr();
}

SoundManager::SoundManager(FMOD::System* system) : m_System(system)
{
    s_SoundManager = this;
    GetGlobalCallbacks().exitPlayMode.Register(&SoundManager::OnExitPlayModeStatic);
}

// Lets running loads finish first, then disposes the loaded instances, waits for their deletion
// and at last drops the remaining channels. It blocks meanwhile, and s_SoundManager stays set
// until the end because Dispose finds the manager through it.
SoundManager::~SoundManager()
{
    GetGlobalCallbacks().exitPlayMode.Unregister(&SoundManager::OnExitPlayModeStatic);
    FMOD::System* system = m_System;
    {
        SOUND_STUCK_LOOP_START();
        while (!m_Loading.empty())
        {
            SOUND_STUCK_LOOP_CHECK();
            Update();
            system->update();
            if (!m_Loading.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    {
        SOUND_STUCK_LOOP_START();
        while (SoundListNode<SoundHandle::Instance>* node = m_Loaded.First())
        {
            SOUND_STUCK_LOOP_CHECK();
            SoundHandle::Instance* instance = node->GetData();
            instance->Dispose();
            // DisposeSound returns early for an instance already marked as disposed and leaves its
            // node where it is. Without this move the loop would meet the same head again and
            // again.
            if (instance->m_ListNode.GetList() == &m_Loaded)
                m_Dispose.PushBack(instance->m_ListNode);
        }
    }
    FlushDisposedSounds();
    // Channels whose end the layer never told (it is going away with them).
    while (SoundListNode<SoundChannelInstance>* node = m_LiveChannels.First())
    {
        SoundChannelInstance* channel = node->GetData();
        // The channel object is deleted next, so the FMOD channel must not keep a pointer to it.
        if (channel->m_FMODChannel != nullptr)
            channel->m_FMODChannel->setUserData(nullptr);
        PALVO_DELETE(channel, kMemAudio);
    }
    m_ModifiedClips.Clear();
    if (s_SoundManager == this)
        s_SoundManager = nullptr;
}

// Opens the sound and leaves it in m_FSB with m_Sound null, in no list yet; callers sort out the
// two pointers and then call IntegrateFMODSound. On failure *instance is null and the half-made
// instance is deleted.
FMOD_RESULT SoundManager::CreateFMODSound(SoundHandle::Instance** instance, const char* name, FMOD_MODE mode, SampleClip* clip, unsigned length, unsigned fileOffset, FMOD_CREATESOUNDEXINFO* info)
{
    if (instance == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    FMOD_CREATESOUNDEXINFO builtIn;
    // length and fileOffset count only here; a caller's own info is used in their place.
    if (info == nullptr)
    {
        memset(&builtIn, 0, sizeof(builtIn));
        builtIn.cbsize = sizeof(builtIn);
        builtIn.length = length;
        builtIn.fileoffset = fileOffset;
        // The type hint is a first try for blocking opens, whose format error comes back from
        // createSound and leads to the second attempt below. A non-blocking open reports such
        // errors later, through its open state.
        if (!(mode & FMOD_NONBLOCKING))
            builtIn.suggestedsoundtype = 8;
        info = &builtIn;
    }
    SoundHandle::Instance* made = PALVO_NEW(SoundHandle::Instance, kMemAudio, mode, clip);
    made->m_LoadState = (mode & FMOD_NONBLOCKING) ? SoundHandle::kLoadStateLoadingContainer : SoundHandle::kLoadStateLoadingSubSound;
    // This also writes into a caller's info, replacing any userdata it held.
    info->userdata = &made->m_UserData;
    FMOD::Sound* sound = nullptr;
    FMOD::System* system = m_System;
    FMOD_RESULT result = system != nullptr ? system->createSound(name, mode, info, &sound) : FMOD_ERR_UNINITIALIZED;
    if (result == FMOD_ERR_FORMAT && info == &builtIn)
    {
        builtIn.suggestedsoundtype = 0;
        result = system->createSound(name, mode, info, &sound);
    }
    if (result != FMOD_OK)
    {
        // A name read through user file callbacks is the stream object itself, not a text.
        const char* resource = name != nullptr && info->useropen == nullptr ? name : "";
        ErrorString(FormatString("Error: Cannot create FMOD::Sound instance for resource %s, (%s)", resource, FMOD_ErrorString(result)).c_str());
        PALVO_DELETE(made, kMemAudio);
        *instance = nullptr;
        return result;
    }
    made->m_FSB = sound;
    made->m_Sound = nullptr;
    *instance = made;
    return FMOD_OK;
}

// Returns a loaded, shareable instance with the same resource, subsound and mode, or opens a new
// one. Sounds still in m_Loading are not searched, so two requests made before the load ends open
// the resource twice.
SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subSoundIndex, FMOD_MODE mode, uint32_t handleFlags, SampleClip* clip, bool forceNew)
{
    CheckMainThread("SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, unsigned int, SampleClip *, bool)");
    if (!forceNew)
    {
        SOUND_STUCK_LOOP_START();
        for (SoundListNode<SoundHandle::Instance>* node = m_Loaded.First(); node != nullptr; node = node->GetNext())
        {
            SOUND_STUCK_LOOP_CHECK();
            SoundHandle::Instance* instance = node->GetData();
            // The flag tested is the one the existing instance was opened with, not the one in
            // this request; the clip is not compared either.
            if (instance->m_Resource == resource && instance->m_SubSoundIndex == subSoundIndex && instance->m_Mode == mode &&
                (instance->m_HandleFlags & SoundHandle::kFlagShareable))
                return SoundHandle::FromInstance(instance);
        }
    }
    SoundHandle::Instance* instance = nullptr;
    if (CreateFMODSound(&instance, resource.m_Source.c_str(), mode, clip, static_cast<unsigned>(resource.m_Size), static_cast<unsigned>(resource.m_Offset), nullptr) != FMOD_OK)
        return SoundHandle();
    SoundHandle::LoadState state = SoundHandle::kLoadStateLoadingContainer;
    if (!(mode & FMOD_NONBLOCKING))
    {
        // After a blocking open the subsound can be fetched at once, so the instance skips the
        // loading states and goes straight to m_Loaded.
        if (FMOD::Sound* subSound = SoundHandle::Instance::GetSubSound(instance->m_FSB, subSoundIndex))
            instance->m_Sound = subSound;
        else
        {
            instance->m_Sound = instance->m_FSB;
            instance->m_FSB = nullptr;
        }
        state = SoundHandle::kLoadStateLoaded;
    }
    return IntegrateFMODSound(instance, resource, handleFlags, subSoundIndex, state);
}

// Plays the opened sound whole: no subsound is looked up, the index stays -1 and the instance
// counts as loaded at once. On failure the caller's handle is emptied, so it does not keep its
// earlier sound.
FMOD_RESULT SoundManager::CreateSoundInternal(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, SoundHandle& handle, uint32_t handleFlags, SampleClip* clip)
{
    SoundHandle::Instance* instance = nullptr;
    FMOD_RESULT result = CreateFMODSound(&instance, nameOrData, mode, clip, 0, 0, info);
    if (result != FMOD_OK)
    {
        handle.Release();
        return result;
    }
    instance->m_Sound = instance->m_FSB;
    instance->m_FSB = nullptr;
    handle = IntegrateFMODSound(instance, StreamedResource(), handleFlags, -1, SoundHandle::kLoadStateLoaded);
    return FMOD_OK;
}

// Wraps a sound that is already open. If a loaded instance plays the same FMOD sound, its handle
// is returned; otherwise the given instance takes the sound into m_Sound and becomes a loaded one.
SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t handleFlags, SampleClip*)
{
    if (instance == nullptr || (instance->m_FSB == nullptr && instance->m_Sound == nullptr))
        return SoundHandle();
    FMOD::Sound* sound = instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound;
    SOUND_STUCK_LOOP_START();
    for (SoundListNode<SoundHandle::Instance>* node = m_Loaded.First(); node != nullptr; node = node->GetNext())
    {
        SOUND_STUCK_LOOP_CHECK();
        if (node->GetData()->m_Sound == sound)
            return SoundHandle::FromInstance(node->GetData());
    }
    instance->m_FSB = nullptr;
    instance->m_Sound = sound;
    return IntegrateFMODSound(instance, StreamedResource(), handleFlags, -1, SoundHandle::kLoadStateLoaded);
}

// Puts an opened instance under the manager's care. The state picks the list and so decides
// whether Update polls it. The returned handle is the first reference besides the instance's own.
SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t handleFlags, int subSoundIndex, SoundHandle::LoadState state)
{
    instance->m_HandleFlags = handleFlags;
    instance->m_SubSoundIndex = subSoundIndex;
    instance->m_LoadState = state;
    instance->m_Resource = resource;
    if (state == SoundHandle::kLoadStateLoaded)
        m_Loaded.PushBack(instance->m_ListNode);
    else
        m_Loading.PushBack(instance->m_ListNode);
    if (instance->m_Sound != nullptr || instance->m_FSB != nullptr)
        ApplyEncoderDelayLoopPoints(*instance);
    return SoundHandle::FromInstance(instance);
}

void SoundManager::ApplyEncoderDelayLoopPoints(SoundHandle::Instance& instance)
{
    SampleClip* clip = instance.m_OwnerClip;
    if (clip == nullptr || clip->m_CompressionFormat != 7)
        return;
    FMOD::Sound* sound = instance.m_FSB != nullptr ? instance.m_FSB : instance.m_Sound;
    // Start and end are shifted by the same 2112 samples, which keeps the loop as long as the
    // clip: 2 seconds at 44100 Hz loop from 2112 to 2112 + 88200 = 90312.
    const unsigned end = 2112 + static_cast<unsigned>(clip->m_Length * static_cast<float>(clip->m_Frequency));
    FMOD_CHECKED(sound->setLoopPoints(2112, FMOD_TIMEUNIT_PCM, end, FMOD_TIMEUNIT_PCM));
}

// Only queues the instance, so it may be called from inside the walks of Update. The flag makes a
// second call do nothing.
void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    if (instance == nullptr || instance->m_Disposed)
        return;
    // PushBack takes the node out of its former list first, so an instance is in just one of the
    // three lists.
    m_Dispose.PushBack(instance->m_ListNode);
    instance->m_Disposed = true;
}

// Blocks until the queue is empty. FMOD is updated in each round as well, because a queued
// instance that is still loading cannot be deleted before its load ends.
void SoundManager::FlushDisposedSounds()
{
    FMOD::System* system = m_System;
    SOUND_STUCK_LOOP_START();
    while (!m_Dispose.empty())
    {
        SOUND_STUCK_LOOP_CHECK();
        Update();
        system->update();
        if (!m_Dispose.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void SoundManager::UpdateChannels()
{
    // The next node is read after the channel's Update, so that call must leave the channel alive
    // and in this list.
    for (SoundListNode<SoundChannelInstance>* node = m_LiveChannels.First(); node != nullptr; node = node->GetNext())
        node->GetData()->Update();
}

// With three waiting channels of which one was stopped, the two others are started and the result
// is false. If all three were stopped, the instance is disposed and the result is true.
bool SoundManager::PlayPendingChannels(SoundHandle::Instance& instance)
{
    const bool hadPending = !instance.m_PendingChannels.empty();
    bool allStopped = true;
    std::vector<SoundChannelInstance*> stopped;
    SOUND_STUCK_LOOP_START();
    for (SoundListNode<SoundChannelInstance>* node = instance.m_PendingChannels.First(); node != nullptr;)
    {
        SOUND_STUCK_LOOP_CHECK();
        SoundListNode<SoundChannelInstance>* next = node->GetNext();
        SoundChannelInstance* channel = node->GetData();
        if (channel->m_StoppedWhilePending)
        {
            node->RemoveFromList();
            stopped.push_back(channel);
            node = next;
            continue;
        }
        allStopped = false;
        FMOD::Channel* fmodChannel = nullptr;
        FMOD_RESULT result = m_System->playSound(instance.m_Sound, nullptr, true, &fmodChannel);
        if (result == FMOD_OK && fmodChannel != nullptr)
        {
            // The FMOD channel comes first because the following calls work on it. The pause state
            // comes last, so a channel that should run is not heard before its parameters and
            // volume are set.
            channel->SetFMODChannel(fmodChannel);
            channel->ApplyBufferedParameters();
            channel->UpdateVolume();
            channel->UpdatePauseState();
            node->RemoveFromList();
        }
        else if (result == FMOD_ERR_CHANNEL_ALLOC)
            LogDebugMessage("Ran out of virtual channels. Sound will not be played.", 0, __FILE__, __LINE__, kLogScriptingWarning, instance.OwnerInstanceID(), 0);
        else if (result == FMOD_ERR_NOTREADY)
            WarningString(FormatString("Streaming system overload -- deferring playback. FMOD Error: %s", FMOD_ErrorString(result)).c_str());
        else
            ErrorStringObject(FormatString("Sound could not be played. FMOD Error: %s", FMOD_ErrorString(result)).c_str(), instance.OwnerInstanceID());
        node = next;
    }
    // Stopped before they could start: nothing will end them, so they go now (the instance is
    // held meanwhile: their handles may be its last).
    if (!stopped.empty())
    {
        SoundHandle keep = SoundHandle::FromInstance(&instance);
        for (SoundChannelInstance* channel : stopped)
            PALVO_DELETE(channel, kMemAudio);
    }
    // Both conditions are needed: a sound that merely finished loading with nothing waiting also
    // has allStopped set, but has to stay.
    if (hadPending && allStopped)
        DisposeSound(&instance);
    return hadPending && allStopped;
}

// Runs the passes in a fixed order: channels, loads, deferred plays, deletions. An instance that
// fails or is dropped in an earlier pass is therefore deleted in the same call.
void SoundManager::Update()
{
    CheckMainThread("void SoundManager::Update()");
    UpdateChannels();

    m_LoadingVisited = 0;
    {
        SOUND_STUCK_LOOP_START();
        for (SoundListNode<SoundHandle::Instance>* node = m_Loading.First(); node != nullptr;)
        {
            SOUND_STUCK_LOOP_CHECK();
            // Read first, because the steps below may move this node to another list, where its
            // next pointer means something else.
            SoundListNode<SoundHandle::Instance>* next = node->GetNext();
            SoundHandle::Instance* instance = node->GetData();
            ++m_LoadingVisited;
            ++instance->m_UpdateCount;
            instance->UpdateLoadState();
            if (instance->m_LoadState == SoundHandle::kLoadStateLoaded)
            {
                // m_Disposed is tested too, because deleting stopped channels can drop the last
                // handle even when the result is false. Moving such an instance to m_Loaded would
                // take it out of m_Dispose, and DisposeSound would not queue it again.
                if (!PlayPendingChannels(*instance) && !instance->m_Disposed)
                    m_Loaded.PushBack(instance->m_ListNode);
            }
            else if (instance->m_LoadState == SoundHandle::kLoadStateFailed)
                DisposeSound(instance);
            node = next;
        }
    }

    // Plays deferred on a loaded sound (the layer's streaming was overloaded) wait here too.
    {
        SOUND_STUCK_LOOP_START();
        for (SoundListNode<SoundHandle::Instance>* node = m_Loaded.First(); node != nullptr;)
        {
            SOUND_STUCK_LOOP_CHECK();
            SoundListNode<SoundHandle::Instance>* next = node->GetNext();
            SoundHandle::Instance* instance = node->GetData();
            if (!instance->m_PendingChannels.empty())
            {
                // The next node may go with this instance's disposal; start over from the head.
                if (PlayPendingChannels(*instance))
                    next = m_Loaded.First();
            }
            node = next;
        }
    }
    m_LoadedCount = static_cast<int>(m_Loaded.size());

    m_DisposeFound = 0;
    m_DisposeStillLoading = 0;
    {
        SOUND_STUCK_LOOP_START();
        for (SoundListNode<SoundHandle::Instance>* node = m_Dispose.First(); node != nullptr;)
        {
            SOUND_STUCK_LOOP_CHECK();
            SoundListNode<SoundHandle::Instance>* next = node->GetNext();
            SoundHandle::Instance* instance = node->GetData();
            ++m_DisposeFound;
            // A disposed instance may still be loading; it is polled here until the layer is done.
            instance->UpdateLoadState();
            // Failed counts as finished too; in the loading states FMOD may still be working on
            // the sound, so the instance waits for another Update.
            if (instance->m_LoadState == SoundHandle::kLoadStateLoaded || instance->m_LoadState == SoundHandle::kLoadStateFailed)
                PALVO_DELETE(instance, kMemAudio);
            else
                ++m_DisposeStillLoading;
            node = next;
        }
    }
}

// A clip is listed once and keeps its first place, since PushBack on a listed node would move it
// to the end.
void SoundManager::RegisterModifiedClip(SampleClip& clip)
{
    if (!clip.m_ModifiedNode.IsInList())
        m_ModifiedClips.PushBack(clip.m_ModifiedNode);
}

// Unlinks the clip as well, so that OnExitPlayMode does not reload or unload it afterwards.
void SoundManager::UnloadDynamicClip(SampleClip& clip)
{
    if (SoundHandle::Instance* instance = clip.m_Sound.operator->())
        DynamicUnload(instance);
    clip.m_ModifiedNode.RemoveFromList();
}

// Disposes the instance and those opened again from it for further channels. The ring is copied
// first, because Dispose takes each member out of it and the walk would lose its way.
void SoundManager::DynamicUnload(SoundHandle::Instance* instance)
{
    std::vector<SoundHandle::Instance*> ring;
    SOUND_STUCK_LOOP_START();
    SoundHandle::Instance* at = instance;
    do
    {
        SOUND_STUCK_LOOP_CHECK();
        ring.push_back(at);
        at = at->m_RingNext;
    } while (at != instance);
    for (SoundHandle::Instance* member : ring)
        member->Dispose();
}

void SoundManager::OnExitPlayMode()
{
    SOUND_STUCK_LOOP_START();
    while (SoundListNode<SampleClip>* node = m_ModifiedClips.First())
    {
        SOUND_STUCK_LOOP_CHECK();
        SampleClip* clip = node->GetData();
        // Unlinked before the clip acts, since the loop takes the head until the list is empty.
        node->RemoveFromList();
        // A clip that preloads, or has nothing loaded now, is reloaded; one loaded only on demand
        // just gives up its data.
        if (clip->m_PreloadAudioData || clip->GetLoadState() == SoundHandle::kLoadStateUnloaded)
            clip->ReloadFromDisk();
        else
            clip->UnloadAudioData();
    }
}

// The callback carries no object, so it finds the manager through the global pointer and does
// nothing when there is none.
void SoundManager::OnExitPlayModeStatic()
{
    if (SoundManager* manager = GetSoundManagerPtr())
        manager->OnExitPlayMode();
}
