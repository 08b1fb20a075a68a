#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/ColorRGBA32.h"

// Tags in angle brackets inside UTF-16 text ("<b>", "<color=#ff000080>", "<quad size=8 x=0.5>")
// and the format stack the glyph request and the layout apply them to. The tag characters stay in
// the text; their consumers skip them.

enum FormatFlags : int32_t
{
    kFormatBold = 1 << 0,
    kFormatItalic = 1 << 1,
    kFormatColor = 1 << 2,
    kFormatSize = 1 << 3,
    kFormatMaterial = 1 << 4,
    kFormatImage = 1 << 5,
    kFormatPop = 1 << 15,
};

struct FormatChange
{
    int32_t position = 0;   // the tag's '<'
    int32_t tagLength = 0;  // 0 for the automatic closing of a quad
    int32_t reserved = 0;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int32_t size = 0;
    int32_t material = 0;
    float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
    int32_t flags = 0;
};

struct FormatState
{
    int32_t style;
    ColorRGBA32 color;
    int32_t size;
    int32_t material;
};

// Empty when the markup is invalid (unbalanced or crossed tags, a closing tag without an opening
// one, a bare quad attribute name as a tag): the text is then shown as it stands.
std::vector<FormatChange> ParseFormatChanges(const uint16_t* text, int32_t length);

class FormatStack
{
public:
    FormatStack(ColorRGBA32 color, int32_t size, int32_t style);
    void Apply(const FormatChange& change);
    const FormatState& Top() const { return m_States.back(); }
    size_t Depth() const { return m_States.size(); }

private:
    std::vector<FormatState> m_States;
};
