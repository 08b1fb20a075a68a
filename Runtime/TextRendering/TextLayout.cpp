/*
 * Turns UTF-16 text into one quad per character, plus index lists, pen positions and line records.
 * Prepare must come before Run: it resolves sizes and format tags, has the font load the glyphs
 * and resets the pen and line state. Run then walks the characters and one extra end slot, handing
 * each to a step for glyphs, spaces, tabs or line ends. The steps share the pen, the start of the
 * current line and the start of the current word, so that an overflowing word can be moved down
 * after its quads were written. A line's quads get their alignment and baseline shift when the
 * line closes, since its width and height are known only then.
 */
#include "Runtime/TextRendering/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/TextRendering/Font.h"

namespace TextRendering
{
TextVertex DefaultTextVertex()
{
    TextVertex v;
    v.position = Vector3f(0.0f, 0.0f, 0.0f);
    v.normal = Vector3f(0.0f, 0.0f, -1.0f);
    v.color = ColorRGBA32(255, 255, 255, 255);
    v.uv0 = Vector2f(0.0f, 0.0f);
    v.uv1 = Vector2f(0.0f, 0.0f);
    v.tangent = Vector4f(1.0f, 0.0f, 0.0f, -1.0f);
    return v;
}

void FillDefaultVertices(std::vector<TextVertex>& vertices, size_t count)
{
    // The default is built once, on the first call, and then copied as raw bytes.
    static const TextVertex kDefault = DefaultTextVertex();
    vertices.resize(count);
    TextVertex* v = vertices.data();
    for (size_t k = 0; k < count; ++k)
        std::memcpy(v + k, &kDefault, sizeof(TextVertex));
}

void ResizeDefaultVertices(std::vector<TextVertex>& vertices, size_t count)
{
    static const TextVertex kDefault = DefaultTextVertex();
    // Vertices below the old size keep what they hold; when the list shrinks, kept equals count
    // and the loop does nothing.
    const size_t kept = std::min(vertices.size(), count);
    vertices.resize(count);
    TextVertex* v = vertices.data();
    for (size_t k = kept; k < count; ++k)
        std::memcpy(v + k, &kDefault, sizeof(TextVertex));
}

// Text, font and buffer are borrowed and must outlive the layout. A null text counts as empty, and
// a null buffer as having no room, which makes Run refuse. The stack built here is a placeholder
// that Prepare replaces.
TextLayout::TextLayout(const uint16_t* text, int32_t length, TextRenderingPrivate::Font& font, TextVertex* vertices, size_t vertexCount)
    : m_Text(text),
      m_Length(text != nullptr && length > 0 ? length : 0),
      m_Font(font),
      m_Vertices(vertices),
      m_VertexCount(vertices != nullptr ? vertexCount : 0),
      m_Stack(ColorRGBA32(255, 255, 255, 255), 0, 0)
{
}

namespace
{
// floor without a library call; values of 2^23 and more (and NaN) are whole already.
[[gnu::always_inline]] inline float Floor(float v)
{
    // The test is negated so that NaN takes this way out as well; converting NaN or a value beyond
    // the int range would be undefined.
    if (!(v > -8388608.0f && v < 8388608.0f))
        return v;
    const float t = static_cast<float>(static_cast<int32_t>(v));
    // The cast cuts toward zero, which is one too high for negative fractions: -1.5 becomes -1 and
    // is then lowered to -2.
    return t > v ? t - 1.0f : t;
}
}  // namespace

// Rounded to the nearest grid line (halves upward), so that negative edges stay whole.
[[gnu::always_inline]] inline float TextLayout::Snap(float v) const
{
    if (!pixelSnapping)
        return v;
    if (pixelsPerUnit == 1.0f)
        return Floor(v + 0.5f);
    // The grid has pixelsPerUnit lines per unit. With 2, the value 1.3 becomes 2.6, then 3.1 after
    // the half is added, then 3, and comes back as 1.5.
    return Floor(v * pixelsPerUnit + 0.5f) / pixelsPerUnit;
}

// Snap of four values at once (the edges of a glyph's quad).
void TextLayout::Snap4(float v[4]) const
{
    if (!pixelSnapping)
        return;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(pixelsPerUnit);
    const __m128 x = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(v), scale), _mm_set1_ps(0.5f));
    // Lanes of 2^23 and more (and NaN) are whole already and stay as they are.
    const __m128 small = _mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), x), _mm_set1_ps(8388608.0f));
    // Lanes too large for an int convert to a meaningless value here, which does no harm because
    // the blend below takes x for them instead.
    __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
    // The compare gives an all-ones mask where the cut went upward, so the AND yields 1.0 in just
    // those lanes: the same correction as in Floor.
    t = _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, x), _mm_set1_ps(1.0f)));
    __m128 r = _mm_or_ps(_mm_and_ps(small, t), _mm_andnot_ps(small, x));
    if (pixelsPerUnit != 1.0f)
        r = _mm_div_ps(r, scale);
    _mm_storeu_ps(v, r);
