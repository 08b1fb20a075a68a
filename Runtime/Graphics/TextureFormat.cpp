#include "Runtime/Graphics/TextureFormat.h"

#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>

namespace
{
// Bytes per pixel by format number 0-61.
const uint8_t kFormatBytesPerPixel[62] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2,   // 0-9
    0, 0, 0, 2, 4, 2, 4, 8, 4, 8,    // 10-19
    16, 2, 0, 12, 0, 0, 0, 0, 0, 0,  // 20-29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    // 30-39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    // 40-49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    // 50-59
    0, 0,                            // 60-61
};

uint32_t DivUp(int32_t value, int32_t by)
{
    return static_cast<uint32_t>((value + by - 1) / by);
}

const int32_t kASTCBlocks[6] = {4, 5, 6, 8, 10, 12};
}

uint32_t GetBytesFromTextureFormat(int32_t format)
{
    if (format == kTexFormatAlphaBGR32)
        return 4;
    if (format == kTexFormatGrey8)
        return 1;
    return format >= 0 && format < 62 ? kFormatBytesPerPixel[format] : 0;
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
        // Whole 4x4 blocks, as the decoders walk them and the device takes them: counting texel rows
        // instead would come short of the last block row for edges that are not multiples of 4.
        case 34:
        case 41:
        case 42:
        case 45:
        case 46: return 8 * DivUp(w, 4) * DivUp(h, 4);
        case 43:
        case 44:
        case 47: return 16 * DivUp(w, 4) * DivUp(h, 4);
        default: break;
    }
    if (format >= 48 && format <= 59)
    {
        const int32_t b = kASTCBlocks[(format - 48) % 6];
        return 16 * DivUp(w, b) * DivUp(h, b);
    }
    return GetBytesFromTextureFormat(format) * static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
}

uint32_t CalculateImageMipMapSize(int32_t width, int32_t height, int32_t format, int32_t levelCount)
{
    uint32_t total = 0;
    if (width <= 0 || height <= 0)
        return 0;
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
    if (!IsCompressedTextureFormat(format) || format < 0 || format >= GraphicsCapabilities::kTextureFormatCount)
        return false;
    return !GetGraphicsCaps().supportsTextureFormat[format];
}

uint32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t format)
{
    return static_cast<uint32_t>(width) * GetBytesFromTextureFormat(format);
}

bool IsValidTextureFormat(int32_t format)
{
    return (format >= 1 && format <= 22) || (format >= 30 && format <= 36) || (format >= 41 && format <= 61);
}

bool HasAlphaTextureFormat(int32_t format)
{
    switch (format)
    {
        case 1: case 2: case 4: case 5: case 6: case 9: case 11: case 12: case 13: case 14: case 17: case 20:
        case 31: case 33: case 36: case 46: case 47: return true;
        default: return format >= 54 && format <= 59;
    }
}

namespace
{
using ChannelKind = TextureFormatChannelLayout::Kind;
constexpr TextureFormatChannelLayout kLayoutRGBA32 = {ChannelKind::kInteger, 4, {8, 24, 0xFF000000u}, {8, 0, 0xFFu}, {8, 8, 0xFF00u}, {8, 16, 0xFF0000u}};
constexpr TextureFormatChannelLayout kChannelLayouts[] = {
    {ChannelKind::kInteger, 1, {8, 0, 0xFFu}, {}, {}, {}},  // 1
    {ChannelKind::kInteger, 2, {4, 12, 0xF000u}, {4, 8, 0x0F00u}, {4, 4, 0x00F0u}, {4, 0, 0x000Fu}},  // 2
    {ChannelKind::kInteger, 3, {}, {8, 0, 0xFFu}, {8, 8, 0xFF00u}, {8, 16, 0xFF0000u}},  // 3
    kLayoutRGBA32,  // 4
    {ChannelKind::kInteger, 4, {8, 0, 0xFFu}, {8, 8, 0xFF00u}, {8, 16, 0xFF0000u}, {8, 24, 0xFF000000u}},  // 5
    {ChannelKind::kFloat32, 16, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}, {1, 3, 8}},  // 6
    {ChannelKind::kInteger, 2, {}, {5, 11, 0xF800u}, {6, 5, 0x07E0u}, {5, 0, 0x001Fu}},  // 7
    {ChannelKind::kInteger, 3, {}, {8, 16, 0xFF0000u}, {8, 8, 0xFF00u}, {8, 0, 0xFFu}},  // 8
    kLayoutRGBA32, kLayoutRGBA32, kLayoutRGBA32, kLayoutRGBA32,  // 9-12
    {ChannelKind::kInteger, 2, {4, 0, 0x000Fu}, {4, 12, 0xF000u}, {4, 8, 0x0F00u}, {4, 4, 0x00F0u}},  // 13
    {ChannelKind::kInteger, 4, {8, 24, 0xFF000000u}, {8, 16, 0xFF0000u}, {8, 8, 0xFF00u}, {8, 0, 0xFFu}},  // 14
    {ChannelKind::kFloat16, 2, {}, {1, 0, 1}, {}, {}},  // 15
    {ChannelKind::kFloat16, 4, {}, {1, 0, 1}, {1, 1, 2}, {}},  // 16
    {ChannelKind::kFloat16, 8, {1, 3, 8}, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}},  // 17
    {ChannelKind::kFloat32, 4, {}, {1, 0, 1}, {}, {}},  // 18
    {ChannelKind::kFloat32, 8, {}, {1, 0, 1}, {1, 1, 2}, {}},  // 19
    {ChannelKind::kFloat32, 16, {1, 3, 8}, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}},  // 20
    kLayoutRGBA32, kLayoutRGBA32,  // 21-22
    {ChannelKind::kFloat32, 12, {}, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}},  // 23
};
constexpr TextureFormatChannelLayout kLayoutABGR = {ChannelKind::kInteger, 4, {8, 0, 0xFFu}, {8, 24, 0xFF000000u}, {8, 16, 0xFF0000u}, {8, 8, 0xFF00u}};

int32_t NextPowerOfTwoForTextureEdge(int32_t n)
{
    uint32_t v = static_cast<uint32_t>(n);
    if (v == 0)
        return 0;
    --v;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int32_t>(v + 1);
}
}

const TextureFormatChannelLayout& GetTextureFormatChannelLayout(int32_t format)
{
    if (format == kTexFormatAlphaBGR32)
        return kLayoutABGR;
    if (format >= 1 && format <= 23)
        return kChannelLayouts[format - 1];
    return kLayoutRGBA32;
}

bool HasNPOTSupport(bool mipmapped)
{
    const int32_t level = GetGraphicsCaps().npotSupport;
    return mipmapped ? level == 2 : level > 0;
}

int32_t GetTextureSizeAllowedByHardware(int32_t edge, bool mipmapped, int32_t format)
{
    const int32_t block = GetTextureFormatBlockSize(format);
    edge = (edge + block - 1) / block * block;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (IsCompressedTextureFormat(format) && caps.npotSupport <= 1 && caps.compressedTexturesMustBePOT)
        edge = NextPowerOfTwoForTextureEdge(edge);
    return HasNPOTSupport(mipmapped) ? edge : NextPowerOfTwoForTextureEdge(edge);
}
