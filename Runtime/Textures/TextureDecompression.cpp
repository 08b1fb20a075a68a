/*
 * Decodes DXT, ETC1 and PVRTC images into rows of 4-byte RGBA pixels on the CPU.
 * DecompressTextureImage picks the decoder by format. DXT and ETC1 decode one 4x4 tile at a time
 * and let StoreTile clip it into the destination. PVRTC cannot work tile by tile, because a texel
 * depends on neighbouring blocks, so it first unpacks the whole image into arrays and then blends.
 * No decoder is told the source length, so the caller must supply as many blocks as width and
 * height call for.
 */
#include "Runtime/Textures/TextureDecompression.h"

#include <squish.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// Built from single bytes, so neither the pointer's alignment nor the host's byte order matters:
// 01 02 00 00 gives 513. The casts come before the shifts so that a high top byte does not shift
// into the sign of an int.
uint32_t ReadLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Writes a decoded blockWidth x blockHeight tile at (x, y), clipped to the visible size and the destination.
void StoreTile(const uint8_t* tile, int blockWidth, int blockHeight, int x, int y, int width, int height, int destinationWidth,
               int destinationHeight, uint8_t* destination)
{
    // Sizes need not be multiples of the block: in an image 6 wide, the tile at x = 4 stores 2 of
    // its 4 columns.
    const int right = std::min(width, destinationWidth), bottom = std::min(height, destinationHeight);
    for (int ty = 0; ty < blockHeight && y + ty < bottom; ++ty)
    {
        const int columns = std::min(blockWidth, right - x);
        // The column count depends on x alone, so if the first row has nothing to store, the other
        // rows have nothing either.
        if (columns <= 0)
            return;
        std::memcpy(destination + (static_cast<size_t>(y + ty) * destinationWidth + x) * 4, tile + static_cast<size_t>(ty) * blockWidth * 4,
                    static_cast<size_t>(columns) * 4);
    }
}

// --- DXT1/3/5: the squish library ---

bool DecodeDXT(int format, int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight, uint8_t* destination)
{
    // A format other than DXT1 or DXT3 is decoded as DXT5, so callers must pass one of the three.
    const int flags = format == kTexFormatDXT1 ? squish::kDxt1 : format == kTexFormatDXT3 ? squish::kDxt3 : squish::kDxt5;
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    uint8_t tile[16 * 4];
    // Partial blocks at the right and bottom edges are stored in full: a width of 10 reads 3
    // blocks per row. Blocks outside the destination are still decoded, and source moves past them
    // to stay in step.
    for (int y = 0; y < height; y += 4)
    {
        for (int x = 0; x < width; x += 4)
        {
            squish::Decompress(tile, source, flags);
            source += blockBytes;
            StoreTile(tile, 4, 4, x, y, width, height, destinationWidth, destinationHeight, destination);
        }
    }
    return true;
}

// --- ETC1 (and the individual/differential blocks of ETC2 RGB) ---

const int kETCModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

