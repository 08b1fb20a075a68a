/*
 * Checks the pixel access functions on plain byte arrays: single pixels per format, rectangles,
 * wrapped and bilinear sampling, compressed blocks and the averaging of mip levels. Formats are
 * passed as numbers and the expected bytes are written out by hand, so a change in channel order
 * or rounding shows as a wrong value. In the tests on the logging fixture the captured log is a
 * second result: supported calls add nothing, refused ones add one known text. Lines pile up
 * within a test, so a count holds only after a clear or while the log is still empty.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Graphics/PixelAccess.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/Textures/TextureLogCapture.h"

namespace
{
using PixelAccessTest = TextureLogTest;

// Compared whole with the captured line. Reading and writing have separate texts because they
// accept different formats: BGRA32 and the compressed formats are named only here.
const char* const kReadUnsupported =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of supported compressed formats.";
const char* const kWriteUnsupported = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

// The tolerance is far below one byte step (1/255 is about 0.0039), so a float result that went
// through bytes on the way is noticed.
void ExpectColor(const ColorRGBAf& actual, const ColorRGBAf& expected, const char* what)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-6f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-6f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-6f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-6f) << what;
}
}

TEST_F(PixelAccessTest, SinglePixelReads)
{
    struct Case
    {
        int32_t format;
        std::vector<uint8_t> bytes;
        // The two reads expand a channel differently, so each has its own expectation: a 5-bit 16
        // becomes 132 by repeating its top bits, which is 0.5176 of 255, while the float read
        // gives 16 / 31 = 0.5161.
        ColorRGBA32 as32;
        ColorRGBAf asFloat;
    };
    // The 16-bit formats are stored low byte first. Channels a format lacks read as 1, so Alpha8
    // gives white with the stored alpha. A half of 0.5 is 127.5 as a byte and rounds up to 128.
    const Case cases[] = {
        {7, {0x00, 0xF8}, {255, 0, 0, 255}, {1, 0, 0, 1}},                      // RGB565 0xF800
        {7, {0xE0, 0x07}, {0, 255, 0, 255}, {0, 1, 0, 1}},
        {7, {0x10, 0x00}, {0, 0, 132, 255}, {0, 0, 16.0f / 31.0f, 1}},            // 10000 -> 10000100
        {2, {0x0F, 0xF0}, {0, 0, 255, 255}, {0, 0, 1, 1}},                      // ARGB4444 0xF00F
        {13, {0x1F, 0x00}, {0, 0, 17, 255}, {0, 0, 1.0f / 15.0f, 1}},            // RGBA4444 0x001F
        {1, {51}, {255, 255, 255, 51}, {1, 1, 1, 0.2f}},
        {3, {1, 2, 3}, {1, 2, 3, 255}, {1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 1}},
        {5, {4, 1, 2, 3}, {1, 2, 3, 4}, {1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 4 / 255.0f}},
        {8, {3, 2, 1}, {1, 2, 3, 255}, {1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 1}},
        {14, {3, 2, 1, 4}, {1, 2, 3, 4}, {1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 4 / 255.0f}},
        {15, {0x00, 0x38}, {128, 255, 255, 255}, {0.5f, 1, 1, 1}},               // half 0.5, the rest 1
        {16, {0x00, 0x3C, 0x00, 0x00}, {255, 0, 255, 255}, {1, 0, 1, 1}},
    };
    for (const Case& c : cases)
    {
        const ColorRGBA32 bytes = GetImagePixel32(c.bytes.data(), c.format);
        EXPECT_EQ(bytes, c.as32) << "format " << c.format << ": " << int(bytes.r) << " " << int(bytes.g) << " " << int(bytes.b) << " " << int(bytes.a);
        ExpectColor(GetImagePixel(c.bytes.data(), c.format), c.asFloat, "float read");
    }
    // The supported formats logged nothing, so the single line counted at the end can only come
    // from the refused one.
    EXPECT_TRUE(Lines().empty());

    // ARGBFloat stores alpha first; RGBFloat reads alpha 1.
    const float argb[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    ExpectColor(GetImagePixel(reinterpret_cast<const uint8_t*>(argb), 6), ColorRGBAf(0.5f, 0.75f, 1.0f, 0.25f), "ARGBFloat");
    ExpectColor(GetImagePixel(reinterpret_cast<const uint8_t*>(argb), 23), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), "RGBFloat");

    const uint8_t abgr[4] = {1, 2, 3, 4};
    // Format 1000 is accepted by the single pixel write below, but the byte read refuses it with
    // the read text.
    GetImagePixel32(abgr, 1000);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], kReadUnsupported);
}

TEST_F(PixelAccessTest, SinglePixelWrites)
{
    struct Case
    {
        int32_t format;
        ColorRGBAf color;
        std::vector<uint8_t> expected;
    };
    // The 4-bit channels round: 0.5 * 15 + 0.5 = 8. The first half-float case lies 1.75 steps of
    // 1/1024 above 1 and keeps only one step, 0x3C01. Format 17 keeps 2 and -2 as they are, with
    // no clamp to 0..1.
    const Case cases[] = {
        {7, {2.0f, 0.5f, -1.0f, 1}, {0x00, 0xFC}},     // R clamps to 31, G 0.5 * 63 + 0.5 = 32, B 0
        {2, {1, 0, 0.5f, 1}, {0x08, 0xFF}},           // A F, R F, G 0, B 8
        {13, {1, 0, 0.5f, 1}, {0x8F, 0xF0}},
        {1, {0, 0, 0, 0.5f}, {128}},
        {1000, {1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 4 / 255.0f}, {4, 3, 2, 1}},
        {15, {1.0f + 7.0f / 4096.0f, 0, 0, 0}, {0x01, 0x3C}},  // pixel writes truncate (the blitter rounds to 0x3C02)
        {17, {1, 2, -2, 0.5f}, {0x00, 0x3C, 0x00, 0x40, 0x00, 0xC0, 0x00, 0x38}},
    };
    for (const Case& c : cases)
    {
        // The buffer has exactly the size of the pixel and starts as 0xAA, so a byte the write
        // leaves out shows up in the comparison.
        std::vector<uint8_t> pixel(c.expected.size(), 0xAA);
        SetImagePixel(pixel.data(), c.color, c.format);
        EXPECT_EQ(pixel, c.expected) << "format " << c.format;
    }
    uint8_t rgb565[2];
    // Bytes lose their low bits instead of being rounded: 0xFF gives 31, 0x80 gives 32 and 0x0F
    // gives 1 (rounding 1.82 would give 2). Together that is 0xFC01.
    SetImagePixel32(rgb565, ColorRGBA32(0xFF, 0x80, 0x0F, 0), 7);
    EXPECT_EQ(rgb565[0], 0x01);
    EXPECT_EQ(rgb565[1], 0xFC);
    float rfloat = 0;
    SetImagePixel32(reinterpret_cast<uint8_t*>(&rfloat), ColorRGBA32(51, 0, 0, 0), 18);
    EXPECT_FLOAT_EQ(rfloat, 0.2f);
    EXPECT_TRUE(Lines().empty());

    // ARGBFloat cannot be written from bytes.
    float argb[4] = {9, 9, 9, 9};
    SetImagePixel32(reinterpret_cast<uint8_t*>(argb), ColorRGBA32(1, 2, 3, 4), 6);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], kWriteUnsupported);
    EXPECT_EQ(argb[0], 9.0f);
}

TEST_F(PixelAccessTest, RectangleArgumentChecks)
{
    std::vector<uint8_t> level(4 * 4 * 4, 0);
    ColorRGBAf out[16];
    struct Case
    {
        int32_t x, y, width, height;
        const char* message;
    };
    const Case reads[] = {
        {3, 0, 2, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {-1, -1, 1, 1, "Texture rectangle is out of bounds (-1 < 0)"},  // once, for y
        {-1, 3, 1, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},  // the last applicable text wins
        {0, 0, 0, 2, "Width and height must be positive"},
        {0, 0, 2, -1, "Width and height must be positive"},
    };
    for (const Case& c : reads)
    {
        Lines().clear();
        // A refused call returns false and logs one line, even where both coordinates are wrong.
        EXPECT_FALSE(GetImagePixelBlock(level.data(), 4, 4, 4, c.x, c.y, c.width, c.height, out));
        ASSERT_EQ(Lines().size(), 1u) << c.message;
        EXPECT_EQ(Lines()[0], c.message);
    }

    const ColorRGBAf colors[4] = {};
    const Case writes[] = {
        {0, 0, 2, 2, "Array size must be at least width*height"},  // three colours for four texels
        {3, 0, 2, 1, "Texture rectangle is out of bounds"},
        {0, 0, -2, 1, "Width and height must be positive"},
    };
    for (const Case& c : writes)
    {
        Lines().clear();
        // The count of 3 is the number of colours the caller vouches for. It is too few for the
        // 2x2 case but enough for the 2x1 one, which therefore gets as far as the bounds check.
        EXPECT_FALSE(SetImagePixelBlock(level.data(), 4, 4, 4, c.x, c.y, c.width, c.height, 3, colors));
        ASSERT_EQ(Lines().size(), 1u) << c.message;
        EXPECT_EQ(Lines()[0], c.message);
    }
    Lines().clear();
    // The rectangles here are valid and have enough colours, so only the format can be refused.
    // Format 13 works for single pixels, read and written, but not for rectangles.
    EXPECT_FALSE(SetImagePixelBlock(level.data(), 4, 4, 12, 0, 0, 1, 1, 4, colors));
    EXPECT_FALSE(SetImagePixelBlock(level.data(), 4, 4, 13, 0, 0, 1, 1, 4, colors));
    EXPECT_FALSE(GetImagePixelBlock(level.data(), 4, 4, 13, 0, 0, 1, 1, out));
    ASSERT_EQ(Lines().size(), 3u);
    EXPECT_EQ(Lines()[0], kWriteUnsupported);
    EXPECT_EQ(Lines()[1], kWriteUnsupported);
    EXPECT_EQ(Lines()[2], kReadUnsupported);
    EXPECT_EQ(level, std::vector<uint8_t>(64, 0)) << "failed writes leave the data";
}

TEST_F(PixelAccessTest, RectangleWriteThenRead)
{
    // A 2x2 RGBA32 rectangle at (1, 1) of a 3x3 level; rows consumed blockWidth at a time.
    std::vector<uint8_t> level(3 * 3 * 4, 0);
    const ColorRGBAf colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0}};
    ASSERT_TRUE(SetImagePixelBlock(level.data(), 3, 3, 4, 1, 1, 2, 2, 4, colors));
    // Row 2 starts at byte 2 * 3 * 4 = 24. Its first texel lies left of the rectangle and stays
    // zero; the other two take colors[2] and colors[3].
    const uint8_t expectedRow2[12] = {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 0};
    EXPECT_EQ(0, std::memcmp(level.data() + 24, expectedRow2, 12));
    ColorRGBA32 read[4];
    ASSERT_TRUE(GetImagePixelBlock32(level.data(), 3, 3, 4, 1, 1, 2, 2, read));
    EXPECT_EQ(read[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(read[3], ColorRGBA32(255, 255, 255, 0));

    // RFloat copies only the red float.
    float floats[2] = {7, 7};
    // The 9s stand in channels RFloat does not have; one landing in floats would show that whole
    // colours were copied.
    const ColorRGBAf two[2] = {{0.25f, 9, 9, 9}, {0.5f, 9, 9, 9}};
    ASSERT_TRUE(SetImagePixelBlock(reinterpret_cast<uint8_t*>(floats), 2, 1, 18, 0, 0, 2, 1, 2, two));
    EXPECT_EQ(floats[0], 0.25f);
    EXPECT_EQ(floats[1], 0.5f);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(PixelAccessTest, WrappedAndBilinearSampling)
{
    // Two RGBA32 texels in a row: black and white.
    const uint8_t level[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    ExpectColor(GetImagePixelWrapped(level, 2, 1, 4, false, -1, 0), ColorRGBAf(1, 1, 1, 1), "wrap -1 -> 1");
    ExpectColor(GetImagePixelWrapped(level, 2, 1, 4, true, -1, 0), ColorRGBAf(0, 0, 0, 1), "clamp -1 -> 0");
    ExpectColor(GetImagePixelWrapped(level, 2, 1, 4, false, 4, 3), ColorRGBAf(0, 0, 0, 1), "wrap 4 -> 0");
    // u 0.5 lands exactly on texel 1 (no half-texel shift), weight 0 for its neighbour.
    ExpectColor(GetImagePixelBilinear(level, 2, 1, 4, true, 0.5f, 0.0f), ColorRGBAf(1, 1, 1, 1), "clamp u 0.5");
    // u 0.99 with wrap: 1.98 -> 2% texel 1, 98% texel 0 (wrapped).
    const ColorRGBAf wrapped = GetImagePixelBilinear(level, 2, 1, 4, false, 0.99f, 0.0f);
    // Red equals the weight of the white texel. The tolerance is wider here because 0.99f * 2 is
    // not exactly 1.98, and the error goes straight into the weight.
    EXPECT_NEAR(wrapped.r, 0.02f, 1e-4f);
    EXPECT_NEAR(wrapped.a, 1.0f, 1e-6f);
    // With clamp the same sample stays white.
    ExpectColor(GetImagePixelBilinear(level, 2, 1, 4, true, 0.99f, 0.0f), ColorRGBAf(1, 1, 1, 1), "clamp u 0.99");

    Lines().clear();
    const uint8_t dxt[8] = {};
    // A refused format still yields a colour, opaque white, beside the logged line.
    ExpectColor(GetImagePixelWrapped(dxt, 4, 4, 10, false, 0, 0), ColorRGBAf(1, 1, 1, 1), "DXT single texel");
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], kReadUnsupported);
}

TEST_F(PixelAccessTest, CompressedRectangles)
{
    // ETC1 differential block: base 5-bit 2 per channel (16 in 8 bits), table 0, every index 0 (+2).
    const uint8_t etc[8] = {0x10, 0x10, 0x10, 0x02, 0x00, 0x00, 0x00, 0x00};
    ColorRGBA32 texel[1];
    ASSERT_TRUE(GetImagePixelBlock32(etc, 4, 4, 34, 2, 3, 1, 1, texel));
    EXPECT_EQ(texel[0], ColorRGBA32(18, 18, 18, 255));

    // Second block of an 8x4 level, read through a rectangle that starts inside it.
    uint8_t two[16] = {0x10, 0x10, 0x10, 0x02, 0, 0, 0, 0, 0x80, 0x80, 0x80, 0x02, 0, 0, 0, 0};
    ColorRGBA32 rect[2];
    // The rectangle crosses the block border: x 3 is the last column of the first block, x 4 the
    // first of the second. The second block's base is 5-bit 16, which expands to 132, and index 0
    // adds 2 to make 134.
    ASSERT_TRUE(GetImagePixelBlock32(two, 8, 4, 34, 3, 1, 2, 1, rect));
    EXPECT_EQ(rect[0], ColorRGBA32(18, 18, 18, 255));
    EXPECT_EQ(rect[1], ColorRGBA32(134, 134, 134, 255));

    // PVRTC decodes only whole levels.
    std::vector<uint8_t> pvrtc(32, 0);
    std::vector<ColorRGBA32> pixels(64);
    EXPECT_FALSE(GetImagePixelBlock32(pvrtc.data(), 8, 8, 32, 0, 0, 2, 2, pixels.data()));
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], kReadUnsupported);
    // The same data is accepted once the rectangle covers the full 8x8 level.
    EXPECT_TRUE(GetImagePixelBlock32(pvrtc.data(), 8, 8, 32, 0, 0, 8, 8, pixels.data()));
}

TEST(PixelAccess, CreateMipMapAveragesLevels)
{
    // 2x2 Alpha8 -> 1x1; 1x1x2 volume slices average into one.
    std::vector<uint8_t> chain(4 + 1, 0);
    chain[0] = 0, chain[1] = 100, chain[2] = 200, chain[3] = 40;
    // The smaller level is written straight behind the source in the same buffer, which is why
    // each array has one byte more than its first level needs.
    CreateMipMap(chain.data(), 2, 2, 1, 1);
    EXPECT_EQ(chain[4], 85);  // ((0 + 100) / 2 and (200 + 40) / 2) blended: (50 + 120) / 2

    std::vector<uint8_t> volume(2 + 1, 0);
    volume[0] = 10, volume[1] = 31;
    CreateMipMap(volume.data(), 1, 1, 2, 1);
    EXPECT_EQ(volume[2], 20);  // (10 + 31) >> 1
}
