// Glyph outlines through FreeType: the library on the engine's font memory, faces from a font's own
// bytes and from installed families, the order names are tried in, and one glyph rendered.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include <cstring>
#include <set>

#include "Platform/Fonts/SystemFonts.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/TextRendering/Font.h"

#include <algorithm>
#include "Runtime/Time/TimeManager.h"

namespace FontRasterizerState
{
// Where one family and style was found. An empty path records that the lookup failed, so the same
// key is not asked for again.
struct SystemFontLocation
{
    std::string path;
    int32_t faceIndex = 0;
};

FT_Library s_Library = nullptr;
FT_Memory s_Memory = nullptr;
// Goes up on each successful Initialize and is left alone by Shutdown, so a Font can tell whether
// its faces belong to the library now open.
uint64_t s_Generation = 0;
// Holds misses as well as hits, under the requested key and under the keys read from scanned
// files.
std::map<FaceKey, SystemFontLocation>* s_SystemFontIndex = nullptr;
std::set<std::string>* s_ScannedFontFiles = nullptr;
std::vector<std::string>* s_BuiltinFallbackNames = nullptr;
// One bitmap shared by all fonts. The next conversion overwrites its buffer, so pixels taken from
// it have to be used or copied before another glyph is rasterized.
FT_Bitmap s_ConversionBitmap;
bool s_ConversionBitmapCreated = false;
FontRasterizer::FindSystemFontFunction s_FindSystemFont = nullptr;

void* Allocate(FT_Memory, long size)
{
    return AllocateLabelled(static_cast<size_t>(size), 16, kMemFont, kAllocateOptionNone, __FILE__, __LINE__);
}
void Free(FT_Memory, void* block)
{
    FreeLabelled(block, kMemFont);
}
// FreeType passes the current size before the new one; only the new size is needed here.
void* Reallocate(FT_Memory, long, long size, void* block)
{
    return ReallocateLabelled(block, static_cast<size_t>(size), 16, kMemFont, kAllocateOptionNone, __FILE__, __LINE__);
}

FontRasterizer::SystemFontRecord FindWithFontconfig(const char* familyName, bool bold, bool italic)
{
    const SystemFontInfo info = FindSystemFont(familyName, bold, italic);
    FontRasterizer::SystemFontRecord record;
    record.fontName = info.fontName;
    record.familyName = info.familyName;
    record.styleName = info.styleName;
    record.filePath = info.filePath;
    record.bold = info.bold;
    record.italic = info.italic;
    return record;
}

// Gives the same bits as FaceKey::style, so a bold italic face yields 3.
int32_t StyleOfFace(FT_Face face)
{
    return ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 1 : 0) | ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 ? 2 : 0);
}

// Enters every scalable face of the file under its family and style.
void ScanFontFile(const std::string& path)
{
    FT_Face first = nullptr;
    // Face 0 is opened just to learn how many faces the file holds. A file that cannot be opened
    // enters nothing in the index.
    if (FT_New_Face(s_Library, path.c_str(), 0, &first) != 0)
        return;
    const FT_Long count = first->num_faces;
    FT_Done_Face(first);
    for (FT_Long i = 0; i < count; ++i)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(s_Library, path.c_str(), i, &face) != 0)
            continue;
        // emplace keeps an entry that already exists, so the first file to supply a family and
        // style wins. A face without a family name has no key to be filed under.
        if ((face->face_flags & FT_FACE_FLAG_SCALABLE) != 0 && face->family_name != nullptr)
            s_SystemFontIndex->emplace(FaceKey{face->family_name, StyleOfFace(face)}, SystemFontLocation{path, static_cast<int32_t>(i)});
        FT_Done_Face(face);
    }
}

// The transform and character size last given to a face: asking again for the same is skipped
// (glyphs of one request share them).
struct AppliedFaceScale
{
    FT_Matrix matrix;
    // In 1/64 pixel, as ApplyFaceScale sets it at 72 dpi. The value -1 means nothing valid is
    // applied and matches no requested height.
    FT_F26Dot6 height;
};

