/*
 * Feeds the position, velocity and orientation of a game object to the sound system's listener and
 * puts that object's filters on the mix. Registering joins the manager's listener list, attaches
 * the filters and sends a first placement. After that the manager calls both update methods, and a
 * mode decided once picks the one that sends. Each send also stores the position, from which the
 * next one derives the velocity.
 */
#include "Runtime/Audio/AudioListener.h"

#include <cmath>
#include <vector>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

PALVO_IMPLEMENT_CLASS(AudioListener)
PALVO_IMPLEMENT_TRANSFERS(AudioListener)

namespace
{
// A component added later may be a filter, so the whole chain is applied again; units already in
// it are simply removed and put back.
void OnListenerAddedComponent(void* receiver, int, MessageData&)
{
    static_cast<AudioListener*>(static_cast<Palvo::Component*>(receiver))->ApplyListenerFilters();
}

const char* const kFilterTakenBySource =
    "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are instantiated separately, the "
    "custom script DSP filter components may only be used by either the AudioSource or AudioListener at a time. In this case it was attached "
    "to the AudioListener first, so it remains connected to this.";

const Transform* TransformOf(const Palvo::Component& component)
{
    const Palvo::GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? static_cast<const Transform*>(go->FindTransform()) : nullptr;
}

// A direction no longer than 0.00001 points nowhere.
Vector3f NormalizedDirection(const Vector3f& v)
{
    // Very short or non-finite vectors give a zero vector, which avoids dividing by nearly
    // nothing, for instance under a transform scaled to zero.
    const float length = Magnitude(v);
    return length > 0.00001f && std::isfinite(length) ? v / length : Vector3f();
}
}

AudioListener::AudioListener(int32_t memoryLabel, ObjectCreationMode mode) : AudioBehaviour(memoryLabel, mode) { m_WorldToLocal.SetIdentity(); }

AudioListener::~AudioListener() { m_ListenerNode.RemoveFromList(); }

void AudioListener::InitializeClass()
{
    RegisterClassMessage(kClassID, kOnDidAddComponent, &OnListenerAddedComponent, kOnDidAddComponent.parameterType);
}

Vector3f AudioListener::GetPosition() const
{
    const Transform* transform = TransformOf(*this);
    return transform != nullptr ? AudioPlacement::FiniteOrZero(transform->GetWorldPosition()) : Vector3f();
}

void AudioListener::RegisterWithManager()
{
    // Taken before UpdateAttributes, so the first velocity is measured from the current place and
    // comes out as zero, not as a jump from an old position.
    m_LastPosition = GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddListener(this);
    ApplyListenerFilters();
    UpdateAttributes();
}

void AudioListener::UnregisterFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(this);
}

void AudioListener::DecideVelocityUpdateMode()
{
    // 0 means undecided, 1 sends in FixedUpdate for objects under a rigidbody, 2 sends in Update.
    // The choice is made once and then kept, so a rigidbody added later does not change it.
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = AudioPlacement::HierarchyHasComponent(GetGameObjectPtr(), AudioPlacement::kRigidbodyClassID) ? 1 : 2;
}

void AudioListener::Update()
{
    DecideVelocityUpdateMode();
    if (m_VelocityUpdateMode == 2)
        UpdateAttributes();
}

void AudioListener::FixedUpdate()
{
    DecideVelocityUpdateMode();
    if (m_VelocityUpdateMode == 1)
        UpdateAttributes();
}

void AudioListener::UpdateAttributes()
{
    const Transform* transform = TransformOf(*this);
    // Without a transform nothing is sent, and the manager keeps the last placement.
    if (transform == nullptr)
        return;
    const Vector3f position = AudioPlacement::FiniteOrZero(transform->GetWorldPosition());
    m_WorldToLocal = transform->ComputeWorldToLocalMatrix();
    const TimeManager* time = GetTimeManagerPtr();
    // Distance moved times the inverse frame time: 0.5 units at an inverse of 50 gives 25 units
    // per second. Without a time manager the velocity is zero.
    const Vector3f velocity = AudioPlacement::FiniteOrZero((position - m_LastPosition) * (time != nullptr ? time->GetActiveTime().m_InvDeltaTime : 0.0f));
    const Matrix4x4f toWorld = transform->GetLocalToWorldMatrix();
    // Axes pass through the full matrix, scale included, so they have to be brought back to unit
    // length.
    const Vector3f up = NormalizedDirection(toWorld.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f)));
    const Vector3f forward = NormalizedDirection(toWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f)));
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetListenerAttributes(position, velocity, forward, up);
    m_LastPosition = position;
}

void AudioListener::ApplyListenerFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Called before the sound system is up, this does nothing; ResetSoundSystem calls it again
    // once the groups exist.
    if (manager == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr)
        return;
    std::vector<FMOD::DSP*> filters;
    AudioPlacement::CollectFilterDSPs(GetGameObjectPtr(), true, filters);
    // Each goes in at index 0: the last component ends up first in the chain.
    for (FMOD::DSP* dsp : filters)
    {
        if (AudioCustomFilter* filter = AudioCustomFilter::OfDSP(dsp))
        {
            // A script filter serves one owner: the source that has it keeps it.
            if (filter->GetPlayingSource() != nullptr)
            {
                WarningStringObject(kFilterTakenBySource, GetInstanceID());
                continue;
            }
            filter->SetListener(this);
        }
        // Taken out of whatever chain holds it first, because this method runs again for units
        // that are already attached.
        FMOD_CHECKED(dsp->remove());
        FMOD_CHECKED(GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0));
    }
}

// The built-in filters' units on its game object go with the sound system; no built-in filter
// component class exists yet, so there is none. Script filters' units go with their filters when
// the manager shuts the sound system down.
void AudioListener::ReleaseFilterDSPs() {}
