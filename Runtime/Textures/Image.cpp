/*
 * Converts and resamples pixel views, and copies or decompresses 4x4 block data. A conversion
 * passes through four floats in alpha, red, green, blue order: GetLayout describes both formats,
 * ReadPixel unpacks, WritePixel packs, and BlitImage picks the source positions. Formats without a
 * layout are refused before anything is written. Block data takes a separate path, which moves
 * whole blocks or hands them to the decoder.
 */
#include "Runtime/Textures/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// A first number of zero means the channel is absent. Shifts count from the lowest bit of the
// pixel word, whose lowest byte comes first in memory; ARGB32 therefore has alpha, its first byte,
// at shift 0.
struct ChannelLayout
{
    enum Kind
    {
        kInteger,
        kFloat,
        kUnsupported,
    };
    Kind kind;
    uint32_t bytes;
    // alpha, red, green, blue: integer (bits, shift); float (present, component index)
    uint32_t channel[4][2];
};

ChannelLayout GetLayout(int32_t format)
{
    switch (format)
    {
        case kTexFormatAlpha8: return {ChannelLayout::kInteger, 1, {{8, 0}, {0, 0}, {0, 0}, {0, 0}}};
        case kTexFormatARGB4444: return {ChannelLayout::kInteger, 2, {{4, 12}, {4, 8}, {4, 4}, {4, 0}}};
        case kTexFormatRGB24: return {ChannelLayout::kInteger, 3, {{0, 0}, {8, 0}, {8, 8}, {8, 16}}};
        case kTexFormatRGBA32: return {ChannelLayout::kInteger, 4, {{8, 24}, {8, 0}, {8, 8}, {8, 16}}};
        case kTexFormatARGB32: return {ChannelLayout::kInteger, 4, {{8, 0}, {8, 8}, {8, 16}, {8, 24}}};
        case kTexFormatRGB565: return {ChannelLayout::kInteger, 2, {{0, 0}, {5, 11}, {6, 5}, {5, 0}}};
        case kTexFormatBGR24: return {ChannelLayout::kInteger, 3, {{0, 0}, {8, 16}, {8, 8}, {8, 0}}};
        case kTexFormatRGBA4444: return {ChannelLayout::kInteger, 2, {{4, 0}, {4, 12}, {4, 8}, {4, 4}}};
        case kTexFormatBGRA32: return {ChannelLayout::kInteger, 4, {{8, 24}, {8, 16}, {8, 8}, {8, 0}}};
        case kTexFormatARGBFloat: return {ChannelLayout::kFloat, 16, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}};
        case kTexFormatRFloat: return {ChannelLayout::kFloat, 4, {{0, 0}, {1, 0}, {0, 0}, {0, 0}}};
        case kTexFormatRGFloat: return {ChannelLayout::kFloat, 8, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}};
        case kTexFormatRGBAFloat: return {ChannelLayout::kFloat, 16, {{1, 3}, {1, 0}, {1, 1}, {1, 2}}};
        case kTexFormatRGBFloat: return {ChannelLayout::kFloat, 12, {{0, 0}, {1, 0}, {1, 1}, {1, 2}}};
        default: return {ChannelLayout::kUnsupported, 0, {}};
    }
}

// Reads a pixel as alpha, red, green, blue in 0..1; absent colour channels read 1 for alpha, 0 otherwise.
void ReadPixel(const ChannelLayout& layout, const uint8_t* pixel, float out[4])
{
    if (layout.kind == ChannelLayout::kFloat)
    {
        float values[4] = {};
        // Copies just the bytes the format has, 4 for RFloat. Float values are passed on unscaled
        // and unclamped, so they can lie outside 0..1.
        std::memcpy(values, pixel, layout.bytes);
        for (int c = 0; c < 4; ++c)
            out[c] = layout.channel[c][0] != 0 ? values[layout.channel[c][1]] : (c == 0 ? 1.0f : 0.0f);
        return;
    }
    uint32_t word = 0;
    // Assembling byte by byte gives the same word on any host and needs no alignment, which
    // matters for 3-byte pixels.
    for (uint32_t b = 0; b < layout.bytes; ++b)
        word |= static_cast<uint32_t>(pixel[b]) << (8 * b);
    for (int c = 0; c < 4; ++c)
    {
        const uint32_t bits = layout.channel[c][0];
        if (bits == 0)
        {
            out[c] = c == 0 ? 1.0f : 0.0f;
            continue;
        }
        const uint32_t max = (1u << bits) - 1u;
        // Dividing by the largest value maps full scale to exactly 1: RGB565 word 0xF800 gives red
        // 31 / 31 = 1 and green 0 / 63 = 0.
        out[c] = static_cast<float>((word >> layout.channel[c][1]) & max) / static_cast<float>(max);
    }
}

// The reverse of ReadPixel. Channels the target lacks are dropped, so alpha is lost when writing
// RGB24.
void WritePixel(const ChannelLayout& layout, const float in[4], uint8_t* pixel)
{
    if (layout.kind == ChannelLayout::kFloat)
    {
        float values[4] = {};
        for (int c = 0; c < 4; ++c)
        {
            if (layout.channel[c][0] != 0)
                values[layout.channel[c][1]] = in[c];
        }
        std::memcpy(pixel, values, layout.bytes);
        return;
    }
    uint32_t word = 0;
    for (int c = 0; c < 4; ++c)
    {
        const uint32_t bits = layout.channel[c][0];
        if (bits == 0)
            continue;
        const uint32_t max = (1u << bits) - 1u;
        // Without the clamp, 1.2 in 8 bits would become 306 and be masked to 50.
        const float clamped = std::min(std::max(in[c], 0.0f), 1.0f);
        // Adding 0.5 rounds to nearest: 0.5 * 255 + 0.5 gives 128, where truncation alone would
        // give 127.
        word |= (static_cast<uint32_t>(clamped * static_cast<float>(max) + 0.5f) & max) << layout.channel[c][1];
    }
    for (uint32_t b = 0; b < layout.bytes; ++b)
        pixel[b] = static_cast<uint8_t>(word >> (8 * b));
}
}

