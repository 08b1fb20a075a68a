/*
 * Plays clips, one-shots and script filters from a game object and places them against the active
 * listener. A source has one main channel and a list of one-shot channels; they run through its
 * dry group, which carries the spatializer, then its wet group, which carries the script filters,
 * and on into one of the audio manager's groups. Playing makes a channel, applies the stored
 * settings and puts the source in the manager's scheduled list, from which the next update starts
 * it. Setters store a value and push it to the live channels, while the distance curves are read
 * again at each placement. The groups must exist before routing, and channels are stopped before
 * groups and units are released.
 */
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioEffectBridge.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/ScriptAudioBuffers.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

PALVO_IMPLEMENT_CLASS(AudioBehaviour)
PALVO_IMPLEMENT_CLASS(AudioSource)
PALVO_IMPLEMENT_TRANSFERS(AudioSource)

namespace
{
using AudioPlacement::FindComponentWithClassID;
using AudioPlacement::kRigidbodyClassID;

// Negated comparisons, so a NaN ends at the low end.
float Clamp(float value, float low, float high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

Vector3f Finite(const Vector3f& v) { return AudioPlacement::FiniteOrZero(v); }

FMOD_VECTOR ToLayer(const Vector3f& v) { return FMOD_VECTOR{v.x, v.y, v.z}; }

// A non-null result also means a sound system is running, because AudioIsDisabled is true without
// one; callers use GetFMODSystem without a further test.
AudioManager* RunningManager() { return AudioIsDisabled() ? nullptr : GetAudioManagerPtr(); }

using AudioPlacement::CollectFilterDSPs;

// Evaluation past the curve's range follows its wrap modes; a NaN reads the start.
float EvaluateAt(AnimationCurve& curve, float t)
{
    if (std::isnan(t))
        t = 0.0f;
    // The limits also turn an infinite time into a finite one before the curve sees it.
    return curve.Evaluate(std::clamp(t, -1e6f, 1e6f));
}

// Makes stored or script-made keys fit to evaluate: non-finite keys go, NaN slopes become flat and
// the rest is put in time order. The keys are edited in place, so the curve's caches have to be
// dropped at the end.
void RemoveBadKeys(AnimationCurve& curve)
{
    curve.RemoveNonFiniteKeys();
    for (Keyframe& key : curve.m_Curve)
    {
        // A NaN slope would reach every value of its segment; an infinite one marks a step.
        if (std::isnan(key.inSlope))
            key.inSlope = 0.0f;
        if (std::isnan(key.outSlope))
            key.outSlope = 0.0f;
    }
    // Stable, so two keys at the same time keep their stored order and a step built from them
    // keeps its direction.
    std::stable_sort(curve.m_Curve.begin(), curve.m_Curve.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    curve.InvalidateCaches();
}

// One key stands for a constant: ValueByDistance returns its value without evaluating the curve.
void SetSingleKey(AnimationCurve& curve, float value)
{
    curve.m_Curve.clear();
    curve.m_Curve.push_back(Keyframe(0.0f, value));
    curve.InvalidateCaches();
}

const char* const kDisabledPlay = "Can not play a disabled audio source";
const char* const kFilterTakenByListener =
    "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are instantiated separately, the "
    "custom script DSP filter components may only be used by either the AudioSource or AudioListener at a time. In this case it was attached "
    "to the AudioListener first, so it remains connected to this.";
const char* const kNoSpatializer =
    "Failed to initialize spatializer. No plugin has been selected. Please check that the project audio settings and the plugin importer "
    "settings have been set up correctly.";
}

// Compares class IDs for equality, so a component of a derived class with its own ID is not found.
// The first match in component order wins; null if there is none.
Palvo::Component* AudioPlacement::FindComponentWithClassID(const Palvo::GameObject& go, int32_t classID)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) == classID)
            return go.GetComponentPtrAtIndex(i);
    }
    return nullptr;
}

// Looks at the object itself, then walks up its parents. A parent transform without a game object
// is stepped over and does not end the walk.
bool AudioPlacement::HierarchyHasComponent(const Palvo::GameObject* go, int32_t classID)
{
    if (go == nullptr)
        return false;
    if (FindComponentWithClassID(*go, classID) != nullptr)
        return true;
    const Transform* transform = static_cast<const Transform*>(go->FindTransform());
    for (const Transform* p = transform != nullptr ? transform->GetParent() : nullptr; p != nullptr; p = p->GetParent())
    {
        if (p->GetGameObjectPtr() != nullptr && FindComponentWithClassID(*p->GetGameObjectPtr(), classID) != nullptr)
            return true;
    }
    return false;
}

// The list is emptied even while the source is being destroyed, so callers then loop over nothing
// and the game object's components are left alone.
void AudioSource::CollectOwnFilterDSPs(bool create, std::vector<FMOD::DSP*>& out) const
{
    out.clear();
    if (!m_Destroying)
        CollectFilterDSPs(GetGameObjectPtr(), create, out);
}

void AudioPlacement::CollectFilterDSPs(const Palvo::GameObject* go, bool create, std::vector<FMOD::DSP*>& out)
{
    // Script filters through the script host; no built-in filter component class exists.
    out.clear();
    if (go == nullptr)
        return;
    if (!create)
    {
        // The units there are, from the filters themselves: nothing of the game object is read (its
        // components may be going).
        for (AudioCustomFilter* filter = AudioCustomFilter::First(); filter != nullptr; filter = filter->Next())
        {
            if (filter->GetDSPIfCreated() != nullptr && filter->GetBehaviour() != nullptr && filter->GetBehaviour()->GetGameObjectPtr() == go)
                out.push_back(filter->GetDSPIfCreated());
        }
        return;
    }
    // Creating goes through the script host, one component at a time, so the units come out in
    // component order. Play relies on this when it takes the first one as its generator.
    const AudioScriptingHooks* hooks = GetAudioScriptingHooks();
    if (hooks == nullptr || hooks->componentFilterDSP == nullptr)
        return;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        if (void* dsp = hooks->componentFilterDSP(go->GetComponentPtrAtIndex(i), create))
            out.push_back(static_cast<FMOD::DSP*>(dsp));
    }
}