// FreeType calls this when the face is destroyed, which ties the record's lifetime to the face,
// whether FT_Done_Face or the closing of the library ends it.
void ReleaseAppliedFaceScale(void* object)
{
    FT_Face face = static_cast<FT_Face>(object);
    delete static_cast<AppliedFaceScale*>(face->generic.data);
    face->generic.data = nullptr;
}

// Has to follow any size change made directly through FreeType. Otherwise ApplyFaceScale would
// believe its old size still holds and skip setting it.
void ForgetFaceScale(FT_Face face)
{
    if (face->generic.data != nullptr)
        static_cast<AppliedFaceScale*>(face->generic.data)->height = -1;
}

// Keeps its record in the face's generic slot, created on first use. Returns false when FreeType
// refuses the size.
bool ApplyFaceScale(FT_Face face, FT_Matrix matrix, FT_F26Dot6 height)
{
    auto* applied = static_cast<AppliedFaceScale*>(face->generic.data);
    if (applied == nullptr)
    {
        applied = new AppliedFaceScale{FT_Matrix{0, 0, 0, 0}, -1};
        face->generic.data = applied;
        face->generic.finalizer = &ReleaseAppliedFaceScale;
    }
    if (applied->height == height && applied->matrix.xx == matrix.xx && applied->matrix.xy == matrix.xy && applied->matrix.yx == matrix.yx &&
        applied->matrix.yy == matrix.yy)
        return true;
    FT_Set_Transform(face, &matrix, nullptr);
    // The transform has already changed here, so the record is invalidated before the size is
    // tried. If that fails, the next call starts afresh instead of matching stale values.
    applied->height = -1;
    // A width of 0 means the same as the height. At 72 dpi a point is a pixel, so 20 pixels is
    // passed as 1280.
    if (FT_Set_Char_Size(face, 0, height, 72, 72) != 0)
        return false;
    applied->matrix = matrix;
    applied->height = height;
    return true;
}

// The flags also carry the render target, which RasterizeGlyph reads back to pick the render mode;
// the monochrome mode therefore affects both loading and rendering.
FT_ULong LoadFlagsOfMode(int32_t mode)
{
    switch (mode)
    {
        case kFontRenderingUnhinted:
        case kFontRenderingPlatformDefault:
            return FT_LOAD_NO_HINTING;
        case kFontRenderingHinted:
            return FT_LOAD_DEFAULT;
        case kFontRenderingMonochrome:
            return FT_LOAD_TARGET_MONO;
        default:
            ErrorString("Unknown font rendering mode.");
            return FT_LOAD_NO_HINTING;
    }
}
}  // namespace FontRasterizerState

