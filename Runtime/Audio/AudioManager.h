#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Audio/PlatformAudio.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"

// The record shared with effect units on the mixer thread: written on the main thread and by
// the "MasterDSP" on the mixer thread, read on both without a lock (relaxed atomics).
struct AudioHostState
{
    std::atomic<uint64_t> dspTick{0};
    std::atomic<uint32_t> flags{0};
    std::atomic<uint32_t> sampleRate{0};
    std::atomic<uint32_t> dspBufferSize{0};
};
AudioHostState& GetAudioHostState();

// The memory label of the layer's allocations of a memory type.
int32_t GetFMODMemoryLabel(unsigned type);

// File callbacks handed to the layer: names are stored data, opened only where serialized files
// may be (ResolveSerializedFilePath).
FMOD_RESULT AudioFileOpen(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
FMOD_RESULT AudioFileClose(void* handle, void* userData);
FMOD_RESULT AudioFileRead(void* handle, void* buffer, unsigned size, unsigned* read, void* userData);
FMOD_RESULT AudioFileSeek(void* handle, unsigned position, void* userData);
FMOD_RESULT AudioDeviceCallback(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type, void* data1, void* data2);

// Logs a failed layer call as "<file>(<line>) : Error executing <expression> (<text>)". Every
// channel call passes here: a success costs a comparison.
FMOD_RESULT ReportFMODCall(FMOD_RESULT result, const char* file, int line, const char* expression);
inline FMOD_RESULT CheckFMODCall(FMOD_RESULT result, const char* file, int line, const char* expression)
{
    return result == FMOD_OK ? result : ReportFMODCall(result, file, line, expression);
}
#define FMOD_CHECKED(expression) CheckFMODCall((expression), __FILE__, __LINE__, #expression)

class AudioClip;
class AudioListener;
class AudioMixer;
class ReverbZone;
// What else builds on the sound system (reverb zones, mixers): released at its shutdown and, for
// those that come back, made again after a reset.
class AudioSoundSystemClient
{
public:
    virtual ~AudioSoundSystemClient() {}
    virtual void ReleaseSoundObjects() = 0;
    virtual void RecreateSoundObjects() {}
};
class AudioSource;
class ScriptAudioBuffers;
class WWW;
struct EffectDefinition;
struct Vector3f;

class AudioManager : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(AudioManager, GlobalGameManager, 11)
    PALVO_DECLARE_TRANSFERS()

public:
    AudioManager(int32_t memoryLabel, ObjectCreationMode mode);
    ~AudioManager() override;
    static void InitializeClass();
    static void CleanupClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void OnAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Volume, "m_Volume", 0x800);
        transfer.Transfer(m_RolloffScale, "Rolloff Scale");
        transfer.Transfer(m_DopplerFactor, "Doppler Factor");
        transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
        transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
        transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
        transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin");
        transfer.Transfer(m_DisableAudio, "m_DisableAudio");
        transfer.Align();
    }

    bool InitializeSoundSystem();
    // Sounds of engine streams: a download's bytes through the clip's file callbacks, and a movie's
    // queued PCM through the clip's read callback. Null after a failure (the creation logged it).
    SoundHandle::Instance* CreateFMODSoundFromUserStream(WWW* stream, int audioType, int format, int frequency, int channels, bool streaming,
                                                       bool compressed, SampleClip* clip);
    SoundHandle::Instance* CreateFMODSoundFromPCMCallback(AudioClip* clip);
    // Made and initialised on first use (on the main thread).
    ScriptAudioBuffers& GetScriptAudioBuffers();
    ScriptAudioBuffers* GetScriptAudioBuffersIfMade() const { return m_ScriptBuffers; }
    bool SetupOutput();
    void ShutdownSoundSystem();
    void ResetSoundSystem();
    void NotifyConfigurationChanged();
    bool CheckFMODResult(FMOD_RESULT result, const char* message);
    uint64_t GetDSPClock() const;
    void RerouteReverbUnits();

    void SetListenerPause(bool pause);
    void SetApplicationPause(bool pause);
    bool ShouldPauseSource(bool ignoreListenerPause) const;
    void UpdatePausedTime();
    void ProcessScheduledSources();
    void Update();
    void FixedUpdate();

    // Sources wait in the scheduled list from their play request until the next update, then
    // play. A time above 0 is an absolute start on the unpaused output clock (seconds), below 0 a
    // delay of -time from the clock that update reads, 0 at once.
    void ScheduleSource(AudioSource* source, double time);
    void UnscheduleSource(AudioSource* source);
    void RemoveSource(AudioSource* source);
    size_t GetPlayingSourceCount() const { return m_PlayingSources.size(); }
    size_t GetScheduledSourceCount() const { return m_ScheduledSources.size(); }
    bool IsPlayingSource(const AudioSource* source) const;
    bool IsScheduledSource(const AudioSource* source) const;
    // Every playing source routes its output again (after mute, solo or routing changes).
    void UpdateRouting();
    // The enabled listeners; the last one added is the one sources measure against.
    void AddListener(AudioListener* listener);
    void RemoveListener(AudioListener* listener);
    AudioListener* GetActiveListener() const;
    // Reverb zones and mixers join while they hold objects of the sound system.
    void AddSoundSystemClient(AudioSoundSystemClient* client);
    // Mixers updated every frame and routed with the sources.
    void AddMixer(AudioMixer* mixer);
    void RemoveMixer(AudioMixer* mixer);
    // Reverb zones updated every frame after the sources.
    void AddReverbZone(ReverbZone* zone);
    void RemoveReverbZone(ReverbZone* zone);
    void RemoveSoundSystemClient(AudioSoundSystemClient* client);
    void SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward, const Vector3f& up);
    // The native effect definitions (registered by the effect bridge; 1024 places on first use)
    // and the spatializer among them that "m_SpatializerPlugin" names.
    std::vector<EffectDefinition*>& GetEffectDefinitionArray();
    EffectDefinition* FindSpatializerDefinition();

    // The device callback's side: a notification, and on failure a reset in the next update.
    void RequestNotification(bool deviceWasChanged);
    void RequestReset() { m_ResetRequested = true; }

    bool IsAudioDisabled() const { return m_DisableAudio; }
    FMOD::System* GetFMODSystem() const { return m_System; }
    FMOD::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    FMOD::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    FMOD::DSP* GetMasterDSP() const { return m_MasterDSP; }
    // Owns every sound instance while the sound system runs; null otherwise.
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    const std::string& GetLastErrorText() const { return m_LastErrorText; }
    int GetLastErrorCode() const { return m_LastErrorCode; }
    uint64_t GetPausedDSPTime() const { return m_PausedDSPTime; }
    uint64_t GetPauseStart() const { return m_PauseStart; }
    int GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }
    int GetActiveSampleRate() const { return m_ActiveSampleRate; }

    float m_Volume;
    float m_RolloffScale;
    float m_DopplerFactor;
    int32_t m_DefaultSpeakerMode;
    int32_t m_SampleRate;
    int32_t m_DSPBufferSize;
    int32_t m_VirtualVoiceCount;
    int32_t m_RealVoiceCount;
    std::string m_SpatializerPlugin;
    bool m_DisableAudio;

    // The clock the headless output mixes up to (seconds): the application's clock in the player;
    // without one the output stands still.
    typedef double (*OutputClock)();
    static void SetOutputClock(OutputClock clock);
    // A clock of whole ticks at a fixed rate in its place: the headless output mixes exactly
    // ticks x output rate / ticks per second frames (rounded down), so a frame of one tick adds
    // the same span of samples every time. Null or a rate below 1 turns it off.
    typedef int64_t (*OutputTicks)();
    static void SetOutputTicks(OutputTicks ticks, int32_t ticksPerSecond);
    // Where the mix is kept (a 32-bit float WAV), "" for none; read at start-up.
    static void SetCaptureFile(const std::string& path);
    // The windowed output (SDL's audio device) instead of the headless one; read at start-up.
    static void SetWindowedOutput(bool windowed);
    // What tells the scripts of a configuration change (the script host installs
    // AudioSettings.InvokeOnAudioConfigurationChanged).
    typedef void (*ConfigurationChangedHandler)(bool deviceWasChanged);
    static void SetConfigurationChangedHandler(ConfigurationChangedHandler handler);

