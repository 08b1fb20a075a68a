/*
 * Reads and writes texture pixels as 8-bit or float colours, singly, in rectangles, wrapped or
 * bilinearly filtered, and builds mip chains. Single-pixel functions try the byte or the float
 * helpers first and fall back on the other kind. Rectangle reads validate, then either decompress
 * the covering area or address rows directly, and hand each pixel to a store callback.
 * Decompressed reads go through DecompressTextureRect, whose result can be larger than the request
 * and must be indexed relative to its origin. Image rows are taken as tightly packed, without
 * padding.
 */
#include "Runtime/Graphics/PixelAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageBlitter.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
const char* const kPixelReadUnsupported =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of supported compressed formats.";
const char* const kPixelWriteUnsupported = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

// Assembles the word low byte first, whatever the host's byte order, and needs no alignment: bytes
// 0x34, 0x12 give 0x1234.
uint16_t ReadWord16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void WriteWord16(uint8_t* p, uint32_t word)
{
    p[0] = static_cast<uint8_t>(word);
    p[1] = static_cast<uint8_t>(word >> 8);
}

// The index counts floats, not bytes. Copying with memcpy avoids an unaligned access, as pixel
// data need not start on a 4-byte boundary.
float ReadFloatAt(const uint8_t* p, int index)
{
    float value;
    std::memcpy(&value, p + index * 4, 4);
    return value;
}

void WriteFloatAt(uint8_t* p, int index, float value)
{
    std::memcpy(p + index * 4, &value, 4);
}

float ReadHalfAt(const uint8_t* p, int index)
{
    return HalfToFloat(ReadWord16(p + index * 2));
}

void WriteHalfAt(uint8_t* p, int index, float value)
{
    WriteWord16(p + index * 2, FloatToHalf(value));
}

// Clamps, then rounds to nearest by adding 0.5 before the cast cuts off the fraction: 0.5 becomes
// 127.5 + 0.5 = 128, and 2.0 becomes 255.
uint8_t PixelFloatToByte(float x)
{
    return static_cast<uint8_t>(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f);
}

ColorRGBA32 ToBytes(const ColorRGBAf& c)
{
    return ColorRGBA32(PixelFloatToByte(c.r), PixelFloatToByte(c.g), PixelFloatToByte(c.b), PixelFloatToByte(c.a));
}

ColorRGBAf ToFloats(ColorRGBA32 c)
{
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

// Scales 0..1 to 0..max with rounding, so the result cannot spill into a neighbouring bit field:
// 0.5 with max 15 gives 8, and 1.0 gives 15.
uint32_t PackedFromFloat(float x, uint32_t max)
{
    return static_cast<uint32_t>(std::clamp(x, 0.0f, 1.0f) * static_cast<float>(max) + 0.5f);
}

// Reads formats stored as bytes or packed words; false for the float, half and unreadable ones.
bool ReadPixelBytes(const uint8_t* p, int32_t format, ColorRGBA32& out)
{
    switch (format)
    {
        case kTexFormatAlpha8: out = ColorRGBA32(255, 255, 255, p[0]); return true;
        case kTexFormatARGB4444:
        {
            // Multiplying a 4-bit value by 17 repeats it in both halves of the byte, so 0 stays 0,
            // 8 becomes 136 and 15 becomes exactly 255.
            const uint32_t w = ReadWord16(p);
            out = ColorRGBA32(static_cast<uint8_t>(((w >> 8) & 15) * 17), static_cast<uint8_t>(((w >> 4) & 15) * 17), static_cast<uint8_t>((w & 15) * 17),
                              static_cast<uint8_t>(((w >> 12) & 15) * 17));
            return true;
        }
        case kTexFormatRGBA4444:
        {
            const uint32_t w = ReadWord16(p);
            out = ColorRGBA32(static_cast<uint8_t>(((w >> 12) & 15) * 17), static_cast<uint8_t>(((w >> 8) & 15) * 17),
                              static_cast<uint8_t>(((w >> 4) & 15) * 17), static_cast<uint8_t>((w & 15) * 17));
            return true;
        }
        case kTexFormatRGB24: out = ColorRGBA32(p[0], p[1], p[2], 255); return true;
        case kTexFormatRGBA32: out = ColorRGBA32(p[0], p[1], p[2], p[3]); return true;
        case kTexFormatARGB32: out = ColorRGBA32(p[1], p[2], p[3], p[0]); return true;
        case kTexFormatRGB565:
        {
            const uint32_t w = ReadWord16(p);
            // The top bits are repeated in the low ones so that full intensity reaches 255: red 31
            // gives 248 | 7 = 255, and red 16 gives 128 | 4 = 132.
            const uint32_t r = w >> 11, g = (w >> 5) & 63, b = w & 31;
            out = ColorRGBA32(static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)), static_cast<uint8_t>((b << 3) | (b >> 2)), 255);
            return true;
        }
        case kTexFormatBGR24: out = ColorRGBA32(p[2], p[1], p[0], 255); return true;
        case kTexFormatBGRA32: out = ColorRGBA32(p[2], p[1], p[0], p[3]); return true;
        default: return false;
    }
}

