// The GI debug-view probe's internal calls: the synchronous solve, the view's selection and kind
// (which nothing in the engine sets), and the sun switched off on the third presented frame.
#include <cstdio>
#include <cstring>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/GfxDeviceGLES/ContextGLES.h"

namespace
{
// Points the GI debug view at the renderer named "GI Floor" and later switches off the light named
// "Light Anchor". The two steps share this flag: SelectFloor clears it and Tick sets it, so the
// light step runs at most once after each selection. Tick does not check whether the selection
// succeeded.
bool s_Disabled = false;


// Returns "" for a null object, for one that is not a component and for a component without a game
// object, so callers can hand the result straight to strcmp.
const char* ObjectName(Object* object)
{
    auto* component = dynamic_cast<Palvo::Component*>(object);
    Palvo::GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return go != nullptr ? go->GetName() : "";
}

void GIDebugProbe_SelectFloor()
{
    s_Disabled = false;
    // Without a manager only this step is skipped; the selection below is still tried.
    if (EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager())
        manager->SetSynchronousUpdate(true);
    GIDebugView* view = GetGIDebugView();
    LightmapSettings* settings = GetLightmapSettings();
    if (view == nullptr || settings == nullptr)
    {
        EmitProbeLine("GIDebugProbe: no debug view");
        return;
    }
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    // The system id indexes the system list and is checked on both sides first: with four systems,
    // 0 to 3 pass while -1 and 4 do not. A floor with an id out of range is passed over and the
    // search goes on.
    for (const EnlightenRendererInformation& r : mapping.GetRenderers())
        if (std::strcmp(ObjectName(r.renderer), "GI Floor") == 0 && r.systemId >= 0 &&
            static_cast<size_t>(r.systemId) < mapping.GetSystems().size())
        {
            view->Select(r.renderer.GetInstanceID(), mapping.GetSystems()[static_cast<size_t>(r.systemId)].inputSystemHash);
            view->SetTextureKind(kGIDebugInputLighting);
            // The 7 is fixed text, so another kind in the call above needs this line changed too.
            EmitProbeLine("GIDebugProbe selected GI Floor, kind 7");
            return;
        }
    EmitProbeLine("GIDebugProbe: no GI Floor");
}

void GIDebugProbe_Tick()
{
    // The frame: the frames presented so far (the player's display-link frames, from 1).
    if (s_Disabled || GetPresentedFrameCountGLES() < 3)
        return;
    // Set before the search, so a scene without the light is searched once and not again on every
    // update.
    s_Disabled = true;
    if (LightManager* lights = GetLightManager())
        for (Light& light : *lights)
            if (std::strcmp(ObjectName(&light), "Light Anchor") == 0)
            {
                light.SetEnabled(false);
                EmitProbeLine("GIDebugProbe disabled Light Anchor");
                // Leaves the loop at once, so the manager's list is not walked further after one
                // of its lights has changed state.
                return;
            }
}

void RegisterGIDebugProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.GIDebugProbe::SelectFloor", ScriptTests_GIDebugProbe_SelectFloor, &GIDebugProbe_SelectFloor);
    ScriptingAddInternalCall("ScriptTests.GIDebugProbe::Tick", ScriptTests_GIDebugProbe_Tick, &GIDebugProbe_Tick);
}

EngineCallRegistrar s_GIDebugProbeCalls(&RegisterGIDebugProbeCalls);
}  // namespace
