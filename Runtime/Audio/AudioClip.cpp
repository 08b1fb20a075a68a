/*
 * Turns an audio clip's stored settings, or a live producer, into an FMOD sound and hands out
 * channels that play it. SampleClip covers sounds read from a resource file: it works out the
 * mode, checks the byte range and asks the sound manager for a handle. AudioClip adds clips fed by
 * a download, a movie or a script, and RebuildSound picks the source. The static callbacks run on
 * FMOD's threads and find the clip through the sound's instance, so the clip clears its owner
 * pointer there, under the callbacks' locks, before it goes.
 */
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/ScriptAudioBuffers.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/WebRequest/WWW.h"

#include <algorithm>
#include <sys/stat.h>
#include <cstring>
#include <mutex>

PALVO_IMPLEMENT_CLASS(SampleClip)
PALVO_IMPLEMENT_TRANSFERS(SampleClip)
PALVO_IMPLEMENT_CLASS(AudioClip)
PALVO_IMPLEMENT_TRANSFERS(AudioClip)

namespace
{
// Guards every legacy queue (a movie's producer appends from its own thread).
std::mutex s_LegacyQueueLock;

// A file over a download's bytes: where the reader is and the size estimated at open.
struct DownloadFile
{
    // Borrowed: the record takes no reference, so the clip must hold the download for as long as
    // the sound is open.
    WWW* download;
    unsigned position;
    unsigned size;
};

// The sound instance a layer sound's user data names; null for a record of another type.
SoundHandle::Instance* InstanceOfSound(FMOD::Sound* sound)
{
    void* userData = nullptr;
    if (sound == nullptr || sound->getUserData(&userData) != FMOD_OK || userData == nullptr)
        return nullptr;
    const SoundUserData* record = static_cast<const SoundUserData*>(userData);
    // User data is an untyped pointer, so the tag has to match before the cast to an instance
    // means anything.
    return record->m_Tag == SoundHandle::Instance::Tag() ? static_cast<SoundHandle::Instance*>(record->m_Instance) : nullptr;
}

// Only clips make sounds with the clip callbacks.
AudioClip* OwnerOf(SoundHandle::Instance* instance)
{
    return instance != nullptr ? static_cast<AudioClip*>(instance->GetOwnerClip()) : nullptr;
}

// Exactly `byteCount` bytes from the front of the queue, or nothing; the queue lock held.
bool TakeQueued(LegacyClipData& legacy, void* buffer, unsigned byteCount)
{
    // All or nothing: a request for 4096 bytes with 3000 queued fails and leaves the 3000 for a
    // later call.
    if (legacy.queue.size() < byteCount)
        return false;
    memcpy(buffer, legacy.queue.data(), byteCount);
    // The remaining bytes move to the front, so the next read starts at data() again.
    legacy.queue.erase(legacy.queue.begin(), legacy.queue.begin() + byteCount);
    return true;
}

// Never makes the buffers itself, so a callback or a clip being destroyed does not bring them into
// being.
ScriptAudioBuffers* ScriptBuffersIfMade()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetScriptAudioBuffersIfMade() : nullptr;
}
}

SampleClip::SampleClip(int32_t memoryLabel, ObjectCreationMode mode) : NamedObject(memoryLabel, mode) {}

SampleClip::~SampleClip() = default;

// The sound and the link in the modified list are given up before the base class cleans up, so
// that neither leads to a clip that is gone.
void SampleClip::CleanupBeforeDestroy()
{
    m_Sound.Release();
    m_ModifiedNode.RemoveFromList();
    NamedObject::CleanupBeforeDestroy();
}

// Disabled audio and a clip without a sound both report the unloaded state.
SoundHandle::LoadState SampleClip::GetLoadState() const
{
    if (AudioIsDisabled())
        return SoundHandle::kLoadStateUnloaded;
    SoundHandle::Instance* instance = m_Sound.operator->();
    return instance != nullptr ? instance->GetLoadState() : SoundHandle::kLoadStateUnloaded;
}

