#pragma once

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/IMGUI/RectOffset.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Vector2.h"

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
