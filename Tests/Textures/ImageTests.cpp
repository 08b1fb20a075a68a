#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageBlitter.h"
#include "Tests/Textures/TextureLogCapture.h"

namespace
{
using ImageBlitTest = TextureLogTest;

std::vector<uint8_t> PixelBytes(const ImageReference& image)
{
    std::vector<uint8_t> out;
    const size_t rowBytes = static_cast<size_t>(image.GetWidth()) * (image.GetRowBytes() / std::max(image.GetWidth(), 1));
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        out.insert(out.end(), image.GetData() + static_cast<size_t>(y) * image.GetRowBytes(), image.GetData() + static_cast<size_t>(y) * image.GetRowBytes() + rowBytes);
    return out;
}

uint16_t HalfBits(float value)
{
    return BlitterFloatToHalf(value);
}
}

TEST(Image, BuffersOnlyForSizedImageFormats)
{
    struct Case
    {
        int32_t width, height, format;
        bool hasBuffer;
    };
    const Case cases[] = {
        {0, 16, 4, false},   // no pixels
        {4, 4, 10, false},   // compressed formats never live in an image
        {4, -1, 4, false},
        {4, 4, 0, false},
        {4, 4, 24, false},   // names no format
        {4, 4, 23, true},
        {4, 4, 1000, true},
        {3, 2, 3, true},
    };
    for (const Case& c : cases)
    {
        Image image(c.width, c.height, c.format);
        EXPECT_EQ(image.GetData() != nullptr, c.hasBuffer) << c.width << "x" << c.height << " format " << c.format;
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
    }
    // A blit into an image without a buffer does nothing.
    Image empty(0, 16, 4);
    Image source(4, 4, 4);
    std::memset(source.GetData(), 7, 64);
    EXPECT_FALSE(empty.BlitImage(source, 0));
    EXPECT_EQ(empty.GetData(), nullptr);
}