private:
    float m_AppliedVolume;
    bool m_ListenerPause;
    bool m_ApplicationPause;
    FMOD::System* m_System;
    FMOD::ChannelGroup* m_ChannelGroup_FMODMaster;
    FMOD::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume;
    FMOD::ChannelGroup* m_ChannelGroup_FX_UseVolume;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_UseVolume;
    int m_DriverCaps;
    int m_DriverSpeakerMode;
    int m_ActiveSpeakerMode;
    int m_ActiveSampleRate;
    int m_ActiveDSPBufferSize;
    int m_ActiveVirtualVoiceCount;
    int m_ActiveRealVoiceCount;
    std::string m_LastErrorText;
    int m_LastErrorCode;
    uint64_t m_PausedDSPTime;
    uint64_t m_PauseStart;
    bool m_OutputPaused;
    bool m_NotificationPending;
    bool m_DeviceWasChanged;
    bool m_ResetRequested;
    int m_NotificationDepth;
    FMOD::DSP* m_MasterDSP;
    SoundManager* m_SoundManager;
    ScriptAudioBuffers* m_ScriptBuffers;
    SoundList<AudioSource> m_PlayingSources;
    SoundList<AudioListener> m_Listeners;
    SoundList<AudioSource> m_ScheduledSources;
    std::vector<EffectDefinition*> m_EffectDefinitions;
    // The "MasterDSP"'s own entry (no plug-in publishes it).
    EffectDefinition* m_MasterDefinition = nullptr;
    std::vector<AudioSoundSystemClient*> m_SoundSystemClients;
    std::vector<AudioMixer*> m_Mixers;
    std::vector<ReverbZone*> m_ReverbZones;
};

AudioManager& GetAudioManager();
AudioManager* GetAudioManagerPtr();
// True without a manager, with audio disabled, or while no sound system runs: every audio
// operation then does nothing.
bool AudioIsDisabled();

// The audio module's registration into the engine's module callback lists (run through the
// list of statically linked modules).
void RegisterAudioModule();