// Packed formats are divided by their own maximum instead of passing through bytes, which keeps
// them exact: 565 red 16 gives 16 / 31, where the byte route would give 132 / 255. Channels a
// format does not store read as 1. Float and half values are returned unclamped, and the remaining
// byte formats come from ReadPixelBytes.
bool ReadPixelFloats(const uint8_t* p, int32_t format, ColorRGBAf& out)
{
    switch (format)
    {
        case kTexFormatAlpha8: out = ColorRGBAf(1, 1, 1, p[0] / 255.0f); return true;
        case kTexFormatARGB4444:
        {
            const uint32_t w = ReadWord16(p);
            out = ColorRGBAf(((w >> 8) & 15) / 15.0f, ((w >> 4) & 15) / 15.0f, (w & 15) / 15.0f, ((w >> 12) & 15) / 15.0f);
            return true;
        }
        case kTexFormatRGBA4444:
        {
            const uint32_t w = ReadWord16(p);
            out = ColorRGBAf(((w >> 12) & 15) / 15.0f, ((w >> 8) & 15) / 15.0f, ((w >> 4) & 15) / 15.0f, (w & 15) / 15.0f);
            return true;
        }
        case kTexFormatRGB565:
        {
            const uint32_t w = ReadWord16(p);
            out = ColorRGBAf((w >> 11) / 31.0f, ((w >> 5) & 63) / 63.0f, (w & 31) / 31.0f, 1.0f);
            return true;
        }
        // Alpha is stored first here, so red, green and blue sit one float further on than in
        // RGBAFloat.
        case kTexFormatARGBFloat: out = ColorRGBAf(ReadFloatAt(p, 1), ReadFloatAt(p, 2), ReadFloatAt(p, 3), ReadFloatAt(p, 0)); return true;
        case kTexFormatRHalf: out = ColorRGBAf(ReadHalfAt(p, 0), 1, 1, 1); return true;
        case kTexFormatRGHalf: out = ColorRGBAf(ReadHalfAt(p, 0), ReadHalfAt(p, 1), 1, 1); return true;
        case kTexFormatRGBAHalf: out = ColorRGBAf(ReadHalfAt(p, 0), ReadHalfAt(p, 1), ReadHalfAt(p, 2), ReadHalfAt(p, 3)); return true;
        case kTexFormatRFloat: out = ColorRGBAf(ReadFloatAt(p, 0), 1, 1, 1); return true;
        case kTexFormatRGFloat: out = ColorRGBAf(ReadFloatAt(p, 0), ReadFloatAt(p, 1), 1, 1); return true;
        case kTexFormatRGBAFloat: out = ColorRGBAf(ReadFloatAt(p, 0), ReadFloatAt(p, 1), ReadFloatAt(p, 2), ReadFloatAt(p, 3)); return true;
        case kTexFormatRGBFloat: out = ColorRGBAf(ReadFloatAt(p, 0), ReadFloatAt(p, 1), ReadFloatAt(p, 2), 1); return true;
        default:
        {
            ColorRGBA32 bytes;
            if (!ReadPixelBytes(p, format, bytes))
                return false;
            out = ToFloats(bytes);
            return true;
        }
    }
}

