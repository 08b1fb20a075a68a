#pragma once
// The native half of the scripts' text generator: a text laid out in a rectangle with overflow
// rules, best-fit sizing, an anchor and a pivot, and the vertex, character and line lists.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/TextRendering/TextLayout.h"

namespace TextRendering
{
struct TextCharInfo
{
    Vector2f cursorPos;
    float charWidth;
};
static_assert(sizeof(TextCharInfo) == 12 && sizeof(TextLineInfo) == 12, "the character and line records are 12 bytes");

struct TextGenerationSettings
{
    TextRenderingPrivate::Font* font = nullptr;
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    int32_t fontSize = 0;
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;
    int32_t fontStyle = 0;
    bool richText = false;
    bool bestFit = false;
    int32_t minSize = 0;
    int32_t maxSize = 0;
    int32_t verticalOverflow = 0;    // 1 overflows, else truncates
    int32_t horizontalOverflow = 0;  // 1 overflows, else wraps
    bool updateBounds = false;
    int32_t anchor = 0;
    Vector2f extents;
    Vector2f pivot;
    bool generateOutOfBounds = false;
    bool alignByGeometry = false;
};

ColorRGBA32 ToTextColor(const ColorRGBAf& color);

class NativeTextGenerator
{
public:
    // The text is UTF-8.
    bool Populate(const char* text, const TextGenerationSettings& settings);
    bool Populate(const std::string& text, const TextGenerationSettings& settings) { return Populate(text.c_str(), settings); }
    Rectf GetRectExtents() const { return Rectf(0.0f, 0.0f, rectExtents.x, rectExtents.y); }
    int32_t GetVertexCount() const { return valid ? vertexCount : 0; }
    int32_t GetLineCount() const { return valid ? static_cast<int32_t>(lines.size()) : 0; }
    // The size the last layout ran at (the best-fit result).
    int32_t GetLastLayoutSize() const { return m_LastLayoutSize; }

    std::vector<TextVertex> vertices;
    std::vector<TextCharInfo> characters;
    std::vector<TextLineInfo> lines;
    bool valid = false;
    Vector2f rectExtents;
    int32_t vertexCount = 0;

private:
    int32_t m_LastLayoutSize = 0;
    // The text in UTF-16, kept for its room.
    std::vector<uint16_t> m_Units;
};
}  // namespace TextRendering