namespace FontRasterizer
{
using namespace FontRasterizerState;

// Calling it again while the library is open does nothing and reports success. On failure both
// pointers are null again, so a later call can retry.
int Initialize()
{
    if (s_Library != nullptr)
        return 0;
    // The library keeps this pointer and allocates through it, so the record has to exist before
    // the library and outlive it.
    s_Memory = static_cast<FT_Memory>(AllocateLabelled(sizeof(*s_Memory), 16, kMemFont, kAllocateOptionNone, __FILE__, __LINE__));
    if (s_Memory == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return 7;
    }
    s_Memory->user = nullptr;
    s_Memory->alloc = &Allocate;
    s_Memory->free = &Free;
    s_Memory->realloc = &Reallocate;
    const FT_Error error = FT_New_Library(s_Memory, &s_Library);
    if (error != 0)
    {
        FreeLabelled(s_Memory, kMemFont);
        s_Memory = nullptr;
        s_Library = nullptr;
        return error;
    }
    // FT_New_Library gives a library with no modules; without this step it would have no font
    // drivers or renderers.
    FT_Add_Default_Modules(s_Library);
    ++s_Generation;
    return 0;
}

// The order matters: the conversion bitmap is released through the library, and the library frees
// its blocks through s_Memory, so the record goes last. Closing the library also destroys faces
// still open, which is why Font::ReleaseFaces checks the generation before touching its own.
void Shutdown()
{
    if (s_ConversionBitmapCreated && s_Library != nullptr)
        FT_Bitmap_Done(s_Library, &s_ConversionBitmap);
    s_ConversionBitmapCreated = false;
    if (s_Library != nullptr)
        FT_Done_Library(s_Library);
    s_Library = nullptr;
    if (s_Memory != nullptr)
        FreeLabelled(s_Memory, kMemFont);
    s_Memory = nullptr;
    delete s_SystemFontIndex;
    s_SystemFontIndex = nullptr;
    delete s_ScannedFontFiles;
    s_ScannedFontFiles = nullptr;
    delete s_BuiltinFallbackNames;
    s_BuiltinFallbackNames = nullptr;
}

bool IsInitialized()
{
    return s_Library != nullptr;
}

uint64_t LibraryGeneration()
{
    return s_Generation;
}

// Built on first use and kept until Shutdown, which ends the life of the returned reference. The
// order is the order of trial, so "LastResort" comes after the platform's names.
const std::vector<std::string>& GetBuiltinFallbackFontNames()
{
    if (s_BuiltinFallbackNames == nullptr)
    {
        s_BuiltinFallbackNames = new std::vector<std::string>{"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic"};
        // The platform list ends with a null pointer, and the list itself may be null.
        for (const char* const* name = PalvoGetFallbackFontNames(); name != nullptr && *name != nullptr; ++name)
            s_BuiltinFallbackNames->push_back(*name);
        s_BuiltinFallbackNames->push_back("LastResort");
    }
    return *s_BuiltinFallbackNames;
}

// Null brings back the fontconfig lookup. Keys already in the index keep their answers and do not
// reach the new function.
void SetFindSystemFontFunction(FindSystemFontFunction function)
{
    s_FindSystemFont = function;
}

// Returns false with an empty path for a known miss. Without an open library it returns at once
// and leaves both outputs untouched.
bool LookUpSystemFace(const FaceKey& key, std::string& path, int32_t& faceIndex)
{
    if (s_Library == nullptr)
        return false;
    if (s_SystemFontIndex == nullptr)
        s_SystemFontIndex = new std::map<FaceKey, SystemFontLocation>();
    if (s_ScannedFontFiles == nullptr)
        s_ScannedFontFiles = new std::set<std::string>();
    auto found = s_SystemFontIndex->find(key);
    if (found == s_SystemFontIndex->end())
    {
        const FindSystemFontFunction find = s_FindSystemFont != nullptr ? s_FindSystemFont : &FindWithFontconfig;
        const SystemFontRecord record = find(key.name.c_str(), (key.style & 1) != 0, (key.style & 2) != 0);
        if (record.filePath.empty())
            (*s_SystemFontIndex)[key] = SystemFontLocation{};
        else
        {
            // Each file is scanned once, even if it yielded no usable face, since one scan enters
            // all its scalable faces.
            if (s_ScannedFontFiles->count(record.filePath) == 0)
            {
                ScanFontFile(record.filePath);
                s_ScannedFontFiles->insert(record.filePath);
            }
            if (record.familyName == key.name)
            {
                // The file holds no face of that style when the scan entered none.
                if (s_SystemFontIndex->count(key) == 0)
                    (*s_SystemFontIndex)[key] = SystemFontLocation{};
            }
            else
            {
                // The system offered another family. If "Foo" bold is answered with "Bar" regular,
                // the key {Foo, 1} is given the location of {Bar, 0}. If the scan did not produce
                // that face either, both keys are stored as misses.
                const FaceKey returned{record.familyName, (record.bold ? 1 : 0) | (record.italic ? 2 : 0)};
                auto other = s_SystemFontIndex->find(returned);
                if (other != s_SystemFontIndex->end())
                    (*s_SystemFontIndex)[key] = other->second;
                else
                {
                    (*s_SystemFontIndex)[key] = SystemFontLocation{};
                    (*s_SystemFontIndex)[returned] = SystemFontLocation{};
                }
            }
        }
        // Every branch above has stored the key, so this search succeeds.
        found = s_SystemFontIndex->find(key);
    }
    path = found->second.path;
    faceIndex = found->second.faceIndex;
    return !path.empty();
}
}  // namespace FontRasterizer

