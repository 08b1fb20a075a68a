/*
 * Fills a table of function pointers through which lower-level code calls up into the cameras. One
 * static object does the work: its constructor runs while this translation unit's globals are
 * initialised and stores a small adapter in each slot. The adapters keep no state; they ask for
 * the registry, screen manager or buffer pool on each call, so the table can be filled before a
 * screen manager or pool exists.
 */
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Textures/CameraServices.h"

// Render textures and shader passes sit below the cameras: they reach the registry, the screen
// and the temporary pool through these slots.
namespace
{
Camera* ServiceCurrentCamera() { return GetCameraRegistry().GetCurrentCamera(); }
Rectf ServiceScreenViewportRect(const Camera& camera) { return camera.GetScreenViewportRect(); }
// Rounds the edges, not the size, so the width may differ from the rounded float width: x 0.4 and
// width 10.3 give edges 0 and 11, hence 11.
RectInt ServiceScreenViewportRectInt(const Camera& camera) { return RectfToRectInt(camera.GetScreenViewportRect()); }
RectInt ServiceCameraPixelRectInt(const Camera& camera) { return RectfToRectInt(camera.GetCameraPixelRect()); }
bool ServiceUsesHDR(const Camera& camera) { return camera.GetUsesHDR(); }

void ServiceRenderTextureReleased(RenderSurfaceBase* surface, RenderTexture* texture, bool destroying)
{
    GetCameraRegistry().NotifyRenderTextureReleased(surface, texture, destroying);
}

bool ServiceScreenSize(int& width, int& height)
{
    ScreenManager* screen = GetScreenManagerPtr();
    // On false, width and height are left as the caller had them.
    if (screen == nullptr)
        return false;
    width = screen->GetWidth();
    height = screen->GetHeight();
    return true;
}

bool ServiceHasTempBufferPool() { return GetTempBufferPool() != nullptr; }

RenderTexture* ServiceGetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags, int readWrite, int antiAliasing)
{
    // Without a pool the caller gets null, so the result has to be tested even after a valid
    // request.
    TempBufferPool* pool = GetTempBufferPool();
    return pool != nullptr ? pool->GetTempBuffer(width, height, depthFormat, colorFormat, flags, readWrite, antiAliasing) : nullptr;
}

void ServiceReleaseTempBuffer(RenderTexture* texture)
{
    if (TempBufferPool* pool = GetTempBufferPool())
        pool->ReleaseTempBuffer(texture);
}

// Exists for its constructor alone; calls through the slots must wait until it has run.
struct CameraServicesRegistration
{
    CameraServicesRegistration()
    {
        CameraServices& services = GetCameraServices();
        services.currentCamera = &ServiceCurrentCamera;
        services.screenViewportRect = &ServiceScreenViewportRect;
        services.screenViewportRectInt = &ServiceScreenViewportRectInt;
        services.cameraPixelRectInt = &ServiceCameraPixelRectInt;
        services.usesHDR = &ServiceUsesHDR;
        services.renderTextureReleased = &ServiceRenderTextureReleased;
        services.screenSize = &ServiceScreenSize;
        services.hasTempBufferPool = &ServiceHasTempBufferPool;
        services.getTempBuffer = &ServiceGetTempBuffer;
        services.releaseTempBuffer = &ServiceReleaseTempBuffer;
    }
} s_CameraServicesRegistration;
}
