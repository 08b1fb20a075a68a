#pragma once

#include "Runtime/Core/CallbackArray.h"
#include "Runtime/Core/Logging/LogAssert.h"

class RuntimeScene;
class AwakeFromLoadQueue;
class Camera;
struct SceneCullingResult;

typedef void (*GlobalCallbackVoid)();
typedef void (*GlobalCallbackBool)(bool);
typedef void (*GlobalCallbackMarking)(void* markingState);
typedef void (*GlobalCallbackCamera)(Camera* camera);
typedef void (*GlobalCallbackSceneLoad)(RuntimeScene* scene, AwakeFromLoadQueue* loadedObjects, int loadMode);
typedef void (*GlobalCallbackCullingFinished)(const SceneCullingResult& visible);

// The engine-wide table of 40 callback arrays. Members are in array-number order; the comment
// on each gives its number. Arrays without a user in this system keep their place.
struct GlobalCallbacks
{
    CallbackArray<GlobalCallbackVoid> unused0;
    CallbackArray<GlobalCallbackVoid> scriptClassesReloaded;            // 1: the managed classes went away or were reloaded
    CallbackArray<GlobalCallbackVoid> unused2;
    CallbackArray<GlobalCallbackVoid> didUnloadLevel;                   // 3: after a level's objects are unloaded
    CallbackArray<GlobalCallbackVoid> unused4;
    CallbackArray<GlobalCallbackSceneLoad> beforeSceneAwake;            // 5
    CallbackArray<GlobalCallbackSceneLoad> afterSceneAwake;             // 6
    CallbackArray<GlobalCallbackMarking> unusedAssetMarking;            // 7
    CallbackArray<GlobalCallbackVoid> didLoadLevel;                     // 8
    CallbackArray<GlobalCallbackVoid> unused9;
    CallbackArray<GlobalCallbackVoid> initialSettingsLoaded;            // 10
    CallbackArray<GlobalCallbackVoid> beforeGfxDeviceCreation;          // 11: before the graphics device is created
    CallbackArray<GlobalCallbackVoid> graphicsInitialized;              // 12
    CallbackArray<GlobalCallbackVoid> beforeDestroyAllObjects;          // 13
    CallbackArray<GlobalCallbackVoid> exitPlayMode;                     // 14: play mode ends
    CallbackArray<GlobalCallbackVoid> unused15, unused16, unused17;
    CallbackArray<GlobalCallbackBool> playerPauseChanged;               // 18
    CallbackArray<GlobalCallbackVoid> playerCleanup;                    // 19
    CallbackArray<GlobalCallbackCamera> beforeCameraRender;             // 20: a camera is about to render
    CallbackArray<GlobalCallbackCamera> beforeExplicitRender;           // 21: a script asks a camera to render
    CallbackArray<GlobalCallbackVoid> clearIntermediateRenderers;       // 22
    // 23: a camera's culling, or a shadow map's caster culling, found these scene entries visible
    CallbackArray<GlobalCallbackCullingFinished> cullingFinished;
    CallbackArray<GlobalCallbackVoid> unused24, unused25, unused26, unused27, unused28, unused29;
    CallbackArray<GlobalCallbackVoid> unused30, unused31, unused32, unused33, unused34, unused35, unused36;
    CallbackArray<LogEntryCallback> logCallbacks;                       // 37
    CallbackArray<GlobalCallbackVoid> unused38, unused39;
};

// The process-wide table, created zeroed on first use.
GlobalCallbacks& GetGlobalCallbacks();