ImageReference ImageReference::ClipImage(int32_t width, int32_t height) const
{
    // Row bytes and data pointer stay those of the full view, so rows still step correctly. A
    // request larger than the view yields the view's own size.
    return ImageReference(std::min(width, m_Width), std::min(height, m_Height), m_RowBytes, m_Format, m_Data);
}

bool ImageReference::BlitImage(const ImageReference& source, int blitMode)
{
    const ChannelLayout from = GetLayout(source.m_Format);
    const ChannelLayout to = GetLayout(m_Format);
    if (from.kind == ChannelLayout::kUnsupported || to.kind == ChannelLayout::kUnsupported || source.m_Data == nullptr || m_Data == nullptr)
        return false;
    // An empty source counts as success and leaves the destination as it was.
    if (source.m_Width <= 0 || source.m_Height <= 0)
        return true;
    auto sample = [&](int32_t x, int32_t y, float out[4]) {
        // Coordinates past an edge repeat the edge pixel; the bilinear branch relies on this, as
        // it asks for -1 and for one past the end.
        x = std::min(std::max(x, 0), source.m_Width - 1);
        y = std::min(std::max(y, 0), source.m_Height - 1);
        ReadPixel(from, source.m_Data + static_cast<size_t>(y) * source.m_RowBytes + static_cast<size_t>(x) * from.bytes, out);
    };
    const bool sameSize = source.m_Width == m_Width && source.m_Height == m_Height;
    for (int32_t y = 0; y < m_Height; ++y)
    {
        for (int32_t x = 0; x < m_Width; ++x)
        {
            float pixel[4];
            if (sameSize || blitMode != 2)
            {
                // Integer division picks the nearest source pixel at or below: from 4 to 8 pixels
                // wide, x = 5 reads 5 * 4 / 8 = 2.
                sample(sameSize ? x : x * source.m_Width / m_Width, sameSize ? y : y * source.m_Height / m_Height, pixel);
            }
            else
            {
                // Maps pixel centres, not corners. From 2 to 4 pixels wide, x = 0 gives 0.5 * 2 /
                // 4 - 0.5 = -0.25.
                const float sx = (static_cast<float>(x) + 0.5f) * static_cast<float>(source.m_Width) / static_cast<float>(m_Width) - 0.5f;
                const float sy = (static_cast<float>(y) + 0.5f) * static_cast<float>(source.m_Height) / static_cast<float>(m_Height) - 0.5f;
                // Floor, not a plain cast: -0.25 must give x0 = -1 and fx = 0.75. A cast would
                // give 0 and a negative weight.
                const int32_t x0 = static_cast<int32_t>(std::floor(sx));
                const int32_t y0 = static_cast<int32_t>(std::floor(sy));
                const float fx = sx - static_cast<float>(x0);
                const float fy = sy - static_cast<float>(y0);
                float a[4], b[4], c[4], d[4];
                sample(x0, y0, a);
                sample(x0 + 1, y0, b);
                sample(x0, y0 + 1, c);
                sample(x0 + 1, y0 + 1, d);
                for (int k = 0; k < 4; ++k)
                    pixel[k] = (a[k] * (1 - fx) + b[k] * fx) * (1 - fy) + (c[k] * (1 - fx) + d[k] * fx) * fy;
            }
            WritePixel(to, pixel, m_Data + static_cast<size_t>(y) * m_RowBytes + static_cast<size_t>(x) * to.bytes);
        }
    }
    return true;
}

void CopyCompressedBlocks(int32_t format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                          int32_t destinationWidth, int32_t destinationHeight, bool zeroFill)
{
    const uint32_t blockBytes = GetBlockBytes(format);
    if (blockBytes == 0)
        return;
    // Edges round up to whole blocks, so a width of 10 takes 3 columns. Both levels are packed
    // without row padding, and each steps by its own column count.
    const int32_t sourceColumns = (sourceWidth + 3) / 4;
    const int32_t sourceRows = (sourceHeight + 3) / 4;
    const int32_t columns = (destinationWidth + 3) / 4;
    const int32_t rows = (destinationHeight + 3) / 4;
    const int32_t copyColumns = std::min(columns, sourceColumns);
    for (int32_t row = 0; row < rows; ++row)
    {
        uint8_t* out = destination + static_cast<size_t>(row) * columns * blockBytes;
        if (row < sourceRows)
        {
            std::memcpy(out, source + static_cast<size_t>(row) * sourceColumns * blockBytes, static_cast<size_t>(copyColumns) * blockBytes);
            // A source 8 wide copied into a level 16 wide moves 2 blocks per row and clears the
            // other 2. Without zeroFill those blocks keep their old contents.
            if (zeroFill && columns > copyColumns)
                std::memset(out + static_cast<size_t>(copyColumns) * blockBytes, 0, static_cast<size_t>(columns - copyColumns) * blockBytes);
        }
        else if (zeroFill)
        {
            std::memset(out, 0, static_cast<size_t>(columns) * blockBytes);
        }
    }
}

bool DecompressImage(int32_t format, int32_t width, int32_t height, const uint8_t* source, uint8_t* destination)
{
    return DecompressTextureImage(format, width, height, source, width, height, destination);
}