// One bad component zeroes the whole vector: (3, NaN, 5) becomes (0, 0, 0), not (3, 0, 5). A
// partly kept position would put the sound somewhere the object never was.
Vector3f AudioPlacement::FiniteOrZero(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : Vector3f();
}

// A constructed source has a pan level of 1, while ResetToDefaults empties the curve and ends at 0
// through RebuildDefaultCurves. The rolloff curve gets no keys here; CheckConsistency supplies
// them.
AudioSource::AudioSource(int32_t memoryLabel, ObjectCreationMode mode) : AudioBehaviour(memoryLabel, mode)
{
    SetSingleKey(m_PanLevelCustomCurve, 1.0f);
    SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f);
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_Pitch = 1.0f;
    m_Volume = 1.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_Loop = m_Mute = m_Spatialize = false;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    m_PlayOnAwake = true;
}

AudioSource::~AudioSource()
{
    // The node is a member of the source, so a list still linking it would point into freed
    // memory.
    m_ScheduledNode.RemoveFromList();
    // A play that outlives the source tells nobody.
    if (SoundChannelInstance* channel = m_Channel.Get())
        channel->SetOwnerSource(nullptr);
    for (OneShot& shot : m_OneShots)
    {
        if (SoundChannelInstance* channel = shot.channel.Get())
            channel->SetOwnerSource(nullptr);
    }
    m_Channel = SoundChannel();
    // The components beside it may be gone already: their filters are not looked for.
    m_Destroying = true;
    if (AudioCustomFilter* filter = AudioCustomFilter::OfDSP(m_PlayingDSP))
        filter->SetPlayingSource(nullptr);
    // Groups only exist while the sound system runs (its shutdown takes them first).
    if (m_DryGroup != nullptr || m_WetGroup != nullptr || m_SpatializerDSP != nullptr)
        ReleaseSoundObjects();
}

namespace
{
void OnSourceAddedComponent(void* receiver, int, MessageData&)
{
    // The pointer arrives as void*, so it is first read back as a Component and only then cast
    // down. Attaching again puts a newly added script filter into the wet group without waiting
    // for the next play.
    static_cast<AudioSource*>(static_cast<Palvo::Component*>(receiver))->AttachWetFilters();
}
}

void AudioSource::InitializeClass()
{
    RegisterClassMessage(kClassID, kOnDidAddComponent, &OnSourceAddedComponent, kOnDidAddComponent.parameterType);
}

// The curves are only emptied here. CheckConsistency then fills them with a rolloff falling from 1
// to 0, a pan level of 0, a spread of 0 and a reverb zone mix of 1.
void AudioSource::ResetToDefaults()
{
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Priority = 128;
    m_RolloffMode = kRolloffLogarithmic;
    m_Pan2D = 0.0f;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Loop = m_Mute = m_Spatialize = false;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    m_IgnoreListenerPause = false;
    m_PlayOnAwake = true;
    for (AnimationCurve* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve, &m_ReverbZoneMixCustomCurve})
    {
        curve->m_Curve.clear();
        curve->InvalidateCaches();
    }
    CheckConsistency();
}

// Brings loaded or reset values into range without touching any channel; ApplyAll carries them
// there. The minimum distance is settled before the maximum, which is measured against it.
void AudioSource::CheckConsistency()
{
    m_Volume = Clamp(m_Volume, 0.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, 256);
    // A pitch that is no number plays at the usual one.
    m_Pitch = std::isnan(m_Pitch) ? 1.0f : Clamp(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = Clamp(m_DopplerLevel, 0.0f, 5.0f);
    // The negated test also catches a NaN, which a plain "less than 0" would let through.
    if (!(m_MinDistance >= 0.0f))
        m_MinDistance = 0.0f;
    if (!(m_MaxDistance >= m_MinDistance + 0.000001f))
        m_MaxDistance = m_MinDistance + 0.000001f;
    RebuildDefaultCurves();
    // For upgraded data a pan level of one key is a constant, and a clip not marked 3D turns it to
    // 0, together with the first reverb mix key, so the source plays flat. A pan curve with
    // several keys is left as stored.
    if (m_Upgraded && m_PanLevelCustomCurve.GetKeyCount() == 1)
    {
        AudioClip* clip = m_AudioClip;
        if (clip != nullptr && !clip->m_Legacy3D)
        {
            m_PanLevelCustomCurve.m_Curve[0].value = 0.0f;
            m_PanLevelCustomCurve.InvalidateCaches();
            if (m_ReverbZoneMixCustomCurve.GetKeyCount() > 0)
            {
                m_ReverbZoneMixCustomCurve.m_Curve[0].value = 0.0f;
                m_ReverbZoneMixCustomCurve.InvalidateCaches();
            }
        }
    }
}

// Bad keys go first, so a curve made only of them counts as empty and gets its default. Without
// keys the rolloff would have no shape and the other curves would read as 0.
void AudioSource::RebuildDefaultCurves()
{
    for (AnimationCurve* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve, &m_ReverbZoneMixCustomCurve})
        RemoveBadKeys(*curve);
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        m_RolloffCustomCurve.m_Curve.push_back(Keyframe(0.0f, 1.0f));
        m_RolloffCustomCurve.m_Curve.push_back(Keyframe(1.0f, 0.0f));
        m_RolloffCustomCurve.InvalidateCaches();
    }
    if (m_PanLevelCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_PanLevelCustomCurve, 0.0f);
    if (m_SpreadCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_SpreadCustomCurve, 0.0f);
    if (m_ReverbZoneMixCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
    // Only constants are limited here; curves with more keys keep their values and are limited
    // after evaluation. The reverb mix may reach 1.1 because the part above 1 is a boost in
    // Update3D.
    const std::pair<AnimationCurve*, float> singles[] = {
        {&m_RolloffCustomCurve, 1.0f}, {&m_PanLevelCustomCurve, 1.0f}, {&m_SpreadCustomCurve, 1.0f}, {&m_ReverbZoneMixCustomCurve, 1.1f}};
    for (const auto& [curve, high] : singles)
    {
        if (curve->GetKeyCount() == 1)
        {
            curve->m_Curve[0].value = Clamp(curve->m_Curve[0].value, 0.0f, high);
            curve->InvalidateCaches();
        }
    }
}

