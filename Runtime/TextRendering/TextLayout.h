#pragma once
// Lays a UTF-16 text out in a font: quads straight into the caller's vertex buffer, triangle
// lists per material, the pen position and width of every character and one record per line.
// y grows downward from the top of the first line; callers flip it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/TextRendering/RichTextMarkup.h"

namespace TextRenderingPrivate
{
class Font;
}

namespace TextRendering
{
// The 60-byte vertex the generators hand out (the canvas's vertex layout).
struct TextVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};
static_assert(sizeof(TextVertex) == 60, "a text vertex is 60 bytes");
TextVertex DefaultTextVertex();
// Sets the list to `count` default vertices (a plain copy per vertex: the value built per element
// cost more than the layout).
void FillDefaultVertices(std::vector<TextVertex>& vertices, size_t count);
// The same for a list the layout filled before: a layout writes the position, colour and first
// texture coordinate of every quad it writes and nothing else, so only added vertices need filling.
void ResizeDefaultVertices(std::vector<TextVertex>& vertices, size_t count);

struct TextLineInfo
{
    int32_t startCharIdx;
    int32_t height;
    float topY;
};

constexpr int kTextMaterialCount = 8;
constexpr int32_t kMaxLayoutCharacters = 16382;

class TextLayout
{
public:
    // The buffer holds 4 x (length + 1) vertices already set to their defaults.
    TextLayout(const uint16_t* text, int32_t length, TextRenderingPrivate::Font& font, TextVertex* vertices, size_t vertexCount);

    // Inputs.
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int32_t fontSize = 0;
    int32_t style = 0;
    float widthLimit = 0.0f;
    float heightLimit = 3.4028235e38f;
    bool richText = false;
    bool pixelSnapping = false;
    bool generateOutOfBounds = false;
    bool alignByGeometry = false;
    int32_t alignment = 0;
    int32_t tabSize = 4;
    float lineSpacing = 1.0f;
    float scaleFactor = 1.0f;
    float sizeRatio = 1.0f;
    float pixelsPerUnit = 1.0f;

    bool Prepare();
    bool Run();
    Rectf GetTextRect() const;
    float GetBaselineOffset(float lineHeight) const;

    // Outputs.
    std::vector<Vector2f> characterPositions;
    std::vector<float> characterWidths;
    std::vector<float> characterLineHeights;
    std::vector<TextLineInfo> lines;
    std::vector<uint16_t> indexLists[kTextMaterialCount];
    int32_t materialCount = 1;
    int32_t maxChars = 0;
    size_t writtenVertexCount = 0;
    bool fits = true;
    int32_t tabWidth = 0;
    const std::vector<FormatChange>& GetFormatChanges() const { return m_FormatChanges; }

private:
    [[gnu::always_inline]] float Snap(float v) const;
    void Snap4(float v[4]) const;
    bool RunCharacters();
    int32_t LayoutFontSize() const;
    int32_t ApplyFormatChanges(int32_t i);
    bool GlyphStep(int32_t i, uint16_t code);
    void SpaceStep(int32_t i);
    bool TabStep(int32_t i);
    bool LineEnd(int32_t i);
    bool Wrap(int32_t i);
    void AlignLine(int32_t first, int32_t last, int32_t end);
    void Reject(int32_t keepCharacters, int32_t dropFrom, int32_t dropTo);
    void MoveQuadsY(int32_t first, int32_t last, float dy);
    TextVertex* Quad(int32_t i) { return m_Vertices + 4 * static_cast<size_t>(i); }
    void EmptyQuad(int32_t i, float x0, float x1);
    [[gnu::always_inline]] void WriteQuadIndices(int32_t i, int32_t material);
    int32_t TopMaterial() const;

    const uint16_t* m_Text;
    int32_t m_Length;
    TextRenderingPrivate::Font& m_Font;
    TextVertex* m_Vertices;
    size_t m_VertexCount;

    std::vector<FormatChange> m_FormatChanges;
    size_t m_NextChange = 0;
    FormatStack m_Stack;
    int32_t m_LayoutSize = 0;
    // Not side by side: a read of both as one 8-byte word right after the glyph step wrote x alone
    // cannot be forwarded from the store and stalls.
    float m_CursorX = 0.0f;
    int32_t m_Previous = -1;
    float m_CursorY = 0.0f;
    int32_t m_WordStart = 0, m_LastWordEnd = 0, m_LineStart = 0;
    float m_WordStartX = 0.0f, m_WordWidth = 0.0f;
    int32_t m_SpaceCount = 0;
    float m_LineWidth = 0.0f, m_MaxLineWidth = 0.0f;
    float m_CurrentLineHeight = 0.0f, m_DefaultLineHeight = 0.0f, m_ExtraLineSpacing = 0.0f;
    size_t m_IndexCounts[kTextMaterialCount] = {};
    int32_t m_SpaceSize = 0, m_SpaceStyle = 0;
    float m_SpaceAdvance = -1.0f;
    int32_t m_LineHeightSize = 0;
    float m_TopLineHeight = 0.0f;
};
}  // namespace TextRendering
