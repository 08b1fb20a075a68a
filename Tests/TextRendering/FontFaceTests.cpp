// Faces and glyphs over DejaVu Sans (2048 units per em; ascender 1901, descender -483, height 2384;
// 'I' x 201-403, y 0-1493, advance 604): the faces a font opens, the order names are tried in,
// synthetic bold, rendering modes and the metrics.
#include "Tests/TextRendering/FontTestSupport.h"

using TextRenderingPrivate::Font;
using namespace font_test;

// Loads fonts from embedded bytes or from names alone, then checks which face serves a request,
// what the rendered glyph measures and what the system was asked on the way. Faces are kept under
// a FaceKey of family name and style. A lookup can be met by the font's own faces or those of its
// fallback fonts without a system query; otherwise it asks for the given names and then the
// built-in ones. Expected sizes are font units times pixel size / 2048.
TEST_F(FontTest, EmbeddedFaceFillsNamesAndMetrics)
{
    Font* font = NewDynamicFont();
    EXPECT_EQ(font->m_FontNames, (std::vector<std::string>{"DejaVu Sans", "Arial"}));
    // Both quotients are exact in binary floating point (1901 / 128 and 2384 / 128), so plain
    // equality holds.
    EXPECT_EQ(font->m_Ascent, 14.8515625f);        // 1901 x 16 / 2048
    EXPECT_EQ(font->m_LineSpacing, 18.625f);       // 2384 x 16 / 2048
    EXPECT_EQ(font->GetFontFaces().size(), 1u);
    EXPECT_EQ(font->GetFontFaces().count(FaceKey{"DejaVu Sans", 0}), 1u);
    EXPECT_TRUE(SystemQueries().empty());
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(FontTest, EmbeddedBoldFaceIsFoundUnderStyleZero)
{
    Font* font = NewDynamicFont("DejaVuSans-Bold.ttf");
    EXPECT_EQ(font->GetFontFaces().size(), 2u);
    ASSERT_EQ(font->GetFontFaces().count(FaceKey{"DejaVu Sans", 1}), 1u);
    ASSERT_EQ(font->GetFontFaces().count(FaceKey{"DejaVu Sans", 0}), 1u);
    EXPECT_NE(font->GetFontFaces().at(FaceKey{"DejaVu Sans", 0}), nullptr);
    // The entry under style 0 lets a plain request end at the bold face without asking the system.
    EXPECT_EQ(font->FindFaceInNames(font->m_FontNames, 0, 'I'), font->GetFontFaces().at(FaceKey{"DejaVu Sans", 0}));
    EXPECT_TRUE(SystemQueries().empty());
}

TEST_F(FontTest, GlyphsOfTheEmbeddedFace)
{
    Font* font = NewDynamicFont();
    struct Case
    {
        int32_t code, style, mode;
        // The outline is widened to whole pixels. At 64 px the scale is 1 / 32, so 'I' runs from
        // 6.28 to 12.6 and covers columns 6 to 13, 7 wide. Bold runs from 7.85 to 15.7, columns 7
        // to 16, 9 wide, with the same advance: 604 / 32 + 0.5 = 19.375, cut to 19.
        int32_t width, rows, advance;
        // Left, top, width and a negative height, because the quad runs down from its top: 47 with
        // height -47 ends on the baseline.
        Rectf vert;
    };
    // 'I' at 64 px: x 6.28-12.6, height 46.7; bold widens it by a quarter from x 7.85; '-' is
    // x 3.1-20, y 15-20.1; mode 7 renders as mode 0 (after its error).
    const Case cases[] = {
        {'I', 0, 0, 7, 47, 19, Rectf(6, 47, 7, -47)},
        {'I', 1, 0, 9, 47, 19, Rectf(7, 47, 9, -47)},
        {'-', 0, 0, 17, 7, 23, Rectf(3, 21, 17, -7)},
        {'I', 0, 7, 7, 47, 19, Rectf(6, 47, 7, -47)},
    };
    for (const Case& c : cases)
    {
        LoggedLines().clear();
        font->m_FontRenderingMode = c.mode;
        RenderedGlyph glyph;
        ASSERT_TRUE(font->RenderGlyph(c.code, 64, c.style, 1.0f, glyph)) << char(c.code) << c.style;
        EXPECT_EQ(glyph.width, c.width) << char(c.code) << c.style;
        EXPECT_EQ(glyph.rows, c.rows) << char(c.code) << c.style;
        EXPECT_EQ(glyph.advance, c.advance) << char(c.code) << c.style;
        EXPECT_EQ(glyph.vert, c.vert) << char(c.code) << c.style;
        // Not an exact size: rows are pitch bytes apart, and the pitch may exceed the width.
        EXPECT_GE(glyph.pixels.size(), static_cast<size_t>(c.width * c.rows));
        EXPECT_EQ(LoggedErrors(), c.mode == 7 ? std::vector<std::string>{"Unknown font rendering mode."} : std::vector<std::string>{});
    }
    // Monochrome coverage is spread to 0 and 255.
    font->m_FontRenderingMode = 2;
    RenderedGlyph mono;
    ASSERT_TRUE(font->RenderGlyph('I', 64, 0, 1.0f, mono));
    for (int r = 0; r < mono.rows; ++r)
        for (int x = 0; x < mono.width; ++x)
        {
            const uint8_t v = mono.pixels[static_cast<size_t>(r) * mono.pitch + x];
            EXPECT_TRUE(v == 0 || v == 255) << int(v);
        }
    // A render scale of 2 draws twice as large and reports the quad at scale 1.
    font->m_FontRenderingMode = 0;
    RenderedGlyph scaled;
    // 32 px at scale 2 is drawn at 64 px, hence the same 47 rows as above, while the quad is
    // halved to 23.5.
    ASSERT_TRUE(font->RenderGlyph('I', 32, 0, 2.0f, scaled));
    EXPECT_EQ(scaled.rows, 47);
    EXPECT_EQ(scaled.vert.height, -23.5f);
    EXPECT_EQ(scaled.advance, 9);  // 18.875 / 2 + 0.5
    // A character no face has gives nothing.
    RenderedGlyph none;
    EXPECT_FALSE(font->RenderGlyph(0x3042, 64, 0, 1.0f, none));
}

TEST_F(FontTest, NamesWithStyleSuffixesAreRetriedWithoutThem)
{
    Font* font = NewFont();
    font->m_ConvertCase = -2;
    font->m_FontSize = 16;
    font->m_FontNames = {"X Bold Italic"};
    // Nothing matches, so the search runs to its end and the recorded queries show the complete
    // order.
    EXPECT_EQ(font->FindFaceInNames(font->m_FontNames, 0, 'a'), nullptr);
    ASSERT_GE(SystemQueries().size(), 2u);
    EXPECT_EQ(SystemQueries()[0].name, "X Bold Italic");
    EXPECT_FALSE(SystemQueries()[0].bold || SystemQueries()[0].italic);
    // The suffixes are cut from the name and become style flags.
    EXPECT_EQ(SystemQueries()[1].name, "X");
    EXPECT_TRUE(SystemQueries()[1].bold && SystemQueries()[1].italic);
    // A styled key is tried plain too.
    EXPECT_EQ(SystemQueries()[2].name, "X");
    EXPECT_FALSE(SystemQueries()[2].bold || SystemQueries()[2].italic);
    // Then the built-in names, in order, each asked once.
    const std::vector<std::string>& builtin = FontRasterizer::GetBuiltinFallbackFontNames();
    // Three queries for the given name and one per built-in name; a repeated query would raise the
    // total.
    ASSERT_EQ(SystemQueries().size(), 3 + builtin.size());
    for (size_t i = 0; i < builtin.size(); ++i)
        EXPECT_EQ(SystemQueries()[3 + i].name, builtin[i]);
}

TEST_F(FontTest, AFamilyTheSystemLacksIsAskedOnce)
{
    Font* font = NewFont();
    font->m_ConvertCase = -2;
    font->m_FontNames = {"Nope"};
    RenderedGlyph glyph;
    EXPECT_FALSE(font->RenderGlyph('a', 16, 0, 1.0f, glyph));
    EXPECT_FALSE(font->RenderGlyph('b', 16, 0, 1.0f, glyph));
    // A second font with the same missing name: the miss has to be remembered outside the font
    // object.
    Font* other = NewFont();
    other->m_FontNames = {"Nope"};
    EXPECT_FALSE(other->RenderGlyph('a', 16, 0, 1.0f, glyph));
    size_t asked = 0;
    for (const SystemQuery& q : SystemQueries())
        asked += q.name == "Nope" ? 1 : 0;
    EXPECT_EQ(asked, 1u);
    EXPECT_TRUE(font->GetFontFaces().empty());
}

TEST_F(FontTest, BuiltinFallbackNamesInOrder)
{
    // Order matters, because a lookup tries these names from first to last.
    const std::vector<std::string> expected = {"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic",
                                               "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "AppleSDGothic Neo", "Apple SD Gothic Neo",
                                               ".Sukhumvit Set UI", "AppleGothic", "Noto Sans Yi", "Helvetica", "Helvetica Neue", "Arial Hebrew",
                                               "Kohinoor Devanagari", "Kohinoor Bangla", "Kohinoor Telugu", ".LastResort", "LastResort"};
    EXPECT_EQ(FontRasterizer::GetBuiltinFallbackFontNames(), expected);
}

TEST_F(FontTest, BadFontBytes)
{
    // Garbage and a cut TTF: the message, then the names alone.
    std::vector<char> cut = ReadFontFile("DejaVuSans.ttf");
    // The cut file begins like a real font, unlike the 64 equal bytes.
    cut.resize(300);
    for (const std::vector<char>& bytes : {std::vector<char>(64, 'x'), cut})
    {
        LoggedLines().clear();
        Font* font = NewFont();
        font->m_ConvertCase = -2;
        font->m_FontSize = 16;
        font->m_FontNames = {"Arial"};
        font->m_FontData = bytes;
        // A failed load logs one message and goes on: the given name stays, no face is added and
        // the ascent remains 0.
        font->OnAfterLoad(0);
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Failed to load font from memory"});
        EXPECT_EQ(font->m_FontNames, std::vector<std::string>{"Arial"});
        EXPECT_TRUE(font->GetFontFaces().empty());
        EXPECT_EQ(font->m_Ascent, 0.0f);
    }
}

TEST_F(FontTest, DynamicFontWithoutNames)
{
    Font* font = NewFont();
    font->m_ConvertCase = -2;
    // With neither data nor names, loading reports the error and fills in Arial, so a later lookup
    // has a name to try.
    font->OnAfterLoad(0);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Font does not contain font names!"});
    EXPECT_EQ(font->m_FontNames, std::vector<std::string>{"Arial"});
}

TEST_F(FontTest, FallbackFontsLendTheirFaces)
{
    // The lender has the embedded bytes; the borrower shares the family name but has no bytes of
    // its own.
    Font* lender = NewDynamicFont();
    Font* font = NewFont();
    font->m_ConvertCase = -2;
    font->m_FontSize = 16;
    font->m_FontNames = {"DejaVu Sans"};
    font->m_FallbackFonts = {PPtr<Font>(lender)};
    RenderedGlyph glyph;
    // The lender's face is found before the system is asked and gives the same 7 columns as direct
    // rendering.
    ASSERT_TRUE(font->RenderGlyph('I', 64, 0, 1.0f, glyph));
    EXPECT_EQ(glyph.width, 7);
    EXPECT_TRUE(SystemQueries().empty());
    // The borrower keeps no entry of its own: the face stays the lender's.
    EXPECT_TRUE(font->GetFontFaces().empty());
}