// Samples the old formula volume / (1 + factor * (x - 1)), held between the two volumes, into a
// custom curve. With volume 1 and factor 1 a distance of 4 gives 0.25. Where the divisor is 0 or
// less, as at distance 0 with factor 1, the plain volume stands in.
void AudioSource::ReadLegacyRolloff(float volume, float rolloffFactor, float minVolume, float maxVolume)
{
    const double v = volume, f = rolloffFactor, lo = minVolume, hi = maxVolume;
    const auto gain = [&](double x) {
        const double d = 1.0 + f * (x - 1.0);
        return d > 0.0 ? v / d : v;
    };
    const auto clamped = [&](double x) { return static_cast<float>(std::min(std::max(gain(x), lo), hi)); };
    // Key times are distances up to the constructed maximum, as the old data meant them.
    const float maximum = 500.0f;
    AnimationCurve& curve = m_RolloffCustomCurve;
    curve.m_Curve.clear();
    curve.m_Curve.push_back(Keyframe(0.0f, clamped(0.0)));
    // Distances double from 0.1 to 409.6, which makes 13 keys, dense near the source where the
    // gain changes fastest. The keys at 0 and 500 close the range.
    for (float x = 0.1f; x < maximum; x *= 2.0f)
    {
        const double c = clamped(x);
        // Slopes are measured over a tenth of the distance on each side, apart from each other so
        // that a bend where the limits set in survives. With volume and factor 1 and limits 0 and
        // 1, the key at 1.6 has the value 0.625, an incoming slope of about -0.43 and an outgoing
        // one of about -0.36.
        const float in = static_cast<float>((c - clamped(0.9 * x)) / (0.1 * x));
        const float out = static_cast<float>((clamped(1.1 * x) - c) / (0.1 * x));
        curve.m_Curve.push_back(Keyframe(x, static_cast<float>(c), in, out));
    }
    curve.m_Curve.push_back(Keyframe(maximum, clamped(maximum)));
    curve.InvalidateCaches();
    m_RolloffMode = kRolloffCustom;
}

// ---- lifecycle ----

void AudioSource::OnAfterLoad(int mode)
{
    // Both groups have to exist before ApplyAll, because ApplyRouting returns without doing
    // anything when either is null.
    if (ActiveAndEnabled() && !AudioIsDisabled())
    {
        // After a reset of the sound system the groups are made anew.
        if (m_DryGroup == nullptr || m_WetGroup == nullptr)
        {
            FMOD::System* system = GetAudioManager().GetFMODSystem();
            if (m_DryGroup == nullptr)
                FMOD_CHECKED(system->createChannelGroup("ASrcDryGroup", &m_DryGroup));
            if (m_WetGroup == nullptr)
                FMOD_CHECKED(system->createChannelGroup("ASrcWetGroup", &m_WetGroup));
        }
        ApplyAll();
    }
    // Starts the velocity measurement from the present place; a stale position would show up as a
    // sudden jump in the first velocity. An inactive source gets its position only here, since
    // ApplyAll did not run for it.
    if ((mode & (0x1 | 0x4 | 0x8)) != 0)
        m_LastPosition = WorldPosition();
    Super::OnAfterLoad(mode);
}

void AudioSource::RegisterWithManager()
{
    // Playing by itself is limited to play mode, so loading a scene elsewhere stays silent.
    if (m_PlayOnAwake && IsPlayMode())
        Play(0.0);
}

void AudioSource::UnregisterFromManager()
{
    Stop(true);
    ReleaseSoundObjects();
}

void AudioSource::ReleaseSoundObjects()
{
    // Stopping first takes the channels and the generator unit off the groups that are released
    // below. After this call the groups and the spatializer are null, so a second call finds
    // nothing more of them to release.
    Stop(true);
    std::vector<FMOD::DSP*> filters;
    // Asking without creation matters here: a unit made during the release would be pointless
    // work.
    CollectOwnFilterDSPs(false, filters);
    for (FMOD::DSP* dsp : filters)
    {
        // A script filter's unit is released through the filter that owns it, other units
        // directly.
        if (AudioCustomFilter* filter = AudioCustomFilter::OfDSP(dsp))
            filter->ReleaseDSP();
        else
            FMOD_CHECKED(dsp->release());
    }
    // The data pointer came from CreateEffectDSP along with the unit, so it is dropped before the
    // unit goes and is not read afterwards.
    m_SpatializerData = nullptr;
    if (m_SpatializerDSP != nullptr)
        FMOD_CHECKED(m_SpatializerDSP->release());
    m_SpatializerDSP = nullptr;
    if (m_DryGroup != nullptr)
        FMOD_CHECKED(m_DryGroup->release());
    m_DryGroup = nullptr;
    if (m_WetGroup != nullptr)
        FMOD_CHECKED(m_WetGroup->release());
    m_WetGroup = nullptr;
}

bool AudioSource::ActiveAndEnabled() const { return GetEnabled() && IsActive(); }

Vector3f AudioSource::WorldPosition() const
{
    // Without a game object or transform the source counts as standing at the origin.
    const Palvo::GameObject* go = GetGameObjectPtr();
    const Transform* transform = go != nullptr ? static_cast<const Transform*>(go->FindTransform()) : nullptr;
    return transform != nullptr ? Finite(transform->GetWorldPosition()) : Vector3f();
}

float AudioSource::DistanceToListener() const
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioListener* listener = manager != nullptr ? manager->GetActiveListener() : nullptr;
    // Without a listener the distance is 0, so the distance curves read their start.
    if (listener == nullptr)
        return 0.0f;
    const float distance = Magnitude(WorldPosition() - listener->GetPosition());
    return std::isfinite(distance) ? distance : 0.0f;
}

// ---- playback ----

