#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

PALVO_IMPLEMENT_CLASS(GraphicsSettings)
PALVO_IMPLEMENT_TRANSFERS(GraphicsSettings)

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
