/*
 * Decodes block-compressed textures on the CPU into RGBA8 rows of destinationWidth texels.
 * DecompressTextureImage turns away null pointers and empty sizes, then picks a decoder by format
 * number. ETC, EAC and ATC go through DecodeBlocks, where a block function fills a 4x4 tile that
 * StoreTile clips into the destination; DXT runs a similar loop of its own around squish. PVRTC is
 * decoded as a whole image because its texels depend on neighbouring blocks, and ASTC is handed to
 * astcenc. The state shared between calls is the mutex-guarded pool of ASTC contexts.
 */
#include "Runtime/Graphics/TextureDecompression.h"

// Must stand before the include: astcenc.h reads it to decide how its functions are declared, and
// without it the names would not match those of the shared library.
#define ASTCENC_DYNAMIC_LIBRARY 1  // the shared library exports the C names
#include <astcenc.h>
#include <squish.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Builds the word byte by byte, so it works at any alignment and host byte order: the bytes 78 56
// 34 12 give 0x12345678.
uint32_t ReadLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Writes a decoded blockWidth x blockHeight tile at (x, y), clipped to the visible size and the destination.
void StoreTile(const uint8_t* tile, int blockWidth, int blockHeight, int x, int y, int width, int height, int destinationWidth,
               int destinationHeight, uint8_t* destination)
{
    // The smaller of level and destination cuts the tile: with both 6 wide, a tile at x = 4 gives
    // 2 columns. Destination texels outside that area keep what they held.
    const int right = std::min(width, destinationWidth), bottom = std::min(height, destinationHeight);
    for (int ty = 0; ty < blockHeight && y + ty < bottom; ++ty)
    {
        // The column count is the same for every row of the tile, so a tile wholly to the right of
        // the edge can be dropped at once.
        const int columns = std::min(blockWidth, right - x);
        if (columns <= 0)
            return;
        std::memcpy(destination + (static_cast<size_t>(y + ty) * destinationWidth + x) * 4, tile + static_cast<size_t>(ty) * blockWidth * 4,
                    static_cast<size_t>(columns) * 4);
    }
}

// --- DXT1/3/5: the squish library ---

bool DecodeDXT(int format, int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight, uint8_t* destination)
{
    // Whatever is not DXT1 or DXT3 is taken as DXT5, so the caller may pass only these three
    // formats.
    const int flags = format == kTexFormatDXT1 ? squish::kDxt1 : format == kTexFormatDXT3 ? squish::kDxt3 : squish::kDxt5;
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    uint8_t tile[16 * 4];
    const int right = std::min(width, destinationWidth), bottom = std::min(height, destinationHeight);
    for (int y = 0; y < height; y += 4)
    {
        for (int x = 0; x < width; x += 4)
        {
            squish::Decompress(tile, source, flags);
            if (format == kTexFormatDXT1)  // the opaque variant: its "transparent" index is black
            {
                for (int i = 0; i < 16; ++i)
                    tile[i * 4 + 3] = 255;
            }
            // Advances for every block of the level, even one the destination clips away, because
            // the blocks lie back to back and the next one is found only by this step.
            source += blockBytes;
            // With right = 6, the block at x = 0 is copied here (4 <= 6), while the one at x = 4
            // would end at 8 and goes to StoreTile.
            if (x + 4 <= right && y + 4 <= bottom)
            {
                // A whole block inside the image: four rows of fixed size, copied inline.
                uint8_t* row = destination + (static_cast<size_t>(y) * destinationWidth + x) * 4;
                for (int ty = 0; ty < 4; ++ty)
                    std::memcpy(row + static_cast<size_t>(ty) * destinationWidth * 4, tile + ty * 16, 16);
            }
            else
            {
                StoreTile(tile, 4, 4, x, y, width, height, destinationWidth, destinationHeight, destination);
            }
        }
    }
    return true;
}

// --- ETC1: the individual and differential blocks (ETC2 keeps them) ---

const int kETCModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

