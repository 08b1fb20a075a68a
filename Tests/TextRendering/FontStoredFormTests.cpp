// The font's stored form: its type tree, its streamed bytes in both byte orders, and what the
// checked reader makes of older versions.
#include <cmath>
#include <cstring>
#include <limits>

#include "Tests/TextRendering/FontTestSupport.h"

#include "Runtime/Serialize/ObjectStreams.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Serialize/SerializeTestSupport.h"

using TextRenderingPrivate::Font;

namespace font_test
{
// Values appended in either byte order; bytes and characters stay as they are.
struct Encoder
{
    // False gives little-endian values and true big-endian ones, whatever the host, because the
    // bytes are built by shifting.
    bool swap;
    Bytes bytes;
    void Raw(std::initializer_list<uint8_t> raw) { bytes.insert(bytes.end(), raw); }
    void U32(uint32_t v)
    {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        if (swap)
            std::swap(b[0], b[3]), std::swap(b[1], b[2]);
        bytes.insert(bytes.end(), b, b + 4);
    }
    void U16(uint16_t v)
    {
        uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        if (swap)
            std::swap(b[0], b[1]);
        bytes.insert(bytes.end(), b, b + 2);
    }
    // Goes through the bit pattern so that a float is swapped exactly as an integer is; 12.0f
    // becomes 0x41400000.
    void F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    // A reference takes 12 bytes, a 4-byte file ID and an 8-byte path ID. Three zero words do for
    // both byte orders only because the value is zero; a real path ID would have to be swapped as
    // one 8-byte unit.
    void NullReference()
    {
        U32(0);
        U32(0);
        U32(0);
    }
};

// "Fx": offset 32, tracking 1, line spacing 2, spacing 1, padding 0, no case conversion; 'A'
// (65) at uv (0, 0, 0.5, 0.25), quad (0, 0, 8, -8), advance 9, turned; kerning A-B -1.5; pixel
// scale 0.5; bytes 1 2 3; size 12, ascent 10, bold by default; names "Ab"; rendering mode 1.
Bytes SmallFontBytes(bool swap)
{
    // The values must follow the order of the type tree below, since the streamed readers find a
    // field only by its position. The whole comes to 160 bytes, and other tests index into it by
    // fixed offsets, so adding or resizing a field here moves those offsets.
    Encoder e{swap, {}};
    e.U32(2);
    // Two characters and two zero bytes: a string is padded so that the next value starts on a
    // multiple of 4.
    e.Raw({'F', 'x', 0, 0});
    e.U32(32);
    e.F32(1.0f);
    e.F32(2.0f);
    e.U32(1);
    e.U32(0);
    e.U32(0);
    e.NullReference();
    e.U32(1);
    e.U32(65);
    for (float f : {0.0f, 0.0f, 0.5f, 0.25f, 0.0f, 0.0f, 8.0f, -8.0f, 9.0f})
        e.F32(f);
    // The one-byte flag ends the 41-byte record, and three bytes of padding bring it to 44.
    e.Raw({1, 0, 0, 0});
    e.NullReference();
    e.U32(1);
    e.U16(65);
    e.U16(66);
    e.F32(-1.5f);
    e.F32(0.5f);
    e.U32(3);
    // Three data bytes and one byte of padding, so the font size after them lands at offset 128.
    e.Raw({1, 2, 3, 0});
    e.F32(12.0f);
    e.F32(10.0f);
    e.U32(1);
    e.U32(1);
    e.U32(2);
    e.Raw({'A', 'b', 0, 0});
    e.U32(0);
    e.U32(1);
    return e.bytes;
}

// Holds the same values as SmallFontBytes; the two have to change together or the comparison of
// written bytes fails.
void FillSmallFont(Font& font)
{
    font.SetName("Fx");
    font.m_AsciiStartOffset = 32;
    font.m_Tracking = 1.0f;
    font.m_LineSpacing = 2.0f;
    font.m_CharacterSpacing = 1;
    font.m_CharacterPadding = 0;
    font.m_ConvertCase = 0;
    // The record's size and style stay at their defaults, as the stored form has no field for
    // either.
    CharacterInfo a;
    a.index = 65;
    a.uv = Rectf(0, 0, 0.5f, 0.25f);
    a.vert = Rectf(0, 0, 8, -8);
    a.advance = 9;
    a.flipped = true;
    font.m_CharacterRects = {a};
    font.m_KerningValues.push_back({{65, 66}, -1.5f});
    font.m_PixelScale = 0.5f;
    font.m_FontData = {1, 2, 3};
    font.m_FontSize = 12;
    font.m_Ascent = 10;
    font.m_DefaultStyle = 1;
    font.m_FontNames = {"Ab"};
    font.m_FontRenderingMode = 1;
}

void ExpectSmallFont(const Font& font)
{
    EXPECT_STREQ(font.GetName(), "Fx");
    EXPECT_EQ(font.m_AsciiStartOffset, 32);
    EXPECT_EQ(font.m_LineSpacing, 2.0f);
    EXPECT_EQ(font.m_CharacterSpacing, 1);
    // The count is asserted before the first record is taken by reference; on an empty list the
    // helper returns here instead of reading past the end.
    ASSERT_EQ(font.m_CharacterRects.size(), 1u);
    const CharacterInfo& a = font.m_CharacterRects[0];
    EXPECT_EQ(a.index, 65u);
    EXPECT_EQ(a.uv, Rectf(0, 0, 0.5f, 0.25f));
    EXPECT_EQ(a.vert, Rectf(0, 0, 8, -8));
    EXPECT_EQ(a.advance, 9.0f);
    EXPECT_TRUE(a.flipped);
    ASSERT_EQ(font.m_KerningValues.size(), 1u);
    EXPECT_EQ(font.m_KerningValues[0].first, (std::pair<uint16_t, uint16_t>(65, 66)));
    EXPECT_EQ(font.m_KerningValues[0].second, -1.5f);
    EXPECT_EQ(font.m_PixelScale, 0.5f);
    EXPECT_EQ(font.m_FontData, (std::vector<char>{1, 2, 3}));
    EXPECT_EQ(font.m_FontSize, 12);
    EXPECT_EQ(font.m_Ascent, 10.0f);
    EXPECT_EQ(font.m_DefaultStyle, 1u);
    EXPECT_EQ(font.m_FontNames, (std::vector<std::string>{"Ab"}));
    EXPECT_TRUE(font.m_FallbackFonts.empty());
    EXPECT_EQ(font.m_FontRenderingMode, 1);
}

// Reads bytes against a hand-written stored tree, as loading a file would.
void ReadAgainst(Font& font, const TypeTree& tree, const Bytes& bytes)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    CheckedReadTransfer transfer(0);
    // The cache is limited to exactly the bytes given, and the cursor below starts at node 0, the
    // tree's root. The tree has to describe those bytes completely and in order, but it need name
    // only the fields a test stores.
    transfer.GetCache().InitRead(source, 0, bytes.size());
    ReadObjectChecked(font, transfer, TypeTreeCursor{&tree, 0}, 0, bytes.size(), 0);
}

