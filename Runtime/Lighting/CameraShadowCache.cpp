/*
 * Keeps one shadow map record per light key until Clear hands the textures back to the pool and
 * empties the cache.
 */
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoopServices.h"

CameraShadowCache* CameraShadowCache::Create()
{
    return new CameraShadowCache();
}

void CameraShadowCache::Destroy(CameraShadowCache* cache)
{
    delete cache;
}

void CameraShadowCache::Clear(CameraShadowCache& cache)
{
    // The maps are temporary textures: they go back to the pool, never destroyed here.
    TempBufferPool* pool = GetTempBufferPool();
    for (auto& entry : cache.entries)
        if (entry.second.shadowMap != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(entry.second.shadowMap);
    cache.entries.clear();
}

// The result points at the cache's own record, so it must not be used after Clear; null means the
// key has none.
const CachedShadowMap* CameraShadowCache::Find(const CameraShadowCache& cache, int32_t lightKey)
{
    const auto it = cache.entries.find(lightKey);
    return it != cache.entries.end() ? &it->second : nullptr;
}

void CameraShadowCache::Insert(CameraShadowCache& cache, int32_t lightKey, const CachedShadowMap& record)
{
    // emplace leaves an existing record alone: for a repeated key the first one stays.
    cache.entries.emplace(lightKey, record);
}
