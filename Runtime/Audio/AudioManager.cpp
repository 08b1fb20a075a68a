/*
 * Owns the FMOD system and runs everything built on it: output setup, the channel groups, pausing,
 * scheduled starts, sound creation and the per-frame update. Loading settings starts the system,
 * or resets it when the settings in force differ. A reset closes the system but keeps its object,
 * then has clips, sources, listeners, filters and clients build their parts again. Update runs
 * mixers, scheduled starts, listeners and sources before FMOD's own update, and handles requested
 * resets after it. Effect instances read the shared host state, which the master unit's callback
 * and Update write.
 */
#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioEffectBridge.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ReverbZone.h"
#include "Runtime/Audio/ScriptAudioBuffers.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/PlayerPauseQuery.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

PALVO_IMPLEMENT_CLASS(AudioManager)
PALVO_IMPLEMENT_TRANSFERS(AudioManager)

namespace
{
// Shared by the main thread and the effect callbacks, which is why its fields are atomics. Update
// writes the rate and flags, MasterProcess advances the tick, and effect instances copy the values
// in CopyHostValues.
AudioHostState s_HostState;
AudioManager::OutputClock s_OutputClock;
AudioManager::OutputTicks s_OutputTicks;
int32_t s_OutputTicksPerSecond;
std::string s_CaptureFile;
bool s_WindowedOutput;
AudioManager::ConfigurationChangedHandler s_ConfigurationChanged;

void LogAudioError(const std::string& message) { LogDebugMessage(message.c_str(), 0, "", 0, kLogError, 0, 0); }

// The "MasterDSP": counts the frames that pass it and forwards them unchanged.
int32_t MasterProcess(EffectInstanceState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    // Advances the shared tick by the frames of this block. Side-chain effects compare ticks to
    // notice a missed block, so the unit has to stay in the master group's chain for them to work.
    state->hostState->dspTick.fetch_add(length, std::memory_order_relaxed);
    memcpy(out, in, static_cast<size_t>(length) * static_cast<size_t>(inChannels) * sizeof(float));
    return 0;
}

const PluginEffectDefinition& MasterDefinition()
{
    // Built once, on first use. All fields left at zero mean no parameters and no further
    // callbacks, which the forwarding functions answer with FMOD_OK.
    static const PluginEffectDefinition definition = [] {
        PluginEffectDefinition d = {};
        d.structSize = 136;
        d.parameterStructSize = 64;
        strcpy(d.name, "MasterDSP");
        d.process = &MasterProcess;
        return d;
    }();
    return definition;
}

// The allocation hooks all derive the label from the type FMOD passes, so a block is resized and
// freed under the label it was allocated with.
void* AudioAlloc(unsigned size, unsigned type)
{
    return AllocateLabelled(size, 16, GetFMODMemoryLabel(type), 0, __FILE__, __LINE__);
}

void* AudioRealloc(void* block, unsigned size, unsigned type)
{
    return ReallocateLabelled(block, size, 16, GetFMODMemoryLabel(type), 0, __FILE__, __LINE__);
}

void AudioFree(void* block, unsigned type) { FreeLabelled(block, GetFMODMemoryLabel(type)); }

const char* const kGroupsFailed = "FMOD failed to setup channel groups ... ";

// Every member of a list in order; a member may leave the list during its own call.
template<class T, class F>
void ForEach(SoundList<T>& list, F call)
{
    for (SoundListNode<T>* node = list.First(); node != nullptr;)
    {
        // Fetched before the call, because the call may unlink the current node. The call must not
        // remove the following member, whose node is already held here.
        SoundListNode<T>* next = node->GetNext();
        call(*node->GetData());
        node = next;
    }
}
}

AudioHostState& GetAudioHostState() { return s_HostState; }

// Only the low 16 bits of the type select the label; higher bits are ignored, and types without a
// case of their own fall under the general FMOD label.
int32_t GetFMODMemoryLabel(unsigned type)
{
    switch (type & 0xFFFF)
    {
    case FMOD_MEMORY_STREAM_FILE:
    case FMOD_MEMORY_STREAM_DECODE: return kMemFMODStream;
    case FMOD_MEMORY_SAMPLEDATA: return kMemFMODSample;
    case FMOD_MEMORY_DSP_OUTPUTBUFFER: return kMemFMODExtraDSP;
    default: return kMemFMOD;
    }
}

// Returns the result it was given, so a checked call can still be used as an expression. Texts
// longer than the buffer are cut by snprintf.
FMOD_RESULT ReportFMODCall(FMOD_RESULT result, const char* file, int line, const char* expression)
{
    char text[1024];
    snprintf(text, sizeof(text), "%s(%d) : Error executing %s (%s)", file, line, expression, FMOD_ErrorString(result));
    LogAudioError(text);
    return result;
}

// ---- file and device callbacks ----