// Handles the packed 16-bit, half and float formats, and answers false for the rest so that
// SetImagePixel can go on to bytes. Packed channels are clamped and rounded; half and float
// channels are not clamped.
bool WritePixelFloats(uint8_t* p, const ColorRGBAf& c, int32_t format)
{
    switch (format)
    {
        case kTexFormatARGB4444:
            WriteWord16(p, (PackedFromFloat(c.a, 15) << 12) | (PackedFromFloat(c.r, 15) << 8) | (PackedFromFloat(c.g, 15) << 4) | PackedFromFloat(c.b, 15));
            return true;
        case kTexFormatRGBA4444:
            WriteWord16(p, (PackedFromFloat(c.r, 15) << 12) | (PackedFromFloat(c.g, 15) << 8) | (PackedFromFloat(c.b, 15) << 4) | PackedFromFloat(c.a, 15));
            return true;
        case kTexFormatRGB565: WriteWord16(p, (PackedFromFloat(c.r, 31) << 11) | (PackedFromFloat(c.g, 63) << 5) | PackedFromFloat(c.b, 31)); return true;
        case kTexFormatARGBFloat:
            WriteFloatAt(p, 0, c.a);
            WriteFloatAt(p, 1, c.r);
            WriteFloatAt(p, 2, c.g);
            WriteFloatAt(p, 3, c.b);
            return true;
        case kTexFormatRGBAHalf: WriteHalfAt(p, 3, c.a); [[fallthrough]];
        case kTexFormatRGHalf: WriteHalfAt(p, 1, c.g); [[fallthrough]];
        case kTexFormatRHalf: WriteHalfAt(p, 0, c.r); return true;
        // Each case writes its format's last channel and falls into the next narrower format, so
        // RGFloat writes green and then red. The order of the cases is therefore part of the
        // logic.
        case kTexFormatRGBAFloat: WriteFloatAt(p, 3, c.a); [[fallthrough]];
        case kTexFormatRGBFloat: WriteFloatAt(p, 2, c.b); [[fallthrough]];
        case kTexFormatRGFloat: WriteFloatAt(p, 1, c.g); [[fallthrough]];
        case kTexFormatRFloat: WriteFloatAt(p, 0, c.r); return true;
        default: return false;
    }
}

// Half RGBA also writes blue, which the fall-through chain above skips.
void WriteHalfBlue(uint8_t* p, const ColorRGBAf& c, int32_t format)
{
    if (format == kTexFormatRGBAHalf)
        WriteHalfAt(p, 2, c.b);
}

