/*
 * Draws and measures GUI boxes that hold a background, an image and text, using a style's settings
 * and a display's state. Drawing picks one of eight style states, paints its background, then
 * places image and text with the same rect calculation that decides whether clipping is needed.
 * Drawing, measuring and cursor lookup all take their font from one fallback chain, and nearly all
 * their text from one layout helper, so padding, wrapping and font rules stay in step. Text shares
 * a single material between calls, remembered with its last font texture by instance ID. Draw
 * calls leave the clip rect set on the device, so each drawing step sets the one it needs first.
 */
#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/GUIEventData.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

// A new style: unnamed, black text, no backgrounds or font, zero offsets, rich text on, stretching
// in width only.
GUIStyle::GUIStyle() = default;

namespace
{
constexpr int32_t kTextShaderClassID = 48;
// Held as an instance ID and not a pointer, so a destroyed material fails the lookup in
// GetGUITextMaterial and is made again. 0 means none has been made.
int32_t s_TextMaterialID;
// The font texture last written to the text material. It is only meaningful for the current
// material, so it goes back to 0 whenever that material is replaced or released.
int32_t s_TextTextureID;

using TextRendering::TextMeshGenerator;
using TextRenderingPrivate::Font;

// The order is the index GetState takes: 0 to 3 are the off states and 4 to 7 their on
// counterparts, so index + 4 turns an off state into its on state.
GUIStyleState GUIStyle::* const kStates[GUIStyle::kStateCount] = {&GUIStyle::m_Normal,   &GUIStyle::m_Hover,   &GUIStyle::m_Active,
                                                                   &GUIStyle::m_Focused,  &GUIStyle::m_OnNormal, &GUIStyle::m_OnHover,
                                                                   &GUIStyle::m_OnActive, &GUIStyle::m_OnFocused};
// The order is the index GetOffset takes; reordering it would hand callers the wrong offsets
// without any error.
RectOffset GUIStyle::* const kOffsets[GUIStyle::kOffsetCount] = {&GUIStyle::m_Border, &GUIStyle::m_Margin, &GUIStyle::m_Padding,
                                                                  &GUIStyle::m_Overflow};

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. Shapes therefore snap the same way on both sides of zero.
float Round(float v)
{
    return std::floor(v + 0.5f);
}

// Null both for an ID that resolves to nothing and for an object that is not a texture, so callers
// need one null check only.
Texture* ResolveTexture(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom<Texture>() ? static_cast<Texture*>(object) : nullptr;
}

Font* ResolveFont(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom<Font>() ? static_cast<Font*>(object) : nullptr;
}

// A state takes part in the selection only if its background resolves to a texture. A hover state
// that changes nothing but the text colour is therefore not picked by GetStyleState.
bool Qualifies(const GUIStyleState& state)
{
    return ResolveTexture(state.background.GetInstanceID()) != nullptr;
}

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// Rects that do not overlap give a size of zero, never a negative one, so callers can test width
// and height against 0.
Rectf Intersect(const Rectf& a, const Rectf& b)
{
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.GetXMax(), b.GetXMax()), y1 = std::min(a.GetYMax(), b.GetYMax());
    return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

Rectf Moved(const Rectf& r, const Vector2f& by)
{
    return Rectf(r.x + by.x, r.y + by.y, r.width, r.height);
}

// The shift from laid-out text positions to those reported to callers. Code that converts back
// must subtract the same sum.
Vector2f ClipShift(const GUIStyle& style)
{
    return Vector2f(style.m_ContentOffset.x + style.m_ClipOffset.x, style.m_ContentOffset.y + style.m_ClipOffset.y);
}

// No texture gives a zero size, which the layout code reads as "no image" and which guards its
// divisions by the image size.
Vector2f ImageSize(const Texture* texture)
{
    return texture != nullptr ? Vector2f(static_cast<float>(texture->GetDataWidth()), static_cast<float>(texture->GetDataHeight())) : Vector2f(0, 0);
}

float AlignmentFactor(int32_t alignment, bool vertical)
{
    if (alignment < 0 || alignment > 8)
        return 0.0f;
    return static_cast<float>(vertical ? alignment / 3 : alignment % 3) / 2.0f;
}

bool HasText(const GUIContentRecord& content)
{
    return content.text.text != nullptr && content.text.length > 0;
}

// The same product DrawStyleContent uses for text in the normal state, including the halved alpha
// when disabled, so measuring asks for its layout with the colour that state is drawn in.
ColorRGBAf MeasuringColor(const GUIStyle& style, const GUIDisplayState& state)
{
    ColorRGBAf c = Multiply(Multiply(state.color, state.contentColor), style.m_Normal.textColor);
    if (state.enabled == 0)
        c.a *= 0.5f;
    return c;
}

Vector2f LayoutExtent(const TextMeshGenerator* layout)
{
    return layout != nullptr ? Vector2f(layout->rect.width, layout->rect.height) : Vector2f(0, 0);
}

// The clip rect is set before the texture is looked up, so it is in force even for a state without
// a background.
void DrawStyleBackground(const GUIStyle& style, const GUIDisplayState& state, const Rectf& rect, const GUIStyleState& drawn)
{
    GUIClipStack::SetClipTextureRect(state.clipStack.GetVisibleRect());
    Texture* texture = ResolveTexture(drawn.background.GetInstanceID());
    if (texture == nullptr)
        return;
    ColorRGBAf color = Multiply(state.color, state.backgroundColor);
    if (state.enabled == 0)
        color.a *= 0.5f;
    // Overflow grows the painted area outwards without moving the content. A rect at x 10 and 100
    // wide with overflow 2 left and 3 right is painted from x 8, 105 wide.
    const RectOffset& o = style.m_Overflow;
    const Rectf area(rect.x - o.left, rect.y - o.top, rect.width + o.left + o.right, rect.height + o.top + o.bottom);
    const RectOffset& b = style.m_Border;
    DrawGUITexture(area, texture, b.left, b.right, b.top, b.bottom, ColorRGBAfToColorRGBA32(color), GetGUIClipMaterial());
}

// Draws an existing layout as a mesh. The glyph colour was given when the layout was requested, so
// this function takes none.
void DrawStyleText(const GUIStyle& style, const Rectf& textRect, TextMeshGenerator& layout)
{
    Material* material = GetGUITextMaterial();
    Mesh* mesh = layout.GetMesh();
    if (material == nullptr || mesh == nullptr || !IsGfxDevice())
        return;
    // "_Color" stays white (set when the material is made); the font texture is written only when
    // it changes, so that consecutive texts keep the material's state.
    if (Font* font = GetStyleFont(style))
    {
        Texture* texture = font->GetTextureForDisplay();
        const int32_t textureID = texture != nullptr ? texture->GetInstanceID() : 0;
        if (textureID != s_TextTextureID)
        {
            material->SetTexture(FastPropertyName::FromString("_MainTex"), texture);
            s_TextTextureID = textureID;
        }
    }
    // The world matrix is the repaint's identity and is left alone; only the view moves the text.
    GfxDevice& device = GetGfxDevice();
    // Saved because the translation below replaces the view instead of being combined with it.
    // Without the restore at the end, whatever is drawn next would be shifted by the text origin.
    const Matrix4x4f view = device.GetViewMatrix();
    const Vector2f origin = GetTextAnchorOrigin(layout, textRect);
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(origin.x, origin.y, 0.0f));
    device.SetViewMatrix(translation);
    GlobalShaderState& shaderState = GetGlobalShaderState();
    // A pass that yields no bindings is skipped, and the others still draw every submesh.
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const VertexChannelBindings* bindings = material->SetPass(pass, shaderState))
            for (int sub = 0; sub < mesh->GetSubMeshCount(); ++sub)
                DrawMeshRaw(*bindings, *mesh, sub, nullptr);
    device.SetViewMatrix(view);
}

