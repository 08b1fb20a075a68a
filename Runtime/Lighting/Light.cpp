/*
 * Keeps a light's settings record, its place in the light manager and its halo and flare in step
 * with one another. A setter first makes the record private with UnshareLightData, then writes it,
 * then calls OnLightChanged, which recomputes the derived values and hands halo and flare to their
 * managers. Joining the light manager reads the transform before halo and flare are placed;
 * leaving it gives up the list link and both handles. A halo handle of 0 and a flare handle of -1
 * mean that none is held.
 */
#include "Runtime/Lighting/Light.h"

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Lighting/LensFlare.h"
#include "Runtime/Lighting/LightPropertyBinding.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Transform/Transform.h"

PALVO_IMPLEMENT_CLASS(Light)
PALVO_IMPLEMENT_TRANSFERS(Light)

namespace
{
float s_HaloStrength = 0.5f;

void OnTransformChangedMessage(void* receiver, int, MessageData&)
{
    // The receiver arrives as a void pointer to the Component base, so it goes back to Component
    // first and from there down to Light.
    static_cast<Light*>(static_cast<Palvo::Component*>(receiver))->OnTransformChanged();
}

Transform* FindLightTransform(const Light& light)
{
    // A light without a game object yields null, and callers then keep the transform values
    // already in the record.
    Palvo::GameObject* go = light.GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
}

bool IsActiveAndEnabled(const Light& light)
{
    Palvo::GameObject* go = light.GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy() && light.GetEnabled();
}
}

float GetLightHaloStrength()
{
    // Render settings win, so the value from SetLightHaloStrength has no effect while they exist.
    if (RenderSettings* settings = GetRenderSettings())
        return settings->m_HaloStrength;
    return s_HaloStrength;
}
void SetLightHaloStrength(float strength) { s_HaloStrength = strength; }

Light::Light(int32_t memoryLabel, ObjectCreationMode mode) : Behaviour(memoryLabel, mode)
{
    // The other methods dereference the record without a check, so it exists from construction
    // until CleanupBeforeDestroy.
    m_Shared = PALVO_NEW(SharedLightData, kMemDefault, kMemDefault);
}

Light::~Light()
{
    // A light freed without leaving the list (a low-level destroy) must not stay linked.
    if (GetLightManager() != nullptr && prev != nullptr)
        GetLightManager()->RemoveLight(*this);
    // Null when CleanupBeforeDestroy has already run; the test prevents a second release of the
    // same reference.
    if (m_Shared != nullptr)
        m_Shared->Release();
}

void Light::InitializeClass()
{
    RegisterClassMessage(kClassID, kOnTransformChanged, &OnTransformChangedMessage, kMessageDataInt);
    // Data saved under m_IndirectIntensity still loads into the field that Transfer now calls
    // m_BounceIntensity.
    RegisterRenamedField("Light", "m_IndirectIntensity", "m_BounceIntensity");
    CreateLightPropertyBinding();
}

void Light::CleanupClass() { DestroyLightPropertyBinding(); }

