#include "Runtime/Camera/RenderLoopServices.h"

namespace
{
TempBufferPool* s_TempBufferPool;
}

// No render textures are pooled until render textures exist.
void TempBufferPool::GarbageCollect(int) {}
void TempBufferPool::ReleaseAll() {}

void CreateTempBufferPool()
{
    if (s_TempBufferPool == nullptr)
        s_TempBufferPool = new TempBufferPool();  // the process-wide operator: label NewDelete
}

void DestroyTempBufferPool()
{
    delete s_TempBufferPool;
    s_TempBufferPool = nullptr;
}

TempBufferPool* GetTempBufferPool()
{
    return s_TempBufferPool;
}

CameraRegistry& GetCameraRegistry()
{
    static CameraRegistry s_Registry;
    return s_Registry;
}

void ClearIntermediateRenderers() {}

int GetCurrentVSyncCount()
{
    // Read from the quality settings manager once it is part of the build.
    return 0;
}
