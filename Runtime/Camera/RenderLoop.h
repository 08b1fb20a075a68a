#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Camera;
class RenderTexture;

// A camera's render loop: what its render paths keep between frames, and the camera's image
// filters. It starts empty.
struct RenderLoop
{
    Camera* camera = nullptr;
    ImageFilters imageFilters;
};

RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);
// The camera's image filters (never null).
ImageFilters* GetRenderLoopImageFilters(RenderLoop& loop);

// One light's shadow map kept for later passes of the camera (or its other eye).
struct CachedShadowMap
{
    RenderTexture* shadowMap = nullptr;
    Vector4f shadowParams;
    Matrix4x4f matrix;
    int32_t value = 0;
};

// The shadow maps a camera keeps while it renders, by light key; empty until shadows are drawn.
// The render loops fill and clear it (the operations live with them).
struct CameraShadowCache
{
    std::map<int32_t, CachedShadowMap> entries;

    size_t GetEntryCount() const { return entries.size(); }

    static CameraShadowCache* Create();
    static void Destroy(CameraShadowCache* cache);
    // Gives every stored shadow map back to the temporary pool and empties the cache.
    static void Clear(CameraShadowCache& cache);
    static const CachedShadowMap* Find(const CameraShadowCache& cache, int32_t lightKey);
    // A key already present keeps its first record.
    static void Insert(CameraShadowCache& cache, int32_t lightKey, const CachedShadowMap& record);
};