namespace TextRenderingPrivate
{
using namespace FontRasterizerState;

int32_t CurrentFontFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

void Font::ReleaseFaces()
{
    // Faces of a library that has since been closed went with it.
    if (s_Library != nullptr && m_FacesLibraryGeneration == s_Generation)
    {
        // Null entries stand for files that FindFace could not open.
        for (auto& entry : m_FontFaces)
            if (entry.second != nullptr)
                FT_Done_Face(entry.second);
    }
    m_FontFaces.clear();
}

// Opens the embedded font if no face is held yet, then fills in the metrics if no ascent is
// stored. The order matters, because the metrics are read through FindFace, which should meet the
// embedded face first.
void Font::LoadFontData()
{
    if (!m_FontData.empty() && m_FontFaces.empty() && s_Library != nullptr)
    {
        FT_Face face = nullptr;
        const FT_Byte* bytes = reinterpret_cast<const FT_Byte*>(m_FontData.data());
        const FT_Long size = static_cast<FT_Long>(m_FontData.size());
        // FreeType reads these bytes in place and makes no copy, so m_FontData must stay unchanged
        // for as long as the faces made from it are open.
        if (FT_New_Memory_Face(s_Library, bytes, size, 0, &face) != 0)
            ErrorStringObject("Failed to load font from memory", GetInstanceID());
        else
        {
            m_FacesLibraryGeneration = s_Generation;
            const std::string family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
            // The embedded family goes to the front so that FindFaceInNames tries it before other
            // names.
            if (m_FontNames.empty() || m_FontNames.front() != family)
                m_FontNames.insert(m_FontNames.begin(), family);
            const int32_t style = StyleOfFace(face);
            m_FontFaces[FaceKey{family, style}] = face;
            // A plain request always finds the embedded font.
            FT_Face plain = nullptr;
            // A second face is opened rather than the first one filed twice, because ReleaseFaces
            // releases each entry and would otherwise release the same face two times.
            if (style != 0 && FT_New_Memory_Face(s_Library, bytes, size, 0, &plain) == 0)
                m_FontFaces[FaceKey{family, 0}] = plain;
        }
    }
    // A stored ascent is kept, and the line spacing with it.
    if (m_Ascent != 0.0f)
        return;
    // Takes the metrics from the first name that has a plain face and returns false if none has.
    auto fillMetrics = [this](const std::vector<std::string>& names) {
        for (const std::string& name : names)
        {
            FT_Face face = FindFace(FaceKey{name, 0});
            if (face == nullptr)
                continue;
            FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(m_FontSize < 0 ? 0 : m_FontSize), 0);
            // The size was just set behind ApplyFaceScale's back.
            ForgetFaceScale(face);
            const double ppem = face->size->metrics.y_ppem;
            const double units = face->units_per_EM != 0 ? face->units_per_EM : 1;
            // Converts font units to pixels: an ascender of 1854 in a 2048-unit em at 16 pixels
            // gives about 14.48.
            m_Ascent = static_cast<float>(face->ascender * ppem / units);
            m_LineSpacing = static_cast<float>(face->height * ppem / units);
            return true;
        }
        return false;
    };
    if (!fillMetrics(m_FontNames))
        fillMetrics(FontRasterizer::GetBuiltinFallbackFontNames());
}

// Looks in this font's faces, then in those its fallback fonts already hold, then in the system
// index. A null entry counts as an answer and ends the search. A fallback's face stays owned by
// the fallback and is not entered here, so it is not released twice.
FT_Face Font::FindFace(const FaceKey& key)
{
    auto own = m_FontFaces.find(key);
    if (own != m_FontFaces.end())
        return own->second;
    for (const PPtr<Font>& reference : m_FallbackFonts)
    {
        const Font* fallback = reference;
        if (fallback == nullptr)
            continue;
        auto entry = fallback->m_FontFaces.find(key);
        if (entry != fallback->m_FontFaces.end())
            return entry->second;
    }
    std::string path;
    int32_t faceIndex = 0;
    if (!FontRasterizer::LookUpSystemFace(key, path, faceIndex))
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(s_Library, path.c_str(), faceIndex, &face) != 0)
        face = nullptr;
    // The first face stamps the map with the current library, which ReleaseFaces later compares.
    if (m_FontFaces.empty())
        m_FacesLibraryGeneration = s_Generation;
    // A failed open is cached as null, so the file is not tried again for this key.
    m_FontFaces[key] = face;
    return face;
}

