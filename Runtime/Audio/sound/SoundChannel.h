/*
 * Declares one play of a sound and the counted weak reference through which other code reaches it.
 * The instance holds the values set on it in a buffer with two words of dirty bits, plus volume,
 * pitch and pause as plain members, until SetFMODChannel supplies a channel. Its lifetime follows
 * the play rather than its references, so users keep a SoundChannel and must expect it to turn
 * null.
 */
#pragma once

#include <cstdint>

#include "Platform/Audio/PlatformAudio.h"
#include "Runtime/Audio/sound/SoundManager.h"

class AudioSource;

// Every parameter set on a channel, kept while it waits for the layer's channel and applied in a
// fixed order when it arrives.
struct SoundChannelSharedDefs
{
    virtual ~SoundChannelSharedDefs() = default;

    // The constructor zeroes this with memset, so members must stay plain data; one with its own
    // constructor, such as a string, would be broken by that.
    struct ParameterBuffer
    {
        FMOD_VECTOR position;
        FMOD_VECTOR velocity;
        FMOD_VECTOR orientation;
        float insideConeAngle;
        float outsideConeAngle;
        float outsideVolume;
        float dopplerLevel;
        float minDistance;
        float maxDistance;
        float panLevel;
        float spread;
        FMOD_CHANNEL_CALLBACK callback;
        // Borrowed, not counted.
        FMOD::ChannelGroup* group;
        // High and low halves of a 64-bit DSP clock value, one pair for each delay type.
        uint32_t delayHi[FMOD_DELAYTYPE_MAX];
        uint32_t delayLo[FMOD_DELAYTYPE_MAX];
        float pan;
        uint32_t positionPCM;
        uint32_t positionMS;
        int priority;
        FMOD_REVERB_CHANNELPROPERTIES reverb;
        bool mute;
        bool loop;
        // Each mask belongs to one of the two words. The same bit means different things in them:
        // bit 9 is the sample position in A and the pan level in B.
        uint16_t dirtyB;
        uint16_t dirtyA;

        void Apply(FMOD::Channel* channel);
    };

    // Dirty bits A.
    enum : uint16_t
    {
        // Set along with any pending bit of either word. Apply returns at once without it, so code
        // that marks a bit must set this one too.
        kDirtyAny = 1u << 15,
        kDirtyPan = 1u << 8,
        kDirtyPositionPCM = 1u << 9,
        kDirtyPositionMS = 1u << 10,
        kDirtyPriority = 1u << 11,
        kDirtyReverb = 1u << 12,
        kDirtyMute = 1u << 13,
        kDirtyLoop = 1u << 14,
    };
    // High halves use bits 0 to 3 and low halves bits 4 to 7, so the type must stay below 4 or it
    // would run into kDirtyPan at bit 8.
    static uint16_t DelayHiBit(int type) { return static_cast<uint16_t>(1u << type); }
    static uint16_t DelayLoBit(int type) { return static_cast<uint16_t>(1u << (type + 4)); }
    // Dirty bits B.
    enum : uint16_t
    {
        kDirtyPosition = 1u << 0,
        kDirtyVelocity = 1u << 1,
        kDirtyOrientation = 1u << 2,
        // Three bits for the three cone values (0x38), set and cleared together; kDirtyMinMax does
        // the same with two (0x180).
        kDirtyConeSettings = 7u << 3,
        kDirtyDoppler = 1u << 6,
        kDirtyMinMax = 3u << 7,
        kDirtyPanLevel = 1u << 9,
        kDirtySpread = 1u << 10,
        kDirtyCallback = 1u << 11,
        kDirtyGroup = 1u << 12,
    };
};

// One play of a sound, before and after the layer gave it a channel. Destroyed when the layer
// ends its channel (or, never started, by the sound manager); SoundChannels then yield null.
class SoundChannelInstance : public SoundChannelSharedDefs
{
public:
    typedef WeakPtr<SoundChannelInstance>::SharedData SharedData;

