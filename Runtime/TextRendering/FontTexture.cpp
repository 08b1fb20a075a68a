// The dynamic font's texture: glyphs rendered on request, packed page by page at free corners,
// and the texture rebuilt and grown when a request does not fit.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace TextRenderingPrivate
{
namespace FontTexturePacking
{
// Counts rebuild notifications in progress, over all fonts. A request made from inside the flush
// hook sees a depth above 1 and does not send textureRebuilt itself.
int s_RebuildDepth = 0;

uint32_t NextPowerOfTwo(int64_t value)
{
    uint32_t p = 1;
    // Gives 256 for 160 and 1 for zero or less. The cap at the top bit matters: one more shift
    // would make p 0 and the loop endless.
    while (p < value && p < 0x80000000u)
        p <<= 1;
    return p;
}

int ColorSpaceOf(const Texture2D& texture)
{
    return GetActiveColorSpace() == 1 ? texture.GetStoredColorSpace() : 0;
}

Texture2D* DynamicTextureOf(const PPtr<Texture>& reference)
{
    Texture* texture = reference;
    return texture != nullptr && texture->IsDerivedFrom<Texture2D>() ? static_cast<Texture2D*>(texture) : nullptr;
}
}  // namespace FontTexturePacking

// Packer coordinates are relative to the page, so this one start state serves every page. Setting
// m_PageIndex is left to the callers.
void Font::ResetPacker()
{
    m_CandidatePoints.clear();
    m_CandidatePoints.emplace_back(0, 0);
    m_PlacedLeft.clear();
    m_PlacedTop.clear();
    m_PlacedRight.clear();
    m_PlacedBottom.clear();
    m_ResumePosition = 0;
}

// Edges are half open, so touching is no overlap: next to a rectangle with its right edge at 10, x
// = 10 gives 10 < 10, false, and the place is free.
bool Font::FitsAt(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    const int64_t page = m_PageSize;
    if (x < 0 || y < 0 || static_cast<int64_t>(x) + width > page || static_cast<int64_t>(y) + height > page)
        return false;
    const int32_t right = x + width, bottom = y + height;
    const int32_t* l = m_PlacedLeft.data();
    const int32_t* t = m_PlacedTop.data();
    const int32_t* r = m_PlacedRight.data();
    const int32_t* b = m_PlacedBottom.data();
    const size_t count = m_PlacedLeft.size();
    // Without branches in blocks of 32, so the compiler tests several rectangles per instruction.
    for (size_t start = 0; start < count; start += 32)
    {
        const size_t end = std::min(count, start + 32);
        int hit = 0;
        for (size_t i = start; i < end; ++i)
            hit |= static_cast<int>(x < r[i]) & static_cast<int>(l[i] < right) & static_cast<int>(y < b[i]) & static_cast<int>(t[i] < bottom);
        if (hit != 0)
            return false;
    }
    return true;
}

void Font::AddCandidatePoint(int32_t x, int32_t y)
{
    const std::pair<int32_t, int32_t> point(x, y);
    const auto at = std::lower_bound(m_CandidatePoints.begin(), m_CandidatePoints.end(), point, CornerOrder());
    if (at != m_CandidatePoints.end() && *at == point)
        return;
    const size_t index = static_cast<size_t>(at - m_CandidatePoints.begin());
    m_CandidatePoints.insert(at, point);
    // The search resumes at the same point as before.
    if (index <= m_ResumePosition)
        ++m_ResumePosition;
}

// Takes the first candidate corner that fits, from the resume position on, and slides the
// rectangle toward the origin. A page that has no room is not visited again until the texture is
// reset. False means the last page is used up; a rectangle larger than a page also ends there,
// having passed over the pages in between.
bool Font::PlaceRectangle(int32_t width, int32_t height, int32_t& outX, int32_t& outY)
{
    for (;;)
    {
        size_t it = m_ResumePosition;
        const size_t candidates = m_CandidatePoints.size();
        for (; it < candidates; ++it)
            if (FitsAt(m_CandidatePoints[it].first, m_CandidatePoints[it].second, width, height))
                break;
        if (it == candidates)
        {
            // Corners before the resume position have not been tried yet, so the search runs once
            // more from 0 before the page is given up.
            if (m_ResumePosition != 0)
            {
                m_ResumePosition = 0;
                continue;
            }
            const uint32_t pages = (m_TexWidth / m_PageSize) * (m_TexHeight / m_PageSize);
            if (static_cast<uint32_t>(m_PageIndex) + 1 >= pages)
                return false;
            ++m_PageIndex;
            ResetPacker();
            continue;
        }
        // Slide left, then up, one pixel at a time while the next place fits and is above 0: the
        // rectangle stops at the nearest placed edge in its way (or at 1).
        int32_t x = m_CandidatePoints[it].first, y = m_CandidatePoints[it].second;
        const int32_t* l = m_PlacedLeft.data();
        const int32_t* t = m_PlacedTop.data();
        const int32_t* r = m_PlacedRight.data();
        const int32_t* b = m_PlacedBottom.data();
        const size_t count = m_PlacedLeft.size();
        // Only rectangles that share rows with this one and end at or before x can block it; the
        // largest of their right edges is the stop. With x = 20 and such an edge at 11, x becomes
        // 11. A corner at 0 or 1 is not moved.
        if (x > 1)
        {
            int32_t stop = 1;
            const int32_t bottom = y + height;
            for (size_t i = 0; i < count; ++i)
                stop = std::max(stop, (static_cast<int>(y < b[i]) & static_cast<int>(t[i] < bottom) & static_cast<int>(r[i] <= x)) != 0 ? r[i] : 1);
            x = stop;
        }
        // Tests the columns of the x just found: with the old x, a rectangle now overhead could be
        // missed and overlapped.
        if (y > 1)
        {
            int32_t stop = 1;
            const int32_t right = x + width;
            for (size_t i = 0; i < count; ++i)
                stop = std::max(stop, (static_cast<int>(x < r[i]) & static_cast<int>(l[i] < right) & static_cast<int>(b[i] <= y)) != 0 ? b[i] : 1);
            y = stop;
        }
        m_PlacedLeft.push_back(x);
        m_PlacedTop.push_back(y);
        m_PlacedRight.push_back(x + width);
        m_PlacedBottom.push_back(y + height);
        // After the erase, index it names the next candidate. The resume position must be set
        // before the inserts below, which shift it when they land at or before it.
        m_CandidatePoints.erase(m_CandidatePoints.begin() + static_cast<ptrdiff_t>(it));
        m_ResumePosition = it;
        AddCandidatePoint(x + width, y);
        AddCandidatePoint(x, y + height);
        outX = x;
        outY = y;
        return true;
    }
}

// False means there was no room: nothing is recorded, and the caller rebuilds the texture and
// starts over.
bool Font::AddCharacterToTexture(int32_t code, int32_t size, int32_t style, float renderScale)
{
    using namespace FontTexturePacking;
    // Scratch of the font: glyph after glyph without allocating.
    RenderedGlyph& glyph = m_GlyphScratch;
    const uint8_t* rendered = nullptr;
    // A glyph that fails to render, or has a size but no pixels, is recorded as an empty one with
    // no advance; returning false for it would set off a rebuild that cannot help. A glyph without
    // width or rows keeps its advance.
    if (!RasterizeGlyph(code, size, style | static_cast<int32_t>(m_DefaultStyle), renderScale, glyph, rendered) ||
        (rendered == nullptr && glyph.width != 0 && glyph.rows != 0))
    {
        rendered = nullptr;
        glyph.width = glyph.rows = glyph.pitch = 0;
        glyph.vert = Rectf();
        glyph.advance = 0;
    }
    int32_t width = glyph.width, height = glyph.rows;
    bool flipped = false;
    const uint8_t* pixels = nullptr;
    if (rendered != nullptr)
    {
        std::vector<uint8_t>& stored = m_PixelScratch;
        if (width > height)
        {
            // Stored a quarter turn round: h columns by w rows.
            stored.resize(static_cast<size_t>(width) * height);
            uint8_t* out = stored.data();
            const size_t pitch = static_cast<size_t>(glyph.pitch);
            // Stored row r is source column w - 1 - r, read from the bottom row up. A glyph of
            // rows ABC and DEF (w = 3, h = 2) becomes FC, EB, DA.
            for (int32_t r = 0; r < width; ++r)
            {
                const uint8_t* column = rendered + (width - 1 - r);
                for (int32_t c = 0; c < height; ++c)
                    out[static_cast<size_t>(r) * height + c] = column[static_cast<size_t>(height - 1 - c) * pitch];
            }
            // From here on width and height are those of the stored pixels, for packing, upload
            // and uv. glyph.vert keeps the upright size, and flipped marks the difference.
            std::swap(width, height);
            flipped = true;
            pixels = stored.data();
        }
        else if (glyph.pitch > width)
        {
            stored.resize(static_cast<size_t>(width) * height);
            for (int32_t r = 0; r < height; ++r)
                std::copy_n(rendered + static_cast<ptrdiff_t>(r) * glyph.pitch, width, stored.begin() + static_cast<ptrdiff_t>(r) * width);
            pixels = stored.data();
        }
        else
            pixels = rendered;
    }
    const int32_t p = m_CharacterPadding;
    Rectf vert = glyph.vert;
    vert = Rectf(vert.x - p, vert.y + p, vert.width + 2 * p, vert.height - 2 * p);
    // The spacing enlarges the reserved place but not the uv, which leaves an unused strip to the
    // right of and below the glyph.
    const int32_t placeWidth = width + m_CharacterSpacing + 2 * p;
    const int32_t placeHeight = height + m_CharacterSpacing + 2 * p;
    int32_t x = 0, y = 0;
    if (placeWidth < 0 || placeHeight < 0 || !PlaceRectangle(placeWidth, placeHeight, x, y))
        return false;
    // Pages run left to right, then down. With a page size of 256 and a texture width of 512, page
    // 3 has offset 768: X starts at 768 % 512 = 256 and Y at 256 * 1 = 256.
    const int64_t pageOffset = static_cast<int64_t>(m_PageIndex) * m_PageSize;
    const int32_t X = static_cast<int32_t>(pageOffset % m_TexWidth) + x;
    const int32_t Y = static_cast<int32_t>(m_PageSize * (pageOffset / m_TexWidth)) + y;
    Texture2D* texture = DynamicTextureOf(m_Texture);
    if (pixels != nullptr && texture != nullptr && IsGfxDevice())
        GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), pixels, static_cast<size_t>(width) * height, 0, X + p, Y + p, width, height,
                                              kTexFormatAlpha8, ColorSpaceOf(*texture));
    CharacterInfo info;
    const float w = static_cast<float>(m_TexWidth), h = static_cast<float>(m_TexHeight);
    // Starts at the far edge in y with a negative height. In a 256 by 256 texture, a 10 by 12
    // glyph at 0, 0 with padding 1 gives 0, 14/256, 12/256, -14/256.
    info.uv = Rectf(static_cast<float>(X) / w, static_cast<float>(Y + height + 2 * p) / h, static_cast<float>(width + 2 * p) / w,
                    -static_cast<float>(height + 2 * p) / h);
    info.vert = vert;
    info.advance = static_cast<float>(glyph.advance);
    info.index = static_cast<uint32_t>(ConvertCharacter(code));
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.lastUsedFrame = CurrentFontFrame();
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    FileCharacter(info);
    return true;
}

