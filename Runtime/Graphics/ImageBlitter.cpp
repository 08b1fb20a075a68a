/*
 * Converts, scales, clears and flips the pixels of image views. BlitImageInternal picks the route:
 * a row copy for equal formats without scaling, the float functions when either side is float or
 * half, and ConvertImageRows or ScaleIntegerImage for the rest. Integer formats meet in a hub row
 * of four bytes per pixel, so each format needs just one decoder and one encoder instead of one
 * converter per pair. Float and half pixels pass through four floats in R, G, B, A order. The
 * lookup tables are built on first use and only read afterwards.
 */
#include "Runtime/Graphics/ImageBlitter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
const char* const kBlitDifferentFormats = "Bilinear floating-point blitter is not supported for different pixel formats";
const char* const kBlitOnlyRGBAFloat = "Bilinear floating-point blitter is only supported for RGBA float formats";

// Holds the weighted share of each colour, cut to a whole number, so that a grey value costs three
// lookups and two additions.
struct LuminanceTables
{
    uint8_t red[256], green[256], blue[256];
    LuminanceTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            red[i] = static_cast<uint8_t>(i * 0.299);
            green[i] = static_cast<uint8_t>(i * 0.587);
            blue[i] = static_cast<uint8_t>(i * 0.114);
        }
    }
};

const LuminanceTables& GetLuminanceTables()
{
    // Built on the first call and shared from then on; the language guarantees a single
    // initialisation even with several threads.
    static const LuminanceTables tables;
    return tables;
}

uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b)
{
    const LuminanceTables& t = GetLuminanceTables();
    // The sum fits a byte, since the three weights add up to 1 and every share is rounded down.
    // White gives 76 + 149 + 29 = 254, not 255.
    return static_cast<uint8_t>(t.red[r] + t.green[g] + t.blue[b]);
}

// Holds the float for each of the 65536 half bit patterns, so decoding a half is one lookup.
struct HalfToFloatTable
{
    float values[65536];
    HalfToFloatTable()
    {
        for (uint32_t h = 0; h < 65536; ++h)
        {
            const uint32_t sign = (h & 0x8000u) << 16;
            // A half exponent is biased by 15 and a float exponent by 127, hence the 112 added
            // below. 0x3C00 has exponent 15, which becomes 127, and so reads as 1.0.
            const uint32_t exponent = (h >> 10) & 31u;
            uint32_t mantissa = h & 0x3FFu;
            uint32_t bits;
            if (exponent == 31)
                bits = sign | 0x7F800000u | (mantissa << 13);
            else if (exponent != 0)
                bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
            else if (mantissa != 0)
            {
                // Subnormal halves have no implicit leading one, so the mantissa is shifted up
                // until one appears and the exponent drops with each shift. For h = 1 that takes
                // ten shifts, e ends at 103 and the value is 2^-24.
                uint32_t e = 113;
                while ((mantissa & 0x400u) == 0)
                {
                    mantissa <<= 1;
                    --e;
                }
                bits = sign | (e << 23) | ((mantissa & 0x3FFu) << 13);
            }
            else
                bits = sign;
            // The bits are copied rather than cast, because reading an integer through a float
            // pointer is undefined.
            std::memcpy(&values[h], &bits, 4);
        }
    }
};

const HalfToFloatTable& GetHalfToFloatTable()
{
    static const HalfToFloatTable table;
    return table;
}

// Indexed by a float's sign and exponent bits; 0 sends the value down the slow path.
struct FloatExponentToHalfTable
{
    uint16_t entries[512];
    FloatExponentToHalfTable()
    {
        for (uint32_t i = 0; i < 512; ++i)
        {
            const uint32_t exponent = i & 0xFFu;
            const uint32_t sign = (i & 0x100u) << 7;
            // Exponents 113 to 141 stay finite halves even when rounding carries into the
            // exponent: 141 gives 29, and a carry makes it 30. Exponent 142 could round to
            // infinity and is left to FloatToHalfSlow.
            entries[i] = exponent >= 113 && exponent <= 141 ? static_cast<uint16_t>(sign | ((exponent - 112) << 10)) : 0;
        }
    }
};