FMOD_RESULT AudioFileOpen(const char* name, int, unsigned* fileSize, void** handle, void**)
{
    if (name == nullptr || fileSize == nullptr || handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // A clip's resource path comes from stored data: only where serialized files may be.
    std::string path = ResolveSerializedFilePath(name);
    // An empty path means the name was not resolved to an allowed place; it is reported as a
    // missing file before any accessor is made.
    if (path.empty())
        return FMOD_ERR_FILE_NOTFOUND;
    // On success the accessor becomes FMOD's file handle, and AudioFileClose deletes it. On
    // failure it is deleted here.
    FileAccessor* accessor = PALVO_NEW(FileAccessor, kMemAudio);
    if (accessor == nullptr)
        return FMOD_ERR_MEMORY;
    if (!accessor->Open(path.c_str(), kReadPermission))
    {
        // Only a missing file is "not found"; one that is there and cannot be read is bad.
        const bool missing = accessor->GetEntry().GetError() == kFileNotFound;
        PALVO_DELETE(accessor, kMemAudio);
        return missing ? FMOD_ERR_FILE_NOTFOUND : FMOD_ERR_FILE_BAD;
    }
    // FMOD takes a 32-bit size, so larger files are reported at the maximum: a 5 GiB file shows as
    // 0xFFFFFFFF bytes and not as the 1 GiB a plain cast would give.
    uint64_t size = accessor->Size();
    *fileSize = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned>(size);
    *handle = accessor;
    return FMOD_OK;
}

// The accessor is deleted even when closing fails, so the handle must not be used again whatever
// the result.
FMOD_RESULT AudioFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_FILE_BAD;
    FileAccessor* accessor = static_cast<FileAccessor*>(handle);
    bool closed = accessor->Close();
    PALVO_DELETE(accessor, kMemAudio);
    return closed ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

FMOD_RESULT AudioFileRead(void* handle, void* buffer, unsigned size, unsigned* read, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    uint64_t got = 0;
    if (!static_cast<FileAccessor*>(handle)->Read(size, buffer, &got))
        return FMOD_ERR_FILE_BAD;
    // The count is stored before the end-of-file test, because a short read still delivers data:
    // asked for 4096 bytes with 1000 left, it reports 1000 together with FMOD_ERR_FILE_EOF.
    if (read != nullptr)
        *read = static_cast<unsigned>(got);
    return got < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT AudioFileSeek(void* handle, unsigned position, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    return static_cast<FileAccessor*>(handle)->Seek(position, kBeginning) ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

FMOD_RESULT AudioDeviceCallback(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*)
{
    if (type != FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        return FMOD_OK;
    int drivers = 0;
    // With no driver left there is nothing to switch to, so the output stays as it is and nobody
    // is notified.
    if (system->getNumDrivers(&drivers) != FMOD_OK || drivers < 1)
        return FMOD_OK;
    FMOD_RESULT result = system->setDriver(0);
    AudioManager* manager = GetAudioManagerPtr();
    // Marks the change only; the handler is called later from the manager's Update, outside this
    // FMOD callback.
    if (manager != nullptr)
        manager->RequestNotification(true);
    if (result != FMOD_OK)
    {
        char text[512];
        snprintf(text, sizeof(text),
                 "Default audio device was changed, but the audio system failed to initialize it (%s). Attempting to reset sound system.",
                 FMOD_ErrorString(result));
        LogAudioError(text);
        // A reset closes the system, which must not happen inside one of its own callbacks, so it
        // is only requested here and carried out in Update after the FMOD update returns.
        if (manager != nullptr)
            manager->RequestReset();
    }
    return result;
}

// ---- the manager ----

AudioManager::AudioManager(int32_t memoryLabel, ObjectCreationMode mode) : GlobalGameManager(memoryLabel, mode)
{
    m_System = nullptr;
    m_ChannelGroup_FMODMaster = nullptr;
    m_ChannelGroup_FX_IgnoreVolume = nullptr;
    m_ChannelGroup_FX_UseVolume = nullptr;
    m_ChannelGroup_NoFX_IgnoreVolume = nullptr;
    m_ChannelGroup_NoFX_UseVolume = nullptr;
    m_MasterDSP = nullptr;
    m_SoundManager = nullptr;
    m_ScriptBuffers = nullptr;
    m_DriverCaps = 0;
    m_DriverSpeakerMode = 2;
    m_LastErrorCode = 0;
    m_PausedDSPTime = 0;
    m_PauseStart = 0;
    m_OutputPaused = false;
    m_NotificationPending = false;
    m_DeviceWasChanged = false;
    m_ResetRequested = false;
    m_NotificationDepth = 0;
    m_ListenerPause = false;
    m_ApplicationPause = false;
    m_AppliedVolume = 1.0f;
    // Sets the configurable settings; the active values after it describe what the output was last
    // set up with, and OnAfterLoad compares the two sets.
    ResetToDefaults();
    m_ActiveSpeakerMode = 2;
    m_ActiveSampleRate = 0;
    m_ActiveDSPBufferSize = 0;
    m_ActiveVirtualVoiceCount = 512;
    m_ActiveRealVoiceCount = 32;
}

AudioManager::~AudioManager() = default;

void AudioManager::InitializeClass() {}
void AudioManager::CleanupClass() {}

void AudioManager::SetOutputClock(OutputClock clock) { s_OutputClock = clock; }

// Keeps the function and its rate consistent: either both are set or both are cleared. Update
// relies on this when it divides by the rate after testing only the function.
void AudioManager::SetOutputTicks(OutputTicks ticks, int32_t ticksPerSecond)
{
    s_OutputTicks = ticksPerSecond > 0 ? ticks : nullptr;
    s_OutputTicksPerSecond = ticks != nullptr && ticksPerSecond > 0 ? ticksPerSecond : 0;
}
// The capture file and the windowed output are applied only where the system object is created, so
// they have to be set before the first initialization; a reset keeps the existing object.
void AudioManager::SetCaptureFile(const std::string& path) { s_CaptureFile = path; }
void AudioManager::SetWindowedOutput(bool windowed) { s_WindowedOutput = windowed; }
void AudioManager::SetConfigurationChangedHandler(ConfigurationChangedHandler handler) { s_ConfigurationChanged = handler; }

// Zero for the sample rate and buffer size leaves the choice to FMOD: SetupOutput then uses the
// rate FMOD reports and does not touch the buffer size.
void AudioManager::ResetToDefaults()
{
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_DefaultSpeakerMode = 2;
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_SpatializerPlugin.clear();
    m_DisableAudio = false;
}

namespace
{
template<class T>
T Clamp(T value, T low, T high)
{
    // Negated comparisons, so a NaN in the data ends up in range as well.
    if (!(value >= low))
        return low;
    if (value > high)
        return high;
    return value;
}
}

// Brings loaded settings into the ranges the setup code expects. A volume of 1.5 becomes 1, a NaN
// volume becomes 0, and zero stays allowed for rate and buffer size because it has a meaning of
// its own. Both voice counts are at least 1.
void AudioManager::CheckConsistency()
{
    m_Volume = Clamp(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = Clamp(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = Clamp(m_DopplerFactor, 0.0f, 10.0f);
    m_DefaultSpeakerMode = Clamp(m_DefaultSpeakerMode, 1, 7);
    m_SampleRate = Clamp(m_SampleRate, 0, 96000);
    m_DSPBufferSize = Clamp(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = Clamp(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = Clamp(m_RealVoiceCount, 1, 255);
}

// Logs a failure and remembers its text and code as the last error. Success leaves the remembered
// error alone, so an old one can still be there after later calls worked.
bool AudioManager::CheckFMODResult(FMOD_RESULT result, const char* message)
{
    if (result == FMOD_OK)
        return true;
    m_LastErrorText = FMOD_ErrorString(result);
    m_LastErrorCode = result;
    LogAudioError(std::string(message) + m_LastErrorText);
    return false;
}

uint64_t AudioManager::GetDSPClock() const
{
    if (m_System == nullptr)
        return 0;
    unsigned hi = 0, lo = 0;
    m_System->getDSPClock(&hi, &lo);
    // FMOD returns the clock as two 32-bit halves; high 1 and low 5 make 4294967301. Widening
    // before the shift keeps the high half.
    return (uint64_t(hi) << 32) + lo;
}

// Brings the system up from nothing, or from the closed state a reset leaves. The order matters:
// output settings before init, callbacks and groups after it. The sound manager comes last, so its
// presence shows that every required step succeeded.
bool AudioManager::InitializeSoundSystem()
{
    if (m_DisableAudio)
        return false;
    std::string level = GetFirstValueForCommandLineArgument("fmoddebuglevel");
    FMOD::Debug_SetLevel(static_cast<unsigned>(strtol(level.c_str(), nullptr, 10)));

    if (m_System == nullptr)
    {
        // The memory hooks have to be installed before the first system is created, as FMOD does
        // not accept them once it has allocated.
        FMOD::Memory_Initialize(nullptr, 0, &AudioAlloc, &AudioRealloc, &AudioFree, FMOD_MEMORY_ALL);
        if (!CheckFMODResult(FMOD::System_Create(&m_System), "FMOD failed to initialize ... "))
        {
            m_System = nullptr;
            return false;
        }
        m_System->setFileSystem(&AudioFileOpen, &AudioFileClose, &AudioFileRead, &AudioFileSeek, nullptr, nullptr, -1);
        if (!s_CaptureFile.empty())
            m_System->setCaptureFile(s_CaptureFile.c_str());
        if (s_WindowedOutput)
            m_System->setOutput(FMOD_OUTPUTTYPE_WINDOWED);
    }

    if (!SetupOutput())
    {
        // Closes the system but keeps the object, which is then released here. Audio is marked
        // disabled, so later attempts return at the top and don't repeat the failing setup.
        ShutdownSoundSystem();
        if (m_System != nullptr)
            m_System->release();
        m_System = nullptr;
        m_DisableAudio = true;
        return false;
    }

    if (!CheckFMODResult(m_System->setStreamBufferSize(64000, FMOD_TIMEUNIT_RAWBYTES), "FMOD failed to initialize ... "))
        return false;
    if (!CheckFMODResult(m_System->setCallback(&AudioDeviceCallback), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!CheckFMODResult(m_System->set3DRolloffCallback(&AudioSource::RolloffCallback), "FMOD failed to setup channel callbacks ... "))
        return false;
    if (!CheckFMODResult(m_System->getMasterChannelGroup(&m_ChannelGroup_FMODMaster), kGroupsFailed))
        return false;

    int rate = 0;
    // Asks for the rate actually in use, since SetupOutput may have fallen back to another one
    // than the settings name.
    m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    s_HostState.sampleRate.store(static_cast<uint32_t>(rate), std::memory_order_relaxed);
    s_HostState.dspBufferSize.store(static_cast<uint32_t>(m_DSPBufferSize), std::memory_order_relaxed);
    // Starts the shared tick at FMOD's own clock; from then on MasterProcess moves it forward
    // block by block.
    s_HostState.dspTick.store(GetDSPClock(), std::memory_order_relaxed);

    // Made once and kept across resets; only the unit is made anew. Instances are not tracked
    // because ShutdownSoundSystem releases the one unit itself.
    if (m_MasterDefinition == nullptr)
        m_MasterDefinition = CreateEffectDefinition(MasterDefinition(), false);
    m_MasterDSP = CreateEffectDSP(m_System, *m_MasterDefinition, &s_HostState, nullptr);
    if (m_MasterDSP != nullptr)
        FMOD_CHECKED(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL));

    // Two branches hang under the master group, one for sounds that filters process and one for
    // sounds they skip. In each, the UseVol group sits inside the IgnoreVol group. The listener's
    // filters sit on FX_IgnoreVol and so cover both FX groups, while the global volume is set on
    // the two UseVol groups alone.
    if (!CheckFMODResult(m_System->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume), kGroupsFailed) ||
        !CheckFMODResult(m_System->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVolume), kGroupsFailed) ||
        !CheckFMODResult(m_System->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume), kGroupsFailed) ||
        !CheckFMODResult(m_System->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume), kGroupsFailed) ||
        !CheckFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume), kGroupsFailed) ||
        !CheckFMODResult(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume), kGroupsFailed) ||
        !CheckFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume), kGroupsFailed) ||
        !CheckFMODResult(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume), kGroupsFailed))
        return false;

    // Needs the groups connected, because the reverb units are moved to a unit found below the
    // master group's head.
    RerouteReverbUnits();

    // Records the settings as requested, not as granted. SetupOutput may have lowered the speaker
    // mode to what the driver offers; if that lower value stayed here, OnAfterLoad would see a
    // difference at each load and reset the system again and again.
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    m_ActiveSampleRate = m_SampleRate;
    m_ActiveDSPBufferSize = m_DSPBufferSize;
    m_ActiveVirtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveRealVoiceCount = m_RealVoiceCount;
    if (m_SoundManager == nullptr)
        m_SoundManager = PALVO_NEW(SoundManager, kMemAudio, m_System);
    return true;
}

