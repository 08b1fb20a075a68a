#pragma once

// The camera subsystem's services that the player loop and start-up call.

// Pool of temporary render textures; created empty at engine start-up.
class TempBufferPool
{
public:
    void GarbageCollect(int framesUnused);
    void ReleaseAll();
};

void CreateTempBufferPool();
void DestroyTempBufferPool();
TempBufferPool* GetTempBufferPool();

class CameraRegistry
{
public:
    void PrepareCurrentCamera() {}
    void RenderCamerasForDisplay(int) {}
    void RenderWithoutPresent() {}
};

CameraRegistry& GetCameraRegistry();

// Intermediate renderers live for one frame; cleared at its end.
void ClearIntermediateRenderers();

// The vSync count of the current quality level; 0 without quality settings.
int GetCurrentVSyncCount();
