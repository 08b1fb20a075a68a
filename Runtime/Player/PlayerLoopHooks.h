#pragma once

#include <cstdint>

#include "Runtime/Core/CallbackArray.h"

// The 44 player-loop hooks through which optional modules take part in a frame. A module that
// is absent leaves its hooks null and is skipped. Hooks 13 and 42 get the display index; the
// others get 0.
typedef void (*PlayerLoopHook)(int argument);

constexpr int kPlayerLoopHookCount = 44;

struct PlayerLoopHooks
{
    PlayerLoopHook hooks[kPlayerLoopHookCount];

    void Call(int slot, int argument = 0) const
    {
        if (hooks[slot] != nullptr)
            hooks[slot](argument);
    }
};

PlayerLoopHooks& GetPlayerLoopHooks();

// Module interfaces: process-wide pointers set once by the module at registration; null while
// the module is absent.
class IAudio
{
public:
    virtual ~IAudio() {}
    virtual void SetPause(bool paused) = 0;          // slot 1
    virtual void FixedUpdate() = 0;                  // slot 2
    virtual void Update() = 0;                       // slot 3
    virtual void StopVideoTextures() = 0;            // slot 4
    virtual void UpdateVideoTextures() = 0;          // slot 5
};

class IVRInterface
{
public:
    virtual ~IVRInterface() {}
    virtual bool IsVREnabled() = 0;
};

class ITextRendering
{
public:
    virtual ~ITextRendering() {}
    virtual void Cleanup() = 0;                      // slot 3
};

class IAnimationStateNetworkProvider;
class IAnimation;
class IEnlighten;
class IIMGUI;
class IPhysics2D;
class IPhysics;
class IRaycast;
class ITerrainManager;
class IOcclusionCulling;

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module);
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* module);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* module);
ITextRendering* GetITextRendering();
void SetITextRendering(ITextRendering* module);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* module);
IAudio* GetIAudio();
void SetIAudio(IAudio* module);
// None in this system: getters only.
ITerrainManager* GetTerrainInterface();
IOcclusionCulling* GetOcclusionCullingInterface();
IVRInterface* GetVRInterface();

// Colour space: -1 until known (no player settings).
int GetActiveColorSpace();
int GetCachedActiveColorSpace();

// Start-up, shutdown and one-time lists of the optional modules.
struct ModuleCallbacks;
typedef void (*ModuleCallback)(ModuleCallbacks& callbacks);
struct ModuleCallbacks
{
    CallbackArray<ModuleCallback> startup;
    CallbackArray<ModuleCallback> shutdown;
    CallbackArray<ModuleCallback> oneTimeInitialize;
    CallbackArray<ModuleCallback> unused;
    uint8_t done;
};

ModuleCallbacks& GetModuleCallbacks();
void RunModuleStartupCallbacks();
void RunModuleShutdownCallbacks();

// The registration functions of the optional modules, in order; filled by the class table.
typedef void (*StaticModuleRegistration)();
void SetStaticModuleRegistrations(const StaticModuleRegistration* functions, int count);

// Ticks spent per phase in the current frame (monotonic counter units) and the fixed steps run.
struct PlayerLoopTimings
{
    int64_t fixedBehaviourManager;
    int64_t physics;
    int64_t behaviourManager;
    int64_t delayedCalls;
    int64_t skinning;
    int64_t animation;
    int64_t render;
    int32_t fixedUpdateCount;
};

PlayerLoopTimings& GetPlayerLoopTimings();
int GetTargetFrameRate();
// The frame rate scripts ask for; 0 or less for none.
void SetTargetFrameRate(int rate);
int CalculateTargetFrameRate(int vSyncCount);
