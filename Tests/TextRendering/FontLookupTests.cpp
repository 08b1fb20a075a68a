// Character lookups: sizes and styles asked of dynamic and fixed fonts, case conversion,
// advances, line heights, kerning.
#include "Tests/TextRendering/FontTestSupport.h"

using TextRenderingPrivate::Font;
using namespace font_test;

namespace font_test
{
// The quad's height is negative, like the quads in the stored form, and an advance of 0 also gives
// a quad of no size.
CharacterInfo Record(uint32_t index, float advance, int32_t size = 0, int32_t style = 0)
{
    CharacterInfo info;
    info.index = index;
    info.advance = advance;
    info.vert = Rectf(0, 0, advance, -advance);
    info.size = size;
    info.style = style;
    return info;
}
}  // namespace font_test

TEST_F(FontTest, DynamicRequestsNormalizeSizeAndStyle)
{
    // Records as the dynamic texture files them: 'A' at the font's size, at 500 and bold at 20.
    Font* font = NewFont();
    // The value -2 is what makes a font dynamic throughout these tests; a fixed font would log and
    // ignore the sizes asked for below.
    font->m_ConvertCase = -2;
    font->m_FontSize = 16;
    font->m_CharacterRects = {Record('A', 10), Record('A', 300, 500), Record('A', 12, 20, 1), Record(300, 7)};
    font->RebuildCharacterLookup();
    struct Case
    {
        int32_t code, size, style;
        float advance;
    };
    // Size 0 and the font's own 16 reach the same record, and 600 is cut down to 500. Style has to
    // match too: size 20 in style 1 gives 12, while size 20 in style 0 has no record and gives 0,
    // as do an unknown and a negative code.
    const Case cases[] = {
        {'A', 0, 0, 10},   {'A', 16, 0, 10}, {'A', 600, 0, 300}, {'A', 500, 0, 300}, {'A', 20, 1, 12},
        {'A', 20, 0, 0},   {'B', 0, 0, 0},   {300, 0, 0, 7},     {300, 16, 0, 7},    {-1, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->GetAdvance(c.code, c.size, c.style), c.advance) << c.code << " " << c.size << " " << c.style;
    // Only 'A' at the default size and style sits in the ASCII table. The other three records
    // (size 500, size 20 in style 1, and code 300) make up the cache's 3 entries.
    EXPECT_TRUE(font->GetAsciiTable()['A'].advance == 10.0f);
    EXPECT_EQ(font->GetCharacterCache().size(), 3u);
    EXPECT_TRUE(LoggedErrors().empty());
    Rectf vert, uv;
    // Starts as true so that the miss has to overwrite it: a failed lookup resets its outputs.
    bool flipped = true;
    EXPECT_FALSE(font->GetCharacterInfo('Z', 0, 0, vert, uv, flipped));
    EXPECT_EQ(vert, Rectf());
    EXPECT_FALSE(flipped);
}

TEST_F(FontTest, FixedFontAskedForASizeLogsAndUsesItsOwn)
{
    Font* font = NewFont();
    font->m_CharacterRects = {Record('A', 10)};
    font->RebuildCharacterLookup();
    // A size alone and a style alone each log the message once, so two calls leave two lines, and
    // both still return the record's own advance.
    EXPECT_EQ(font->GetAdvance('A', 24, 0), 10.0f);
    EXPECT_EQ(font->GetAdvance('A', 0, 2), 10.0f);
    const std::vector<std::string> once = {"Font size and style overrides are only supported for dynamic fonts."};
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{once[0], once[0]}));
    // The two errors above would otherwise still be in the log when the plain call is checked.
    LoggedLines().clear();
    EXPECT_EQ(font->GetAdvance('A', 0, 0), 10.0f);
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(FontTest, CaseConversionAndTheStartOffset)
{
    Font* font = NewFont();
    font->m_ConvertCase = 2;
    // As a signed byte 200 (0xC8) is -56, and 0xFFFFFFC8 is the same -56 as a 32-bit integer.
    // Records exist under both spellings, and a request for 200 must reach neither.
    font->m_CharacterRects = {Record('a', 5), Record(200, 9), Record(0xFFFFFFC8u, 4)};
    font->RebuildCharacterLookup();
    // The record exists only under 'a', so this hit comes from converting the requested code.
    EXPECT_EQ(font->GetAdvance('A', 0, 0), 5.0f);
    EXPECT_EQ(font->GetAdvance('a', 0, 0), 5.0f);
    EXPECT_EQ(font->GetAdvance('A' + 0x100, 0, 0), 5.0f);  // only the low byte counts
    // A low byte of 128 or more is a negative index: never found, never read out of the table.
    EXPECT_EQ(font->GetAdvance(200, 0, 0), 0.0f);
    EXPECT_EQ(font->GetAdvance(0xC8, 0, 0), 0.0f);
    EXPECT_FALSE(font->HasCharacter(0xC8));

    // Upper case; then an offset that moves codes below the table.
    font->m_ConvertCase = 1;
    font->m_CharacterRects = {Record('Q', 3)};
    font->RebuildCharacterLookup();
    EXPECT_EQ(font->GetAdvance('q', 0, 0), 3.0f);
    font->m_ConvertCase = 0;
    // The offset is subtracted from the requested code: 41 becomes index 1 and finds the record,
    // while 39 becomes -1 and -1000 becomes -1040, which must yield 0.
    font->m_AsciiStartOffset = 40;
    font->m_CharacterRects = {Record(1, 8)};
    font->RebuildCharacterLookup();
    EXPECT_EQ(font->GetAdvance(41, 0, 0), 8.0f);
    EXPECT_EQ(font->GetAdvance(39, 0, 0), 0.0f);
    EXPECT_EQ(font->GetAdvance(-1000, 0, 0), 0.0f);
}