void AudioSource::Play(double delaySeconds)
{
    // A main channel paused by request goes on where it stood; any other is stopped and replaced
    // by a new one from m_StartPosition. One-shots play on in both cases, since Stop is called
    // with false.
    AudioManager* manager = RunningManager();
    if (manager == nullptr)
        return;
    if (!ActiveAndEnabled())
    {
        WarningStringObject(kDisabledPlay, GetInstanceID());
        return;
    }
    SetupGroups();
    AudioClip* clip = m_AudioClip;
    // A clip whose data is not loaded is asked to load before a channel is made for it.
    if (clip != nullptr && clip->GetLoadState() == SoundHandle::kLoadStateUnloaded)
        clip->LoadAudioData();
    if (SoundChannelInstance* channel = m_Channel.Get())
    {
        channel->setChannelGroup(m_DryGroup);
        if (m_Paused)
        {
            // Paused by a request: it goes on from where it stood.
            ApplyAll();
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        Stop(false);
    }
    if (clip != nullptr)
    {
        m_Channel = clip->CreateChannel(true, 0);
        if (SoundChannelInstance* channel = m_Channel.Get())
        {
            clip->m_PlayCount.fetch_add(1);
            // The owner is how RolloffCallback gets from a channel back to the source's own
            // rolloff.
            channel->SetOwnerSource(this);
        }
    }
    else
    {
        // Without a clip the first script filter plays as a generator; with none there is
        // nothing to play.
        std::vector<FMOD::DSP*> filters;
        CollectOwnFilterDSPs(true, filters);
        if (filters.empty())
            return;
        if (!PlayFilter(filters[0]))
            return;
    }
    if (SoundChannelInstance* channel = m_Channel.Get())
    {
        // The filters are attached again at each play because Stop takes them out of the mix when
        // no one-shot is left. ApplyAll must follow the creation of the channel, as its setters
        // reach only channels that exist.
        channel->setChannelGroup(m_DryGroup);
        AttachWetFilters();
        ApplyAll();
        m_Paused = false;
        channel->SetPositionPCM(m_StartPosition);
        // A delay counts from the clock read in the next update.
        manager->ScheduleSource(this, delaySeconds > 0.0 ? -delaySeconds : 0.0);
    }
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale)
{
    // The main channel is left as it is and each call adds a channel of its own, so shots may
    // overlap each other and the main sound.
    AudioManager* manager = RunningManager();
    if (manager == nullptr || clip == nullptr)
        return;
    if (!ActiveAndEnabled())
    {
        WarningStringObject(kDisabledPlay, GetInstanceID());
        return;
    }
    SetupGroups();
    SoundChannel shot = clip->CreateChannel(true, 0);
    SoundChannelInstance* channel = shot.Get();
    if (channel == nullptr)
        return;
    clip->m_PlayCount.fetch_add(1);
    channel->SetOwnerSource(this);
    channel->setChannelGroup(m_DryGroup);
    // The scale goes into the gain factors and not into the volume, because SetVolume writes the
    // source's volume to one-shots as well and would wipe it out. A NaN scale plays silent.
    channel->SetGainFactors(Clamp(volumeScale, 0.0f, 1.0f), 1.0f);
    // Recorded before ApplyAll, which finds the new shot through this list.
    m_OneShots.push_back(OneShot{shot});
    // With no play to resume, a source paused by a request (or never played) plays its shots.
    if (m_Channel.Get() == nullptr)
        m_Paused = false;
    ApplyAll();
    // Started by the next update; a waiting main channel keeps its time.
    if (!manager->IsScheduledSource(this))
        manager->ScheduleSource(this, 0.0);
}

void AudioSource::Stop(bool stopOneShots)
{
    // Ends the main channel and, on request, the one-shots. Filters and the manager's lists are
    // given up only once no one-shot is left.
    m_HasScheduledStart = false;
    // The member is emptied before the channel is stopped, so a call coming back during the stop
    // finds no main channel.
    SoundChannel main = m_Channel;
    m_Channel = SoundChannel();
    if (SoundChannelInstance* channel = main.Get())
    {
        // Its end is no longer this source's business.
        channel->SetOwnerSource(nullptr);
        channel->Stop();
    }
    if (stopOneShots)
    {
        // Channels are gathered first and stopped afterwards, because OnChannelEnded erases
        // records from m_OneShots and would upset a loop over it. Their owner stays set so that
        // those records do go.
        std::vector<SoundChannelInstance*> stopped;
        for (OneShot& shot : m_OneShots)
        {
            SoundChannelInstance* channel = shot.channel.Get();
            if (channel != nullptr && std::find(stopped.begin(), stopped.end(), channel) == stopped.end())
                stopped.push_back(channel);
        }
        // A one-shot still waiting for its sound ends here (its record goes with it).
        for (SoundChannelInstance* channel : stopped)
            channel->Stop();
    }
    // The generator unit leaves the mix, and its filter forgets this source only if the unit's
    // user data still names that filter.
    if (m_PlayingDSP != nullptr)
    {
        FMOD_CHECKED(m_PlayingDSP->remove());
        void* data = nullptr;
        FMOD_CHECKED(m_PlayingDSP->getUserData(&data));
        if (AudioCustomFilter* filter = AudioCustomFilter::OfDSP(m_PlayingDSP); filter != nullptr && filter == data)
            filter->SetPlayingSource(nullptr);
        m_PlayingDSP = nullptr;
    }
    // With Stop(false) and a shot still sounding, the filters stay in the wet group and the source
    // stays in the manager's lists, as the shot still needs its effects and its placement.
    if (m_OneShots.empty())
    {
        std::vector<FMOD::DSP*> filters;
        CollectOwnFilterDSPs(false, filters);
        for (FMOD::DSP* dsp : filters)
            FMOD_CHECKED(dsp->remove());
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveSource(this);
    }
}

void AudioSource::Pause()
{
    // Only the request is noted here; UpdatePauseState joins it with the listener's pause and
    // tells the channels, one-shots included.
    m_Paused = true;
    UpdatePauseState();
}

// A channel still waiting in the scheduled list, or held by the listener's pause, counts as
// playing. One-shots do not count.
bool AudioSource::IsPlaying() const { return m_Channel.Get() != nullptr && !m_Paused; }

void AudioSource::OnChannelEnded(SoundChannelInstance* channel)
{
    // The main channel's end also cancels a waiting start; any other channel loses its one-shot
    // record. A null channel matches records whose channel is already gone and so clears them out.
    AudioManager* manager = GetAudioManagerPtr();
    if (channel != nullptr && m_Channel.Get() == channel)
    {
        m_Channel = SoundChannel();
        m_HasScheduledStart = false;
        if (manager != nullptr)
            manager->UnscheduleSource(this);
    }
    else
    {
        m_OneShots.erase(std::remove_if(m_OneShots.begin(), m_OneShots.end(), [&](const OneShot& shot) { return shot.channel.Get() == channel; }),
                         m_OneShots.end());
    }
    // Nothing left to place: the source leaves the playing list.
    if (m_Channel.Get() == nullptr && m_OneShots.empty() && manager != nullptr && manager->IsPlayingSource(this))
        manager->RemoveSource(this);
}

void AudioSource::UpdatePauseState()
{
    // Two pauses meet here: the manager's, for listener or application, and the source's own
    // request in m_Paused. Only the manager's is timed with m_PauseClock, so only it moves
    // scheduled times.
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    const bool paused = manager->ShouldPauseSource(m_IgnoreListenerPause);
    if (paused && !m_PauseClockSet)
    {
        // Taken once at the start of the pause; m_PauseClockSet keeps repeated calls from
        // overwriting it with a later clock.
        m_PauseClock = manager->GetDSPClock();
        m_PauseClockSet = true;
    }
    else if (!paused && m_PauseClockSet)
    {
        // Scheduled times move on by the time spent paused.
        SoundChannelInstance* channel = m_Channel.Get();
        if (channel != nullptr && (m_HasScheduledStart || m_HasScheduledEnd))
        {
            // Paused at clock 48000 and resumed at 72000, a start set for 96000 moves by 24000 to
            // 120000, so the sound keeps its remaining wait.
            const uint64_t pausedFor = manager->GetDSPClock() - m_PauseClock;
            for (FMOD_DELAYTYPE type : {FMOD_DELAYTYPE_DSPCLOCK_START, FMOD_DELAYTYPE_DSPCLOCK_END})
            {
                if ((type == FMOD_DELAYTYPE_DSPCLOCK_START && !m_HasScheduledStart) || (type == FMOD_DELAYTYPE_DSPCLOCK_END && !m_HasScheduledEnd))
                    continue;
                unsigned hi = 0, lo = 0;
                channel->getDelay(type, &hi, &lo);
                // The layer splits the 64-bit clock into two 32-bit halves. Adding to the joined
                // value carries from the low half into the high one, which adding to the low half
                // alone would lose.
                const uint64_t moved = ((uint64_t(hi) << 32) | lo) + pausedFor;
                channel->setDelay(type, static_cast<unsigned>(moved >> 32), static_cast<unsigned>(moved));
            }
        }
        m_PauseClock = 0;
        m_PauseClockSet = false;
    }
    // The channels run only when neither pause holds, so ending the listener's pause does not
    // restart a source paused by request. The unary plus turns both lambdas into plain function
    // pointers of one type for the conditional.
    const bool channelPaused = paused || m_Paused;
    ApplyToChannels(channelPaused ? +[](SoundChannelInstance& c, AudioSource&, bool) { c.SetPaused(true); }
                                  : +[](SoundChannelInstance& c, AudioSource&, bool) { c.SetPaused(false); });
}

// ---- settings ----

void AudioSource::ApplyToChannels(void (*apply)(SoundChannelInstance& channel, AudioSource& source, bool oneShot))
{
    // Takes a plain function pointer, so the lambdas passed in cannot capture; the source comes as
    // an argument, and the flag tells one-shots from the main channel. Records whose channel has
    // gone are skipped.
    if (SoundChannelInstance* channel = m_Channel.Get())
        apply(*channel, *this, false);
    for (size_t i = 0; i < m_OneShots.size(); ++i)
    {
        if (SoundChannelInstance* channel = m_OneShots[i].channel.Get())
            apply(*channel, *this, true);
    }
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    // Setting the same clip again leaves it playing. A different one, or null while a clip is set,
    // stops the main channel and the one-shots first.
    if (m_AudioClip.GetInstanceID() == (clip != nullptr ? clip->GetInstanceID() : 0))
        return;
    Stop(true);
    m_AudioClip = PPtr<AudioClip>(clip);
}

AudioClip* AudioSource::GetAudioClip() const { return m_AudioClip; }

void AudioSource::SetPitch(float pitch)
{
    // An exponent of all ones marks infinity or NaN, and the remaining bits tell them apart:
    // 0x7F800000 is infinity, 0x7FC00000 a NaN. Either way the old pitch stays.
    uint32_t bits = 0;
    std::memcpy(&bits, &pitch, sizeof(bits));
    if ((bits & 0x7F800000u) == 0x7F800000u)
    {
        WarningStringObject((bits & 0x007FFFFFu) == 0 ? "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"
                                                     : "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!",
                            GetInstanceID());
        return;
    }
    AudioClip* clip = m_AudioClip;
    // Playing backwards needs samples that can be read in any order, which a clip kept compressed
    // does not offer. ApplyAll passes the stored pitch through here too, so such a clip refuses a
    // negative pitch at that point as well.
    if (pitch < 0.0f && clip != nullptr && clip->m_CompressionFormat != 0 && clip->m_LoadType != SampleClip::kDecompressOnLoad)
    {
        WarningStringObject("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for AudioClips which are "
                            "stored in an uncompressed format or will be decompressed at load time.",
                            GetInstanceID());
        return;
    }
    // A movie's sound cannot run backwards, so its pitch ends at 0.
    if (clip != nullptr && clip->GetMovie() != nullptr)
        pitch = std::clamp(pitch, 0.0f, 3.0f);
    m_Pitch = pitch;
    ApplyToChannels([](SoundChannelInstance& c, AudioSource& s, bool) { c.SetPitch(s.m_Pitch); });
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = Clamp(volume, 0.0f, 1.0f);
    ApplyToChannels([](SoundChannelInstance& c, AudioSource& s, bool) {
        // With a spatializer the distance gain is applied here in proportion to the blend: a blend
        // of 0.5 and an attenuation of 0.2 give 1 + 0.5 * (0.2 - 1) = 0.6 of the volume. A blend
        // of 0 leaves the volume alone.
        float volume = s.m_Volume;
        // The spatializer leaves the distance to the engine, blended as the source last said.
        if (s.m_SpatializerData != nullptr)
            volume *= 1.0f + s.m_SpatializerData->spatialBlend * (s.GetDistanceAttenuation() - 1.0f);
        c.SetVolume(volume);
    });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = Clamp(level, 0.0f, 5.0f);
    ApplyToChannels([](SoundChannelInstance& c, AudioSource& s, bool) { c.set3DDopplerLevel(s.m_DopplerLevel); });
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::clamp(priority, 0, 256);
    ApplyToChannels([](SoundChannelInstance& c, AudioSource& s, bool) { c.setPriority(s.m_Priority); });
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = !(distance >= 0.0f) ? 0.0f : distance;
    ApplyToChannels([](SoundChannelInstance& c, AudioSource& s, bool) { c.set3DMinMaxDistance(s.m_MinDistance, s.m_MaxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    // A NaN or a value below the minimum becomes the minimum, so the two may be equal; the linear
    // rolloff allows for that.
    m_MaxDistance = !(distance >= m_MinDistance) ? m_MinDistance : distance;
    ApplyToChannels([](SoundChannelInstance& c, AudioSource& s, bool) { c.set3DMinMaxDistance(s.m_MinDistance, s.m_MaxDistance); });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    // One-shots are held at a single pass whatever the source's setting, since a looping one would
    // not end by itself.
    ApplyToChannels([](SoundChannelInstance& c, AudioSource& s, bool oneShot) { c.SetLoop(oneShot ? false : s.m_Loop); });
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ApplyToChannels([](SoundChannelInstance& c, AudioSource& s, bool) { c.setMute(s.m_Mute); });
}

void AudioSource::SetSpatialize(bool spatialize)
{
    m_Spatialize = spatialize;
    // Compares with whether a unit exists, not with the old setting. While no spatializer can be
    // made, each call with true therefore tries again.
    if (spatialize != (m_SpatializerDSP != nullptr))
        SetupGroups();
}

void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    ApplyRouting();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_BypassListenerEffects = bypass;
    ApplyRouting();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    m_IgnoreListenerVolume = ignore;
    ApplyRouting();
}

void AudioSource::SetIgnoreListenerPause(bool ignore)
{
    m_IgnoreListenerPause = ignore;
    UpdatePauseState();
}

// ---- groups and routing ----

void AudioSource::SetupGroups()
{
    // May be called repeatedly: groups that exist are kept, and the spatializer is made or
    // released to match m_Spatialize. Routing and placement follow because both depend on what was
    // just made.
    AudioManager* manager = RunningManager();
    if (manager == nullptr)
        return;
    FMOD::System* system = manager->GetFMODSystem();
    if (m_DryGroup == nullptr)
        FMOD_CHECKED(system->createChannelGroup("ASrcDryGroup", &m_DryGroup));
    if (m_WetGroup == nullptr)
        FMOD_CHECKED(system->createChannelGroup("ASrcWetGroup", &m_WetGroup));
    if (!m_Spatialize)
    {
        m_SpatializerData = nullptr;
        if (m_SpatializerDSP != nullptr)
            FMOD_CHECKED(m_SpatializerDSP->release());
        m_SpatializerDSP = nullptr;
    }
    else if (m_SpatializerDSP == nullptr)
    {
        // Without a definition a warning is logged and the source plays on through the layer's own
        // panning.
        EffectDefinition* definition = manager->FindSpatializerDefinition();
        if (definition == nullptr)
            WarningStringObject(kNoSpatializer, GetInstanceID());
        else if (m_DryGroup != nullptr &&
                 (m_SpatializerDSP = CreateEffectDSP(system, *definition, &GetAudioHostState(), nullptr, nullptr, &m_SpatializerData)) != nullptr)
            FMOD_CHECKED(m_DryGroup->addDSP(m_SpatializerDSP, NULL));
    }
    ApplyRouting();
    UpdateAllChannels3D();
}

void AudioSource::ApplyRouting()
{
    AudioManager* manager = RunningManager();
    if (manager == nullptr || m_DryGroup == nullptr || m_WetGroup == nullptr)
        return;
    // No mixer runtime yet: an output mixer group falls back to the manager's groups.
    FMOD::ChannelGroup* target = m_BypassListenerEffects
                                     ? (m_IgnoreListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume() : manager->GetChannelGroup_NoFX_UseVolume())
                                     : (m_IgnoreListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume() : manager->GetChannelGroup_FX_UseVolume());
    if (target == nullptr)
        return;
    // Normally the chain is dry group, wet group, target. With effects bypassed the dry group
    // hangs straight under the target and misses the filters on the wet group. The parent is read
    // first so that repeated calls do not move a group that is already in place.
    FMOD::ChannelGroup* parent = nullptr;
    if (m_BypassEffects)
    {
        FMOD_CHECKED(m_DryGroup->getParentGroup(&parent));
        if (parent != target)
            FMOD_CHECKED(target->addGroup(m_DryGroup));
    }
    else
    {
        FMOD_CHECKED(m_DryGroup->getParentGroup(&parent));
        if (parent != m_WetGroup)
            FMOD_CHECKED(m_WetGroup->addGroup(m_DryGroup));
        FMOD_CHECKED(m_WetGroup->getParentGroup(&parent));
        if (parent != target)
            FMOD_CHECKED(target->addGroup(m_WetGroup));
    }
    std::vector<FMOD::DSP*> filters;
    CollectOwnFilterDSPs(true, filters);
    for (FMOD::DSP* dsp : filters)
        FMOD_CHECKED(dsp->setActive(!m_BypassEffects));
}

bool AudioSource::PlayFilter(FMOD::DSP* dsp)
{
    // A filter serves one side at a time: one held by a listener is refused, and the warning says
    // which came first. On success the unit plays as the main channel and Play goes on as with a
    // clip.
    AudioCustomFilter* filter = AudioCustomFilter::OfDSP(dsp);
    const Palvo::GameObject* go = GetGameObjectPtr();
    if (filter == nullptr)
    {
        WarningStringObject(FormatString("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (%s).",
                                         go != nullptr ? go->GetName() : "").c_str(),
                            GetInstanceID());
        return false;
    }
    if (filter->GetListener() != nullptr)
    {
        WarningStringObject(kFilterTakenByListener, GetInstanceID());
        return false;
    }
    filter->SetPlayingSource(this);
    m_PlayingDSP = dsp;
    // The unit leaves the wet group before it becomes a channel's sound. AttachWetFilters then
    // passes over m_PlayingDSP, otherwise the same unit would sit in the chain twice.
    FMOD_CHECKED(dsp->remove());
    FMOD::System* system = GetAudioManager().GetFMODSystem();
    FMOD::Channel* played = nullptr;
    const FMOD_RESULT result = system->playDSP(dsp, nullptr, true, &played);
    if (result != FMOD_OK)
    {
        if (result == FMOD_ERR_CHANNEL_ALLOC)
            WarningStringObject("Ran out of virtual channels. Sound will not be played.", GetInstanceID());
        else
            ErrorStringObject(FormatString("Sound could not be played. FMOD Error: %s", FMOD_ErrorString(result)).c_str(), GetInstanceID());
        // The links set before the attempt are undone, so a later Stop does not treat the unit as
        // playing.
        filter->SetPlayingSource(nullptr);
        m_PlayingDSP = nullptr;
        return false;
    }
    FMOD_CHECKED(played->setMode(FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL));
    // Running the channel at the mixer's own rate makes the filter deliver one sample per output
    // sample at a pitch of 1.
    int rate = 0;
    FMOD_CHECKED(system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
    FMOD_CHECKED(played->setFrequency(static_cast<float>(rate)));
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    if (SoundChannelInstance* channel = m_Channel.Get())
    {
        channel->SetFMODChannel(played);
        channel->SetOwnerSource(this);
    }
    return true;
}

void AudioSource::AttachWetFilters()
{
    if (m_WetGroup == nullptr)
        return;
    std::vector<FMOD::DSP*> filters;
    // Each filter is taken out and put back in component order, so the chain follows the
    // components even when one was added in between.
    CollectOwnFilterDSPs(true, filters);
    for (FMOD::DSP* dsp : filters)
    {
        if (dsp == m_PlayingDSP)
            continue;
        FMOD_CHECKED(dsp->remove());
        FMOD_CHECKED(m_WetGroup->addDSP(dsp, 0));
    }
}

void AudioSource::ApplyAll()
{
    // Runs the stored values through their own setters, which checks them again and hands them to
    // the channels. The minimum distance goes before the maximum that is limited by it, and
    // placement before volume, because the spatializer's gain uses the blend placement has just
    // written.
    ApplyRouting();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    m_Pan2D = std::isnan(m_Pan2D) ? 0.0f : std::clamp(m_Pan2D, -1.0f, 1.0f);
    ApplyToChannels([](SoundChannelInstance& c, AudioSource& s, bool) { c.setPan(s.m_Pan2D); });
    UpdateAllChannels3D();
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    SetSpatialize(m_Spatialize);
}

// ---- placement ----

float AudioSource::ValueByDistance(AnimationCurve& curve, float distance)
{
    // Curves run over the share of the maximum distance: 125 of 500 reads the curve at 0.25. A
    // single key, or a maximum of 0, gives the first key's value at any distance.
    if (m_MaxDistance > 0.0f && curve.GetKeyCount() != 1)
        return EvaluateAt(curve, distance / m_MaxDistance);
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

float AudioSource::ComputeDistanceAttenuation(float distance)
{
    // Gives the gain for a distance under the current rolloff mode. The final limit brings
    // distances inside the minimum, where the formulas exceed 1, back to full volume, and a NaN to
    // silence.
    AudioManager* manager = GetAudioManagerPtr();
    const float scale = manager != nullptr ? manager->m_RolloffScale : 1.0f;
    float d = distance;
    float attenuation = 1.0f;
    switch (m_RolloffMode)
    {
    case kRolloffLogarithmic:
        // The scale stretches only the part beyond the minimum: with minimum 1, scale 2 and
        // distance 4 the distance becomes 1 + 2 * 3 = 7 and the gain 1/7 instead of 1/4.
        if (scale != 1.0f && d > m_MinDistance)
            d = m_MinDistance + scale * (d - m_MinDistance);
        attenuation = m_MinDistance / (d > 0.000001f ? d : 0.000001f);
        break;
    case kRolloffLinear:
    {
        // With minimum 1 and maximum 5 a distance of 2 gives (5 - 2) / 4 = 0.75. A span of 0 would
        // divide by zero, so it gives full volume.
        const float span = m_MaxDistance - m_MinDistance;
        attenuation = span <= 0.0f ? 1.0f : (m_MaxDistance - d) / span;
        break;
    }
    case kRolloffCustom:
        attenuation = m_MaxDistance <= 0.0f ? 1.0f : EvaluateAt(m_RolloffCustomCurve, d / m_MaxDistance);
        break;
    default:
        break;
    }
    return Clamp(attenuation, 0.0f, 1.0f);
}

float AudioSource::GetDistanceAttenuation()
{
    // The spatializer may replace the engine's gain: it receives the computed one and its answer
    // counts only when it returns 0.
    const float distance = DistanceToListener();
    const float attenuation = ComputeDistanceAttenuation(distance);
    if (m_SpatializerDSP != nullptr && m_SpatializerData != nullptr && m_SpatializerData->distanceAttenuation != nullptr)
    {
        void* state = nullptr;
        m_SpatializerDSP->getUserData(&state);
        float own = attenuation;
        if (m_SpatializerData->distanceAttenuation(static_cast<EffectInstanceState*>(state), distance, attenuation, &own) == 0)
            return own;
    }
    return attenuation;
}

float AudioSource::RolloffCallback(FMOD::Channel* channel, float)
{
    // The distance the layer passes is ignored, as the source measures its own against the active
    // listener. A channel that cannot be traced to a source gets a gain of 1.
    void* data = nullptr;
    if (channel == nullptr || channel->getUserData(&data) != FMOD_OK || data == nullptr)
        return 1.0f;
    const SoundUserData* user = static_cast<const SoundUserData*>(data);
    // The tag shows that the user data belongs to a channel instance; the cast below depends on
    // it.
    if (user->m_Tag != SoundChannelInstance::Tag() || user->m_Instance == nullptr)
        return 1.0f;
    AudioSource* owner = static_cast<SoundChannelInstance*>(user->m_Instance)->GetOwnerSource();
    return owner != nullptr ? owner->GetDistanceAttenuation() : 1.0f;
}

void AudioSource::DecideVelocityUpdateMode()
{
    // Settled once, while the mode is 0. A body on the object or a parent moves it in the physics
    // step, so such a source is placed in FixedUpdate (1) and others in Update (2); doing both
    // would measure movement over the wrong time span.
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = AudioPlacement::HierarchyHasComponent(GetGameObjectPtr(), kRigidbodyClassID) ? 1 : 2;
}

void AudioSource::Update()
{
    DecideVelocityUpdateMode();
    if (m_VelocityUpdateMode == 2 && ActiveAndEnabled())
        UpdateAllChannels3D();
}

void AudioSource::FixedUpdate()
{
    DecideVelocityUpdateMode();
    if (m_VelocityUpdateMode == 1 && ActiveAndEnabled())
        UpdateAllChannels3D();
}

void AudioSource::UpdateAllChannels3D()
{
    const Vector3f position = WorldPosition();
    // One velocity for every channel of the source: a body's, else the way moved this frame.
    Vector3f velocity;
    const Palvo::GameObject* go = GetGameObjectPtr();
    // Only a body on the object itself gives its velocity; a source below a parent's body is
    // measured by its own movement.
    Palvo::Component* body = go != nullptr ? FindComponentWithClassID(*go, kRigidbodyClassID) : nullptr;
    if (body != nullptr && GetIPhysics() != nullptr)
        velocity = GetIPhysics()->GetRigidbodyVelocity(body);
    else
    {
        const TimeManager* time = GetTimeManagerPtr();
        // Moving 0.5 units in a frame with an inverse time of 60 gives 30 units per second.
        // Without a time manager the velocity is 0.
        velocity = (position - m_LastPosition) * (time != nullptr ? time->GetActiveTime().m_InvDeltaTime : 0.0f);
    }
    velocity = Finite(velocity);
    if (SoundChannelInstance* channel = m_Channel.Get())
        Update3D(*channel, position, velocity);
    for (size_t i = 0; i < m_OneShots.size(); ++i)
    {
        if (SoundChannelInstance* channel = m_OneShots[i].channel.Get())
            Update3D(*channel, position, velocity);
    }
    m_LastPosition = position;
    // The volume is set again because with a spatializer it contains the distance gain, which has
    // just changed.
    SetVolume(m_Volume);
}

void AudioSource::Update3D(SoundChannelInstance& channel, const Vector3f& position, const Vector3f& velocity)
{
    // An invalid handle means the channel is gone, and nothing is set on it; other results let the
    // placement go on.
    bool playing = false;
    if (channel.isPlaying(&playing) == FMOD_ERR_INVALID_HANDLE)
        return;
    const FMOD_VECTOR p = ToLayer(position), v = ToLayer(velocity);
    channel.set3DAttributes(&p, &v);
    const float distance = DistanceToListener();
    // The distance low-pass needs a low-pass filter component, which none is yet.
    const float blend = Clamp(ValueByDistance(m_PanLevelCustomCurve, distance), 0.0f, 1.0f);
    const float spreadValue = ValueByDistance(m_SpreadCustomCurve, distance);
    // The curve's 0 to 1 becomes degrees: 0.25 gives 90. Values above 1 stop at 360, and negative
    // ones or a NaN become 0.
    const float spread = !(spreadValue >= 0.0f) ? 0.0f : spreadValue > 1.0f ? 360.0f : spreadValue * 360.0f;
    const float pan = std::isnan(m_Pan2D) ? 0.0f : std::clamp(m_Pan2D, -1.0f, 1.0f);
    if (m_SpatializerDSP != nullptr)
    {
        // The spatializer does the placing.
        channel.set3DPanLevel(0.0f);
        channel.set3DSpread(180.0f);
        channel.setPan(0.0f);
    }
    else
    {
        channel.set3DPanLevel(blend);
        channel.set3DSpread(spread);
        channel.setPan(pan);
    }
    // The values withheld from the layer go to the spatializer here; SetVolume reads the blend
    // back from the same place.
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->spatialBlend = blend;
        m_SpatializerData->spread = spread;
        m_SpatializerData->stereoPan = pan;
    }
    const float mix = m_BypassReverbZones ? 0.0f : Clamp(ValueByDistance(m_ReverbZoneMixCustomCurve, distance), 0.0f, 1.1f);
    FMOD_REVERB_CHANNELPROPERTIES properties = {};
    // Read before writing, so only the room level changes and the channel's other reverb settings
    // stay.
    FMOD_CHECKED(channel.getReverbProperties(&properties));
    // The room level is in hundredths of a decibel. A mix of 0.5 gives 2000 * log10(0.5), about
    // -602; 1 gives 0; 1.1 gives +1000 on a linear scale. A mix of 0 takes the floor directly, as
    // its logarithm would be infinite.
    properties.Room = mix > 1.0f   ? static_cast<int>(std::lround((mix - 1.0f) * 10000.0f))
                      : mix > 0.0f ? static_cast<int>(std::lround(2000.0 * std::log10(static_cast<double>(mix))))
                                   : -10000;
    FMOD_CHECKED(channel.setReverbProperties(&properties));
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->reverbZoneMix = mix;
        const Palvo::GameObject* go = GetGameObjectPtr();
        const Transform* transform = go != nullptr ? static_cast<const Transform*>(go->FindTransform()) : nullptr;
        const Matrix4x4f source = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f().SetIdentity();
        AudioManager* manager = GetAudioManagerPtr();
        AudioListener* listener = manager != nullptr ? manager->GetActiveListener() : nullptr;
        std::memcpy(m_SpatializerData->sourceMatrix, &source, sizeof(m_SpatializerData->sourceMatrix));
        // The listener's matrix goes from world to local space, the source's from local to world.
        // Without a listener the source's own matrix fills the place, so the spatializer does not
        // read one left from an earlier listener.
        if (listener != nullptr)
            std::memcpy(m_SpatializerData->listenerMatrix, &listener->GetWorldToLocalMatrix(), sizeof(m_SpatializerData->listenerMatrix));
        else
            std::memcpy(m_SpatializerData->listenerMatrix, &source, sizeof(m_SpatializerData->listenerMatrix));
    }
}