Bytes FloatBytes(std::initializer_list<float> values)
{
    Encoder e{false, {}};
    for (float f : values)
        e.F32(f);
    return e.bytes;
}
}  // namespace font_test

using namespace font_test;

// Children of a field with meta flag 1 carry it too, and a field holding an aligned record
// carries 0x8000, as every class's tree does.
TEST_F(FontTest, TypeTreeNodeByNode)
{
    Font* font = NewFont();
    TypeTree tree;
    // A freshly reset font is enough: the tree describes the element type of each array even when
    // the array holds nothing.
    GenerateTypeTree(*font, tree, 0);
    std::vector<std::string> nodes;
    for (const TypeTreeNode& n : tree.Nodes())
    {
        char line[160];
        // With "%#x" a zero prints as "0" and not "0x0", which is why unflagged nodes read "0" in
        // the expected list.
        std::snprintf(line, sizeof(line), "%d %s %s %d %#x v%d%s", n.level, n.type.c_str(), n.name.c_str(), n.byteSize, n.metaFlags, n.version,
                      n.isArray ? " array" : "");
        nodes.push_back(line);
    }
    // The nodes stand in depth-first order, which is also the order of the stored bytes. A size of
    // -1 marks a node of variable length. A CharacterInfo counts 41 bytes (4 + 16 + 16 + 4 + 1),
    // without the padding that its flagged last field asks for.
    const std::vector<std::string> expected = {
        "0 Font Base -1 0x8000 v4",
        "1 string m_Name -1 0xc000 v1",
        "2 Array Array -1 0x4001 v1 array",
        "3 int size 4 0x1 v1",
        "3 char data 1 0x1 v1",
        "1 int m_AsciiStartOffset 4 0 v1",
        "1 float m_Tracking 4 0 v1",
        "1 float m_LineSpacing 4 0 v1",
        "1 int m_CharacterSpacing 4 0 v1",
        "1 int m_CharacterPadding 4 0 v1",
        "1 int m_ConvertCase 4 0 v1",
        "1 PPtr<Material> m_DefaultMaterial 12 0 v1",
        "2 int m_FileID 4 0x1 v1",
        "2 SInt64 m_PathID 8 0x1 v1",
        "1 vector m_CharacterRects -1 0x8000 v1",
        "2 Array Array -1 0x8000 v1 array",
        "3 int size 4 0 v1",
        "3 CharacterInfo data 41 0x8000 v2",
        "4 unsigned int index 4 0 v1",
        "4 Rectf uv 16 0 v2",
        "5 float x 4 0 v1",
        "5 float y 4 0 v1",
        "5 float width 4 0 v1",
        "5 float height 4 0 v1",
        "4 Rectf vert 16 0 v2",
        "5 float x 4 0 v1",
        "5 float y 4 0 v1",
        "5 float width 4 0 v1",
        "5 float height 4 0 v1",
        "4 float advance 4 0 v1",
        "4 bool flipped 1 0x4000 v1",
        "1 PPtr<Texture> m_Texture 12 0x1 v1",
        "2 int m_FileID 4 0x1 v1",
        "2 SInt64 m_PathID 8 0x1 v1",
        "1 map m_KerningValues -1 0x1 v1",
        "2 Array Array -1 0x1 v1 array",
        "3 int size 4 0x1 v1",
        "3 pair data 8 0x1 v1",
        "4 pair first 4 0x1 v1",
        "5 UInt16 first 2 0x1 v1",
        "5 UInt16 second 2 0x1 v1",
        "4 float second 4 0x1 v1",
        "1 float m_PixelScale 4 0x4001 v1",
        "1 vector m_FontData -1 0x4001 v1",
        "2 Array Array -1 0x1 v1 array",
        "3 int size 4 0x1 v1",
        "3 char data 1 0x1 v1",
        "1 float m_FontSize 4 0x1 v1",
        "1 float m_Ascent 4 0x1 v1",
        "1 unsigned int m_DefaultStyle 4 0x1 v1",
        "1 vector m_FontNames -1 0x8001 v1",
        "2 Array Array -1 0x8001 v1 array",
        "3 int size 4 0x1 v1",
        "3 string data -1 0xc001 v1",
        "4 Array Array -1 0x4001 v1 array",
        "5 int size 4 0x1 v1",
        "5 char data 1 0x1 v1",
        "1 vector m_FallbackFonts -1 0x4001 v1",
        "2 Array Array -1 0x1 v1 array",
        "3 int size 4 0x1 v1",
        "3 PPtr<Font> data 12 0x1 v1",
        "4 int m_FileID 4 0x1 v1",
        "4 SInt64 m_PathID 8 0x1 v1",
        "1 int m_FontRenderingMode 4 0 v1",
    };
    // Equal counts are asserted first because the loop indexes both lists; comparing one by one
    // then names the node that differs.
    ASSERT_EQ(nodes.size(), expected.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i], expected[i]) << "node " << i;
}

