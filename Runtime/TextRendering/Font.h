#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/BaseClasses/TransferTraits.h"
#include "Runtime/TextRendering/RichTextMarkup.h"

class Material;
class Texture;
typedef struct FT_FaceRec_* FT_Face;

// One character of a font: where it lies in the texture, its quad and advance; the size, style
// and last frame of use are the dynamic font's and are never stored.
struct CharacterInfo
{
    static constexpr const char* kTransferTypeName = "CharacterInfo";
    uint32_t index = 0xFFFFFFFFu;
    Rectf uv;
    Rectf vert;
    float advance = 0.0f;
    bool flipped = false;
    int32_t size = 0;
    int32_t style = 0;
    int32_t lastUsedFrame = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The engine's text services reach fonts through this base.
namespace TextRendering
{
class Font : public NamedObject
{
public:
    Font(int32_t memoryLabel, ObjectCreationMode mode) : NamedObject(memoryLabel, mode) {}
    ~Font() override = default;
};
}  // namespace TextRendering

enum FontRenderingMode : int32_t
{
    kFontRenderingUnhinted = 0,
    kFontRenderingHinted = 1,
    kFontRenderingMonochrome = 2,
    kFontRenderingPlatformDefault = 3,
};

// A face looked up by family name and style bits (1 bold, 2 italic).
struct FaceKey
{
    std::string name;
    int32_t style = 0;
    bool operator<(const FaceKey& o) const { return name != o.name ? name < o.name : style < o.style; }
};

// One glyph as the rasterizer made it: coverage bytes, rows of `pitch` bytes.
struct RenderedGlyph
{
    std::vector<uint8_t> pixels;
    int32_t width = 0, rows = 0, pitch = 0;
    Rectf vert;
    int32_t advance = 0;
};

// Set by the text layout ("Text II"): scripts told that a font's texture changed, and the text
// mesh generators' cache dropped. Null until that module registers them.
struct FontNotificationHooks
{
    void (*textureRebuilt)(int32_t fontInstanceID) = nullptr;
    void (*flushTextMeshGenerators)() = nullptr;
};
FontNotificationHooks& GetFontNotificationHooks();

namespace TextRenderingPrivate
{
// The frame counter that stamps character use (0 before the time manager exists).
int32_t CurrentFontFrame();

class Font : public TextRendering::Font
{
    PALVO_DECLARE_CLASS(Font, TextRendering::Font, 128)
    PALVO_DECLARE_TRANSFERS()

public:
    typedef vector_map<std::pair<uint16_t, uint16_t>, float> KerningValues;
    static constexpr int kMaxFontSize = 500;
    static constexpr uint32_t kMaxDynamicTextureSize = 4096;

    Font(int32_t memoryLabel, ObjectCreationMode mode);
    ~Font() override;

    static void InitializeClass();
    static void CleanupClass();

    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Lookups.
    int32_t ConvertCharacter(int32_t code) const;
    void NormalizeRequest(int32_t& size, int32_t& style) const;
    bool GetCharacterInfo(int32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv, bool& flipped) const;
    // The record a request finds (null when absent): the layout's one look-up per glyph. A dynamic
    // font's characters below 256 at its own size and style come from the direct table here.
    const CharacterInfo* LookUpCharacter(int32_t code, int32_t size, int32_t style) const
    {
        if (m_ConvertCase == -2 && style == 0 && (size == 0 || size == m_FontSize))
        {
            // Unsigned: a stored start offset far from the code wraps past the table.
            const uint32_t index = static_cast<uint32_t>(code) - static_cast<uint32_t>(m_AsciiStartOffset);
            if (index < 256 && index < m_AsciiTable.size())
                return m_AsciiTable[index].advance != 0.0f ? &m_AsciiTable[index] : nullptr;
        }
        return LookUpCharacterSlow(code, size, style);
    }
    const CharacterInfo* LookUpCharacterSlow(int32_t code, int32_t size, int32_t style) const;
    bool TouchCharacter(int32_t code, int32_t size, int32_t style);
    // The same with the frame counter read once by the caller.
    bool TouchCharacterInFrame(int32_t code, int32_t size, int32_t style, int32_t frame)
    {
        CharacterInfo* info = const_cast<CharacterInfo*>(LookUpCharacter(code, size, style));
        if (info == nullptr)
            return false;
        info->lastUsedFrame = frame;
        return true;
    }
    bool HasCharacter(int32_t code);
    float GetAdvance(int32_t code, int32_t size, int32_t style) const;
    float GetLineHeight(int32_t size) const;
    bool GetKerning(uint16_t left, uint16_t right, float& amount) const;
    Texture* GetTextureForDisplay() const;
    bool IsDynamic() const { return m_ConvertCase == -2; }
    void RebuildCharacterLookup();

    // Faces and glyphs.
    void LoadFontData();
    FT_Face FindFace(const FaceKey& key);
    // The glyph index of the code in the face found is given back through glyphIndex when set.
    FT_Face FindFaceForCharacter(const FaceKey& key, int32_t code, uint32_t* glyphIndex = nullptr);
    FT_Face FindFaceInNames(const std::vector<std::string>& names, int32_t style, int32_t code, uint32_t* glyphIndex = nullptr);
    bool RenderGlyph(int32_t code, int32_t size, int32_t style, float renderScale, RenderedGlyph& out);

