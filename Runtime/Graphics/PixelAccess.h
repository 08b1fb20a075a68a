#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/ColorRGBA32.h"

// One pixel of an image format read as bytes or floats and written back. Formats that cannot be
// read or written log an error; a failed read returns zeros.
ColorRGBA32 GetImagePixel32(const uint8_t* pixel, int32_t format);
ColorRGBAf GetImagePixel(const uint8_t* pixel, int32_t format);
void SetImagePixel32(uint8_t* pixel, ColorRGBA32 color, int32_t format);
void SetImagePixel(uint8_t* pixel, const ColorRGBAf& color, int32_t format);

// Rectangles of one mip level (data, width, height, format); output rows are blockWidth apart.
bool GetImagePixelBlock(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t blockWidth,
                        int32_t blockHeight, ColorRGBAf* out);
bool GetImagePixelBlock32(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t blockWidth,
                          int32_t blockHeight, ColorRGBA32* out);
// Whether a read rectangle lies inside a level of that size (positive, 64-bit sums); logs the
// block readers' message when it does not.
bool CheckImagePixelRectangle(int32_t width, int32_t height, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight);
bool SetImagePixelBlock(uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t blockWidth,
                        int32_t blockHeight, int32_t colorCount, const ColorRGBAf* colors);

// Single texels with wrap or clamp addressing, and bilinear samples (no half-texel shift).
ColorRGBAf GetImagePixelWrapped(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clamp, int32_t x, int32_t y);
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clamp, float u, float v);

// The block rows of compressed data that cover a rectangle, decoded to RGBA32.
struct DecompressedRect
{
    std::vector<uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    int32_t originX = 0;  // texel (originX, originY) of the level is pixel 0 of the buffer
    int32_t originY = 0;
};
bool DecompressTextureRect(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t rectWidth,
                           int32_t rectHeight, DecompressedRect& out);

// Bytes of the full chain of a texture of these edges.
uint32_t CalculateImageSizeWithMipMaps(int32_t width, int32_t height, int32_t format);
// Fills levels 1.. of a chain whose level 0 is given; levels follow each other, slices within a level.
void CreateMipMap(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, int32_t format);
