// Texture2D's CPU pixel access on the recording device: checks and their messages, whole levels
// of compressed data, copy-on-write.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Textures/RecordingTextureTest.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// Drives Texture2D's pixel reads and writes and compares both the texels and the exact error
// lines. The fixture starts each test with an empty log, since the tests compare the whole list of
// logged errors. Textures are filled either through their shared data or through the setters, then
// read back into buffers whose earlier contents show whether a refused call wrote anything.
class Texture2DPixelsTest : public RecordingTextureTest
{
protected:
    void SetUp() override
    {
        RecordingTextureTest::SetUp();
        LoggedLines().clear();
        // A message logged once is remembered beyond the call, so an earlier test could otherwise
        // swallow the line expected here.
        ClearLogMessageOnceSet();
    }
    Texture2D* Make(const char* name = "T")
    {
        Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
        texture->SetName(name);
        return texture;
    }
};
}

TEST_F(Texture2DPixelsTest, OddSizedCompressedLevelDecodesThroughAPaddedImage)
{
    // 30x30 DXT1: 8x8 blocks, all red (colour 0 = 0xF800, indices 0) but the last, all blue
    // (colour 1 = 0x001F, indices 1).
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(30, 30, kTexFormatDXT1, 0, 1, -1, nullptr));
    uint8_t* blocks = texture->GetSharedData()->GetData();
    // 30 rounds up to 32 texels, or 8 blocks an edge: 8 * 8 * 8 bytes = 512.
    ASSERT_EQ(texture->GetSharedData()->GetImageSize(), 512);
    for (int i = 0; i < 64; ++i)
    {
        const uint8_t red[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00};
        // 0x55 is 01 01 01 01 in two-bit indices, so each texel of the block takes colour 1.
        const uint8_t blue[8] = {0x00, 0xF8, 0x1F, 0x00, 0x55, 0x55, 0x55, 0x55};
        // Block 63 covers texels 28 to 31 on both axes, of which only 28 and 29 lie inside the
        // image.
        std::memcpy(blocks + i * 8, i == 63 ? blue : red, 8);
    }
    std::vector<ColorRGBA32> pixels(900, ColorRGBA32(1, 2, 3, 4));
    EXPECT_FALSE(texture->GetPixels32(0, pixels.data(), 899));
    ASSERT_EQ(LoggedErrors(), std::vector<std::string>{"GetPixels32 failed: insufficent pixel buffer size (899), must be at least 30 x 30"});
    // The size is checked before anything is written, so the filler is still there.
    EXPECT_EQ(pixels[0], ColorRGBA32(1, 2, 3, 4));
    ASSERT_TRUE(texture->GetPixels32(0, pixels.data(), 900));
    EXPECT_EQ(pixels[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(pixels[27 * 30 + 27], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(pixels[28 * 30 + 28], ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(pixels[29 * 30 + 29], ColorRGBA32(0, 0, 255, 255));
    // Column 27 belongs to the block left of the blue one. The result's rows are 30 texels apart;
    // keeping the padded image's 32 would shift this texel.
    EXPECT_EQ(pixels[29 * 30 + 27], ColorRGBA32(255, 0, 0, 255));
}

TEST_F(Texture2DPixelsTest, ChecksAndTheirMessages)
{
    Texture2D* empty = Make("Empty");
    ColorRGBAf block[4];
    // A zero-sized block succeeds before any check.
    EXPECT_TRUE(empty->GetPixels(0, 0, 0, 2, 0, block, 0));
    EXPECT_TRUE(LoggedLines().empty());
    // Without data the sample is opaque white, and the second identical call adds no second line.
    EXPECT_EQ(empty->GetPixelBilinear(0, 0.5f, 0.5f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(empty->GetPixelBilinear(0, 0.5f, 0.5f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Texture 'Empty' has no data"});  // once

    LoggedLines().clear();
    empty->SetIsReadable(false);
    // The texture has no data either, but readability is checked first and ends the call with its
    // own message.
    EXPECT_FALSE(empty->GetPixels(0, 0, 1, 1, 0, block, 0));
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Texture 'Empty' is not readable, the texture memory can not be accessed from scripts. "
                                                       "You can make the texture readable in the Texture Import Settings."});

    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipChain, 1, -1, nullptr));
    // Levels of 4, 2 and 1 texels, so the last valid level is 2 and level 3 below is refused.
    EXPECT_EQ(texture->GetScriptMipCount(), 3);
    LoggedLines().clear();
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 3, block, 0));
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, block, 1));
    // The argument order differs from GetPixels: count, buffer, level, image. Here image 2 is the
    // bad one.
    texture->SetPixels(0, 0, 1, 1, 1, block, 0, 2);
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Invalid mip level", "GetPixels called on an undefined image (valid values are 0 - 0",
                                                        "SetPixels called on an undefined image (valid values are 0 - 0"}));
}

TEST_F(Texture2DPixelsTest, WritingAClonesPixelsLeavesTheOriginal)
{
    Texture2D* original = Make();
    ASSERT_TRUE(original->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, nullptr));
    const ColorRGBA32 grey[4] = {{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}};
    original->SetPixels32(0, grey, 4);
    Texture2D* clone = Make();
    clone->ShareTextureDataFrom(*original);
    const ColorRGBAf red[1] = {ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)};
    // Texel (1, 1) is index 1 * 2 + 1 = 3 of the level, the one compared below.
    clone->SetPixels(1, 1, 1, 1, 1, red, 0, 0);
    ColorRGBA32 a[4], b[4];
    ASSERT_TRUE(original->GetPixels(0, 0, 2, 2, 0, a, 0));
    ASSERT_TRUE(clone->GetPixels(0, 0, 2, 2, 0, b, 0));
    EXPECT_EQ(a[3], ColorRGBA32(9, 9, 9, 9));
    EXPECT_EQ(b[3], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(b[0], ColorRGBA32(9, 9, 9, 9));
    // A count that is not the level's size writes nothing.
    const ColorRGBA32 three[3] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    // The level has 2 * 2 = 4 texels, so three are refused as a whole instead of filling part of
    // it.
    original->SetPixels32(0, three, 3);
    ASSERT_TRUE(original->GetPixels(0, 0, 2, 2, 0, a, 0));
    EXPECT_EQ(a[0], ColorRGBA32(9, 9, 9, 9));
}