// Builds the FMOD mode from the format and load type. The load type is adjusted in a local copy,
// so the stored setting stays as it is and the mode can differ from it.
FMOD_MODE SampleClip::CalculateMode() const
{
    FMOD_MODE mode = FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL;
    if (m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8)
        mode = FMOD_HARDWARE | FMOD_3D | FMOD_LOOP_NORMAL;
    if (m_IsTrackerFormat)
    {
        mode |= FMOD_ACCURATETIME;
        // Tracker formats never get the non-blocking flag: background loading is reported as an
        // error and the clip loads blocking.
        if (m_LoadInBackground)
            ErrorStringObject("At present background loading of tracked music files is not supported and will therefore block the system. Consider "
                              "changing the load type of the AudioClip such that it is loaded when the scene is initialized.",
                              GetInstanceID());
    }
    else if (m_LoadInBackground)
        mode |= FMOD_NONBLOCKING;

    int32_t loadType = m_LoadType;
    // With up to two channels, a streamed clip shorter than half a second, say 0.3 s, is kept
    // compressed in memory instead. With more channels, a compressed-in-memory clip is streamed
    // unless its compression format is 0.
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

// An FMOD stream can play only once at a time, so each channel needs its own instance. The test
// reads the finished mode rather than m_LoadType, because CalculateMode may have switched
// streaming on or off.
uint32_t SampleClip::CalculateHandleFlags(FMOD_MODE mode) const
{
    if (mode & FMOD_CREATESTREAM)
        return SoundHandle::kFlagInstancePerChannel;
    if (m_IsTrackerFormat && m_LoadType == kCompressedInMemory)
        return SoundHandle::kFlagInstancePerChannel;
    return 0;
}

bool SampleClip::ResourceRangeFitsFile() const
{
    // Streamed and background clips open their file later, where a range past its end would fail
    // unseen: the stored range is checked against the file before any sound is made.
    const std::string path = ResolveSerializedFilePath(m_Resource.m_Source);
    struct stat st;
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return true;  // a FIFO or device has no length to judge by: the open refuses it by name
    // A path that does not resolve, or a file whose length is unknown, counts as fitting; opening
    // it gives the verdict.
    const int64_t length = path.empty() ? -1 : GetFileLength(path);
    // Written as a subtraction because offset plus size could wrap around. With a length of 1000,
    // offset 900 and size 200, the offset passes but 200 exceeds the 100 bytes left, so the range
    // is refused.
    if (length < 0 || m_Resource.m_Size == 0 ||
        (m_Resource.m_Offset <= uint64_t(length) && m_Resource.m_Size <= uint64_t(length) - m_Resource.m_Offset))
        return true;
    ErrorStringObject(FormatString("The AudioClip '%s' is damaged: its data, bytes %llu to %llu of '%s', lies past the file's end (%lld bytes).",
                                   GetName(), static_cast<unsigned long long>(m_Resource.m_Offset),
                                   static_cast<unsigned long long>(m_Resource.m_Offset + m_Resource.m_Size), m_Resource.m_Source.c_str(),
                                   static_cast<long long>(length))
                          .c_str(),
                      GetInstanceID());
    return false;
}

// Leaves m_Sound unchanged unless the clip is preloaded or was asked for, names a resource and has
// a range that fits its file.
void SampleClip::LoadSound()
{
    if (!m_PreloadAudioData && !m_LoadRequested)
        return;
    if (m_Resource.m_Source.empty())
        return;
    if (!ResourceRangeFitsFile())
        return;
    const FMOD_MODE mode = CalculateMode();
    // The flags come from the same mode value as the sound, so the two agree on whether it is a
    // stream.
    m_Sound = GetSoundManager().GetHandle(m_Resource, m_SubsoundIndex, mode, CalculateHandleFlags(mode), this, false);
}

// False means there was nothing to start, because the clip is preloaded or already requested. True
// means the request was made, not that the sound has loaded; GetLoadState tells that.
bool SampleClip::LoadAudioData()
{
    if (AudioIsDisabled())
        return true;
    if (m_LoadRequested || m_PreloadAudioData)
        return false;
    // Must be set before LoadSound, which returns at once for a clip that is neither preloaded nor
    // requested.
    m_LoadRequested = true;
    LoadSound();
    GetSoundManager().RegisterModifiedClip(*this);
    return true;
}

// Undoes LoadAudioData. It refuses preloaded clips with an error and answers false for a clip that
// was never requested.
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
    // A sound still on its way is only warned about; the unload goes ahead.
    if (instance != nullptr && instance->GetLoadState() != SoundHandle::kLoadStateLoaded && instance->GetLoadState() != SoundHandle::kLoadStateFailed)
        WarningString("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some scripts may be doing too "
                      "many dynamic load/unload operations which will negatively affect performance.");
    // With the request withdrawn, a later CreateChannel cannot load the sound again until
    // LoadAudioData is called.
    m_LoadRequested = false;
    GetSoundManager().UnloadDynamicClip(*this);
    return true;
}