#else
    for (int k = 0; k < 4; ++k)
        v[k] = Snap(v[k]);
#endif
}

int32_t TextLayout::LayoutFontSize() const
{
    // Computed in double and rounded with halves upward: size 10 at ratio 1.25 gives 12.5 and so
    // 13. Results outside the int range are clamped, and NaN fails the next comparison and ends as
    // INT32_MIN.
    const double v = std::floor(static_cast<double>(fontSize) * sizeRatio + 0.5);
    if (!(v > -2147483648.0))
        return INT32_MIN;
    return v < 2147483647.0 ? static_cast<int32_t>(v) : INT32_MAX;
}

int32_t TextLayout::TopMaterial() const
{
    const int32_t material = m_Stack.Top().material;
    // Indexes outside 0 to 7 fall back to list 0, so the result can index indexLists and
    // m_IndexCounts directly.
    return material >= 0 && material < kTextMaterialCount ? material : 0;
}

bool TextLayout::Prepare()
{
    // This comes first because the format stack, the glyph requests and the line metrics below are
    // all based on the rounded size.
    m_LayoutSize = LayoutFontSize();
    m_Stack = FormatStack(color, m_LayoutSize, style);
    m_FormatChanges.clear();
    if (richText && m_Length > 0)
        m_FormatChanges = ParseFormatChanges(m_Text, m_Length);
    materialCount = 1;
    for (FormatChange& change : m_FormatChanges)
    {
        // A tag size of 0 stands for the layout size. Other sizes are scaled by both factors and
        // cut to whole numbers: size 15 with scaleFactor 1.5 and sizeRatio 1 gives 22. The changes
        // are rewritten in place, so that the font request and the later stack see the same sizes.
        if (change.flags & kFormatSize)
            change.size = change.size == 0 ? static_cast<int32_t>(static_cast<float>(m_LayoutSize) * scaleFactor)
                                           : static_cast<int32_t>(static_cast<float>(change.size) * scaleFactor * sizeRatio);
        if (change.flags & (kFormatMaterial | kFormatImage))
        {
            if (change.material > kTextMaterialCount - 1)
            {
                char message[80];
                std::snprintf(message, sizeof(message), "Only %d materials are allowed per TextMesh.", kTextMaterialCount);
                WarningString(message);
                change.material = 0;
            }
            // A negative index names no list either.
            if (change.material < 0)
                change.material = 0;
            // The count is the highest index in use plus one, so lists below it may stay empty.
            materialCount = std::max(materialCount, change.material + 1);
        }
    }

    // The characters the run can reach: the buffer's room, and at most the cut of a long text.
    // Glyphs of characters past them would go into the texture for nothing.
    const size_t room = m_VertexCount >= 4 ? (m_VertexCount - 4) / 4 : 0;
    // One quad of the buffer is set aside for the end slot: room for 40 vertices allows 9
    // characters.
    maxChars = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(m_Length), room));
    // Indices are 16 bits wide. 16382 characters and the end slot need 65532 vertices, which fits;
    // 16383 would need 65536 and are cut.
    const bool cut = static_cast<int64_t>(maxChars) * 4 + 4 > 65535;
    if (cut)
        maxChars = kMaxLayoutCharacters;

    // The flag is held at 1 while the font loads glyphs, and the earlier value is put back
    // afterwards rather than 0, so that a caller who had set it keeps it.
    const int savedDisallow = IsImmediateDestroyDisallowed();
    SetDisallowImmediateDestroy(1);
    const uint16_t space = ' ';
    // The space is requested by itself because its advance sets the tab width below, even when the
    // text contains no space.
    m_Font.RequestCharacters(&space, 1, m_LayoutSize, style, std::vector<FormatChange>(), pixelsPerUnit);
    m_Font.RequestCharacters(m_Text, maxChars, m_LayoutSize, style, m_FormatChanges, pixelsPerUnit);
    SetDisallowImmediateDestroy(savedDisallow);

    float spaceAdvance = m_Font.GetAdvance(' ', m_LayoutSize, style);
    if (spaceAdvance == 0.0f)
        spaceAdvance = 4.0f;
    // A tab size of 0 (or an advance below one) would give tab stops 0 apart.
    const float width = static_cast<float>(tabSize) * spaceAdvance;
    // Kept between 1 and 1e9, so that TabStep can divide by it and the cast stays in range. Four
    // spaces of 3.5 give 14; NaN fails the first comparison and gives 1.
    tabWidth = width >= 1.0f ? (width < 1e9f ? static_cast<int32_t>(width) : 1000000000) : 1;

    m_DefaultLineHeight = m_Font.GetLineHeight(m_LayoutSize);
    m_CurrentLineHeight = m_DefaultLineHeight;
    // Only the part beyond the normal height: a line height of 20 with lineSpacing 1.5 gives 10
    // extra, and a spacing below 1 gives a negative value.
    m_ExtraLineSpacing = m_DefaultLineHeight * (lineSpacing - 1.0f);
    m_WordStart = m_LastWordEnd = m_LineStart = 0;
    m_WordStartX = m_WordWidth = 0.0f;
    m_SpaceCount = 0;
    m_LineWidth = m_MaxLineWidth = 0.0f;
    m_CursorX = m_CursorY = 0.0f;
    // -1 means that no glyph has come before, so the first one is not kerned.
    m_Previous = -1;
    m_NextChange = 0;
    m_LineHeightSize = m_LayoutSize;
    m_TopLineHeight = m_DefaultLineHeight;
    // A negative advance marks the cached space as not looked up yet.
    m_SpaceAdvance = -1.0f;

    if (cut)
        ErrorString("String too long for TextMeshGenerator. Cutting off characters.");
    // One entry more than there are characters: the last belongs to the end slot, which gives a
    // caret behind the text its position.
    characterPositions.assign(static_cast<size_t>(maxChars) + 1, Vector2f());
    characterWidths.assign(static_cast<size_t>(maxChars) + 1, 0.0f);
    characterLineHeights.assign(static_cast<size_t>(maxChars) + 1, 0.0f);
    lines.clear();
    for (std::vector<uint16_t>& list : indexLists)
        list.clear();
    for (size_t& count : m_IndexCounts)
        count = 0;
    writtenVertexCount = 0;
    // A height limit too small for even one default line already counts as not fitting.
    fits = Snap(m_DefaultLineHeight) <= heightLimit;
    return true;
}