TEST_F(FontTest, RecordsWithoutIndexTakeTheirPosition)
{
    Font* font = NewFont();
    // An index of 0xFFFFFFFF means none was given, so the first two records take positions 0 and
    // 1, while the third keeps its 70 although it stands at position 2.
    font->m_CharacterRects = {Record(0xFFFFFFFFu, 1), Record(0xFFFFFFFFu, 2), Record(70, 3)};
    font->RebuildCharacterLookup();
    EXPECT_EQ(font->GetAdvance(0, 0, 0), 1.0f);
    EXPECT_EQ(font->GetAdvance(1, 0, 0), 2.0f);
    EXPECT_EQ(font->GetAdvance(70, 0, 0), 3.0f);
    // Tracking multiplies the advance (3 * 2 = 6) and takes effect without rebuilding the lookup.
    font->m_Tracking = 2.0f;
    EXPECT_EQ(font->GetAdvance(70, 0, 0), 6.0f);
}

TEST_F(FontTest, HasCharacterOfDynamicAndFixedFonts)
{
    Font* dynamic = NewFont();
    dynamic->m_ConvertCase = -2;
    // This font was given no records, so for a dynamic font the answer comes from the code: space
    // and above are accepted, control codes up to 31 and negative codes are not.
    for (int32_t code : {int32_t(' '), int32_t('x'), 0x4E00, 0x10FFFF})
        EXPECT_TRUE(dynamic->HasCharacter(code)) << code;
    for (int32_t code : {int32_t('\t'), int32_t('\n'), 0, 31, -5})
        EXPECT_FALSE(dynamic->HasCharacter(code)) << code;
    Font* fixed = NewFont();
    fixed->m_CharacterRects = {Record('x', 4), Record('y', 0)};
    fixed->RebuildCharacterLookup();
    EXPECT_TRUE(fixed->HasCharacter('x'));
    EXPECT_FALSE(fixed->HasCharacter('y'));  // an entry with advance 0 is empty
    EXPECT_FALSE(fixed->HasCharacter(' '));
}

TEST_F(FontTest, LineHeightAndKerning)
{
    Font* font = NewFont();
    font->m_LineSpacing = 18.0f;
    EXPECT_EQ(font->GetLineHeight(32), 18.0f);  // no size of its own
    font->m_FontSize = 16;
    EXPECT_EQ(font->GetLineHeight(0), 18.0f);
    EXPECT_EQ(font->GetLineHeight(32), 36.0f);
    // The requested size is limited to 500 here too, giving 18 * 500 / 16 = 562.5.
    EXPECT_EQ(font->GetLineHeight(1000), 18.0f * 500 / 16);

    font->m_KerningValues.push_back({{'V', 'A'}, -2.0f});
    font->m_KerningValues.push_back({{'A', 'V'}, -1.0f});
    font->m_KerningValues.push_back({{'A', 'T'}, -0.5f});
    // Runs after the pairs are added and before the first GetKerning. The pairs are not in sorted
    // order, yet each is found; order within a pair matters, so a stored A-T does not answer for
    // T-A.
    font->OnAfterLoad(1);
    float amount = 0;
    EXPECT_TRUE(font->GetKerning('A', 'V', amount));
    EXPECT_EQ(amount, -1.0f);
    EXPECT_TRUE(font->GetKerning('V', 'A', amount));
    EXPECT_EQ(amount, -2.0f);
    EXPECT_FALSE(font->GetKerning('T', 'A', amount));
    // The stored order is kept for writing.
    EXPECT_EQ(font->m_KerningValues[0].first.first, 'V');
}

TEST_F(FontTest, DisplayTextureFromTheMaterialWhenTheFontHasNone)
{
    Font* font = NewFont();
    EXPECT_EQ(font->GetTextureForDisplay(), nullptr);
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    // An assigned texture is returned at once, with no OnAfterLoad in between.
    font->m_Texture = PPtr<Texture>(texture);
    EXPECT_EQ(font->GetTextureForDisplay(), texture);
}
