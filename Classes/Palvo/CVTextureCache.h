#pragma once

#include <cstddef>
#include <cstdint>

// Texture caches that turn pixel buffers (Platform/Media's PlatformPixelBuffer) into GL or Metal
// textures. Nothing here can alias a buffer's memory, so a texture is made by uploading the buffer,
// and a cache texture that was rendered into is read back into its buffer when the buffer is locked.
// Every object is reference-counted; the Release calls drop one reference.

void* CreateCVTextureCache();
// A cache on a given context (a GL context, or the Metal device for apiMetal).
void* CreateCVTextureCacheOn(int api, void* context);
void FlushCVTextureCache(void* cache);
void ReleaseCVTextureCache(void* cache);
// A cache texture of the buffer's bytes (BGRA), or null.
void* CreateCVTexture(void* cache, void* pixelBuffer, size_t width, size_t height);
void ReleaseCVTexture(void* texture);
unsigned GetGLTextureFromCVTextureCache(void* texture);
void* GetMetalTextureFromCVTextureCache(void* texture);
uintptr_t GetCVTextureNative(void* texture);
// A 'BGRA' pixel buffer (a PlatformPixelBuffer with one reference), or null.
void* CreateCVPixelBuffer(size_t width, size_t height);
void* CreateCVBackedTexture(void* cache, size_t width, size_t height, void** pixelBuffer);
// Drops a display record's cache texture, pixel buffer and cache, and clears them.
struct PalvoDisplaySurfaceBase;
void ReleaseCVTarget(PalvoDisplaySurfaceBase& surface);
// Rows top-down in a bottom-up API: true on GL, false on Metal.
bool IsCVTextureFlipped(void* texture);
// One pixel of a cache texture as RGBA (x, y in the texture's rows); false without a texture.
bool ReadCVTexturePixel(void* texture, int x, int y, uint8_t* rgba);