void DrawStyleContent(GUIStyle& style, const GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content, const GUIStyleState& drawn)
{
    // The image is coloured by the GUI colours alone, while text is also multiplied by the chosen
    // state's text colour. Disabled content gets half the alpha in both.
    ColorRGBAf tint = Multiply(state.color, state.contentColor);
    ColorRGBAf textColor = Multiply(drawn.textColor, tint);
    if (state.enabled == 0)
    {
        tint.a *= 0.5f;
        textColor.a *= 0.5f;
    }
    const Rectf padded = style.GetPaddedRect(rect);
    TextMeshGenerator* layout = nullptr;
    // Image position 2 shows the image only and 3 the text only. The part left out stays null, so
    // it has zero size in the rect calculation and is not drawn.
    if (style.m_ImagePosition != 2 && HasText(content))
        layout = GetTextLayout(style, state, rect, content, textColor);
    Texture* image = style.m_ImagePosition != 3 ? ResolveTexture(content.image) : nullptr;
    const GUIContentRects rects =
        CalcContentRects(padded, ImageSize(image), LayoutExtent(layout), style.m_ImagePosition, style.m_Alignment, style.m_ContentOffset);

    const Rectf& visible = state.clipStack.GetVisibleRect();
    bool narrowed = false;
    // The clip is narrowed only when the content really exceeds the padded rect. Content that fits
    // keeps the display's visible rect.
    if (style.m_TextClipping == 1 && (rects.total.x > padded.width || rects.total.y > padded.height))
    {
        // An empty intersection means no part of the content can show, so this returns before the
        // clip is touched.
        const Rectf clip = Intersect(Moved(padded, ClipShift(style)), visible);
        if (clip.width <= 0.0f || clip.height <= 0.0f)
            return;
        GUIClipStack::SetClipTextureRect(clip);
        narrowed = true;
    }
    else
        GUIClipStack::SetClipTextureRect(visible);
    if (layout != nullptr && rects.text.width > 0.0f)
        DrawStyleText(style, rects.text, *layout);
    // Drawn after the text, so the image lies on top where the two overlap.
    if (image != nullptr && rects.image.width > 0.0f)
        DrawGUITexture(rects.image, image, ColorRGBAfToColorRGBA32(tint), GetGUIClipMaterial());
    // Puts the wider clip back, so the narrowed one does not cut off later drawing.
    if (narrowed)
        GUIClipStack::SetClipTextureRect(visible);
}

