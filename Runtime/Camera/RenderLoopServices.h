#pragma once

// The camera subsystem's services that the player loop and start-up call.

#include <cstddef>
#include <cstdint>
#include <vector>

class Camera;
class RenderTexture;
struct RenderSurfaceBase;

// Pool of temporary render textures; created empty at engine start-up. A texture taken from it
// stays the caller's until it is given back; given-back textures are reused for equal requests.
class TempBufferPool
{
public:
    ~TempBufferPool();
    // A created render texture of that description, or null when none can be made. format 7 is
    // the device's default format, 9 its default HDR format.
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags, int readWrite, int antiAliasing);
    void ReleaseTempBuffer(RenderTexture* texture);
    // Destroys the given-back textures unused for more than framesUnused frames.
    void GarbageCollect(int framesUnused);
    void ReleaseAll();
    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    struct Entry
    {
        RenderTexture* texture;
        int width, height, depthFormat, colorFormat, antiAliasing;
        uint32_t flags;
        bool taken;
        int lastUsedFrame;
    };
    std::vector<Entry> m_Entries;
    int m_Frame = 0;
};

void CreateTempBufferPool();
void DestroyTempBufferPool();
TempBufferPool* GetTempBufferPool();

// The cameras that render, each list in ascending depth (equal depths in the order added):
// cameras drawing to the screen and cameras drawing into a render texture. While a list is
// rendered, additions and removals wait and are applied after it. Built beside the renderer
// scene, which it culls.
class CameraRegistry
{
public:
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void ApplyPendingChanges();
    // Culls every enabled off-screen camera, then every enabled camera of the display.
    void RenderOffscreenCameras();
    void RenderCamerasForDisplay(int display);
    void NotifyScreenSizeChanged();
    void NotifyRenderTextureReleased(RenderSurfaceBase* surface, RenderTexture* texture, bool destroying);
    void ClearCameraIntermediateRenderers();

    // The camera rendering now; null outside camera rendering.
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);
    void PrepareCurrentCamera() {}
    void RenderWithoutPresent() {}

    // Instance IDs in list order.
    const std::vector<int32_t>& GetOnscreenCameras() const { return m_Onscreen; }
    const std::vector<int32_t>& GetOffscreenCameras() const { return m_Offscreen; }
    bool IsRendering() const { return m_Rendering; }

private:
    void AddUnlocked(Camera* camera, int32_t id);

    int32_t m_CurrentCamera = 0;
    std::vector<int32_t> m_Onscreen;
    std::vector<int32_t> m_Offscreen;
    std::vector<int32_t> m_PendingAdditions;
    std::vector<int32_t> m_PendingRemovals;
    bool m_Rendering = false;
};

CameraRegistry& GetCameraRegistry();

// The vSync count of the current quality level; 0 without quality settings.
int GetCurrentVSyncCount();