// Handles what the table leaves out: subnormal and vanishing results, the top exponent, overflow,
// infinity and NaN.
uint16_t FloatToHalfSlow(uint32_t bits)
{
    const uint32_t sign = (bits >> 16) & 0x8000u;
    int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFFu);
    uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent < 113)
    {
        // Magnitudes below 2^-25 become positive zero; the sign is dropped as well.
        if (exponent - 112 < -10)
            return 0;
        // The implicit one is made explicit and shifted down to the subnormal scale, then bit 12
        // rounds the result. 2^-24 has exponent 103, so 0x800000 >> 10 = 0x2000, and the half is
        // 1.
        const uint32_t m = (mantissa | 0x800000u) >> (113 - exponent);
        return static_cast<uint16_t>(sign | ((m >> 13) + ((m >> 12) & 1u)));
    }
    if (exponent == 255)
        return static_cast<uint16_t>(sign | 0x7C00u | (mantissa >> 13));
    if (mantissa & 0x1000u)
    {
        // Rounding up here would carry out of the 23 mantissa bits, so the carry goes to the
        // exponent by hand. 65520 has exponent 142 and mantissa 0x7FF000; it becomes exponent 143
        // and then infinity, whereas 65504 stays the largest finite half, 0x7BFF.
        if (mantissa >= 0x7FE000u)
        {
            mantissa = 0;
            ++exponent;
        }
        else
            mantissa += 0x2000u;
    }
    const int32_t halfExponent = exponent - 112;
    if (halfExponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00u);
    return static_cast<uint16_t>(sign | (static_cast<uint32_t>(halfExponent) << 10) | (mantissa >> 13));
}

// Integer pixel layout: bytes per pixel and (bits, shift) of alpha, red, green, blue.
struct IntegerPixelLayout
{
    uint32_t bytes;
    uint32_t bits[4];
    uint32_t shift[4];
    // Set for Grey8 alone, whose bits and shifts stay zero; code must test this flag before it
    // uses them.
    bool grey;
};

IntegerPixelLayout GetIntegerPixelLayout(int32_t format)
{
    IntegerPixelLayout layout = {};
    if (format == kTexFormatGrey8)
    {
        layout.bytes = 1;
        layout.grey = true;
        return layout;
    }
    const TextureFormatChannelLayout& c = GetTextureFormatChannelLayout(format);
    layout.bytes = c.bytesPerPixel;
    // This order must match the hub byte order, as the decoder and encoder use the same index for
    // layout and hub.
    const uint32_t* channels[4] = {c.alpha, c.red, c.green, c.blue};
    for (int i = 0; i < 4; ++i)
    {
        layout.bits[i] = channels[i][0];
        layout.shift[i] = channels[i][1];
    }
    return layout;
}

bool IsIntegerBlitterFormat(int32_t format)
{
    switch (format)
    {
        case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 13: case 14: case kTexFormatAlphaBGR32: case kTexFormatGrey8: return true;
        default: return false;
    }
}

bool IsFloatOrHalf(int32_t format)
{
    return IsFloatTextureFormat(format) || IsHalfTextureFormat(format);
}

uint32_t BlitterBytesPerPixel(int32_t format)
{
    return format == kTexFormatGrey8 ? 1u : GetTextureFormatChannelLayout(format).bytesPerPixel;
}

// Byte 0 goes to the lowest bits whatever the byte order or alignment of the machine: bytes 0x34,
// 0x12 give 0x1234. At most four bytes fit.
uint32_t ReadPixelWord(const uint8_t* p, uint32_t bytes)
{
    uint32_t word = 0;
    for (uint32_t b = 0; b < bytes; ++b)
        word |= static_cast<uint32_t>(p[b]) << (8 * b);
    return word;
}

// Writes exactly the given number of bytes, so a 3-byte pixel does not touch its neighbour.
void WritePixelWord(uint8_t* p, uint32_t bytes, uint32_t word)
{
    for (uint32_t b = 0; b < bytes; ++b)
        p[b] = static_cast<uint8_t>(word >> (8 * b));
}

// Repeats the top bits in the freed low bits, so that full intensity stays full: 31 in five bits
// gives 248 | 7 = 255, and 15 in four bits gives 15 * 17 = 255.
uint8_t ExpandChannel(uint32_t v, uint32_t bits)
{
    switch (bits)
    {
        case 4: return static_cast<uint8_t>(v * 17);
        case 5: return static_cast<uint8_t>((v << 3) | (v >> 2));
        case 6: return static_cast<uint8_t>((v << 2) | (v >> 4));
        default: return static_cast<uint8_t>(v);
    }
}