void Light::CleanupBeforeDestroy()
{
    if (m_Shared != nullptr)
    {
        m_Shared->Release();
        m_Shared = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

void Light::UnshareLightData()
{
    // A count of 1 means this light is the sole holder, so writing in place disturbs no one.
    if (m_Shared->GetRefCount() == 1)
        return;
    // The copy is made before the release, because the release may free the record being copied.
    // Other holders keep the old values.
    SharedLightData* copy = PALVO_NEW(SharedLightData, kMemDefault, kMemDefault, *m_Shared);
    m_Shared->Release();
    m_Shared = copy;
}

void Light::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    UnshareLightData();
    // A copied or loaded record may carry another light's ID, so the owner is written once the
    // record is private.
    m_Shared->m_OwnerInstanceID = GetInstanceID();
    // Stored values reach culling and the render record only repaired (a NaN range, a type past
    // 3, a cookie of the wrong kind).
    if (mode == kDidLoadFromDisk)
        m_Shared->CheckConsistency();
    if ((mode & 1) == 0 && IsActiveAndEnabled(*this))
    {
        if (Transform* t = FindLightTransform(*this))
            m_Shared->UpdateTransform(*t);
    }
    // Runs last, so the derived values, halo and flare come from the repaired fields and the new
    // transform.
    OnLightChanged();
}

void Light::CheckConsistency()
{
    UnshareLightData();
    m_Shared->CheckConsistency();
}

void Light::ResetToDefaults()
{
    UnshareLightData();
    m_Shared->ResetToDefaults();
    // The bounce intensity lives in the light and not in the record, so the record's own reset
    // does not reach it.
    m_BounceIntensity = 1.0f;
}

void Light::RegisterWithManager()
{
    // The transform is read before halo and flare are updated, since both take their position from
    // m_LocalToWorld. Moves made while the light was out of the manager were ignored by
    // OnTransformChanged and are caught up here.
    UnshareLightData();
    if (Transform* t = FindLightTransform(*this))
        m_Shared->UpdateTransform(*t);
    if (LightManager* manager = GetLightManager())
        manager->AddLight(*this);
    UpdateHalo();
    UpdateFlare();
}

void Light::UnregisterFromManager()
{
    // A null prev means the light is not linked, so calling this on a light that never joined, or
    // calling it twice, does nothing to the list.
    if (prev != nullptr)
    {
        if (LightManager* manager = GetLightManager())
            manager->RemoveLight(*this);
    }
    if (m_HaloHandle != 0)
    {
        if (HaloManager* halos = GetHaloManager())
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        // Uses the pointer getter because GetFlareManager would create a manager just to delete
        // from it.
        if (FlareManager* flares = GetFlareManagerPtr())
            flares->DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::SetColor(const ColorRGBAf& color)
{
    UnshareLightData();
    m_Shared->m_Color = color;
    OnLightChanged();
}

void Light::SetIntensity(float intensity)
{
    // Clamped to 0..8: -1 is stored as 0 and 12 as 8.
    if (intensity < 0.0f)
        intensity = 0.0f;
    else if (intensity > 8.0f)
        intensity = 8.0f;
    UnshareLightData();
    m_Shared->m_Intensity = intensity;
    OnLightChanged();
}

void Light::OnLightChanged()
{
    // Precalc writes to the record, so it has to be private here as well. After a setter this
    // costs one count check.
    UnshareLightData();
    m_Shared->Precalc();
    UpdateHalo();
    UpdateFlare();
}

void Light::OnTransformChanged()
{
    if (!IsAddedToManager())
        return;
    UnshareLightData();
    if (Transform* t = FindLightTransform(*this))
        m_Shared->UpdateTransform(*t);
    OnLightChanged();
}

void Light::UpdateHalo()
{
    // Holds a halo exactly while the record asks for one and the light is active; otherwise the
    // handle is given back, so switching a light off removes its halo.
    if (m_Shared->m_DrawHalo != 0 && IsActiveAndEnabled(*this))
    {
        HaloManager* halos = GetHaloManager();
        if (halos == nullptr)
            return;
        if (m_HaloHandle == 0)
        {
            m_HaloHandle = halos->AddHalo();
            // The manager gave no halo. The handle stays 0, and the next update tries again.
            if (m_HaloHandle == 0)
                return;
        }
        const float h = GetLightHaloStrength();
        // The strength h acts twice: converted to gamma it scales the colour along with the
        // intensity, and unconverted it scales the size. With h = 0.5 and a range of 10 the halo's
        // size is 5.
        const float scale = m_Shared->m_Intensity * LinearToGammaSpace(h);
        const ColorRGBAf& c = m_Shared->m_Color;
        const ColorRGBA32 color = ColorRGBAfToColorRGBA32(ColorRGBAf(c.r * scale, c.g * scale, c.b * scale, c.a * scale));
        const uint32_t layerMask = 1u << GetGameObject().GetLayer();
        halos->UpdateHalo(m_HaloHandle, m_Shared->m_LocalToWorld.GetPosition(), color, layerMask, this, h * m_Shared->m_Range);
    }
    else if (m_HaloHandle != 0)
    {
        if (HaloManager* halos = GetHaloManager())
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

void Light::UpdateFlare()
{
    const Flare* flare = ResolveFlare(m_Shared->m_Flare);
    if (flare != nullptr && IsActiveAndEnabled(*this))
    {
        const bool directional = m_Shared->m_Type == kLightDirectional;
        // A directional light has no meaningful position, so its forward axis goes into the
        // position slot, and the directional flag tells the manager how to read it.
        const Vector3f position = directional ? m_Shared->m_LocalToWorld.GetAxisZ() : m_Shared->m_LocalToWorld.GetPosition();
        FlareManager& flares = GetFlareManager();
        // The slot is kept between updates, so a change of colour or position does not restart the
        // flare's fades.
        if (m_FlareHandle == -1)
            m_FlareHandle = flares.AddFlare();
        const ColorRGBAf& c = m_Shared->m_Color;
        const float i = m_Shared->m_Intensity;
        // Without render settings the flare gets a strength of 1 and a fade speed of 3 per second.
        const RenderSettings* settings = GetRenderSettings();
        // Layers 1 and 2 never hide a flare.
        flares.UpdateFlare(m_FlareHandle, flare, position, directional, ColorRGBAf(c.r * i, c.g * i, c.b * i, c.a * i),
                           settings != nullptr ? settings->m_FlareStrength : 1.0f, settings != nullptr ? settings->m_FlareFadeSpeed : 3.0f,
                           1u << GetGameObject().GetLayer(), 6u);
    }
    else if (m_FlareHandle != -1)
    {
        if (FlareManager* flares = GetFlareManagerPtr())
            flares->DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}
