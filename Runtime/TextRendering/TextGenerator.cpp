/*
 * Lays out a UTF-8 string as text vertices, characters and lines in the generator's own members.
 * Populate widens or decodes the text to UTF-16, runs the layout once or, for best fit, repeatedly
 * in a binary search over the font size, and then moves the result of the last run by anchor and
 * pivot. The layout counts y downward and the results count it upward, so the offset is added
 * first and the sign turned after. valid is set last, once all the other results are in place.
 */
#include "Runtime/TextRendering/TextGenerator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/TextRendering/Font.h"
#include "Runtime/Utilities/UTF16String.h"

namespace TextRendering
{
namespace
{
constexpr float kLargestFloat = 3.4028235e38f;

uint8_t ChannelByte(float v)
{
    // Written as a negated test so that NaN gives 0 as well.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// Rounded toward minus infinity and capped at the largest font size; NaN is 0.
int32_t PixelSize(double v)
{
    if (!(v == v))
        return 0;
    v = std::floor(v);
    if (v >= TextRenderingPrivate::Font::kMaxFontSize)
        return TextRenderingPrivate::Font::kMaxFontSize;
    return v > -2147483648.0 ? static_cast<int32_t>(v) : INT32_MIN;
}

float RoundHalfUp(float v)
{
    return std::trunc(v + 0.5f);
}
}  // namespace

ColorRGBA32 ToTextColor(const ColorRGBAf& color)
{
    return ColorRGBA32(ChannelByte(color.r), ChannelByte(color.g), ChannelByte(color.b), ChannelByte(color.a));
}

bool NativeTextGenerator::Populate(const char* text, const TextGenerationSettings& settings)
{
    // Cleared first, so an early return does not leave an earlier result marked as valid.
    valid = false;
    if (settings.font == nullptr)
        return false;
    TextRenderingPrivate::Font& font = *settings.font;
    // Plain ASCII is widened as it stands; anything else goes through the UTF-8 decoder.
    const size_t bytes = text != nullptr ? std::strlen(text) : 0;
    // Widened while it is checked, sixteen bytes at a time where SSE2 is there.
    m_Units.resize(bytes);
    uint16_t* const widened = m_Units.data();
    size_t ascii = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; ascii + 16 <= bytes; ascii += 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + ascii));
        // The mask collects the top bit of each of the sixteen bytes; any set bit means a byte
        // outside ASCII. The loop below then finds the exact place, and ascii stays short of
        // bytes.
        if (_mm_movemask_epi8(v) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(widened + ascii), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(widened + ascii + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; ascii < bytes && static_cast<unsigned char>(text[ascii]) < 0x80; ++ascii)
        widened[ascii] = static_cast<uint16_t>(text[ascii]);
    UTF16String decoded;
    if (ascii != bytes)
    {
        decoded = UTF16String(text);
        // Decoding starts over from the beginning and replaces what was widened so far.
        m_Units.assign(decoded.text, decoded.text + decoded.length);
    }
    // The cap keeps four vertices for each unit, plus four more, within the range of int32_t.
    const int32_t length = static_cast<int32_t>(std::min<size_t>(m_Units.size(), INT32_MAX / 8));
    const uint16_t* units = m_Units.data();

    int32_t anchor = settings.anchor;
    // Anchors 0 to 8 are three columns by three rows: 5 is column 2, row 1. Other values align as
    // column 0 and get no anchor offset.
    const int32_t alignment = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
    const float scale = settings.scaleFactor;
    const float widthLimit = settings.horizontalOverflow == 1 ? kLargestFloat : settings.extents.x * scale + 0.0001f;
    const float heightLimit = settings.verticalOverflow == 1 ? kLargestFloat : settings.extents.y * scale + 0.0001f;
    const bool bestFit = settings.bestFit && !(settings.horizontalOverflow == 1 && settings.verticalOverflow == 1);

    const int32_t size = PixelSize(static_cast<double>(settings.fontSize) * scale);
    int32_t lower = PixelSize(static_cast<double>(settings.minSize) * scale);
    int32_t upper = PixelSize(static_cast<double>(std::max(settings.minSize, settings.maxSize)) * scale);
    const int32_t start = bestFit ? std::min(std::max(size, lower), upper) : size;

    // The layout writes into the generator's own list, whose room stays from one populate to the next.
    std::vector<TextVertex>& buffer = vertices;
    int32_t cur = start;
    for (;;)
    {
        ResizeDefaultVertices(buffer, 4 * (static_cast<size_t>(length) + 1));
        TextLayout layout(units, length, font, buffer.data(), buffer.size());
        layout.color = ToTextColor(settings.color);
        layout.fontSize = start;
        // The layout keeps start as its font size and scales by this ratio, so the search changes
        // cur alone.
        layout.sizeRatio = start != 0 ? static_cast<float>(cur) / static_cast<float>(start) : 1.0f;
        layout.widthLimit = widthLimit;
        layout.heightLimit = heightLimit;
        layout.richText = settings.richText;
        layout.style = settings.fontStyle;
        layout.scaleFactor = scale;
        layout.lineSpacing = settings.lineSpacing;
        layout.pixelsPerUnit = 1.0f;
        layout.alignment = alignment;
        layout.tabSize = 4;
        layout.pixelSnapping = true;
        layout.generateOutOfBounds = settings.generateOutOfBounds;
        layout.alignByGeometry = settings.alignByGeometry;
        layout.Prepare();
        const bool fits = layout.Run();
        m_LastLayoutSize = cur;

        if (bestFit && lower < upper)
        {
            if (fits)
                lower = cur;
            else
                upper = cur - 1;
            const float half = static_cast<float>((static_cast<double>(upper) - static_cast<double>(lower)) / 2.0);
            // Rounds a half upward so that cur lies above lower and each pass narrows the range:
            // 20 to 31 has half 5.5 and tries 26. If even the smallest size fails, upper is one
            // below lower, -0.5 truncates to 0 and cur is lower. The continue then gives the
            // chosen size a run of its own.
            cur = lower + static_cast<int32_t>(half >= 0.0f ? half + 0.99999994f : half);
            continue;
        }

        const Rectf r = layout.GetTextRect();
        // Text taller than its limit goes to the top row of anchors, so its beginning stays in the
        // rectangle; the column is kept.
        if (r.height > heightLimit && anchor >= 3 && anchor <= 8)
            anchor %= 3;
        rectExtents.x = settings.horizontalOverflow == 1 && settings.updateBounds ? r.width : widthLimit;
        rectExtents.y = settings.verticalOverflow == 1 && settings.updateBounds ? r.height : heightLimit;
        // An overflowing axis without update bounds reports the largest float; placed against
        // that, any pivot above 0 would move the text by a fraction of it, out of every view. It is
        // placed in the generation rectangle instead.
        const float width = settings.horizontalOverflow == 1 && !settings.updateBounds ? settings.extents.x * scale + 0.0001f : rectExtents.x;
        const float height = settings.verticalOverflow == 1 && !settings.updateBounds ? settings.extents.y * scale + 0.0001f : rectExtents.y;
        float ox = 0.0f, oy = 0.0f;
        if (anchor >= 0 && anchor <= 8)
        {
            const int column = anchor % 3, row = anchor / 3;
            ox = column == 0 ? 0.0f : RoundHalfUp(column == 1 ? width / 2.0f : width);
            // With height 100 and text 40 high, the middle row starts at 30 and the bottom row at
            // 60.
            oy = row == 0 ? 0.0f : RoundHalfUp(row == 1 ? (height - r.height) / 2.0f : height - r.height);
        }
        ox -= settings.pivot.x * width;
        // Still in downward y, hence 1 - pivot.y: a pivot of 1 leaves the top edge at 0, a pivot
        // of 0 moves the text up by the full height.
        oy -= (1.0f - settings.pivot.y) * height;

        const size_t written = std::min(layout.writtenVertexCount, buffer.size());
        for (size_t k = 0; k < written; ++k)
        {
            buffer[k].position.x += ox;
            buffer[k].position.y = -(buffer[k].position.y + oy);
        }
        characters.resize(layout.characterPositions.size());
        for (size_t k = 0; k < characters.size(); ++k)
        {
            const Vector2f p = layout.characterPositions[k];
            characters[k] = TextCharInfo{Vector2f(p.x + ox, -(p.y + oy)), k < layout.characterWidths.size() ? layout.characterWidths[k] : 0.0f};
        }
        lines = layout.lines;
        for (TextLineInfo& line : lines)
            line.topY = -(line.topY + oy);
        // Trimmed only now, because the layout writes through a pointer into the full-sized
        // buffer.
        buffer.resize(written);
        vertexCount = static_cast<int32_t>(written);
        valid = true;
        return true;
    }
}
}  // namespace TextRendering