TEST_F(FontTest, SmallFontInBothByteOrders)
{
    Font* font = NewFont();
    FillSmallFont(*font);
    // Comparing whole byte strings also checks the padding, which a write followed by a read could
    // get wrong on both sides unnoticed.
    EXPECT_EQ(WriteObjectStream(*font), SmallFontBytes(false));

    Font* native = NewFont();
    ReadObjectStream<StreamedReadTransfer>(*native, SmallFontBytes(false));
    ExpectSmallFont(*native);
    Font* swapped = NewFont();
    // The swapped reader gets big-endian bytes and must arrive at the same values as the native
    // one, including the 16-bit kerning codes and the unswapped text.
    ReadObjectStream<StreamedReadSwappedTransfer>(*swapped, SmallFontBytes(true));
    ExpectSmallFont(*swapped);
}

TEST_F(FontTest, SmallFontThroughTheCheckedReaderInBothByteOrders)
{
    Font* font = NewFont();
    TypeTree tree;
    // The stored tree is the font's own current one, so every field matches and no conversion of
    // an older version comes into play.
    GenerateTypeTree(*font, tree, 0);
    for (bool swap : {false, true})
    {
        const Bytes bytes = SmallFontBytes(swap);
        MemoryCacheReader source(bytes.data(), bytes.size(), 16);
        // The same flags go to the transfer and to ReadObjectChecked, so both agree on whether the
        // stored bytes are swapped.
        const unsigned flags = swap ? static_cast<unsigned>(kTransferSwapBytes) : 0u;
        CheckedReadTransfer transfer(flags);
        transfer.GetCache().InitRead(source, 0, bytes.size());
        Font* read = NewFont();
        ReadObjectChecked(*read, transfer, TypeTreeCursor{&tree, 0}, 0, bytes.size(), flags);
        ExpectSmallFont(*read);
    }
}

