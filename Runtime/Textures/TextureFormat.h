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
};

// Bytes per pixel; 0 for block-compressed and special formats.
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
