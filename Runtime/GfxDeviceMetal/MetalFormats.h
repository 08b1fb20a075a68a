#pragma once

#include <cstdint>

#include "Platform/Metal/PlatformMetal.h"

// Texture format to the device's pixel format; `uploadFormat` gets the format the data must be
// converted to (the format itself when no conversion is needed). Invalid for formats without one.
plat::mtl::PixelFormat GetMetalTextureFormat(int32_t textureFormat, bool srgb, int32_t* uploadFormat);
// Render-texture colour format to pixel format; Invalid for formats without one.
plat::mtl::PixelFormat GetMetalRenderTextureFormat(int32_t colorFormat, bool srgb);
// Levels created for an upload of `mipCount` levels: the levels below the format's smallest edge
// are dropped (cubes of 4 bits-per-pixel PVRTC stop at 16).
int MetalUploadLevelCount(int dimension, int32_t uploadFormat, int mipCount);
// The video memory reported for `physicalMiB` of memory: the next power of two, a quarter of it.
float CalculateMetalVideoMemoryMB(uint32_t physicalMiB);
