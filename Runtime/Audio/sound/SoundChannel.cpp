/*
 * Carries the settings of one play of a sound to its FMOD channel, whether or not that channel
 * exists yet. A setter stores its value in the parameter buffer; without a channel it marks dirty
 * bits, with one it sends the value at once. SetFMODChannel attaches the channel, hooks up user
 * data and callback, then flushes the buffer followed by volume, pitch and pause. When FMOD
 * reports the end, the callback deletes the instance; its destructor tells the owning source and
 * clears the shared block through which SoundChannel references find it. No lock guards this
 * state, so the setters check for the main thread.
 */
#include "Runtime/Audio/sound/SoundChannel.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"

namespace
{
// Serves both as the text the tag is computed from and as the type text stored in each instance's
// user data. Changing it changes the tag.
const char kChannelTypeText[] = "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
}

// ---- weak references ----

SoundChannel::SoundChannel(SoundChannelInstance::SharedData* data) : m_Data(data)
{
    // Counts the shared block, not the instance: a reference keeps the block readable after the
    // instance is gone, but does not keep the play alive.
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundChannel::SoundChannel(const SoundChannel& other) : SoundChannel(other.m_Data) {}

SoundChannel& SoundChannel::operator=(const SoundChannel& other)
{
    // Takes the new reference before dropping the old one. On self-assignment with the last
    // reference, the other order would release the block and then use it again.
    if (other.m_Data != nullptr)
        other.m_Data->AddRef();
    if (m_Data != nullptr)
        m_Data->Release();
    m_Data = other.m_Data;
    return *this;
}

SoundChannel::~SoundChannel()
{
    if (m_Data != nullptr)
        m_Data->Release();
}

SoundChannelInstance* SoundChannel::operator->() const
{
    // Only the arrow operator checks the thread; Get does the same lookup without the check. Both
    // give null for an empty reference and for an ended play, so a caller that can't rule these
    // out tests Get first.
    CheckMainThread("SoundChannelInstance *SoundChannel::operator->() const");
    return Get();
}

SoundChannelInstance* SoundChannel::Get() const
{
    return m_Data != nullptr ? static_cast<SoundChannelInstance*>(m_Data->GetTarget()) : nullptr;
}

SoundChannel SoundChannel::Create(const SoundHandle& sound, bool paused)
{
    // The returned reference does not own the new instance. It lives until the end callback or the
    // sound manager deletes it, so dropping the SoundChannel does not stop the play.
    CheckMainThread("static SoundChannel SoundChannel::Create(SoundHandle, bool)");
    SoundChannelInstance* instance = PALVO_NEW(SoundChannelInstance, kMemAudio, sound, paused);
    return SoundChannel(instance->GetShared());
}

// ---- instances ----

uint32_t SoundChannelInstance::Tag()
{
    // Computed on the first call and kept, so the constructor and the callback compare the same
    // number.
    static const uint32_t tag = SoundUserDataTag(kChannelTypeText);
    return tag;
}

// Starts with no FMOD channel: the settings made from here on collect in the buffer until
// SetFMODChannel is called.
SoundChannelInstance::SoundChannelInstance(const SoundHandle& sound, bool paused) : m_SoundHandle(sound), m_Paused(paused)
{
    // Clears all dirty bits along with the values, so a setting nobody touched is not sent and the
    // channel keeps its own default for it.
    memset(&m_Buffer, 0, sizeof(m_Buffer));
    // FMOD will hold only a pointer to this record. The tag lets the callback make sure of the
    // type before it casts m_Instance back.
    m_UserData.m_Tag = Tag();
    m_UserData.m_Instance = this;
    m_UserData.m_TypeText = kChannelTypeText;
    m_Shared = PALVO_NEW(SharedData, kMemAudio, this, kMemAudio);
    // Without a sound manager the instance works but is in no live list; the destructor's list
    // removals run in either case.
    if (SoundManager* manager = GetSoundManagerPtr())
        manager->m_LiveChannels.PushBack(m_ManagerNode);
}

SoundChannelInstance::~SoundChannelInstance()
{
    // The owner hears of the end once: the pointer is cleared before the call, so a nested Stop
    // finds no owner to tell again. Weak references still resolve to this instance during the
    // call, as the target is cleared further down.
    if (AudioSource* owner = m_OwnerSource)
    {
        m_OwnerSource = nullptr;
        owner->OnChannelEnded(this);
    }
    m_SoundNode.RemoveFromList();
    m_PendingNode.RemoveFromList();
    m_ManagerNode.RemoveFromList();
    // From here on SoundChannels yield null. The Release gives up only the instance's own share of
    // the block, which stays while any SoundChannel still counts it.
    m_Shared->ClearTarget();
    m_Shared->Release();
    m_Shared = nullptr;
    m_SoundHandle.Release();
}

// A macro so that file and line are those of the failing call. It passes the result on, which lets
// the setters return it directly.
#define CHANNEL_CHECKED(expression, text) CheckFMODCall((expression), __FILE__, __LINE__, text)

// Stores the value; without a channel marks it pending, with one sends it at once.
#define BUFFERED_SETTER(SIGNATURE, DIRTY_FIELD, BITS, CALL, TEXT) \
    CheckMainThread(SIGNATURE);                                   \
    if (m_FMODChannel == nullptr)                                 \
    {                                                             \
        m_Buffer.DIRTY_FIELD |= (BITS);                           \
        m_Buffer.dirtyA |= kDirtyAny;                             \
        return FMOD_OK;                                           \
    }                                                             \
    m_Buffer.DIRTY_FIELD &= static_cast<uint16_t>(~(BITS));       \
    return CHANNEL_CHECKED(m_FMODChannel->CALL, TEXT)

// A null vector leaves the stored one as it was. While waiting, both bits are marked, so Apply
// later sends both vectors from the buffer, a null one as its last stored value or zero. As in the
// other setters, values must be stored before BUFFERED_SETTER, because the macro returns from the
// function in both of its branches.
FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity)
{
    if (position != nullptr)
        m_Buffer.position = *position;
    if (velocity != nullptr)
        m_Buffer.velocity = *velocity;
    BUFFERED_SETTER("FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR *, const FMOD_VECTOR *)", dirtyB,
                    kDirtyPosition | kDirtyVelocity, set3DAttributes(position, velocity), "m_FMODChannel->set3DAttributes(pos, vel)");
}