// Hub pixels are four bytes A, R, G, B (the layout of ARGB32).
void DecodeIntegerRow(const IntegerPixelLayout& layout, const uint8_t* source, uint8_t* hub, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, source += layout.bytes, hub += 4)
    {
        if (layout.grey)
        {
            hub[0] = 255;
            hub[1] = hub[2] = hub[3] = source[0];
            continue;
        }
        const uint32_t word = ReadPixelWord(source, layout.bytes);
        for (int c = 0; c < 4; ++c)
        {
            const uint32_t bits = layout.bits[c];
            // Missing alpha is opaque; missing colour (only alpha-only pixels) is black.
            hub[c] = bits == 0 ? (c == 0 ? 255 : 0) : ExpandChannel((word >> layout.shift[c]) & ((1u << bits) - 1u), bits);
        }
    }
}

void EncodeIntegerRow(const IntegerPixelLayout& layout, const uint8_t* hub, uint8_t* destination, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, destination += layout.bytes, hub += 4)
    {
        if (layout.grey)
        {
            destination[0] = Luminance(hub[1], hub[2], hub[3]);
            continue;
        }
        uint32_t word = 0;
        for (int c = 0; c < 4; ++c)
        {
            // Low bits are cut off, not rounded: 200 in five bits is 25, which ExpandChannel turns
            // back into 206. Values made by ExpandChannel come back unchanged.
            if (layout.bits[c] != 0)
                word |= (static_cast<uint32_t>(hub[c]) >> (8 - layout.bits[c])) << layout.shift[c];
        }
        WritePixelWord(destination, layout.bytes, word);
    }
}

uint8_t FloatToByteClamped(float x)
{
    // Written as a negated test so that NaN, which fails every comparison, also gives 0.
    if (!(x >= 0.0f))
        return 0;
    if (x > 1.0f)
        return 255;
    // Adding a half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(x * 255.0f + 0.5f);
}

// Float pixels are handled as R, G, B, A; channels the format lacks read 1.
void DecodeFloatPixel(const TextureFormatChannelLayout& layout, const uint8_t* source, float rgba[4])
{
    const uint32_t* channels[4] = {layout.red, layout.green, layout.blue, layout.alpha};
    for (int c = 0; c < 4; ++c)
    {
        if (channels[c][0] == 0)
        {
            rgba[c] = 1.0f;
            continue;
        }
        // For float layouts the second number is the position of the channel within the pixel, not
        // a bit shift; it is multiplied by 2 or 4 to get bytes.
        const uint32_t index = channels[c][1];
        if (layout.kind == TextureFormatChannelLayout::kFloat16)
        {
            uint16_t h;
            std::memcpy(&h, source + index * 2, 2);
            rgba[c] = GetHalfToFloatTable().values[h];
        }
        else
            std::memcpy(&rgba[c], source + index * 4, 4);
    }
}

void EncodeFloatPixel(const TextureFormatChannelLayout& layout, const float rgba[4], uint8_t* destination)
{
    const uint32_t* channels[4] = {layout.red, layout.green, layout.blue, layout.alpha};
    for (int c = 0; c < 4; ++c)
    {
        // Channels the destination lacks are dropped.
        if (channels[c][0] == 0)
            continue;
        const uint32_t index = channels[c][1];
        if (layout.kind == TextureFormatChannelLayout::kFloat16)
        {
            const uint16_t h = BlitterFloatToHalf(rgba[c]);
            std::memcpy(destination + index * 2, &h, 2);
        }
        else
            std::memcpy(destination + index * 4, &rgba[c], 4);
    }
}

uint8_t* RowOf(const ImageReference& image, int32_t y)
{
    return image.GetData() + static_cast<size_t>(y) * static_cast<size_t>(image.GetRowBytes());
}

bool IsEmptyImage(const ImageReference& image)
{
    return image.GetData() == nullptr || image.GetWidth() <= 0 || image.GetHeight() <= 0;
}