// Configures the output and runs init. Speaker mode, buffer size, software format and channel
// count can only be set before init, so each of them comes ahead of it.
bool AudioManager::SetupOutput()
{
    int drivers = 0;
    if (!CheckFMODResult(m_System->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // Without a driver the system still starts, on the null output, so that the code above it runs
    // unchanged but silent.
    if (drivers == 0 || m_DisableAudio)
    {
        if (!CheckFMODResult(m_System->setOutput(FMOD_OUTPUTTYPE_NOSOUND), "FMOD failed to initialize nosound device ... "))
            return false;
    }

    int driver = 0;
    m_System->getDriver(&driver);
    FMOD_SPEAKERMODE driverMode = FMOD_SPEAKERMODE_STEREO;
    if (!CheckFMODResult(m_System->getDriverCaps(driver, &m_DriverCaps, nullptr, &driverMode), "FMOD failed to get driver capabilities ... "))
        return false;
    m_DriverSpeakerMode = driverMode;

    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    m_ActiveSampleRate = m_SampleRate;
    m_ActiveDSPBufferSize = m_DSPBufferSize;
    m_ActiveVirtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveRealVoiceCount = m_RealVoiceCount;
    // The mode is capped at the driver's by plain numeric comparison: a requested 6 on a driver
    // reporting 2 becomes 2. The matrix mode is left out of the cap.
    if (m_DriverSpeakerMode < m_ActiveSpeakerMode && m_ActiveSpeakerMode != FMOD_SPEAKERMODE_SRS5_1_MATRIX)
        m_ActiveSpeakerMode = m_DriverSpeakerMode;

    // Read on phones only; kept for the shape of the call.
    FMOD_IPHONE_EXTRADRIVERDATA driverData = {1, false, true};

    FMOD_RESULT result = m_System->setSpeakerMode(static_cast<FMOD_SPEAKERMODE>(m_ActiveSpeakerMode));
    if (result != FMOD_OK)
    {
        LogDebugMessage("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.", 0, "", 0,
                        kLogScriptingWarning, 0, 0);
        result = m_System->setSpeakerMode(FMOD_SPEAKERMODE_STEREO);
        if (result == FMOD_OK)
            m_ActiveSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    }
    if (!CheckFMODResult(result, "FMOD failed to set speaker mode ... "))
        return false;

    if (m_DSPBufferSize != 0)
    {
        // FMOD sets the size and the number of buffers together, so the current number is read
        // first and passed back unchanged.
        int buffers = 0;
        if (!CheckFMODResult(m_System->getDSPBufferSize(nullptr, &buffers), "FMOD failed to get DSP Buffer size ... "))
            return false;
        if (!CheckFMODResult(m_System->setDSPBufferSize(static_cast<unsigned>(m_DSPBufferSize), buffers), "FMOD failed to set DSP Buffer size ... "))
            return false;
    }

    int rate = 0;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int resampler = 0;
    if (!CheckFMODResult(m_System->getSoftwareFormat(&rate, &format, nullptr, nullptr, &resampler, nullptr), "FMOD failed to get driver capabilities ... "))
        return false;
    // Tries the configured rate first. If FMOD rejects it as invalid, the rate it reported itself
    // is used, so an unsupported setting does not cost the whole output.
    result = m_System->setSoftwareFormat(m_ActiveSampleRate != 0 ? m_ActiveSampleRate : rate, format, 0, 8, resampler);
    if (result == FMOD_ERR_INVALID_PARAM)
        result = m_System->setSoftwareFormat(rate, format, 0, 8, resampler);
    if (!CheckFMODResult(result, "FMOD failed to get driver capabilities ... "))
        return false;

    // Real voices are the ones mixed at once; the virtual voice count given to init below is how
    // many may be playing in total.
    if (!CheckFMODResult(m_System->setSoftwareChannels(m_RealVoiceCount), "FMOD failed to set software channel count ... "))
        return false;

    result = m_System->init(m_VirtualVoiceCount, 0, &driverData);
    // When the device cannot be opened, a second attempt uses the null output with the same
    // settings. Only if that fails too does the setup as a whole fail.
    if (result != FMOD_OK)
    {
        LogAudioError("FMOD failed to initialize the output device, attempting to initialize the null output.");
        m_System->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
        result = m_System->init(m_VirtualVoiceCount, 0, &driverData);
    }
    return CheckFMODResult(result, "FMOD failed to initialize ... ");
}

// Moves FMOD's reverb units from the parent of the master group's head to a unit two inputs below
// that head, so that their output passes through the master chain. If a unit on that path is
// missing, the graph is left as it is.
void AudioManager::RerouteReverbUnits()
{
    if (m_System == nullptr || m_ChannelGroup_FMODMaster == nullptr)
        return;
    m_System->update();
    FMOD::DSP* dspMaster = nullptr;
    FMOD::DSP* dspMasterParent = nullptr;
    FMOD::DSP* dspTarget = nullptr;
    FMOD_CHECKED(m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster));
    if (dspMaster == nullptr)
        return;
    FMOD_CHECKED(dspMaster->getOutput(0, &dspMasterParent, NULL));
    FMOD_CHECKED(dspMaster->getInput(0, &dspTarget, NULL));
    if (dspMasterParent == nullptr || dspTarget == nullptr)
        return;
    // Goes one level further down; the same variable is both the starting point and the result.
    FMOD_CHECKED(dspTarget->getInput(0, &dspTarget, NULL));
    if (dspTarget == nullptr)
        return;
    int numInputs = 0;
    FMOD_CHECKED(dspMasterParent->getNumInputs(&numInputs));
    // A rerouted unit leaves the parent's inputs and the ones after it move down: the next one
    // is then at the same index.
    for (int n = 0; n < numInputs;)
    {
        FMOD::DSP* dspToBeRerouted = nullptr;
        FMOD_CHECKED(dspMasterParent->getInput(n, &dspToBeRerouted, NULL));
        if (dspToBeRerouted == nullptr)
            return;
        char namebuf[32] = {};
        FMOD_CHECKED(dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL));
        // Eleven bytes cover the ten letters and the terminator, so only the exact name matches
        // and a longer name that merely starts with it does not.
        if (memcmp(namebuf, "SFX Reverb", 11) != 0)
        {
            ++n;
            continue;
        }
        // Cuts the outputs and keeps the inputs, so that what feeds the reverb stays connected
        // while it gets a new destination.
        FMOD_CHECKED(dspToBeRerouted->disconnectAll(false, true));
        FMOD_CHECKED(dspTarget->addInput(dspToBeRerouted, NULL));
        int left = numInputs;
        dspMasterParent->getNumInputs(&left);
        // If the count did not fall, the unit is still in place and has to be stepped over, or the
        // loop would never end. With 3 inputs and n at 1, a successful move leaves 2 inputs and n
        // stays at 1.
        if (left == numInputs)
            ++n;
        numInputs = left;
    }
}

