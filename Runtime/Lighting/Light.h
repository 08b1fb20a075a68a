/*
 * Declares the light component and the template that loads and saves it. The settings sit in a
 * shared record, while the bounce intensity and the halo and flare handles belong to the component
 * itself. Transfer makes the record private before reading into it, then passes the fields in a
 * fixed order in which some depend on earlier ones and on the stored version. Code that changes
 * the record through GetLightData has to call UnshareLightData before and OnLightChanged after.
 */
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Utilities/BitField.h"

#include "Runtime/Textures/Texture.h"

class Light;

// The render settings' halo strength; without render settings, the value set here (0.5 at start).
float GetLightHaloStrength();
void SetLightHaloStrength(float strength);

// A directional, spot or point light. Its settings live in a reference-counted record that
// render jobs may hold: every write makes the record private first.
class Light : public Behaviour, public LightListElement
{
    PALVO_DECLARE_CLASS(Light, Behaviour, 108)
    PALVO_DECLARE_TRANSFERS()

public:
    Light(int32_t memoryLabel, ObjectCreationMode mode);
    ~Light() override;

    static void InitializeClass();
    static void CleanupClass();

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The downcast holds only for elements that are the base part of a Light, which is what
    // GetListElement hands out.
    static Light& FromListElement(LightListElement& element) { return static_cast<Light&>(element); }
    LightListElement& GetListElement() { return *this; }
    // The list link doubles as the membership flag, so no separate state can drift from it.
    bool IsInLightManager() const { return prev != nullptr; }

    // Gives the light its own copy of a record someone else also holds.
    void UnshareLightData();
    // Does not unshare: a write through this reference is seen by everyone who holds the record
    // unless UnshareLightData ran first.
    SharedLightData& GetLightData() { return *m_Shared; }
    const SharedLightData& GetLightData() const { return *m_Shared; }
    // For render code: a record the caller keeps until it releases it.
    SharedLightData* AcquireLightData() const
    {
        // The extra count is what makes the next write copy the record instead of changing it
        // under the caller. Each call needs one matching Release.
        m_Shared->AddRefFullBarrier();
        return m_Shared;
    }

    void SetColor(const ColorRGBAf& color);
    void SetIntensity(float intensity);
    int32_t GetType() const { return m_Shared->m_Type; }
    float GetIntensity() const { return m_Shared->m_Intensity; }
    float GetRange() const { return m_Shared->m_Range; }
    float GetBounceIntensity() const { return m_BounceIntensity; }
    // No OnLightChanged here: the value is outside the record, and neither halo nor flare uses it.
    void SetBounceIntensity(float intensity) { m_BounceIntensity = intensity; }
    int32_t GetHaloHandle() const { return m_HaloHandle; }
    int32_t GetFlareHandle() const { return m_FlareHandle; }

    void OnLightChanged();
    void OnTransformChanged();
    void UpdateHalo();
    void UpdateFlare();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer, SharedLightData& d);

    // Holds one reference. Null after CleanupBeforeDestroy, so the getters must not be called from
    // then on.
    SharedLightData* m_Shared;
    float m_BounceIntensity = 1.0f;
    // 0 means no halo.
    int32_t m_HaloHandle = 0;
    // -1 means no flare, since 0 is a valid slot index in the flare manager.
    int32_t m_FlareHandle = -1;
};

template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    // Reading overwrites fields in place, so the record must be private before TransferFields
    // takes a reference to it.
    if (transfer.IsReading())
        UnshareLightData();
    TransferFields(transfer, *m_Shared);
}

template<class TransferFunction>
void Light::TransferFields(TransferFunction& transfer, SharedLightData& d)
{
    // The order of the calls is the order in the stream; moving one changes the format for streams
    // that are read by position.
    transfer.Transfer(d.m_Type, "m_Type", 0x800);
    transfer.Transfer(d.m_Color, "m_Color", 0x800 | 0x200000);
    transfer.Transfer(d.m_Intensity, "m_Intensity");
    transfer.Transfer(d.m_Range, "m_Range", 0x800);
    transfer.Transfer(d.m_SpotAngle, "m_SpotAngle", 0x800);
    // Version 2 and older have no cookie size, so it is derived from the spot angle, which must
    // already have been read: an angle of 30 gives 60.
    if (transfer.IsVersionSmallerOrEqual(2))
        d.m_CookieSize = d.m_SpotAngle * 2.0f;
    else
        transfer.Transfer(d.m_CookieSize, "m_CookieSize");
    transfer.Transfer(d.m_Shadows, "m_Shadows");
    // The record keeps a bare instance ID, while the stream wants a typed reference, so the value
    // passes through a temporary.
    PPtr<Texture> cookie;
    cookie.SetInstanceID(d.m_Cookie);
    transfer.Transfer(cookie, "m_Cookie");
    // Writes back only on a change, so saving leaves a shared record alone here. UnshareLightData
    // may replace m_Shared, which is why the code below goes through m_Shared and no longer
    // through d.
    if (cookie.GetInstanceID() != d.m_Cookie)
    {
        UnshareLightData();
        m_Shared->m_Cookie = cookie.GetInstanceID();
    }
    // The record's flag is not a bool, so it is transferred as one and stored back as 0 or 1 when
    // reading.
    bool drawHalo = m_Shared->m_DrawHalo != 0;
    transfer.Transfer(drawHalo, "m_DrawHalo", 0x800);
    bool lightmapped = m_Shared->m_ActuallyLightmapped != 0;
    transfer.Transfer(lightmapped, "m_ActuallyLightmapped", 0x800001);
    // The two bools end off a word boundary; aligning here puts m_Flare where the reader expects
    // it.
    transfer.Align();
    if (transfer.IsReading())
    {
        m_Shared->m_DrawHalo = drawHalo ? 1 : 0;
        m_Shared->m_ActuallyLightmapped = lightmapped ? 1 : 0;
    }
    PPtr<Flare> flare;
    flare.SetInstanceID(m_Shared->m_Flare);
    transfer.Transfer(flare, "m_Flare");
    if (flare.GetInstanceID() != m_Shared->m_Flare)
    {
        UnshareLightData();
        m_Shared->m_Flare = flare.GetInstanceID();
    }
    // Taken afresh, because the cookie or flare step may have swapped the record.
    SharedLightData& s = *m_Shared;
    transfer.Transfer(s.m_RenderMode, "m_RenderMode");
    BitField mask;
    mask.m_Bits = s.m_CullingMask;
    transfer.Transfer(mask, "m_CullingMask");
    s.m_CullingMask = mask.m_Bits;
    transfer.Transfer(s.m_Lightmapping, "m_Lightmapping");
    transfer.Transfer(m_BounceIntensity, "m_BounceIntensity");
    if (transfer.IsVersionSmallerOrEqual(5))
    {
        // Version 5 and older stored half of today's intensity: 0.5 becomes 1. The doubling comes
        // before the gamma conversion, which is not linear, so swapping the two would give a
        // different result.
        s.m_Intensity *= 2.0f;
        if (GetActiveColorSpace() == 1)
            s.m_Intensity = LinearToGammaSpace(s.m_Intensity);
    }
}
