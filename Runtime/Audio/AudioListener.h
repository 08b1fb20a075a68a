#pragma once

#include <cstdint>

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundList.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

// Places the sound system's one listener: every update it sends its game object's position,
// velocity and orientation; the filters on its game object process the whole mix. The listener
// enabled last is the one sources measure their distance to.
class AudioListener : public AudioBehaviour
{
    PALVO_DECLARE_CLASS(AudioListener, AudioBehaviour, 81)
    PALVO_DECLARE_TRANSFERS()

public:
    AudioListener(int32_t memoryLabel, ObjectCreationMode mode);
    ~AudioListener() override;
    static void InitializeClass();
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    void Update() override;
    void FixedUpdate() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    void ApplyListenerFilters();
    void UpdateAttributes();
    // The built-in filters' units on its game object go with the sound system.
    void ReleaseFilterDSPs();

    Vector3f GetPosition() const;
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }

    SoundListNode<AudioListener> m_ListenerNode{this};

private:
    void DecideVelocityUpdateMode();

    Vector3f m_LastPosition;
    int32_t m_VelocityUpdateMode = 0;
    Matrix4x4f m_WorldToLocal;
};