// The rect text-editing quads stay inside, and whether the style clips to it.
Rectf EditingRect(const GUIStyle& style, const GUIDisplayState& state, const Rectf& rect)
{
    const Rectf padded = style.GetPaddedRect(rect);
    if (style.m_TextClipping != 1)
        return padded;
    return Moved(Intersect(padded, state.clipStack.GetVisibleRect()), ClipShift(style));
}

// A white texture multiplied by the colour gives a solid quad. Cursor, selection and underline are
// all built from it.
void DrawQuad(float x, float y, float width, float height, const ColorRGBAf& color)
{
    Texture2D* white = GetBuiltinWhiteTexture();
    if (white == nullptr)
        return;
    DrawGUITexture(Rectf(x, y, width, height), white, ColorRGBAfToColorRGBA32(color), GetGUIClipMaterial());
}

// GetStyleCursorPixelPosition adds content offset plus clip offset. Taking the clip offset off
// again leaves the content offset alone, which is where CalcContentRects puts the drawn text, so
// the quads line up with the glyphs.
Vector2f EditingPosition(GUIStyle& style, const GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content, int32_t index)
{
    const Vector2f p = GetStyleCursorPixelPosition(style, state, rect, content, index);
    return Vector2f(p.x - style.m_ClipOffset.x, p.y - style.m_ClipOffset.y);
}

void DrawCursorQuad(GUIStyle& style, const GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content, int32_t index,
                    const ColorRGBAf& color, const Rectf& c)
{
    Vector2f p = EditingPosition(style, state, rect, content, index);
    // Behind the last character at the right edge, the one-pixel cursor would fall just outside
    // the rect. With c from 10 to 110 and p.x at 110, it moves to 109 and covers 109 to 110.
    if (index == content.text.length && p.x >= c.x + c.width)
        p.x -= 1.0f;
    DrawQuad(p.x, p.y, 1.0f, GetStyleLineHeight(style), color);
}

// The two indices may come in either order, since min and max sort them before the positions are
// looked up.
void DrawSelection(GUIStyle& style, const GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content, int32_t first, int32_t last,
                   const ColorRGBAf& color, const Rectf& c)
{
    const float lh = GetStyleLineHeight(style);
    const Vector2f a = EditingPosition(style, state, rect, content, std::min(first, last));
    const Vector2f b = EditingPosition(style, state, rect, content, std::max(first, last));
    // Both ends on one line need a single quad. Its extra pixel makes it reach over the end
    // position.
    if (a.y == b.y)
    {
        DrawQuad(a.x, a.y, b.x - a.x + 1.0f, lh, color);
        return;
    }
    // Over several lines the selection is made of three quads: the first line from its start to
    // the right edge, a full-width band, and the last line up to its end.
    DrawQuad(a.x, a.y, c.x + c.width - a.x, lh, color);
    // The band covers the whole lines in between. With line height 16, a.y 10 and b.y 58 it starts
    // at 26 and is 58 - 10 - 16 = 32 high, which is two lines. For neighbouring lines its height
    // is 0.
    DrawQuad(c.x, a.y + lh, c.width, b.y - a.y - lh, color);
    // A selection that ends at the very start of a line has nothing to mark there, so a one-pixel
    // sliver is avoided.
    if (b.x != c.x)
        DrawQuad(c.x, b.y, b.x - c.x + 1.0f, lh, color);
}

void DrawCompositionUnderline(GUIStyle& style, const GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content, int32_t first,
                              int32_t last, const ColorRGBAf& color, const Rectf& c)
{
    const float lh = GetStyleLineHeight(style);
    // The thickness is 3% of the line height but at least one pixel, and the bottom edge sits at
    // 95% of the line. A height of 20 gives t = 1 and u = 19 - 1 = 18; a height of 40 gives t =
    // 1.2 and u = 36.8.
    const float t = std::max(0.03f * lh, 1.0f), u = 0.95f * lh - t;
    const Vector2f a = EditingPosition(style, state, rect, content, std::min(first, last));
    const Vector2f b = EditingPosition(style, state, rect, content, std::max(first, last));
    float y = a.y, start = a.x;
    // Bounded: a line height below one pixel still advances one pixel per line.
    const float step = std::max(std::ceil(lh), 1.0f);
    for (int guard = 0; guard < 100000; ++guard)
    {
        // The rounded-up step can pass the last line instead of hitting it, so a y beyond b.y also
        // counts as the last line. The small tolerance absorbs float error in the additions.
        if (std::fabs(y - b.y) < 0.01f || y > b.y)
        {
            DrawQuad(start, y + u, b.x + 1.0f - start, t, color);
            return;
        }
        // Lines before the last are underlined to one pixel past the right edge; each following
        // line then starts at the left edge.
        DrawQuad(start, y + u, c.x + c.width + 1.0f - start, t, color);
        start = c.x;
        y += step;
    }
}
}  // namespace