// Forgets all characters, then makes an empty texture of the current width and height. The list is
// cleared even if a later step returns false, so whatever must survive has to be collected before
// the call.
bool Font::ResetCachedTexture()
{
    using namespace FontTexturePacking;
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    RebuildCharacterLookup();
    int32_t maximum = static_cast<int32_t>(kMaxDynamicTextureSize);
    const int32_t deviceMaximum = GetGraphicsCaps().maxTextureSize;
    if (deviceMaximum > 0)
        maximum = std::min(maximum, deviceMaximum);
    if (m_TexWidth > static_cast<uint32_t>(maximum) || m_TexHeight > static_cast<uint32_t>(maximum))
    {
        char message[512];
        std::snprintf(message, sizeof(message),
                      "Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a single texture (max size %i). Try "
                      "using less text or a smaller font size.",
                      GetName(), maximum);
        ErrorStringObject(message, GetInstanceID());
        m_TexWidth = m_TexHeight = static_cast<uint32_t>(maximum);
        return false;
    }
    Texture2D* texture = DynamicTextureOf(m_Texture);
    if (texture == nullptr)
        return false;
    // Pixels go straight to the device: the texture keeps no copy of them.
    texture->SetIsReadable(false);
    if (!texture->InitTexture(static_cast<int32_t>(m_TexWidth), static_cast<int32_t>(m_TexHeight), kTexFormatAlpha8, 0, 1, 1, nullptr))
        return false;
    texture->UpdateImageData();
    if (IsGfxDevice())
    {
        // Small clears from the stack, larger ones from temporary memory.
        const size_t bytes = static_cast<size_t>(m_TexWidth) * m_TexHeight;
        uint8_t local[1984];
        uint8_t* zeros = bytes <= sizeof(local) ? local : static_cast<uint8_t*>(PALVO_MALLOC(kMemTempAlloc, bytes));
        if (zeros != nullptr)
        {
            // Glyph uploads cover only their own rectangles, so the space between them has to be
            // zeroed here.
            std::memset(zeros, 0, bytes);
            GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), zeros, bytes, 0, 0, 0, static_cast<int32_t>(m_TexWidth),
                                                  static_cast<int32_t>(m_TexHeight), kTexFormatAlpha8, ColorSpaceOf(*texture));
            if (zeros != local)
                PALVO_FREE(kMemTempAlloc, zeros);
        }
    }
    ResetPacker();
    m_PageIndex = 0;
    // The page size shrinks only when the texture is narrower. Font size 20 asks for 160, rounded
    // to 256; in a texture 128 wide the page is 128.
    m_PageSize = std::min(m_TexWidth, std::max(m_PageSize, NextPowerOfTwo(8 * static_cast<int64_t>(m_FontSize))));
    return true;
}

