#pragma once

#include <cstdint>

#include "Runtime/Graphics/GfxTextureMap.h"

// The built-in default texture of a dimension (used where a texture property holds id 0); 0
// until the built-in textures register theirs.
int32_t GetDefaultTextureIdForDimension(int32_t dimension);
void SetDefaultTextureIdForDimension(int32_t dimension, int32_t textureID);

// Native texture pointer -> texture object, built when the device is created.
typedef DenseIdMap<intptr_t, PointerKeyHash> NativeTextureObjectMap;
void InitNativeTextureObjectMap();
void CleanupNativeTextureObjectMap();
NativeTextureObjectMap* GetNativeTextureObjectMap();
