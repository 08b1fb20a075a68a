// The scripts' text generator over DejaVu Sans (16 px: a line 18.625 high, 'I' 5 wide; 64 px: 'I'
// 19 wide, quad x 6-13 and 47 high, a line 74.5 high on a baseline at 59).
#include <limits>
#include <string>

#include "Tests/TextRendering/FontTestSupport.h"
#include "Runtime/TextRendering/TextGenerator.h"

using namespace font_test;
using TextRendering::NativeTextGenerator;
using TextRendering::TextGenerationSettings;

namespace
{
class TextGeneratorTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        settings.font = NewDynamicFont();
        settings.fontSize = 16;
        settings.extents = Vector2f(200.0f, 100.0f);
        settings.pivot = Vector2f(0.0f, 1.0f);
    }
    TextGenerationSettings settings;
    NativeTextGenerator generator;
};
}  // namespace

TEST_F(TextGeneratorTest, TwoLettersAt64InARectangle)
{
    settings.fontSize = 64;
    ASSERT_TRUE(generator.Populate("II", settings));
    EXPECT_EQ(generator.GetVertexCount(), 12);
    EXPECT_EQ(generator.GetLineCount(), 1);
    EXPECT_EQ(generator.GetRectExtents(), Rectf(0.0f, 0.0f, 200.0001f, 100.0001f));
    ASSERT_EQ(generator.characters.size(), 3u);
    const float carets[3] = {0.0f, 19.0f, 38.0f}, widths[3] = {19.0f, 19.0f, 0.0f};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(generator.characters[k].cursorPos.x, carets[k]) << k;
        EXPECT_EQ(generator.characters[k].cursorPos.y, 0.0f) << k;
        EXPECT_EQ(generator.characters[k].charWidth, widths[k]) << k;
    }
    EXPECT_EQ(generator.lines[0].startCharIdx, 0);
    EXPECT_EQ(generator.lines[0].height, 74);
    EXPECT_EQ(generator.lines[0].topY, 0.0f);
    // y flipped: the stem runs from 12 to 59 below the top.
    EXPECT_EQ(generator.vertices[0].position.x, 6.0f);
    EXPECT_EQ(generator.vertices[0].position.y, -12.0f);
    EXPECT_EQ(generator.vertices[2].position.x, 13.0f);
    EXPECT_EQ(generator.vertices[2].position.y, -59.0f);
    EXPECT_EQ(generator.vertices[4].position.x, 25.0f);
    // Untouched fields keep the default vertex.
    EXPECT_EQ(generator.vertices[0].normal.z, -1.0f);
    EXPECT_EQ(generator.vertices[0].tangent.w, -1.0f);
}

TEST_F(TextGeneratorTest, BestFitTakesTheLargestSizeThatFits)
{
    // One line fits 30 high up to 26 px (30.27 snaps to 30; 27 px needs 31).
    settings.fontSize = 40;
    settings.bestFit = true;
    settings.minSize = 10;
    settings.maxSize = 40;
    settings.horizontalOverflow = 1;
    settings.extents = Vector2f(100.0f, 30.0f);
    ASSERT_TRUE(generator.Populate("I", settings));
    EXPECT_EQ(generator.GetLastLayoutSize(), 26);
    EXPECT_EQ(generator.lines[0].height, 30);

    // Nothing fits 5 high: the smallest size.
    settings.extents = Vector2f(100.0f, 5.0f);
    ASSERT_TRUE(generator.Populate("I", settings));
    EXPECT_EQ(generator.GetLastLayoutSize(), 10);
    EXPECT_EQ(generator.lines[0].height, 11);

    // Both overflows: no search, the asked size.
    settings.verticalOverflow = 1;
    ASSERT_TRUE(generator.Populate("I", settings));
    EXPECT_EQ(generator.GetLastLayoutSize(), 40);
    EXPECT_EQ(generator.lines[0].height, 46);
}

TEST_F(TextGeneratorTest, SizesAreCappedAt500)
{
    settings.fontSize = 600;
    settings.verticalOverflow = settings.horizontalOverflow = 1;
    ASSERT_TRUE(generator.Populate("I", settings));
    EXPECT_EQ(generator.GetLastLayoutSize(), 500);
    EXPECT_EQ(generator.lines[0].height, 582);
}

TEST_F(TextGeneratorTest, TextTallerThanItsRectangleIsPlacedFromTheTop)
{
    // Two 19-high lines in 20: upper-centre and lower-right both start at the top.
    settings.extents = Vector2f(100.0f, 20.0f);
    settings.generateOutOfBounds = true;
    settings.anchor = 1;
    ASSERT_TRUE(generator.Populate("I\nI", settings));
    ASSERT_EQ(generator.GetLineCount(), 2);
    EXPECT_EQ(generator.lines[0].topY, 0.0f);
    EXPECT_EQ(generator.lines[1].topY, -19.0f);
    settings.anchor = 8;
    ASSERT_TRUE(generator.Populate("I\nI", settings));
    EXPECT_EQ(generator.lines[0].topY, 0.0f);
    EXPECT_EQ(generator.characters[0].cursorPos.x, 95.0f);
    // A text that fits sits on the bottom: 40.0001 - 19 rounds to 21.
    settings.extents = Vector2f(100.0f, 40.0f);
    ASSERT_TRUE(generator.Populate("I", settings));
    EXPECT_EQ(generator.lines[0].topY, -21.0f);
}

TEST_F(TextGeneratorTest, UpdateBoundsTakesTheTextWidthWhenOverflowing)
{
    settings.horizontalOverflow = 1;
    settings.updateBounds = true;
    ASSERT_TRUE(generator.Populate("II", settings));
    EXPECT_EQ(generator.rectExtents.x, 10.0f);
    EXPECT_EQ(generator.rectExtents.y, 100.0001f);
    settings.updateBounds = false;
    ASSERT_TRUE(generator.Populate("II", settings));
    EXPECT_EQ(generator.rectExtents.x, std::numeric_limits<float>::max());
}

