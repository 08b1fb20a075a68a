/*
 * Drives one FMOD 3D reverb per zone and holds the table of preset properties a zone can pick
 * from. The constructor only registers the zone with the audio manager; the FMOD object is made
 * later by Initialise, which RecreateSoundObjects calls, and dropped by Release, which
 * ReleaseSoundObjects calls. These methods share m_FMODReverb: null means there is no reverb, and
 * Update then does nothing. Update carries position, distances and properties to FMOD, so a
 * changed member has no effect until the next Update.
 */
#include "Runtime/Audio/ReverbZone.h"

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The published environment reverb values, levels in mB (2000 log10 of the gains), OFF first.
const FMOD_REVERB_PROPERTIES kPresets[kReverbPresetCount] = {
    {0, -1, 1.00f, -10000, -10000, 0, 1.00f, 1.00f, 1.00f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.000f, 5000.0f, 250.0f, 0.00f, 0.00f, 0x1f},  // OFF
    {0, 0, 1.00f, -1000, -100, 0, 1.49f, 0.83f, 1.00f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.00f, 100.00f, 0x3f},  // GENERIC
    {0, 1, 1.00f, -1000, -6000, 0, 0.17f, 0.10f, 1.00f, -1204, 0.001f, 207, 0.002f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.00f, 17.15f, 0x3f},  // PADDEDCELL
    {0, 2, 1.00f, -1000, -454, 0, 0.40f, 0.83f, 1.00f, -1646, 0.002f, 53, 0.003f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.00f, 42.87f, 0x3f},  // ROOM
    {0, 3, 1.00f, -1000, -1200, 0, 1.49f, 0.54f, 1.00f, -370, 0.007f, 1030, 0.011f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.00f, 17.15f, 0x3f},  // BATHROOM
    {0, 4, 1.00f, -1000, -6000, 0, 0.50f, 0.10f, 1.00f, -1376, 0.003f, -1104, 0.004f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.00f, 97.66f, 0x3f},  // LIVINGROOM
    {0, 5, 1.00f, -1000, -300, 0, 2.31f, 0.64f, 1.00f, -711, 0.012f, 83, 0.017f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.00f, 100.00f, 0x3f},  // STONEROOM
    {0, 6, 1.00f, -1000, -476, 0, 4.32f, 0.59f, 1.00f, -789, 0.020f, -289, 0.030f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.00f, 100.00f, 0x3f},  // AUDITORIUM
    {0, 7, 1.00f, -1000, -500, 0, 3.92f, 0.70f, 1.00f, -1230, 0.020f, -2, 0.029f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.00f, 100.00f, 0x3f},  // CONCERTHALL
    {0, 8, 1.00f, -1000, 0, 0, 2.91f, 1.30f, 1.00f, -602, 0.015f, -302, 0.022f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.00f, 100.00f, 0x1f},  // CAVE
    {0, 9, 1.00f, -1000, -698, 0, 7.24f, 0.33f, 1.00f, -1166, 0.020f, 16, 0.030f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.00f, 100.00f, 0x3f},  // ARENA
    {0, 10, 1.00f, -1000, -1000, 0, 10.05f, 0.23f, 1.00f, -602, 0.020f, 198, 0.030f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.00f, 100.00f, 0x3f},  // HANGAR
    {0, 11, 1.00f, -1000, -4000, 0, 0.30f, 0.10f, 1.00f, -1831, 0.002f, -1630, 0.030f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.00f, 42.87f, 0x3f},  // CARPETEDHALLWAY
    {0, 12, 1.00f, -1000, -300, 0, 1.49f, 0.59f, 1.00f, -1219, 0.007f, 441, 0.011f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.00f, 36.45f, 0x3f},  // HALLWAY
    {0, 13, 1.00f, -1000, -237, 0, 2.70f, 0.79f, 1.00f, -1214, 0.013f, 395, 0.020f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.00f, 100.00f, 0x3f},  // STONECORRIDOR
    {0, 14, 0.30f, -1000, -270, 0, 1.49f, 0.86f, 1.00f, -1204, 0.007f, -4, 0.011f, 0.25f, 0.000f, 5000.0f, 250.0f, 30.00f, 100.00f, 0x3f},  // ALLEY
    {0, 15, 0.30f, -1000, -3300, 0, 1.49f, 0.54f, 1.00f, -2560, 0.162f, -229, 0.088f, 0.25f, 0.000f, 5000.0f, 250.0f, 30.00f, 100.00f, 0x3f},  // FOREST
    {0, 16, 0.50f, -1000, -800, 0, 1.49f, 0.67f, 1.00f, -2273, 0.007f, -1691, 0.011f, 0.25f, 0.000f, 5000.0f, 250.0f, 50.00f, 100.00f, 0x3f},  // CITY
    {0, 17, 0.27f, -1000, -2501, 0, 1.49f, 0.21f, 1.00f, -2781, 0.300f, -1434, 0.100f, 0.25f, 0.000f, 5000.0f, 250.0f, 27.00f, 100.00f, 0x1f},  // MOUNTAINS
    {0, 18, 1.00f, -1000, -1000, 0, 1.49f, 0.83f, 1.00f, -10000, 0.061f, 500, 0.025f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.00f, 100.00f, 0x3f},  // QUARRY
    {0, 19, 0.21f, -1000, -2000, 0, 1.49f, 0.50f, 1.00f, -2466, 0.179f, -1926, 0.100f, 0.25f, 0.000f, 5000.0f, 250.0f, 21.00f, 100.00f, 0x3f},  // PLAIN
    {0, 20, 1.00f, -1000, 0, 0, 1.65f, 1.50f, 1.00f, -1363, 0.008f, -1153, 0.012f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.00f, 100.00f, 0x1f},  // PARKINGLOT
    {0, 21, 0.80f, -1000, -1000, 0, 2.81f, 0.14f, 1.00f, 429, 0.014f, 1023, 0.021f, 0.25f, 0.000f, 5000.0f, 250.0f, 80.00f, 30.71f, 0x3f},  // SEWERPIPE
    {0, 22, 1.00f, -1000, -4000, 0, 1.49f, 0.10f, 1.00f, -449, 0.007f, 1700, 0.011f, 1.18f, 0.348f, 5000.0f, 250.0f, 100.00f, 36.45f, 0x3f},  // UNDERWATER
    {0, 23, 0.50f, -1000, 0, 0, 8.39f, 1.39f, 1.00f, -115, 0.002f, 985, 0.030f, 0.25f, 1.000f, 5000.0f, 250.0f, 50.00f, 42.87f, 0x1f},  // DRUGGED
    {0, 24, 0.60f, -1000, -400, 0, 17.23f, 0.56f, 1.00f, -1713, 0.020f, -613, 0.030f, 0.81f, 0.310f, 5000.0f, 250.0f, 60.00f, 36.45f, 0x1f},  // DIZZY
    {0, 25, 0.50f, -1000, -151, 0, 7.56f, 0.91f, 1.00f, -626, 0.020f, 774, 0.030f, 4.00f, 1.000f, 5000.0f, 250.0f, 50.00f, 6.25f, 0x1f},  // PSYCHOTIC
};
}