// Converts min(widths) pixels of min(heights) rows between any two blitter formats.
void ConvertImageRows(const ImageReference& source, const ImageReference& destination)
{
    const int32_t width = std::min(source.GetWidth(), destination.GetWidth());
    const int32_t height = std::min(source.GetHeight(), destination.GetHeight());
    const int32_t from = source.GetFormat(), to = destination.GetFormat();
    std::vector<uint8_t> hub(static_cast<size_t>(width) * 4);
    // Pairs without a float side stay in bytes and skip the detour through floats.
    if (!IsFloatOrHalf(from) && !IsFloatOrHalf(to))
    {
        const IntegerPixelLayout in = GetIntegerPixelLayout(from), out = GetIntegerPixelLayout(to);
        for (int32_t y = 0; y < height; ++y)
        {
            DecodeIntegerRow(in, RowOf(source, y), hub.data(), width);
            EncodeIntegerRow(out, hub.data(), RowOf(destination, y), width);
        }
        return;
    }
    const uint32_t inBytes = BlitterBytesPerPixel(from), outBytes = BlitterBytesPerPixel(to);
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* s = RowOf(source, y);
        uint8_t* d = RowOf(destination, y);
        // At least one side is float from here on, so the hub has a single role per call: decoded
        // input if the source is integer, or pending output if the destination is.
        if (!IsFloatOrHalf(from))
            DecodeIntegerRow(GetIntegerPixelLayout(from), s, hub.data(), width);
        for (int32_t x = 0; x < width; ++x)
        {
            float rgba[4];
            if (IsFloatOrHalf(from))
                DecodeFloatPixel(GetTextureFormatChannelLayout(from), s + static_cast<size_t>(x) * inBytes, rgba);
            else
            {
                const uint8_t* argb = &hub[static_cast<size_t>(x) * 4];
                // The factor is about 1/255, so byte 255 reads as roughly 1.0. The hub's A, R, G,
                // B is reordered here to R, G, B, A.
                rgba[0] = argb[1] * 0.003921569f;
                rgba[1] = argb[2] * 0.003921569f;
                rgba[2] = argb[3] * 0.003921569f;
                rgba[3] = argb[0] * 0.003921569f;
            }
            if (IsFloatOrHalf(to))
                EncodeFloatPixel(GetTextureFormatChannelLayout(to), rgba, d + static_cast<size_t>(x) * outBytes);
            else
            {
                uint8_t* argb = &hub[static_cast<size_t>(x) * 4];
                argb[0] = FloatToByteClamped(rgba[3]);
                argb[1] = FloatToByteClamped(rgba[0]);
                argb[2] = FloatToByteClamped(rgba[1]);
                argb[3] = FloatToByteClamped(rgba[2]);
            }
        }
        if (!IsFloatOrHalf(to))
            EncodeIntegerRow(GetIntegerPixelLayout(to), hub.data(), d, width);
    }
}

// 16.16 fixed-point walk over one axis of the source.
struct ScaleSteps
{
    uint32_t start;
    uint32_t step;
};

ScaleSteps MakeScaleSteps(int32_t sourceSize, int32_t destinationSize, bool bilinear)
{
    const uint32_t s = static_cast<uint32_t>(sourceSize), d = static_cast<uint32_t>(destinationSize);
    if (!bilinear)
    {
        const uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(s) << 16) / d);
        // Starting half a step in samples the middle of the area each output pixel covers. Going
        // from 4 to 2 the step is 2.0 and the start 1.0, so pixels 1 and 3 are taken.
        return {step / 2, step};
    }
    if (d < s)
    {
        const uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(s) << 16) / d);
        // Taking off half a pixel puts the position between pixel centres: from 4 to 2 the
        // positions are 0.5 and 2.5, so pixels 0 and 1, then 2 and 3, are averaged.
        return {step / 2 - 0x8000u, step};
    }
    // Enlarging maps the first pixel to the first and the last to the last: 3 to 5 steps by 0.5
    // through 0, 0.5, 1, 1.5, 2. The max avoids dividing by zero for a destination of one pixel.
    return {0, static_cast<uint32_t>((static_cast<uint64_t>(s - 1) << 16) / std::max<uint32_t>(d - 1, 1))};
}