// Without update bounds an overflowing axis still reports the largest float, but the text is
// placed in the 200.0001 x 100.0001 rectangle: a middle-left text with a centred pivot starts at
// -100.00005, and an upper one with a centred pivot has its first line's top at 50.00005.
TEST_F(TextGeneratorTest, OverflowWithoutUpdateBoundsPlacesTheTextInTheExtents)
{
    settings.pivot = Vector2f(0.5f, 0.5f);
    settings.horizontalOverflow = 1;
    settings.anchor = 3;
    ASSERT_TRUE(generator.Populate("II", settings));
    EXPECT_EQ(generator.rectExtents.x, std::numeric_limits<float>::max());
    EXPECT_FLOAT_EQ(generator.characters[0].cursorPos.x, -100.00005f);
    EXPECT_FLOAT_EQ(generator.characters[1].cursorPos.x, -95.00005f);
    settings.horizontalOverflow = 0;
    settings.verticalOverflow = 1;
    settings.anchor = 0;
    ASSERT_TRUE(generator.Populate("II", settings));
    EXPECT_EQ(generator.rectExtents.y, std::numeric_limits<float>::max());
    EXPECT_FLOAT_EQ(generator.lines[0].topY, 50.00005f);
    EXPECT_FLOAT_EQ(generator.characters[0].cursorPos.x, -100.00005f);
}

TEST_F(TextGeneratorTest, EmptyStringIsTheEndMarkerAlone)
{
    ASSERT_TRUE(generator.Populate("", settings));
    EXPECT_TRUE(generator.valid);
    EXPECT_EQ(generator.GetVertexCount(), 4);
    EXPECT_EQ(generator.vertices.size(), 4u);
    EXPECT_EQ(generator.characters.size(), 1u);
    EXPECT_EQ(generator.GetLineCount(), 1);
}

TEST_F(TextGeneratorTest, RichTextTagsTakeNoRoom)
{
    settings.fontSize = 64;
    settings.richText = true;
    ASSERT_TRUE(generator.Populate("<color=#ff0000ff>I</color>I", settings));
    EXPECT_EQ(generator.GetVertexCount(), 112);
    EXPECT_EQ(generator.characters[17].cursorPos.x, 0.0f);
    EXPECT_EQ(generator.characters[26].cursorPos.x, 19.0f);
    EXPECT_EQ(generator.vertices[4 * 17].color.GetUInt32(), ColorRGBA32(255, 0, 0, 255).GetUInt32());
    EXPECT_EQ(generator.vertices[4 * 26].color.GetUInt32(), ColorRGBA32(255, 255, 255, 255).GetUInt32());
}

TEST_F(TextGeneratorTest, BadSettings)
{
    ASSERT_TRUE(generator.Populate("II", settings));
    // No font: false, the lists as they were.
    TextGenerationSettings none = settings;
    none.font = nullptr;
    EXPECT_FALSE(generator.Populate("I", none));
    EXPECT_FALSE(generator.valid);
    EXPECT_EQ(generator.vertices.size(), 12u);
    EXPECT_EQ(generator.characters.size(), 3u);
    EXPECT_EQ(generator.GetVertexCount(), 0);
    EXPECT_EQ(generator.GetLineCount(), 0);
    // A null text is empty.
    EXPECT_TRUE(generator.Populate(static_cast<const char*>(nullptr), settings));
    EXPECT_EQ(generator.GetVertexCount(), 4);

    settings.fontSize = -5;
    EXPECT_TRUE(generator.Populate("II", settings));
    settings.fontSize = 100000;
    EXPECT_TRUE(generator.Populate("II", settings));
    EXPECT_EQ(generator.GetLastLayoutSize(), 500);
    settings.fontSize = 16;
    settings.extents = Vector2f(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN());
    settings.scaleFactor = std::numeric_limits<float>::quiet_NaN();
    settings.color = ColorRGBAf(std::numeric_limits<float>::quiet_NaN(), 2.0f, -1.0f, 0.5f);
    EXPECT_TRUE(generator.Populate("II", settings));
    EXPECT_EQ(generator.vertices[0].color.GetUInt32(), ColorRGBA32(0, 255, 0, 128).GetUInt32());
}

// Texts past sixteen bytes, all ASCII or with a two-byte character at the end: every character gets
// its place ('I' 19 apart at 64 px on one line), and "é" counts as one.
TEST_F(TextGeneratorTest, LongTextsAreReadWholeWithOrWithoutNonAsciiCharacters)
{
    settings.fontSize = 64;
    settings.horizontalOverflow = 1;
    const struct
    {
        const char* text;
        size_t characters;  // with the end marker
        int lastI;          // the last 'I'
    } cases[] = {
        {"IIIIIIIIIIIIIIIIIIIII", 22, 20},
        {"IIIIIIIIIIIIIIIIII\xc3\xa9", 20, 17},
        {"IIIIIIIIIIIIIIII\xc3\xa9I", 19, 17},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(generator.Populate(c.text, settings)) << c.text;
        ASSERT_EQ(generator.characters.size(), c.characters) << c.text;
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(generator.characters[static_cast<size_t>(k)].cursorPos.x, 19.0f * static_cast<float>(k)) << c.text << " " << k;
        EXPECT_EQ(generator.characters[static_cast<size_t>(c.lastI)].charWidth, 19.0f) << c.text;
        EXPECT_EQ(generator.GetLineCount(), 1) << c.text;
    }
}
