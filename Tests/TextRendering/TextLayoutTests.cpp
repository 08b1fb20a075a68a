// The text layout over DejaVu Sans at 16 px: 'H' advances 12, 'I' 5, a space 5, a line is 18.625
// high. Pixel snapping is off unless a case says otherwise.
#include <string>
#include <vector>

#include "Tests/TextRendering/FontTestSupport.h"
#include "Runtime/TextRendering/TextLayout.h"

using namespace font_test;
using TextRendering::TextLayout;
using TextRendering::TextVertex;

namespace
{
std::vector<uint16_t> Units(const std::string& text)
{
    return std::vector<uint16_t>(text.begin(), text.end());
}

class TextLayoutTest : public FontTest
{
protected:
    // Lays the text out at 16 px into a buffer of 4 x (length + 1) default vertices.
    TextLayout& Lay(const std::string& text, float width = 0.0f, int alignment = 0)
    {
        units = Units(text);
        buffer.assign(4 * (units.size() + 1), TextRendering::DefaultTextVertex());
        layout.reset(new TextLayout(units.data(), static_cast<int32_t>(units.size()), *font, buffer.data(), buffer.size()));
        layout->fontSize = 16;
        layout->widthLimit = width;
        layout->alignment = alignment;
        return *layout;
    }
    bool Run()
    {
        layout->Prepare();
        return layout->Run();
    }
    void SetUp() override
    {
        FontTest::SetUp();
        font = NewDynamicFont();
    }
    void TearDown() override
    {
        layout.reset();
        FontTest::TearDown();
    }

    TextRenderingPrivate::Font* font = nullptr;
    std::vector<uint16_t> units;
    std::vector<TextVertex> buffer;
    std::unique_ptr<TextLayout> layout;
};

bool Logged(const char* message)
{
    for (const LoggedLine& line : LoggedLines())
        if (line.message == message)
            return true;
    return false;
}
}  // namespace

TEST_F(TextLayoutTest, EmptyTextIsOneEndQuadOneLineAndOnePosition)
{
    Lay("");
    EXPECT_TRUE(Run());
    EXPECT_EQ(layout->writtenVertexCount, 4u);
    ASSERT_EQ(layout->lines.size(), 1u);
    EXPECT_EQ(layout->lines[0].startCharIdx, 0);
    EXPECT_EQ(layout->lines[0].height, 18);
    EXPECT_EQ(layout->lines[0].topY, 0.0f);
    ASSERT_EQ(layout->characterPositions.size(), 1u);
    EXPECT_EQ(layout->characterPositions[0].x, 0.0f);
    EXPECT_EQ(layout->characterPositions[0].y, 0.0f);
    EXPECT_TRUE(layout->indexLists[0].empty());
}

TEST_F(TextLayoutTest, WordLongerThanTheWidthBreaksBeforeThePassingCharacter)
{
    // 12 + 12 = 24 fits in 30; the third H would end at 36.
    Lay("HHHH", 30.0f);
    EXPECT_FALSE(Run());
    ASSERT_EQ(layout->lines.size(), 2u);
    EXPECT_EQ(layout->lines[0].startCharIdx, 0);
    EXPECT_EQ(layout->lines[1].startCharIdx, 2);
    EXPECT_FLOAT_EQ(layout->lines[1].topY, 18.625f);
    EXPECT_EQ(layout->characterPositions[2].x, 0.0f);
    EXPECT_FLOAT_EQ(layout->characterPositions[2].y, 18.625f);
    EXPECT_EQ(layout->characterPositions[3].x, 12.0f);
    EXPECT_EQ(layout->characterPositions[4].x, 24.0f);
    EXPECT_EQ(layout->writtenVertexCount, 20u);
    // Six indices per glyph, none for the end marker.
    EXPECT_EQ(layout->indexLists[0].size(), 24u);
}

TEST_F(TextLayoutTest, CentringIgnoresTrailingSpacesButNotATrailingTab)
{
    // "II " is 15 wide but measured as 10: the first line moves by -5, not -7.5.
    Lay("II II", 14.0f, 1);
    Run();
    ASSERT_EQ(layout->lines.size(), 2u);
    EXPECT_EQ(layout->lines[1].startCharIdx, 3);
    EXPECT_FLOAT_EQ(layout->characterPositions[0].x, -5.0f);
    EXPECT_FLOAT_EQ(layout->characterPositions[3].x, -5.0f);

    // The tab (size 1, stops 5 apart) runs from 10 to 15 and counts: -7.5.
    Lay("II\tII", 19.0f, 1);
    layout->tabSize = 1;
    Run();
    ASSERT_EQ(layout->lines.size(), 2u);
    EXPECT_EQ(layout->lines[1].startCharIdx, 3);
    EXPECT_FLOAT_EQ(layout->characterPositions[0].x, -7.5f);
    EXPECT_FLOAT_EQ(layout->characterWidths[2], 5.0f);
    EXPECT_FLOAT_EQ(layout->characterPositions[3].x, -5.0f);

    // Right alignment measures the same way.
    Lay("II II", 14.0f, 2);
    Run();
    EXPECT_FLOAT_EQ(layout->characterPositions[0].x, -10.0f);
}