// Blends the rows y0 and y1 (already in the working format) into one destination row.
void BilinearScaleRow(int32_t format, const uint8_t* row0, const uint8_t* row1, uint8_t* out, int32_t count, int32_t sourceWidth,
                      ScaleSteps xs, uint32_t fraction)
{
    const uint32_t bytes = BlitterBytesPerPixel(format);
    const IntegerPixelLayout layout = GetIntegerPixelLayout(format);
    // Packed formats blend with as many weight steps as their widest channel has.
    const uint32_t weightBits = format == kTexFormatRGB565 ? 5 : (bytes == 2 ? 4 : 8);
    const uint32_t one = 1u << weightBits;
    // Keeps just the top bits of the 16-bit fraction: with 8 weight bits, 0x8000 becomes 128 out
    // of 256.
    const uint32_t fy = fraction >> (16 - weightBits);
    uint32_t x = xs.start;
    for (int32_t i = 0; i < count; ++i, x += xs.step, out += bytes)
    {
        const int32_t left = std::min(static_cast<int32_t>(x >> 16), sourceWidth - 1);
        // At the right edge the last pixel is blended with itself, so nothing is read past the
        // row.
        const int32_t right = std::min(left + 1, sourceWidth - 1);
        const uint32_t fx = (x >> (16 - weightBits)) & (one - 1);
        const uint8_t* p[4] = {row0 + left * bytes, row0 + right * bytes, row1 + left * bytes, row1 + right * bytes};
        // Channels of these formats fill whole bytes, so the bytes can be blended alike without
        // knowing which channel they hold. 100 and 200 with a weight of 128 give (12800 + 25600)
        // >> 8 = 150.
        if (bytes != 2)
        {
            for (uint32_t b = 0; b < bytes; ++b)
            {
                const uint32_t top = (p[0][b] * (one - fx) + p[1][b] * fx) >> weightBits;
                const uint32_t bottom = (p[2][b] * (one - fx) + p[3][b] * fx) >> weightBits;
                out[b] = static_cast<uint8_t>((top * (one - fy) + bottom * fy) >> weightBits);
            }
            continue;
        }
        uint32_t words[4];
        for (int k = 0; k < 4; ++k)
            words[k] = ReadPixelWord(p[k], 2);
        uint32_t result = 0;
        for (int c = 0; c < 4; ++c)
        {
            if (layout.bits[c] == 0)
                continue;
            const uint32_t mask = (1u << layout.bits[c]) - 1u, shift = layout.shift[c];
            // Packed channels are taken out one by one, since blending the whole word would let
            // one channel carry into the next.
            auto field = [&](int k) { return (words[k] >> shift) & mask; };
            const uint32_t top = (field(0) * (one - fx) + field(1) * fx) >> weightBits;
            const uint32_t bottom = (field(2) * (one - fx) + field(3) * fx) >> weightBits;
            result |= (((top * (one - fy) + bottom * fy) >> weightBits) & mask) << shift;
        }
        WritePixelWord(out, 2, result);
    }
}