// Sends the buffer's copy instead of the argument, so a null orientation repeats the stored one.
FMOD_RESULT SoundChannelInstance::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    if (orientation != nullptr)
        m_Buffer.orientation = *orientation;
    BUFFERED_SETTER("FMOD_RESULT SoundChannelInstance::set3DConeOrientation(FMOD_VECTOR *)", dirtyB, kDirtyOrientation,
                    set3DConeOrientation(&m_Buffer.orientation), "m_FMODChannel->set3DConeOrientation(orientation)");
}

FMOD_RESULT SoundChannelInstance::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    m_Buffer.insideConeAngle = insideAngle;
    m_Buffer.outsideConeAngle = outsideAngle;
    m_Buffer.outsideVolume = outsideVolume;
    BUFFERED_SETTER("FMOD_RESULT SoundChannelInstance::set3DConeSettings(float, float, float)", dirtyB, kDirtyConeSettings,
                    set3DConeSettings(insideAngle, outsideAngle, outsideVolume), "m_FMODChannel->set3DConeSettings(insideconeangle, outsideconeangle, outsidevolume)");
}

FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float level)
{
    m_Buffer.dopplerLevel = level;
    BUFFERED_SETTER("FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float)", dirtyB, kDirtyDoppler, set3DDopplerLevel(level),
                    "m_FMODChannel->set3DDopplerLevel(dopplerlevel)");
}

FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    m_Buffer.minDistance = minDistance;
    m_Buffer.maxDistance = maxDistance;
    const float minDist = std::max(minDistance, 0.0f);
    const float maxDist = std::max(minDist, maxDistance);
    BUFFERED_SETTER("FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float, float)", dirtyB, kDirtyMinMax, set3DMinMaxDistance(minDist, maxDist),
                    "m_FMODChannel->set3DMinMaxDistance(minDist, maxDist)");
}