// Returns a pointer into the style itself, so writes through it change the style and it must not
// outlive it. Any index out of range gives null.
GUIStyleState* GUIStyle::GetState(int index)
{
    return index >= 0 && index < kStateCount ? &(this->*kStates[index]) : nullptr;
}

RectOffset* GUIStyle::GetOffset(int index)
{
    return index >= 0 && index < kOffsetCount ? &(this->*kOffsets[index]) : nullptr;
}

// Moves the corner by left and top and takes both sides off the size: a width of 100 with padding
// 4 and 6 starts 4 further right and is 90 wide.
Rectf GUIStyle::GetPaddedRect(const Rectf& r) const
{
    const RectOffset& p = m_Padding;
    return Rectf(r.x + p.left, r.y + p.top, r.width - p.left - p.right, r.height - p.top - p.bottom);
}

// The tests run from weak to strong and each may overwrite the last: hover, then focus, then
// pressed. Changing their order changes which state wins. The result refers into the style, not to
// a copy.
const GUIStyleState& GetStyleState(GUIStyle& style, const GUIDisplayState& state, bool hovered, bool active, bool on, bool focused)
{
    const bool disabled = state.enabled == 0;
    GUIStyleState* c = nullptr;
    GUIStyleState& hover = on ? style.m_OnHover : style.m_Hover;
    GUIStyleState& focus = on ? style.m_OnFocused : style.m_Focused;
    GUIStyleState& pressed = on ? style.m_OnActive : style.m_Active;
    if (hovered && Qualifies(hover))
        c = &hover;
    // A focused control without a focus background shows the hover background if there is one,
    // even when the mouse is elsewhere.
    if (focused)
    {
        if (Qualifies(focus))
            c = &focus;
        else if (Qualifies(hover))
            c = &hover;
    }
    // Pressed needs the hover flag as well, so a control held down while the mouse is off it does
    // not look pressed.
    if (hovered && active && Qualifies(pressed))
        c = &pressed;
    // In the off state, disabled or no usable candidate means the normal state. It is returned
    // even without a background, because its text colour is still needed.
    if (!on)
    {
        if (disabled || c == nullptr || !Qualifies(*c))
            return style.m_Normal;
        return *c;
    }
    // In the on state, the fallback goes to the on-normal state first, and to plain normal only
    // when that one has no background.
    if (c == nullptr || disabled)
        c = &style.m_OnNormal;
    return Qualifies(*c) ? *c : style.m_Normal;
}

// Works in two steps: the first switch shrinks the image and finds the combined size, the second
// places both parts after alignment. Images are shrunk but never enlarged, and text is never
// scaled.
GUIContentRects CalcContentRects(const Rectf& r, Vector2f image, Vector2f text, int32_t imagePosition, int32_t alignment, const Vector2f& offset)
{
    GUIContentRects out;
    auto scaleImage = [&](float s) { image = Vector2f(Round(s * image.x), Round(s * image.y)); };
    float tw = 0.0f, th = 0.0f;
    switch (imagePosition)
    {
    // Side by side, the text keeps its width and the image gets what is left. In a 100 x 20 rect
    // with text 60 x 16 and image 80 x 40, the scale is min(40 / 80, 20 / 40) = 0.5, so the image
    // becomes 40 x 20 and the total 100 x 20.
    case 0:
        if (image.x > 0.0f)
            scaleImage(std::clamp(std::min((r.width - text.x) / image.x, r.height / image.y), 0.0f, 1.0f));
        tw = image.x + text.x;
        th = std::max(image.y, text.y);
        break;
    // Image above text: here the text keeps its height and the image shrinks into the remainder.
    case 1:
        if (image.x > 0.0f)
            scaleImage(std::clamp(std::min(r.width / image.x, (r.height - text.y) / image.y), 0.0f, 1.0f));
        tw = std::max(image.x, text.x);
        th = image.y + text.y;
        break;
    case 2:
        if (image.x > 0.0f)
            scaleImage(std::min({r.width / image.x, r.height / image.y, 1.0f}));
        tw = image.x;
        th = image.y;
        break;
    case 3:
        tw = text.x;
        th = text.y;
        break;
    default:
        break;
    }
    // DrawStyleContent compares this size with the padded rect to decide whether to clip.
    out.total = Vector2f(tw, th);
    // The free space is shared out by the alignment factor: x 10, width 100 and content 40 wide,
    // centred, gives 10 + 0.5 * 60 = 40. Content that is too wide makes the free space negative,
    // so centred content sticks out on both sides.
    const float ox = Round(offset.x + r.x + AlignmentFactor(alignment, false) * (r.width - tw));
    const float oy = Round(offset.y + r.y + AlignmentFactor(alignment, true) * (r.height - th));
    switch (imagePosition)
    {
    case 0:
        if (image.x > 0.0f)
            out.image = Rectf(ox, oy + (th - image.y) / 2.0f, image.x, image.y);
        // Text after an image starts one pixel further right as a gap; without an image it starts
        // at the aligned corner. Both parts are centred on the combined height.
        if (text.x > 0.0f)
            out.text = Rectf(image.x > 0.0f ? ox + image.x + 1.0f : ox, oy + (th - text.y) / 2.0f, text.x, text.y);
        break;
    case 1:
        out.image = Rectf(Round(ox + (tw - image.x) / 2.0f), oy, image.x, image.y);
        out.text = Rectf(Round(ox + (tw - text.x) / 2.0f), oy + image.y, text.x, text.y);
        break;
    case 2:
        out.image = Rectf(Round(ox + (tw - image.x) / 2.0f), oy, image.x, image.y);
        break;
    case 3:
        if (text.x > 0.0f)
            out.text = Rectf(ox, oy, text.x, text.y);
        break;
    default:
        break;
    }
    return out;
}