// Its colour and texture coordinate are the default vertex's, so that a reused buffer needs no refill.
void TextLayout::EmptyQuad(int32_t i, float x0, float x1)
{
    // Characters that draw nothing still take up a flat quad, so that character i stays at vertex
    // 4 * i. No indices are written for it.
    TextVertex* q = Quad(i);
    q[0].position = Vector3f(x0, m_CursorY, 0.0f);
    q[1].position = Vector3f(x1, m_CursorY, 0.0f);
    q[2].position = Vector3f(x1, m_CursorY, 0.0f);
    q[3].position = Vector3f(x0, m_CursorY, 0.0f);
    for (int k = 0; k < 4; ++k)
    {
        q[k].color = ColorRGBA32(255, 255, 255, 255);
        q[k].uv0 = Vector2f(0.0f, 0.0f);
    }
    // This is an end position, not a running total, so writing the same quad twice does not count
    // it twice.
    writtenVertexCount = 4 * static_cast<size_t>(i) + 4;
}

[[gnu::always_inline]] inline void TextLayout::WriteQuadIndices(int32_t i, int32_t material)
{
    // Fits 16 bits because Prepare caps the characters: the last one has index 16381, so its base
    // is 65524.
    const uint16_t base = static_cast<uint16_t>(4 * i);
    std::vector<uint16_t>& list = indexLists[material];
    size_t& count = m_IndexCounts[material];
    // Six per character at most: sized once, trimmed when the run ends.
    if (list.size() < count + 6)
        list.resize(std::max<size_t>(6 * (static_cast<size_t>(maxChars) + 1), count + 6));
    uint16_t* out = list.data() + count;
    out[0] = static_cast<uint16_t>(base + 1);
    out[1] = static_cast<uint16_t>(base + 2);
    out[2] = base;
    out[3] = static_cast<uint16_t>(base + 2);
    out[4] = static_cast<uint16_t>(base + 3);
    out[5] = base;
    count += 6;
}