FMOD_RESULT SoundChannelInstance::set3DPanLevel(float level)
{
    m_Buffer.panLevel = level;
    BUFFERED_SETTER("FMOD_RESULT SoundChannelInstance::set3DPanLevel(float)", dirtyB, kDirtyPanLevel, set3DPanLevel(std::clamp(level, 0.0f, 1.0f)),
                    "m_FMODChannel->set3DPanLevel(panlevel)");
}

FMOD_RESULT SoundChannelInstance::set3DSpread(float angle)
{
    m_Buffer.spread = angle;
    BUFFERED_SETTER("FMOD_RESULT SoundChannelInstance::set3DSpread(float)", dirtyB, kDirtySpread, set3DSpread(std::clamp(angle, 0.0f, 360.0f)),
                    "m_FMODChannel->set3DSpread(spread)");
}

// Only the pointer is kept while the channel is awaited, so the group has to outlive the wait or
// be replaced by another call.
FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup* group)
{
    m_Buffer.group = group;
    BUFFERED_SETTER("FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup *)", dirtyB, kDirtyGroup, setChannelGroup(group),
                    "m_FMODChannel->setChannelGroup(group)");
}

FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE type, unsigned hi, unsigned lo)
{
    // The type indexes the arrays and shifts the dirty bits, so it is checked before either use.
    if (type < 0 || type >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    m_Buffer.delayHi[type] = hi;
    m_Buffer.delayLo[type] = lo;
    // The halves of the clock value are marked and sent as a pair: type 1 gives bit 1 and bit 5, a
    // mask of 0x22.
    BUFFERED_SETTER("FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE, unsigned int, unsigned int)", dirtyA,
                    static_cast<uint16_t>(DelayHiBit(type) | DelayLoBit(type)), setDelay(type, hi, lo), "m_FMODChannel->setDelay(delaytype, delayhi, delaylo)");
}

FMOD_RESULT SoundChannelInstance::setMute(bool mute)
{
    m_Buffer.mute = mute;
    BUFFERED_SETTER("FMOD_RESULT SoundChannelInstance::setMute(bool)", dirtyA, kDirtyMute, setMute(mute), "m_FMODChannel->setMute(mute)");
}

FMOD_RESULT SoundChannelInstance::setPan(float pan)
{
    m_Buffer.pan = pan;
    BUFFERED_SETTER("FMOD_RESULT SoundChannelInstance::setPan(float)", dirtyA, kDirtyPan, setPan(pan), "m_FMODChannel->setPan(pan)");
}

FMOD_RESULT SoundChannelInstance::setPriority(int priority)
{
    m_Buffer.priority = priority;
    BUFFERED_SETTER("FMOD_RESULT SoundChannelInstance::setPriority(int)", dirtyA, kDirtyPriority, setPriority(priority), "m_FMODChannel->setPriority(priority)");
}

// Null is accepted and changes nothing, unlike in getReverbProperties, where it is an error.
FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD_OK;
    m_Buffer.reverb = *properties;
    BUFFERED_SETTER("FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES *)", dirtyA, kDirtyReverb,
                    setReverbProperties(properties), "m_FMODChannel->setReverbProperties(reverbproperties)");
}

FMOD_RESULT SoundChannelInstance::SetLoop(bool loop)
{
    m_Buffer.loop = loop;
    BUFFERED_SETTER("FMOD_RESULT SoundChannelInstance::SetLoop(bool)", dirtyA, kDirtyLoop, setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF),
                    "m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)");
}

