#pragma once

// A reverb zone's binding to the sound layer: a 3D reverb around its game object, from one of the
// 27 environment presets or from the zone's own values. The zone component itself (its class,
// stored form and editing) does not exist yet; the binding works over this record.
#include "Platform/Audio/PlatformAudio.h"
#include "Runtime/Audio/AudioManager.h"

class Transform;

// The environment presets in order: OFF (environment -1), then GENERIC (0) to PSYCHOTIC (25).
constexpr int kReverbPresetCount = 27;
const FMOD_REVERB_PROPERTIES& GetReverbPreset(int index);

class ReverbZone : public AudioSoundSystemClient
{
public:
    ReverbZone();
    ~ReverbZone() override;
    ReverbZone(const ReverbZone&) = delete;
    ReverbZone& operator=(const ReverbZone&) = delete;

    void Release();
    void Initialise();
    void Update();
    // The properties the reverb gets: the preset, or past the presets the zone's own values over
    // OFF.
    FMOD_REVERB_PROPERTIES GetProperties() const;
    FMOD::Reverb* GetReverb() const { return m_FMODReverb; }

    void ReleaseSoundObjects() override { Release(); }
    void RecreateSoundObjects() override { Initialise(); }

    // Where it is (null: the origin).
    const Transform* m_Transform = nullptr;
    float m_MinDistance = 10.0f;
    float m_MaxDistance = 15.0f;
    int32_t m_ReverbPreset = 1;
    int32_t m_Room = -1000;
    int32_t m_RoomHF = -100;
    int32_t m_RoomLF = 0;
    float m_DecayTime = 1.49f;
    float m_DecayHFRatio = 0.83f;
    int32_t m_Reflections = -2602;
    float m_ReflectionsDelay = 0.007f;
    int32_t m_Reverb = 200;
    float m_ReverbDelay = 0.011f;
    float m_HFReference = 5000.0f;
    float m_LFReference = 250.0f;
    float m_RoomRolloffFactor = 0.0f;
    float m_Diffusion = 100.0f;
    float m_Density = 100.0f;

private:
    FMOD::Reverb* m_FMODReverb = nullptr;
};