// Clamps, unlike GetProperties: -1 gives OFF and 27 gives PSYCHOTIC here, while a zone holding
// either number uses its own values. An index is one above the environment number in its row, so
// GENERIC is index 1 with environment 0. The reference points into the constant table and stays
// valid.
const FMOD_REVERB_PROPERTIES& GetReverbPreset(int index) { return kPresets[std::clamp(index, 0, kReverbPresetCount - 1)]; }

ReverbZone::ReverbZone()
{
    // Without a manager the zone is simply not registered.
    if (AudioManager* manager = GetAudioManagerPtr())
    {
        // Registering creates no FMOD object; GetReverb returns null until Initialise has
        // succeeded.
        manager->AddSoundSystemClient(this);
        manager->AddReverbZone(this);
    }
}

ReverbZone::~ReverbZone()
{
    // Runs outside the manager check, so the reverb is released even when there is no manager left
    // to unregister from.
    Release();
    if (AudioManager* manager = GetAudioManagerPtr())
    {
        // Undoes the constructor's two registrations, so that the manager is not left with
        // pointers to a destroyed zone.
        manager->RemoveSoundSystemClient(this);
        manager->RemoveReverbZone(this);
    }
}

void ReverbZone::Release()
{
    // Makes a repeated call harmless, such as ReleaseSoundObjects followed by the destructor.
    if (m_FMODReverb == nullptr)
        return;
    FMOD_CHECKED(m_FMODReverb->release());
    // Null lets a later Initialise create a new reverb and keeps Update away from the released
    // one.
    m_FMODReverb = nullptr;
}

