/*
 * Picks which mip levels of a 2D texture reach the device and passes cube maps on unchanged.
 * Skipping a level moves the data offset past it and halves the edges, so offset, size and level
 * count stay in step.
 */
#include "Runtime/Graphics/TextureUpload.h"

#include <algorithm>

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
int32_t s_MipSkip;
}

int32_t GetTextureQualityMipSkip()
{
    return s_MipSkip;
}

void SetTextureQualityMipSkip(int32_t levels)
{
    s_MipSkip = std::max(levels, 0);
}

uint32_t UploadTexture2DData(int32_t texture, const uint8_t* data, size_t dataSize, int32_t width, int32_t height, int32_t format,
                             int32_t mipCount, uint32_t uploadFlags, int32_t usage, int32_t colorSpace, int32_t mipSkip, GfxDevice& device)
{
    int32_t skip = std::min(mipSkip, mipCount - 1);
    // Lowers the skip until both edges keep 8 pixels: 64x16 with a skip of 3 gives 8x2, then 16x4,
    // then 32x8, so one level is skipped.
    while (skip > 0 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;
    size_t offset = 0;
    int32_t skipped = 0;
    auto skipLevel = [&]() {
        offset += CalculateImageSize(width, height, format);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        ++skipped;
    };
    while (skipped < skip)
        skipLevel();
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    // The device limit may push past the 8-pixel floor, but the last level is never skipped.
    while (skipped < mipCount - 1 && (width > maxSize || height > maxSize))
        skipLevel();
    // An offset beyond the data also ends here, which keeps dataSize - offset from wrapping around
    // below.
    if (width > maxSize || height > maxSize || offset > dataSize)
    {
        static const uint8_t kPlaceholder[4] = {0xFF, 0x80, 0x80, 0xFF};
        device.UploadTexture2D(texture, kTexDim2D, kPlaceholder, sizeof(kPlaceholder), 1, 1, kTexFormatARGB32, 1, uploadFlags, usage, colorSpace);
        return 1;
    }
    device.UploadTexture2D(texture, kTexDim2D, data + offset, dataSize - offset, width, height, format, mipCount - skipped, uploadFlags, usage,
                           colorSpace);
    return 1;
}

uint32_t UploadTextureCubeData(int32_t texture, const uint8_t* data, size_t faceSize, size_t, int32_t width, int32_t, int32_t format,
                               int32_t mipCount, uint32_t uploadFlags, GfxDevice& device)
{
    device.UploadTextureCube(texture, data, faceSize, width, format, mipCount, uploadFlags, 0);
    return 1;
}
