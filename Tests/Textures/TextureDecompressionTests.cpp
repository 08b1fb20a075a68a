/*
 * Feeds DecompressNativeTextureFormat small blocks whose decoded colours can be worked out by
 * hand, and checks the log text of PrintDecompressionWarning. Helpers build the compressed bytes,
 * the decoder writes tightly packed RGBA at four bytes per texel, and Texel cuts out single texels
 * for comparison. One test takes its expected values from the etc1 library instead, by encoding an
 * image and decoding it both ways. Log output travels through a global vector filled by a
 * callback, so the callback must be installed first and the vector emptied before each message
 * under test.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <etc1.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/PixelAccess.h"
#include "Runtime/Graphics/TextureDecompression.h"

namespace
{
// Global because the log callback is a plain function with no object to store into; a test has to
// clear it before counting messages.
std::vector<std::string> g_DecompressionConsole;

// Formats the message at once, since the va_list is only usable during the call. The stored string
// therefore includes the trailing newline, which the expected texts must carry too. The unnamed
// int is ignored.
int CaptureDecompressionConsole(int, const char* format, va_list args)
{
    char buffer[512];
    // Text beyond 511 characters is cut off and still null-terminated; the warnings expected here
    // are far shorter.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    g_DecompressionConsole.push_back(buffer);
    return 0;
}

// 8x8 PVRTC 4 bpp: a 2x2 word grid; each word is modulation, then colour, both little-endian.
std::vector<uint8_t> PVRTCWords(uint32_t modulation, uint32_t colour)
{
    // All four words are identical, so neither their storage order nor blending between
    // neighbouring words can change the result: each decoded texel depends only on the two
    // arguments. The result is 4 * 8 = 32 bytes.
    std::vector<uint8_t> data;
    for (int word = 0; word < 4; ++word)
    {
        // Shifting out the lowest byte first gives the same layout on any host: 0xFFFF8000 becomes
        // 00 80 FF FF.
        for (uint32_t part : {modulation, colour})
            for (int b = 0; b < 4; ++b)
                data.push_back(static_cast<uint8_t>(part >> (8 * b)));
    }
    return data;
}

// Returns the four components as a vector, so that one comparison covers them all and a failure
// prints them. There is no bounds check: x must be below width and y below the image height.
std::vector<uint8_t> Texel(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    // Rows follow each other without padding. For width 16, texel (12, 12) starts at (12 * 16 +
    // 12) * 4 = 816. The cast comes first so that the whole product is computed as size_t.
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return std::vector<uint8_t>(rgba.begin() + static_cast<long>(at), rgba.begin() + static_cast<long>(at) + 4);
}

// An ASTC block whose every texel is one colour (void extent, LDR), components as 16-bit unorm.
std::vector<uint8_t> ASTCConstantBlock(uint16_t r, uint16_t g, uint16_t b, uint16_t a)
{
    std::vector<uint8_t> block = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (uint16_t c : {r, g, b, a})
    {
        // Low byte first, two bytes per component; with the eight bytes above this completes the
        // 16 bytes of an ASTC block.
        block.push_back(static_cast<uint8_t>(c));
        block.push_back(static_cast<uint8_t>(c >> 8));
    }
    return block;
}
}

TEST(TextureDecompression, PVRTCBlendsItsTwoColours)
{
    // Colour B opaque white, colour A opaque black, normal mode.
    struct Case
    {
        // One value repeated over the whole modulation word gives every texel the same weight, so
        // a single expected colour serves the whole image.
        uint32_t modulation, colour;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {0x00000000u, 0xFFFF8000u, {0, 0, 0, 255}},        // weight 0: colour A
        {0xFFFFFFFFu, 0xFFFF8000u, {255, 255, 255, 255}},  // weight 8: colour B
        {0xAAAAAAAAu, 0xFFFF8001u, {0, 0, 0, 0}},          // punch-through, value 2: transparent
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> data = PVRTCWords(c.modulation, c.colour);
        // The fill 0x33 matches no expected alpha (0 or 255), so a texel the decoder skipped fails
        // the check.
        std::vector<uint8_t> rgba(8 * 8 * 4, 0x33);
        ASSERT_TRUE(DecompressNativeTextureFormat(32, 8, 8, data.data(), 8, 8, rgba.data()));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(Texel(rgba, 8, x, y)[3], c.expected[3]) << std::hex << c.modulation << " at " << x << "," << y;
        if (c.expected[3] == 0)
            continue;  // transparent texels: only alpha is defined
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(Texel(rgba, 8, x, y), c.expected) << std::hex << c.modulation << " at " << x << "," << y;
    }
}

TEST(TextureDecompression, ETCFamilyBlocks)
{
    // Differential block, base 5-bit 2 per channel (16), table 0 (2, 8), flip off. Texel indices by
    // column: x 0 -> 3, x 1 -> 2, x 2 -> 1, x 3 -> 0 (msb word 0x00FF, lsb word 0x0F0F).
    const uint8_t opaque[8] = {0x10, 0x10, 0x10, 0x02, 0x00, 0xFF, 0x0F, 0x0F};
    // Differs from the block above only in byte 3, where 0x02 is the differential bit. Format 46
    // reads that same bit as the opaque flag.
    const uint8_t transparent[8] = {0x10, 0x10, 0x10, 0x00, 0x00, 0xFF, 0x0F, 0x0F};
    struct Case
    {
        int32_t format;
        const uint8_t* block;
        // Indexed by x alone, as the index pattern is the same in all four rows. Base 2 expands to
        // 16, and indices 3, 2, 1, 0 add -8, -2, +8, +2, giving 8, 14, 24, 18.
        std::vector<uint8_t> columns[4];
    };
    const Case cases[] = {
        {34, opaque, {{8, 8, 8, 255}, {14, 14, 14, 255}, {24, 24, 24, 255}, {18, 18, 18, 255}}},
        {45, opaque, {{8, 8, 8, 255}, {14, 14, 14, 255}, {24, 24, 24, 255}, {18, 18, 18, 255}}},
        {46, opaque, {{8, 8, 8, 255}, {14, 14, 14, 255}, {24, 24, 24, 255}, {18, 18, 18, 255}}},
        // Opaque bit clear: index 2 transparent black, indices 0 and 2 without modifier.
        {46, transparent, {{8, 8, 8, 255}, {0, 0, 0, 0}, {24, 24, 24, 255}, {16, 16, 16, 255}}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> rgba(4 * 4 * 4, 0x77);
        ASSERT_TRUE(DecompressNativeTextureFormat(c.format, 4, 4, c.block, 4, 4, rgba.data())) << c.format;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(Texel(rgba, 4, x, y), c.columns[x]) << "format " << c.format << " at " << x << "," << y;
    }

    // Format 47: alpha half base 128, multiplier 0 gives 128 everywhere, whatever the indices.
    uint8_t rgba8[16] = {128, 0x0F, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    // The alpha half comes first and the colour half fills bytes 8 to 15, so column 2 must still
    // decode to 24 as it does in the opaque cases.
    std::memcpy(rgba8 + 8, opaque, 8);
    std::vector<uint8_t> out(64, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(47, 4, 4, rgba8, 4, 4, out.data()));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[static_cast<size_t>(i) * 4 + 3], 128) << i;
    EXPECT_EQ(Texel(out, 4, 2, 0), (std::vector<uint8_t>{24, 24, 24, 128}));
}

TEST(TextureDecompression, PartialBlocksStayInsideTheDestination)
{
    // 6x6 ETC: 2x2 blocks, but exactly 6x6 texels written (ASan guards the buffer's end).
    std::vector<uint8_t> blocks(4 * 8);
    // Zero index bits select +2 for each texel, so 16 + 2 = 18 everywhere. The explicit length
    // matters because the literal contains null bytes, at which a string copy would stop.
    for (int b = 0; b < 4; ++b)
        std::memcpy(&blocks[static_cast<size_t>(b) * 8], "\x10\x10\x10\x02\x00\x00\x00\x00", 8);
    std::vector<uint8_t> rgba(6 * 6 * 4, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(34, 6, 6, blocks.data(), 6, 6, rgba.data()));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Texel(rgba, 6, x, y), (std::vector<uint8_t>{18, 18, 18, 255})) << x << "," << y;

    // 16x16 ASTC 6x6: 3x3 blocks, 16 rows of 16 texels copied.
    std::vector<uint8_t> astc;
    for (int b = 0; b < 9; ++b)
    {
        // Only the last of the nine blocks is green. It starts at texel (12, 12) and would reach
        // 17, so just its first four columns and rows land in the image. Texel (11, 11) is the
        // last one of the centre block.
        const std::vector<uint8_t> block = b == 8 ? ASTCConstantBlock(0, 0xFFFF, 0, 0xFFFF) : ASTCConstantBlock(0xFFFF, 0, 0, 0xFFFF);
        astc.insert(astc.end(), block.begin(), block.end());
    }
    std::vector<uint8_t> texels(16 * 16 * 4, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(50, 16, 16, astc.data(), 16, 16, texels.data()));
    EXPECT_EQ(Texel(texels, 16, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Texel(texels, 16, 11, 11), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Texel(texels, 16, 12, 12), (std::vector<uint8_t>{0, 255, 0, 255}));  // the last block
    EXPECT_EQ(Texel(texels, 16, 15, 15), (std::vector<uint8_t>{0, 255, 0, 255}));
    // The same data, one argument more that is ignored.
    std::vector<uint8_t> again(16 * 16 * 4, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(50, 16, 16, 12345, astc.data(), 16, 16, again.data()));
    EXPECT_EQ(again, texels);
}

TEST(TextureDecompression, ETC1MatchesTheReferenceDecoder)
{
    // A 32x32 image with gradients and hard edges, encoded by the reference encoder.
    const int size = 32;
    std::vector<uint8_t> rgb(size * size * 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * size + x) * 3];
            p[0] = static_cast<uint8_t>(x * 8);
            // Green changes only on 4-texel boundaries, so it is constant within a block, while
            // red and blue vary inside it.
            p[1] = static_cast<uint8_t>((x / 4 + y / 4) % 2 ? 230 : 20);
            // Wraps at 256, which adds sharp jumps: in row 17, x = 15 gives 255 and x = 16 gives
            // 16.
            p[2] = static_cast<uint8_t>((x * y) & 0xFF);
        }
    std::vector<uint8_t> encoded(etc1_get_encoded_data_size(size, size));
    ASSERT_EQ(etc1_encode_image(rgb.data(), size, size, 3, size * 3, encoded.data()), 0);
    std::vector<uint8_t> reference(size * size * 3);
    // Encoding loses detail, so the library's decoded image, not the source pixels, is what the
    // decoder has to match exactly.
    ASSERT_EQ(etc1_decode_image(encoded.data(), reference.data(), size, size, 3, size * 3), 0);
    std::vector<uint8_t> ours(size * size * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(34, size, size, encoded.data(), size, size, ours.data()));
    for (int i = 0; i < size * size; ++i)
    {
        ASSERT_EQ(ours[static_cast<size_t>(i) * 4 + 0], reference[static_cast<size_t>(i) * 3 + 0]) << i;
        ASSERT_EQ(ours[static_cast<size_t>(i) * 4 + 1], reference[static_cast<size_t>(i) * 3 + 1]) << i;
        ASSERT_EQ(ours[static_cast<size_t>(i) * 4 + 2], reference[static_cast<size_t>(i) * 3 + 2]) << i;
        ASSERT_EQ(ours[static_cast<size_t>(i) * 4 + 3], 255) << i;
    }
}

TEST(TextureDecompression, WarningsByFamily)
{
    struct Case
    {
        int32_t format;
        const char* text;
    };
    const Case cases[] = {
        {10, "WARNING: DXT texture format is not supported, decompressing texture\n"},
        {33, "WARNING: PVRTC texture format is not supported, decompressing texture\n"},
        {34, "WARNING: ETC texture format is not supported, decompressing texture\n"},
        {36, "WARNING: ATC texture format is not supported, decompressing texture\n"},
        {44, "WARNING: EAC texture format is not supported, decompressing texture\n"},
        {46, "WARNING: ETC2 texture format is not supported, decompressing texture\n"},
        {59, "WARNING: ASTC texture format is not supported, decompressing texture\n"},
        {28, "WARNING: Crunch texture format is not supported, decompressing texture\n"},
        {37, "WARNING: Compressed texture format (37) is not supported, decompressing texture\n"},
    };
    SetConsoleLogCallback(&CaptureDecompressionConsole);
    for (const Case& c : cases)
    {
        // Emptied for each format, so the size check counts the messages of this one call; it also
        // has to pass before element 0 may be read.
        g_DecompressionConsole.clear();
        PrintDecompressionWarning(c.format);
        ASSERT_EQ(g_DecompressionConsole.size(), 1u) << c.format;
        EXPECT_EQ(g_DecompressionConsole[0], c.text);
    }
    // Uninstalls the capture so that later tests no longer log into the vector.
    SetConsoleLogCallback(nullptr);

    uint8_t untouched[4] = {1, 2, 3, 4};
    const uint8_t data[16] = {};
    // Format 37 gets a warning above but has no decoder: the call must return false and leave the
    // destination's first byte alone. The same holds for format 29.
    EXPECT_FALSE(DecompressNativeTextureFormat(37, 1, 1, data, 1, 1, untouched));
    EXPECT_FALSE(DecompressNativeTextureFormat(29, 4, 4, data, 1, 1, untouched));
    EXPECT_EQ(untouched[0], 1);
    // DXT is decoded as the driver would (pixel reads and scaled copies need it).
    std::vector<uint8_t> dxt(64, 0);
    // One 16-byte zero block covers 4x4 texels; only the return value is checked, not the colours.
    EXPECT_TRUE(DecompressNativeTextureFormat(12, 4, 4, data, 4, 4, dxt.data()));
}
