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
    void (*deliverNativeSendMessages)();
    void (*runQueuedScriptingRequest)();
    // The rendering API chosen at launch (2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal; 0 none).
    int (*selectedRenderingAPI)();
};

ApplicationHooks& GetApplicationHooks();

#define PALVO_CALL_APPLICATION_HOOK(name) \
    do { if (GetApplicationHooks().name != nullptr) GetApplicationHooks().name(); } while (0)
