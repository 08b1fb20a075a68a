#pragma once

// Services of the application layer that the engine calls. The application layer fills the
// record before start-up; a null entry is a service the running application does not have.
struct ApplicationHooks
{
    void (*startHardwareReport)();
    void (*releaseHardwareReport)();
    void (*synchronizeUserDefaults)();
    void (*releaseEngineSideObjects)();
    void (*deliverApplicationNotifications)();
    void (*runQueuedScriptingRequest)();
    // The rendering API the application chose at launch (0 none, 2 GLES2, 3 GLES3, 4 Metal).
    int (*selectedRenderingAPI)();
    // Graphics are up: the application builds the main display's surface.
    void (*notifyGfxInited)();
    // Scripts asked to quit and the engine is shut down: the application ends.
    void (*quitApplication)();
    // The rendering size of display `index`; false when there is no such display.
    bool (*displayRenderingSize)(int index, int* width, int* height);
    // The script host, which lives outside the engine: started on the data's "Managed" folder
    // before the engine (false: the runtime refused to start), told before the engine shuts
    // down, and shut down by the player's clean-up once the engine's objects are gone.
    bool (*startScriptingRuntime)(const char* managedFolder);
    void (*engineShuttingDown)();
    void (*cleanupScriptingRuntime)();
    // The device presents a frame: true when the application's displays presented it.
    bool (*presentFrame)();
    // A script exception nobody caught, on the main thread: the application may stop in a debugger.
    void (*breakOnUnhandledException)();
    // The player's clean-up: touches and the acceleration queue are reset.
    void (*shutdownInput)();
    // A single scene is about to replace the loaded ones: the on-screen keyboard goes.
    void (*sceneWillActivate)();
};

ApplicationHooks& GetApplicationHooks();

#define PALVO_CALL_APPLICATION_HOOK(name) \
    do { if (GetApplicationHooks().name != nullptr) GetApplicationHooks().name(); } while (0)