// The packed formats keep just the high bits, without rounding: byte 30 becomes nibble 1 here,
// while WritePixelFloats turns 30 / 255 into 2. SetImagePixel tries the float writer first, so
// those cases serve SetImagePixel32.
bool WritePixelBytes(uint8_t* p, ColorRGBA32 c, int32_t format)
{
    switch (format)
    {
        case kTexFormatAlpha8: p[0] = c.a; return true;
        case kTexFormatARGB4444: WriteWord16(p, ((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4)); return true;
        case kTexFormatRGBA4444: WriteWord16(p, ((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4)); return true;
        case kTexFormatRGB24: p[0] = c.r, p[1] = c.g, p[2] = c.b; return true;
        case kTexFormatRGBA32: p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a; return true;
        case kTexFormatARGB32: p[0] = c.a, p[1] = c.r, p[2] = c.g, p[3] = c.b; return true;
        case kTexFormatRGB565: WriteWord16(p, ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)); return true;
        case kTexFormatBGR24: p[0] = c.b, p[1] = c.g, p[2] = c.r; return true;
        case kTexFormatBGRA32: p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a; return true;
        case kTexFormatAlphaBGR32: p[0] = c.a, p[1] = c.b, p[2] = c.g, p[3] = c.r; return true;
        default: return false;
    }
}

// Formats whose pixels are decompressed for any rectangle, as opposed to PVRTC, which
// ReadPixelRectangle accepts for the whole image alone.
bool IsDecodedOnReadFormat(int32_t format)
{
    return format == 34 || (format >= 45 && format <= 47);
}

bool IsASTCFormat(int32_t format)
{
    return format >= 48 && format <= 59;
}

bool IsPVRTCFormat(int32_t format)
{
    return format >= 30 && format <= 33;
}

// Accepts a non-empty rectangle lying wholly inside the image and logs one error otherwise. Each
// failing test overwrites the message, so the last one is reported: with x = -1 and a bottom edge
// that is too low, the log names the bottom edge.
bool CheckReadRectangle(int32_t width, int32_t height, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight)
{
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    char message[128] = {};
    if (x < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
    // The sum is formed in 64 bits, because a large x plus the width could overflow 32 bits and
    // pass the test.
    if (static_cast<int64_t>(x) + blockWidth > width)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
    if (static_cast<int64_t>(y) + blockHeight > height)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
    if (message[0] != 0)
    {
        ErrorString(message);
        return false;
    }
    return true;
}

// Calls store once per pixel, row by row, with an index counted from 0 inside the rectangle. A
// null pixel pointer tells store to use the decoded colour; otherwise it converts the pixel
// itself. Every failure returns before the first call, so the caller's output is then untouched.
template<class Store>
bool ReadPixelRectangle(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t blockWidth,
                        int32_t blockHeight, Store store)
{
    if (!CheckReadRectangle(width, height, x, y, blockWidth, blockHeight))
        return false;
    // PVRTC is taken only when the rectangle is the whole image. Partial PVRTC and ASTC rectangles
    // go on to the format switch below and are refused there.
    if (IsDecodedOnReadFormat(format) || (IsPVRTCFormat(format) && x == 0 && y == 0 && blockWidth == width && blockHeight == height))
    {
        DecompressedRect rect;
        if (!DecompressTextureRect(data, width, height, format, x, y, blockWidth, blockHeight, rect))
            return false;
        for (int32_t j = 0; j < blockHeight; ++j)
        {
            for (int32_t i = 0; i < blockWidth; ++i)
            {
                // The decoded area may begin left of and above the request, so image coordinates
                // are made relative to its origin: x = 5 with origin 4 is column 1.
                const uint8_t* p = &rect.pixels[(static_cast<size_t>(y + j - rect.originY) * rect.width + (x + i - rect.originX)) * 4];
                store(j * blockWidth + i, ColorRGBA32(p[0], p[1], p[2], p[3]), nullptr, format);
            }
        }
        return true;
    }
    switch (format)
    {
        // This list is narrower than what GetImagePixel can read, so a format may work for single
        // pixels and still be refused for blocks.
        case 1: case 3: case 4: case 5: case 7: case 14: case 17: case 20: break;
        default: ErrorString(kPixelReadUnsupported); return false;
    }
    const uint32_t bytes = GetBytesFromTextureFormat(format);
    for (int32_t j = 0; j < blockHeight; ++j)
    {
        // Widening to size_t before multiplying keeps the offset of a large image from overflowing
        // 32 bits.
        const uint8_t* row = data + (static_cast<size_t>(y + j) * width + x) * bytes;
        for (int32_t i = 0; i < blockWidth; ++i)
            store(j * blockWidth + i, ColorRGBA32(), row + static_cast<size_t>(i) * bytes, format);
    }
    return true;
}

// Maps any coordinate into 0..size-1. With size 8, clamping turns -1 into 0 and 9 into 7, while
// repeating turns them into 7 and 1. An empty dimension answers 0.
int32_t WrapCoordinate(int32_t v, int32_t size, bool clamp)
{
    if (size <= 0)
        return 0;
    if (clamp)
        return std::clamp(v, 0, size - 1);
    // The remainder keeps the sign of the dividend, so -1 % 8 is -1 and needs size added to become
    // 7.
    const int32_t m = v % size;
    return m < 0 ? m + size : m;
}
}

// Tries bytes first, so 8-bit formats come back without a float conversion. Float and half values
// are clamped to 0..1 by ToBytes, so 2.0 reads as 255. An unreadable format logs an error and
// returns a default-constructed colour.
ColorRGBA32 GetImagePixel32(const uint8_t* pixel, int32_t format)
{
    ColorRGBA32 bytes;
    if (ReadPixelBytes(pixel, format, bytes))
        return bytes;
    ColorRGBAf floats;
    if (format != kTexFormatAlphaBGR32 && ReadPixelFloats(pixel, format, floats))
        return ToBytes(floats);
    ErrorString(kPixelReadUnsupported);
    return ColorRGBA32();
}

ColorRGBAf GetImagePixel(const uint8_t* pixel, int32_t format)
{
    ColorRGBAf floats;
    if (format != kTexFormatAlphaBGR32 && ReadPixelFloats(pixel, format, floats))
        return floats;
    ErrorString(kPixelReadUnsupported);
    return ColorRGBAf();
}

void SetImagePixel32(uint8_t* pixel, ColorRGBA32 color, int32_t format)
{
    if (WritePixelBytes(pixel, color, format))
        return;
    // Float formats take bytes scaled to 0..1; ARGBFloat is written from floats only.
    if (format != kTexFormatARGBFloat && (IsFloatTextureFormat(format) || IsHalfTextureFormat(format)))
    {
        SetImagePixel(pixel, ColorRGBAf(color.r * (1.0f / 255.0f), color.g * (1.0f / 255.0f), color.b * (1.0f / 255.0f), color.a * (1.0f / 255.0f)), format);
        return;
    }
    ErrorString(kPixelWriteUnsupported);
}

// The float writer goes first so that packed formats are quantised once: 0.12 becomes nibble 2
// directly, but by way of byte 31 it would be cut to 1. Formats it refuses are then written from
// rounded bytes.
void SetImagePixel(uint8_t* pixel, const ColorRGBAf& color, int32_t format)
{
    if (WritePixelFloats(pixel, color, format))
    {
        WriteHalfBlue(pixel, color, format);
        return;
    }
    if (WritePixelBytes(pixel, ToBytes(color), format))
        return;
    ErrorString(kPixelWriteUnsupported);
}

// Decodes an area that covers the rectangle into 4 bytes per pixel and describes it in out. The
// caller must keep the right and bottom edges inside the image, as only negative origins and empty
// sizes are refused here.
bool DecompressTextureRect(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t rectWidth,
                           int32_t rectHeight, DecompressedRect& out)
{
    if (data == nullptr || width <= 0 || height <= 0 || rectWidth <= 0 || rectHeight <= 0 || x < 0 || y < 0)
        return false;
    // PVRTC interleaves its blocks and ASTC blocks are not 4 texels high: both are decoded whole.
    if (IsPVRTCFormat(format) || IsASTCFormat(format) || GetTextureFormatBlockSize(format) != 4)
    {
        out.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
        out.width = width;
        out.height = height;
        // Origin 0 lets callers use the same index formula for a whole image as for an aligned
        // part.
        out.originX = out.originY = 0;
        return DecompressTextureImage(format, width, height, data, width, height, out.pixels.data());
    }
    // The area grows outwards to whole 4x4 blocks. For x = 5 and width 6, alignedX is 4 and the
    // width is (6 + 1 + 3) & ~3 = 8, covering columns 4 to 11.
    const int32_t alignedX = x & ~3, alignedY = y & ~3;
    out.originX = alignedX;
    out.originY = alignedY;
    out.width = (rectWidth + (x - alignedX) + 3) & ~3;
    out.height = (y + rectHeight - alignedY + 3) & ~3;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    // Offsets counted in whole blocks: a block row holds ceil(width / 4) blocks.
    const size_t blockBytes = CalculateImageSize(4, 4, format);
    const size_t blocksPerRow = static_cast<size_t>((width + 3) / 4);
    // The stored size of a level whose edges are not multiples of 4 may end inside its last
    // block row: strips past it stay zero rather than being read.
    const size_t levelBytes = CalculateImageSize(width, height, format);
    const size_t stripBytes = static_cast<size_t>(out.width / 4) * blockBytes;
    for (int32_t row = 0; row < out.height; row += 4)
    {
        // For an image 10 wide there are 3 blocks per row, so column 4 of pixel row 8 starts at
        // block 2 * 3 + 1 = 7.
        const size_t offset = ((static_cast<size_t>(alignedY + row) / 4) * blocksPerRow + static_cast<size_t>(alignedX / 4)) * blockBytes;
        if (offset + stripBytes > levelBytes)
            continue;
        // One row of blocks is contiguous in the source, so it can be decoded as an image 4 high.
        // The next block row begins a full image width further on, which is why the strips are
        // decoded separately.
        if (!DecompressTextureImage(format, out.width, 4, data + offset, out.width, 4, out.pixels.data() + static_cast<size_t>(row) * out.width * 4))
            return false;
    }
    return true;
}

bool GetImagePixelBlock(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t blockWidth,
                        int32_t blockHeight, ColorRGBAf* out)
{
    // The out array must hold blockWidth * blockHeight colours; it is filled from index 0 whatever
    // x and y are.
    return ReadPixelRectangle(data, width, height, format, x, y, blockWidth, blockHeight,
                              [out](int32_t index, ColorRGBA32 decoded, const uint8_t* pixel, int32_t f) {
                                  out[index] = pixel != nullptr ? GetImagePixel(pixel, f) : ToFloats(decoded);
                              });
}

bool GetImagePixelBlock32(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t blockWidth,
                          int32_t blockHeight, ColorRGBA32* out)
{
    return ReadPixelRectangle(data, width, height, format, x, y, blockWidth, blockHeight,
                              [out](int32_t index, ColorRGBA32 decoded, const uint8_t* pixel, int32_t f) {
                                  out[index] = pixel != nullptr ? GetImagePixel32(pixel, f) : decoded;
                              });
}

// All checks come before the first write, so a refused call leaves the image unchanged. Colours
// are read row by row with blockWidth per row, and any beyond width * height are ignored.
bool SetImagePixelBlock(uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t blockWidth,
                        int32_t blockHeight, int32_t colorCount, const ColorRGBAf* colors)
{
    if (IsCompressedTextureFormat(format) || (format >= 48 && format <= 59))
    {
        ErrorString(kPixelWriteUnsupported);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    if (static_cast<int64_t>(colorCount) < static_cast<int64_t>(blockWidth) * blockHeight)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    const int64_t right = static_cast<int64_t>(x) + blockWidth, bottom = static_cast<int64_t>(y) + blockHeight;
    if (x < 0 || y < 0 || right < 0 || bottom > height || right > width || bottom < 0)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    // A count other than 0 marks formats whose pixels are copied as that many raw floats from red
    // onwards, unclamped; the others are converted by SetImagePixel. The copy depends on the
    // colour's channels lying consecutively in r, g, b, a order.
    int floatCount = 0;
    switch (format)
    {
        case 1: case 3: case 4: case 5: case 7: case 15: case 16: case 17: break;
        case 18: floatCount = 1; break;
        case 19: floatCount = 2; break;
        case 20: floatCount = 4; break;
        default: ErrorString(kPixelWriteUnsupported); return false;
    }
    const uint32_t bytes = GetBytesFromTextureFormat(format);
    for (int32_t j = 0; j < blockHeight; ++j)
    {
        uint8_t* row = data + (static_cast<size_t>(y + j) * width + x) * bytes;
        for (int32_t i = 0; i < blockWidth; ++i)
        {
            const ColorRGBAf& c = colors[j * blockWidth + i];
            if (floatCount != 0)
                std::memcpy(row + static_cast<size_t>(i) * bytes, &c.r, static_cast<size_t>(floatCount) * 4);
            else
                SetImagePixel(row + static_cast<size_t>(i) * bytes, c, format);
        }
    }
    return true;
}

// Brings the coordinates into the image first, as the code below does no bounds check. A failed
// decode or a refused compressed format gives opaque white.
ColorRGBAf GetImagePixelWrapped(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clamp, int32_t x, int32_t y)
{
    x = WrapCoordinate(x, width, clamp);
    y = WrapCoordinate(y, height, clamp);
    if (IsDecodedOnReadFormat(format) || IsASTCFormat(format))
    {
        // Asking for one pixel decodes just the block around it for formats with 4x4 blocks, but
        // the whole image for ASTC, so reading many ASTC pixels this way is costly.
        DecompressedRect rect;
        if (!DecompressTextureRect(data, width, height, format, x, y, 1, 1, rect))
            return ColorRGBAf(1, 1, 1, 1);
        const uint8_t* p = &rect.pixels[(static_cast<size_t>(y - rect.originY) * rect.width + (x - rect.originX)) * 4];
        return ToFloats(ColorRGBA32(p[0], p[1], p[2], p[3]));
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kPixelReadUnsupported);
        return ColorRGBAf(1, 1, 1, 1);
    }
    return GetImagePixel(data + (static_cast<size_t>(y) * width + x) * GetBytesFromTextureFormat(format), format);
}

// Blends the four texels around the scaled coordinate, with no half-texel shift: u = 0.5 on a
// width of 4 gives 2.0, which is texel 2 with no share of texel 3.
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clamp, float u, float v)
{
    const float fx = u * static_cast<float>(width), fy = v * static_cast<float>(height);
    // Floor, unlike a cast, rounds negative values down: -0.25 gives texel -1 with fraction 0.75,
    // so wrapping and blending stay continuous across 0.
    const float floorX = std::floor(fx), floorY = std::floor(fy);
    const int32_t x0 = static_cast<int32_t>(floorX), y0 = static_cast<int32_t>(floorY);
    const float sx = fx - floorX, sy = fy - floorY;
    ColorRGBAf c[4];  // (x0, y0), (x0 + 1, y0), (x0, y0 + 1), (x0 + 1, y0 + 1)
    // When all four texels are inside the image, one block read replaces four separate decodes. At
    // the edges the texels have to be wrapped or clamped one by one.
    if (IsDecodedOnReadFormat(format) && x0 >= 0 && y0 >= 0 && x0 + 2 <= width && y0 + 2 <= height)
    {
        if (!GetImagePixelBlock(data, width, height, format, x0, y0, 2, 2, c))
            return ColorRGBAf(1, 1, 1, 1);
    }
    else if (IsCompressedTextureFormat(format) && !IsDecodedOnReadFormat(format))
    {
        ErrorString(kPixelReadUnsupported);
        return ColorRGBAf(1, 1, 1, 1);
    }
    else
    {
        for (int k = 0; k < 4; ++k)
            c[k] = GetImagePixelWrapped(data, width, height, format, clamp, x0 + (k & 1), y0 + (k >> 1));
    }
    ColorRGBAf result;
    for (int ch = 0; ch < 4; ++ch)
        result[ch] = (c[0][ch] * (1 - sx) + c[1][ch] * sx) * (1 - sy) + (c[2][ch] * (1 - sx) + c[3][ch] * sx) * sy;
    return result;
}