    SoundChannelInstance(const SoundHandle& sound, bool paused);
    ~SoundChannelInstance() override;

    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity);
    FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    FMOD_RESULT set3DDopplerLevel(float level);
    FMOD_RESULT set3DMinMaxDistance(float minDistance, float maxDistance);
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT set3DSpread(float angle);
    FMOD_RESULT setChannelGroup(FMOD::ChannelGroup* group);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE type, unsigned hi, unsigned lo);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT SetPositionPCM(unsigned samples);
    FMOD_RESULT SetLoop(bool loop);

    FMOD_RESULT getDelay(FMOD_DELAYTYPE type, unsigned* hi, unsigned* lo);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT isPlaying(bool* playing);

    // Call on the main thread once FMOD has supplied the channel; null detaches it.
    void SetFMODChannel(FMOD::Channel* channel);
    void ApplyBufferedParameters();
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    void Stop();
    // Needs to be called repeatedly while a position is pending, as this is where it is tried
    // again.
    void Update();
    static FMOD_RESULT FMODChannelCallback(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE type, void* data1, void* data2);
    static uint32_t Tag();

    // Works without a channel too: the value is kept and reaches FMOD when the channel is
    // attached.
    void SetVolume(float volume) { m_Volume = volume; UpdateVolume(); }
    void SetPitch(float pitch) { m_Pitch = pitch; UpdatePitch(); }
    void SetPaused(bool paused) { m_Paused = paused; UpdatePauseState(); }
    // Unlike SetVolume, this sends nothing by itself; the factors take effect at the next
    // UpdateVolume.
    void SetGainFactors(float first, float second) { m_Gain[0] = first; m_Gain[1] = second; }
    // The source told when this play stops while waiting or ends.
    void SetOwnerSource(AudioSource* source) { m_OwnerSource = source; }
    AudioSource* GetOwnerSource() const { return m_OwnerSource; }
    const SoundUserData* GetUserData() const { return &m_UserData; }

    FMOD::Channel* GetFMODChannel() const { return m_FMODChannel; }
    const ParameterBuffer& GetBuffer() const { return m_Buffer; }
    bool IsStoppedWhilePending() const { return m_StoppedWhilePending; }
    bool IsPending() const { return m_PendingNode.IsInList(); }
    SharedData* GetShared() const { return m_Shared; }
    const SoundHandle& GetSoundHandle() const { return m_SoundHandle; }

private:
    friend class SoundHandle::Instance;
    friend class SoundManager;

    ParameterBuffer m_Buffer;
    // FMOD keeps the address of this member, so an instance must stay where it was created while
    // its channel lives.
    SoundUserData m_UserData;
    FMOD::Channel* m_FMODChannel = nullptr;
    SoundHandle m_SoundHandle;
    // One node for each list the instance can be in; the destructor takes it out of all three.
    SoundListNode<SoundChannelInstance> m_SoundNode{this};
    SoundListNode<SoundChannelInstance> m_PendingNode{this};
    SoundListNode<SoundChannelInstance> m_ManagerNode{this};
    float m_Gain[2] = {1.0f, 1.0f};
    float m_Volume = 1.0f;
    float m_FourthGain = 1.0f;
    float m_Pitch = 1.0f;
    // Read from the channel when it is attached; 1 is only a placeholder until then.
    float m_BaseFrequency = 1.0f;
    bool m_Paused;
    bool m_SecondPause = false;
    bool m_StoppedWhilePending = false;
    // Borrowed. Cleared before the source is told of the end, so it is told once.
    AudioSource* m_OwnerSource = nullptr;
    uint64_t m_ChannelFlags = 0;
    // Created with the instance and outlives it while SoundChannels still count it.
    SharedData* m_Shared;
};

// A counted weak reference on a channel instance: null once the channel has ended.
class SoundChannel
{
public:
    SoundChannel() = default;
    explicit SoundChannel(SoundChannelInstance::SharedData* data);
    SoundChannel(const SoundChannel& other);
    SoundChannel& operator=(const SoundChannel& other);
    ~SoundChannel();

    SoundChannelInstance* operator->() const;
    SoundChannelInstance* Get() const;
    // True only for a reference that was never bound to a play. After the play has ended it stays
    // false while Get gives null, so use Get to test for life.
    bool IsEmpty() const { return m_Data == nullptr; }
    static SoundChannel Create(const SoundHandle& sound, bool paused);

private:
    SoundChannelInstance::SharedData* m_Data = nullptr;
};
