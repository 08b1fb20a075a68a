#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Hooks/ScriptingTypes.h"
#include "Runtime/Utilities/StreamedResource.h"

// The audio asset: its encoded bytes lie in a data file (a StreamedResource); its load settings
// become the sound layer's mode, and the sound manager shares one sound between clips that ask
// for the same bytes.
class SampleClip : public NamedObject
{
    PALVO_DECLARE_CLASS(SampleClip, NamedObject, 271)
    PALVO_DECLARE_TRANSFERS()

public:
    enum LoadType : int32_t
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreaming = 2,
    };

    SampleClip(int32_t memoryLabel, ObjectCreationMode mode);
    ~SampleClip() override;
    static void InitializeClass() {}
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    void CleanupBeforeDestroy() override;

    virtual SoundHandle::LoadState GetLoadState() const;
    bool LoadAudioData();
    bool UnloadAudioData();
    void ReloadFromDisk();
    SoundChannel CreateChannel(bool paused, uint64_t startTime);

    // The layer's mode for this clip's settings, and the sound manager's handle flags for it.
    FMOD_MODE CalculateMode() const;
    uint32_t CalculateHandleFlags(FMOD_MODE mode) const;
    const SoundHandle& GetSoundHandle() const { return m_Sound; }

    int32_t m_Frequency = 0;
    int32_t m_Channels = 0;
    int32_t m_BitsPerSample = 0;
    bool m_IsTrackerFormat = false;
    float m_Length = 0.0f;
    int32_t m_LoadType = kDecompressOnLoad;
    SoundHandle m_Sound;
    int32_t m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat = 0;
    SoundListNode<SampleClip> m_ModifiedNode{this};
    std::atomic<int32_t> m_PlayCount{0};
    bool m_LoadRequested = false;

protected:
    // Asks the sound manager for the data file's sound (preloading or requested clips only).
    void LoadSound();
    // Whether the stored data range lies inside its file; said as damage when it does not.
    bool ResourceRangeFitsFile() const;
};

class WWW;

// What feeds a clip at run time instead of a data file: a download, a movie's queued audio or
// script callbacks. Created on first use, zero-filled, freed with the clip.
struct LegacyClipData
{
    int32_t soundType = 0;
    int32_t soundFormat = 0;
    std::vector<uint8_t> queue;  // a movie's queued 16-bit PCM, oldest first
    bool scriptClip = false;
    int32_t lengthInSamples = 0;
    bool streamed = true;
    WWW* download = nullptr;  // one reference held
    bool active = false;
    void* movie = nullptr;
    int32_t state = 3;
    // A script clip's managed methods, called on the clip's managed wrapper.
    const ScriptingMethod* pcmReader = nullptr;
    const ScriptingMethod* pcmSetPosition = nullptr;
    bool streamDownload = false;
    bool keepCompressed = false;
};

class AudioClip : public SampleClip
{
    PALVO_DECLARE_CLASS(AudioClip, SampleClip, 83)
    PALVO_DECLARE_TRANSFERS()

public:
    AudioClip(int32_t memoryLabel, ObjectCreationMode mode);
    ~AudioClip() override;
    static void InitializeClass() {}
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_LoadType, "m_LoadType");
        transfer.Transfer(m_Channels, "m_Channels");
        transfer.Transfer(m_Frequency, "m_Frequency");
        transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
        transfer.Align();
        transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
        transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
        transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
        transfer.Transfer(m_Legacy3D, "m_Legacy3D");
        transfer.Align();
        transfer.Transfer(m_Resource, "m_Resource");
        transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
        transfer.Align();
    }

    void CleanupBeforeDestroy() override;
    void PrepareAfterLoad() override;
    void OnAfterLoad(int mode) override;

    // Releases the handle and makes a new one; true when an instance exists.
    bool RebuildSound();

    // A download or a movie feeds the clip; false (and an error) for a type that cannot be fed.
    bool AttachLegacyProducer(WWW* download, void* movie, bool stream, bool keepCompressed, int32_t soundType);
    // Scripts feed the clip: `lengthInSamples` frames of floats, read by `reader` (one float
    // array) and moved by `setPosition` (one int) on the layer's threads; true when a sound exists.
    bool AttachScriptProducer(int32_t lengthInSamples, int32_t channels, int32_t frequency, bool streamed, const ScriptingMethod* reader,
                              const ScriptingMethod* setPosition);
    // Takes exactly `byteCount` bytes from the front of the queue when that many are queued.
    bool GetQueuedAudioData(void** buffer, unsigned byteCount);
    // A movie's producer appends its decoded 16-bit PCM (any thread).
    void QueueAudioData(const void* bytes, size_t size);
    void* GetMovie() const;
    LegacyClipData* GetLegacyData() const { return m_Legacy; }
    // The sound type of a path's extension (lower-cased, A-Z only); 0 when unknown.
    static int32_t SoundTypeFromExtension(const std::string& path);

    // The file callbacks over a download: the "name" handed to the layer is the download.
    static FMOD_RESULT DownloadOpen(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
    static FMOD_RESULT DownloadClose(void* handle, void* userData);
    static FMOD_RESULT DownloadRead(void* handle, void* buffer, unsigned size, unsigned* read, void* userData);
    static FMOD_RESULT DownloadSeek(void* handle, unsigned position, void* userData);
    // The layer's PCM callbacks of script clips and movie clips (its stream thread).
    static FMOD_RESULT ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned length);
    static FMOD_RESULT ScriptPCMSetPositionCallback(FMOD::Sound* sound, int subSound, unsigned position, FMOD_TIMEUNIT unit);
    static FMOD_RESULT moviepcmread(FMOD::Sound* sound, void* data, unsigned length);

private:
    SoundHandle::Instance* m_PreparedSound = nullptr;
    LegacyClipData* m_Legacy = nullptr;
};
