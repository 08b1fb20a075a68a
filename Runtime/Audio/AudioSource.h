#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "Platform/Audio/PlatformAudio.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundList.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector3.h"

class AudioClip;
struct PluginEffectDefinition;
struct SpatializerData;
namespace FMOD
{
class ChannelGroup;
class DSP;
}

class AudioBehaviour : public Behaviour
{
    PALVO_DECLARE_ABSTRACT_CLASS(AudioBehaviour, Behaviour, 180)

public:
    AudioBehaviour(int32_t memoryLabel, ObjectCreationMode mode) : Behaviour(memoryLabel, mode) {}
    static void InitializeClass() = delete;
    static void CleanupClass() = delete;
};

// What the source and the listener share in placing sound.
namespace AudioPlacement
{
// The rigid body's ClassID: a body in the hierarchy moves the velocity updates to the fixed step.
constexpr int32_t kRigidbodyClassID = 54;
Palvo::Component* FindComponentWithClassID(const Palvo::GameObject& go, int32_t classID);
// Whether the game object or one of its ancestors holds a component of the class.
bool HierarchyHasComponent(const Palvo::GameObject* go, int32_t classID);
// Positions and velocities that are not finite place nothing.
Vector3f FiniteOrZero(const Vector3f& v);
// The filter units of a game object's components in component order, made on demand when asked.
void CollectFilterDSPs(const Palvo::GameObject* go, bool create, std::vector<FMOD::DSP*>& out);
}

// The group of an audio mixer a source may send its output to. The mixer's runtime is not here
// yet: the reference is stored and read, and routing uses the audio manager's groups.
struct AudioMixerGroupReference
{
    static constexpr const char* kClassName = "AudioMixerGroup";
    static constexpr int32_t kClassID = 273;
};

// Plays a clip in the scene: its channels play into the source's dry group, below its wet group
// (the game object's filters) and the output the flags choose; every frame they are placed in 3D
// against the active listener.
class AudioSource : public AudioBehaviour
{
    PALVO_DECLARE_CLASS(AudioSource, AudioBehaviour, 82)
    PALVO_DECLARE_TRANSFERS()

public:
    enum RolloffMode : int32_t
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };
    static constexpr int kSerializedVersion = 4;

    AudioSource(int32_t memoryLabel, ObjectCreationMode mode);
    ~AudioSource() override;
    static void InitializeClass();
    static void CleanupClass() {}

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void Update() override;
    void FixedUpdate() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Playback. Play's delay counts in seconds from the request; Stop(true) stops the one-shots too.
    void Play(double delaySeconds);
    void Stop(bool stopOneShots);
    // Holds the channels where they are; the next Play resumes them.
    void Pause();
    // A further channel of the clip at volume x scale, stopped by Stop(true) (no loop, no delay).
    void PlayOneShot(AudioClip* clip, float volumeScale);
    // A main channel that exists and has not been paused by a request.
    bool IsPlaying() const;

    void SetAudioClip(AudioClip* clip);
    AudioClip* GetAudioClip() const;
    void SetPitch(float pitch);
    float GetPitch() const { return m_Pitch; }
    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    void SetDopplerLevel(float level);
    void SetPriority(int priority);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetLoop(bool loop);
    void SetMute(bool mute);
    void SetSpatialize(bool spatialize);
    // The output flags: each re-applies the routing.
    void SetBypassEffects(bool bypass);
    void SetBypassListenerEffects(bool bypass);
    void SetIgnoreListenerVolume(bool ignore);
    void SetIgnoreListenerPause(bool ignore);

    // Attenuation by distance to the active listener for the rolloff mode (a spatializer may
    // give its own).
    float GetDistanceAttenuation();
    // The attenuation for a distance: the formula of the rolloff mode, clamped to 0..1.
    float ComputeDistanceAttenuation(float distance);
    // The layer's rolloff callback: the owner source's attenuation, 1 for a channel without one.
    static float RolloffCallback(FMOD::Channel* channel, float distance);

    // Told by the channel layer when a channel stops or dies.
    void OnChannelEnded(SoundChannelInstance* channel);
    void UpdatePauseState();
    // The steps the audio manager and the frame run.
    void SetupGroups();
    void ApplyRouting();
    void AttachWetFilters();
    // Plays a script filter's unit as the main channel's source; false (after the warning) when it
    // cannot.
    bool PlayFilter(FMOD::DSP* dsp);
    // The filter units of its game object; none while it is being destroyed.
    void CollectOwnFilterDSPs(bool create, std::vector<FMOD::DSP*>& out) const;
    void ApplyAll();
    void UpdateAllChannels3D();
    // Stops everything and releases the filters' and the spatializer's units and both groups
    // (leaving play and the sound system's shutdown).
    void ReleaseSoundObjects();

    FMOD::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    const SoundChannel& GetChannel() const { return m_Channel; }
    size_t GetOneShotCount() const { return m_OneShots.size(); }
    bool HasScheduledStart() const { return m_HasScheduledStart; }
    bool IsUpgraded() const { return m_Upgraded; }
    bool IsPausedByRequest() const { return m_Paused; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }

    // The audio manager's lists: scheduled from the request until the next update (with the start
    // time beside), then playing until stopped.
    SoundListNode<AudioSource> m_PlayingNode{this};
    SoundListNode<AudioSource> m_ScheduledNode{this};
    double m_ScheduledTime = 0.0;
    void MarkScheduledStart() { m_HasScheduledStart = true; }

    // Serialized settings (stored names in the transfer).
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_RolloffCustomCurve;
    int32_t m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan2D;
    float m_Pitch;
    float m_Volume;
    int32_t m_RolloffMode;
    bool m_Loop;
    bool m_Mute;
    bool m_Spatialize;
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;
    bool m_PlayOnAwake;
    PPtr<AudioClip> m_AudioClip;
    PPtr<AudioMixerGroupReference> m_OutputAudioMixerGroup;