// Tries the style's own font, then the default style font, then the built-in one. An ID that no
// longer resolves to a font simply moves on to the next. The result can still be null, so callers
// check it.
Font* GetStyleFont(const GUIStyle& style)
{
    if (Font* font = ResolveFont(style.m_Font.GetInstanceID()))
        return font;
    if (Font* font = ResolveFont(GetStyleDefaultFontID()))
        return font;
    return GetBuiltinDefaultFont();
}

// Returns null when text rendering or a font is unavailable, or when a word-wrapping style shows
// images only. The rect matters only for word wrap, so styles without it may pass any rect.
TextMeshGenerator* GetTextLayout(GUIStyle& style, const GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content,
                                 const ColorRGBAf& color)
{
    ITextRendering* text = GetITextRendering();
    if (text == nullptr)
        return nullptr;
    float wrapWidth = 0.0f;
    if (style.m_WordWrap)
    {
        if (style.m_ImagePosition == 2)
            return nullptr;
        const Rectf padded = style.GetPaddedRect(rect);
        wrapWidth = padded.width;
        // Room for the image beside the text is reserved before wrapping. The text width is not
        // known yet, so the scale comes from the padded rect alone: 200 x 20 with a 40 x 40 image
        // gives 0.5, which leaves 200 - 20 = 180 to wrap in.
        if (style.m_ImagePosition == 0)
            if (Texture* image = ResolveTexture(content.image))
            {
                const Vector2f size = ImageSize(image);
                const float s = std::clamp(std::min(padded.width / size.x, padded.height / size.y), 0.0f, 1.0f);
                wrapWidth -= Round(s * size.x);
            }
    }
    Font* font = GetStyleFont(style);
    if (font == nullptr)
        return nullptr;
    const int32_t alignment = style.m_Alignment;
    // The column of the 3 x 3 alignment aligns the lines among themselves. An alignment out of
    // range falls back to 0, as in AlignmentFactor.
    const int32_t paragraph = alignment >= 0 && alignment <= 8 ? alignment % 3 : 0;
    return text->GetTextMeshGenerator(content.text.text, content.text.length, font, alignment, paragraph, style.m_RichText, true,
                                      ColorRGBAfToColorRGBA32(color), wrapWidth, 16.0f, 1.0f, state.pixelsPerPoint, style.m_FontSize,
                                      style.m_FontStyle);
}

Vector2f GetTextAnchorOrigin(const TextMeshGenerator& layout, const Rectf& rect)
{
    return layout.GetTextOffset(rect);
}

void DrawStyle(GUIStyle& style, GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content, bool isHover, bool isActive, bool on,
               bool hasKeyboardFocus)
{
    Rectf r = rect;
    if (style.m_FixedWidth != 0.0f)
        r.width = style.m_FixedWidth;
    if (style.m_FixedHeight != 0.0f)
        r.height = style.m_FixedHeight;
    // Rounds the edges rather than the size, so rects that share an edge also share it after
    // snapping. x 10.4 with width 20.3 ends at 30.7, giving 10 to 31 and a width of 21.
    const float x0 = Round(r.x), y0 = Round(r.y);
    const float y1 = Round(r.y + r.height);
    const Rectf snapped(x0, y0, Round(r.x + r.width) - x0, y1 - y0);
    // Only the vertical range is tested, which drops rows scrolled out of view before any layout
    // work. Rects off to the side still go on and are cut by the clip rect.
    const Rectf& visible = state.clipStack.GetVisibleRect();
    if (y1 < visible.y || y0 > visible.y + visible.height)
        return;
    const GUIStyleState& drawn = GetStyleState(style, state, isHover && state.shared->hoverAllowed, isActive, on, hasKeyboardFocus);
    DrawStyleBackground(style, state, snapped, drawn);
    DrawStyleContent(style, state, snapped, content, drawn);
}

