#include "Runtime/Lighting/RenderSettings.h"

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Textures/BuiltinTextures.h"

PALVO_IMPLEMENT_CLASS(RenderSettings)
PALVO_IMPLEMENT_TRANSFERS(RenderSettings)

void RenderSettings::InitializeClass() { LightManager::Create(); }

void RenderSettings::PostInitializeClass()
{
    if (IsGfxDevice())
        InitializeBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
    CleanupBuiltinTextures();
    LightManager::Destroy();
}
