/*
 * Keeps two pieces of file-wide state behind plain functions: one default texture id per
 * dimension, where an out-of-range dimension reads as 0 and is ignored on write, and the map of
 * native textures, which is null outside init and cleanup.
 */
#include "Runtime/Graphics/TextureIds.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
constexpr int kDimensionCount = 6;
int32_t s_DefaultTextureIds[kDimensionCount];
NativeTextureObjectMap* s_NativeObjects;
}

int32_t GetDefaultTextureIdForDimension(int32_t dimension)
{
    return dimension >= 0 && dimension < kDimensionCount ? s_DefaultTextureIds[dimension] : 0;
}

void SetDefaultTextureIdForDimension(int32_t dimension, int32_t textureID)
{
    if (dimension >= 0 && dimension < kDimensionCount)
        s_DefaultTextureIds[dimension] = textureID;
}

void InitNativeTextureObjectMap()
{
    // Dropping the earlier map first makes a repeated init start empty without leaking.
    CleanupNativeTextureObjectMap();
    s_NativeObjects = PALVO_NEW(NativeTextureObjectMap, kMemTexture, intptr_t(-1), intptr_t(-2), kMemSTL);
}

void CleanupNativeTextureObjectMap()
{
    PALVO_DELETE(s_NativeObjects, kMemTexture);
    s_NativeObjects = nullptr;
}

NativeTextureObjectMap* GetNativeTextureObjectMap()
{
    return s_NativeObjects;
}