uint8_t Clamp255(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// The first word holds two base colours, two table numbers and two mode bits; the second holds a
// 2-bit index per texel. Half of the tile uses one base and table, half the other, and the index
// picks a brightness offset added equally to red, green and blue.
void DecodeETC1Block(const uint8_t* block, uint8_t tile[16 * 4])
{
    // ETC words are big-endian, unlike the PVRTC words that ReadLE32 reads.
    const uint32_t high = static_cast<uint32_t>(block[0]) << 24 | static_cast<uint32_t>(block[1]) << 16 | static_cast<uint32_t>(block[2]) << 8 | block[3];
    const uint32_t low = static_cast<uint32_t>(block[4]) << 24 | static_cast<uint32_t>(block[5]) << 16 | static_cast<uint32_t>(block[6]) << 8 | block[7];
    const bool differential = (high & 2) != 0;
    const bool flip = (high & 1) != 0;
    int base[2][3];
    for (int c = 0; c < 3; ++c)
    {
        const int shift = 27 - 8 * c;  // red at bits 31-27, green 23-19, blue 15-11
        if (differential)
        {
            const int first = static_cast<int>((high >> shift) & 31);
            // The delta is a 3-bit two's complement number, so 6 means -2. With a first value of
            // 20 the second becomes 18.
            int delta = static_cast<int>((high >> (shift - 3)) & 7);
            if (delta >= 4)
                delta -= 8;
            const int second = std::clamp(first + delta, 0, 31);
            // Repeating the top bits below widens 5 bits to the full 8-bit range: 18 becomes 144 |
            // 4 = 148, and 31 becomes 255 rather than 248.
            base[0][c] = (first << 3) | (first >> 2);
            base[1][c] = (second << 3) | (second >> 2);
        }
        else
        {
            const int first = static_cast<int>((high >> (shift + 1)) & 15);
            const int second = static_cast<int>((high >> (shift - 3)) & 15);
            // Multiplying by 17 repeats the four bits, so 9 becomes 153 and 15 becomes 255.
            base[0][c] = first * 17;
            base[1][c] = second * 17;
        }
    }
    const int table[2] = {static_cast<int>((high >> 5) & 7), static_cast<int>((high >> 2) & 7)};
    for (int x = 0; x < 4; ++x)
    {
        for (int y = 0; y < 4; ++y)
        {
            // Indices run down the columns, not along the rows: x = 1, y = 2 is number 6, with its
            // low bit at bit 6 and its high bit at bit 22.
            const int i = x * 4 + y;
            // With flip set the halves are top and bottom, otherwise left and right.
            const int sub = flip ? (y >= 2 ? 1 : 0) : (x >= 2 ? 1 : 0);
            const int index = static_cast<int>(((low >> (16 + i)) & 1) << 1 | ((low >> i) & 1));
            // The low index bit selects the magnitude and the high bit the sign. Index 3 in table
            // 0 gives -8, turning a base of 148 into 140.
            const int magnitude = kETCModifiers[table[sub]][index & 1];
            const int modifier = (index & 2) != 0 ? -magnitude : magnitude;
            uint8_t* texel = tile + (y * 4 + x) * 4;
            for (int c = 0; c < 3; ++c)
                texel[c] = Clamp255(base[sub][c] + modifier);
            texel[3] = 255;
        }
    }
}

bool DecodeETC1(int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight, uint8_t* destination)
{
    uint8_t tile[16 * 4];
    for (int y = 0; y < height; y += 4)
    {
        for (int x = 0; x < width; x += 4)
        {
            DecodeETC1Block(source, tile);
            source += 8;
            StoreTile(tile, 4, 4, x, y, width, height, destinationWidth, destinationHeight, destination);
        }
    }
    return true;
}

// --- PVRTC 2 and 4 bits per texel ---
// Each block holds a modulation word and a colour word with two low-precision colours; every
// texel blends the two colours, each bilinearly upscaled from the four nearest block centres.
// Blocks are stored in Morton order.

struct ColorPVRTC
{
    int r, g, b, a;  // colour channels 5 bits, alpha 4 bits
};

// Bit 15 marks an opaque colour; without it 3 bits go to alpha and the channels get fewer. Blue is
// one bit short here because bit 0 is the block's mode bit, read in DecodePVRTC. Short channels
// repeat their top bits to reach 5: a 4-bit 9 becomes 19, a 3-bit blue of 5 becomes 22.
// Translucent alpha is doubled, so it reaches at most 14, while opaque is 15.
ColorPVRTC ColorA(uint32_t word)
{
    if (word & 0x8000)
        return {static_cast<int>((word >> 10) & 31), static_cast<int>((word >> 5) & 31),
                static_cast<int>(((word >> 1) & 15) << 1 | ((word >> 4) & 1)), 15};
    const int r = (word >> 8) & 15, g = (word >> 4) & 15, b = (word >> 1) & 7;
    return {r << 1 | r >> 3, g << 1 | g >> 3, b << 2 | b >> 1, static_cast<int>(((word >> 12) & 7) << 1)};
}

// Same scheme in the upper half of the word, but with no mode bit to make room for, so blue keeps
// its full width.
ColorPVRTC ColorB(uint32_t word)
{
    if (word & 0x80000000u)
        return {static_cast<int>((word >> 26) & 31), static_cast<int>((word >> 21) & 31), static_cast<int>((word >> 16) & 31), 15};
    const int r = (word >> 24) & 15, g = (word >> 20) & 15, b = (word >> 16) & 15;
    return {r << 1 | r >> 3, g << 1 | g >> 3, b << 1 | b >> 3, static_cast<int>(((word >> 28) & 7) << 1)};
}

// y takes the even bits, x the odd ones, up to the smaller count; the larger one's rest goes on top.
uint32_t MortonIndex(uint32_t x, uint32_t y, uint32_t blocksX, uint32_t blocksY)
{
    // Both counts must be powers of two. In an 8x4 grid, x = 5, y = 1 interleaves the low two bits
    // of each into 3, and the remaining x bit adds 1 << 4, giving 19.
    const uint32_t smaller = std::min(blocksX, blocksY);
    uint32_t index = 0, bit = 1, shift = 0;
    for (uint32_t source = 1; source < smaller; source <<= 1, bit <<= 2, ++shift)
    {
        if (y & source)
            index |= bit;
        if (x & source)
            index |= bit << 1;
    }
    const uint32_t rest = (blocksY < blocksX ? x : y) >> shift;
    return index | rest << (2 * shift);
}

bool DecodePVRTC(bool twoBits, int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight, uint8_t* destination)
{
    const int blockWidth = twoBits ? 8 : 4, blockHeight = 4;
    // The smallest stored image is 2x2 blocks, so smaller sizes are decoded as 16x8 or 8x8 and
    // clipped on output.
    const int paddedWidth = std::max(width, twoBits ? 16 : 8), paddedHeight = std::max(height, 8);
    const int blocksX = paddedWidth / blockWidth, blocksY = paddedHeight / blockHeight;
    // Morton order needs power-of-two block counts: a width of 12 at 4 bits gives 3 blocks and is
    // refused.
    if ((blocksX & (blocksX - 1)) != 0 || (blocksY & (blocksY - 1)) != 0)
        return false;

    std::vector<ColorPVRTC> colorA(static_cast<size_t>(blocksX) * blocksY), colorB(colorA.size());
    std::vector<uint32_t> modulation(colorA.size()), colorWord(colorA.size());
    // Blocks are moved from Morton order to row order here, so the later passes can find a
    // neighbour by simple row and column arithmetic.
    for (int by = 0; by < blocksY; ++by)
    {
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* block = source + 8u * MortonIndex(static_cast<uint32_t>(bx), static_cast<uint32_t>(by), static_cast<uint32_t>(blocksX),
                                                             static_cast<uint32_t>(blocksY));
            const size_t i = static_cast<size_t>(by) * blocksX + bx;
            modulation[i] = ReadLE32(block);
            colorWord[i] = ReadLE32(block + 4);
            colorA[i] = ColorA(colorWord[i]);
            colorB[i] = ColorB(colorWord[i]);
        }
    }

    // Modulation weights in eighths, per texel; -1 marks a texel filled from its neighbours.
    const size_t texels = static_cast<size_t>(paddedWidth) * paddedHeight;
    std::vector<int8_t> weight(texels, 0), mode(texels, 0);
    std::vector<uint8_t> punchThrough(texels, 0);
    static const int8_t kStandard[4] = {0, 3, 5, 8};
    for (int by = 0; by < blocksY; ++by)
    {
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const size_t b = static_cast<size_t>(by) * blocksX + bx;
            uint32_t bits = modulation[b];
            const bool modeBit = (colorWord[b] & 1) != 0;
            int8_t fillMode = 0;
            if (twoBits && modeBit)
            {
                // In this mode bit 0 tells how the gaps are filled: clear averages all four
                // neighbours (1), set averages along one axis, with bit 20 choosing vertical (3)
                // over horizontal (2).
                if (bits & 1)
                {
                    fillMode = (bits & (1u << 20)) != 0 ? 3 : 2;
                    // Bit 20 doubled as a flag, so its texel has one real bit left, bit 21.
                    // Copying that down makes the pair 0 or 3, a weight of 0 or 8. Bit 0 is
                    // replaced from bit 1 below for the same reason, and both must happen after
                    // the flags are read.
                    bits = (bits & (1u << 21)) != 0 ? bits | (1u << 20) : bits & ~(1u << 20);
                }
                else
                    fillMode = 1;
                bits = (bits & 2) != 0 ? bits | 1u : bits & ~1u;
            }
            for (int y = 0; y < blockHeight; ++y)
            {
                for (int x = 0; x < blockWidth; ++x)
                {
                    const size_t t = static_cast<size_t>(by * blockHeight + y) * paddedWidth + bx * blockWidth + x;
                    if (!twoBits)
                    {
                        // Two bits per texel, row by row: x = 1, y = 2 is read from bit 18.
                        const int value = static_cast<int>((bits >> (2 * (y * 4 + x))) & 3);
                        if (modeBit)
                        {
                            // Values 1 and 2 both blend half and half; 2 additionally makes the
                            // texel transparent in the final pass.
                            static const int8_t kPunch[4] = {0, 4, 4, 8};
                            weight[t] = kPunch[value];
                            punchThrough[t] = value == 2 ? 1 : 0;
                        }
                        else
                            weight[t] = kStandard[value];
                    }
                    else if (!modeBit)
                        weight[t] = static_cast<int8_t>(((bits >> (y * 8 + x)) & 1) != 0 ? 8 : 0);
                    else if (((x ^ y) & 1) == 0)
                    {
                        // Texels where x + y is even carry 2 bits, taken in row order by shifting.
                        // Sixteen such texels use up exactly the 32 bits, so the loop order must
                        // match the storage.
                        weight[t] = kStandard[bits & 3];
                        bits >>= 2;
                    }
                    else
                    {
                        weight[t] = -1;
                        mode[t] = fillMode;
                    }
                }
            }
        }
    }
    if (twoBits)
    {
        // Coordinates wrap around the image. The size is added first because % keeps the sign of a
        // negative operand, so x = -1 becomes the last column.
        auto at = [&](int x, int y) {
            x = (x + paddedWidth) % paddedWidth;
            y = (y + paddedHeight) % paddedHeight;
            return static_cast<int>(weight[static_cast<size_t>(y) * paddedWidth + x]);
        };
        std::vector<int8_t> filled(weight);
        for (int y = 0; y < paddedHeight; ++y)
        {
            for (int x = 0; x < paddedWidth; ++x)
            {
                const size_t t = static_cast<size_t>(y) * paddedWidth + x;
                if (weight[t] >= 0)
                    continue;
                // A gap's direct neighbours have the opposite parity, across block borders too
                // since block edges are even, so they hold real weights and not -1.
                const int horizontal = at(x - 1, y) + at(x + 1, y), vertical = at(x, y - 1) + at(x, y + 1);
                // Sums are rounded: neighbours 3, 5, 8 and 0 give (16 + 2) / 4 = 4, and a pair 3
                // and 8 gives 12 / 2 = 6.
                if (mode[t] == 1)
                    filled[t] = static_cast<int8_t>((horizontal + vertical + 2) / 4);
                else if (mode[t] == 2)
                    filled[t] = static_cast<int8_t>((horizontal + 1) / 2);
                else
                    filled[t] = static_cast<int8_t>((vertical + 1) / 2);
            }
        }
        weight.swap(filled);
    }

    const int right = std::min(width, destinationWidth), bottom = std::min(height, destinationHeight);
    const int area = blockWidth * blockHeight;
    for (int y = 0; y < bottom; ++y)
    {
        // Block centres sit at (blockWidth / 2, blockHeight / 2); texels blend the four around them.
        const int shiftedY = y - blockHeight / 2 + paddedHeight;
        // py is the block row whose centre lies at or above the texel, qy the one below, v the
        // distance between them in rows. At y = 0 in an 8-row image shiftedY is 6, so py is 1, qy
        // is 0 and v is 2: the top edge blends with the bottom one.
        const int py = (shiftedY / blockHeight) % blocksY, qy = (py + 1) % blocksY, v = shiftedY % blockHeight;
        for (int x = 0; x < right; ++x)
        {
            const int shiftedX = x - blockWidth / 2 + paddedWidth;
            const int px = (shiftedX / blockWidth) % blocksX, qx = (px + 1) % blocksX, u = shiftedX % blockWidth;
            const size_t p = static_cast<size_t>(py) * blocksX + px, q = static_cast<size_t>(py) * blocksX + qx;
            const size_t r = static_cast<size_t>(qy) * blocksX + px, s = static_cast<size_t>(qy) * blocksX + qx;
            // The four weights add up to area. In a 4x4 block u = 1, v = 2 gives 6, 2, 6 and 2,
            // which is 16.
            const int wp = (blockWidth - u) * (blockHeight - v), wq = u * (blockHeight - v), wr = (blockWidth - u) * v, ws = u * v;
            auto blend = [&](const std::vector<ColorPVRTC>& c, int ColorPVRTC::*channel) {
                return c[p].*channel * wp + c[q].*channel * wq + c[r].*channel * wr + c[s].*channel * ws;
            };
            // Sums carry area times 5-bit colour (4-bit alpha): widen to 8 bits.
            auto color8 = [area](int sum) { return (sum * 8 + sum / 4) / area; };
            // Dividing by area after the multiplication keeps the fraction of the blend. Alpha 15
            // in all four blocks sums to 240 at area 16 and gives 255; 14 gives 238.
            auto alpha8 = [area](int sum) { return sum * 17 / area; };
            const int a[4] = {color8(blend(colorA, &ColorPVRTC::r)), color8(blend(colorA, &ColorPVRTC::g)), color8(blend(colorA, &ColorPVRTC::b)),
                              alpha8(blend(colorA, &ColorPVRTC::a))};
            const int b[4] = {color8(blend(colorB, &ColorPVRTC::r)), color8(blend(colorB, &ColorPVRTC::g)), color8(blend(colorB, &ColorPVRTC::b)),
                              alpha8(blend(colorB, &ColorPVRTC::a))};
            const size_t t = static_cast<size_t>(y) * paddedWidth + x;
            const int m = weight[t];
            uint8_t* out = destination + (static_cast<size_t>(y) * destinationWidth + x) * 4;
            // A weight of 0 is pure A and 8 pure B: with 100, 200 and m = 3 the result is 1100 / 8
            // = 137.
            for (int c = 0; c < 4; ++c)
                out[c] = Clamp255((a[c] * (8 - m) + b[c] * m) / 8);
            // This must follow the blend, which writes alpha too; the blended colour stays.
            if (punchThrough[t])
                out[3] = 0;
        }
    }
    return true;
}
}

