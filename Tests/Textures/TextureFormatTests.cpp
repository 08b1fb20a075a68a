/*
 * Checks the texture format queries against tables of expected values: which edge lengths the
 * hardware accepts, how each format number is classified, its byte and block sizes, its channel
 * layout, and the memory an image or a mip chain takes. Formats are passed as plain integers, so a
 * change in the numbering shows here as failures. The two capability tests write to the global
 * graphics capabilities and therefore run on a fixture that saves them first and puts them back
 * afterwards. The loops print the row's format, size or level on failure, since one assertion
 * serves many rows.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/PixelAccess.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Restores the device capabilities a test changes.
class TextureFormatCapsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Npot = GetGraphicsCaps().npotSupport;
        m_CompressedPOT = GetGraphicsCaps().compressedTexturesMustBePOT;
    }
    // Runs even when a fatal assertion leaves the test early, so a changed capability does not
    // leak into later tests in the same process.
    void TearDown() override
    {
        GetGraphicsCaps().npotSupport = m_Npot;
        GetGraphicsCaps().compressedTexturesMustBePOT = m_CompressedPOT;
    }
    int32_t m_Npot = 0;
    bool m_CompressedPOT = false;
};
}

TEST_F(TextureFormatCapsTest, EdgesAllowedByTheHardware)
{
    struct Case
    {
        int32_t npot;
        bool compressedPOT;
        int32_t edge;
        bool mipmapped;
        int32_t format;
        int32_t expected;
    };
    // Two rows traced: edge 101 in format 10 rounds up to 26 blocks of 4, which is 104, and full
    // support then leaves it there instead of going on to 128. Edge 60 in format 34 is already 15
    // whole blocks, so its 64 comes from the power-of-two rule alone.
    const Case cases[] = {
        {2, false, 100, true, 4, 100},   // full support keeps any edge
        {1, false, 100, false, 4, 100},  // restricted: fine without mips
        {1, false, 100, true, 4, 128},   // restricted: mipmapped goes to a power of two
        {0, false, 100, false, 4, 128},  // none
        {2, false, 101, false, 10, 104},  // a 4x4 block format rounds to whole blocks first
        {1, true, 60, false, 34, 64},    // compressed power-of-two rule even without mips
        {1, false, 60, false, 34, 60},   // without that rule the block multiple stands
        {2, true, 60, true, 34, 60},     // full support overrides the rule
        {1, true, 60, false, 4, 60},     // the rule is for compressed formats only
        {0, false, 0, false, 4, 0},      // the next power of two of 0 is 0
        {0, false, 1, true, 4, 1},
        {2, false, 5, false, 51, 5},     // ASTC has block size 1
    };
    for (const Case& c : cases)
    {
        // Both capabilities are written for each row, so no row depends on the one before it.
        GetGraphicsCaps().npotSupport = c.npot;
        GetGraphicsCaps().compressedTexturesMustBePOT = c.compressedPOT;
        EXPECT_EQ(GetTextureSizeAllowedByHardware(c.edge, c.mipmapped, c.format), c.expected)
            << "npot " << c.npot << " edge " << c.edge << " format " << c.format << " mip " << c.mipmapped;
    }
}

TEST_F(TextureFormatCapsTest, NPOTSupportByLevel)
{
    // Level 1 allows odd sizes only without mips. This agrees with the rows above where edge 100
    // stays 100 unmipmapped but becomes 128 mipmapped.
    const bool expected[3][2] = {{false, false}, {true, false}, {true, true}};  // [level][mipmapped]
    for (int level = 0; level < 3; ++level)
    {
        GetGraphicsCaps().npotSupport = level;
        EXPECT_EQ(HasNPOTSupport(false), expected[level][0]) << level;
        EXPECT_EQ(HasNPOTSupport(true), expected[level][1]) << level;
    }
}

TEST(TextureFormat, Predicates)
{
    // The flags are independent of each other. A format can be compressed or float without being
    // valid, and the half formats 15 and 17 do not count as float, so code that needs either kind
    // has to ask both questions.
    struct Case
    {
        int32_t format;
        bool valid, compressed, alpha, half, isFloat;
    };
    const Case cases[] = {
        {0, false, false, false, false, false},
        {1, true, false, true, false, false},
        {3, true, false, false, false, false},
        {6, true, false, true, false, true},
        {9, true, false, true, false, false},
        {10, true, true, false, false, false},
        {12, true, true, true, false, false},
        {15, true, false, false, true, false},
        {17, true, false, true, true, false},
        {18, true, false, false, false, true},
        {22, true, false, false, false, false},
        {23, false, false, false, false, true},  // float for conversion, never a texture
        {24, false, false, false, false, false},
        {28, false, true, false, false, false},  // compressed yet invalid
        {29, false, true, false, false, false},
        {31, true, true, true, false, false},
        {34, true, true, false, false, false},
        {37, false, false, false, false, false},
        {46, true, true, true, false, false},
        {48, true, true, false, false, false},
        {54, true, true, true, false, false},
        {59, true, true, true, false, false},
        {61, true, false, false, false, false},
        {62, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsValidTextureFormat(c.format), c.valid) << c.format;
        EXPECT_EQ(IsCompressedTextureFormat(c.format), c.compressed) << c.format;
        EXPECT_EQ(HasAlphaTextureFormat(c.format), c.alpha) << c.format;
        EXPECT_EQ(IsHalfTextureFormat(c.format), c.half) << c.format;
        EXPECT_EQ(IsFloatTextureFormat(c.format), c.isFloat) << c.format;
    }
}

TEST(TextureFormat, BytesBlocksAndRows)
{
    // The two byte counts are per pixel and are 0 where a format has no whole-pixel size. The last
    // two columns are edge lengths in texels.
    struct Case
    {
        int32_t format;
        uint32_t bytes, uncompressed;
        int32_t block, minMip;
    };
    // Block size and minimum mip size can differ: formats 30 and 33 report block size 1 but need
    // mips of at least 16 and 8 texels. The out-of-range numbers -1 and 62 answer 0 bytes and 1
    // for both edges, never a zero edge.
    const Case cases[] = {
        {1, 1, 1, 1, 1},   {2, 2, 2, 1, 1},  {6, 16, 16, 1, 1}, {9, 2, 2, 1, 1},   {10, 0, 0, 4, 4},  {17, 8, 8, 1, 1},
        {21, 2, 2, 1, 1},  {22, 0, 0, 1, 1}, {23, 12, 12, 1, 1}, {30, 0, 0, 1, 16}, {33, 0, 0, 1, 8},  {36, 0, 0, 4, 4},
        {47, 0, 0, 4, 4},  {51, 0, 0, 1, 1}, {60, 0, 0, 1, 1},  {-1, 0, 0, 1, 1},  {62, 0, 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetBytesFromTextureFormat(c.format), c.bytes) << c.format;
        EXPECT_EQ(GetUncompressedBytesPerPixel(c.format), c.uncompressed) << c.format;
        EXPECT_EQ(GetTextureFormatBlockSize(c.format), c.block) << c.format;
        EXPECT_EQ(GetTextureFormatMinimumMipSize(c.format), c.minMip) << c.format;
    }
    // 10 pixels of 3 bytes make exactly 30, so rows are not padded to an alignment.
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(10, 3), 30u);
    // A compressed format has no bytes per pixel, so its row size is 0 and cannot be used to step
    // through its data.
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(10, 12), 0u);
    EXPECT_EQ(GetImageAllocationPadding(), 16);
}

TEST(TextureFormat, ChannelLayouts)
{
    const TextureFormatChannelLayout& rgb565 = GetTextureFormatChannelLayout(7);
    EXPECT_EQ(rgb565.kind, TextureFormatChannelLayout::kInteger);
    EXPECT_EQ(rgb565.bytesPerPixel, 2u);
    // For integer layouts each triple is bit count, shift and mask. Red has 5 bits at shift 11,
    // and 0x1F << 11 is 0xF800. A channel the format lacks is all zeros, as alpha is here.
    const uint32_t alpha565[3] = {0, 0, 0}, red565[3] = {5, 11, 0xF800}, green565[3] = {6, 5, 0x07E0}, blue565[3] = {5, 0, 0x001F};
    EXPECT_EQ(0, std::memcmp(rgb565.alpha, alpha565, sizeof(alpha565)));
    EXPECT_EQ(0, std::memcmp(rgb565.red, red565, sizeof(red565)));
    EXPECT_EQ(0, std::memcmp(rgb565.green, green565, sizeof(green565)));
    EXPECT_EQ(0, std::memcmp(rgb565.blue, blue565, sizeof(blue565)));

    const TextureFormatChannelLayout& half = GetTextureFormatChannelLayout(17);
    EXPECT_EQ(half.kind, TextureFormatChannelLayout::kFloat16);
    EXPECT_EQ(half.bytesPerPixel, 8u);
    // Float layouts count in channels instead of bits: the second number is the channel's index
    // and the third is 1 shifted by it, so alpha at index 3 gives 8 and blue at index 2 gives 4.
    const uint32_t halfAlpha[3] = {1, 3, 8}, halfBlue[3] = {1, 2, 4};
    EXPECT_EQ(0, std::memcmp(half.alpha, halfAlpha, sizeof(halfAlpha)));
    EXPECT_EQ(0, std::memcmp(half.blue, halfBlue, sizeof(halfBlue)));

    // 1000 lies outside the valid texture formats yet has a layout of its own. Its red and alpha
    // bytes sit at opposite ends compared with the RGBA32 record checked below.
    const TextureFormatChannelLayout& abgr = GetTextureFormatChannelLayout(1000);
    const uint32_t abgrRed[3] = {8, 24, 0xFF000000u}, abgrAlpha[3] = {8, 0, 0xFF};
    EXPECT_EQ(0, std::memcmp(abgr.red, abgrRed, sizeof(abgrRed)));
    EXPECT_EQ(0, std::memcmp(abgr.alpha, abgrAlpha, sizeof(abgrAlpha)));

    // Compressed formats and 21 answer with the RGBA32 record.
    const uint32_t rgbaAlpha[3] = {8, 24, 0xFF000000u}, rgbaRed[3] = {8, 0, 0xFF};
    for (int32_t format : {12, 21, 34, 51})
    {
        // A caller cannot tell from the record that the format was compressed, or that 21 really
        // takes 2 bytes per pixel, because all four answer 4 here.
        const TextureFormatChannelLayout& layout = GetTextureFormatChannelLayout(format);
        EXPECT_EQ(layout.kind, TextureFormatChannelLayout::kInteger) << format;
        EXPECT_EQ(layout.bytesPerPixel, 4u) << format;
        EXPECT_EQ(0, std::memcmp(layout.alpha, rgbaAlpha, sizeof(rgbaAlpha))) << format;
        EXPECT_EQ(0, std::memcmp(layout.red, rgbaRed, sizeof(rgbaRed))) << format;
    }
}

TEST(TextureFormat, ImageAndChainSizes)
{
    struct Case
    {
        int32_t width, height, format;
        uint32_t expected;
    };
    // Block formats round each edge up before multiplying: 6x6 in 5x5 blocks is 2 x 2 blocks of 16
    // bytes, which is 64. Format 30 raises 1x1 to 16x8 first, and 16 * 8 * 2 / 8 is 32. Format 22
    // is valid but has no byte size, so its image size is 0.
    const Case cases[] = {
        {1, 1, 30, 32},    // PVRTC 2 bpp: at least 16 x 8 texels
        {1, 1, 32, 32},    // PVRTC 4 bpp: at least 8 x 8
        {32, 16, 30, 128},  // 32 * 16 * 2 / 8
        {5, 5, 49, 16},    // one 5x5 ASTC block
        {6, 6, 49, 64},    // 2 x 2 blocks
        {17, 17, 53, 64},  // 12x12 blocks: 2 x 2
        {1, 1, 34, 8},     // ETC: one 4x4 block
        {8, 4, 43, 32},    // EAC RG: 8 bits per texel
        {6, 6, 34, 32},    // ETC edges that are not multiples of 4 still take whole blocks: 2 x 2
        {6, 5, 47, 64},
        {2, 2, 45, 8},
        {5, 5, 10, 32},    // DXT1: 2 x 2 blocks of 8
        {5, 5, 12, 64},
        {3, 2, 21, 12},
        {3, 2, 23, 72},
        {4, 4, 22, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.expected) << c.width << "x" << c.height << " format " << c.format;

    EXPECT_EQ(CalculateMipMapCount3D(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipMapCount3D(256, 64, 1), 9);
    // The largest of the three edges decides, depth included: 100, 50, 25, 12, 6, 3, 1 are seven
    // levels.
    EXPECT_EQ(CalculateMipMapCount3D(4, 4, 100), 7);
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, 4, 3), 84u);  // 64 + 16 + 4
    // A zero edge is not raised to 1, and zero levels add nothing, so both give 0 bytes.
    EXPECT_EQ(CalculateImageMipMapSize(0, 4, 4, 3), 0u);
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, 4, 0), 0u);
    // The shorter edge stops at 1 while the longer one keeps halving.
    EXPECT_EQ(CalculateImageMipMapSize(8, 2, 3, 4), 48u + 12u + 6u + 3u);  // 8x2, 4x1, 2x1, 1x1
    // The level count is derived from the size here: 4x4 has three levels, hence the same 84 as
    // above.
    EXPECT_EQ(CalculateImageSizeWithMipMaps(4, 4, 4), 84u);
}