private:
    struct OneShot
    {
        SoundChannel channel;
    };

    // What distance-driven curves give: the first key's value for a single key or no maximum,
    // else the curve at distance / maximum.
    float ValueByDistance(AnimationCurve& curve, float distance);
    bool ActiveAndEnabled() const;
    Vector3f WorldPosition() const;
    float DistanceToListener() const;
    void ApplyToChannels(void (*apply)(SoundChannelInstance& channel, AudioSource& source, bool oneShot));
    void Update3D(SoundChannelInstance& channel, const Vector3f& position, const Vector3f& velocity);
    void DecideVelocityUpdateMode();
    void RebuildDefaultCurves();
    void ReadLegacyRolloff(float volume, float rolloffFactor, float minVolume, float maxVolume);
    template<class TransferFunction>
    void TransferVersion1(TransferFunction& transfer);

    bool m_IgnoreListenerPause = false;
    std::vector<OneShot> m_OneShots;
    SoundChannel m_Channel;
    FMOD::ChannelGroup* m_DryGroup = nullptr;
    FMOD::ChannelGroup* m_WetGroup = nullptr;
    bool m_IgnoreListenerVolume = false;
    bool m_HasScheduledStart = false;
    bool m_HasScheduledEnd = false;
    int32_t m_VelocityUpdateMode = 0;
    Vector3f m_LastPosition;
    // The clock when the listener or application pause began (a clock of 0 is a time too).
    uint64_t m_PauseClock = 0;
    bool m_PauseClockSet = false;
    uint32_t m_StartPosition = 0;
    bool m_Paused = true;
    FMOD::DSP* m_PlayingDSP = nullptr;
    bool m_Destroying = false;
    FMOD::DSP* m_SpatializerDSP = nullptr;
    SpatializerData* m_SpatializerData = nullptr;
    bool m_Upgraded = false;
};

template<class TransferFunction>
void AudioSource::TransferVersion1(TransferFunction& transfer)
{
    float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 1.0f;
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", 0x800);
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(minVolume, "m_MinVolume");
    transfer.Transfer(maxVolume, "m_MaxVolume");
    transfer.Transfer(rolloffFactor, "m_RolloffFactor");
    transfer.Transfer(m_Loop, "Loop");
    ReadLegacyRolloff(m_Volume, rolloffFactor, minVolume, maxVolume);
}

template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedReadTransfer>;
    if constexpr (kChecked)
    {
        if (!transfer.IsCurrentVersion())
            m_Upgraded = true;
        if (transfer.IsStoredVersion(1))
        {
            TransferVersion1(transfer);
            return;
        }
    }
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", 0x800);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Transfer(m_Spatialize, "Spatialize");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    if constexpr (kChecked)
    {
        // Those curves were stored over absolute distance.
        if (transfer.IsStoredVersion(2) && m_MaxDistance > 0.0f && std::isfinite(m_MaxDistance))
        {
            const float scale = 1.0f / m_MaxDistance;
            m_RolloffCustomCurve.ScaleTime(scale);
            m_PanLevelCustomCurve.ScaleTime(scale);
            m_SpreadCustomCurve.ScaleTime(scale);
        }
    }
}