// Glyph index 0 is FreeType's answer for a character the face lacks. A styled request then falls
// back to the plain face of the same family, and RasterizeGlyph imitates the missing style. The
// glyphIndex output is written only on success.
FT_Face Font::FindFaceForCharacter(const FaceKey& key, int32_t code, uint32_t* glyphIndex)
{
    FT_Face face = FindFace(key);
    FT_UInt glyph = face != nullptr ? FT_Get_Char_Index(face, static_cast<FT_ULong>(code)) : 0;
    if (glyph == 0 && key.style != 0)
    {
        face = FindFace(FaceKey{key.name, 0});
        glyph = face != nullptr ? FT_Get_Char_Index(face, static_cast<FT_ULong>(code)) : 0;
    }
    if (glyph == 0)
        return nullptr;
    if (glyphIndex != nullptr)
        *glyphIndex = glyph;
    return face;
}

// Each name is tried as given, then with the style words taken out and turned into bits: "Foo Bold
// Italic" with style 0 becomes "Foo" with style 3. The built-in names follow, with the requested
// style.
FT_Face Font::FindFaceInNames(const std::vector<std::string>& names, int32_t style, int32_t code, uint32_t* glyphIndex)
{
    for (const std::string& name : names)
    {
        if (FT_Face face = FindFaceForCharacter(FaceKey{name, style}, code, glyphIndex))
            return face;
        std::string derived = name;
        int32_t derivedStyle = style;
        const size_t bold = derived.find(" Bold");
        if (bold != std::string::npos)
        {
            // Removes the 5 characters of " Bold"; the search for " Italic" then runs on the
            // shortened name.
            derived.erase(bold, 5);
            derivedStyle |= 1;
        }
        const size_t italic = derived.find(" Italic");
        if (italic != std::string::npos)
        {
            derived.erase(italic, 7);
            derivedStyle |= 2;
        }
        if (derived != name)
            if (FT_Face face = FindFaceForCharacter(FaceKey{derived, derivedStyle}, code, glyphIndex))
                return face;
    }
    for (const std::string& name : FontRasterizer::GetBuiltinFallbackFontNames())
        if (FT_Face face = FindFaceForCharacter(FaceKey{name, style}, code, glyphIndex))
            return face;
    return nullptr;
}

// Copies the borrowed pixels so the result survives the next glyph. A blank glyph succeeds with no
// pixels but a valid advance.
bool Font::RenderGlyph(int32_t code, int32_t size, int32_t style, float renderScale, RenderedGlyph& out)
{
    const uint8_t* pixels = nullptr;
    if (!RasterizeGlyph(code, size, style, renderScale, out, pixels))
        return false;
    out.pixels.clear();
    if (pixels != nullptr)
        out.pixels.assign(pixels, pixels + static_cast<size_t>(out.pitch) * static_cast<size_t>(out.rows));
    return true;
}