// Written out instead of using BUFFERED_SETTER, because a channel that isn't ready must leave the
// position pending even though it exists.
FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned samples)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned int)");
    m_Buffer.positionPCM = samples;
    // The latest position wins: Apply sends milliseconds after samples, so an older pending
    // millisecond position would override this one.
    m_Buffer.dirtyA &= static_cast<uint16_t>(~kDirtyPositionMS);
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.dirtyA |= kDirtyPositionPCM | kDirtyAny;
        return FMOD_OK;
    }
    m_Buffer.dirtyA &= static_cast<uint16_t>(~kDirtyPositionPCM);
    FMOD_RESULT result = m_FMODChannel->setPosition(samples, FMOD_TIMEUNIT_PCM);
    // Not being ready is expected here, so it is returned without going through the error check;
    // other results do go through it.
    if (result == FMOD_ERR_NOTREADY)
    {
        // Retried by Update until the layer takes it.
        m_Buffer.dirtyA |= kDirtyPositionPCM | kDirtyAny;
        return result;
    }
    return CHANNEL_CHECKED(result, "result");
}

// Answers from the buffer and does not ask FMOD, so it gives the last values set here, or zeros.
// Either output may be null.
FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE type, unsigned* hi, unsigned* lo)
{
    if (type < 0 || type >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    if (hi != nullptr)
        *hi = m_Buffer.delayHi[type];
    if (lo != nullptr)
        *lo = m_Buffer.delayLo[type];
    return FMOD_OK;
}

// Without a channel the buffered properties are the answer; with one, FMOD is then asked to fill
// the same struct.
FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *properties = m_Buffer.reverb;
    return m_FMODChannel != nullptr ? m_FMODChannel->getReverbProperties(properties) : FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::isPlaying(bool* playing)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::isPlaying(bool *)");
    // A play still waiting for its channel counts as not playing; IsPending tells that case apart.
    // The output pointer must not be null.
    if (m_FMODChannel == nullptr)
    {
        *playing = false;
        return FMOD_OK;
    }
    return CHANNEL_CHECKED(m_FMODChannel->isPlaying(playing), "m_FMODChannel->isPlaying(playing)");
}

// Null only detaches the instance from its channel. Otherwise the order matters: user data goes in
// before the callback, which finds the instance through it, and the base frequency is read before
// the buffer is applied, since UpdatePitch multiplies by it.
void SoundChannelInstance::SetFMODChannel(FMOD::Channel* fmodchannel)
{
    CheckMainThread("void SoundChannelInstance::SetFMODChannel(FMOD::Channel *)");
    m_FMODChannel = fmodchannel;
    if (fmodchannel == nullptr)
        return;
    CHANNEL_CHECKED(fmodchannel->setUserData(&m_UserData), "fmodchannel->setUserData(&m_UserData)");
    CHANNEL_CHECKED(fmodchannel->setCallback(FMODChannelCallback), "fmodchannel->setCallback(FMODChannelCallback)");
    CHANNEL_CHECKED(fmodchannel->getFrequency(&m_BaseFrequency), "fmodchannel->getFrequency(&m_BaseFrequency)");
    ApplyBufferedParameters();
}

// Volume, pitch and pause are plain members without dirty bits, so they are sent each time, even
// when the buffer has nothing to apply. Pause comes last: a channel handed over paused is let go
// only after its settings are in place.
void SoundChannelInstance::ApplyBufferedParameters()
{
    if (m_FMODChannel == nullptr)
        return;
    m_Buffer.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
}

