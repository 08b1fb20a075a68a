#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/ClassTable.h"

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
    // Variant collections are warmed up by the shader module; while it is absent no reference
    // can resolve to one, so there is nothing to do.
}

GraphicsSettings& GetGraphicsSettings()
{
    return *GetGraphicsSettingsPtr();
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    return static_cast<GraphicsSettings*>(GetManagerPtrFromContext(kGraphicsSettings));
}