void Font::GrowTexture(int32_t largest)
{
    using namespace FontTexturePacking;
    // 256 by 256 grows to 256 by 512, then to 512 by 512. Only the numbers change here;
    // ResetCachedTexture applies them to the texture.
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    if (largest > 0)
        m_PageSize = std::min(m_TexWidth, std::max(m_PageSize, NextPowerOfTwo(4 * static_cast<int64_t>(largest))));
}

// Must run before the texture is reset, which empties m_CharacterRects. Characters asked for
// earlier in this frame have to be put back along with the requested text.
void Font::CollectCharactersUsedThisFrame(const uint16_t* characters, int32_t count, std::vector<int32_t>& codes, std::vector<int32_t>& sizes,
                                          std::vector<int32_t>& styles) const
{
    codes.assign(characters, characters + count);
    // -1 leaves size and style to the markup at that position; the characters collected below
    // carry their own.
    sizes.assign(codes.size(), -1);
    styles.assign(codes.size(), -1);
    const int32_t frame = CurrentFontFrame();
    for (const CharacterInfo& info : m_CharacterRects)
    {
        if (info.lastUsedFrame != frame)
            continue;
        const int64_t code = static_cast<int64_t>(static_cast<int32_t>(info.index)) + m_AsciiStartOffset;
        if (code < INT32_MIN || code > INT32_MAX)
            continue;
        codes.push_back(static_cast<int32_t>(code));
        sizes.push_back(info.size);
        styles.push_back(info.style);
    }
}