TEST(Image, SetSizeAndFormatKeepsABufferLargeEnough)
{
    Image image(8, 8, 4);
    uint8_t* before = image.GetData();
    image.SetSizeAndFormat(4, 4, 4, false);
    EXPECT_EQ(image.GetData(), before);
    EXPECT_EQ(image.GetRowBytes(), 16);
    image.SetSizeAndFormat(8, 8, 4, false);  // the size recorded last is 4x4, so 8x8 must grow
    Image exact(8, 8, 4);
    exact.SetSizeAndFormat(4, 4, 4, true);
    EXPECT_EQ(exact.GetWidth(), 4);
    ASSERT_NE(exact.GetData(), nullptr);
    exact.GetData()[4 * 4 * 4 - 1] = 1;  // the new buffer holds the new size (ASan)

    Image reformatted(2, 1, 4);
    const uint8_t pixels[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    std::memcpy(reformatted.GetData(), pixels, 8);
    reformatted.ReformatImage(2, 1, 3, 0);
    EXPECT_EQ(reformatted.GetFormat(), 3);
    EXPECT_EQ(PixelBytes(reformatted), (std::vector<uint8_t>{10, 20, 30, 50, 60, 70}));
}

TEST(Image, ClipImage)
{
    Image image(8, 8, 4);
    struct Case
    {
        int32_t x, y, width, height;
        int32_t expectedWidth, expectedHeight, column, row;
    };
    const Case cases[] = {
        {-2, -2, 4, 4, 4, 4, 0, 0},  // a negative origin does not shorten the rectangle
        {6, 0, 4, 8, 2, 8, 6, 0},
        {2, 3, 3, 2, 3, 2, 2, 3},
        {9, 0, 4, 4, 0, 4, 8, 0},    // past the right edge: empty
    };
    for (const Case& c : cases)
    {
        const ImageReference clip = image.ClipImage(c.x, c.y, c.width, c.height);
        EXPECT_EQ(clip.GetWidth(), c.expectedWidth) << c.x << "," << c.y;
        EXPECT_EQ(clip.GetHeight(), c.expectedHeight) << c.x << "," << c.y;
        EXPECT_EQ(clip.GetRowBytes(), 32);
        if (c.expectedWidth > 0)
            EXPECT_EQ(clip.GetData(), image.GetData() + c.row * 32 + c.column * 4);
        else
            EXPECT_EQ(clip.GetData(), nullptr);
    }
    const ImageReference invalid = ImageReference().ClipImage(0, 0, 4, 4);
    EXPECT_EQ(invalid.GetData(), nullptr);
    EXPECT_EQ(invalid.GetWidth(), 0);
}

TEST(Image, PadImageBorder)
{
    // 4x4 Alpha8; the valid part is 3x2: rows "1 2 3", "4 5 6".
    Image image(4, 4, 1);
    std::memset(image.GetData(), 0, 16);
    const uint8_t valid[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int y = 0; y < 2; ++y)
        std::memcpy(image.GetData() + y * 4, valid[y], 3);
    image.PadImageBorder(3, 2);
    EXPECT_EQ(PixelBytes(image), (std::vector<uint8_t>{1, 2, 3, 3, 4, 5, 6, 6, 4, 5, 6, 6, 4, 5, 6, 6}));
}

TEST(Image, BlitImageAtWritesOnlyTheOverlap)
{
    struct Case
    {
        int32_t x, y;
        std::vector<int> written;  // pixel indices of the 4x4 destination that take the source
    };
    const Case cases[] = {
        {2, 2, {10, 11, 14, 15}},
        {-1, -1, {0}},
        {3, 0, {3, 7}},
        {4, 0, {}},
    };
    for (const Case& c : cases)
    {
        Image destination(4, 4, 1);
        std::memset(destination.GetData(), 0, 16);
        Image source(2, 2, 1);
        std::memset(source.GetData(), 9, 4);
        destination.BlitImageAt(c.x, c.y, source);
        std::vector<uint8_t> expected(16, 0);
        for (int index : c.written)
            expected[static_cast<size_t>(index)] = 9;
        EXPECT_EQ(PixelBytes(destination), expected) << c.x << "," << c.y;
    }
    // The listed case: a 4x4 source at (6, 6) of 8x8 writes a 2x2 corner.
    Image big(8, 8, 1);
    std::memset(big.GetData(), 0, 64);
    Image four(4, 4, 1);
    std::memset(four.GetData(), 5, 16);
    big.BlitImageAt(6, 6, four);
    int written = 0;
    for (int i = 0; i < 64; ++i)
        written += big.GetData()[i] == 5 ? 1 : 0;
    EXPECT_EQ(written, 4);
    EXPECT_EQ(big.GetData()[63], 5);
    EXPECT_EQ(big.GetData()[6 * 8 + 6], 5);
}

TEST(Image, ConversionsBetweenIntegerFormats)
{
    struct Case
    {
        int32_t from;
        std::vector<uint8_t> source;
        int32_t to;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {3, {255, 255, 255}, kTexFormatGrey8, {254}},             // 76 + 149 + 29
        {3, {255, 0, 0}, kTexFormatGrey8, {76}},
        {5, {200, 1, 2, 3}, 1, {200}},                            // only alpha survives
        {1, {77}, 5, {77, 0, 0, 0}},                              // black with that alpha
        {kTexFormatGrey8, {90}, 4, {90, 90, 90, 255}},
        {4, {0xFF, 0x80, 0x08, 0x10}, 7, {0x01, 0xFC}},          // R 31, G 32, B 1: 0xFC01
        {7, {0x00, 0xF8}, 4, {255, 0, 0, 255}},                   // 5 bits widen by replication
        {7, {0x1F, 0x00}, 2, {0x0F, 0xF0}},                       // blue to 4 bits, alpha full
        {2, {0x5A, 0xF3}, 13, {0xAF, 0x35}},                      // A F R 3 G 5 B A -> R G B A nibbles
        {14, {1, 2, 3, 4}, 1000, {4, 1, 2, 3}},
        {4, {1, 2, 3, 4}, 8, {3, 2, 1}},
    };
    for (const Case& c : cases)
    {
        Image source(1, 1, c.from);
        std::memcpy(source.GetData(), c.source.data(), c.source.size());
        Image destination(1, 1, c.to);
        ASSERT_TRUE(destination.BlitImage(source, 0)) << c.from << " -> " << c.to;
        EXPECT_EQ(PixelBytes(destination), c.expected) << c.from << " -> " << c.to;
    }
}

TEST(Image, ModeZeroCopiesTheCommonTopLeftArea)
{
    Image source(3, 3, 1);
    for (int i = 0; i < 9; ++i)
        source.GetData()[i] = static_cast<uint8_t>(i + 1);
    Image destination(2, 2, 1);
    destination.BlitImage(source, 0);
    EXPECT_EQ(PixelBytes(destination), (std::vector<uint8_t>{1, 2, 4, 5}));
    Image converted(2, 2, 5);
    converted.BlitImage(source, 0);
    EXPECT_EQ(PixelBytes(converted), (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0}));
}

