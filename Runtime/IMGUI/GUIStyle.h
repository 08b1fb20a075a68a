#pragma once

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/IMGUI/RectOffset.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

struct GUIContentRecord;
struct GUIDisplayState;
namespace TextRendering
{
class TextMeshGenerator;
}
namespace TextRenderingPrivate
{
class Font;
}

// The classes a style refers to. A style keeps only their instance IDs, so these name them for the
// type tree without linking the texture and font modules.
namespace GUIStyleReferenceTypes
{
struct Texture2D
{
    static constexpr const char* kClassName = "Texture2D";
    static constexpr int32_t kClassID = 28;
};
struct Font
{
    static constexpr const char* kClassName = "Font";
    static constexpr int32_t kClassID = 128;
};
}  // namespace GUIStyleReferenceTypes

// Set on the node of a float vector or colour value right after it is opened.
constexpr int kGUIStyleValueNodeFlags = 0x200000;

// A style's text colour: a float colour whose channels are stored hidden.
struct GUIStyleColor : ColorRGBAf
{
    static constexpr const char* kTransferTypeName = "ColorRGBA";

    using ColorRGBAf::ColorRGBAf;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r", 1);
        transfer.Transfer(g, "g", 1);
        transfer.Transfer(b, "b", 1);
        transfer.Transfer(a, "a", 1);
    }
};

// How a style draws in one of its eight states.
struct GUIStyleState
{
    static constexpr const char* kTransferTypeName = "GUIStyleState";

    PPtr<GUIStyleReferenceTypes::Texture2D> background;
    GUIStyleColor textColor{0.0f, 0.0f, 0.0f, 1.0f};

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(background, "m_Background");
        transfer.Transfer(textColor, "m_TextColor", kGUIStyleValueNodeFlags);
    }
};

// The native style record behind a managed GUIStyle. Members are kept in the record's own order;
// Transfer gives the stored order (a stored format: names, order, types and padding are fixed).
class GUIStyle
{
public:
    static constexpr const char* kTransferTypeName = "GUIStyle";

    GUIStyle();

    static constexpr int kStateCount = 8;
    static constexpr int kOffsetCount = 4;
    // State 0-7 (normal, hover, active, focused, then the four on-states) and offset 0-3 (border,
    // margin, padding, overflow); null outside those ranges.
    GUIStyleState* GetState(int index);
    RectOffset* GetOffset(int index);
    Rectf GetPaddedRect(const Rectf& rect) const;

    std::string m_Name;
    GUIStyleState m_Normal;
    GUIStyleState m_Hover;
    GUIStyleState m_Active;
    GUIStyleState m_Focused;
    GUIStyleState m_OnNormal;
    GUIStyleState m_OnHover;
    GUIStyleState m_OnActive;
    GUIStyleState m_OnFocused;
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    PPtr<GUIStyleReferenceTypes::Font> m_Font;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    int32_t m_Alignment = 0;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset;
    // Not stored: set by the managed side while text is scrolled inside a control.
    Vector2f m_ClipOffset;
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    bool m_WordWrap = false;
    bool m_RichText = true;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(m_Normal, "m_Normal");
        transfer.Transfer(m_Hover, "m_Hover");
        transfer.Transfer(m_Active, "m_Active");
        transfer.Transfer(m_Focused, "m_Focused");
        transfer.Transfer(m_OnNormal, "m_OnNormal");
        transfer.Transfer(m_OnHover, "m_OnHover");
        transfer.Transfer(m_OnActive, "m_OnActive");
        transfer.Transfer(m_OnFocused, "m_OnFocused");
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_Margin, "m_Margin");
        transfer.Transfer(m_Padding, "m_Padding");
        transfer.Transfer(m_Overflow, "m_Overflow");
        transfer.Transfer(m_Font, "m_Font");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_WordWrap, "m_WordWrap");
        transfer.Transfer(m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(m_TextClipping, "m_TextClipping");
        transfer.Transfer(m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(m_ContentOffset, "m_ContentOffset", kGUIStyleValueNodeFlags);
        transfer.Transfer(m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(m_StretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};

// Drawing with a style on a display state (repaint only; the caller checks the event).
void DrawStyle(GUIStyle& style, GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content, bool isHover, bool isActive, bool on,
               bool hasKeyboardFocus);
void DrawStyleWithControlID(GUIStyle& style, GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content, int32_t controlID, bool on);
void DrawStyleWithTextSelection(GUIStyle& style, GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content, bool isHover,
                                bool isActive, bool on, bool hasKeyboardFocus, int32_t firstIndex, int32_t lastIndex, bool asComposition,
                                const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor);
void DrawStyleCursor(GUIStyle& style, GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content, int32_t index,
                     const ColorRGBAf& color);

// The state drawn for the flags: one whose background does not resolve never applies.
const GUIStyleState& GetStyleState(GUIStyle& style, const GUIDisplayState& state, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);

// Image and text laid out in a padded rect; rects not set stay empty.
struct GUIContentRects
{
    Rectf image;
    Rectf text;
    Vector2f total;
};
GUIContentRects CalcContentRects(const Rectf& padded, Vector2f imageSize, Vector2f textSize, int32_t imagePosition, int32_t alignment,
                                 const Vector2f& offset);

TextRenderingPrivate::Font* GetStyleFont(const GUIStyle& style);
// The text module's cached layout of the content's text; null without text module or font.
TextRendering::TextMeshGenerator* GetTextLayout(GUIStyle& style, const GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content,
                                                const ColorRGBAf& color);
Vector2f GetTextAnchorOrigin(const TextRendering::TextMeshGenerator& layout, const Rectf& rect);

// Measuring.
float GetStyleLineHeight(const GUIStyle& style);
Vector2f CalcStyleSize(GUIStyle& style, const GUIDisplayState& state, const GUIContentRecord& content);
Vector2f CalcStyleSizeWithConstraints(GUIStyle& style, const GUIDisplayState& state, const GUIContentRecord& content, const Vector2f& constraints);
float CalcStyleHeight(GUIStyle& style, const GUIDisplayState& state, const GUIContentRecord& content, float width);
void CalcStyleMinMaxWidth(GUIStyle& style, const GUIDisplayState& state, const GUIContentRecord& content, float& minWidth, float& maxWidth);
Vector2f GetStyleCursorPixelPosition(GUIStyle& style, const GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content,
                                     int32_t index);
int32_t GetStyleCursorStringIndex(GUIStyle& style, const GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content,
                                  const Vector2f& point);
int32_t GetStyleCharactersFittingWidth(const GUIStyle& style, const uint16_t* text, int32_t length, float width);

// The module's text material ("Internal-GUITextureClipText.shader"), made on first use.
class Material;
Material* GetGUITextMaterial();
void ReleaseGUIStyleResources();