void SampleClip::ReloadFromDisk()
{
    // The clip leaves the modified list first, since the reload replaces the state that put it
    // there.
    m_ModifiedNode.RemoveFromList();
    GetPersistentManager().ReloadObjectFromDisk(*this);
}

// Loads the sound on first use. The channel is empty when audio is disabled or no sound could be
// made, so callers must check it.
SoundChannel SampleClip::CreateChannel(bool paused, uint64_t startTime)
{
    if (AudioIsDisabled())
        return SoundChannel();
    if (m_Sound.IsEmpty())
        LoadSound();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    if (SoundChannelInstance* instance = channel.operator->())
    {
        // FMOD takes the 64-bit DSP clock as two halves, high first: 0x100000002 is passed as 1
        // and 2. A start time of 0 sets no delay.
        if (startTime != 0)
            FMOD_CHECKED(instance->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<unsigned>(startTime >> 32), static_cast<unsigned>(startTime)));
    }
    return channel;
}

AudioClip::AudioClip(int32_t memoryLabel, ObjectCreationMode mode) : SampleClip(memoryLabel, mode) {}

AudioClip::~AudioClip()
{
    if (m_Legacy != nullptr)
    {
        // CleanupBeforeDestroy normally has released the download and cleared the pointer; this
        // covers a clip destroyed without it.
        if (m_Legacy->download != nullptr)
            m_Legacy->download->Release();
        delete m_Legacy;
    }
}

// The order matters: first cut the callbacks off from the clip, then release the sound, then the
// download it reads from, and only then let the base class clean up.
void AudioClip::CleanupBeforeDestroy()
{
    // The layer's threads find the clip through its sound, which may outlive it until the next
    // update: they are told it has gone under the locks they read it under.
    if (m_Legacy != nullptr)
    {
        if (SoundHandle::Instance* instance = m_Sound.operator->())
        {
            // Both locks are needed, because the movie callback reads the owner under the queue
            // lock and the script callbacks read it under the reader mutex. The queue lock is
            // taken first.
            std::lock_guard<std::mutex> queue(s_LegacyQueueLock);
            ScriptAudioBuffers* buffers = ScriptBuffersIfMade();
            if (buffers != nullptr)
                buffers->GetReaderMutex().Lock();
            instance->SetOwnerClip(nullptr);
            if (buffers != nullptr)
                buffers->GetReaderMutex().Unlock();
        }
    }
    if (m_Legacy != nullptr && m_Legacy->download != nullptr)
    {
        // The sound's file callbacks read the download's bytes, so the sound goes before the
        // reference that keeps the download alive.
        m_Sound.Release();
        m_Legacy->download->Release();
        m_Legacy->download = nullptr;
    }
    if (m_PreparedSound != nullptr && GetSoundManagerPtr() != nullptr)
    {
        // Opened while loading but never taken over: it still belongs to no list.
        SoundHandle::Instance* prepared = m_PreparedSound;
        m_PreparedSound = nullptr;
        // Integrating the sound gives it a handle, which the manager needs to dispose of it.
        SoundHandle handle = GetSoundManager().IntegrateFMODSound(prepared, m_Resource, 0, m_SubsoundIndex, SoundHandle::kLoadStateLoadingContainer);
        GetSoundManager().DisposeSound(handle.operator->());
    }
    SampleClip::CleanupBeforeDestroy();
}

// Opens a preloaded clip's sound ahead of OnAfterLoad, which takes it over from m_PreparedSound. A
// sound already waiting there stops a second open, which would overwrite the pointer and lose the
// first.
void AudioClip::PrepareAfterLoad()
{
    if (AudioIsDisabled() || !m_PreloadAudioData || m_Resource.m_Source.empty() || m_PreparedSound != nullptr || !ResourceRangeFitsFile())
        return;
    GetSoundManagerPtr()->CreateFMODSound(&m_PreparedSound, m_Resource.m_Source.c_str(), CalculateMode(), this, static_cast<unsigned>(m_Resource.m_Size),
                                          static_cast<unsigned>(m_Resource.m_Offset), nullptr);
}

