#pragma once

// The camera subsystem's services that the player loop and start-up call.

#include <cstddef>
#include <cstdint>
#include <vector>

class Camera;
class RenderTexture;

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

class CameraRegistry
{
public:
    // The camera rendering now; null outside camera rendering.
    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
    void PrepareCurrentCamera() {}
    void RenderCamerasForDisplay(int) {}
    void RenderWithoutPresent() {}

private:
    Camera* m_CurrentCamera = nullptr;
};

// The graphics settings class makes and drops the registry; a registry asked for outside that
// span is made on demand.
void CreateCameraRegistry();
void DestroyCameraRegistry();
CameraRegistry* GetCameraRegistryPtr();
CameraRegistry& GetCameraRegistry();

// The vSync count of the current quality level; 0 without quality settings.
int GetCurrentVSyncCount();