// On success, pixels points into the face's glyph slot or the shared conversion bitmap, or is null
// for a blank glyph. The caller neither owns nor frees it.
bool Font::RasterizeGlyph(int32_t code, int32_t size, int32_t style, float renderScale, RenderedGlyph& out, const uint8_t*& pixels)
{
    pixels = nullptr;
    // Written as a negation so that a NaN scale is refused along with zero and negative ones,
    // since the scale is a divisor below.
    if (s_Library == nullptr || !(renderScale > 0.0f))
        return false;
    if (size == 0)
        size = m_FontSize;
    // A stored size of its own is bounded like a requested one; no size draws nothing.
    if (size <= 0)
        return false;
    if (size > kMaxFontSize)
        size = kMaxFontSize;
    uint32_t glyph = 0;
    FT_Face face = FindFaceInNames(m_FontNames, style, code, &glyph);
    if (face == nullptr)
    {
        const int32_t builtinID = GetBuiltinResources().GetInstanceID(kClassID, "Arial.ttf");
        Object* object = builtinID != 0 ? GetBuiltinResources().GetResource(kClassID, "Arial.ttf") : nullptr;
        // This font's own names have just been tried, so the built-in font does not search itself
        // again.
        if (object != nullptr && object != this && object->IsDerivedFrom<Font>())
        {
            Font& builtin = *static_cast<Font*>(object);
            face = builtin.FindFaceInNames(builtin.m_FontNames, style, code, &glyph);
        }
    }
    if (face == nullptr)
        return false;
    // The matrix is in 16.16 fixed point, where 0x10000 is 1. A style the face lacks is imitated:
    // bold stretches x by 1.25, and italic shifts x by a quarter of the height, so a point 20
    // pixels up moves 5 to the right.
    FT_Matrix matrix = {0x10000, 0, 0, 0x10000};
    if ((style & 1) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0)
        matrix.xx = 0x14000;
    if ((style & 2) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0)
        matrix.xy = 0x4000;
    // No glyph is drawn larger than the largest font texture: a render scale of any size cannot
    // ask for a bitmap that could never be placed.
    const double pixelSize = std::min(static_cast<double>(size) * renderScale, static_cast<double>(kMaxDynamicTextureSize));
    // FreeType sizes count 64 to the pixel: size 20 at scale 1.5 is 30 pixels, or 1920.
    const double height = pixelSize * 64.0;
    if (!ApplyFaceScale(face, matrix, static_cast<FT_F26Dot6>(height)))
        return false;
    const FT_Int32 flags = static_cast<FT_Int32>(LoadFlagsOfMode(m_FontRenderingMode));
    if (FT_Load_Glyph(face, glyph, flags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    // A face may supply a ready bitmap for this size, which needs no rendering.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, static_cast<FT_Render_Mode>(FT_LOAD_TARGET_MODE(flags))) != 0)
        return false;
    const FT_Bitmap* bitmap = &slot->bitmap;
    bool scaleLevels = false;
    // Callers expect one coverage byte per pixel from 0 to 255; other formats, such as one-bit
    // monochrome, are converted first.
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY || bitmap->num_grays != 256)
    {
        if (!s_ConversionBitmapCreated)
        {
            FT_Bitmap_Init(&s_ConversionBitmap);
            s_ConversionBitmapCreated = true;
        }
        if (FT_Bitmap_Convert(s_Library, bitmap, &s_ConversionBitmap, 4) != 0)
            return false;
        bitmap = &s_ConversionBitmap;
        // Requiring more than one level keeps the divisor used in the scaling below from being
        // zero.
        scaleLevels = bitmap->num_grays != 256 && bitmap->num_grays > 1;
    }
    out.width = static_cast<int32_t>(bitmap->width);
    out.rows = static_cast<int32_t>(bitmap->rows);
    // FreeType signs the pitch by row direction; the magnitude is kept because it sizes the copy
    // in RenderGlyph.
    out.pitch = bitmap->pitch < 0 ? -bitmap->pitch : bitmap->pitch;
    // Dividing by the render scale brings the quad back to unscaled units. The height is negative
    // because rows run down from the top: a top of 24 and 30 rows at scale 1.5 give 16 and -20.
    out.vert = Rectf(static_cast<float>(slot->bitmap_left) / renderScale, static_cast<float>(slot->bitmap_top) / renderScale,
                     static_cast<float>(out.width) / renderScale, static_cast<float>(-out.rows) / renderScale);
    // Adding 0.5 before the cast rounds to the nearest whole unit: 1000 / 64 / 1.5 is about 10.42
    // and becomes 10.
    out.advance = static_cast<int32_t>(static_cast<double>(slot->metrics.horiAdvance) / 64.0 / renderScale + 0.5);
    if (out.width != 0 && out.rows != 0 && bitmap->buffer != nullptr)
    {
        // Stretches the levels to the full byte range: with 2 levels, 1 becomes 255; with 16, 7
        // becomes 119.
        if (scaleLevels)
        {
            // The conversion bitmap is ours, and made again by every conversion: scaled in place.
            const unsigned levels = static_cast<unsigned>(bitmap->num_grays) - 1;
            uint8_t* v = bitmap->buffer;
            for (size_t i = 0, n = static_cast<size_t>(out.pitch) * static_cast<size_t>(out.rows); i < n; ++i)
                v[i] = static_cast<uint8_t>(static_cast<unsigned>(v[i]) * 255u / levels);
        }
        pixels = bitmap->buffer;
    }
    return true;
}
}  // namespace TextRenderingPrivate
