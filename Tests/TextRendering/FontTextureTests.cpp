// The dynamic font texture on the recording device: where glyphs are packed, what is uploaded,
// growth, the maximum size and the notifications.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/TextRendering/RichTextMarkup.h"
#include "Runtime/Time/TimeManager.h"
#include "Tests/TextRendering/FontTestSupport.h"

using TextRenderingPrivate::Font;
using namespace font_test;

namespace font_test
{
// Each byte becomes one 16-bit unit with no UTF-8 decoding, so the tests here pass ASCII. The cast
// through uint8_t keeps a byte above 0x7F in 0x80 to 0xFF instead of sign-extending it. An empty
// string gives an empty vector.
std::vector<uint16_t> Units(const char* text)
{
    std::vector<uint16_t> units;
    for (; *text != '\0'; ++text)
        units.push_back(static_cast<uint8_t>(*text));
    return units;
}

// Requests plain text, with an empty list of format changes, so every character takes the given
// size and style. Returns what the font returns: false when the glyphs could not be placed.
bool Request(Font& font, const char* text, int32_t size, int32_t style = 0)
{
    const std::vector<uint16_t> units = Units(text);
    return font.RequestCharacters(units.data(), static_cast<int32_t>(units.size()), size, style, std::vector<FormatChange>(), 1.0f);
}

// The hook functions receive no context to write into, so the counters live at namespace scope.
// They outlast a test and have to be zeroed for each one.
int s_Rebuilt = 0;
int s_Flushed = 0;
void CountRebuilt(int32_t)
{
    ++s_Rebuilt;
}
void CountFlushed()
{
    ++s_Flushed;
}

// Counts the two notifications of the dynamic font. The hooks are in place before a test makes its
// first font, so the notices sent while loading are counted too; tests interested only in later
// ones zero the counters after NewDynamicFont.
class FontTextureTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        s_Rebuilt = s_Flushed = 0;
        GetFontNotificationHooks().textureRebuilt = &CountRebuilt;
        GetFontNotificationHooks().flushTextMeshGenerators = &CountFlushed;
    }
};
}  // namespace font_test

TEST_F(FontTextureTest, LoadClearsTheTextureAndNotifies)
{
    Font* font = NewDynamicFont();
    // Loading creates the texture once and then uploads one blank image over all of it: 256 x 256
    // texels at one byte each, 65536 zero bytes.
    EXPECT_EQ(device.createdSizes, (std::vector<std::pair<int, int>>{{256, 256}}));
    ASSERT_EQ(device.subUploads.size(), 1u);
    EXPECT_EQ(device.subUploads[0].width, 256);
    EXPECT_EQ(device.subUploads[0].height, 256);
    EXPECT_EQ(device.subUploads[0].format, kTexFormatAlpha8);
    EXPECT_EQ(device.subUploads[0].bytes, std::vector<uint8_t>(256 * 256, 0));
    EXPECT_EQ(font->GetPageSize(), 128u);  // 8 x 16
    EXPECT_EQ(s_Rebuilt, 1);
    EXPECT_EQ(s_Flushed, 1);
    // Loaded from a file: told, not flushed.
    NewDynamicFont("DejaVuSans.ttf", 1);
    // The counters were not reset, so 2 means one further rebuilt notice, while the flush count
    // stays where the first font left it.
    EXPECT_EQ(s_Rebuilt, 2);
    EXPECT_EQ(s_Flushed, 1);
}