// Needed before narrowing to a byte: base plus modifier can leave the range, and 260 cast directly
// would wrap round to 4 instead of staying at 255.
uint8_t Clamp255(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// How a block of the punch-through format reads: never individual mode; without the opaque bit
// index 2 is transparent black and the modifiers of indices 0 and 2 are zero.
enum ETCPunchThrough
{
    kETCNoPunchThrough,
    kETCPunchOpaque,
    kETCPunchTransparent,
};

// Splits the block into two halves, each with a base colour and a modifier table, builds four
// colours per half and lets each texel's 2-bit index pick one. DecodeETC2Modes calls it for
// individual blocks and for differential ones whose colour sums stay within 0-31.
void DecodeETC1Block(const uint8_t* block, uint8_t tile[16 * 4], ETCPunchThrough punch = kETCNoPunchThrough)
{
    // The first four bytes carry base colours, table numbers and mode bits, the last four the
    // texel indices; both are read with the first byte on top.
    const uint32_t high = static_cast<uint32_t>(block[0]) << 24 | static_cast<uint32_t>(block[1]) << 16 | static_cast<uint32_t>(block[2]) << 8 | block[3];
    const uint32_t low = static_cast<uint32_t>(block[4]) << 24 | static_cast<uint32_t>(block[5]) << 16 | static_cast<uint32_t>(block[6]) << 8 | block[7];
    // In the punch-through format bit 1 is the opaque bit, so it must not be read as the mode
    // here; such blocks are differential whatever it holds.
    const bool differential = punch != kETCNoPunchThrough || (high & 2) != 0;
    const bool flip = (high & 1) != 0;
    int base[2][3];
    for (int c = 0; c < 3; ++c)
    {
        const int shift = 27 - 8 * c;  // red at bits 31-27, green 23-19, blue 15-11
        if (differential)
        {
            // The second colour is the first plus a signed 3-bit step: stored 5 means -3, so a
            // first value of 20 gives 17.
            const int first = static_cast<int>((high >> shift) & 31);
            int delta = static_cast<int>((high >> (shift - 3)) & 7);
            if (delta >= 4)
                delta -= 8;
            const int second = std::clamp(first + delta, 0, 31);
            // Repeats the top bits in the low ones so that 5 bits fill the whole byte range: 31
            // becomes 255, 16 becomes 132 and 0 stays 0.
            base[0][c] = (first << 3) | (first >> 2);
            base[1][c] = (second << 3) | (second >> 2);
        }
        else
        {
            const int first = static_cast<int>((high >> (shift + 1)) & 15);
            const int second = static_cast<int>((high >> (shift - 3)) & 15);
            // Multiplying by 17 repeats the 4-bit value in both halves of the byte: 15 becomes
            // 255, 8 becomes 136.
            base[0][c] = first * 17;
            base[1][c] = second * 17;
        }
    }
    const int table[2] = {static_cast<int>((high >> 5) & 7), static_cast<int>((high >> 2) & 7)};
    // The four colours of each half, made once; texels then only pick one.
    uint8_t palette[2][4][4];
    for (int sub = 0; sub < 2; ++sub)
    {
        for (int index = 0; index < 4; ++index)
        {
            uint8_t* colour = palette[sub][index];
            if (punch == kETCPunchTransparent && index == 2)
            {
                std::memset(colour, 0, 4);
                continue;
            }
            // The low index bit picks the small or large modifier and the high bit makes it
            // negative: with table 0, indices 0 to 3 give +2, +8, -2 and -8. In a transparent
            // block index 0 is the plain base colour.
            const int magnitude = punch == kETCPunchTransparent && (index & 1) == 0 ? 0 : kETCModifiers[table[sub]][index & 1];
            const int modifier = (index & 2) != 0 ? -magnitude : magnitude;
            for (int c = 0; c < 3; ++c)
                colour[c] = Clamp255(base[sub][c] + modifier);
            colour[3] = 255;
        }
    }
    for (int x = 0; x < 4; ++x)
    {
        for (int y = 0; y < 4; ++y)
        {
            // Indices are stored column by column, but the tile is row by row. The texel at x = 1,
            // y = 2 has i = 6, takes its high bit from bit 22 and its low bit from bit 6, and
            // lands in tile slot 9.
            const int i = x * 4 + y;
            // With flip the halves lie one above the other (rows 0-1 and 2-3), without it side by
            // side (columns 0-1 and 2-3).
            const int sub = flip ? (y >= 2 ? 1 : 0) : (x >= 2 ? 1 : 0);
            const int index = static_cast<int>(((low >> (16 + i)) & 1) << 1 | ((low >> i) & 1));
            std::memcpy(tile + (y * 4 + x) * 4, palette[sub][index], 4);
        }
    }
}

// --- ETC2 RGB: the ETC1 modes plus T, H and planar, chosen by overflowing differential colours ---

const int kETC2Distances[8] = {3, 6, 11, 16, 23, 32, 41, 64};

// Puts the first byte in bits 63-56, which is the numbering that the Bits calls on the result rely
// on.
uint64_t ReadBE64(const uint8_t* p)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | p[i];
    return value;
}

// Both ends are inclusive: Bits(block, 58, 56) shifts by 56 and masks with 7. The range must be
// narrower than 64 bits, since a shift by the full width is undefined.
uint32_t Bits(uint64_t block, int high, int low) { return static_cast<uint32_t>((block >> low) & ((uint64_t(1) << (high - low + 1)) - 1)); }

// Shared by the T and H modes: each texel picks one of four ready paint colours by its index, read
// column by column as in DecodeETC1Block. Paint values may lie outside 0-255, as they are clamped
// here.
void StorePaint(uint64_t block, const int paint[4][3], uint8_t tile[16 * 4], bool transparentIndex2)
{
    for (int x = 0; x < 4; ++x)
    {
        for (int y = 0; y < 4; ++y)
        {
            const int i = x * 4 + y;
            const int index = static_cast<int>(Bits(block, 16 + i, 16 + i) << 1 | Bits(block, i, i));
            uint8_t* texel = tile + (y * 4 + x) * 4;
            if (transparentIndex2 && index == 2)
            {
                std::memset(texel, 0, 4);
                continue;
            }
            for (int c = 0; c < 3; ++c)
                texel[c] = Clamp255(paint[index][c]);
            texel[3] = 255;
        }
    }
}