void ScaleIntegerImage(const ImageReference& source, const ImageReference& destination, int mode)
{
    const int32_t from = source.GetFormat(), to = destination.GetFormat();
    int32_t work = from;
    if (from != to)
    {
        // Point sampling converts on the narrower side: when the width shrinks, pixels are picked
        // in the source format and converted afterwards; otherwise source rows are converted
        // first.
        if (mode == 1)
            work = destination.GetWidth() < source.GetWidth() ? from : to;
        else
        {
            // For bilinear scaling, whichever of the two formats comes first here does the
            // blending; from 7 to 4 that is 4. The list covers every format IsIntegerBlitterFormat
            // accepts, so a match is found. A new integer format must be added in both places.
            const int32_t order[] = {5, kTexFormatAlphaBGR32, 14, 4, 3, 8, 7, 2, 13, 1, kTexFormatGrey8};
            for (int32_t f : order)
            {
                if (f == from || f == to)
                {
                    work = f;
                    break;
                }
            }
        }
    }
    const bool bilinear = mode == 2;
    const int32_t sw = source.GetWidth(), sh = source.GetHeight(), dw = destination.GetWidth(), dh = destination.GetHeight();
    const ScaleSteps xs = MakeScaleSteps(sw, dw, bilinear), ys = MakeScaleSteps(sh, dh, bilinear);
    const uint32_t workBytes = BlitterBytesPerPixel(work);
    const IntegerPixelLayout inLayout = GetIntegerPixelLayout(from), workLayout = GetIntegerPixelLayout(work),
                             outLayout = GetIntegerPixelLayout(to);
    // Sized for the wider side, because it carries source rows on the way in and scaled rows on
    // the way out.
    std::vector<uint8_t> hub(static_cast<size_t>(std::max(sw, dw)) * 4);
    // Two cached source rows in the working format, so each source row is converted once per pass.
    std::vector<uint8_t> cached[2] = {std::vector<uint8_t>(static_cast<size_t>(sw) * workBytes), std::vector<uint8_t>(static_cast<size_t>(sw) * workBytes)};
    // -1 marks an empty slot and, being below any row number, is also replaced first.
    int32_t cachedRow[2] = {-1, -1};
    auto sourceRow = [&](int32_t y) -> const uint8_t* {
        if (from == work)
            return RowOf(source, y);
        for (int k = 0; k < 2; ++k)
        {
            if (cachedRow[k] == y)
                return cached[k].data();
        }
        // Rows are asked for in rising order, so the lower one is no longer needed. This also
        // keeps row0 intact while row1 is fetched: the other slot then holds either y0 + 1, which
        // is a hit, or an older row.
        const int k = cachedRow[0] < cachedRow[1] ? 0 : 1;
        DecodeIntegerRow(inLayout, RowOf(source, y), hub.data(), sw);
        EncodeIntegerRow(workLayout, hub.data(), cached[k].data(), sw);
        cachedRow[k] = y;
        return cached[k].data();
    };
    std::vector<uint8_t> scaled(static_cast<size_t>(dw) * workBytes);
    uint32_t v = ys.start;
    for (int32_t r = 0; r < dh; ++r, v += ys.step)
    {
        const int32_t y0 = std::min(static_cast<int32_t>(v >> 16), sh - 1);
        // When the working format is the destination's, rows are written in place and the second
        // conversion is skipped.
        uint8_t* out = work == to ? RowOf(destination, r) : scaled.data();
        if (bilinear)
        {
            const int32_t y1 = std::min(y0 + 1, sh - 1);
            const uint8_t* row0 = sourceRow(y0);
            const uint8_t* row1 = sourceRow(y1);
            BilinearScaleRow(work, row0, row1, out, dw, sw, xs, v & 0xFFFFu);
        }
        else
        {
            const uint8_t* row0 = sourceRow(y0);
            uint32_t x = xs.start;
            for (int32_t i = 0; i < dw; ++i, x += xs.step)
                std::memcpy(out + static_cast<size_t>(i) * workBytes, row0 + static_cast<size_t>(std::min(static_cast<int32_t>(x >> 16), sw - 1)) * workBytes,
                            workBytes);
        }
        if (work != to)
        {
            // The hub can be reused here, since the source rows already sit in the cache or in the
            // image itself.
            DecodeIntegerRow(workLayout, scaled.data(), hub.data(), dw);
            EncodeIntegerRow(outLayout, hub.data(), RowOf(destination, r), dw);
        }
    }
}

// A temporary image of one format that frees its pixels on leaving.
struct ScratchImage
{
    // Must be declared before view: members are initialised in this order, and view takes the
    // address of this storage.
    std::vector<uint8_t> pixels;
    ImageReference view;
    ScratchImage(int32_t width, int32_t height, int32_t format)
        : pixels(static_cast<size_t>(width) * height * BlitterBytesPerPixel(format)),
          view(width, height, width * static_cast<int32_t>(BlitterBytesPerPixel(format)), format, pixels.data())
    {
    }
};

void LogHalfScaleRefusal(int32_t a, int32_t b)
{
    // Picks the wording only: equal formats get the RGBA float message, different ones the
    // mismatch message.
    ErrorString(a == b ? kBlitOnlyRGBAFloat : kBlitDifferentFormats);
}

bool IsScaling(const ImageReference& source, const ImageReference& destination, int mode)
{
    // Mode 0 does not scale, even between different sizes; the common area is copied instead.
    return (mode == 1 || mode == 2) && (source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight());
}
}

uint16_t BlitterFloatToHalf(float value)
{
    static const FloatExponentToHalfTable table;
    // Catches negative zero too, so both zeros become 0.
    if (value == 0.0f)
        return 0;
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint16_t entry = table.entries[bits >> 23];
    // The rounding carry may run from the mantissa into the exponent, which gives the right value.
    // Just below 2.0 the mantissa is 0x7FFFFF, so 0x400 is added to 0x3C00 and the result is
    // 0x4000, which is 2.0.
    if (entry != 0)
        return static_cast<uint16_t>(entry + (((bits & 0x7FFFFFu) + 0x1000u) >> 13));
    return FloatToHalfSlow(bits);
}

bool IsBlitterFormat(int32_t format)
{
    return IsIntegerBlitterFormat(format) || IsFloatOrHalf(format);
}