// Derives the four drawing flags from the control ID, the mouse position and the display state,
// then leaves the drawing to DrawStyle.
void DrawStyleWithControlID(GUIStyle& style, GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content, int32_t controlID, bool on)
{
    const int32_t hot = state.shared->hotControl;
    const GUIEventData* event = state.currentEvent;
    // Without a current event the mouse is put far outside, so the hit test below fails and
    // nothing looks hovered or pressed.
    const float px = event != nullptr ? event->mousePositionX : -1e30f, py = event != nullptr ? event->mousePositionY : -1e30f;
    // Left and top edges count as inside, right and bottom do not, so a mouse on the border
    // between two touching rects hits just one of them.
    const bool inside = rect.x <= px && px < rect.x + rect.width && rect.y <= py && py < rect.y + rect.height;
    bool hover = false;
    if (inside && state.clipStack.GetRecordCount() > 0 && state.clipStack.IsMouseInClip())
    {
        // Asks for a repaint whenever the mouse is over the control, even if another control is
        // hot and no hover is shown.
        state.repaintRequested = 1;
        // While a control is hot, only that one may show hover; with none hot (0), any control
        // under the mouse may.
        hover = controlID == hot || hot == 0;
    }
    const bool enabled = state.enabled != 0;
    const bool focus = controlID == state.keyboardControl && enabled && state.focusShown != 0;
    DrawStyle(style, state, rect, content, hover, controlID == hot && inside && enabled, on, focus);
}

// The order matters: background first, then cursor, selection or underline, and the content last,
// so the glyphs lie over the selection colour. The editing quads appear only with keyboard focus
// on an enabled GUI.
void DrawStyleWithTextSelection(GUIStyle& style, GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content, bool isHover,
                                bool isActive, bool on, bool hasKeyboardFocus, int32_t firstIndex, int32_t lastIndex, bool asComposition,
                                const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor)
{
    Rectf r = rect;
    if (style.m_FixedWidth != 0.0f)
        r.width = style.m_FixedWidth;
    if (style.m_FixedHeight != 0.0f)
        r.height = style.m_FixedHeight;
    r = Rectf(Round(r.x), Round(r.y), Round(r.width), Round(r.height));
    const GUIStyleState& drawn = GetStyleState(style, state, isHover, isActive, on, hasKeyboardFocus);
    DrawStyleBackground(style, state, r, drawn);
    if (hasKeyboardFocus && state.enabled != 0)
    {
        const Rectf c = EditingRect(style, state, r);
        GUIClipStack::SetClipTextureRect(style.m_TextClipping == 1 ? c : state.clipStack.GetVisibleRect());
        const ColorRGBAf& gui = state.color;
        // During composition the range is underlined in the text's own colour and the cursor
        // stands at its last index. Otherwise equal indices mean a plain cursor and differing ones
        // a selection.
        if (asComposition)
        {
            const ColorRGBAf underline = Multiply(Multiply(drawn.textColor, gui), state.contentColor);
            DrawCompositionUnderline(style, state, r, content, firstIndex, lastIndex, underline, c);
            DrawCursorQuad(style, state, r, content, lastIndex, Multiply(cursorColor, gui), c);
        }
        else if (firstIndex == lastIndex)
            DrawCursorQuad(style, state, r, content, lastIndex, Multiply(cursorColor, gui), c);
        else
            DrawSelection(style, state, r, content, firstIndex, lastIndex, Multiply(selectionColor, gui), c);
    }
    DrawStyleContent(style, state, r, content, drawn);
}

// Draws just the cursor and sets no clip rect, so the one left by the previous draw call applies.
void DrawStyleCursor(GUIStyle& style, GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content, int32_t index, const ColorRGBAf& color)
{
    if (state.enabled == 0)
        return;
    const Vector2f p = EditingPosition(style, state, rect, content, index);
    DrawQuad(p.x, p.y, 1.0f, GetStyleLineHeight(style), Multiply(color, state.color));
}

// ---- measuring -----------------------------------------------------------------------------------
float GetStyleLineHeight(const GUIStyle& style)
{
    // Without a font the line height is 0, which makes cursor and selection quads zero pixels
    // high.
    const Font* font = GetStyleFont(style);
    return font != nullptr ? font->GetLineHeight(style.m_FontSize) : 0.0f;
}

// A constraint of 0 means unlimited, so this gives the natural size.
Vector2f CalcStyleSize(GUIStyle& style, const GUIDisplayState& state, const GUIContentRecord& content)
{
    return CalcStyleSizeWithConstraints(style, state, content, Vector2f(0.0f, 0.0f));
}