namespace
{
template<class T>
std::vector<T*> LiveObjects()
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(T::kClassID, objects, true);
    std::vector<T*> live;
    for (Object* object : objects)
        live.push_back(static_cast<T*>(object));
    return live;
}
}

// Takes down everything built on the system, users before what they use, and then closes it. The
// system object itself stays, so a reset can initialize it again; callers that are finished with
// it release it afterwards.
void AudioManager::ShutdownSoundSystem()
{
    if (m_System == nullptr)
        return;
    // Script filters keep their bypass across a reset.
    for (AudioCustomFilter* filter = AudioCustomFilter::First(); filter != nullptr; filter = filter->Next())
    {
        // Asks only for a unit that already exists, so shutting down doesn't create one merely to
        // read its bypass state.
        FMOD::DSP* dsp = filter->GetDSPIfCreated();
        AudioCustomFilter* customFilter = nullptr;
        if (dsp == nullptr)
            continue;
        FMOD_RESULT result = FMOD_OK;
        CheckFMODCall(result = dsp->getUserData((void**)&customFilter), __FILE__, __LINE__, "result = dsp->getUserData((void**)&customFilter)");
        // The bypass is saved only when the unit's user data points back to this very filter.
        // ResetSoundSystem makes the same check before it restores the value.
        if (result == FMOD_OK && customFilter == filter)
            CheckFMODCall(result = dsp->getBypass(&customFilter->m_SavedBypassState), __FILE__, __LINE__,
                          "result = dsp->getBypass(&customFilter->m_SavedBypassState)");
    }
    // What sources and listeners built on the system goes first.
    for (AudioSource* source : LiveObjects<AudioSource>())
        source->ReleaseSoundObjects();
    for (AudioListener* listener : LiveObjects<AudioListener>())
        listener->ReleaseFilterDSPs();
    // The listeners' script filters (and any other left) go with the system.
    for (AudioCustomFilter* filter = AudioCustomFilter::First(); filter != nullptr; filter = filter->Next())
        filter->ReleaseDSP();
    for (AudioSoundSystemClient* client : m_SoundSystemClients)
        client->ReleaseSoundObjects();
    FMOD::ChannelGroup** groups[] = {&m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume, &m_ChannelGroup_FX_UseVolume,
                                     &m_ChannelGroup_NoFX_UseVolume};
    for (FMOD::ChannelGroup** group : groups)
    {
        if (*group != nullptr)
            (*group)->release();
        *group = nullptr;
    }
    // Ends in ForwardRelease, which frees the instance state and its reference; the entry in
    // m_MasterDefinition remains for the next initialization.
    if (m_MasterDSP != nullptr)
        m_MasterDSP->release();
    m_MasterDSP = nullptr;
    // Only forgotten, not released: this group was obtained from the system and belongs to it.
    m_ChannelGroup_FMODMaster = nullptr;
    // A clip keeps no handle on a sound of the system that goes: it loads again from scratch.
    for (AudioClip* clip : LiveObjects<AudioClip>())
        clip->m_Sound.Release();
    // Its destruction waits for loads and releases every sound while the system still runs.
    if (m_SoundManager != nullptr)
    {
        // Has to come before close, and after the clips have let go of their sounds.
        PALVO_DELETE(m_SoundManager, kMemAudio);
        m_SoundManager = nullptr;
    }
    m_System->close();
}