void BlitFloatImageBilinear(const ImageReference& source, const ImageReference& destination)
{
    if (source.GetFormat() != destination.GetFormat())
    {
        ErrorString(kBlitDifferentFormats);
        return;
    }
    // The blend below reads four 4-byte floats per pixel, so any other pixel size has to be turned
    // away here.
    if (BlitterBytesPerPixel(source.GetFormat()) != 16)
    {
        ErrorString(kBlitOnlyRGBAFloat);
        return;
    }
    if (IsEmptyImage(source) || IsEmptyImage(destination))
        return;
    const int32_t sw = source.GetWidth(), sh = source.GetHeight();
    const ScaleSteps xs = MakeScaleSteps(sw, destination.GetWidth(), true), ys = MakeScaleSteps(sh, destination.GetHeight(), true);
    uint32_t v = ys.start;
    for (int32_t r = 0; r < destination.GetHeight(); ++r, v += ys.step)
    {
        const int32_t y0 = std::min(static_cast<int32_t>(v >> 16), sh - 1), y1 = std::min(y0 + 1, sh - 1);
        const float fy = static_cast<float>(v & 0xFFFFu) * (1.0f / 65536.0f);
        const uint8_t* row0 = RowOf(source, y0);
        const uint8_t* row1 = RowOf(source, y1);
        uint8_t* out = RowOf(destination, r);
        uint32_t x = xs.start;
        for (int32_t i = 0; i < destination.GetWidth(); ++i, x += xs.step)
        {
            const int32_t left = std::min(static_cast<int32_t>(x >> 16), sw - 1), right = std::min(left + 1, sw - 1);
            const float fx = static_cast<float>(x & 0xFFFFu) * (1.0f / 65536.0f);
            float p00[4], p10[4], p01[4], p11[4], result[4];
            std::memcpy(p00, row0 + left * 16, 16);
            std::memcpy(p10, row0 + right * 16, 16);
            std::memcpy(p01, row1 + left * 16, 16);
            std::memcpy(p11, row1 + right * 16, 16);
            // Blends along x in both rows first, then between the rows by fy. Unlike the integer
            // path, the full 16-bit fraction is used.
            for (int c = 0; c < 4; ++c)
                result[c] = (p00[c] * (1 - fx) + p10[c] * fx) * (1 - fy) + (p01[c] * (1 - fx) + p11[c] * fx) * fy;
            std::memcpy(out + static_cast<size_t>(i) * 16, result, 16);
        }
    }
}

// Once sizes differ, modes 1 and 2 take the same way here, and scaling is bilinear for both.
void BlitFloatImage(const ImageReference& source, const ImageReference& destination, int mode)
{
    const int32_t from = source.GetFormat(), to = destination.GetFormat();
    if (!IsScaling(source, destination, mode))
    {
        ConvertImageRows(source, destination);
        return;
    }
    if (!IsFloatOrHalf(from))
    {
        // Integer pixels are converted to the destination format before scaling, because the float
        // scaler needs equal formats on both sides. A half destination is refused and keeps its
        // pixels.
        ScratchImage converted(source.GetWidth(), source.GetHeight(), to);
        ConvertImageRows(source, converted.view);
        if (IsFloatTextureFormat(to))
            BlitFloatImageBilinear(converted.view, destination);
        else
            LogHalfScaleRefusal(to, to);
        return;
    }
    if (!IsFloatOrHalf(to))
    {
        if (IsHalfTextureFormat(from))
        {
            LogHalfScaleRefusal(from, to);
            return;
        }
        // The other way round, scaling comes first in the source's float format and the bytes are
        // made last, so rounding happens once.
        ScratchImage scaled(destination.GetWidth(), destination.GetHeight(), from);
        BlitFloatImageBilinear(source, scaled.view);
        ConvertImageRows(scaled.view, destination);
        return;
    }
    // Two different float formats also go through here, and the scaler itself logs the mismatch.
    if (IsFloatTextureFormat(from) && IsFloatTextureFormat(to))
        BlitFloatImageBilinear(source, destination);
    else if (IsHalfTextureFormat(from) && IsHalfTextureFormat(to))
        LogHalfScaleRefusal(from, to);
    else
        ErrorString(kBlitDifferentFormats);
}