TEST(Image, ScalingIntegerImages)
{
    // Downscaling 4 to 2 bilinearly samples at the centres of pixel pairs.
    Image row(4, 1, 1);
    const uint8_t values[4] = {0, 100, 200, 40};
    std::memcpy(row.GetData(), values, 4);
    Image half(2, 1, 1);
    half.BlitImage(row, 2);
    EXPECT_EQ(PixelBytes(half), (std::vector<uint8_t>{50, 120}));

    // Point sampling picks pixel (start + i * step) >> 16 with start = step / 2: pixels 1 and 3.
    Image point(2, 1, 1);
    point.BlitImage(row, 1);
    EXPECT_EQ(PixelBytes(point), (std::vector<uint8_t>{100, 40}));

    // Upscaling one pixel repeats it, also through a conversion.
    Image one(1, 1, 4);
    const uint8_t pixel[4] = {10, 20, 30, 40};
    std::memcpy(one.GetData(), pixel, 4);
    Image many(3, 2, 5);
    many.BlitImage(one, 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(std::vector<uint8_t>(many.GetData() + i * 4, many.GetData() + i * 4 + 4), (std::vector<uint8_t>{40, 10, 20, 30})) << i;

    // Upscaling 2 to 3 steps (s - 1) / (d - 1): positions 0, 0.5, 1.
    Image two(2, 1, 1);
    two.GetData()[0] = 0;
    two.GetData()[1] = 200;
    Image three(3, 1, 1);
    three.BlitImage(two, 2);
    EXPECT_EQ(PixelBytes(three), (std::vector<uint8_t>{0, 100, 200}));
}

TEST_F(ImageBlitTest, FloatConversionsAndHalfRounding)
{
    Image floats(3, 1, 18);
    const float values[3] = {1.5f, -0.2f, 0.5f};
    std::memcpy(floats.GetData(), values, sizeof(values));
    Image bytes(3, 1, 4);
    ASSERT_TRUE(bytes.BlitImage(floats, 0));
    // Missing green, blue and alpha become 1.0, so 255.
    EXPECT_EQ(PixelBytes(bytes), (std::vector<uint8_t>{255, 255, 255, 255, 0, 255, 255, 255, 128, 255, 255, 255}));

    struct HalfCase
    {
        float value;
        uint16_t expected;
    };
    const HalfCase halves[] = {
        {65504.0f, 0x7BFF},   // largest half, exact
        {65520.0f, 0x7C00},   // rounds up into infinity
        {1e-8f, 0x0000},      // below the smallest denormal: +0
        {-0.0f, 0x0000},      // negative zero gives +0
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {1.0f + 1.0f / 2048.0f, 0x3C01},  // halfway rounds up
        {6.1035156e-05f, 0x0400},        // smallest normal
        {5.9604645e-08f, 0x0001},        // smallest denormal
    };
    for (const HalfCase& h : halves)
        EXPECT_EQ(HalfBits(h.value), h.expected) << h.value;
    EXPECT_EQ(HalfToFloat(0x7C00), std::numeric_limits<float>::infinity());
    EXPECT_EQ(HalfToFloat(0x0001), 5.9604645e-08f);
    EXPECT_EQ(HalfToFloat(0xBC00), -1.0f);

    // Float to half through the blitter rounds; a missing channel becomes half 1.0.
    Image single(1, 1, 18);
    const float third = 1.0f + 7.0f / 4096.0f;  // 1.75 steps of a half above 1: rounds to 2 steps
    std::memcpy(single.GetData(), &third, 4);
    Image rg(1, 1, 16);
    rg.BlitImage(single, 0);
    uint16_t out[2];
    std::memcpy(out, rg.GetData(), 4);
    EXPECT_EQ(out[0], 0x3C02);
    EXPECT_EQ(out[1], 0x3C00);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(ImageBlitTest, FloatScalingRefusals)
{
    struct Case
    {
        int32_t from, to;
        const char* message;
    };
    const Case cases[] = {
        {15, 15, "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {15, 17, "Bilinear floating-point blitter is not supported for different pixel formats"},
        {20, 17, "Bilinear floating-point blitter is not supported for different pixel formats"},
        {18, 18, "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {15, 4, "Bilinear floating-point blitter is not supported for different pixel formats"},
        {4, 17, "Bilinear floating-point blitter is only supported for RGBA float formats"},
    };
    for (const Case& c : cases)
    {
        Lines().clear();
        Image source(4, 4, c.from);
        std::memset(source.GetData(), 0, static_cast<size_t>(source.GetRowBytes()) * 4);
        Image destination(2, 2, c.to);
        std::memset(destination.GetData(), 0x5A, static_cast<size_t>(destination.GetRowBytes()) * 2);
        const std::vector<uint8_t> before = PixelBytes(destination);
        destination.BlitImage(source, 2);
        ASSERT_EQ(Lines().size(), 1u) << c.from << " -> " << c.to;
        EXPECT_EQ(Lines()[0], c.message);
        EXPECT_EQ(PixelBytes(destination), before) << "the destination is left unchanged";
    }
    // RGBA float halves bilinearly.
    Lines().clear();
    Image source(2, 1, 20);
    const float pixels[8] = {0, 0, 0, 0, 1, 2, 3, 4};
    std::memcpy(source.GetData(), pixels, sizeof(pixels));
    Image destination(1, 1, 20);
    destination.BlitImage(source, 2);
    float result[4];
    std::memcpy(result, destination.GetData(), 16);
    EXPECT_FLOAT_EQ(result[0], 0.5f);
    EXPECT_FLOAT_EQ(result[3], 2.0f);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(ImageBlitTest, ClearFlipAndFilteredResample)
{
    // Flags 2 on ARGB32 change only the alpha byte; flags 1 only the colour.
    Image argb(2, 1, 5);
    const uint8_t start[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(argb.GetData(), start, 8);
    argb.ClearImage(ColorRGBA32(100, 110, 120, 130), 2);
    EXPECT_EQ(PixelBytes(argb), (std::vector<uint8_t>{130, 2, 3, 4, 130, 6, 7, 8}));
    argb.ClearImage(ColorRGBA32(100, 110, 120, 130), 1);
    EXPECT_EQ(PixelBytes(argb), (std::vector<uint8_t>{130, 100, 110, 120, 130, 100, 110, 120}));
    // A packed channel takes the top bits of its byte.
    Image packed(1, 1, 7);
    packed.ClearImage(ColorRGBA32(0xFF, 0x80, 0x0F, 0), 3);
    EXPECT_EQ(PixelBytes(packed), (std::vector<uint8_t>{0x01, 0xFC}));  // R 31, G 32, B 1

    Image floats(1, 1, 20);
    std::memset(floats.GetData(), 0, 16);
    floats.ClearImage(ColorRGBA32(255, 255, 255, 255), 3);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], "Clearing float images not supported in player");
    EXPECT_EQ(PixelBytes(floats), std::vector<uint8_t>(16, 0));

    Image rows(1, 3, 1);
    rows.GetData()[0] = 1, rows.GetData()[1] = 2, rows.GetData()[2] = 3;
    rows.FlipImageY();
    EXPECT_EQ(PixelBytes(rows), (std::vector<uint8_t>{3, 2, 1}));

    // Mode 3: nothing to work through for RHalf.
    Image halfSource(8, 8, 15);
    std::memset(halfSource.GetData(), 0x11, 128);
    Image halfDestination(4, 4, 15);
    std::memset(halfDestination.GetData(), 0x22, 32);
    halfDestination.BlitImage(halfSource, 3);
    EXPECT_EQ(PixelBytes(halfDestination), std::vector<uint8_t>(32, 0x22));

    // Mode 3 on Alpha8: a left half of 0 and a right half of 200 filter into a ramp that keeps the
    // far columns and the ordering between them.
    Image alpha(16, 16, 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            alpha.GetData()[y * 16 + x] = x < 8 ? 0 : 200;
    Image filtered(8, 8, 1);
    std::memset(filtered.GetData(), 77, 64);
    ASSERT_TRUE(filtered.BlitImage(alpha, 3));
    for (int y = 0; y < 8; ++y)
    {
        EXPECT_EQ(filtered.GetData()[y * 8 + 0], 0) << y;
        EXPECT_EQ(filtered.GetData()[y * 8 + 7], 200) << y;
        EXPECT_LT(filtered.GetData()[y * 8 + 3], filtered.GetData()[y * 8 + 4]) << y;
        EXPECT_GT(filtered.GetData()[y * 8 + 4], 0) << y;
        EXPECT_LT(filtered.GetData()[y * 8 + 3], 200) << y;
    }
}

TEST(Image, CopyCompressedImagePadded)
{
    // ETC (8-byte blocks): a 4x4 source into an 8x8 destination, the rest zeroed.
    const std::vector<uint8_t> block = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> destination(32, 0xEE);
    CopyCompressedImagePadded(34, block.data(), 4, 4, destination.data(), 8, 8, true);
    std::vector<uint8_t> expected(32, 0);
    std::copy(block.begin(), block.end(), expected.begin());
    EXPECT_EQ(destination, expected);
    // Without zero fill the rest stays.
    std::vector<uint8_t> untouched(32, 0xEE);
    CopyCompressedImagePadded(34, block.data(), 4, 4, untouched.data(), 8, 8, false);
    EXPECT_EQ(untouched[8], 0xEE);
    EXPECT_EQ(untouched[0], 1);
}