// Adds each channel's 3-bit step to its 5-bit base and uses an impossible sum as the mode signal.
// The order of the tests is part of the format: red out of range means T whatever green and blue
// say, then green means H, then blue means planar.
void DecodeETC2Modes(const uint8_t* bytes, uint8_t tile[16 * 4], bool punchThrough)
{
    const uint64_t block = ReadBE64(bytes);
    // With punch-through alpha the differential bit is the opaque bit and every block is differential.
    const bool opaque = Bits(block, 33, 33) != 0;
    const ETCPunchThrough punch = !punchThrough ? kETCNoPunchThrough : (opaque ? kETCPunchOpaque : kETCPunchTransparent);
    const bool transparentIndex2 = punch == kETCPunchTransparent;
    // An individual block has no steps to add, so the sums below would be meaningless for it and
    // it leaves early.
    if (!punchThrough && !opaque)
    {
        DecodeETC1Block(bytes, tile);
        return;
    }
    auto delta = [](uint32_t d) { return d >= 4 ? static_cast<int>(d) - 8 : static_cast<int>(d); };
    // The sum runs from -4 to 34. A stored 30 with step 3 gives 33 and selects T mode, while 30
    // with step 1 gives 31 and is an ordinary colour.
    const int r = static_cast<int>(Bits(block, 63, 59)) + delta(Bits(block, 58, 56));
    const int g = static_cast<int>(Bits(block, 55, 51)) + delta(Bits(block, 50, 48));
    const int b = static_cast<int>(Bits(block, 47, 43)) + delta(Bits(block, 42, 40));
    auto four = [](uint32_t v) { return static_cast<int>(v * 17); };
    if (r < 0 || r > 31)
    {
        // T mode: one colour alone, the other spread by a distance.
        const int c1[3] = {four(Bits(block, 60, 59) << 2 | Bits(block, 57, 56)), four(Bits(block, 55, 52)), four(Bits(block, 51, 48))};
        const int c2[3] = {four(Bits(block, 47, 44)), four(Bits(block, 43, 40)), four(Bits(block, 39, 36))};
        const int d = kETC2Distances[Bits(block, 35, 34) << 1 | Bits(block, 32, 32)];
        // Index 0 is the lone colour and index 2 the second colour unchanged; indices 1 and 3 move
        // all channels of the second colour up or down by d.
        const int paint[4][3] = {{c1[0], c1[1], c1[2]}, {c2[0] + d, c2[1] + d, c2[2] + d}, {c2[0], c2[1], c2[2]}, {c2[0] - d, c2[1] - d, c2[2] - d}};
        StorePaint(block, paint, tile, transparentIndex2);
    }
    else if (g < 0 || g > 31)
    {
        // H mode: both colours spread by a distance whose low bit is the colours' order.
        const uint32_t r1 = Bits(block, 62, 59), g1 = Bits(block, 58, 56) << 1 | Bits(block, 52, 52), b1 = Bits(block, 51, 51) << 3 | Bits(block, 49, 47);
        const uint32_t r2 = Bits(block, 46, 43), g2 = Bits(block, 42, 39), b2 = Bits(block, 38, 35);
        const uint32_t first = r1 << 8 | g1 << 4 | b1, second = r2 << 8 | g2 << 4 | b2;
        // Swapping the two colours changes the low bit of the table index without spending a
        // stored bit. With bits 34 and 32 set, the distance is 64 when first >= second and 41
        // otherwise.
        const int d = kETC2Distances[Bits(block, 34, 34) << 2 | Bits(block, 32, 32) << 1 | (first >= second ? 1 : 0)];
        const int c1[3] = {four(r1), four(g1), four(b1)}, c2[3] = {four(r2), four(g2), four(b2)};
        const int paint[4][3] = {{c1[0] + d, c1[1] + d, c1[2] + d}, {c1[0] - d, c1[1] - d, c1[2] - d}, {c2[0] + d, c2[1] + d, c2[2] + d},
                                 {c2[0] - d, c2[1] - d, c2[2] - d}};
        StorePaint(block, paint, tile, transparentIndex2);
    }
    else if (b < 0 || b > 31)
    {
        // Planar: colours at the origin, the right and the bottom, extrapolated linearly.
        auto six = [](uint32_t v) { return static_cast<int>(v << 2 | v >> 4); };
        auto seven = [](uint32_t v) { return static_cast<int>(v << 1 | v >> 6); };
        const int o[3] = {six(Bits(block, 62, 57)), seven(Bits(block, 56, 56) << 6 | Bits(block, 54, 49)),
                          six(Bits(block, 48, 48) << 5 | Bits(block, 44, 43) << 3 | Bits(block, 41, 39))};
        const int h[3] = {six(Bits(block, 38, 34) << 1 | Bits(block, 32, 32)), seven(Bits(block, 31, 25)), six(Bits(block, 24, 19))};
        const int v[3] = {six(Bits(block, 18, 13)), seven(Bits(block, 12, 6)), six(Bits(block, 5, 0))};
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 4; ++x)
            {
                uint8_t* texel = tile + (y * 4 + x) * 4;
                // Adds a quarter of the way to h per column and to v per row, the 2 rounding to
                // nearest. With o = 100, h = 140 and v = 100, the texel at x = 1, y = 0 is (40 +
                // 400 + 2) >> 2 = 110. Both slopes together can overshoot, hence the clamp.
                for (int c = 0; c < 3; ++c)
                    texel[c] = Clamp255((x * (h[c] - o[c]) + y * (v[c] - o[c]) + 4 * o[c] + 2) >> 2);
                texel[3] = 255;
            }
        }
    }
    else
        DecodeETC1Block(bytes, tile, punch);
}