TEST_F(FontTextureTest, GlyphsArePackedFromTheCornerAndTurnedWhenWide)
{
    Font* font = NewDynamicFont();
    // Drops the blank upload and the notices made by loading, so that index 0 below is the first
    // glyph.
    device.subUploads.clear();
    s_Rebuilt = s_Flushed = 0;
    ASSERT_TRUE(Request(*font, "I", 64));
    // 'I' (7 x 47, spacing 1) at (0, 0); the candidates are then (8, 0) and (0, 48).
    ASSERT_EQ(device.subUploads.size(), 1u);
    EXPECT_EQ(device.subUploads[0].x, 0);
    EXPECT_EQ(device.subUploads[0].y, 0);
    EXPECT_EQ(device.subUploads[0].width, 7);
    EXPECT_EQ(device.subUploads[0].height, 47);
    const Font::CandidatePoints expectedPoints = {{8, 0}, {0, 48}};
    EXPECT_EQ(font->GetCandidatePoints(), expectedPoints);
    Rectf vert, uv;
    // Starts as true so that the EXPECT_FALSE below proves the call wrote it.
    bool flipped = true;
    ASSERT_TRUE(font->GetCharacterInfo('I', 64, 0, vert, uv, flipped));
    // The heights are negative: the quad runs from 47 down to 0, and the uv likewise from 47/256
    // to 0.
    EXPECT_EQ(vert, Rectf(6, 47, 7, -47));
    EXPECT_EQ(uv, Rectf(0, 47.0f / 256, 7.0f / 256, -47.0f / 256));
    EXPECT_FALSE(flipped);
    // 'I' advances 604 units of 2048: 604 x 64 / 2048 = 18.875, rounded to 19.
    EXPECT_EQ(font->GetAdvance('I', 64, 0), 19.0f);

    // '-' is 17 x 7: stored 7 x 17, turned, at (8, 0).
    ASSERT_TRUE(Request(*font, "-", 64));
    ASSERT_EQ(device.subUploads.size(), 2u);
    const UploadRecordingDevice::SubUpload& hyphen = device.subUploads[1];
    EXPECT_EQ(hyphen.x, 8);
    EXPECT_EQ(hyphen.y, 0);
    EXPECT_EQ(hyphen.width, 7);
    EXPECT_EQ(hyphen.height, 17);
    ASSERT_EQ(hyphen.bytes.size(), 7u * 17u);
    // The bar's middle is covered, and the turn keeps every stored row of one source column.
    EXPECT_GT(hyphen.bytes[8 * 7 + 3], 200);
    ASSERT_TRUE(font->GetCharacterInfo('-', 64, 0, vert, uv, flipped));
    EXPECT_TRUE(flipped);
    // The quad keeps the upright 17 x 7 shape while the uv has the stored 7 x 17 shape. Only the
    // flipped flag says that the two differ by a turn.
    EXPECT_EQ(vert, Rectf(3, 21, 17, -7));
    EXPECT_EQ(uv, Rectf(8.0f / 256, 17.0f / 256, 7.0f / 256, -17.0f / 256));
    // Adding glyphs to free room moves none of the earlier ones, so nobody needs to be told.
    EXPECT_EQ(s_Rebuilt, 0);

    // Present characters: nothing uploaded, nobody told.
    ASSERT_TRUE(Request(*font, "I-I", 64));
    EXPECT_EQ(device.subUploads.size(), 2u);
    EXPECT_EQ(s_Rebuilt, 0);
    EXPECT_EQ(s_Flushed, 0);
    // Control characters are skipped; a space takes a spot and uploads nothing.
    ASSERT_TRUE(Request(*font, "\t\n ", 64));
    EXPECT_EQ(device.subUploads.size(), 2u);
    EXPECT_EQ(font->GetAdvance(' ', 64, 0), 20.0f);  // 651 units at 64 px, rounded
}

TEST_F(FontTextureTest, TheTurnedGlyphMatchesTheRenderedOne)
{
    Font* font = NewDynamicFont();
    RenderedGlyph glyph;
    // Renders the glyph separately from the texture, as the reference for the upload compared
    // below.
    ASSERT_TRUE(font->RenderGlyph('-', 64, 0, 1.0f, glyph));
    device.subUploads.clear();
    ASSERT_TRUE(Request(*font, "-", 64));
    ASSERT_EQ(device.subUploads.size(), 1u);
    const std::vector<uint8_t>& stored = device.subUploads[0].bytes;
    const int w = glyph.width, h = glyph.rows;
    // The stored image has w rows of h bytes, without padding, while source rows are pitch bytes
    // apart. Stored row r, column c comes from source row h - 1 - c, column w - 1 - r: for the 17
    // x 7 hyphen, stored (0, 0) is source row 6, column 16.
    for (int r = 0; r < w; ++r)
        for (int c = 0; c < h; ++c)
            ASSERT_EQ(stored[static_cast<size_t>(r) * h + c], glyph.pixels[static_cast<size_t>(h - 1 - c) * glyph.pitch + (w - 1 - r)]) << c << " " << r;
}