// Answers the index after the tags applied here (past maxChars when a wrap ended the run).
int32_t TextLayout::ApplyFormatChanges(int32_t i)
{
    // A loop, because tags can follow each other directly. Stepping over one tag moves i to its
    // end, where the next may start, and the character after them must see the combined format.
    while (m_NextChange < m_FormatChanges.size() && m_FormatChanges[m_NextChange].position <= i)
    {
        const FormatChange& change = m_FormatChanges[m_NextChange++];
        m_Stack.Apply(change);
        const int32_t tagEnd = change.position + change.tagLength;
        // An image is drawn in the quad of its tag's first character. That character is then
        // stepped over, and the rest of the tag gets empty quads below.
        if ((change.flags & kFormatImage) != 0 && (change.flags & kFormatPop) == 0 && i < maxChars)
        {
            const FormatState& top = m_Stack.Top();
            float s = Snap(static_cast<float>(top.size));
            if (top.size == 0)
                s = Snap(m_Font.m_FontSize != 0 ? static_cast<float>(m_Font.m_FontSize) : m_Font.m_Ascent);
            const float b = Snap(static_cast<float>(m_Font.m_FontSize) - m_Font.m_Ascent);
            // The width follows the aspect ratio of the texture rectangle: at size 20, a rectangle
            // of 0.5 by 0.25 is drawn 40 wide. A rectangle of no height gets no width instead of a
            // division by zero.
            const float w = change.height != 0.0f ? Snap(s * (change.width / change.height)) : 0.0f;
            const float x = m_CursorX, y = m_CursorY;
            TextVertex* q = Quad(i);
            q[0].position = Vector3f(x, y + b - s, 0.0f);
            q[0].uv0 = Vector2f(change.x, change.y + change.height);
            q[1].position = Vector3f(x + w, y + b - s, 0.0f);
            q[1].uv0 = Vector2f(change.x + change.width, change.y + change.height);
            q[2].position = Vector3f(x + w, y + b, 0.0f);
            q[2].uv0 = Vector2f(change.x + change.width, change.y);
            q[3].position = Vector3f(x, y + b, 0.0f);
            q[3].uv0 = Vector2f(change.x, change.y);
            for (int k = 0; k < 4; ++k)
                q[k].color = top.color;
            writtenVertexCount = 4 * static_cast<size_t>(i) + 4;
            characterPositions[i] = Vector2f(m_CursorX, m_CursorY);
            WriteQuadIndices(i, TopMaterial());
            const float height = m_Font.GetLineHeight(static_cast<int32_t>(s));
            characterLineHeights[i] = height;
            if (height > m_CurrentLineHeight)
                m_CurrentLineHeight = height;
            characterWidths[i] = w;
            // The image begins a new word if spaces came before it, so it wraps as a glyph would.
            if (m_SpaceCount > 0)
            {
                m_SpaceCount = 0;
                m_WordStart = i;
                m_WordStartX = m_CursorX;
            }
            if (widthLimit > 0.0f && m_CursorX + w > widthLimit && !Wrap(i))
            {
                // One past the end slot is the signal on which RunCharacters stops.
                return maxChars + 1;
            }
            m_CursorX += w;
            m_LineWidth += w;
            m_WordWidth += w;
            // The next glyph is paired with code 0 for kerning, not with the glyph in front of the
            // image.
            m_Previous = 0;
            ++i;
        }
        // Tag characters take no room, but they keep their index, position and quad. A tag at
        // position 3 with length 4 fills slots 3 to 6 and leaves i at 7.
        for (; i < tagEnd && i < maxChars; ++i)
        {
            characterPositions[i] = Vector2f(m_CursorX, m_CursorY);
            EmptyQuad(i, m_CursorX, m_CursorX);
            characterLineHeights[i] = 0.0f;
            characterWidths[i] = 0.0f;
        }
    }
    if (i <= maxChars)
    {
        // The font is asked for a line height only when the size on top of the stack changes;
        // RunCharacters reuses the stored value for the characters that follow.
        if (m_Stack.Top().size != m_LineHeightSize)
        {
            m_LineHeightSize = m_Stack.Top().size;
            m_TopLineHeight = m_Font.GetLineHeight(m_LineHeightSize);
        }
        characterLineHeights[i] = m_TopLineHeight;
    }
    return i;
}