// Measures text and image, shrinks the image to the constraints, then adds padding. The
// constraints apply to the content before padding, and a fixed width or height replaces the result
// on its axis, padding included.
Vector2f CalcStyleSizeWithConstraints(GUIStyle& style, const GUIDisplayState& state, const GUIContentRecord& content, const Vector2f& constraints)
{
    // With both sides fixed the content cannot matter, so the text layout is skipped.
    if (style.m_FixedWidth != 0.0f && style.m_FixedHeight != 0.0f)
        return Vector2f(style.m_FixedWidth, style.m_FixedHeight);
    const float cw = constraints.x, ch = constraints.y;
    Vector2f t(0.0f, 0.0f);
    if (HasText(content) && style.m_ImagePosition != 2)
        t = LayoutExtent(GetTextLayout(style, state, Rectf(0, 0, 0, 0), content, MeasuringColor(style, state)));
    Texture* texture = style.m_ImagePosition != 3 ? ResolveTexture(content.image) : nullptr;
    Vector2f i = ImageSize(texture);
    Vector2f size(0.0f, 0.0f);
    switch (style.m_ImagePosition)
    {
    case 0:
        if (i.x > 0.0f)
        {
            // Fits the image into the width the text leaves and keeps its proportions: limit 100,
            // text 60 wide and image 80 x 40 give 40 x 20.
            const auto widthLimits = [&]() { i = Vector2f(cw - t.x, i.y * (cw - t.x) / i.x); };
            if (ch > 0.0f && i.y > ch)
            {
                // When both limits are exceeded, the one that needs the stronger shrinking wins.
                // With limits 100 x 30, text 20 wide and image 200 x 60, both ratios are 0.5, so
                // the width rule applies and gives 80 x 24.
                if (cw > 0.0f && t.x + i.x > cw && cw / i.x <= ch / i.y)
                    widthLimits();
                else
                    i = Vector2f(i.x * ch / i.y, ch);
            }
            else if (cw > 0.0f && t.x + i.x > cw)
                widthLimits();
        }
        size = Vector2f(t.x + i.x, std::max(i.y, t.y));
        break;
    case 1:
        if (i.y > 0.0f)
        {
            const auto widthLimits = [&]() { i = Vector2f(cw, i.y * cw / i.x); };
            // The text's height counts against the limit here, because the image sits above it and
            // only ch - t.y is left.
            if (ch > 0.0f && t.y + i.y > ch)
            {
                if (cw > 0.0f && i.x > cw && cw / i.x <= ch / i.y)
                    widthLimits();
                else
                    i = Vector2f(i.x * (ch - t.y) / i.y, ch - t.y);
            }
            else if (cw > 0.0f && i.x > cw)
                widthLimits();
        }
        size = Vector2f(std::max(i.x, t.x), t.y + i.y);
        break;
    case 2:
        size = i;
        break;
    case 3:
        size = t;
        break;
    default:
        break;
    }
    // Empty content still gets one line of height, so an empty text box does not collapse to its
    // padding.
    if (style.m_ImagePosition != 2 && texture == nullptr && !HasText(content))
        size.y = GetStyleLineHeight(style);
    const RectOffset& p = style.m_Padding;
    return Vector2f(style.m_FixedWidth != 0.0f ? style.m_FixedWidth : size.x + p.left + p.right,
                    style.m_FixedHeight != 0.0f ? style.m_FixedHeight : size.y + p.top + p.bottom);
}

// Height for a given outer width, padding included. The image counts with its full height, and
// fixed height overrides everything.
float CalcStyleHeight(GUIStyle& style, const GUIDisplayState& state, const GUIContentRecord& content, float width)
{
    if (style.m_FixedHeight != 0.0f)
        return style.m_FixedHeight;
    const float ih = ImageSize(ResolveTexture(content.image)).y;
    float th = 0.0f;
    // The rect's height is read only when a wrapping style scales an image beside the text;
    // otherwise the width alone decides the line breaks.
    if (HasText(content))
        th = LayoutExtent(GetTextLayout(style, state, Rectf(0, 0, width, 1000.0f), content, MeasuringColor(style, state))).y;
    float h = 0.0f;
    switch (style.m_ImagePosition)
    {
    case 0: h = std::max(ih, th); break;
    case 1: h = ih + th; break;
    case 2: h = ih; break;
    case 3: h = th; break;
    default: break;
    }
    return h + style.m_Padding.top + style.m_Padding.bottom;
}

