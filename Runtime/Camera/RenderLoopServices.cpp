#include "Runtime/Camera/RenderLoopServices.h"

#include "Runtime/Camera/QualitySettings.h"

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
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentPtr() : nullptr;
    return level != nullptr ? level->vSyncCount : 0;
}