TEST_F(FontTest, DynamicFontKeepsNoStoredCharactersAndWritesNone)
{
    Font* font = NewFont();
    FillSmallFont(*font);
    font->m_ConvertCase = -2;
    const Bytes written = WriteObjectStream(*font);
    // The count of "m_CharacterRects" (after 8 bytes of name, six values and a reference) is 0,
    // and no record follows: the texture reference comes next.
    ASSERT_GE(written.size(), 52u + 4u);
    EXPECT_EQ(Bytes(written.begin() + 44, written.begin() + 48), (Bytes{0, 0, 0, 0}));
    // The 41-byte record and its 3 bytes of padding are gone while everything else stays: 160 - 44
    // = 116 bytes.
    EXPECT_EQ(written.size(), SmallFontBytes(false).size() - 41 - 3);

    // Read with records stored: the new font keeps the none it had.
    Bytes stored = SmallFontBytes(false);
    // Offset 28 is the case conversion, after 8 bytes of name and five 4-byte values. FE FF FF FF
    // is -2 in little-endian order, which turns the stored font into a dynamic one that still
    // carries a record.
    stored[28] = 0xFE;
    stored[29] = stored[30] = stored[31] = 0xFF;
    Font* read = NewFont();
    read->m_ConvertCase = -2;
    ReadObjectStream<StreamedReadTransfer>(*read, stored);
    EXPECT_TRUE(read->m_CharacterRects.empty());
    // The size is stored after the records, so reading 12 shows that the unwanted record's bytes
    // were still consumed and the reader stayed in step.
    EXPECT_EQ(read->m_FontSize, 12);
}