void AudioClip::OnAfterLoad(int mode)
{
    SampleClip::OnAfterLoad(mode);
    if (AudioIsDisabled())
        return;
    // With this bit set, the clip takes over the sound from PrepareAfterLoad, or stays without one
    // if none was prepared. Without the bit, the sound is built from scratch below.
    if (mode & 2)
    {
        if (m_PreparedSound == nullptr)
            return;
        SoundHandle::Instance* prepared = m_PreparedSound;
        // Cleared as ownership passes to the handle; CleanupBeforeDestroy would otherwise dispose
        // of the same sound again.
        m_PreparedSound = nullptr;
        m_Sound = GetSoundManager().IntegrateFMODSound(prepared, m_Resource, CalculateHandleFlags(prepared->GetMode()), m_SubsoundIndex,
                                                       SoundHandle::kLoadStateLoadingContainer);
        return;
    }
    RebuildSound();
}

// Drops the current sound and makes a new one from the first source that applies: an active
// download, an active movie, a script producer, else the resource file. The old sound is gone even
// when the answer is false.
bool AudioClip::RebuildSound()
{
    m_Sound.Release();
    if (m_Legacy != nullptr && m_Legacy->active && m_Legacy->download != nullptr)
    {
        WWW* download = m_Legacy->download;
        // A download that is not streamed must be complete.
        if (!m_Legacy->streamDownload && download->GetProgress() < 1.0f)
            return false;
        // The clip is passed as the owner, which is how the callbacks get back from a sound to its
        // clip.
        SoundHandle::Instance* instance = GetAudioManager().CreateFMODSoundFromUserStream(
            download, m_Legacy->soundType, m_Legacy->soundFormat, m_Frequency, m_Channels, m_Legacy->streamDownload, m_Legacy->keepCompressed, this);
        m_Sound = GetSoundManager().GetHandleFromFMODSound(instance, 0, this);
    }
    else if (m_Legacy != nullptr && m_Legacy->active && m_Legacy->movie != nullptr)
        m_Sound = GetSoundManager().GetHandleFromFMODSound(GetAudioManager().CreateFMODSoundFromPCMCallback(this), 0, this);
    else if (m_Legacy != nullptr && m_Legacy->scriptClip)
    {
        FMOD_CREATESOUNDEXINFO info;
        memset(&info, 0, sizeof(info));
        info.cbsize = sizeof(info);
        // Four bytes per float sample: 2 channels of 44100 samples make 352800 bytes. Negative
        // counts become 0, and the 64-bit product is capped because FMOD's length field holds 32
        // bits.
        const uint64_t bytes = uint64_t(static_cast<uint32_t>(std::max(m_Channels, 0))) * uint64_t(static_cast<uint32_t>(std::max(m_Legacy->lengthInSamples, 0))) * 4;
        info.length = static_cast<unsigned>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
        info.numchannels = m_Channels;
        info.defaultfrequency = m_Frequency;
        info.format = m_Legacy->soundFormat;
        info.suggestedsoundtype = m_Legacy->soundType;
        info.pcmreadcallback = &ScriptPCMReadCallback;
        info.pcmsetposcallback = &ScriptPCMSetPositionCallback;
        const FMOD_MODE mode = FMOD_OPENUSER | (m_Legacy->streamed ? FMOD_CREATESTREAM : FMOD_CREATESAMPLE) | FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL;
        // The local copy keeps the characters alive for the length of the call below.
        const std::string name = GetName();
        FMOD_CHECKED(GetSoundManager().CreateSoundInternal(name.c_str(), mode, &info, m_Sound, 0, this));
    }
    else
        LoadSound();
    const bool made = m_Sound.operator->() != nullptr;
    if (made && m_Legacy != nullptr)
        m_Legacy->state = 0;
    return made;
}