void SoundChannelInstance::ParameterBuffer::Apply(FMOD::Channel* channel)
{
    // One test of the summary bit skips the whole list when nothing was marked since the last
    // Apply.
    if (!(dirtyA & kDirtyAny))
        return;
    dirtyA &= static_cast<uint16_t>(~kDirtyAny);
    // Tests and clears in one step. A mask of several bits counts as set if any of them is, and
    // all of them are cleared together.
    auto takeA = [this](uint16_t bits) {
        const bool set = (dirtyA & bits) != 0;
        dirtyA &= static_cast<uint16_t>(~bits);
        return set;
    };
    auto takeB = [this](uint16_t bits) {
        const bool set = (dirtyB & bits) != 0;
        dirtyB &= static_cast<uint16_t>(~bits);
        return set;
    };
    if (takeA(kDirtyMute))
        CHANNEL_CHECKED(channel->setMute(mute), "channel->setMute(mute)");
    if (takeB(kDirtyCallback))
        CHANNEL_CHECKED(channel->setCallback(callback), "channel->setCallback(callback)");
    if (takeA(kDirtyLoop))
        channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    if (takeA(kDirtyPositionPCM))
        CHANNEL_CHECKED(channel->setPosition(positionPCM, FMOD_TIMEUNIT_PCM), "channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM)");
    if (takeA(kDirtyPositionMS))
        CHANNEL_CHECKED(channel->setPosition(positionMS, FMOD_TIMEUNIT_MS), "channel->setPosition(position_ms, FMOD_TIMEUNIT_MS)");
    if (takeB(kDirtyGroup))
        CHANNEL_CHECKED(channel->setChannelGroup(group), "channel->setChannelGroup(group)");
    if (takeA(kDirtyPriority))
        CHANNEL_CHECKED(channel->setPriority(priority), "channel->setPriority(priority)");
    if (takeA(kDirtyReverb))
        CHANNEL_CHECKED(channel->setReverbProperties(&reverb), "channel->setReverbProperties(&reverbproperties)");
    // Indexed by delay type. Slot 0 has no text because the loop below starts at
    // FMOD_DELAYTYPE_DSPCLOCK_START.
    static const char* const kDelayTexts[FMOD_DELAYTYPE_MAX] = {
        nullptr,
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START], delaylo[FMOD_DELAYTYPE_DSPCLOCK_START])",
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END], delaylo[FMOD_DELAYTYPE_DSPCLOCK_END])",
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE], delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE])",
    };
    for (int type = FMOD_DELAYTYPE_DSPCLOCK_START; type <= FMOD_DELAYTYPE_DSPCLOCK_PAUSE; ++type)
    {
        if (takeA(static_cast<uint16_t>(DelayHiBit(type) | DelayLoBit(type))))
            CHANNEL_CHECKED(channel->setDelay(static_cast<FMOD_DELAYTYPE>(type), delayHi[type], delayLo[type]), kDelayTexts[type]);
    }
    if (takeA(kDirtyPan))
        CHANNEL_CHECKED(channel->setPan(pan), "channel->setPan(pan)");
    // One call carries both vectors, so either bit is enough to send them, and one test clears
    // both.
    if (takeB(kDirtyPosition | kDirtyVelocity))
        CHANNEL_CHECKED(channel->set3DAttributes(&position, &velocity), "channel->set3DAttributes(&pos, &vel)");
    if (takeB(kDirtyOrientation))
        CHANNEL_CHECKED(channel->set3DConeOrientation(&orientation), "channel->set3DConeOrientation(&orientation)");
    if (takeB(kDirtyConeSettings))
        CHANNEL_CHECKED(channel->set3DConeSettings(insideConeAngle, outsideConeAngle, outsideVolume), "channel->set3DConeSettings(insideconeangle, outsideconeangle, outsidevolume)");
    if (takeB(kDirtyDoppler))
        CHANNEL_CHECKED(channel->set3DDopplerLevel(dopplerLevel), "channel->set3DDopplerLevel(dopplerlevel)");
    if (takeB(kDirtyMinMax))
        CHANNEL_CHECKED(channel->set3DMinMaxDistance(minDistance, maxDistance), "channel->set3DMinMaxDistance(minDist, maxDist)");
    if (takeB(kDirtyPanLevel))
        CHANNEL_CHECKED(channel->set3DPanLevel(panLevel), "channel->set3DPanLevel(panlevel)");
    if (takeB(kDirtySpread))
        CHANNEL_CHECKED(channel->set3DSpread(spread), "channel->set3DSpread(spread)");
}