TEST_F(FontTest, FontSizeIsTruncatedOnReadAndWrittenAsFloat)
{
    struct Case
    {
        float stored;
        int32_t expected;
    };
    // The fraction is cut towards zero, so -3.9 gives -3 and not -4. Values that no 32-bit integer
    // can hold, meaning NaN, infinity and anything beyond about 2.1e9 either way, give 0, since
    // converting them directly is undefined in C++.
    const Case cases[] = {{12.7f, 12}, {-3.9f, -3}, {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 0},
                          {3e9f, 0},   {-3e9f, 0}};
    for (const Case& c : cases)
    {
        const TypeTree tree = MakeStoredTree({{0, "Font", "Base", -1, 0, false, 4}, {1, "float", "m_FontSize", 4, 1}});
        Font* font = NewFont();
        // A value that none of the cases expects, so a 0 afterwards must come from the read and
        // cannot be left over.
        font->m_FontSize = 7;
        ReadAgainst(*font, tree, FloatBytes({c.stored}));
        EXPECT_EQ(font->m_FontSize, c.expected) << c.stored;
    }
    Font* font = NewFont();
    FillSmallFont(*font);
    const Bytes written = WriteObjectStream(*font);
    // "m_FontSize" is 32 bytes before the end (seven values follow it): 12.0 is 00 00 40 41.
    const Bytes bytes = SmallFontBytes(false);
    // 160 - 32 = 128. Adding a field after the size in the stored form changes this distance.
    const size_t at = bytes.size() - 32;
    EXPECT_EQ(Bytes(written.begin() + at, written.begin() + at + 4), (Bytes{0, 0, 0x40, 0x41}));
}

TEST_F(FontTest, VersionOneGainsOneLineOfSpacing)
{
    // Only a font stored as version 1 is adjusted, 2.5 becoming 3.5; later versions keep the
    // stored value.
    for (int version : {1, 2, 3, 4})
    {
        const TypeTree tree = MakeStoredTree({{0, "Font", "Base", -1, 0, false, version}, {1, "float", "m_LineSpacing", 4}});
        Font* font = NewFont();
        ReadAgainst(*font, tree, FloatBytes({2.5f}));
        EXPECT_EQ(font->m_LineSpacing, version == 1 ? 3.5f : 2.5f) << version;
    }
}