TEST_F(TextLayoutTest, KerningPairAppliesAcrossASpaceAndALineBreak)
{
    TextRenderingPrivate::Font* kerned = NewFont();
    kerned->SetName("Arial");
    kerned->m_ConvertCase = -2;
    kerned->m_FontSize = 16;
    kerned->m_FontNames = {"Arial"};
    kerned->m_FontData = ReadFontFile("DejaVuSans.ttf");
    kerned->m_Texture = PPtr<Texture>(NewObjectWithInstanceID<Texture2D>(kMemTexture));
    kerned->m_KerningValues.push_back({{'I', 'H'}, -2.0f});
    kerned->OnAfterLoad(0);
    font = kerned;

    // I (5), space (5), then H pulled 2 to the left: it ends at 10 - 2 + 12.
    Lay("I H");
    Run();
    EXPECT_FLOAT_EQ(layout->characterPositions[3].x, 20.0f);
    Lay("I\nH");
    Run();
    EXPECT_FLOAT_EQ(layout->characterPositions[3].x, 10.0f);
    EXPECT_FLOAT_EQ(layout->characterPositions[3].y, 18.625f);
    // Without the pair the H keeps its advance.
    Lay("H\nH");
    Run();
    EXPECT_FLOAT_EQ(layout->characterPositions[3].x, 12.0f);
}

TEST_F(TextLayoutTest, HeightOfOneAndAHalfLinesDropsTheSecondLine)
{
    Lay("II\nII");
    layout->heightLimit = 1.5f * 18.625f;
    // The text ends on the dropped line: it still fits.
    EXPECT_TRUE(Run());
    EXPECT_EQ(layout->characterPositions.size(), 3u);
    // The first line's three quads and one of the dropped line's.
    EXPECT_EQ(layout->writtenVertexCount, 16u);

    Lay("II\nII\nII");
    layout->heightLimit = 1.5f * 18.625f;
    EXPECT_FALSE(Run());
    EXPECT_EQ(layout->characterPositions.size(), 3u);

    // Out of bounds keeps every line.
    Lay("II\nII");
    layout->heightLimit = 1.5f * 18.625f;
    layout->generateOutOfBounds = true;
    EXPECT_TRUE(Run());
    EXPECT_EQ(layout->characterPositions.size(), 6u);
    EXPECT_EQ(layout->writtenVertexCount, 24u);
}

TEST_F(TextLayoutTest, LongTextIsCutAt16382Characters)
{
    Lay(std::string(20000, 'I'));
    Run();
    EXPECT_TRUE(Logged("String too long for TextMeshGenerator. Cutting off characters."));
    EXPECT_EQ(layout->maxChars, 16382);
    EXPECT_EQ(layout->characterPositions.size(), 16383u);
    EXPECT_EQ(layout->writtenVertexCount, 4u * 16383u);
    EXPECT_FLOAT_EQ(layout->characterPositions[16382].x, 5.0f * 16382.0f);
}

TEST_F(TextLayoutTest, MaterialIndicesOfTheMarkup)
{
    Lay("<material=9>I</material>");
    layout->richText = true;
    Run();
    EXPECT_TRUE(Logged("Only 8 materials are allowed per TextMesh."));
    EXPECT_EQ(layout->materialCount, 1);
    EXPECT_EQ(layout->indexLists[0].size(), 6u);

    // Material 2: three sub-meshes, the glyph (index 12) in the third list.
    LoggedLines().clear();
    Lay("<material=2>I</material>");
    layout->richText = true;
    Run();
    EXPECT_FALSE(Logged("Only 8 materials are allowed per TextMesh."));
    EXPECT_EQ(layout->materialCount, 3);
    EXPECT_TRUE(layout->indexLists[0].empty());
    const std::vector<uint16_t> expected = {49, 50, 48, 50, 51, 48};
    EXPECT_EQ(layout->indexLists[2], expected);
    // The tag's characters take no room.
    EXPECT_EQ(layout->characterPositions[12].x, 0.0f);
    EXPECT_EQ(layout->characterPositions[13].x, 5.0f);

    // A negative index names no list: the first.
    Lay("<material=-3>I</material>");
    layout->richText = true;
    Run();
    EXPECT_EQ(layout->materialCount, 1);
    EXPECT_EQ(layout->indexLists[0].size(), 6u);
}

TEST_F(TextLayoutTest, TabSizeZeroGivesStopsOneApart)
{
    Lay("I\tI");
    layout->tabSize = 0;
    Run();
    EXPECT_EQ(layout->tabWidth, 1);
    EXPECT_FLOAT_EQ(layout->characterPositions[2].x, 6.0f);
    EXPECT_FLOAT_EQ(layout->characterWidths[1], 1.0f);
}

TEST_F(TextLayoutTest, GlyphQuadAndBaselineAt64Pixels)
{
    // 'I' at 64: quad x 6-13, 47 high, on a baseline 74.5 / 18.625 x 14.8515625 down (59 snapped).
    Lay("I");
    layout->fontSize = 64;
    layout->pixelSnapping = true;
    Run();
    EXPECT_EQ(buffer[0].position.x, 6.0f);
    EXPECT_EQ(buffer[0].position.y, 12.0f);
    EXPECT_EQ(buffer[2].position.x, 13.0f);
    EXPECT_EQ(buffer[2].position.y, 59.0f);
    EXPECT_EQ(layout->characterWidths[0], 19.0f);
    EXPECT_EQ(layout->lines[0].height, 74);
    EXPECT_EQ(layout->GetTextRect(), Rectf(0.0f, 0.0f, 19.0f, 75.0f));
}

TEST_F(TextLayoutTest, BufferWithoutRoomWritesNothing)
{
    units = Units("II");
    buffer.assign(2, TextRendering::DefaultTextVertex());
    TextLayout small(units.data(), 2, *font, buffer.data(), buffer.size());
    small.Prepare();
    EXPECT_EQ(small.maxChars, 0);
    EXPECT_FALSE(small.Run());
    EXPECT_EQ(buffer[0].position.x, 0.0f);
}