void DecodeETC2Block(const uint8_t* bytes, uint8_t tile[16 * 4])
{
    DecodeETC2Modes(bytes, tile, false);
}

void DecodeETC2PunchThroughBlock(const uint8_t* bytes, uint8_t tile[16 * 4])
{
    DecodeETC2Modes(bytes, tile, true);
}

// --- EAC: one 11-bit (or, for ETC2 alpha, 8-bit) channel a block ---

const int kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12}, {-2, -4, -6, -13, 1, 3, 5, 12},
    {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},  {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},
    {-2, -6, -8, -10, 1, 5, 7, 9},  {-2, -5, -8, -10, 1, 4, 7, 9},   {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},   {-3, -5, -7, -9, 2, 4, 6, 8},
};

// Writes the channel of the 16 texels (column by column in the block) as 8-bit values at the given byte of each texel.
// kind: 0 8-bit alpha, 1 unsigned 11-bit, 2 signed 11-bit.
void DecodeEACBlock(const uint8_t* bytes, int kind, uint8_t tile[16 * 4], int channel)
{
    const uint64_t block = ReadBE64(bytes);
    const int multiplier = static_cast<int>(Bits(block, 55, 52));
    const int* table = kEACModifiers[Bits(block, 51, 48)];
    for (int i = 0; i < 16; ++i)
    {
        const int x = i / 4, y = i % 4;
        // The 3-bit indices run downwards from bit 47: i = 0 reads bits 47-45 and i = 15 reads
        // bits 2-0.
        const int modifier = table[Bits(block, 47 - 3 * i, 45 - 3 * i)];
        int value;
        if (kind == 0)
            value = std::clamp(static_cast<int>(Bits(block, 63, 56)) + modifier * multiplier, 0, 255);
        else if (kind == 1)
        {
            // Works in 11 bits and then drops three. Base 128, modifier -3 and multiplier 4 give
            // 1024 + 4 - 96 = 932, stored as 116. A multiplier of 0 still applies the modifier,
            // unscaled, as the finest step.
            const int eleven = std::clamp(static_cast<int>(Bits(block, 63, 56)) * 8 + 4 + modifier * (multiplier != 0 ? multiplier * 8 : 1), 0, 2047);
            value = eleven >> 3;
        }
        else
        {
            // The cast makes the base signed, and -128 * 8 = -1024 is held at -1023 so that the
            // range is symmetric. It is then mapped to 0-255: -1023 gives 0, 0 gives 127 and 1023
            // gives 255.
            const int base = static_cast<int8_t>(Bits(block, 63, 56));
            const int eleven = std::clamp(base * 8 + modifier * (multiplier != 0 ? multiplier * 8 : 1), -1023, 1023);
            value = (eleven + 1023) * 255 / 2046;
        }
        tile[(y * 4 + x) * 4 + channel] = static_cast<uint8_t>(value);
    }
}

// --- ATC: DXT-like colour blocks with their own interpolation; alpha as in DXT5 ---

void ExpandColor(uint32_t word, bool fiveFiveFive, int out[3])
{
    if (fiveFiveFive)
    {
        const uint32_t r = (word >> 10) & 31, g = (word >> 5) & 31, b = word & 31;
        out[0] = static_cast<int>(r << 3 | r >> 2);
        out[1] = static_cast<int>(g << 3 | g >> 2);
        out[2] = static_cast<int>(b << 3 | b >> 2);
    }
    else
    {
        const uint32_t r = (word >> 11) & 31, g = (word >> 5) & 63, b = word & 31;
        out[0] = static_cast<int>(r << 3 | r >> 2);
        out[1] = static_cast<int>(g << 2 | g >> 4);
        out[2] = static_cast<int>(b << 3 | b >> 2);
    }
}

// The two end colours have different layouts, 5-5-5 first and 5-6-5 second. Alpha is set to 255,
// so a format with alpha must write it after this call.
void DecodeATCColorBlock(const uint8_t* block, uint8_t tile[16 * 4])
{
    const uint32_t word0 = static_cast<uint32_t>(block[0] | block[1] << 8), word1 = static_cast<uint32_t>(block[2] | block[3] << 8);
    int c0[3], c1[3], palette[4][3];
    ExpandColor(word0, true, c0);
    ExpandColor(word1, false, c1);
    for (int c = 0; c < 3; ++c)
    {
        // The flag selects a palette with black and a darkened first colour: c0 = 200 and c1 = 100
        // give 175 for index 1, and c0 = 20 with c1 = 255 would be negative and stops at 0.
        if (word0 & 0x8000)
        {
            palette[0][c] = 0;
            palette[1][c] = std::max(c0[c] - c1[c] / 4, 0);
            palette[2][c] = c0[c];
            palette[3][c] = c1[c];
        }
        else
        {
            // Without the flag the middle entries lie at one and two thirds: ends 0 and 255 give
            // 85 and 170.
            palette[0][c] = c0[c];
            palette[1][c] = (2 * c0[c] + c1[c]) / 3;
            palette[2][c] = (c0[c] + 2 * c1[c]) / 3;
            palette[3][c] = c1[c];
        }
    }
    const uint32_t indices = ReadLE32(block + 4);
    // Two bits per texel, lowest first and row by row, so texel 5 (x = 1, y = 1) reads bits 10-11
    // and needs no reordering for the tile.
    for (int i = 0; i < 16; ++i)
    {
        const int index = static_cast<int>((indices >> (2 * i)) & 3);
        for (int c = 0; c < 3; ++c)
            tile[i * 4 + c] = static_cast<uint8_t>(palette[index][c]);
        tile[i * 4 + 3] = 255;
    }
}