uint32_t CalculateImageSizeWithMipMaps(int32_t width, int32_t height, int32_t format)
{
    return CalculateImageMipMapSize(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

// Builds every level after the first in place. The buffer must already have room for the whole
// chain, since each level is written directly behind the one before it and then serves as the
// source of the next. Formats without a per-pixel size, and empty images, are left alone.
void CreateMipMap(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, int32_t format)
{
    const uint32_t bytes = GetBytesFromTextureFormat(format);
    if (pixels == nullptr || bytes == 0 || width <= 0 || height <= 0 || depth <= 0)
        return;
    const int32_t levels = CalculateMipMapCount3D(width, height, depth);
    std::vector<uint8_t> scratch;
    for (int32_t level = 1; level < levels; ++level)
    {
        const size_t sliceBytes = static_cast<size_t>(width) * height * bytes;
        uint8_t* next = pixels + sliceBytes * depth;
        // Halves round down but stop at 1, so a long thin image keeps shrinking along its longer
        // side: 8x1 goes to 4x1, 2x1 and 1x1.
        const int32_t w = std::max(width / 2, 1), h = std::max(height / 2, 1), d = std::max(depth / 2, 1);
        const size_t nextSliceBytes = static_cast<size_t>(w) * h * bytes;
        const int32_t rowBytes = width * static_cast<int32_t>(bytes), nextRowBytes = w * static_cast<int32_t>(bytes);
        if (depth < 2)
            ImageReference(w, h, nextRowBytes, format, next).BlitImage(ImageReference(width, height, rowBytes, format, pixels), 2);
        else
        {
            scratch.resize(nextSliceBytes);
            for (int32_t s = 0; s < d; ++s)
            {
                uint8_t* slice = next + nextSliceBytes * s;
                // Each target slice combines source slices 2s and 2s + 1: the first is reduced
                // straight into place, the second into scratch, and the two are then averaged.
                // With depth 5 there are two target slices, made from slices 0 to 3, and slice 4
                // is not used.
                ImageReference(w, h, nextRowBytes, format, slice).BlitImage(ImageReference(width, height, rowBytes, format, pixels + sliceBytes * (2 * s)), 2);
                ImageReference(w, h, nextRowBytes, format, scratch.data())
                    .BlitImage(ImageReference(width, height, rowBytes, format, pixels + sliceBytes * (2 * s + 1)), 2);
                for (size_t i = 0; i < nextSliceBytes; ++i)
                    slice[i] = static_cast<uint8_t>((scratch[i] + slice[i]) >> 1);
            }
        }
        // The level just written becomes the source, so the size variables have to move on
        // together with the pointer.
        pixels = next;
        width = w;
        height = h;
        depth = d;
    }
}

// Gives other code the same check the block reads use, including its logged error.
bool CheckImagePixelRectangle(int32_t width, int32_t height, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight)
{
    return CheckReadRectangle(width, height, x, y, blockWidth, blockHeight);
}
