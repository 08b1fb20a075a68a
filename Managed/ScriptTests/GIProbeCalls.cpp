// The realtime GI probe's internal calls: the runtime manager's synchronous flag, which nothing
// else sets, and what the manager holds.
#include <cstdio>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{

// Switches the runtime GI manager to synchronous updates and prints how many systems and atlases
// it holds, with the size of one atlas texture. The two calls keep no state of their own and meet
// only in the manager, which each of them looks up afresh and may find absent.
void GIProbe_SetSynchronous()
{
    if (EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager())
        manager->SetSynchronousUpdate(true);
}

void GIProbe_Report()
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    if (manager == nullptr)
    {
        EmitProbeLine("GIProbe: no realtime GI");
        return;
    }
    // Both stay 0, and the line ends in "(0x0)", when there are no lightmap settings, no atlas set
    // is found by hash, or no first texture resolves to a Texture2D.
    int width = 0, height = 0;
    if (LightmapSettings* settings = GetLightmapSettings())
        for (const EnlightenSystemAtlasInformation& atlas : settings->GetEnlightenSceneMapping().GetSystemAtlases())
            if (AtlasTextureSet* set = manager->GetAtlases().Find(atlas.atlasHash))
                if (auto* texture = dynamic_cast<Texture2D*>(Object::IDToPointer(set->textures[0])))
                {
                    width = texture->GetDataWidth();
                    height = texture->GetDataHeight();
                    // Ends the loop over the atlases, so the size printed is that of the first
                    // atlas whose texture resolves, while the counts cover the whole manager.
                    break;
                }
    EmitProbeLine("GIProbe systems " + std::to_string(manager->GetSystemCount()) + ", atlases " + std::to_string(manager->GetAtlasCount()) + " (" +
         std::to_string(width) + "x" + std::to_string(height) + ")");
}

void RegisterGIProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.GIProbe::SetSynchronous", ScriptTests_GIProbe_SetSynchronous, &GIProbe_SetSynchronous);
    ScriptingAddInternalCall("ScriptTests.GIProbe::Report", ScriptTests_GIProbe_Report, &GIProbe_Report);
}

EngineCallRegistrar s_GIProbeCalls(&RegisterGIProbeCalls);
}
