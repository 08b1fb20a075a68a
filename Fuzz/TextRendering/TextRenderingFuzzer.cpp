// Fonts, markup and layout from any bytes. Byte 0 mod 5 picks: 0 and 1, the rest is a stored font
// for the streamed reader in native or swapped order; 2, stored data for the checked reader against
// the font's own tree (byte 1 gives the stored version, 1 to 4); 3, UTF-16 text for the markup
// parser; 4, eight bytes of layout settings, then UTF-16 text laid out with rich text on in DejaVu
// Sans (a dynamic font made once).
// A font read is loaded after (faces, the dynamic texture on the recording device) and asked for
// the glyphs of codes 0 to 127. With PALVO_FUZZ_WRITE_SEEDS set to a folder, the program writes
// its seeds there (the content tool's built-in font, a small fixed font, markup) and ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Fuzz/Common/FuzzObjectModel.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryStreams.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/RichTextMarkup.h"
#include "Runtime/TextRendering/TextLayout.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Fuzz/Common/FuzzSeeds.h"

namespace
{
using TextRenderingPrivate::Font;

RecordingGfxDevice* s_Device = nullptr;

FontRasterizer::SystemFontRecord NoSystemFonts(const char*, bool, bool)
{
    return FontRasterizer::SystemFontRecord{};
}

bool Start()
{
    fuzz::StartObjectModel();
    s_Device = new RecordingGfxDevice(kRendererOpenGLES3);
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    GetGraphicsCaps().maxTextureSize = 4096;
    // Inputs name their own faces; the machine's fonts stay out of it.
    FontRasterizer::SetFindSystemFontFunction(&NoSystemFonts);
    return true;
}

void UseFont(Font& font)
{
    // Stored references name nothing live here.
    font.m_DefaultMaterial = PPtr<Material>();
    font.m_FallbackFonts.clear();
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    font.m_Texture = PPtr<Texture>(texture);
    font.OnAfterLoad(1);
    uint16_t codes[128];
    for (int i = 0; i < 128; ++i)
        codes[i] = static_cast<uint16_t>(i);
    font.RequestCharacters(codes, 128, 16, 0, std::vector<FormatChange>(), 1.0f);
    float kerning = 0;
    font.GetKerning('A', 'V', kerning);
    for (int i = 0; i < 128; ++i)
        font.GetAdvance(i, 0, 0);
    DestroyObjectLowLevel(&font);
    DestroyObjectLowLevel(texture);
    s_Device->calls.clear();
}

void FuzzFont(uint8_t kind, const uint8_t* data, size_t size)
{
    Font* font = NewObjectWithInstanceID<Font>(kMemFont);
    font->ResetToDefaults();
    if (kind == 2)
    {
        if (size < 1)
        {
            DestroyObjectLowLevel(font);
            return;
        }
        TypeTree tree;
        GenerateTypeTree(*font, tree, 0);
        tree[0].version = static_cast<int16_t>(data[0] % 4 + 1);
        MemoryCacheReader source(data + 1, size - 1, 256);
        CheckedReadTransfer transfer(0);
        transfer.GetCache().InitRead(source, 0, size - 1);
        ReadObjectChecked(*font, transfer, TypeTreeCursor{&tree, 0}, 0, size - 1, 0);
    }
    else
    {
        MemoryCacheReader source(data, size, 256);
        if (kind == 0)
        {
            StreamedReadTransfer reader(0);
            reader.GetCache().InitRead(source, 0, size);
            font->TransferStreamedRead(reader);
        }
        else
        {
            StreamedReadSwappedTransfer reader(0);
            reader.GetCache().InitRead(source, 0, size);
            font->TransferStreamedReadSwapped(reader);
        }
    }
    UseFont(*font);
}

void FuzzMarkup(const uint8_t* data, size_t size)
{
    std::vector<uint16_t> text(size / 2);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const std::vector<FormatChange> changes = ParseFormatChanges(text.data(), static_cast<int32_t>(text.size()));
    FormatStack stack(ColorRGBA32(255, 255, 255, 255), 16, 0);
    for (const FormatChange& change : changes)
        stack.Apply(change);
}

Font* LayoutFont()
{
    static Font* font = nullptr;
    if (font != nullptr)
        return font;
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    font = NewObjectWithInstanceID<Font>(kMemFont);
    font->ResetToDefaults();
    font->SetName("Arial");
    font->m_ConvertCase = -2;
    font->m_FontSize = 16;
    font->m_FontNames = {"Arial"};
    font->m_FontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    font->m_KerningValues.push_back({{'A', 'V'}, -1.0f});
    font->m_Texture = PPtr<Texture>(NewObjectWithInstanceID<Texture2D>(kMemTexture));
    font->OnAfterLoad(1);
    return font;
}

// Settings: alignment and flags, tab size, font size / 4 (signed), width and height (0: none),
// line spacing in eighths, pixels per unit in quarters, size ratio in eighths.
void FuzzLayout(const uint8_t* data, size_t size)
{
    if (size < 8)
        return;
    std::vector<uint16_t> text((size - 8) / 2);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<uint16_t>(data[8 + 2 * i] | (data[9 + 2 * i] << 8));
    std::vector<TextRendering::TextVertex> buffer(4 * (text.size() + 1), TextRendering::DefaultTextVertex());
    TextRendering::TextLayout layout(text.data(), static_cast<int32_t>(text.size()), *LayoutFont(), buffer.data(), buffer.size());
    layout.richText = true;
    layout.alignment = data[0] & 3;
    layout.pixelSnapping = (data[0] & 4) != 0;
    layout.generateOutOfBounds = (data[0] & 8) != 0;
    layout.alignByGeometry = (data[0] & 16) != 0;
    layout.tabSize = static_cast<int8_t>(data[1]);
    layout.fontSize = 4 * static_cast<int8_t>(data[2]);
    layout.widthLimit = 2.0f * data[3];
    layout.heightLimit = data[4] != 0 ? 2.0f * data[4] : 3.4028235e38f;
    layout.lineSpacing = data[5] / 8.0f;
    layout.pixelsPerUnit = data[6] != 0 ? data[6] / 4.0f : 1.0f;
    layout.sizeRatio = data[7] != 0 ? data[7] / 8.0f : 1.0f;
    layout.Prepare();
    layout.Run();
    layout.GetTextRect();
    // Each input starts from an empty texture: the glyphs of earlier inputs would make every
    // later one slower.
    LayoutFont()->ResetCachedTexture();
    s_Device->calls.clear();
}

std::vector<uint8_t> WriteFont(Font& font)
{
    std::vector<uint8_t> out;
    MemoryCacheWriter sink(out, 4096);
    StreamedWriteTransfer writer(0);
    writer.GetCache().InitWrite(sink);
    font.TransferStreamedWrite(writer);
    writer.GetCache().CompleteWriting();
    return out;
}

void WriteSeed(const std::string& folder, const char* name, uint8_t kind, const std::vector<uint8_t>& bytes)
{
    WriteFuzzSeed(folder + "/" + name, kind, bytes);
}

void WriteSeeds(const std::string& folder)
{
    // The content tool's built-in font: DejaVu Sans at 16 px, dynamic.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::vector<char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Font* font = NewObjectWithInstanceID<Font>(kMemFont);
    font->ResetToDefaults();
    font->SetName("Arial");
    font->m_ConvertCase = -2;
    font->m_FontSize = 16;
    font->m_FontNames = {"Arial"};
    font->m_FontData = ttf;
    WriteSeed(folder, "seed-builtin-font", 0, WriteFont(*font));
    // Cut short: a face that fails to open.
    font->m_FontData.resize(std::min<size_t>(ttf.size(), 2048));
    WriteSeed(folder, "seed-cut-font", 0, WriteFont(*font));
    // A small fixed font with kerning, read by the checked reader as version 4 and 1.
    font->m_ConvertCase = 2;
    font->m_FontData.clear();
    for (uint32_t c = 32; c < 40; ++c)
    {
        CharacterInfo info;
        info.index = c;
        info.uv = Rectf(0.125f * (c - 32), 0.5f, 0.125f, 0.5f);
        info.vert = Rectf(0, 0, 8, -8);
        info.advance = 9;
        font->m_CharacterRects.push_back(info);
    }
    font->m_KerningValues.push_back({{'A', 'V'}, -1.0f});
    const std::vector<uint8_t> fixed = WriteFont(*font);
    WriteSeed(folder, "seed-fixed-font", 0, fixed);
    std::vector<uint8_t> checked(1, 3);
    checked.insert(checked.end(), fixed.begin(), fixed.end());
    WriteSeed(folder, "seed-fixed-font-checked", 2, checked);
    checked[0] = 0;
    WriteSeed(folder, "seed-fixed-font-checked-v1", 2, checked);
    DestroyObjectLowLevel(font);
    const std::u16string markup = u"<b>bold</b> <i><color=#ff000080>c</color></i> <size=20>s</size><quad material=1 size=8 x=0.5 width=0.25>";
    std::vector<uint8_t> units;
    for (char16_t u : markup)
    {
        units.push_back(static_cast<uint8_t>(u & 0xFF));
        units.push_back(static_cast<uint8_t>(u >> 8));
    }
    WriteSeed(folder, "seed-markup", 3, units);
    // Centred, snapped, wrapped at 60 and cut at 80 high, tab size 4, 16 px.
    const std::u16string laid = u"Wrap <b>these</b>\twords <color=#ff0000ff>AV</color><quad size=20 width=2>\nand <size=40>a</size> line";
    std::vector<uint8_t> layout = {0x05, 4, 4, 30, 40, 8, 4, 8};
    for (char16_t u : laid)
    {
        layout.push_back(static_cast<uint8_t>(u & 0xFF));
        layout.push_back(static_cast<uint8_t>(u >> 8));
    }
    WriteSeed(folder, "seed-layout", 4, layout);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("PALVO_FUZZ_WRITE_SEEDS"))
    {
        Start();
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = Start();
    (void)started;
    if (size < 1)
        return 0;
    const uint8_t kind = data[0] % 5;
    if (kind == 4)
        FuzzLayout(data + 1, size - 1);
    else if (kind == 3)
        FuzzMarkup(data + 1, size - 1);
    else
        FuzzFont(kind, data + 1, size - 1);
    return 0;
}