TEST_F(FontTest, VersionThreeGridFontOf16By16Cells)
{
    // Offset 32; kerning: character 49 (cell 17) 0.75, character 50 (cell 18) 0.5 then 0.25.
    const TypeTree tree = MakeStoredTree({
        {0, "Font", "Base", -1, 0, false, 3},
        {1, "int", "m_AsciiStartOffset", 4},
        {1, "float", "m_PixelScale", 4},
        {1, "bool", "m_GridFont", 1, 0x4000},
        {1, "int", "m_FontCountX", 4},
        {1, "int", "m_FontCountY", 4},
        {1, "vector", "m_PerCharacterKerning", -1},
        {2, "Array", "Array", -1, 0, true},
        {3, "int", "size", 4},
        {3, "pair", "data", 8},
        {4, "int", "first", 4},
        {4, "float", "second", 4},
    });
    Encoder e{false, {}};
    e.U32(32);
    e.F32(0.1f);
    // The flag's node carries 0x4000, so three bytes of padding follow it before the column count.
    e.Raw({1, 0, 0, 0});
    e.U32(16);
    e.U32(16);
    e.U32(3);
    e.U32(49);
    e.F32(0.75f);
    // Character 50 appears twice; the entries are applied in order and the last one wins, so cell
    // 18 ends at 0.25.
    e.U32(50);
    e.F32(0.5f);
    e.U32(50);
    e.F32(0.25f);
    Font* font = NewFont();
    ReadAgainst(*font, tree, e.bytes);
    ASSERT_EQ(font->m_CharacterRects.size(), 256u);
    // The texture is not known while reading, so the stored 0.1 gives way to the negated grid
    // size, and the cells stay one unit wide until OnAfterLoad can turn them into pixels.
    EXPECT_EQ(font->m_PixelScale, -16.0f);
    const CharacterInfo& c17 = font->m_CharacterRects[17];
    EXPECT_EQ(c17.index, 17u);
    // Cell 17 of a grid 16 wide is column 1, row 1. Rows count from the top while v grows upwards,
    // so the cell's lower edge is at 1 - 2/16 = 0.875.
    EXPECT_FLOAT_EQ(c17.uv.x, 1.0f / 16);
    EXPECT_FLOAT_EQ(c17.uv.y, 1.0f - 2.0f / 16);
    EXPECT_FLOAT_EQ(c17.uv.width, 1.0f / 16);
    EXPECT_FLOAT_EQ(c17.uv.height, 1.0f / 16);
    EXPECT_EQ(c17.vert, Rectf(0, 0, 1, -1));
    EXPECT_EQ(c17.advance, 0.75f);
    EXPECT_EQ(font->m_CharacterRects[18].advance, 0.25f);
    // A cell without a kerning entry advances by one whole cell.
    EXPECT_EQ(font->m_CharacterRects[19].advance, 1.0f);
    EXPECT_FALSE(c17.flipped);

    // After load on a 256-wide texture: the cells become 16 pixels.
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    // Width and height differ so that the result shows which one counts: 256 / 16 gives 16 pixels
    // a cell, whereas the height would give 64 / 16 = 4.
    ASSERT_TRUE(texture->InitTexture(256, 64, kTexFormatAlpha8, 0, 1, 1, nullptr));
    font->m_Texture = PPtr<Texture>(texture);
    font->m_LineSpacing = 1.0f;
    font->OnAfterLoad(1);
    // The negative marker has been replaced by 1 / 16, the inverse of the cell's width in pixels.
    EXPECT_EQ(font->m_PixelScale, 0.0625f);
    for (const CharacterInfo& info : font->m_CharacterRects)
        EXPECT_EQ(info.vert, Rectf(0, 0, 16, -16));
    // Advances and line spacing are scaled with the quads: 0.75 * 16 = 12 and 1 * 16 = 16.
    EXPECT_EQ(font->m_CharacterRects[17].advance, 12.0f);
    EXPECT_EQ(font->m_LineSpacing, 16.0f);
    // Lookup subtracts the start offset of 32, so the character code 49 finds cell 17.
    EXPECT_EQ(font->GetAdvance(17 + 32, 0, 0), 12.0f);
}

TEST_F(FontTest, BadGridsConvertToNothingWithOneError)
{
    struct Case
    {
        int32_t columns, rows;
        bool hasGridFlag;
    };
    // A zero count, a negative count, a product of 10,000,000,000 that overflows 32 bits, and
    // 65537 cells are all refused. The last case is a reasonable grid without the grid flag: it
    // makes no cells either, but that is no error.
    for (const Case& c : {Case{0, 16, true}, Case{16, -1, true}, Case{100000, 100000, true}, Case{65537, 1, true}, Case{16, 16, false}})
    {
        std::vector<StoredNode> nodes = {{0, "Font", "Base", -1, 0, false, 3}};
        Encoder e{false, {}};
        if (c.hasGridFlag)
        {
            // The node and its bytes are added together; a node without its bytes would shift each
            // value read after it.
            nodes.push_back({1, "bool", "m_GridFont", 1, 0x4000});
            e.Raw({1, 0, 0, 0});
        }
        nodes.push_back({1, "int", "m_FontCountX", 4});
        nodes.push_back({1, "int", "m_FontCountY", 4});
        e.U32(static_cast<uint32_t>(c.columns));
        e.U32(static_cast<uint32_t>(c.rows));
        const TypeTree tree = MakeStoredTreeFrom(nodes);
        // Cleared for each case, because the check below counts the errors of one read alone.
        LoggedLines().clear();
        Font* font = NewFont();
        ReadAgainst(*font, tree, e.bytes);
        EXPECT_TRUE(font->m_CharacterRects.empty()) << c.columns << " x " << c.rows;
        // A refused grid leaves the scale at 0.1 and does not put the negated grid size in its
        // place.
        EXPECT_EQ(font->m_PixelScale, 0.1f);
        EXPECT_EQ(LoggedErrors().size(), c.hasGridFlag ? 1u : 0u) << c.columns << " x " << c.rows;
    }
}

