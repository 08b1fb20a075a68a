/*
 * Answers questions about texture formats by number: bytes per pixel, compression, block layout
 * and image size. CalculateImageSize is the centre, using the block helpers for compressed formats
 * and the byte table for the rest, and CalculateImageMipMapSize adds it up over levels. A 0 from a
 * lookup means that the measure does not apply to the format.
 */
#include "Runtime/Textures/TextureFormat.h"

#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>

namespace
{
// Bytes per pixel by format number 0-61.
const uint8_t kBytesPerPixel[62] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2,   // 0-9
    0, 0, 0, 2, 4, 2, 4, 8, 4, 8,    // 10-19
    16, 2, 0, 12, 0, 0, 0, 0, 0, 0,  // 20-29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    // 30-39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    // 40-49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    // 50-59
    0, 0,                            // 60-61
};

// Rounds up so that a partial block counts whole: 10 by 4 gives 3.
uint32_t DivUp(int32_t value, int32_t by)
{
    return static_cast<uint32_t>((value + by - 1) / by);
}

// Shared by two runs of six formats through (format - 48) % 6, so 50 and 56 both use 6.
const int32_t kASTCBlocks[6] = {4, 5, 6, 8, 10, 12};
}

uint32_t GetBytesFromTextureFormat(int32_t format)
{
    return format >= 0 && format < 62 ? kBytesPerPixel[format] : 0;
}

bool IsCompressedTextureFormat(int32_t format)
{
    return (format >= 10 && format <= 12) || (format >= 28 && format <= 36) || (format >= 41 && format <= 47) || (format >= 48 && format <= 59);
}

uint32_t GetPixelPaddingBytes(int32_t format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
}

int32_t GetTextureFormatBlockSize(int32_t format)
{
    return (format >= 10 && format <= 12) || (format >= 34 && format <= 36) || (format >= 41 && format <= 47) ? 4 : 1;
}

uint32_t GetBlockBytes(int32_t format)
{
    switch (format)
    {
        case kTexFormatDXT1:
        case 35: return 8;
        case kTexFormatDXT3:
        case kTexFormatDXT5:
        case 36: return 16;
        default: return 0;
    }
}

// Block formats have a minimum size. A 4x4 image in format 32 counts as 8 rows of 32 bits, or 32
// bytes, matching the 2x2 blocks that DecodePVRTC reads.
uint32_t CalculateImageSize(int32_t w, int32_t h, int32_t format)
{
    if (const uint32_t block = GetBlockBytes(format))
        return block * DivUp(w, 4) * DivUp(h, 4);
    switch (format)
    {
        case 30:
        case 31: return DivUp(std::max(h, 8) * (w < 16 ? 32 : 2 * w), 8);
        case 32:
        case 33: return DivUp(std::max(h, 8) * (w < 8 ? 32 : 4 * w), 8);
        case 34:
        case 41:
        case 42:
        case 45:
        case 46: return DivUp(std::max(h, 4) * (w < 4 ? 16 : 4 * w), 8);
        case 43:
        case 44:
        case 47: return DivUp(std::max(h, 4) * (w < 4 ? 32 : 8 * w), 8);
        default: break;
    }
    if (format >= 48 && format <= 59)
    {
        const int32_t b = kASTCBlocks[(format - 48) % 6];
        return 16 * DivUp(w, b) * DivUp(h, b);
    }
    return GetBytesFromTextureFormat(format) * static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
}

// Small levels still cost a whole block: 8x8 DXT1 with 4 levels takes 32 + 8 + 8 + 8 = 56 bytes.
uint32_t CalculateImageMipMapSize(int32_t width, int32_t height, int32_t format, int32_t levelCount)
{
    uint32_t total = 0;
    for (int32_t level = 0; level < levelCount; ++level)
    {
        total += CalculateImageSize(width, height, format);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return total;
}

bool IsUnsupportedCompressedFormat(int32_t format)
{
    // The range test must come before the lookup because format indexes the capability array;
    // uncompressed formats are answered with false whatever the device supports.
    if (!IsCompressedTextureFormat(format) || format < 0 || format >= GraphicsCapabilities::kTextureFormatCount)
        return false;
    return !GetGraphicsCaps().supportsTextureFormat[format];
}