TEST_F(FontTextureTest, GrowthUpToTheMaximumSize)
{
    // Padding too wide for any page: every attempt fails and grows one side, the height first.
    Font* font = NewDynamicFont();
    font->m_CharacterPadding = 1000;
    device.createdSizes.clear();
    s_Rebuilt = 0;
    LoggedLines().clear();
    EXPECT_FALSE(Request(*font, "I", 0));
    // Each step doubles one side, height before width, so going from 256 x 256 to 4096 x 4096
    // takes eight new textures.
    const std::vector<std::pair<int, int>> expected = {{256, 512},   {512, 512},   {512, 1024},  {1024, 1024},
                                                       {1024, 2048}, {2048, 2048}, {2048, 4096}, {4096, 4096}};
    EXPECT_EQ(device.createdSizes, expected);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Failed to update dynamic font (Arial) texture; all the needed characters do not fit onto a "
                                                       "single texture (max size 4096). Try using less text or a smaller font size."});
    // After the failure the texture stays at the largest size tried, yet no rebuilt notice has
    // gone out.
    EXPECT_EQ(font->GetTextureWidth(), 4096u);
    EXPECT_EQ(font->GetTextureHeight(), 4096u);
    EXPECT_EQ(s_Rebuilt, 0);

    // A device limit below 4096 is the maximum.
    GetGraphicsCaps().maxTextureSize = 512;
    Font* small = NewDynamicFont();
    small->m_CharacterPadding = 1000;
    LoggedLines().clear();
    EXPECT_FALSE(Request(*small, "I", 0));
    ASSERT_EQ(LoggedErrors().size(), 1u);
    EXPECT_NE(LoggedErrors()[0].find("(max size 512)"), std::string::npos);
}

TEST_F(FontTextureTest, AFullTextureIsRebuiltWithTheGlyphsInUse)
{
    // 128-pixel pages: 'W' at 100 px does not fit beside itself often; the request that overflows
    // rebuilds, grows and notifies once.
    Font* font = NewDynamicFont();
    s_Rebuilt = s_Flushed = 0;
    ASSERT_TRUE(Request(*font, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 100));
    EXPECT_EQ(s_Rebuilt, 1);
    EXPECT_EQ(s_Flushed, 1);
    EXPECT_GT(font->GetTextureWidth() * font->GetTextureHeight(), 256u * 256u);
    // GetAdvance gives 0 for a glyph that is not cached, so this checks that letters packed before
    // the rebuild were put back as well as those that came after.
    for (char c = 'A'; c <= 'Z'; ++c)
        EXPECT_GT(font->GetAdvance(c, 100, 0), 0.0f) << c;
}

TEST_F(FontTextureTest, GlyphsOfThisFrameSurviveARebuildAtTheSameSize)
{
    // The font tells glyphs in use by the frame they were requested in, so the test needs a time
    // manager whose frame it can advance.
    TimeManager* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
    time->ResetToDefaults();
    time->OnAfterLoad(kDefaultAwakeFromLoad);
    SetManagerByIndex(kTimeManager, time);
    Font* font = NewDynamicFont();
    std::vector<uint16_t> codes;
    for (uint16_t c = 0x21; c < 0x7F; ++c)
        codes.push_back(c);
    for (uint16_t c = 0xA1; c < 0x250; ++c)
        codes.push_back(c);
    // One character per call lets the loops below stop exactly at the request that caused a
    // rebuild.
    auto request = [&](uint16_t c) { return font->RequestCharacters(&c, 1, 48, 0, std::vector<FormatChange>(), 1.0f); };
    // Frame 1 fills the texture: every glyph is in use, so the rebuild grows it.
    s_Rebuilt = 0;
    size_t next = 0;
    // The bound on next ends the loop if no rebuild ever comes; the assertion after it then fails.
    // On leaving, next is one past the character that overflowed.
    while (s_Rebuilt == 0 && next < codes.size())
        ASSERT_TRUE(request(codes[next++]));
    ASSERT_EQ(s_Rebuilt, 1);
    EXPECT_EQ(font->GetTextureWidth(), 256u);
    EXPECT_EQ(font->GetTextureHeight(), 512u);
    // Frame 2 fills it again; the few glyphs it uses fit in the same size.
    time->Update();
    const size_t secondFrame = next;
    while (s_Rebuilt == 1 && next < codes.size())
        ASSERT_TRUE(request(codes[next++]));
    ASSERT_EQ(s_Rebuilt, 2);
    EXPECT_EQ(font->GetTextureWidth(), 256u);
    EXPECT_EQ(font->GetTextureHeight(), 512u);
    // The first frame's glyph is gone, while the first one of this frame and the one that
    // overflowed are both kept. The cache then holds exactly the characters requested since the
    // update.
    EXPECT_EQ(font->GetAdvance(codes[0], 48, 0), 0.0f);
    EXPECT_GT(font->GetAdvance(codes[secondFrame], 48, 0), 0.0f);
    EXPECT_GT(font->GetAdvance(codes[next - 1], 48, 0), 0.0f);
    EXPECT_EQ(font->m_CharacterRects.size(), next - secondFrame);
    // Empties the global manager slot, so that later tests do not find this test's time manager.
    SetManagerByIndex(kTimeManager, nullptr);
}

