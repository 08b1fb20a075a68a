/*
 * Serves the shader records of the deferred paths, keeps hidden materials in step with them, and
 * warms up the preloaded variant collections. Class initialisation also builds the camera registry
 * and then the halo manager, which registers itself there, so that order is fixed and clean-up
 * reverses it. The manager itself is fetched from the context on each call; the reference accessor
 * dereferences that pointer, so it needs the global managers loaded.
 */
#include "Runtime/Camera/GraphicsSettings.h"

#include <string>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

PALVO_IMPLEMENT_CLASS(GraphicsSettings)
PALVO_IMPLEMENT_TRANSFERS(GraphicsSettings)

void BuiltinShaderSettings::CreateMaterial(PPtr<Material>& slot, int requiredPasses) const
{
    // m_Shader is typed to ShaderReference, so its instance ID is carried into a reference typed
    // to Shader, which can be read as a pointer.
    PPtr<Shader> reference;
    reference.SetInstanceID(m_Shader.GetInstanceID());
    Shader* shader = reference;
    if (shader == nullptr)
        return;
    const VozoreVar::RuntimeShader* runtime = shader->GetRuntimeShader();
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0 || runtime->GetActiveSubShader().GetPassCount() < requiredPasses)
    {
        const std::string message = "This custom render path shader needs to have at least " + std::to_string(requiredPasses) + " passes.";
        ErrorStringObject(message.c_str(), shader->GetInstanceID());
        return;
    }
    // An existing material is kept and only its shader swapped, so the slot goes on naming the
    // same object.
    Material* material = slot;
    if (material == nullptr)
        slot = Material::CreateMaterial(shader, kHideFlagsHideAndDontSave);
    else if (material->GetShader() != shader)
        material->SetShader(shader);
}

void GraphicsSettings::InitializeClass()
{
    CreateCameraRegistry();
    HaloManager::Create();
}

void GraphicsSettings::CleanupClass()
{
    // The halo manager goes first: it is registered with the registry.
    HaloManager::Destroy();
    DestroyCameraRegistry();
}

void GraphicsSettings::ResetFromContext()
{
    m_Deferred.m_Mode = 1;
    m_DeferredReflections.m_Mode = 1;
    m_LegacyDeferred.m_Mode = 1;
    m_ShaderSettings.useScreenSpaceShadows = false;
}

const BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int kind) const
{
    switch (kind)
    {
        case kDeferredReflections: return m_DeferredReflections;
        case kLegacyDeferredLighting: return m_LegacyDeferred;
        default: return m_Deferred;
    }
}

void GraphicsSettings::PreloadShaders()
{
    // Where Find gives null the entry is skipped, without stopping the rest.
    for (const PPtr<ShaderVariantCollectionReference>& reference : m_PreloadedShaders)
        if (ShaderVariantCollection* collection = ShaderVariantCollection::Find(reference.GetInstanceID()))
            collection->WarmUp();
}

GraphicsSettings& GetGraphicsSettings()
{
    return *GetGraphicsSettingsPtr();
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    return static_cast<GraphicsSettings*>(GetManagerPtrFromContext(kGraphicsSettings));
}
