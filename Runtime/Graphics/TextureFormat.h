#pragma once

#include <cstdint>

// Texture formats: one number names a pixel layout everywhere (uploads, images, conversion).
enum TextureFormat : int32_t
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatRGBFloat = 23,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatAlphaBGR32 = 1000,  // conversion only: A, B, G, R bytes
    kTexFormatGrey8 = 1001,       // conversion only: luminance from the truncated BT.601 weights
    kTexFormatCount = 62,
};

// The smallest mip edge a format stores.
inline int GetTextureFormatMinimumMipSize(int32_t format)
{
    if (format == 30 || format == 31)
        return 16;
    if (format == 32 || format == 33)
        return 8;
    if ((format >= 10 && format <= 12) || (format >= 34 && format <= 36) || (format >= 41 && format <= 47))
        return 4;
    return 1;
}

// 1 + the index of the highest set bit of the largest edge.
inline int CalculateMipMapCount3D(int width, int height, int depth)
{
    uint32_t largest = static_cast<uint32_t>(width > height ? width : height);
    if (static_cast<uint32_t>(depth) > largest)
        largest = static_cast<uint32_t>(depth);
    int count = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++count;
    }
    return count;
}

// A compressed format the current device cannot sample, so its data must be decompressed.
bool IsUnsupportedCompressedFormat(int32_t format);

// Bytes per pixel; 0 for block-compressed and special formats (the conversion-only layouts count).
uint32_t GetBytesFromTextureFormat(int32_t format);
// Bytes per pixel of an uncompressed format, 0 for a compressed one (the padding pixel buffers carry).
uint32_t GetPixelPaddingBytes(int32_t format);
bool IsCompressedTextureFormat(int32_t format);
int32_t GetTextureFormatBlockSize(int32_t format);
// Bytes of one level of width x height pixels.
uint32_t CalculateImageSize(int32_t width, int32_t height, int32_t format);
// Bytes of the first levelCount levels, halving each edge (at least 1) from level to level.
uint32_t CalculateImageMipMapSize(int32_t width, int32_t height, int32_t format, int32_t levelCount);
// Bytes of one 4x4 block of a block format (DXT, ATC): 8 or 16; 0 for others.
uint32_t GetBlockBytes(int32_t format);

// Bytes of one row of width pixels.
uint32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t format);
// Bytes per pixel of an uncompressed format, 0 for a compressed one.
inline uint32_t GetUncompressedBytesPerPixel(int32_t format) { return GetPixelPaddingBytes(format); }
// Spare bytes every image buffer carries after its last row.
inline int32_t GetImageAllocationPadding() { return 16; }
bool IsValidTextureFormat(int32_t format);
bool HasAlphaTextureFormat(int32_t format);
inline bool IsHalfTextureFormat(int32_t format) { return format >= 15 && format <= 17; }
inline bool IsFloatTextureFormat(int32_t format) { return format == 6 || (format >= 18 && format <= 20) || format == 23; }

// How the channels of one pixel are laid out. Integer kinds: (bits, shift, mask) within the pixel read
// as a little-endian word; float kinds: (1, component index, 1 << index). Absent channels are zeros.
struct TextureFormatChannelLayout
{
    enum Kind : int32_t
    {
        kInteger = 0,
        kFloat32 = 1,
        kFloat16 = 2,
    };
    Kind kind;
    uint32_t bytesPerPixel;
    uint32_t alpha[3];
    uint32_t red[3];
    uint32_t green[3];
    uint32_t blue[3];
};
// Formats without a record of their own (the compressed ones among them) answer with RGBA32's.
const TextureFormatChannelLayout& GetTextureFormatChannelLayout(int32_t format);

// Whether the device takes edges that are not powers of two, for a mipmapped texture or not.
bool HasNPOTSupport(bool mipmapped);
// The edge the device texture gets for a data edge of this format.
int32_t GetTextureSizeAllowedByHardware(int32_t edge, bool mipmapped, int32_t format);
