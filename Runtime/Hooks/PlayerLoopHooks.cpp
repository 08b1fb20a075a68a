/*
 * Holds the process-wide hooks, timings and module pointers that connect optional modules and the
 * application layer to the engine, and runs the modules' start-up and shutdown lists. Registration
 * functions run first, then the init callbacks, the one-time list and finally the startup or
 * shutdown list. A flag in the shared ModuleCallbacks record keeps the steps before that last list
 * from repeating. The registration table must therefore be set before the first run.
 */
#include "Runtime/Hooks/PlayerLoopHooks.h"

#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Hooks/ApplicationHooks.h"

namespace
{
PlayerLoopHooks s_Hooks;
PlayerLoopTimings s_Timings;
ApplicationHooks s_ApplicationHooks;

IAnimationStateNetworkProvider* s_AnimationStateNetworkProvider;
IAnimation* s_Animation;
IEnlighten* s_Enlighten;
IIMGUI* s_IMGUI;
IPhysics2D* s_Physics2D;
IPhysics* s_Physics;
ITextRendering* s_TextRendering;
IRaycast* s_Raycast;
IAudio* s_Audio;
IImageEffects* s_ImageEffects;

const StaticModuleRegistration* s_ModuleRegistrations;
int s_ModuleRegistrationCount;
// Zero-initialised before any file initialiser runs, so registrars may add in any order.
constexpr int kMaxAddedModuleRegistrations = 16;
StaticModuleRegistration s_AddedModuleRegistrations[kMaxAddedModuleRegistrations];
int s_AddedModuleRegistrationCount;

StaticObject<ModuleCallbacks> s_ModuleCallbacks("ModuleCallbacks", "", kMemDefault, 16, kStaticObjectCreateOnDemand);

void RunOneTimeModuleInitialization(ModuleCallbacks& callbacks)
{
    if (callbacks.done)
        return;
    for (int i = 0; i < s_ModuleRegistrationCount; ++i)
        s_ModuleRegistrations[i]();
    for (int i = 0; i < s_AddedModuleRegistrationCount; ++i)
        s_AddedModuleRegistrations[i]();
    RunInitCallbacks();
    // The count is read again on each pass, so an entry appended by a running callback is still
    // reached.
    for (uint32_t i = 0; i < callbacks.oneTimeInitialize.count; ++i)
        callbacks.oneTimeInitialize.functions[i](callbacks);
    callbacks.done = 1;
}

void RunList(ModuleCallbacks& callbacks, CallbackArray<ModuleCallback>& list)
{
    for (uint32_t i = 0; i < list.count; ++i)
        list.functions[i](callbacks);
}
}

PlayerLoopHooks& GetPlayerLoopHooks()
{
    return s_Hooks;
}

PlayerLoopTimings& GetPlayerLoopTimings()
{
    return s_Timings;
}

ApplicationHooks& GetApplicationHooks()
{
    return s_ApplicationHooks;
}

// Each pair shares one plain pointer: the setter replaces it without deleting the previous module,
// and the getter answers null until a module is set.
#define PALVO_MODULE_INTERFACE(Type, getter, setter, storage) \
    Type* getter() { return storage; }                        \
    void setter(Type* module) { storage = module; }

PALVO_MODULE_INTERFACE(IAnimationStateNetworkProvider, GetIAnimationStateNetworkProvider, SetIAnimationStateNetworkProvider, s_AnimationStateNetworkProvider)
PALVO_MODULE_INTERFACE(IAnimation, GetIAnimation, SetIAnimation, s_Animation)
PALVO_MODULE_INTERFACE(IEnlighten, GetIEnlighten, SetIEnlighten, s_Enlighten)
PALVO_MODULE_INTERFACE(IIMGUI, GetIIMGUI, SetIIMGUI, s_IMGUI)
PALVO_MODULE_INTERFACE(IPhysics2D, GetIPhysics2D, SetIPhysics2D, s_Physics2D)
PALVO_MODULE_INTERFACE(IPhysics, GetIPhysics, SetIPhysics, s_Physics)
PALVO_MODULE_INTERFACE(ITextRendering, GetITextRendering, SetITextRendering, s_TextRendering)
PALVO_MODULE_INTERFACE(IRaycast, GetIRaycast, SetIRaycast, s_Raycast)
PALVO_MODULE_INTERFACE(IAudio, GetIAudio, SetIAudio, s_Audio)
PALVO_MODULE_INTERFACE(IImageEffects, GetIImageEffects, SetIImageEffects, s_ImageEffects)

ITerrainManager* GetTerrainInterface()
{
    return nullptr;
}

IOcclusionCulling* GetOcclusionCullingInterface()
{
    return nullptr;
}

IVRInterface* GetVRInterface()
{
    return nullptr;
}

ModuleCallbacks& GetModuleCallbacks()
{
    return *s_ModuleCallbacks.Get();
}

StaticModuleRegistrar::StaticModuleRegistrar(StaticModuleRegistration function)
{
    // Indexes 0 to 15 are filled in turn; once the count is 16, a further function is not stored.
    if (s_AddedModuleRegistrationCount < kMaxAddedModuleRegistrations)
        s_AddedModuleRegistrations[s_AddedModuleRegistrationCount++] = function;
}

void SetStaticModuleRegistrations(const StaticModuleRegistration* functions, int count)
{
    // Only the pointer is kept, so the caller's array must stay alive until the one-time
    // initialization has run. A second call replaces the table instead of extending it.
    s_ModuleRegistrations = functions;
    s_ModuleRegistrationCount = count;
}

void RunModuleStartupCallbacks()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    RunOneTimeModuleInitialization(callbacks);
    RunList(callbacks, callbacks.startup);
}

void RunModuleShutdownCallbacks()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    // Does nothing after a normal start-up; without one, modules still register here before the
    // shutdown list is read.
    RunOneTimeModuleInitialization(callbacks);
    RunList(callbacks, callbacks.shutdown);
}