    // The dynamic texture.
    bool RequestCharacters(const uint16_t* characters, int32_t count, int32_t size, int32_t style,
                           const std::vector<FormatChange>& formatChanges, float renderScale);
    bool AddCharacterToTexture(int32_t code, int32_t size, int32_t style, float renderScale);
    bool ResetCachedTexture();
    void GrowTexture(int32_t largest);
    void CollectCharactersUsedThisFrame(const uint16_t* characters, int32_t count, std::vector<int32_t>& codes,
                                        std::vector<int32_t>& sizes, std::vector<int32_t>& styles) const;
    int32_t GetCharacterIndexAtWidth(const uint16_t* text, int32_t count, int32_t size, int32_t style, float width);

    // Fields.
    int32_t m_AsciiStartOffset = 0;
    float m_Tracking = 1.0f;
    float m_LineSpacing = 0.1f;
    int32_t m_CharacterSpacing = 1;
    int32_t m_CharacterPadding = 0;
    int32_t m_ConvertCase = 0;
    PPtr<Material> m_DefaultMaterial;
    std::vector<CharacterInfo> m_CharacterRects;
    PPtr<Texture> m_Texture;
    KerningValues m_KerningValues;
    float m_PixelScale = 0.1f;
    std::vector<char> m_FontData;
    int32_t m_FontSize = 0;
    float m_Ascent = 0.0f;
    uint32_t m_DefaultStyle = 0;
    std::vector<std::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    int32_t m_FontRenderingMode = 0;

    // Packing state of the dynamic texture.
    struct CornerOrder
    {
        bool operator()(const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) const
        {
            const int64_t sa = static_cast<int64_t>(a.first) + a.second, sb = static_cast<int64_t>(b.first) + b.second;
            return sa != sb ? sa < sb : a.first < b.first;
        }
    };
    // Kept sorted by CornerOrder, each point once.
    typedef std::vector<std::pair<int32_t, int32_t>> CandidatePoints;
    const std::vector<CharacterInfo>& GetAsciiTable() const { return m_AsciiTable; }
    const std::vector<CharacterInfo>& GetCharacterCache() const { return m_CharacterCache; }
    const CandidatePoints& GetCandidatePoints() const { return m_CandidatePoints; }
    uint32_t GetTextureWidth() const { return m_TexWidth; }
    uint32_t GetTextureHeight() const { return m_TexHeight; }
    uint32_t GetPageSize() const { return m_PageSize; }
    int32_t GetPageIndex() const { return m_PageIndex; }
    const std::map<FaceKey, FT_Face>& GetFontFaces() const { return m_FontFaces; }

private:
    void FileCharacter(const CharacterInfo& info);
    const CharacterInfo* FindCharacter(uint32_t index, int32_t size, int32_t style) const;
    CharacterInfo* FindCharacter(uint32_t index, int32_t size, int32_t style);
    void ApplyGridConversion(bool gridFont, int32_t columns, int32_t rows, const std::vector<std::pair<int32_t, float>>& kerning);
    void ResetPacker();
    bool FitsAt(int32_t x, int32_t y, int32_t width, int32_t height) const;
    bool PlaceRectangle(int32_t width, int32_t height, int32_t& x, int32_t& y);
    void AddCandidatePoint(int32_t x, int32_t y);
    void ReleaseFaces();
    // The glyph as FreeType left it (the buffer lives until the face or the conversion bitmap is
    // used again); RenderGlyph copies it out.
    bool RasterizeGlyph(int32_t code, int32_t size, int32_t style, float renderScale, RenderedGlyph& out, const uint8_t*& pixels);

    RenderedGlyph m_GlyphScratch;
    std::vector<uint8_t> m_PixelScratch;
    std::vector<CharacterInfo> m_AsciiTable;
    std::vector<CharacterInfo> m_CharacterCache;
    KerningValues m_SortedKerning;
    std::map<FaceKey, FT_Face> m_FontFaces;
    uint64_t m_FacesLibraryGeneration = 0;
    // The placed rectangles of the current page, edge by edge (left, top, right, bottom), so that
    // the overlap tests run over plain arrays.
    std::vector<int32_t> m_PlacedLeft, m_PlacedTop, m_PlacedRight, m_PlacedBottom;
    CandidatePoints m_CandidatePoints;
    size_t m_ResumePosition = 0;
    uint32_t m_TexWidth = 256;
    uint32_t m_TexHeight = 256;
    uint32_t m_PageSize = 1;
    int32_t m_PageIndex = 0;
};
}  // namespace TextRenderingPrivate

// The font rasterizer's process-wide state: the library on engine memory, the system font index
// and the built-in fallback names.
namespace FontRasterizer
{
// 0 on success; 7 when the memory record cannot be allocated.
int Initialize();
void Shutdown();
bool IsInitialized();
// Grows each time the library is made again: faces of an older library are not released twice.
uint64_t LibraryGeneration();
const std::vector<std::string>& GetBuiltinFallbackFontNames();
// The system font lookup (fontconfig by default); tests replace it to count queries.
struct SystemFontRecord
{
    std::string fontName, familyName, styleName, filePath;
    bool bold = false, italic = false;
};
typedef SystemFontRecord (*FindSystemFontFunction)(const char* familyName, bool bold, bool italic);
void SetFindSystemFontFunction(FindSystemFontFunction function);
// The face of a system family by key; its entry is cached for the process.
bool LookUpSystemFace(const FaceKey& key, std::string& path, int32_t& faceIndex);
}  // namespace FontRasterizer