// Writes the glyph's quad at the current pen first and checks the width afterwards, since Wrap
// moves the quads of the whole word, this one included. Answers false when the wrapped word found
// no room.
bool TextLayout::GlyphStep(int32_t i, uint16_t code)
{
    const FormatState& top = m_Stack.Top();
    const CharacterInfo* info = m_Font.LookUpCharacter(code, top.size, top.style);
    Rectf vert, uv;
    bool flipped = false;
    float advance = 0.0f;
    if (info != nullptr)
    {
        vert = info->vert;
        uv = info->uv;
        flipped = info->flipped;
        advance = Snap(info->advance * m_Font.m_Tracking);
    }
    characterWidths[i] = advance;
    if (vert.width == 0.0f)
        vert.width = advance;
    // The glyph's rectangle has y growing upward and the layout has it growing downward, hence the
    // minus signs: y 10 with height -12 gives a top of -10 and a bottom of 2.
    float edges[4] = {vert.x, vert.x + vert.width, -vert.y, -(vert.y + vert.height)};
    Snap4(edges);
    const float left = edges[0], right = edges[1], topY = edges[2], bottomY = edges[3];

    if (m_Previous >= 0 && !m_Font.m_KerningValues.empty())
    {
        float amount = 0.0f;
        if (m_Font.GetKerning(static_cast<uint16_t>(m_Previous), code, amount))
        {
            if (m_LayoutSize != 0)
                amount *= static_cast<float>(m_Font.m_FontSize != 0 ? top.size / m_Font.m_FontSize : 0);
            amount = Snap(amount);
            // Pen, line width and word width move by the same amount, because Wrap carries the
            // last one over as the width of the new line.
            m_CursorX += amount;
            m_LineWidth += amount;
            m_WordWidth += amount;
        }
    }

    TextVertex* q = Quad(i);
    q[0].position = Vector3f(m_CursorX + left, m_CursorY + topY, 0.0f);
    q[1].position = Vector3f(m_CursorX + right, m_CursorY + topY, 0.0f);
    q[2].position = Vector3f(m_CursorX + right, m_CursorY + bottomY, 0.0f);
    q[3].position = Vector3f(m_CursorX + left, m_CursorY + bottomY, 0.0f);
    q[0].uv0 = Vector2f(uv.x, uv.y + uv.height);
    q[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
    q[2].uv0 = Vector2f(uv.x + uv.width, uv.y);
    q[3].uv0 = Vector2f(uv.x, uv.y);
    // Swapping these two opposite corners transposes the texture mapping, for glyphs stored
    // flipped in the texture.
    if (flipped)
        std::swap(q[0].uv0, q[2].uv0);
    for (int k = 0; k < 4; ++k)
        q[k].color = top.color;
    writtenVertexCount = 4 * static_cast<size_t>(i) + 4;
    WriteQuadIndices(i, TopMaterial());

    if (characterLineHeights[i] > m_CurrentLineHeight)
        m_CurrentLineHeight = characterLineHeights[i];
    // The first glyph after spaces or a tab opens a new word. Wrap later breaks in front of this
    // index and subtracts this pen position.
    if (m_SpaceCount > 0)
    {
        m_SpaceCount = 0;
        m_WordStart = i;
        m_WordStartX = m_CursorX;
    }
    // A width limit of 0 or less turns wrapping off. With a limit of 100, a pen at 95 and an
    // advance of 10, the word wraps before the pen moves on, so the advance is then added on the
    // new line.
    if (widthLimit > 0.0f && m_CursorX + advance > widthLimit && !Wrap(i))
        return false;
    m_CursorX += advance;
    m_LineWidth += advance;
    m_WordWidth += advance;
    m_Previous = code;
    return true;
}

void TextLayout::SpaceStep(int32_t i)
{
    const FormatState& top = m_Stack.Top();
    // The space's advance, looked up again only when the size or style changed.
    if (top.size != m_SpaceSize || top.style != m_SpaceStyle || m_SpaceAdvance < 0.0f)
    {
        m_SpaceSize = top.size;
        m_SpaceStyle = top.style;
        m_SpaceAdvance = Snap(m_Font.GetAdvance(' ', top.size, top.style));
    }
    // There is no width check here: spaces may run past the limit, and the next glyph that is too
    // wide does the wrapping.
    const float advance = m_SpaceAdvance;
    EmptyQuad(i, m_CursorX, m_CursorX + advance);
    characterWidths[i] = advance;
    // Only the first space of a run marks the word's end, so that AlignLine can leave trailing
    // spaces out of its measure.
    if (m_SpaceCount == 0)
        m_LastWordEnd = i - 1;
    ++m_SpaceCount;
    m_LineWidth += advance;
    m_CursorX += advance;
    m_WordWidth = 0.0f;
}

bool TextLayout::TabStep(int32_t i)
{
    if (m_SpaceCount == 0)
        m_LastWordEnd = i;
    ++m_SpaceCount;
    const float tab = static_cast<float>(tabWidth);
    const float before = m_CursorX;
    // Moves to the next stop strictly after the pen: with a tab width of 16, a pen at 20 goes to
    // 32, and so does one at exactly 16.
    m_CursorX = m_LineWidth = Snap((std::floor(m_CursorX / tab) + 1.0f) * tab);
    EmptyQuad(i, m_CursorX, m_CursorX);
    // The tab's width is the distance to its stop.
    characterWidths[i] = m_CursorX - before;
    m_WordWidth = 0.0f;
    if (widthLimit > 0.0f && m_CursorX > widthLimit)
        return Wrap(i);
    return true;
}

// Measures the line from first to last but shifts everything up to end, so trailing spaces and the
// line's end slot move along without affecting the alignment. An empty line has last before first
// and is left as it is.
void TextLayout::AlignLine(int32_t first, int32_t last, int32_t end)
{
    if (first > last)
        return;
    float left, right;
    if (alignByGeometry)
    {
        left = Quad(first)[0].position.x;
        right = Quad(last)[1].position.x;
    }
    else
    {
        left = characterPositions[first].x;
        right = characterPositions[last].x + characterWidths[last];
    }
    // Lines are placed around x = 0, which becomes their left edge, middle or right edge. A line
    // from 0 to 50 moves by 0, -25 or -50.
    float offset;
    switch (alignment)
    {
        case 0: offset = Snap(-left); break;
        case 1: offset = Snap(-(left + right) / 2.0f); break;
        case 2: offset = Snap(-right); break;
        default: return;
    }
    if (offset == 0.0f)
        return;
    for (int32_t k = first; k <= end; ++k)
    {
        TextVertex* q = Quad(k);
        for (int v = 0; v < 4; ++v)
            q[v].position.x += offset;
        characterPositions[k].x += offset;
    }
}

// Only the vertices move. characterPositions keep the top of the line, which is what the caret
// lookups compare against.
void TextLayout::MoveQuadsY(int32_t first, int32_t last, float dy)
{
    for (int32_t k = first; k <= last; ++k)
    {
        TextVertex* q = Quad(k);
        for (int v = 0; v < 4; ++v)
            q[v].position.y += dy;
    }
}

// Drops the characters from `keepCharacters` on; one quad of them stays written.
void TextLayout::Reject(int32_t keepCharacters, int32_t dropFrom, int32_t dropTo)
{
    // Both ends are included: dropping 10 to 14 removes 20 vertices. A range that ends before it
    // starts removes none.
    const size_t dropped = dropTo >= dropFrom ? 4 * static_cast<size_t>(dropTo - dropFrom + 1) : 0;
    writtenVertexCount = writtenVertexCount > dropped ? writtenVertexCount - dropped : 0;
    characterPositions.resize(static_cast<size_t>(keepCharacters));
    characterWidths.resize(static_cast<size_t>(keepCharacters));
    characterLineHeights.resize(static_cast<size_t>(keepCharacters));
}

// Closes the line at a line break or at the end slot. Answers false when the line's bottom passes
// the height limit and text out of bounds is not wanted.
bool TextLayout::LineEnd(int32_t i)
{
    EmptyQuad(i, m_CursorX, m_CursorX);
    characterWidths[i] = 0.0f;
    // Alignment measures up to the character before the line end, but moves the line end's own
    // slot too, so that a caret there stays next to the text.
    AlignLine(m_LineStart, i - 1, i);
    MoveQuadsY(m_LineStart, i, GetBaselineOffset(m_CurrentLineHeight));
    lines.push_back(TextLineInfo{m_LineStart, static_cast<int32_t>(m_CurrentLineHeight), m_CursorY});
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
    if (m_CursorY + Snap(m_CurrentLineHeight) <= heightLimit || generateOutOfBounds)
    {
        // Height and extra spacing are snapped separately, because GetTextRect takes the snapped
        // extra spacing off again after the last line.
        m_CursorY += Snap(m_CurrentLineHeight) + Snap(m_ExtraLineSpacing);
        m_CursorX = m_LineWidth = 0.0f;
        m_SpaceCount = 0;
        m_CurrentLineHeight = m_DefaultLineHeight;
        m_LineStart = m_WordStart = m_LastWordEnd = i + 1;
        return true;
    }
    Reject(m_LineStart, m_LineStart, i - 1);
    return false;
}

// Closes the line in front of the current word and moves that word, up to and including i, to the
// start of the next line. Answers false when the next line has no room.
bool TextLayout::Wrap(int32_t i)
{
    // The word began the line, so there is no earlier place to break and it is split in front of
    // i. The layout goes on, but fits is cleared, so Run reports that the text did not fit.
    if (m_WordStart == m_LineStart)
    {
        m_WordStart = i;
        m_WordWidth = 0.0f;
        m_WordStartX = m_CursorX;
        m_LastWordEnd = i - 1;
        fits = false;
    }
    // m_CurrentLineHeight may already include a tall glyph of the word that is leaving, so both
    // heights are worked out again from the characters that end up on each line.
    float closedHeight = characterLineHeights[m_LineStart];
    for (int32_t k = m_LineStart + 1; k < m_WordStart; ++k)
        closedHeight = std::max(closedHeight, characterLineHeights[k]);
    float newHeight = m_DefaultLineHeight;
    for (int32_t k = m_WordStart; k <= i; ++k)
        newHeight = std::max(newHeight, characterLineHeights[k]);

    // The moving word gets no baseline shift here; it gets one when its own line closes, and
    // shifting it now would count twice.
    MoveQuadsY(m_LineStart, m_WordStart - 1, GetBaselineOffset(closedHeight));
    lines.push_back(TextLineInfo{m_LineStart, static_cast<int32_t>(closedHeight), m_CursorY});
    AlignLine(m_LineStart, m_LastWordEnd, m_WordStart - 1);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_WordStartX);
    const float step = Snap(closedHeight) + Snap(m_ExtraLineSpacing);
    m_CursorY += step;
    m_CurrentLineHeight = newHeight;

    // step has already moved the pen down, so this tests the bottom of the new line.
    const bool room = m_CursorY + Snap(newHeight) <= heightLimit;
    if (room || generateOutOfBounds)
    {
        if (!room)
            fits = false;
        // The word's quads go back by its starting pen position and down by one line. A word that
        // began at 80 with the pen now at 95 leaves the pen at 15.
        for (int32_t k = m_WordStart; k <= i; ++k)
        {
            TextVertex* q = Quad(k);
            for (int v = 0; v < 4; ++v)
            {
                q[v].position.x -= m_WordStartX;
                q[v].position.y += step;
            }
            characterPositions[k].x -= m_WordStartX;
            characterPositions[k].y += step;
        }
        m_CursorX -= m_WordStartX;
        m_LineWidth = m_WordWidth;
        // The word now begins the line, so if it overflows once more it is split by the first
        // branch above.
        m_LineStart = m_LastWordEnd = m_WordStart;
        m_WordStartX = 0.0f;
        return true;
    }
    // The closed line stays; only the word that found no room is dropped.
    Reject(m_WordStart, m_WordStart, i - 1);
    return false;
}