TEST_F(FontTextureTest, NestedRebuildsNotifyOnce)
{
    Font* font = NewDynamicFont();
    // Static, so that the lambda below can reach them without a capture.
    static Font* s_Font;
    static int s_Nested;
    s_Font = font;
    s_Nested = 0;
    GetFontNotificationHooks().flushTextMeshGenerators = [] {
        ++s_Flushed;
        // The first flush asks for more than fits again: a rebuild inside a rebuild.
        if (s_Nested++ == 0)
            Request(*s_Font, "abcdefghijklmnopqrstuvwxyz", 300);
    };
    s_Rebuilt = s_Flushed = 0;
    ASSERT_TRUE(Request(*font, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 100));
    // Each of the two rebuilds flushes the generators, but the rebuilt notice goes out once for
    // the whole chain.
    EXPECT_EQ(s_Flushed, 2);
    EXPECT_EQ(s_Rebuilt, 1);
}

TEST_F(FontTextureTest, MarkupChangesSizeAndStyleOfTheRequest)
{
    Font* font = NewDynamicFont();
    const char* text = "a<size=40>b<b>c</b></size>";
    const std::vector<uint16_t> units = Units(text);
    const std::vector<FormatChange> changes = ParseFormatChanges(units.data(), static_cast<int32_t>(units.size()));
    ASSERT_EQ(changes.size(), 4u);
    ASSERT_TRUE(font->RequestCharacters(units.data(), static_cast<int32_t>(units.size()), 20, 0, changes, 1.0f));
    // With a base size of 20, 'a' is cached at 20, 'b' at 40 and 'c' at 40 in style 1, which is
    // what the b tag sets. The letter 'b' is also a tag name, so its absence at size 20 shows that
    // tag text was not requested.
    EXPECT_GT(font->GetAdvance('a', 20, 0), 0.0f);
    EXPECT_GT(font->GetAdvance('b', 40, 0), 0.0f);
    EXPECT_GT(font->GetAdvance('c', 40, 1), 0.0f);
    EXPECT_EQ(font->GetAdvance('b', 20, 0), 0.0f);
    EXPECT_EQ(font->GetAdvance('<', 20, 0), 0.0f);  // tags take no glyphs
    EXPECT_EQ(font->GetAdvance('s', 20, 0), 0.0f);
}

TEST_F(FontTextureTest, WithoutTextureNothingIsCached)
{
    Font* font = NewDynamicFont();
    font->m_Texture = PPtr<Texture>();
    // The failed request leaves no cache entry behind, so the advance stays 0.
    EXPECT_FALSE(Request(*font, "I", 16));
    EXPECT_EQ(font->GetAdvance('I', 16, 0), 0.0f);
    // A fixed font has nothing to make.
    Font* fixed = NewFont();
    EXPECT_TRUE(Request(*fixed, "I", 0));
}

TEST_F(FontTextureTest, CharacterIndexAtWidth)
{
    Font* font = NewDynamicFont();
    const std::vector<uint16_t> text = Units("II");
    // 'I' advances 5 at 16 px (604 x 16 / 2048 = 4.72).
    EXPECT_EQ(font->GetCharacterIndexAtWidth(text.data(), 2, 16, 0, 4.0f), 0);
    EXPECT_EQ(font->GetCharacterIndexAtWidth(text.data(), 2, 16, 0, 7.0f), 1);
    EXPECT_EQ(font->GetCharacterIndexAtWidth(text.data(), 2, 16, 0, 10.0f), 2);
    const std::vector<uint16_t> tab = Units("I\t");
    // A tab has no glyph to measure, which gives -1 even though 100 px leaves plenty of room.
    EXPECT_EQ(font->GetCharacterIndexAtWidth(tab.data(), 2, 16, 0, 100.0f), -1);
}