void ReverbZone::Initialise()
{
    if (AudioIsDisabled())
        return;
    AudioManager& manager = GetAudioManager();
    // An existing reverb is kept: calling Initialise again reactivates it and sends the current
    // values, without creating a second one.
    if (m_FMODReverb == nullptr)
    {
        const FMOD_RESULT result = manager.GetFMODSystem()->createReverb(&m_FMODReverb);
        if (result != FMOD_OK)
        {
            ErrorString(FMOD_ErrorString(result));
            // Keeps the rule that null means no reverb, whatever the failed call left in the
            // pointer. A later Initialise can then try again.
            m_FMODReverb = nullptr;
            return;
        }
    }
    FMOD_CHECKED(m_FMODReverb->setActive(true));
    manager.RerouteReverbUnits();
    // A new reverb does not have the zone's position and properties yet. They are set before the
    // system update below, so that FMOD can take them up in that update.
    Update();
    manager.GetFMODSystem()->update();
}

FMOD_REVERB_PROPERTIES ReverbZone::GetProperties() const
{
    // 0 to 26 select a table row and the zone's own values are ignored; -1 or 27, for example,
    // falls through to those values.
    if (m_ReverbPreset >= 0 && m_ReverbPreset < kReverbPresetCount)
        return kPresets[m_ReverbPreset];
    // The zone's own values over OFF; the rest keeps OFF's.
    FMOD_REVERB_PROPERTIES p = kPresets[0];
    // The default -1000 mB is a gain of 10^(-1000/2000), about 0.32, against 0.00001 for OFF's
    // -10000. With all members at their defaults the result equals GENERIC except for the
    // environment (-1, not 0) and the flags (0x1f, not 0x3f).
    p.Room = m_Room;
    p.RoomHF = m_RoomHF;
    p.RoomLF = m_RoomLF;
    p.DecayTime = m_DecayTime;
    p.DecayHFRatio = m_DecayHFRatio;
    p.Reflections = m_Reflections;
    p.ReflectionsDelay = m_ReflectionsDelay;
    p.Reverb = m_Reverb;
    p.ReverbDelay = m_ReverbDelay;
    p.HFReference = m_HFReference;
    p.LFReference = m_LFReference;
    p.Diffusion = m_Diffusion;
    p.Density = m_Density;
    return p;
}

void ReverbZone::Update()
{
    if (m_FMODReverb == nullptr)
        return;
    const Vector3f position = m_Transform != nullptr ? m_Transform->GetWorldPosition() : Vector3f();
    const FMOD_VECTOR at = {position.x, position.y, position.z};
    // The reverb is at full strength within the minimum distance and fades out towards the
    // maximum: with the defaults 10 and 15, a listener 12 away hears it in part.
    m_FMODReverb->set3DAttributes(&at, m_MinDistance, m_MaxDistance);
    const FMOD_REVERB_PROPERTIES properties = GetProperties();
    m_FMODReverb->setProperties(&properties);
}