bool TextLayout::Run()
{
    const bool result = RunCharacters();
    // The lists were sized ahead for the longest case, so they are trimmed to the indices written,
    // whichever way the run ended.
    for (int m = 0; m < kTextMaterialCount; ++m)
        indexLists[m].resize(m_IndexCounts[m]);
    return result;
}

bool TextLayout::RunCharacters()
{
    // A buffer without room for every quad (or a layout never prepared) writes nothing.
    if (m_VertexCount < 4 * (static_cast<size_t>(maxChars) + 1) || characterPositions.size() != static_cast<size_t>(maxChars) + 1)
        return false;
    // The pass at maxChars handles the end slot and closes the last line, so an empty text still
    // yields one line.
    for (int32_t i = 0; i <= maxChars; ++i)
    {
        // Tags come first, since they change the format of the character at i and may move i past
        // themselves, even onto the end slot.
        if (m_NextChange < m_FormatChanges.size() && m_FormatChanges[m_NextChange].position <= i)
            i = ApplyFormatChanges(i);
        else
            characterLineHeights[i] = m_TopLineHeight;
        if (i > maxChars)
            return false;
        bool lineAccepted = true;
        if (i < maxChars)
        {
            characterPositions[i] = Vector2f(m_CursorX, m_CursorY);
            const uint16_t code = m_Text[i];
            if (code == '\t')
            {
                if (!TabStep(i))
                    return false;
            }
            else if (code == ' ')
                SpaceStep(i);
            else if (code == '\n')
                lineAccepted = LineEnd(i);
            else if (!GlyphStep(i, code))
                return false;
        }
        else
        {
            characterPositions[i] = Vector2f(m_CursorX, m_CursorY);
            lineAccepted = LineEnd(i);
        }
        if (!lineAccepted)
        {
            if (i != maxChars)
                fits = false;
            if (!generateOutOfBounds)
                return fits;
        }
    }
    return fits;
}