void BlitImageInternal(const ImageReference& source, const ImageReference& destination, int mode)
{
    GetLuminanceTables();
    if (IsEmptyImage(source) || IsEmptyImage(destination))
        return;
    const int32_t from = source.GetFormat(), to = destination.GetFormat();
    if (!IsBlitterFormat(from) || !IsBlitterFormat(to))
        return;
    const bool scaling = IsScaling(source, destination, mode);
    // Tested before the float branch, so equal float or half formats are copied bit for bit as
    // well.
    if (!scaling && from == to)
    {
        const size_t bytes = static_cast<size_t>(std::min(source.GetWidth(), destination.GetWidth())) * BlitterBytesPerPixel(from);
        // memmove keeps a row intact when source and destination overlap within it. Bytes after
        // the last common pixel are not touched.
        for (int32_t y = 0; y < std::min(source.GetHeight(), destination.GetHeight()); ++y)
            std::memmove(RowOf(destination, y), RowOf(source, y), bytes);
        return;
    }
    if (IsFloatOrHalf(from) || IsFloatOrHalf(to))
    {
        BlitFloatImage(source, destination, mode);
        return;
    }
    if (!scaling)
        ConvertImageRows(source, destination);
    else
        ScaleIntegerImage(source, destination, mode);
}

void BlitImageAtOffset(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y)
{
    if (IsEmptyImage(source) || IsEmptyImage(destination))
        return;
    // A negative x or y skips the part of the source that falls outside. With x = -2 and a source
    // 5 wide in a destination 10 wide, left is 0, the width is 3 and reading starts at source
    // column 2.
    const int32_t left = std::max(0, x), top = std::max(0, y);
    const int32_t width = std::max(0, std::min(destination.GetWidth(), x + source.GetWidth()) - left);
    const int32_t height = std::max(0, std::min(destination.GetHeight(), y + source.GetHeight()) - top);
    if (width == 0 || height == 0)
        return;
    // Both clips have the same size and lie inside their images, so mode 0 copies the whole
    // rectangle and converts the format if needed.
    BlitImageInternal(source.ClipImage(left - x, top - y, width, height), destination.ClipImage(left, top, width, height), 0);
}

void ClearImagePixels(const ImageReference& image, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint32_t channelFlags)
{
    if (IsEmptyImage(image))
        return;
    const int32_t format = image.GetFormat();
    if (IsFloatOrHalf(format))
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    const IntegerPixelLayout layout = GetIntegerPixelLayout(format);
    uint32_t mask = 0, value = 0;
    if (layout.grey)
    {
        // Grey8 has no alpha, so just the colour flag matters; without it the mask is 0 and the
        // pixels stay as they are.
        mask = (channelFlags & 1u) ? 0xFFu : 0u;
        value = Luminance(r, g, b);
    }
    else
    {
        const uint8_t bytes[4] = {a, r, g, b};
        for (int c = 0; c < 4; ++c)
        {
            const uint32_t bits = layout.bits[c];
            if (bits == 0)
                continue;
            const uint32_t channelMask = ((1u << bits) - 1u) << layout.shift[c];
            if ((c == 0 && (channelFlags & 2u)) || (c != 0 && (channelFlags & 1u)))
                mask |= channelMask;
            // Cuts off low bits exactly as EncodeIntegerRow does, so a cleared pixel equals a
            // converted one of the same colour.
            value |= (static_cast<uint32_t>(bytes[c]) >> (8 - bits)) << layout.shift[c];
        }
    }
    for (int32_t y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* p = RowOf(image, y);
        // Bits outside the mask are read back and kept, so clearing the colour with flag 1 leaves
        // alpha unchanged.
        for (int32_t x = 0; x < image.GetWidth(); ++x, p += layout.bytes)
            WritePixelWord(p, layout.bytes, (value & mask) | (ReadPixelWord(p, layout.bytes) & ~mask));
    }
}

void FlipImageRows(const ImageReference& image)
{
    if (IsEmptyImage(image) || !IsBlitterFormat(image.GetFormat()))
        return;
    const size_t bytes = static_cast<size_t>(image.GetWidth()) * BlitterBytesPerPixel(image.GetFormat());
    std::vector<uint8_t> swap(bytes);
    // Rows are swapped in pairs from the outside in: with height 5, rows 0 and 4, then 1 and 3,
    // while row 2 stays. Just the pixel bytes move, not any bytes after them in the row.
    for (int32_t top = 0, bottom = image.GetHeight() - 1; top < bottom; ++top, --bottom)
    {
        std::memcpy(swap.data(), RowOf(image, top), bytes);
        std::memcpy(RowOf(image, top), RowOf(image, bottom), bytes);
        std::memcpy(RowOf(image, bottom), swap.data(), bytes);
    }
}