// Gets the drawable characters of the text into the texture. If one finds no room, the texture is
// reset and the whole text is gone through again, until a pass finishes. The repetition ends at
// the latest when growth passes the size limit and ResetCachedTexture returns false.
bool Font::RequestCharacters(const uint16_t* characters, int32_t count, int32_t size, int32_t style,
                             const std::vector<FormatChange>& formatChanges, float renderScale)
{
    using namespace FontTexturePacking;
    if (!IsDynamic())
        return true;
    if (DynamicTextureOf(m_Texture) == nullptr)
    {
        ResetCachedTexture();
        return false;
    }
    if (characters == nullptr || count < 0)
        count = 0;
    // The text itself until a rebuild adds the characters of this frame (CollectCharactersUsedThisFrame).
    std::vector<int32_t> codes;
    std::vector<int32_t> sizes, styles;
    bool haveOverrides = false;
    const int32_t frame = CurrentFontFrame();
    // Without markup every character is asked at one size and style: while all are in the texture
    // already, touching them is all there is to do.
    if (formatChanges.empty())
    {
        int32_t s = size == m_FontSize ? 0 : size;
        if (s > kMaxFontSize)
            s = kMaxFontSize;
        int32_t e = 0;
        // Characters of the ASCII table first, with the table held locally (the frame stores could
        // alias the font's fields); the first one it does not answer goes on below.
        if (m_ConvertCase == -2 && style == 0 && s == 0)
        {
            CharacterInfo* const table = m_AsciiTable.data();
            const uint32_t tableSize = static_cast<uint32_t>(std::min<size_t>(m_AsciiTable.size(), 256));
            const uint32_t start = static_cast<uint32_t>(m_AsciiStartOffset);
            for (; e < count; ++e)
            {
                const uint16_t c = characters[e];
                if (c < 32)
                    continue;
                // An unsigned difference: a code below the start offset wraps to a huge index and
                // fails the range test too. An advance of 0 counts as not answered.
                const uint32_t index = static_cast<uint32_t>(c) - start;
                if (index >= tableSize || table[index].advance == 0.0f)
                    break;
                table[index].lastUsedFrame = frame;
            }
        }
        while (e < count && (characters[e] < 32 || TouchCharacterInFrame(characters[e], s, style, frame)))
            ++e;
        if (e == count)
            return true;
    }
    for (;;)
    {
        // Each pass needs a fresh stack, as it reads the text and its markup from the start again.
        FormatStack stack(ColorRGBA32(255, 255, 255, 255), size, style);
        size_t nextChange = 0;
        int32_t largest = 0;
        bool failed = false;
        const int32_t total = haveOverrides ? static_cast<int32_t>(codes.size()) : count;
        for (int32_t e = 0;;)
        {
            // Tag characters are stepped over, not requested: a bold tag of length 3 at position 0
            // moves e to 3, and the character there is asked as bold. Adjacent tags, and the
            // zero-length closing of a quad, are taken in the same round.
            while (nextChange < formatChanges.size() && formatChanges[nextChange].position <= e)
            {
                stack.Apply(formatChanges[nextChange]);
                e += formatChanges[nextChange].tagLength;
                ++nextChange;
            }
            if (e >= total)
                break;
            int32_t s = stack.Top().size, st = stack.Top().style;
            if (haveOverrides)
            {
                if (sizes[static_cast<size_t>(e)] != -1)
                    s = sizes[static_cast<size_t>(e)];
                if (styles[static_cast<size_t>(e)] != -1)
                    st = styles[static_cast<size_t>(e)];
            }
            // Entries at the default size are recorded as 0, so the lookup must ask for 0. It also
            // keeps the default size out of largest, which steers the page size.
            if (s == m_FontSize)
                s = 0;
            if (s > kMaxFontSize)
                s = kMaxFontSize;
            largest = std::max(largest, s);
            const int32_t code = haveOverrides ? codes[static_cast<size_t>(e)] : characters[e];
            ++e;
            // A code the start offset takes out of range names no character: nothing to add.
            if (code < 32 || ConvertCharacter(code) < 0 || TouchCharacterInFrame(code, s, st, frame))
                continue;
            if (AddCharacterToTexture(code, s, st, renderScale))
                continue;
            if (!haveOverrides)
            {
                CollectCharactersUsedThisFrame(characters, count, codes, sizes, styles);
                haveOverrides = true;
                // With 100 characters in the texture and 50 needed, dropping the unused ones may
                // be enough, so the first rebuild keeps the size; with 90 needed, above 80, it
                // grows at once. Any later failure in this request grows it.
                if (static_cast<double>(codes.size()) > 0.8 * static_cast<double>(m_CharacterRects.size()))
                    GrowTexture(largest);
            }
            else
                GrowTexture(largest);
            if (!ResetCachedTexture())
                return false;
            failed = true;
            break;
        }
        if (!failed)
            break;
    }
    if (haveOverrides)
    {
        ++s_RebuildDepth;
        if (GetFontNotificationHooks().flushTextMeshGenerators != nullptr)
            GetFontNotificationHooks().flushTextMeshGenerators();
        // The depth drops before textureRebuilt is called, so a request made from that hook counts
        // as outermost again.
        const int before = s_RebuildDepth--;
        if (before == 1 && GetFontNotificationHooks().textureRebuilt != nullptr)
            GetFontNotificationHooks().textureRebuilt(GetInstanceID());
    }
    return true;
}

// Returns how many leading characters fit: advances 5, 5, 5 and width 12 give 2, as 15 is the
// first sum above 12. A sum equal to width still fits. The result is -1 when a character reached
// before that has no advance.
int32_t Font::GetCharacterIndexAtWidth(const uint16_t* text, int32_t count, int32_t size, int32_t style, float width)
{
    RequestCharacters(text, count, size, style, std::vector<FormatChange>(), 1.0f);
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const float advance = GetAdvance(text[i], size, style);
        if (advance == 0.0f)
            return -1;
        sum += advance;
        if (sum > width)
            return i;
    }
    return count;
}
}  // namespace TextRenderingPrivate