// Closes and reopens the output with the current settings, then restores what played through it.
// Clips come first because sources need their sounds; filters and clients follow once the groups
// are in place again.
void AudioManager::ResetSoundSystem()
{
    if (m_System == nullptr)
        return;
    ShutdownSoundSystem();
    // The outcome is read from m_SoundManager below: the shutdown deleted the old one, and a new
    // one is made only at the end of a successful initialization.
    InitializeSoundSystem();
    // Every clip's sound comes back: a stored clip is read again from its file, one made at run
    // time (a download, a movie, a script) rebuilds its sound from what feeds it.
    if (m_SoundManager != nullptr)
    {
        for (AudioClip* clip : LiveObjects<AudioClip>())
        {
            if (clip->IsPersistent())
                clip->ReloadFromDisk();
            else
                clip->RebuildSound();
        }
        // Sources build their groups again and apply their settings; listeners take their
        // filters into the new listener group.
        for (AudioSource* source : LiveObjects<AudioSource>())
            source->OnAfterLoad(kDefaultAwakeFromLoad);
        for (AudioListener* listener : LiveObjects<AudioListener>())
            listener->ApplyListenerFilters();
        for (AudioCustomFilter* filter = AudioCustomFilter::First(); filter != nullptr; filter = filter->Next())
        {
            // The units were released in the shutdown, so an active filter has to make a new one
            // here. Filters whose behaviour is missing or inactive are passed over.
            FMOD::DSP* dsp = filter->GetBehaviour() != nullptr && filter->GetBehaviour()->IsActive() ? filter->GetDSP() : nullptr;
            if (dsp == nullptr)
                continue;
            AudioCustomFilter* customFilter = nullptr;
            Behaviour* behaviour = filter->GetBehaviour();
            FMOD_RESULT result = FMOD_OK;
            CheckFMODCall(result = dsp->getUserData((void**)&customFilter), __FILE__, __LINE__, "result = dsp->getUserData((void**)&customFilter)");
            // A unit tied to this filter gets back the bypass saved at shutdown; otherwise the
            // bypass follows whether the behaviour is enabled.
            if (result == FMOD_OK && customFilter == filter)
                FMOD_CHECKED(dsp->setBypass(customFilter->m_SavedBypassState));
            else
                FMOD_CHECKED(dsp->setBypass(!behaviour->GetEnabled()));
        }
        // Reverb zones make their reverbs again.
        for (AudioSoundSystemClient* client : m_SoundSystemClients)
            client->RecreateSoundObjects();
    }
    // The filter array follows the output's format.
    if (m_ScriptBuffers != nullptr)
        m_ScriptBuffers->Reset(m_System);
    // Marked directly and not through RequestNotification, so that a device change noted earlier
    // keeps its flag and the handler still learns the cause of the reset.
    m_NotificationPending = true;
    NotifyConfigurationChanged();
}

void AudioManager::AddSoundSystemClient(AudioSoundSystemClient* client)
{
    // Null and repeated registrations are ignored, so each client is called once per shutdown and
    // once per reset.
    if (client != nullptr && std::find(m_SoundSystemClients.begin(), m_SoundSystemClients.end(), client) == m_SoundSystemClients.end())
        m_SoundSystemClients.push_back(client);
}

void AudioManager::RemoveSoundSystemClient(AudioSoundSystemClient* client)
{
    m_SoundSystemClients.erase(std::remove(m_SoundSystemClients.begin(), m_SoundSystemClients.end(), client), m_SoundSystemClients.end());
}

// Requests made before the next notification merge into one call, and the flag of the latest
// request is the one passed on.
void AudioManager::RequestNotification(bool deviceWasChanged)
{
    m_NotificationPending = true;
    m_DeviceWasChanged = deviceWasChanged;
}

