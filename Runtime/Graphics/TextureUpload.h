#pragma once

#include <cstddef>
#include <cstdint>

class GfxDevice;

// Top mip levels the current texture quality leaves out of uploads (0 until the quality level
// is pushed to textures).
int32_t GetTextureQualityMipSkip();
void SetTextureQualityMipSkip(int32_t levels);

// Uploads 2D data through GfxDevice::UploadTexture2D, leaving out the top levels the quality
// asks to skip (never below 8 pixels) and levels larger than the device's maximum texture size;
// a texture that still does not fit gets a 1x1 placeholder. Bit 0 of the result: success.
uint32_t UploadTexture2DData(int32_t texture, const uint8_t* data, size_t dataSize, int32_t width, int32_t height, int32_t format,
                             int32_t mipCount, uint32_t uploadFlags, int32_t usage, int32_t colorSpace, int32_t mipSkip, GfxDevice& device);
// Hands a cube map to GfxDevice::UploadTextureCube. Bit 0 of the result: success.
uint32_t UploadTextureCubeData(int32_t texture, const uint8_t* data, size_t faceSize, size_t totalSize, int32_t width, int32_t height,
                               int32_t format, int32_t mipCount, uint32_t uploadFlags, GfxDevice& device);