// Replaces only the alpha byte of each texel, leaving the colours decoded before it.
void DecodeInterpolatedAlpha(const uint8_t* block, uint8_t tile[16 * 4])
{
    const int a0 = block[0], a1 = block[1];
    int palette[8] = {a0, a1};
    // The order of the ends chooses the palette. 255 and 0 give six steps between them, starting
    // 218, 182; 0 and 255 give four steps, 51 to 204, plus fixed 0 and 255. Equal ends take the
    // second form.
    if (a0 > a1)
    {
        for (int i = 1; i < 7; ++i)
            palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    }
    else
    {
        for (int i = 1; i < 5; ++i)
            palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    // Sixteen 3-bit indices fill six bytes and cross byte borders, so they are gathered into one
    // number first, lowest byte first.
    uint64_t indices = 0;
    for (int b = 0; b < 6; ++b)
        indices |= static_cast<uint64_t>(block[2 + b]) << (8 * b);
    for (int i = 0; i < 16; ++i)
        tile[i * 4 + 3] = static_cast<uint8_t>(palette[(indices >> (3 * i)) & 7]);
}

// Runs a 4x4 block decoder over the image. The level's stored size counts texel rows, not whole
// blocks, so for edges that are not multiples of 4 it can end inside the last block row: blocks
// beyond sourceBytes are never read and come out as zeros.
template<class DecodeBlock>
bool DecodeBlocks(int blockBytes, size_t sourceBytes, int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight,
                  uint8_t* destination, DecodeBlock decode)
{
    uint8_t tile[16 * 4];
    size_t offset = 0;
    for (int y = 0; y < height; y += 4)
    {
        for (int x = 0; x < width; x += 4)
        {
            // Every decoder writes all 16 texels.
            if (offset + static_cast<size_t>(blockBytes) <= sourceBytes)
                decode(source + offset, tile);
            else
                std::memset(tile, 0, sizeof(tile));
            // Counts the block even when it was not read, so that the offset keeps matching the
            // block's position in the image.
            offset += static_cast<size_t>(blockBytes);
            StoreTile(tile, 4, 4, x, y, width, height, destinationWidth, destinationHeight, destination);
        }
    }
    return true;
}

// --- ASTC: the astcenc library, decompression only ---

void PrintASTCError(const char* file, int line)
{
    ConsolePrintf("ASTCenc: Internal error: File=%s Line=%d\n", file, line);
}

// Decompress-only LDR contexts, kept per block edge for the life of the process. A context decodes
// one image at a time, so a thread takes one from the free list (made on first need) and puts it
// back; the device worker and the main thread may then decode at once.
struct ASTCContextPool
{
    std::mutex mutex;
    std::vector<astcenc_context*> free[6];
    ~ASTCContextPool()
    {
        for (std::vector<astcenc_context*>& contexts : free)
            for (astcenc_context* context : contexts)
                astcenc_context_free(context);
    }
};

ASTCContextPool& GetASTCContextPool()
{
    // Built on the first ASTC decode; the language makes that initialisation happen once even when
    // two threads arrive together.
    static ASTCContextPool pool;
    return pool;
}

// Returns a context that the caller alone uses until it hands it to ReleaseASTCContext with the
// same edgeIndex, or null when the library refuses to make one.
astcenc_context* AcquireASTCContext(int edgeIndex, unsigned edge)
{
    ASTCContextPool& pool = GetASTCContextPool();
    {
        // The lock covers only the look into the list. A new context is made outside it, so a
        // thread doing that slower work does not hold up the others.
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (!pool.free[edgeIndex].empty())
        {
            astcenc_context* context = pool.free[edgeIndex].back();
            pool.free[edgeIndex].pop_back();
            return context;
        }
    }
    astcenc_config config;
    astcenc_context* context = nullptr;
    if (astcenc_config_init(ASTCENC_PRF_LDR, edge, edge, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config) != ASTCENC_SUCCESS)
    {
        PrintASTCError(__FILE__, __LINE__);
        return nullptr;
    }
    // Allocated for one thread, which is why the decode call passes thread index 0.
    if (astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
    {
        PrintASTCError(__FILE__, __LINE__);
        return nullptr;
    }
    return context;
}

void ReleaseASTCContext(int edgeIndex, astcenc_context* context)
{
    ASTCContextPool& pool = GetASTCContextPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.free[edgeIndex].push_back(context);
}

bool DecodeASTC(int format, int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight, uint8_t* destination)
{
    static const unsigned kBlockEdges[6] = {4, 5, 6, 8, 10, 12};
    // The twelve formats are two runs of six block sizes, so the remainder serves both: offsets 2
    // and 8 from the first format both give index 2, a 6x6 block.
    const int edgeIndex = (format - kTexFormatASTC_RGB_4x4) % 6;
    astcenc_context* context = AcquireASTCContext(edgeIndex, kBlockEdges[edgeIndex]);
    if (context == nullptr)
        return false;
    // A destination of the level's width takes the texels directly; others go through a copy.
    const bool direct = destinationWidth == width && destinationHeight >= height;
    // The library writes rows exactly width texels apart. A 100-wide level bound for a 128-wide
    // destination therefore needs this buffer, and its rows are spaced out again below.
    std::vector<uint8_t> texels(direct ? 0 : static_cast<size_t>(width) * height * 4);
    void* slices[1] = {direct ? static_cast<void*>(destination) : static_cast<void*>(texels.data())};
    astcenc_image image{static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const size_t length = CalculateImageSize(width, height, format);
    const bool decoded = astcenc_decompress_image(context, source, length, &image, &identity, 0) == ASTCENC_SUCCESS;
    // Given back before the result is looked at, so that a failed decode does not lose the context
    // from the pool.
    ReleaseASTCContext(edgeIndex, context);
    if (!decoded)
    {
        PrintASTCError(__FILE__, __LINE__);
        return false;
    }
    if (direct)
        return true;
    // Copies only what both level and destination have, each side stepping by its own row width.
    const int right = std::min(width, destinationWidth), bottom = std::min(height, destinationHeight);
    for (int y = 0; y < bottom; ++y)
        std::memcpy(destination + static_cast<size_t>(y) * destinationWidth * 4, texels.data() + static_cast<size_t>(y) * width * 4,
                    static_cast<size_t>(right) * 4);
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

// Bit 15 marks an opaque colour of 5, 5 and 4 bits; otherwise 3 bits go to alpha and the colours
// shrink to 4, 4 and 3. All are widened to 5 bits by repeating top bits: a 3-bit blue of 5 becomes
// 22. Bit 0 is skipped because DecodePVRTC reads it as the modulation mode.
ColorPVRTC ColorA(uint32_t word)
{
    if (word & 0x8000)
        return {static_cast<int>((word >> 10) & 31), static_cast<int>((word >> 5) & 31),
                static_cast<int>(((word >> 1) & 15) << 1 | ((word >> 4) & 1)), 15};
    const int r = (word >> 8) & 15, g = (word >> 4) & 15, b = (word >> 1) & 7;
    // Translucent alpha is doubled to the 4-bit scale, so it reaches 14 at most; 15 comes only
    // from the opaque form.
    return {r << 1 | r >> 3, g << 1 | g >> 3, b << 2 | b >> 1, static_cast<int>(((word >> 12) & 7) << 1)};
}

// The same scheme in the upper half of the word, with bit 31 as the opaque flag. Blue has one bit
// more than in ColorA, since no mode bit takes its place.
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
    // In a grid of 8x4 blocks, block (5, 2) interleaves the low two bits of each into 6. The rest
    // of x, 5 >> 2 = 1, goes above them as 16, giving index 22. Block counts must be powers of
    // two, or indices would leave gaps.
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

// Works in passes: unpack all blocks into row order, work out a blend weight for each texel, fill
// the weights that 2-bit blocks leave out, then blend the upscaled colours. Returns false, with
// nothing written, when the block counts are not powers of two.
bool DecodePVRTC(bool twoBits, int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight, uint8_t* destination)
{
    const int blockWidth = twoBits ? 8 : 4, blockHeight = 4;
    // The smallest stored image is two blocks each way, so tiny levels are decoded at that size
    // and only their visible corner is written.
    const int paddedWidth = std::max(width, twoBits ? 16 : 8), paddedHeight = std::max(height, 8);
    const int blocksX = paddedWidth / blockWidth, blocksY = paddedHeight / blockHeight;
    // A power of two has a single bit set, so n & (n - 1) is 0 for 8 (1000 & 0111) but 4 for 6
    // (110 & 101).
    if ((blocksX & (blocksX - 1)) != 0 || (blocksY & (blocksY - 1)) != 0)
        return false;

    std::vector<ColorPVRTC> colorA(static_cast<size_t>(blocksX) * blocksY), colorB(colorA.size());
    std::vector<uint32_t> modulation(colorA.size()), colorWord(colorA.size());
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
    // The four 2-bit values as eighths of the second colour, near 0, 1/3, 2/3 and 1.
    static const int8_t kStandard[4] = {0, 3, 5, 8};
    for (int by = 0; by < blocksY; ++by)
    {
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const size_t b = static_cast<size_t>(by) * blocksX + bx;
            uint32_t bits = modulation[b];
            const bool modeBit = (colorWord[b] & 1) != 0;
            int8_t fillMode = 0;
            // Such a block stores 2-bit weights for half its 32 texels in a checkerboard, which
            // uses up all 32 bits. The fill mode therefore borrows the low bits of two samples.
            if (twoBits && modeBit)
            {
                if (bits & 1)
                {
                    // Bit 20 must be read as the flag before the next line overwrites it. That
                    // line copies bit 21 into it, so the sample there can only be 0 or 3, weight 0
                    // or 8.
                    fillMode = (bits & (1u << 20)) != 0 ? 3 : 2;
                    bits = (bits & (1u << 21)) != 0 ? bits | (1u << 20) : bits & ~(1u << 20);
                }
                else
                    fillMode = 1;
                // Bit 0 was a flag as well, and is repaired from bit 1 in the same way whichever
                // fill mode was chosen.
                bits = (bits & 2) != 0 ? bits | 1u : bits & ~1u;
            }
            for (int y = 0; y < blockHeight; ++y)
            {
                for (int x = 0; x < blockWidth; ++x)
                {
                    const size_t t = static_cast<size_t>(by * blockHeight + y) * paddedWidth + bx * blockWidth + x;
                    if (!twoBits)
                    {
                        // Two bits per texel, row by row from the lowest: x = 2, y = 1 reads bits
                        // 12-13.
                        const int value = static_cast<int>((bits >> (2 * (y * 4 + x))) & 3);
                        if (modeBit)
                        {
                            static const int8_t kPunch[4] = {0, 4, 4, 8};
                            // Values 1 and 2 both mix the colours half and half; value 2 also
                            // marks the texel, whose alpha is cleared after blending.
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
                        // Takes the next sample and shifts it away, so the loops must visit texels
                        // row by row, left to right, for samples and positions to agree.
                        weight[t] = kStandard[bits & 3];
                        bits >>= 2;
                    }
                    else
                    {
                        // No weight is stored for this texel; the fill pass below replaces the -1,
                        // which must not reach the blend.
                        weight[t] = -1;
                        mode[t] = fillMode;
                    }
                }
            }
        }
    }
    if (twoBits)
    {
        // Wraps at the edges, so the left neighbour of x = 0 is the last column. The size is added
        // first because % of a negative number would stay negative.
        auto at = [&](int x, int y) {
            x = (x + paddedWidth) % paddedWidth;
            y = (y + paddedHeight) % paddedHeight;
            return static_cast<int>(weight[static_cast<size_t>(y) * paddedWidth + x]);
        };
        // Starts as a copy so that stored weights carry over, while at() keeps reading the
        // unfilled ones and the result does not depend on the visiting order.
        std::vector<int8_t> filled(weight);
        for (int y = 0; y < paddedHeight; ++y)
        {
            for (int x = 0; x < paddedWidth; ++x)
            {
                const size_t t = static_cast<size_t>(y) * paddedWidth + x;
                if (weight[t] >= 0)
                    continue;
                // With neighbours 8 and 3 beside and 5 and 0 above and below, mode 1 gives (11 + 5
                // + 2) / 4 = 4, mode 2 gives (11 + 1) / 2 = 6 and mode 3 gives (5 + 1) / 2 = 3.
                const int horizontal = at(x - 1, y) + at(x + 1, y), vertical = at(x, y - 1) + at(x, y + 1);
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
        // In an image 8 high, y = 0 shifts to 6: the upper block row is the last one (1), the
        // lower wraps to 0, and v = 2 puts the texel halfway between them. At y = 2, v is 0 and
        // block row 0 counts alone.
        const int py = (shiftedY / blockHeight) % blocksY, qy = (py + 1) % blocksY, v = shiftedY % blockHeight;
        for (int x = 0; x < right; ++x)
        {
            const int shiftedX = x - blockWidth / 2 + paddedWidth;
            const int px = (shiftedX / blockWidth) % blocksX, qx = (px + 1) % blocksX, u = shiftedX % blockWidth;
            const size_t p = static_cast<size_t>(py) * blocksX + px, q = static_cast<size_t>(py) * blocksX + qx;
            const size_t r = static_cast<size_t>(qy) * blocksX + px, s = static_cast<size_t>(qy) * blocksX + qx;
            // The four weights add up to area. In a 4x4 block, u = 1 and v = 2 give 6, 2, 6 and 2,
            // together 16.
            const int wp = (blockWidth - u) * (blockHeight - v), wq = u * (blockHeight - v), wr = (blockWidth - u) * v, ws = u * v;
            auto blend = [&](const std::vector<ColorPVRTC>& c, int ColorPVRTC::*channel) {
                return c[p].*channel * wp + c[q].*channel * wq + c[r].*channel * wr + c[s].*channel * ws;
            };
            // Sums carry area times 5-bit colour (4-bit alpha): widen to 8 bits.
            auto color8 = [area](int sum) { return (sum * 8 + sum / 4) / area; };
            // Dividing last keeps the precision of the blend: full 4-bit alpha gives 15 * 17 =
            // 255, and the translucent maximum 14 gives 238.
            auto alpha8 = [area](int sum) { return sum * 17 / area; };
            const int a[4] = {color8(blend(colorA, &ColorPVRTC::r)), color8(blend(colorA, &ColorPVRTC::g)), color8(blend(colorA, &ColorPVRTC::b)),
                              alpha8(blend(colorA, &ColorPVRTC::a))};
            const int b[4] = {color8(blend(colorB, &ColorPVRTC::r)), color8(blend(colorB, &ColorPVRTC::g)), color8(blend(colorB, &ColorPVRTC::b)),
                              alpha8(blend(colorB, &ColorPVRTC::a))};
            // Weights are laid out by the padded width and the output by the destination's, so the
            // two positions cannot share an index.
            const size_t t = static_cast<size_t>(y) * paddedWidth + x;
            const int m = weight[t];
            uint8_t* out = destination + (static_cast<size_t>(y) * destinationWidth + x) * 4;
            // Blends in eighths: a = 80, b = 160 and m = 3 give (400 + 480) / 8 = 110.
            for (int c = 0; c < 4; ++c)
                out[c] = Clamp255((a[c] * (8 - m) + b[c] * m) / 8);
            // Clears alpha only; the blended colour stays in the texel.
            if (punchThrough[t])
                out[3] = 0;
        }
    }
    return true;
}
}

// Writes RGBA8 and returns false for a null pointer, an empty level, a format without a decoder or
// a decoder that fails. The destination must hold destinationWidth * destinationHeight * 4 bytes;
// it may be smaller or larger than the level, which is clipped and never scaled.
bool DecompressTextureImage(int32_t format, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                            int32_t destinationHeight, uint8_t* destination)
{
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0)
        return false;
    // Bounds the reads in DecodeBlocks, which fills blocks beyond this size with zeros.
    const size_t sourceBytes = CalculateImageSize(width, height, format);
    switch (format)
    {
        case kTexFormatDXT1:
        case kTexFormatDXT3:
        case kTexFormatDXT5: return DecodeDXT(format, width, height, source, destinationWidth, destinationHeight, destination);
        // ETC2 decodes every valid ETC1 block alike; the blocks ETC1 leaves undefined read as ETC2 does.
        case kTexFormatETC_RGB4:
        case kTexFormatETC2_RGB:
            return DecodeBlocks(8, sourceBytes, width, height, source, destinationWidth, destinationHeight, destination, &DecodeETC2Block);
        case kTexFormatETC2_RGBA1:
            return DecodeBlocks(8, sourceBytes, width, height, source, destinationWidth, destinationHeight, destination, &DecodeETC2PunchThroughBlock);
        case kTexFormatETC2_RGBA8:
            // Alpha is in the first 8 bytes and colour in the last 8. Colour has to be decoded
            // first, since it sets every alpha to 255, which the second call replaces.
            return DecodeBlocks(16, sourceBytes, width, height, source, destinationWidth, destinationHeight, destination, [](const uint8_t* block, uint8_t* tile) {
                DecodeETC2Block(block + 8, tile);
                DecodeEACBlock(block, 0, tile, 3);
            });
        case kTexFormatEAC_R:
        case kTexFormatEAC_R_SIGNED:
            return DecodeBlocks(8, sourceBytes, width, height, source, destinationWidth, destinationHeight, destination, [format](const uint8_t* block, uint8_t* tile) {
                std::memset(tile, 0, 16 * 4);  // green and blue stay 0
                DecodeEACBlock(block, format == kTexFormatEAC_R ? 1 : 2, tile, 0);
                for (int i = 0; i < 16; ++i)
                    tile[i * 4 + 3] = 255;
            });
        case kTexFormatEAC_RG:
        case kTexFormatEAC_RG_SIGNED:
            return DecodeBlocks(16, sourceBytes, width, height, source, destinationWidth, destinationHeight, destination, [format](const uint8_t* block, uint8_t* tile) {
                std::memset(tile, 0, 16 * 4);  // blue stays 0
                // Two independent channel blocks follow each other, the first for red (byte 0) and
                // the second for green (byte 1).
                DecodeEACBlock(block, format == kTexFormatEAC_RG ? 1 : 2, tile, 0);
                DecodeEACBlock(block + 8, format == kTexFormatEAC_RG ? 1 : 2, tile, 1);
                for (int i = 0; i < 16; ++i)
                    tile[i * 4 + 3] = 255;
            });
        case kTexFormatATC_RGB4:
            return DecodeBlocks(8, sourceBytes, width, height, source, destinationWidth, destinationHeight, destination, &DecodeATCColorBlock);
        case kTexFormatATC_RGBA8:
            return DecodeBlocks(16, sourceBytes, width, height, source, destinationWidth, destinationHeight, destination, [](const uint8_t* block, uint8_t* tile) {
                // Colour before alpha here too, because the colour block writes 255 into the byte
                // that DecodeInterpolatedAlpha then sets.
                DecodeATCColorBlock(block + 8, tile);
                DecodeInterpolatedAlpha(block, tile);
            });
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2: return DecodePVRTC(true, width, height, source, destinationWidth, destinationHeight, destination);
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4: return DecodePVRTC(false, width, height, source, destinationWidth, destinationHeight, destination);
        default:
            // The range check keeps the format's offset from the first ASTC number non-negative,
            // as DecodeASTC needs for its table index.
            if (format >= kTexFormatASTC_RGB_4x4 && format <= 59)
                return DecodeASTC(format, width, height, source, destinationWidth, destinationHeight, destination);
            return false;
    }
}

bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                                   int32_t destinationHeight, uint8_t* destination)
{
    return DecompressTextureImage(format, width, height, source, destinationWidth, destinationHeight, destination);
}

// The unnamed fourth number is ignored, so this overload gives the same result as the one without
// it.
bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, int32_t, const uint8_t* source, int32_t destinationWidth,
                                   int32_t destinationHeight, uint8_t* destination)
{
    return DecompressTextureImage(format, width, height, source, destinationWidth, destinationHeight, destination);
}

bool IsCompressedFormatUnsupportedByDevice(int32_t format)
{
    return IsUnsupportedCompressedFormat(format);
}

void PrintTextureDecompressionWarning(int32_t format)
{
    // Stays null for a number in none of the ranges, and the message then prints the number
    // instead of a name. The ranges do not overlap, so their order does not matter.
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
