#pragma once

#include <cstdint>

#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Math/Rect.h"

class Camera;
class RenderTexture;
struct RenderSurfaceBase;

// What render textures and shader passes ask of the cameras, which sit above them: the camera
// module fills the slots at start-up (a file initialiser). An empty slot answers as if there
// were no camera, no screen and no temporary pool.
struct CameraServices
{
    // The camera rendering now (null outside camera rendering) and what is read of it.
    Camera* (*currentCamera)();
    Rectf (*screenViewportRect)(const Camera& camera);
    RectInt (*screenViewportRectInt)(const Camera& camera);
    RectInt (*cameraPixelRectInt)(const Camera& camera);
    bool (*usesHDR)(const Camera& camera);
    // A render texture's device surface is going away.
    void (*renderTextureReleased)(RenderSurfaceBase* surface, RenderTexture* texture, bool destroying);
    // The screen's size; false without a screen.
    bool (*screenSize)(int& width, int& height);
    // The temporary render texture pool.
    bool (*hasTempBufferPool)();
    RenderTexture* (*getTempBuffer)(int width, int height, int depthFormat, int colorFormat, uint32_t flags, int readWrite, int antiAliasing);
    void (*releaseTempBuffer)(RenderTexture* texture);
};

CameraServices& GetCameraServices();