void AudioManager::NotifyConfigurationChanged()
{
    if (!m_NotificationPending)
        return;
    // Both marks are cleared before the handler runs, because the handler may change the
    // configuration and so raise a new notification; clearing them afterwards would lose it.
    m_NotificationPending = false;
    bool deviceWasChanged = m_DeviceWasChanged;
    m_DeviceWasChanged = false;
    // Counts nested calls. A handler that resets the sound system comes back here through
    // ResetSoundSystem: depths 0 and 1 call the handler, depth 2 logs the message and ends the
    // recursion.
    int depth = m_NotificationDepth++;
    if (depth < 2)
    {
        if (s_ConfigurationChanged != nullptr)
            s_ConfigurationChanged(deviceWasChanged);
    }
    else
    {
        LogAudioError("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been aborted after "
                      "two recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration in response to device "
                      "changes.");
    }
    --m_NotificationDepth;
}

// Applies loaded settings. The first load starts the system; later ones reset it only if a setting
// that needs a new output has changed. Volume, Doppler and rolloff are then set on the running
// system.
void AudioManager::OnAfterLoad(int)
{
    if (m_DisableAudio)
        return;
    if (m_System == nullptr)
    {
        InitializeSoundSystem();
        m_ListenerPause = false;
        if (m_System == nullptr)
            return;
    }
    // These five values can't be changed on a running output. They are compared with the requested
    // values stored at initialization, so settings that were granted only in part do not count as
    // changed.
    if (m_ActiveSpeakerMode != m_DefaultSpeakerMode || m_ActiveSampleRate != m_SampleRate || m_ActiveDSPBufferSize != m_DSPBufferSize ||
        m_ActiveVirtualVoiceCount != m_VirtualVoiceCount || m_ActiveRealVoiceCount != m_RealVoiceCount)
    {
        ResetSoundSystem();
        if (m_System == nullptr)
            return;
    }
    m_AppliedVolume = m_Volume;
    // Only the UseVol groups take the volume, so sources routed to the IgnoreVol groups keep their
    // own loudness.
    if (m_ChannelGroup_FX_UseVolume != nullptr)
        m_ChannelGroup_FX_UseVolume->setVolume(m_Volume);
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
        m_ChannelGroup_NoFX_UseVolume->setVolume(m_Volume);
    m_System->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

// The lists are emptied first, so no source or listener node stays linked to a list of a manager
// that is going away. The definitions go after the system, since their units need the callbacks in
// the descriptors until they are released.
void AudioManager::CleanupBeforeDestroy()
{
    m_PlayingSources.Clear();
    m_Listeners.Clear();
    m_ScheduledSources.Clear();
    if (m_System != nullptr)
    {
        ShutdownSoundSystem();
        m_System->release();
        m_System = nullptr;
    }
    if (m_ScriptBuffers != nullptr)
    {
        PALVO_DELETE(m_ScriptBuffers, kMemAudio);
        m_ScriptBuffers = nullptr;
    }
    // Their units went with the system.
    for (EffectDefinition* entry : m_EffectDefinitions)
        DestroyEffectDefinition(entry);
    m_EffectDefinitions.clear();
    DestroyEffectDefinition(m_MasterDefinition);
    m_MasterDefinition = nullptr;
    GlobalGameManager::CleanupBeforeDestroy();
}

// Made on first use. The reference stays valid until CleanupBeforeDestroy; a reset reinitializes
// the same object in place.
ScriptAudioBuffers& AudioManager::GetScriptAudioBuffers()
{
    if (m_ScriptBuffers == nullptr)
    {
        m_ScriptBuffers = PALVO_NEW(ScriptAudioBuffers, kMemAudio);
        m_ScriptBuffers->Initialise(m_System);
    }
    return *m_ScriptBuffers;
}

// Makes a sound whose bytes come from a download. The file callbacks given here replace the
// system-wide ones for this sound. Failures are recorded as the last error but not logged, and the
// result is then null.
SoundHandle::Instance* AudioManager::CreateFMODSoundFromUserStream(WWW* stream, int audioType, int format, int frequency, int channels, bool streaming,
                                                                  bool compressed, SampleClip* clip)
{
    if (m_System == nullptr || m_SoundManager == nullptr)
        return nullptr;
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.numchannels = channels;
    info.defaultfrequency = frequency;
    info.format = format;
    info.decodebuffersize = 16384;
    info.userdata = stream;
    info.suggestedsoundtype = audioType;
    info.useropen = &AudioClip::DownloadOpen;
    info.userclose = &AudioClip::DownloadClose;
    info.userread = &AudioClip::DownloadRead;
    info.userseek = &AudioClip::DownloadSeek;
    FMOD_MODE mode = (audioType == 13 ? FMOD_MPEGSEARCH : FMOD_IGNORETAGS) | FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_OFF;
    // Streaming is tested first, so it wins when both flags are set; with neither, the sound is
    // decoded fully into memory.
    mode |= streaming ? FMOD_CREATESTREAM : compressed ? FMOD_CREATECOMPRESSEDSAMPLE : FMOD_CREATESAMPLE;
    // Raw data has no header, so FMOD has to rely on the channels, frequency and format filled in
    // above.
    if (audioType == 16)
        mode |= FMOD_OPENRAW;
    SoundHandle::Instance* instance = nullptr;
    // The stream pointer travels in the place of the file name, and FMOD hands it unread to the
    // open callback. It is not text and must not be treated as a path.
    const FMOD_RESULT result = m_SoundManager->CreateFMODSound(&instance, reinterpret_cast<const char*>(stream), mode, clip, 0, 0, &info);
    if (result != FMOD_OK)
    {
        m_LastErrorText = FMOD_ErrorString(result);
        m_LastErrorCode = result;
        return nullptr;
    }
    return instance;
}

// Makes an endless stream whose samples are pulled from the clip by a callback. The clip is the
// user data and so has to outlive the sound.
SoundHandle::Instance* AudioManager::CreateFMODSoundFromPCMCallback(AudioClip* clip)
{
    if (m_System == nullptr || m_SoundManager == nullptr)
        return nullptr;
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    // The largest possible length, so the stream doesn't run out in practice: 16-bit mono at 22050
    // Hz takes 44100 bytes a second, which makes this last about 27 hours.
    info.length = 0xFFFFFFFFu;
    info.numchannels = 1;
    info.defaultfrequency = 22050;
    info.format = FMOD_SOUND_FORMAT_PCM16;
    // Counted in samples: 4096 at 22050 Hz is roughly 0.19 seconds per refill.
    info.decodebuffersize = 4096;
    info.pcmreadcallback = &AudioClip::moviepcmread;
    info.userdata = clip;
    const FMOD_MODE mode = FMOD_IGNORETAGS | FMOD_OPENUSER | FMOD_CREATESTREAM | FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_OFF;
    SoundHandle::Instance* instance = nullptr;
    const FMOD_RESULT result = m_SoundManager->CreateFMODSound(&instance, nullptr, mode, clip, 0, 0, &info);
    if (result != FMOD_OK)
    {
        m_LastErrorText = FMOD_ErrorString(result);
        m_LastErrorCode = result;
        return nullptr;
    }
    return instance;
}

// ---- pause and frame update ----

void AudioManager::SetListenerPause(bool pause)
{
    // Repeating the current state has no effect, so the paused time and the sources are touched
    // only on a real change.
    if (pause == m_ListenerPause)
        return;
    m_ListenerPause = pause;
    UpdatePausedTime();
}

void AudioManager::SetApplicationPause(bool pause)
{
    if (pause == m_ApplicationPause)
        return;
    m_ApplicationPause = pause;
    UpdatePausedTime();
}

// An application pause stops every source; a listener pause spares those that ask to ignore it.
bool AudioManager::ShouldPauseSource(bool ignoreListenerPause) const
{
    return m_ApplicationPause || (m_ListenerPause && !ignoreListenerPause);
}

// Keeps the total of DSP clock samples spent paused, which ProcessScheduledSources adds to
// absolute start times. The sources are then told to check their own pause state.
void AudioManager::UpdatePausedTime()
{
    if (m_System == nullptr)
        return;
    uint64_t clock = GetDSPClock();
    // A pause that began at clock 0 is a pause too.
    if (m_ListenerPause || m_ApplicationPause)
    {
        // The start is noted only when the pause begins. If the second kind of pause sets in
        // during the first, the time is still counted once, from the earlier start to the end of
        // both.
        if (!m_OutputPaused)
            m_PauseStart = clock;
        m_OutputPaused = true;
    }
    else if (m_OutputPaused)
    {
        // A pause from clock 48000 to 96000 adds 48000 samples, one second at 48 kHz.
        m_PausedDSPTime += clock - m_PauseStart;
        m_PauseStart = 0;
        m_OutputPaused = false;
    }
    ForEach(m_PlayingSources, [](AudioSource& source) { source.UpdatePauseState(); });
}

namespace
{
// Samples of a time in seconds at the rate, bounded to what the clock can hold (a NaN is none).
uint64_t SamplesOf(double seconds, int rate)
{
    const double samples = seconds * static_cast<double>(rate);
    if (!(samples > 0.0))
        return 0;
    // An unsigned 64-bit value ends near 1.84e19, and converting a larger double is undefined, so
    // the result is held at 1.8e19.
    return samples < 1.8e19 ? static_cast<uint64_t>(samples) : uint64_t(1.8e19);
}
}

// Starts the sources that asked to play since the last frame. One clock value is read for the
// whole batch, so sources with the same delay start on the same sample.
void AudioManager::ProcessScheduledSources()
{
    if (m_System == nullptr)
        return;
    unsigned hi = 0, lo = 0;
    m_System->getDSPClock(&hi, &lo);
    const uint64_t clock = (uint64_t(hi) << 32) + lo;
    // From the oldest request to the newest; each moves to the playing list.
    while (SoundListNode<AudioSource>* node = m_ScheduledSources.First())
    {
        AudioSource& source = *node->GetData();
        // Unlinked before any other work, which lets the loop end and lets the source schedule
        // itself again later.
        node->RemoveFromList();
        const double time = source.m_ScheduledTime;
        // The sign chooses the meaning: zero starts at once, a positive time is a point on the
        // timeline without pauses, and a negative one is a delay from now.
        if (time != 0.0)
        {
            int rate = 0;
            m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
            // At 48000 Hz with 24000 paused samples, a time of 2.0 starts at clock 120000. A time
            // of -0.5 at clock 100000 starts at 124000.
            const uint64_t start = time > 0.0 ? SamplesOf(time, rate) + m_PausedDSPTime : SamplesOf(-time, rate) + clock;
            if (SoundChannelInstance* channel = source.GetChannel().Get())
                channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<unsigned>(start >> 32), static_cast<unsigned>(start));
            source.MarkScheduledStart();
        }
        // Joins the playing list before the pause check, so a source started during a pause is
        // held like the others.
        m_PlayingSources.PushBack(source.m_PlayingNode);
        source.UpdateAllChannels3D();
        source.UpdatePauseState();
    }
}