// Makes this a clip whose samples come from script methods. The fields are all set before
// RebuildSound, since creating a non-streamed sound already calls the reader.
bool AudioClip::AttachScriptProducer(int32_t lengthInSamples, int32_t channels, int32_t frequency, bool streamed, const ScriptingMethod* reader,
                                     const ScriptingMethod* setPosition)
{
    if (AudioIsDisabled())
        return false;
    if (m_Legacy == nullptr)
        m_Legacy = new LegacyClipData();
    m_Legacy->scriptClip = true;
    m_Legacy->lengthInSamples = lengthInSamples;
    m_Legacy->streamed = streamed;
    m_Legacy->soundFormat = FMOD_SOUND_FORMAT_PCMFLOAT;
    m_Legacy->pcmReader = reader;
    m_Legacy->pcmSetPosition = setPosition;
    m_Channels = channels;
    m_Frequency = frequency;
    // Length in seconds: 88200 samples at 44100 Hz give 2.0. A frequency of 0 or less gives 0
    // instead of a division by zero.
    m_Length = frequency > 0 ? static_cast<float>(lengthInSamples) / static_cast<float>(frequency) : 0.0f;
    // The readers' arrays and mutex exist before the layer can call them.
    GetAudioManager().GetScriptAudioBuffers();
    return RebuildSound();
}

// Answers the sound type for a file name, or 0 when it has no known extension. "music/theme.OGG"
// is lowered to "ogg" and gives 14.
int32_t AudioClip::SoundTypeFromExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder, so "v1.2/theme" has no extension.
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return 0;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    static const struct
    {
        const char* extension;
        int32_t type;
    } kTypes[] = {{"ogg", 14}, {"mp2", 13}, {"mp3", 13}, {"wav", 20}, {"it", 10}, {"xm", 21}, {"s3m", 17}, {"mod", 12}};
    for (const auto& entry : kTypes)
    {
        if (extension == entry.extension)
            return entry.type;
    }
    return 0;
}

// Attaches a download or, when there is none, a movie. True means the producer was accepted; the
// sound may still be missing, for example while a download that is not streamed is incomplete.
bool AudioClip::AttachLegacyProducer(WWW* download, void* movie, bool stream, bool keepCompressed, int32_t soundType)
{
    if (m_Legacy == nullptr)
        m_Legacy = new LegacyClipData();
    if (download != nullptr)
    {
        const std::string url = download->GetUrl() != nullptr ? download->GetUrl() : "";
        // An explicit type wins; the URL's extension is consulted only when the caller passes 0.
        const int32_t type = soundType != 0 ? soundType : SoundTypeFromExtension(url);
        if (type == 0)
        {
            ErrorStringObject(FormatString("Unable to determine the audio type from the URL (%s) . Please specify the type.", url.c_str()).c_str(), GetInstanceID());
            return false;
        }
        // These are the tracker types of the extension table: it, mod, s3m and xm. They are
        // accepted only as complete downloads.
        if (stream && (type == 10 || type == 12 || type == 17 || type == 21))
        {
            ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play.", GetInstanceID());
            return false;
        }
        // Type 14, the table's ogg, is refused whatever "stream" says. The extension is worked out
        // only for the message.
        if (type == 14)
        {
            std::string extension = url.substr(url.find_last_of('.') + 1);
            for (char& c : extension)
            {
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            }
            ErrorStringObject(FormatString("Streaming of '%s' on this platform is not supported", extension.c_str()).c_str(), GetInstanceID());
            return false;
        }
        m_Legacy->soundType = type;
        // Retained before the old one is released, so attaching the same download again cannot
        // drop its last reference in between.
        download->Retain();
        if (m_Legacy->download != nullptr)
            m_Legacy->download->Release();
        m_Legacy->download = download;
        m_Legacy->active = true;
        m_Legacy->streamDownload = stream;
        m_Legacy->keepCompressed = keepCompressed;
        {
            // Reserving may move the queue's storage, which other threads read and append to under
            // this lock.
            std::lock_guard<std::mutex> hold(s_LegacyQueueLock);
            m_Legacy->queue.reserve(65536);
        }
        RebuildSound();
    }
    else if (movie != nullptr)
    {
        // Kept as an opaque pointer without a reference. RebuildSound checks the download first,
        // so a movie is used only on a clip without one.
        m_Legacy->movie = movie;
        m_Legacy->active = true;
        RebuildSound();
    }
    return true;
}

