/*
 * Reads and writes a font's stored record, brings older records to the current layout, and answers
 * lookups of characters, advances and kerning. Loading runs in two steps: Transfer fills the
 * fields, then OnAfterLoad scales grid fonts, builds the lookup tables and, for dynamic fonts,
 * loads the font data. A lookup first normalizes size and style, then converts the character code,
 * then searches a 256-entry table for low codes at default size and style, or a sorted cache for
 * the rest. The tables hold copies of the character records, so a change to the records shows in
 * lookups only after a rebuild.
 */
#include "Runtime/TextRendering/Font.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture.h"

template<class TransferFunction>
void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(advance, "advance");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
    // Runs after vert has been read, because the advance is taken from it.
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
    {
        // Older records stored the advance as the quad's width.
        if (!transfer.IsStoredVersion(2))
            advance = vert.width;
    }
}

// The single hook set is made on the first call and handed out by reference, so installing a hook
// means assigning to its field here. OnAfterLoad skips hooks that are null.
FontNotificationHooks& GetFontNotificationHooks()
{
    static FontNotificationHooks hooks;
    return hooks;
}

namespace TextRenderingPrivate
{
namespace FontFieldConversion
{
// The stored size is a float; one that is not finite or leaves int32 is no size.
int32_t StoredSizeToInt(float size)
{
    // The upper bound is 2^31 itself, tested with >=, because INT32_MAX has no exact float form.
    // Casting a NaN or an out-of-range float would be undefined, so those give 0; 16.9 gives 16.
    if (!std::isfinite(size) || size >= 2147483648.0f || size < -2147483648.0f)
        return 0;
    return static_cast<int32_t>(size);
}

constexpr int64_t kMaxGridCells = 65536;
}  // namespace FontFieldConversion

// The ASCII table gets its 256 slots here because FindCharacter indexes it without a size check,
// even before the first rebuild.
Font::Font(int32_t memoryLabel, ObjectCreationMode mode) : TextRendering::Font(memoryLabel, mode), m_AsciiTable(256)
{
    ResetPacker();
}

// Faces read from the font bytes, so they are released in the body, before the members are
// destroyed.
Font::~Font()
{
    ReleaseFaces();
}

void Font::InitializeClass()
{
    // A failed start is only logged; class setup carries on.
    if (FontRasterizer::Initialize() != 0)
        ErrorString("Could not initialize FreeType");
    RegisterRenamedField("CharacterInfo", "width", "advance");
}

void Font::CleanupClass()
{
    FontRasterizer::Shutdown();
}

void Font::ResetToDefaults()
{
    m_Tracking = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    // These constants pick the branches at compile time: stored versions are examined only in the
    // checked read.
    constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedReadTransfer>;
    constexpr bool kRemap = std::is_same_v<TransferFunction, RemapTransfer>;
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (kRemap)
    {
        // Only the references are visited.
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(m_Texture, "m_Texture", 1);
        transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", 1);
        return;
    }
    else
    {
        transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(m_Tracking, "m_Tracking");
        transfer.Transfer(m_LineSpacing, "m_LineSpacing");
        transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
        transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
        transfer.Transfer(m_ConvertCase, "m_ConvertCase");
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
        if (IsDynamic())
        {
            // A dynamic font makes its characters at run time: stored ones are read past and dropped.
            std::vector<CharacterInfo> dropped;
            // The local list is empty when writing, so a dynamic font stores no characters.
            transfer.Transfer(dropped, "m_CharacterRects");
        }
        else
            transfer.Transfer(m_CharacterRects, "m_CharacterRects");
        transfer.Transfer(m_Texture, "m_Texture", 1);
        transfer.Transfer(m_KerningValues, "m_KerningValues", 1);
        if constexpr (kChecked)
        {
            // Version 1 stored the line spacing less one: 0.1 there becomes 1.1.
            if (transfer.IsStoredVersion(1))
                m_LineSpacing += 1.0f;
        }
        transfer.Transfer(m_PixelScale, "m_PixelScale", 1);
        transfer.Align();
        if constexpr (kChecked)
        {
            // Up to version 3 a font could be a plain grid of equal cells. The grid's dimensions
            // and kerning are read only when its flag is set.
            if (transfer.IsStoredVersionAtMost(3))
            {
                bool gridFont = false;
                int32_t columns = 0, rows = 0;
                std::vector<std::pair<int32_t, float>> kerning;
                transfer.Transfer(gridFont, "m_GridFont");
                if (gridFont)
                {
                    transfer.Transfer(columns, "m_FontCountX");
                    transfer.Transfer(rows, "m_FontCountY");
                    transfer.Transfer(kerning, "m_PerCharacterKerning");
                }
                // Must follow the reads of m_CharacterRects, m_PixelScale and m_AsciiStartOffset:
                // the conversion appends to the first, overwrites the second and uses the third.
                ApplyGridConversion(gridFont, columns, rows, kerning);
            }
        }
        // Faces opened over the old bytes would outlive them.
        if (transfer.IsReading())
            ReleaseFaces();
        transfer.Transfer(m_FontData, "m_FontData", 1);
        transfer.Align();
        // The size passes through a float local in both directions, and m_FontSize is assigned
        // only on a read.
        float fontSize = static_cast<float>(m_FontSize);
        transfer.Transfer(fontSize, "m_FontSize", 1);
        if (transfer.IsReading())
            m_FontSize = FontFieldConversion::StoredSizeToInt(fontSize);
        transfer.Transfer(m_Ascent, "m_Ascent", 1);
        transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", 1);
        transfer.Transfer(m_FontNames, "m_FontNames", 1);
        transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", 1);
        transfer.Align();
        transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
    }
}

// Turns an old grid description into one character record per cell, numbered row by row from the
// top left. Sizes are still in cells here; OnAfterLoad turns them into pixels once the texture can
// be asked for its width.
void Font::ApplyGridConversion(bool gridFont, int32_t columns, int32_t rows, const std::vector<std::pair<int32_t, float>>& kerning)
{
    if (!gridFont)
        return;
    // The product is taken in 64 bits, so two large int32 counts cannot overflow before the range
    // check. A rejected grid leaves the font's characters and pixel scale as they were.
    const int64_t cells = static_cast<int64_t>(columns) * rows;
    if (columns <= 0 || rows <= 0 || cells > FontFieldConversion::kMaxGridCells)
    {
        ErrorStringObject(("Font grid of " + std::to_string(columns) + " x " + std::to_string(rows) +
                           " cells cannot be converted (1 to 65536 cells).")
                              .c_str(),
                          GetInstanceID());
        return;
    }
    // A negative scale marks an unfinished grid font and carries the column count to OnAfterLoad.
    m_PixelScale = static_cast<float>(-columns);
    const float cw = 1.0f / static_cast<float>(columns);
    const float ch = 1.0f / static_cast<float>(rows);
    m_CharacterRects.reserve(m_CharacterRects.size() + static_cast<size_t>(cells));
    for (int32_t i = 0; i < cells; ++i)
    {
        const int16_t c = static_cast<int16_t>(i % columns);
        const int16_t r = static_cast<int16_t>(i / columns);
        CharacterInfo info;
        info.index = static_cast<uint32_t>(i);
        info.uv.x = static_cast<float>(c) * cw;
        // V runs upwards while rows count downwards. In a 16 x 16 grid, cell 17 is column 1, row
        // 1: x = 0.0625 and y = 1 - 0.0625 - 0.0625 = 0.875.
        info.uv.y = 1.0f - static_cast<float>(r) * ch - ch;
        // Width and height are differences of the rounded edges, so they can differ from cw and ch
        // in the last bits.
        info.uv.width = (cw + info.uv.x) - info.uv.x;
        info.uv.height = (1.0f - static_cast<float>(r) * ch) - info.uv.y;
        info.vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
        info.advance = 1.0f;
        // Kerning entries are keyed by character code, cells by code minus the start offset: with
        // offset 32, an entry for 65 sets the advance of cell 33. If a code occurs twice, the
        // later entry wins.
        for (const auto& entry : kerning)
        {
            if (static_cast<int64_t>(entry.first) - m_AsciiStartOffset == i)
                info.advance = entry.second;
        }
        info.flipped = false;
        info.size = info.style = info.lastUsedFrame = 0;
        m_CharacterRects.push_back(info);
    }
}

PALVO_IMPLEMENT_CLASS(Font)
PALVO_IMPLEMENT_TRANSFERS(Font)

int32_t Font::ConvertCharacter(int32_t code) const
{
    // Both case modes keep only the low byte, sign-extended, and change only ASCII letters. In
    // mode 2, 'A' (65) becomes 97, and 0xE9 becomes -23. Other modes pass the full code on.
    if (m_ConvertCase == 2 || m_ConvertCase == 1)
    {
        int32_t c = static_cast<int8_t>(code & 0xFF);
        if (m_ConvertCase == 2 && c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        else if (m_ConvertCase == 1 && c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        code = c;
    }
    // A stored start offset can be anything: a difference outside int32 names no character.
    const int64_t converted = static_cast<int64_t>(code) - m_AsciiStartOffset;
    // The -1 is turned away by FindCharacter, so callers need no check of their own.
    return converted >= INT32_MIN && converted <= INT32_MAX ? static_cast<int32_t>(converted) : -1;
}

// Brings a request to the form used as lookup key. The font's own size becomes 0, so asking for
// size 16 of a size-16 font finds the same record as asking for the default. A font that is not
// dynamic logs an error for overrides and falls back to its default size and style.
void Font::NormalizeRequest(int32_t& size, int32_t& style) const
{
    if (size == m_FontSize)
        size = 0;
    if (size > kMaxFontSize)
        size = kMaxFontSize;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorStringObject("Font size and style overrides are only supported for dynamic fonts.", GetInstanceID());
        size = 0;
        style = 0;
    }
}

// Expects a normalized size and style and a converted code. The result points into the table or
// the cache, so don't keep it across a FileCharacter or a rebuild.
const CharacterInfo* Font::FindCharacter(uint32_t index, int32_t size, int32_t style) const
{
    // A converted code below 0 names no character (cases 1 and 2 turn high bytes negative).
    if (static_cast<int32_t>(index) < 0)
        return nullptr;
    // A zero advance marks an empty slot, so a low-code record with advance 0 counts as missing.
    if (index < 256 && size == 0 && style == 0)
        return m_AsciiTable[index].advance != 0.0f ? &m_AsciiTable[index] : nullptr;
    // This order must match the one in FileCharacter, or the binary search misses filed entries.
    auto less = [](const CharacterInfo& a, const CharacterInfo& b) {
        if (a.index != b.index)
            return a.index < b.index;
        if (a.size != b.size)
            return a.size < b.size;
        return a.style < b.style;
    };
    CharacterInfo key;
    key.index = index;
    key.size = size;
    key.style = style;
    auto it = std::lower_bound(m_CharacterCache.begin(), m_CharacterCache.end(), key, less);
    if (it != m_CharacterCache.end() && it->index == index && it->size == size && it->style == style)
        return &*it;
    return nullptr;
}

CharacterInfo* Font::FindCharacter(uint32_t index, int32_t size, int32_t style)
{
    return const_cast<CharacterInfo*>(static_cast<const Font*>(this)->FindCharacter(index, size, style));
}

// Files a copy where FindCharacter will look for it. Duplicates differ by destination: in the
// table the last one filed replaces the earlier, in the cache the first one stays.
void Font::FileCharacter(const CharacterInfo& info)
{
    if (info.index < 256 && info.size == 0 && info.style == 0)
    {
        m_AsciiTable[info.index] = info;
        return;
    }
    auto less = [](const CharacterInfo& a, const CharacterInfo& b) {
        if (a.index != b.index)
            return a.index < b.index;
        if (a.size != b.size)
            return a.size < b.size;
        return a.style < b.style;
    };
    auto it = std::lower_bound(m_CharacterCache.begin(), m_CharacterCache.end(), info, less);
    if (it != m_CharacterCache.end() && it->index == info.index && it->size == info.size && it->style == info.style)
        return;
    m_CharacterCache.insert(it, info);
}

const CharacterInfo* Font::LookUpCharacterSlow(int32_t code, int32_t size, int32_t style) const
{
    NormalizeRequest(size, style);
    return FindCharacter(static_cast<uint32_t>(ConvertCharacter(code)), size, style);
}

// The outputs are written on a miss too, with default rectangles and flipped false.
bool Font::GetCharacterInfo(int32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv, bool& flipped) const
{
    NormalizeRequest(size, style);
    const CharacterInfo* info = FindCharacter(static_cast<uint32_t>(ConvertCharacter(code)), size, style);
    vert = info != nullptr ? info->vert : Rectf();
    uv = info != nullptr ? info->uv : Rectf();
    flipped = info != nullptr && info->flipped;
    return info != nullptr;
}

bool Font::TouchCharacter(int32_t code, int32_t size, int32_t style)
{
    NormalizeRequest(size, style);
    CharacterInfo* info = FindCharacter(static_cast<uint32_t>(ConvertCharacter(code)), size, style);
    if (info == nullptr)
        return false;
    // Stamps the record with the current frame, which is why this lookup is not const.
    info->lastUsedFrame = CurrentFontFrame();
    return true;
}

bool Font::HasCharacter(int32_t code)
{
    // A dynamic font answers from the code alone, without looking for a record; other fonts also
    // get the found character's frame stamped.
    if (IsDynamic())
        return code >= 32;
    return TouchCharacter(code, 0, 0);
}

float Font::GetAdvance(int32_t code, int32_t size, int32_t style) const
{
    NormalizeRequest(size, style);
    const CharacterInfo* info = FindCharacter(static_cast<uint32_t>(ConvertCharacter(code)), size, style);
    return info != nullptr ? info->advance * m_Tracking : 0.0f;
}

// Scales the spacing in proportion to the requested size: spacing 18 at font size 16 gives 9 for
// size 8. A size of 0 on either side returns the spacing unscaled, which also avoids dividing by
// zero.
float Font::GetLineHeight(int32_t size) const
{
    if (size == 0 || m_FontSize == 0)
        return m_LineSpacing;
    return static_cast<float>(std::min(size, kMaxFontSize)) * m_LineSpacing / static_cast<float>(m_FontSize);
}

bool Font::GetKerning(uint16_t left, uint16_t right, float& amount) const
{
    const std::pair<uint16_t, uint16_t> key(left, right);
    // Needs the sorted copy made in OnAfterLoad. Since that sort is stable, the first stored of
    // two equal pairs is found. On a miss, amount is left untouched.
    auto it = std::lower_bound(m_SortedKerning.begin(), m_SortedKerning.end(), key,
                               [](const KerningValues::value_type& entry, const std::pair<uint16_t, uint16_t>& k) { return entry.first < k; });
    if (it == m_SortedKerning.end() || it->first != key)
        return false;
    amount = it->second;
    return true;
}

Texture* Font::GetTextureForDisplay() const
{
    // The font's own texture wins; the default material's main texture is the fallback, and the
    // result can be null.
    if (Texture* texture = m_Texture)
        return texture;
    if (Material* material = m_DefaultMaterial)
        return material->GetTexture(FastPropertyName::FromString("_MainTex"));
    return nullptr;
}

void Font::RebuildCharacterLookup()
{
    m_AsciiTable.assign(256, CharacterInfo());
    m_CharacterCache.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        // All ones means the record has no index, so it takes its position in the list. The number
        // is written back into m_CharacterRects itself.
        if (info.index == 0xFFFFFFFFu)
            info.index = static_cast<uint32_t>(i);
        FileCharacter(info);
    }
}

void Font::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    if (m_PixelScale < 0.0f)
    {
        // A grid font: its cells become pixels of its texture.
        Texture* texture = GetTextureForDisplay();
        float scale = 1.0f;
        // With 16 columns and a texture 256 wide, scale is 16 / 256 = 0.0625, so a cell becomes 16
        // x -16 and an advance of 1 becomes 16. Without a usable texture the scale stays 1.
        if (texture != nullptr && texture->GetDataWidth() > 0)
            scale = -m_PixelScale / static_cast<float>(texture->GetDataWidth());
        // The stored scale is now positive, so another OnAfterLoad won't scale the characters
        // again.
        m_PixelScale = scale;
        for (CharacterInfo& info : m_CharacterRects)
        {
            info.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
            info.advance /= scale;
        }
        m_LineSpacing /= scale;
    }
    // Has to come after the scaling, as it files copies of the records.
    RebuildCharacterLookup();
    // Sorts a copy, so m_KerningValues keeps its stored order.
    m_SortedKerning = m_KerningValues;
    std::stable_sort(m_SortedKerning.begin(), m_SortedKerning.end(),
                     [](const KerningValues::value_type& a, const KerningValues::value_type& b) { return a.first < b.first; });
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorStringObject("Font does not contain font names!", GetInstanceID());
            m_FontNames.push_back("Arial");
        }
        LoadFontData();
        ResetCachedTexture();
        // Mode 0 runs this hook and the flush below, mode 1 only this one, mode 2 only the flush.
        // Fonts that are not dynamic never reach this one.
        if ((mode == 0 || (mode & 1) != 0) && GetFontNotificationHooks().textureRebuilt != nullptr)
            GetFontNotificationHooks().textureRebuilt(GetInstanceID());
    }
    if ((mode & 1) == 0 && GetFontNotificationHooks().flushTextMeshGenerators != nullptr)
        GetFontNotificationHooks().flushTextMeshGenerators();
}
}  // namespace TextRenderingPrivate