void AudioManager::ScheduleSource(AudioSource* source, double time)
{
    if (source == nullptr)
        return;
    // Scheduling a source again replaces its earlier request and moves it to the back of the
    // queue, so it is never queued twice.
    source->m_ScheduledNode.RemoveFromList();
    source->m_ScheduledTime = time;
    m_ScheduledSources.PushBack(source->m_ScheduledNode);
}

void AudioManager::UnscheduleSource(AudioSource* source)
{
    if (source != nullptr)
        source->m_ScheduledNode.RemoveFromList();
}

void AudioManager::RemoveSource(AudioSource* source)
{
    if (source == nullptr)
        return;
    source->m_ScheduledNode.RemoveFromList();
    source->m_PlayingNode.RemoveFromList();
}

bool AudioManager::IsPlayingSource(const AudioSource* source) const
{
    // Asks the node which list it is in, so no search through the sources is needed.
    return source != nullptr && source->m_PlayingNode.GetList() == &m_PlayingSources;
}

bool AudioManager::IsScheduledSource(const AudioSource* source) const
{
    return source != nullptr && source->m_ScheduledNode.GetList() == &m_ScheduledSources;
}

void AudioManager::UpdateRouting()
{
    if (m_System == nullptr)
        return;
    ForEach(m_PlayingSources, [](AudioSource& source) { source.ApplyRouting(); });
    // A mixer routing its output may make its runtime, which routes again: the list is copied.
    const std::vector<AudioMixer*> mixers = m_Mixers;
    for (AudioMixer* mixer : mixers)
        mixer->RouteOutput();
}