// Copies into the memory *buffer already points to, which must hold byteCount bytes. False leaves
// both the buffer and the queue unchanged.
bool AudioClip::GetQueuedAudioData(void** buffer, unsigned byteCount)
{
    if (AudioIsDisabled())
        return false;
    if (m_Legacy == nullptr)
    {
        ErrorString(FormatString("Trying to call %s on non-legacy AudioClip!", "bool AudioClip::GetQueuedAudioData(void **, unsigned int)").c_str());
        return false;
    }
    std::lock_guard<std::mutex> hold(s_LegacyQueueLock);
    return TakeQueued(*m_Legacy, *buffer, byteCount);
}

// The bytes are copied, so the caller may reuse its memory at once. Without legacy data there is
// no queue and the call does nothing.
void AudioClip::QueueAudioData(const void* bytes, size_t size)
{
    if (m_Legacy == nullptr || size == 0)
        return;
    std::lock_guard<std::mutex> hold(s_LegacyQueueLock);
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    m_Legacy->queue.insert(m_Legacy->queue.end(), from, from + size);
}

void* AudioClip::GetMovie() const
{
    if (AudioIsDisabled() || m_Legacy == nullptr)
        return nullptr;
    return m_Legacy->movie;
}

// ---- file callbacks over a download (the layer's threads; every access under the data lock) ----