// Multiplies the volume by both gain factors, and by the fourth gain only while bit 0 of the
// channel flags is set. With volume 0.5 and gains 0.8 and 0.5 the channel gets 0.2; a fourth gain
// of 0.5 with the bit set makes it 0.1.
void SoundChannelInstance::UpdateVolume()
{
    if (m_FMODChannel == nullptr)
        return;
    float mixVolume = m_Volume * m_Gain[0] * m_Gain[1];
    if (m_ChannelFlags & 1)
        mixVolume *= m_FourthGain;
    CHANNEL_CHECKED(m_FMODChannel->setVolume(mixVolume), "m_FMODChannel->setVolume(mixVolume)");
}

// Pitch is a factor on the frequency the channel arrived with, not on the current one, so repeated
// calls don't add up: 44100 Hz at pitch 1.5 gives 66150 Hz each time.
void SoundChannelInstance::UpdatePitch()
{
    if (m_FMODChannel == nullptr)
        return;
    CHANNEL_CHECKED(m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency), "m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency)");
}

void SoundChannelInstance::UpdatePauseState()
{
    if (m_FMODChannel == nullptr)
        return;
    // Two independent reasons to pause; the channel runs only when both are off. SetPaused(false)
    // alone doesn't resume it while the second holds.
    const bool paused = m_Paused || m_SecondPause;
    CHANNEL_CHECKED(m_FMODChannel->setPaused(paused), "m_FMODChannel->setPaused(paused)");
}

void SoundChannelInstance::Stop()
{
    CheckMainThread("void SoundChannelInstance::Stop()");
    // A waiting play has no channel whose end could be reported, so it is marked as stopped and
    // the owner is told here. The instance itself is not deleted by this branch, and the cleared
    // owner keeps the destructor from telling it twice.
    if (m_PendingNode.IsInList())
    {
        m_StoppedWhilePending = true;
        if (AudioSource* owner = m_OwnerSource)
        {
            m_OwnerSource = nullptr;
            owner->OnChannelEnded(this);
        }
    }
    // Kept as the last step: if FMOD reports the end from within stop, the callback deletes this
    // instance, and no member may be touched afterwards.
    if (m_FMODChannel != nullptr)
        CHANNEL_CHECKED(m_FMODChannel->stop(), "m_FMODChannel->stop()");
}

// Tries positions that are still pending again. A bit is cleared only on FMOD_OK; any other result
// leaves it for the next call.
void SoundChannelInstance::Update()
{
    if (m_FMODChannel == nullptr)
        return;
    if ((m_Buffer.dirtyA & kDirtyPositionPCM) && m_FMODChannel->setPosition(m_Buffer.positionPCM, FMOD_TIMEUNIT_PCM) == FMOD_OK)
        m_Buffer.dirtyA &= static_cast<uint16_t>(~kDirtyPositionPCM);
    if ((m_Buffer.dirtyA & kDirtyPositionMS) && m_FMODChannel->setPosition(m_Buffer.positionMS, FMOD_TIMEUNIT_MS) == FMOD_OK)
        m_Buffer.dirtyA &= static_cast<uint16_t>(~kDirtyPositionMS);
}

FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD::Channel* fmodchannel, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
{
    CheckMainThread("static FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD_CHANNEL *, FMOD_CHANNEL_CALLBACKTYPE, void *, void *)");
    SoundUserData* userData = nullptr;
    CHANNEL_CHECKED(fmodchannel->getUserData((void**)&userData), "fmodchannel->getUserData ((void**)&userData)");
    // Only the end of a channel matters here. Missing user data or another tag means the channel
    // doesn't belong to a SoundChannelInstance, and the cast below would be wrong.
    if (type != FMOD_CHANNEL_CALLBACKTYPE_END || userData == nullptr || userData->m_Tag != Tag())
        return FMOD_OK;
    if (SoundChannelInstance* instance = static_cast<SoundChannelInstance*>(userData->m_Instance))
    {
        // The user data lies inside the instance, so the channel must forget it before the delete;
        // a later callback then finds null and returns.
        CHANNEL_CHECKED(fmodchannel->setUserData(nullptr), "fmodchannel->setUserData(NULL)");
        PALVO_DELETE(instance, kMemAudio);
    }
    return FMOD_OK;
}