// Returns false for null pointers, empty sizes, formats without a decoder here, and PVRTC block
// counts that are not powers of two. The RGB and RGBA forms of PVRTC share a decoder because
// opacity is marked in each block colour. The destination may be smaller than the image, which
// crops it without scaling; if larger, the pixels beyond the image are left untouched.
bool DecompressTextureImage(int32_t format, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                            int32_t destinationHeight, uint8_t* destination)
{
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0)
        return false;
    switch (format)
    {
        case kTexFormatDXT1:
        case kTexFormatDXT3:
        case kTexFormatDXT5: return DecodeDXT(format, width, height, source, destinationWidth, destinationHeight, destination);
        case kTexFormatETC_RGB4: return DecodeETC1(width, height, source, destinationWidth, destinationHeight, destination);
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2: return DecodePVRTC(true, width, height, source, destinationWidth, destinationHeight, destination);
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4: return DecodePVRTC(false, width, height, source, destinationWidth, destinationHeight, destination);
        default: return false;
    }
}

// Chooses just the wording of the log line; a format outside the listed ranges is reported by
// number.
void PrintTextureDecompressionWarning(int32_t format)
{
    const char* family = nullptr;
    if (format >= 10 && format <= 12)
        family = "DXT";
    else if (format >= 30 && format <= 33)
        family = "PVRTC";
    else if (format == 34)
        family = "ETC";
    else if (format == 35 || format == 36)
        family = "ATC";
    else if (format >= 41 && format <= 44)
        family = "EAC";
    else if (format >= 45 && format <= 47)
        family = "ETC2";
    else if (format >= 48 && format <= 59)
        family = "ASTC";
    else if (format == 28 || format == 29)
        family = "Crunch";
    if (family != nullptr)
        ConsolePrintf("WARNING: %s texture format is not supported, decompressing texture\n", family);
    else
        ConsolePrintf("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", format);
}