FMOD_RESULT AudioClip::DownloadOpen(const char* name, int, unsigned* fileSize, void** handle, void** userData)
{
    // The name is not text: the download's pointer travels through FMOD's file name argument and
    // is cast back here.
    WWW* download = reinterpret_cast<WWW*>(const_cast<char*>(name));
    if (download == nullptr || fileSize == nullptr || handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    download->LockData();
    const size_t arrived = download->GetPartialSize();
    const float progress = download->GetProgress();
    download->UnlockData();
    // No progress yet means no estimate: not ready, rather than a division by zero. The estimate
    // is only a size to report; nothing is allocated for it.
    if (arrived == 0 || !(progress > 0.0f))
        return FMOD_ERR_NOTREADY;
    // The total is projected from what has arrived: 300000 bytes at progress 0.25 give 1200000.
    // Progress above 1 counts as 1, and the result is capped at what 32 bits can hold.
    const double estimate = static_cast<double>(arrived) / static_cast<double>(progress > 1.0f ? 1.0f : progress);
    *fileSize = estimate >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<unsigned>(estimate);
    *handle = new DownloadFile{download, 0, *fileSize};
    if (userData != nullptr)
        *userData = download;
    return FMOD_OK;
}

FMOD_RESULT AudioClip::DownloadClose(void* handle, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Only the record made at open is freed; the download stays with its owner.
    delete static_cast<DownloadFile*>(handle);
    return FMOD_OK;
}

FMOD_RESULT AudioClip::DownloadRead(void* handle, void* buffer, unsigned size, unsigned* read, void*)
{
    if (handle == nullptr || read == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DownloadFile& file = *static_cast<DownloadFile*>(handle);
    *read = 0;
    file.download->LockData();
    const size_t arrived = file.download->GetPartialSize();
    // Tested first because the subtraction below is unsigned and would wrap to a huge count.
    if (arrived < file.position)
    {
        file.download->UnlockData();
        return FMOD_ERR_NOTREADY;
    }
    // With 5000 bytes arrived, the position at 1000 and 8192 wanted, 4000 are copied. A short read
    // like this delivers its bytes and reports end of file.
    const size_t count = std::min<size_t>(arrived - file.position, size);
    if (count > 0)
        memcpy(buffer, file.download->GetPartialData() + file.position, count);
    file.download->UnlockData();
    // The position belongs to this handle alone, so it can move after the data lock is released.
    file.position += static_cast<unsigned>(count);
    *read = static_cast<unsigned>(count);
    return count < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT AudioClip::DownloadSeek(void* handle, unsigned position, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DownloadFile& file = *static_cast<DownloadFile*>(handle);
    file.download->LockData();
    const size_t arrived = file.download->GetPartialSize();
    file.download->UnlockData();
    // The target must lie within the bytes that have arrived and within the size reported at open.
    // A refused seek leaves the position where it was.
    if (position > arrived || position > file.size)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    file.position = position;
    return FMOD_OK;
}

// ---- PCM callbacks (the layer's stream thread, or the creating thread for a sample) ----

FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned length)
{
    SoundHandle::Instance* instance = InstanceOfSound(sound);
    ScriptAudioBuffers* buffers = ScriptBuffersIfMade();
    if (instance == nullptr || buffers == nullptr)
        return FMOD_ERR_FILE_EOF;
    // The script runtime must know this thread before script code runs on it. The answer goes back
    // to DetachThread, so each path from here on has to reach that call.
    const bool attached = buffers->AttachThread();
    Mutex::AutoLock reader(buffers->GetReaderMutex());
    // Read under the reader mutex: a clip that has gone cleared it under the same.
    AudioClip* clip = OwnerOf(instance);
    FMOD_RESULT result = FMOD_OK;
    if (clip == nullptr)
        result = FMOD_ERR_FILE_EOF;
    else if (clip->m_Legacy == nullptr)
    {
        ErrorString(FormatString("Trying to call %s on non-legacy AudioClip!", "static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, unsigned int)").c_str());
        result = FMOD_ERR_FILE_EOF;
    }
    else if (const AudioScriptingHooks* hooks = GetAudioScriptingHooks())
    {
        // The length is in bytes and the script array in floats: 4096 bytes ask for 1024 values.
        const int32_t count = static_cast<int32_t>(length / 4);
        ScriptingArray* array = buffers->GetReadArray(count);
        // A script that threw leaves the layer's buffer as it was.
        if (array != nullptr && clip->m_Legacy->pcmReader != nullptr && hooks->invokeWithArray(clip->m_Legacy->pcmReader, clip, array))
            memcpy(data, hooks->floatArrayData(array), static_cast<size_t>(count) * sizeof(float));
    }
    buffers->DetachThread(attached);
    return result;
}

FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD::Sound* sound, int, unsigned position, FMOD_TIMEUNIT)
{
    SoundHandle::Instance* instance = InstanceOfSound(sound);
    ScriptAudioBuffers* buffers = ScriptBuffersIfMade();
    if (instance == nullptr || buffers == nullptr)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    const bool attached = buffers->AttachThread();
    FMOD_RESULT result = FMOD_OK;
    {
        // The reader mutex only guards the clip's going here; no script reader runs meanwhile.
        Mutex::AutoLock reader(buffers->GetReaderMutex());
        AudioClip* clip = OwnerOf(instance);
        if (clip == nullptr)
            result = FMOD_ERR_FILE_COULDNOTSEEK;
        else if (clip->m_Legacy == nullptr)
        {
            ErrorString(FormatString("Trying to call %s on non-legacy AudioClip!",
                                     "static FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND *, int, unsigned int, FMOD_TIMEUNIT)")
                            .c_str());
            result = FMOD_ERR_FILE_COULDNOTSEEK;
        }
        else if (const AudioScriptingHooks* hooks = GetAudioScriptingHooks())
        {
            // A clip without a set-position method accepts the seek and simply calls nothing.
            if (clip->m_Legacy->pcmSetPosition != nullptr)
                hooks->invokeWithInt(clip->m_Legacy->pcmSetPosition, clip, static_cast<int32_t>(position));
        }
    }
    buffers->DetachThread(attached);
    return result;
}

FMOD_RESULT AudioClip::moviepcmread(FMOD::Sound* sound, void* data, unsigned length)
{
    // May be null for a sound that carries no instance record; OwnerOf passes that on and the read
    // ends as not found.
    SoundHandle::Instance* instance = InstanceOfSound(sound);
    // The queue lock also keeps the clip from going while its queue is read.
    std::lock_guard<std::mutex> hold(s_LegacyQueueLock);
    AudioClip* clip = OwnerOf(instance);
    if (clip == nullptr)
        return FMOD_ERR_FILE_NOTFOUND;
    if (clip->m_Legacy == nullptr)
    {
        ErrorString(FormatString("Trying to call %s on non-legacy AudioClip!", "static FMOD_RESULT AudioClip::moviepcmread(FMOD_SOUND *, void *, unsigned int)").c_str());
        return FMOD_ERR_NOTREADY;
    }
    // A queue that is too short gives "not ready" and loses nothing, so the same bytes are there
    // for the next read once the producer has added more.
    return TakeQueued(*clip->m_Legacy, data, length) ? FMOD_OK : FMOD_ERR_NOTREADY;
}
