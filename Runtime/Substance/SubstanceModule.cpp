// The system is made at engine start and stopped at shutdown, and fills the hooks through which
// the texture and material code reach procedural materials.
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Textures/Texture.h"

namespace
{
SubstanceSystem* s_EngineSystem = nullptr;

Material* CloneProcedural(Material& source)
{
    // The cast is unchecked, so this hook must be handed a ProceduralMaterial and no other kind of
    // Material.
    return static_cast<ProceduralMaterial&>(source).Clone();
}

void CreateSubstanceModule(ModuleCallbacks&)
{
    s_EngineSystem = PALVO_NEW(SubstanceSystem, kMemSubstance);
    s_EngineSystem->SetProcessorUsage(0);
    // The system is published before its thread starts, because code run on that thread, such as
    // SubstanceLinkedPackage::Release, finds it through GetSubstanceSystem.
    SetSubstanceSystem(s_EngineSystem);
    s_EngineSystem->Start();
    Texture::SetProceduralReloadHook(&ProceduralMaterial::ReloadAll);
    Material::SetProceduralCloneHook(&CloneProcedural);
}

void DestroySubstanceModule(ModuleCallbacks&)
{
    Texture::SetProceduralReloadHook(nullptr);
    Material::SetProceduralCloneHook(nullptr);
    if (s_EngineSystem == nullptr)
        return;
    // Stop still runs queued commands. The global pointer stays set until it returns, so packages
    // dropped meanwhile can unregister and release their handles.
    s_EngineSystem->Stop();
    // Another system may have been set since startup; that one is left in place.
    if (GetSubstanceSystem() == s_EngineSystem)
        SetSubstanceSystem(nullptr);
    PALVO_DELETE(s_EngineSystem, kMemSubstance);
    s_EngineSystem = nullptr;
}

void RegisterSubstanceModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.startup.Register(&CreateSubstanceModule);
    callbacks.shutdown.Register(&DestroySubstanceModule);
}

StaticModuleRegistrar s_SubstanceModuleRegistrar(&RegisterSubstanceModule);
}  // namespace