float TextLayout::GetBaselineOffset(float lineHeight) const
{
    // Dynamic fonts scale the ascent with the line height: height 30, font line spacing 20 and
    // ascent 16 move the quads down by 24. Other fonts move only by what the line exceeds the
    // default height, which is 0 for a plain line.
    if (m_Font.IsDynamic())
        return m_Font.m_LineSpacing != 0.0f ? Snap(lineHeight / m_Font.m_LineSpacing * m_Font.m_Ascent) : 0.0f;
    return lineHeight - m_DefaultLineHeight;
}

Rectf TextLayout::GetTextRect() const
{
    // The pen stands below the last line plus its extra spacing, which does not belong to the
    // text. Two lines of 20 with 10 extra leave it at 60, and the height is 50.
    const float height = m_CursorY - Snap(m_ExtraLineSpacing);
    const float w = Snap(m_MaxLineWidth);
    // x matches the way AlignLine places lines around 0, so the rectangle covers the aligned text.
    switch (alignment)
    {
        case 0: return Rectf(0.0f, 0.0f, w, height);
        case 1: return Rectf(-(w / 2.0f), 0.0f, w, height);
        case 2: return Rectf(-w, 0.0f, w, height);
        default: return Rectf(0.0f, 0.0f, 0.0f, height);
    }
}
}  // namespace TextRendering