TEST_F(FontTest, OldCharacterRecordsTakeTheirAdvanceFromTheQuad)
{
    // Version 1 records named the advance "width"; a record without any advance takes the quad's.
    const TypeTree tree = MakeStoredTree({
        {0, "Font", "Base", -1, 0, false, 4},
        {1, "vector", "m_CharacterRects", -1},
        {2, "Array", "Array", -1, 0, true},
        {3, "int", "size", 4},
        {3, "CharacterInfo", "data", 40, 0, false, 1},
        {4, "unsigned int", "index", 4},
        {4, "Rectf", "uv", 16, 0, false, 2},
        {5, "float", "x", 4},
        {5, "float", "y", 4},
        {5, "float", "width", 4},
        {5, "float", "height", 4},
        {4, "Rectf", "vert", 16, 0, false, 2},
        {5, "float", "x", 4},
        {5, "float", "y", 4},
        {5, "float", "width", 4},
        {5, "float", "height", 4},
        {4, "float", "width", 4},
    });
    Encoder e{false, {}};
    // One record: index 70, uv, a quad 6 wide and 7 high, then 5.5 in the field named "width".
    // Quad width and stored value differ, so the result tells which one was used.
    e.U32(1);
    e.U32(70);
    for (float f : {0.0f, 0.0f, 0.25f, 0.25f, 0.0f, 0.0f, 6.0f, -7.0f, 5.5f})
        e.F32(f);
    Font* font = NewFont();
    ReadAgainst(*font, tree, e.bytes);
    ASSERT_EQ(font->m_CharacterRects.size(), 1u);
    // For a version 1 record the advance is the quad's width, and the stored 5.5 has no effect.
    EXPECT_EQ(font->m_CharacterRects[0].advance, 6.0f);

    // The same record stored as version 2 with "width": the renamed field is read as the advance.
    TypeTree current = tree;
    // Node 4 is the CharacterInfo, after the root, the vector, its array and the array's size.
    // Changing a copy leaves the version 1 tree as it was.
    current[4].version = 2;
    Font* renamed = NewFont();
    ReadAgainst(*renamed, current, e.bytes);
    ASSERT_EQ(renamed->m_CharacterRects.size(), 1u);
    EXPECT_EQ(renamed->m_CharacterRects[0].advance, 5.5f);
}

TEST_F(FontTest, RemapVisitsOnlyTheReferences)
{
    struct Collect : GenerateIDFunctor
    {
        std::vector<std::pair<int32_t, uint32_t>> seen;
        // Returns the ID unchanged, so the pass records the references without redirecting them.
        int32_t GenerateInstanceID(int32_t id, uint32_t flags) override
        {
            seen.emplace_back(id, flags);
            return id;
        }
    } collect;
    Font* font = NewFont();
    Font* fallback = NewFont();
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    font->m_Texture = PPtr<Texture>(texture);
    font->m_FallbackFonts = {PPtr<Font>(fallback), PPtr<Font>(fallback)};
    RemapTransfer remap(0, false, &collect);
    font->TransferRemap(remap);
    // The calls come in stored order: material, texture, fallbacks. The empty material is still
    // visited, as ID 0, and the fallback listed twice is visited twice. The second number agrees
    // with the lowest meta flag of each reference in the type tree.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {0, 0}, {texture->GetInstanceID(), 1}, {fallback->GetInstanceID(), 1}, {fallback->GetInstanceID(), 1}};
    EXPECT_EQ(collect.seen, expected);
}