// Fixed width sets both results at once. Without text rendering both outputs keep the values the
// caller passed in.
void CalcStyleMinMaxWidth(GUIStyle& style, const GUIDisplayState& state, const GUIContentRecord& content, float& minWidth, float& maxWidth)
{
    if (style.m_FixedWidth != 0.0f)
    {
        minWidth = maxWidth = style.m_FixedWidth;
        return;
    }
    ITextRendering* text = GetITextRendering();
    if (text == nullptr)
        return;
    float maxW = 0.0f;
    if (Font* font = GetStyleFont(style); font != nullptr && HasText(content))
    {
        const int32_t alignment = style.m_Alignment;
        const int32_t paragraph = alignment >= 0 && alignment <= 8 ? alignment % 3 : 0;
        // Laid out with wrap width 0 even for wrapping styles, because the maximum is the width of
        // the text without wrapping. The colour does not matter for a width, so plain white is
        // used.
        maxW = LayoutExtent(text->GetTextMeshGenerator(content.text.text, content.text.length, font, alignment, paragraph, style.m_RichText, true,
                                                       ColorRGBA32(255, 255, 255, 255), 0.0f, 16.0f, 1.0f, state.pixelsPerPoint, style.m_FontSize,
                                                       style.m_FontStyle))
                   .x;
    }
    // Wrapping text may shrink to 32 but is not asked to be wider than its content: 200 gives a
    // minimum of 32, while 20 stays 20.
    float minW = style.m_WordWrap ? std::min(maxW, 32.0f) : maxW;
    if (Texture* image = ResolveTexture(content.image))
    {
        const float iw = static_cast<float>(image->GetDataWidth());
        // An image replaces the text width when shown alone, sets a lower bound when above the
        // text, and is added when beside it. Text-only styles ignore it.
        switch (style.m_ImagePosition)
        {
        case 2: minW = maxW = iw; break;
        case 1: minW = std::max(minW, iw); maxW = std::max(maxW, iw); break;
        case 0: minW += iw; maxW += iw; break;
        default: break;
        }
    }
    const float horizontal = static_cast<float>(style.m_Padding.left + style.m_Padding.right);
    minWidth = minW + horizontal;
    maxWidth = maxW + horizontal;
}

// The position includes the content and clip offsets. Without a layout it is (0, 0), whatever the
// rect.
Vector2f GetStyleCursorPixelPosition(GUIStyle& style, const GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content, int32_t index)
{
    ITextRendering* text = GetITextRendering();
    TextMeshGenerator* layout = text != nullptr ? GetTextLayout(style, state, rect, content, MeasuringColor(style, state)) : nullptr;
    if (layout == nullptr)
        return Vector2f(0.0f, 0.0f);
    const Vector2f p = text->GetCursorPosition(*layout, style.GetPaddedRect(rect), index);
    const Vector2f shift = ClipShift(style);
    return Vector2f(p.x + shift.x, p.y + shift.y);
}

int32_t GetStyleCursorStringIndex(GUIStyle& style, const GUIDisplayState& state, const Rectf& rect, const GUIContentRecord& content,
                                  const Vector2f& point)
{
    ITextRendering* text = GetITextRendering();
    TextMeshGenerator* layout = text != nullptr ? GetTextLayout(style, state, rect, content, MeasuringColor(style, state)) : nullptr;
    if (layout == nullptr)
        return 0;
    // The reverse of GetStyleCursorPixelPosition: the shift added there is taken off the point
    // before the layout is searched, so a returned position maps back to its own place in the
    // text.
    const Vector2f shift = ClipShift(style);
    return text->GetCursorIndex(*layout, style.GetPaddedRect(rect), Vector2f(point.x - shift.x, point.y - shift.y));
}

// The width is that of the whole box, so the horizontal padding is removed first. Without text
// rendering or a font the answer is 0.
int32_t GetStyleCharactersFittingWidth(const GUIStyle& style, const uint16_t* units, int32_t length, float width)
{
    ITextRendering* text = GetITextRendering();
    Font* font = text != nullptr ? GetStyleFont(style) : nullptr;
    if (font == nullptr)
        return 0;
    return text->GetCharacterIndexAtWidth(font, units, length, style.m_FontSize, style.m_FontStyle,
                                          width - static_cast<float>(style.m_Padding.left + style.m_Padding.right));
}

// Made on first use and found by ID afterwards. Null means the shader could not be loaded; nothing
// is stored then, so the next call tries again.
Material* GetGUITextMaterial()
{
    if (s_TextMaterialID != 0)
        if (Material* existing = dynamic_cast<Material*>(Object::IDToPointer(s_TextMaterialID)))
            return existing;
    GetGUIClipTexture();
    Shader* shader = dynamic_cast<Shader*>(GetBuiltinResources().GetResource(kTextShaderClassID, "Internal-GUITextureClipText.shader"));
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kHideFlagsHideAndDontSave);
    s_TextMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    // A new material carries no font texture yet. Forgetting the old ID makes the next
    // DrawStyleText write it, where a stale match would skip the write.
    s_TextTextureID = 0;
    if (material != nullptr)
        material->SetColor(FastPropertyName::FromString("_Color"), ColorRGBAf(1, 1, 1, 1));
    return material;
}

// Only forgets the IDs and destroys nothing. The next GetGUITextMaterial call builds a new
// material.
void ReleaseGUIStyleResources()
{
    s_TextMaterialID = 0;
    s_TextTextureID = 0;
}