void AudioManager::AddMixer(AudioMixer* mixer)
{
    if (mixer != nullptr && std::find(m_Mixers.begin(), m_Mixers.end(), mixer) == m_Mixers.end())
        m_Mixers.push_back(mixer);
}

void AudioManager::AddReverbZone(ReverbZone* zone)
{
    if (zone != nullptr && std::find(m_ReverbZones.begin(), m_ReverbZones.end(), zone) == m_ReverbZones.end())
        m_ReverbZones.push_back(zone);
}

void AudioManager::RemoveReverbZone(ReverbZone* zone) { m_ReverbZones.erase(std::remove(m_ReverbZones.begin(), m_ReverbZones.end(), zone), m_ReverbZones.end()); }

void AudioManager::RemoveMixer(AudioMixer* mixer) { m_Mixers.erase(std::remove(m_Mixers.begin(), m_Mixers.end(), mixer), m_Mixers.end()); }

// New listeners go to the back, and GetActiveListener takes the last one, so removing it makes the
// previous one active again.
void AudioManager::AddListener(AudioListener* listener)
{
    if (listener != nullptr)
        m_Listeners.PushBack(listener->m_ListenerNode);
}

void AudioManager::RemoveListener(AudioListener* listener)
{
    // Checks the list first, so a listener that was never added is left alone.
    if (listener != nullptr && listener->m_ListenerNode.GetList() == &m_Listeners)
        listener->m_ListenerNode.RemoveFromList();
}

AudioListener* AudioManager::GetActiveListener() const
{
    return m_Listeners.m_Last != nullptr ? m_Listeners.m_Last->GetData() : nullptr;
}

void AudioManager::SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward, const Vector3f& up)
{
    if (m_System == nullptr)
        return;
    const FMOD_VECTOR p = {position.x, position.y, position.z};
    const FMOD_VECTOR v = {velocity.x, velocity.y, velocity.z};
    const FMOD_VECTOR f = {forward.x, forward.y, forward.z};
    const FMOD_VECTOR u = {up.x, up.y, up.z};
    // All listeners write to index 0, so with several of them the last one updated in a frame
    // determines the placement.
    m_System->set3DListenerAttributes(0, &p, &v, &f, &u);
}

std::vector<EffectDefinition*>& AudioManager::GetEffectDefinitionArray()
{
    // Reserved once, so the array that UpdateEffectDefinitions hands out is not moved by new
    // entries until there are more than 1024.
    if (m_EffectDefinitions.capacity() == 0)
        m_EffectDefinitions.reserve(1024);
    return m_EffectDefinitions;
}

// Brings the registry up to date first, so a plug-in loaded since the last call is found. The
// entry remains the registry's property and lasts only as long as its plug-in keeps publishing it.
EffectDefinition* AudioManager::FindSpatializerDefinition()
{
    if (m_SpatializerPlugin.empty())
        return nullptr;
    std::vector<EffectDefinition*> spatializers;
    GetSpatializerDefinitions(spatializers);
    for (EffectDefinition* entry : spatializers)
    {
        if (m_SpatializerPlugin == entry->Name())
            return entry;
    }
    return nullptr;
}

void AudioManager::Update()
{
    if (m_System == nullptr)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // A copy, because a mixer's update may add or remove mixers and would invalidate the
    // iteration.
    const std::vector<AudioMixer*> mixers = m_Mixers;
    for (AudioMixer* mixer : mixers)
        mixer->Update(deltaTime);
    // Comes ahead of the source updates, so a source started in this frame is already updated with
    // the playing ones.
    ProcessScheduledSources();
    ForEach(m_Listeners, [](AudioListener& listener) { listener.Update(); });
    ForEach(m_PlayingSources, [](AudioSource& source) { source.Update(); });
    for (ReverbZone* zone : m_ReverbZones)
        zone->Update();
    int rate = 0;
    m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    s_HostState.sampleRate.store(static_cast<uint32_t>(rate), std::memory_order_relaxed);
    // Bit 0 is set from the first update on, and bit 1 follows the player's pause. These are the
    // two bits that CopyHostValues passes on to the effects.
    uint32_t flags = s_HostState.flags.load(std::memory_order_relaxed) | 1u;
    flags = QueryPlayerPause() != 0 ? (flags | 2u) : (flags & ~2u);
    s_HostState.flags.store(flags, std::memory_order_relaxed);
    if (s_OutputTicks != nullptr)
    {
        // In whole numbers: no rounding of seconds can add or lose a sample over a long run.
        const int64_t ticks = s_OutputTicks();
        // Multiplied before dividing, so the fraction is dropped only once: 2500000 ticks at
        // 10000000 per second and 48000 Hz make 12000 frames. The total is computed afresh each
        // time, so rounding does not add up.
        const uint64_t frames = ticks > 0 && rate > 0 ? static_cast<uint64_t>(ticks) * static_cast<uint64_t>(rate) / static_cast<uint64_t>(s_OutputTicksPerSecond) : 0;
        m_System->setOutputFrames(frames);
    }
    else if (s_OutputClock != nullptr)
        m_System->setOutputClock(s_OutputClock());
    // The output position has to be set before this call, which is where FMOD acts on the frame's
    // changes and may report a device change.
    m_System->update();
    if (m_ResetRequested)
    {
        // Cleared before the reset, so a request made while it runs, for example by the
        // configuration handler, is kept for the next frame.
        m_ResetRequested = false;
        ResetSoundSystem();
    }
    // Covers device changes that needed no reset; after a reset the notification has already gone
    // out and this returns at once.
    NotifyConfigurationChanged();
}

// Serves the listeners and sources that follow physics; a listener in the other velocity mode
// ignores this call.
void AudioManager::FixedUpdate()
{
    if (m_System == nullptr)
        return;
    ForEach(m_Listeners, [](AudioListener& listener) { listener.FixedUpdate(); });
    ForEach(m_PlayingSources, [](AudioSource& source) { source.FixedUpdate(); });
}

// Counts audio as disabled until a sound manager exists, which includes the time before the first
// successful initialization.
bool AudioIsDisabled()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager == nullptr || manager->IsAudioDisabled() || manager->GetSoundManager() == nullptr;
}

// For callers that know the manager exists; the others use the pointer version and test it for
// null.
AudioManager& GetAudioManager() { return *GetAudioManagerPtr(); }

AudioManager* GetAudioManagerPtr() { return static_cast<AudioManager*>(GetManagerPtrFromContext(kAudioManager)); }
