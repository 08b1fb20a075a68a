// Hand-written translated code of the image widgets: Image draws its displayed sprite stretched
// (optionally keeping the sprite's aspect), nine-sliced, tiled or filled (cut along an axis or
// radially), RawImage a texture through a rectangle of texture coordinates. Both build through the
// vertex helper.
#include "Managed/PalvoEngine.UI/Core/UICode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;
namespace ids = kovra::ids;

namespace
{
using Image = PalvoEngine_UI_Image;
using Helper = PalvoEngine_UI_VertexHelper;

// Values of m_Type, which pick the drawing function in OnPopulateMesh and the size rule in
// Preferred.
constexpr int32_t kSimple = 0, kSliced = 1, kTiled = 2, kFilled = 3;
// Values of m_FillMethod. The first two trim the rectangle along an axis; the radial ones cut one,
// two or four parts by an angle.
constexpr int32_t kHorizontal = 0, kVertical = 1, kRadial90 = 2, kRadial180 = 3, kRadial360 = 4;
// The graphic's mesh holds at most this many vertices.
constexpr int32_t kVertexLimit = 65000;

// Calls through the object's virtual slot so that overrides run. The result type is named by the
// caller and the argument types are deduced, so the arguments must have exactly the types the slot
// expects: a wrong one still compiles.
template <typename R = void, typename... A>
R Virtual(KovraObject* o, uint16_t slot, A... args)
{
    using F = R (*)(void*, A..., const KovraMethodInfo*);
    auto call = VirtualCall<F>(o, slot);
    return call.function(call.receiver, args..., call.method);
}

// For changes that affect only the mesh, such as the fill or the type. It goes through the slot,
// so a derived class can react.
void VerticesDirty(void* g)
{
    Virtual(static_cast<KovraObject*>(g), ids::kSlot_PalvoEngine_UI_Graphic_SetVerticesDirty);
}

// For a change of sprite or native size, which can affect more than the vertices.
void AllDirty(void* g)
{
    Virtual(static_cast<KovraObject*>(g), ids::kSlot_PalvoEngine_UI_Graphic_SetAllDirty);
}

// The override sprite wins while it is live. The result can still be null or dead when neither
// sprite is usable, so callers test it or rely on OnPopulateMesh having done so.
PalvoEngine_Sprite* Displayed(Image* image)
{
    return IsLive(NullCheck(image)->m_OverrideSprite) ? image->m_OverrideSprite : image->m_Sprite;
}

PalvoEngine_Rect AdjustedRect(void* g)
{
    return PalvoEngine_UI_Graphic_GetPixelAdjustedRect(static_cast<PalvoEngine_UI_Graphic*>(g), nullptr);
}

PalvoEngine_Color32 Color32Of(PalvoEngine_UI_Graphic* g)
{
    return PalvoEngine_Color32_op_Implicit_Color(g->m_Color, nullptr);
}

// The vertex helper's default normal and tangent, given here so that each vertex is one call.
void AddVertex(Helper* vh, float x, float y, PalvoEngine_Color32 c, float u, float v)
{
    PalvoEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2_Vector2_Vector3_Vector4(vh, PalvoEngine_Vector3{x, y, 0.0f}, c, PalvoEngine_Vector2{u, v},
                                                                                        PalvoEngine_Vector2{0.0f, 0.0f}, PalvoEngine_Vector3{0.0f, 0.0f, -1.0f},
                                                                                        PalvoEngine_Vector4{1.0f, 0.0f, 0.0f, -1.0f}, nullptr);
}

// Corners min to max, counter-clockwise from the minimum, then its two triangles.
void AddQuad(Helper* vh, float x0, float y0, float x1, float y1, PalvoEngine_Color32 c, float u0, float v0, float u1, float v1)
{
    // Triangles index the whole mesh, so the count is read before the four vertices are added.
    // With 8 vertices present the triangles are 8, 9, 10 and 10, 11, 8. The corners run lower
    // left, upper left, upper right, lower right, the order that Corners uses too.
    int32_t start = PalvoEngine_UI_VertexHelper_get_currentVertCount(vh, nullptr);
    AddVertex(vh, x0, y0, c, u0, v0);
    AddVertex(vh, x0, y1, c, u0, v1);
    AddVertex(vh, x1, y1, c, u1, v1);
    AddVertex(vh, x1, y0, c, u1, v0);
    PalvoEngine_UI_VertexHelper_AddTriangle(vh, start, start + 1, start + 2, nullptr);
    PalvoEngine_UI_VertexHelper_AddTriangle(vh, start + 2, start + 3, start, nullptr);
}

// Lets loops treat a border vector by axis: i is the low side of axis i and i + 2 its high side,
// so x and z belong to the width, y and w to the height. Any index beyond 2 reads w.
float At(const PalvoEngine_Vector4& v, int32_t i)
{
    return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w;
}

void Set(PalvoEngine_Vector4& v, int32_t i, float value)
{
    (i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w) = value;
}

// Borders that do not fit an axis shrink in proportion until they meet.
PalvoEngine_Vector4 AdjustBorders(PalvoEngine_Vector4 border, const PalvoEngine_Rect& rect)
{
    // Width 30 with borders 20 and 40 gives a scale of 0.5 and borders 10 and 20, which just meet.
    // Each axis is treated alone, so a narrow image keeps its top and bottom borders. The zero
    // test keeps the division defined when a negative size meets no borders.
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        float size = axis == 0 ? rect.m_Width : rect.m_Height;
        float combined = At(border, axis) + At(border, axis + 2);
        if (size < combined && combined != 0.0f)
        {
            float scale = size / combined;
            Set(border, axis, At(border, axis) * scale);
            Set(border, axis + 2, At(border, axis + 2) * scale);
        }
    }
    return border;
}

// Turns sprite pixels into rectangle units when the divisor is the image's pixels per unit.
PalvoEngine_Vector4 Scaled(PalvoEngine_Vector4 v, float divisor)
{
    return PalvoEngine_Vector4{v.x / divisor, v.y / divisor, v.z / divisor, v.w / divisor};
}

// x0, y0, x1, y1 of the sprite's drawn part: trimmed padding stays empty.
PalvoEngine_Vector4 DrawingDimensions(Image* image, bool preserve)
{
    // First expresses the padding as fractions of the sprite's size, then fits the rectangle to
    // the aspect if asked, and last applies the fractions to the fitted rectangle. OnPopulateMesh
    // comes here only with a live sprite, whose size the divisions need.
    PalvoEngine_Sprite* sprite = Displayed(image);
    PalvoEngine_Vector4 padding{};
    float sizeX = 0, sizeY = 0;
    if (IsLive(sprite))
    {
        padding = PalvoEngine_Sprites_DataUtility_GetPadding(sprite, nullptr);
        PalvoEngine_Rect sr = PalvoEngine_Sprite_get_rect(sprite, nullptr);
        sizeX = sr.m_Width;
        sizeY = sr.m_Height;
    }
    PalvoEngine_Rect r = AdjustedRect(image);
    float w = static_cast<float>(PalvoEngine_Mathf_RoundToInt(sizeX, nullptr));
    float h = static_cast<float>(PalvoEngine_Mathf_RoundToInt(sizeY, nullptr));
    // Fractions of the full sprite at which the drawn part starts and ends. A sprite 100 wide with
    // 10 trimmed on the left and 20 on the right gives 0.1 and 0.8.
    float fx0 = padding.x / w, fy0 = padding.y / h, fx1 = (w - padding.z) / w, fy1 = (h - padding.w) / h;
    if (preserve && sizeX * sizeX + sizeY * sizeY > 0.0f)
    {
        float spriteRatio = sizeX / sizeY;
        float rectRatio = r.m_Width / r.m_Height;
        PalvoEngine_Vector2 pivot = PalvoEngine_RectTransform_get_pivot(PalvoEngine_UI_Graphic_get_rectTransform(image, nullptr), nullptr);
        // The sprite is relatively wider than the rectangle, so the width stays and the height
        // shrinks. A 200 by 100 sprite in a 100 by 100 rectangle becomes 50 high. The 50 left over
        // are shared out by the pivot: at pivot 0.5 the lower edge rises by 25.
        if (spriteRatio > rectRatio)
        {
            float old = r.m_Height;
            r.m_Height = r.m_Width * (1.0f / spriteRatio);
            r.m_YMin += (old - r.m_Height) * pivot.y;
        }
        else
        {
            // The old width is kept because the shift needs the difference. A 100 by 200 sprite in
            // a 100 by 100 rectangle becomes 50 wide and moves right by 50 times the pivot.
            float old = r.m_Width;
            r.m_Width = r.m_Height * spriteRatio;
            r.m_XMin += (old - r.m_Width) * pivot.x;
        }
    }
    return PalvoEngine_Vector4{r.m_XMin + r.m_Width * fx0, r.m_YMin + r.m_Height * fy0, r.m_XMin + r.m_Width * fx1, r.m_YMin + r.m_Height * fy1};
}

void SimpleSprite(Image* image, Helper* vh, bool preserve)
{
    // One quad whose texture coordinates are the sprite's outer ones. Since the dimensions already
    // leave the trimmed padding out, positions and coordinates cover the same part of the sprite.
    PalvoEngine_Vector4 v = DrawingDimensions(image, preserve);
    PalvoEngine_Sprite* sprite = Displayed(image);
    PalvoEngine_Vector4 uv = IsLive(sprite) ? PalvoEngine_Sprites_DataUtility_GetOuterUV(sprite, nullptr) : PalvoEngine_Vector4{};
    PalvoEngine_UI_VertexHelper_Clear(vh, nullptr);
    AddQuad(vh, v.x, v.y, v.z, v.w, Color32Of(image), uv.x, uv.y, uv.z, uv.w);
}

// Nine cells, column by column and bottom to top; the centre only when it is filled.
void SlicedSprite(Image* image, Helper* vh)
{
    PalvoEngine_Sprite* sprite = Displayed(image);
    PalvoEngine_Vector4 spriteBorder = PalvoEngine_Sprite_get_border(sprite, nullptr);
    // A sum of squares is above zero as soon as one side has a border. Without any there is
    // nothing to slice, and the sprite is drawn as one quad without keeping its aspect.
    if (!(spriteBorder.x * spriteBorder.x + spriteBorder.y * spriteBorder.y + spriteBorder.z * spriteBorder.z + spriteBorder.w * spriteBorder.w > 0.0f))
    {
        SimpleSprite(image, vh, false);
        return;
    }
    PalvoEngine_Vector4 outer = PalvoEngine_Sprites_DataUtility_GetOuterUV(sprite, nullptr);
    PalvoEngine_Vector4 inner = PalvoEngine_Sprites_DataUtility_GetInnerUV(sprite, nullptr);
    float ppu = PalvoEngine_UI_Image_get_pixelsPerUnit(image, nullptr);
    PalvoEngine_Rect rect = AdjustedRect(image);
    // Only the positions shrink when the borders do not fit. The texture cuts stay at the sprite's
    // full borders, so a squeezed border shows its whole strip, compressed.
    PalvoEngine_Vector4 border = AdjustBorders(Scaled(spriteBorder, ppu), rect);
    PalvoEngine_Vector4 padding = Scaled(PalvoEngine_Sprites_DataUtility_GetPadding(sprite, nullptr), ppu);
    // Four cuts on each axis, measured from the rectangle's lower-left corner and paired index by
    // index with the texture cuts below. Width 100, borders of 10 and no padding give 0, 10, 90,
    // 100. Cell x runs from cut x to cut x + 1, hence four cuts for three cells.
    const float xs[4] = {padding.x, border.x, rect.m_Width - border.z, rect.m_Width - padding.z};
    const float ys[4] = {padding.y, border.y, rect.m_Height - border.w, rect.m_Height - padding.w};
    const float us[4] = {outer.x, inner.x, inner.z, outer.z};
    const float vs[4] = {outer.y, inner.y, inner.w, outer.w};
    PalvoEngine_Color32 c = Color32Of(image);
    PalvoEngine_UI_VertexHelper_Clear(vh, nullptr);
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t y = 0; y < 3; ++y)
        {
            if (!image->m_FillCenter && x == 1 && y == 1) continue;
            AddQuad(vh, rect.m_XMin + xs[x], rect.m_YMin + ys[y], rect.m_XMin + xs[x + 1], rect.m_YMin + ys[y + 1], c, us[x], vs[y], us[x + 1], vs[y + 1]);
        }
}

// Quads of a tiled image until the mesh would pass its vertex limit; then one warning and no more.
struct TileWriter
{
    // The helper must be cleared before the first quad: the limit is tested against all the
    // vertices it holds, not just those written here.
    Helper* vh;
    PalvoEngine_Color32 color;
    bool full = false;

    bool Add(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1)
    {
        if (full) return false;
        // Tested before writing, so a quad is added whole or not at all. With 64996 vertices one
        // more quad fits exactly; with 65000 the next is refused.
        if (PalvoEngine_UI_VertexHelper_get_currentVertCount(vh, nullptr) + 4 > kVertexLimit)
        {
            // Once set it stays set, so the warning comes once for each mesh build. The tiling
            // loops test it as well and stop instead of running through the remaining tiles.
            full = true;
            PalvoEngine_Debug_LogWarning_Object(As<System_Object>(Text(ids::kLiteral_UITiledVertexLimit)), MethodOf(ids::kMethod_PalvoEngine_Debug_LogWarning_Object));
            return false;
        }
        AddQuad(vh, x0, y0, x1, y1, color, u0, v0, u1, v1);
        return true;
    }
};

// A tile size that cannot step (zero, negative, not a number or infinite, as a reference density of
// 0 or less gives) stretches the centre instead of tiling it: otherwise the loops would not end.
float TileSize(float tile, float span)
{
    // A NaN fails the first comparison and infinity the second. With the span as its size, a loop
    // over the centre makes a single step that reaches the far edge.
    return tile > 0.0f && tile < 3.0e38f ? tile : span;
}

// Draws in three steps: the tiled centre, the side strips tiled along their length, and four
// single corners. All positions are worked out from the rectangle's lower-left corner, and its
// offset is added only as each quad is written.
void TiledSprite(Image* image, Helper* vh)
{
    PalvoEngine_Sprite* sprite = Displayed(image);
    PalvoEngine_Vector4 outer = PalvoEngine_Sprites_DataUtility_GetOuterUV(sprite, nullptr);
    PalvoEngine_Vector4 inner = PalvoEngine_Sprites_DataUtility_GetInnerUV(sprite, nullptr);
    PalvoEngine_Vector4 border = PalvoEngine_Sprite_get_border(sprite, nullptr);
    PalvoEngine_Rect size = PalvoEngine_Sprite_get_rect(sprite, nullptr);
    PalvoEngine_Rect rect = AdjustedRect(image);
    float ppu = PalvoEngine_UI_Image_get_pixelsPerUnit(image, nullptr);
    // One tile is the sprite's centre in rectangle units: 64 pixels less two borders of 8, at 1
    // pixel per unit, gives 48. This has to come before the border is scaled and shrunk below,
    // since it subtracts sprite pixels.
    float tileW = (size.m_Width - border.x - border.z) / ppu;
    float tileH = (size.m_Height - border.y - border.w) / ppu;
    border = AdjustBorders(Scaled(border, ppu), rect);
    float u0 = inner.x, v0 = inner.y, u1 = inner.z, v1 = inner.w;
    // The area between the borders, where tiles are laid. Borders that were shrunk until they meet
    // leave it empty, and the loops over it then draw nothing on that axis.
    float xMin = border.x, xMax = rect.m_Width - border.z, yMin = border.y, yMax = rect.m_Height - border.w;
    PalvoEngine_UI_VertexHelper_Clear(vh, nullptr);
    // Needs the final bounds, because the replacement size is the span between them.
    tileW = TileSize(tileW, xMax - xMin);
    tileH = TileSize(tileH, yMax - yMin);
    TileWriter w{vh, Color32Of(image)};
    const float ox = rect.m_XMin, oy = rect.m_YMin;
    if (image->m_FillCenter)
    {
        // The top texture coordinate of a row. It stays at v1 until the last row, which may be cut
        // short, so it need not be reset between rows.
        float cv = v1;
        for (float y1 = yMin; y1 < yMax && !w.full; y1 += tileH)
        {
            float y2 = y1 + tileH;
            if (y2 > yMax)
            {
                // The cut row shows only the share of the tile that fits. With tiles of 48 and 12
                // left, the coordinate goes a quarter of the way from v0 to v1. It must be
                // computed before y2 is clamped, as the full tile height is the divisor.
                cv = v0 + (v1 - v0) * (yMax - y1) / (y2 - y1);
                y2 = yMax;
            }
            // Set again for each row, because the last column of the row before may have cut it.
            float cu = u1;
            for (float x1 = xMin; x1 < xMax && !w.full; x1 += tileW)
            {
                float x2 = x1 + tileW;
                if (x2 > xMax)
                {
                    // The same cut for the width, again ahead of the clamp on x2. A column that
                    // fits exactly is not cut, as the test is strict.
                    cu = u0 + (u1 - u0) * (xMax - x1) / (x2 - x1);
                    x2 = xMax;
                }
                w.Add(x1 + ox, y1 + oy, x2 + ox, y2 + oy, u0, v0, cu, cv);
            }
        }
    }
    // Without a border the strips and corners would have no area, so the centre is the whole
    // drawing. An image that leaves its centre empty and has no border ends up with no quads at
    // all.
    if (!PalvoEngine_UI_Image_get_hasBorder(image, nullptr)) return;
    // Starts afresh, since the centre's loop may have left its own coordinate cut.
    float cv = v1;
    for (float y1 = yMin; y1 < yMax && !w.full; y1 += tileH)
    {
        float y2 = y1 + tileH;
        if (y2 > yMax)
        {
            cv = v0 + (v1 - v0) * (yMax - y1) / (y2 - y1);
            y2 = yMax;
        }
        // Left and right strips share the rows of the centre, so their seams line up with its
        // tiles. Across their width they are not repeated: they run from the outer to the inner
        // texture coordinate.
        w.Add(ox, y1 + oy, xMin + ox, y2 + oy, outer.x, v0, u0, cv);
        w.Add(xMax + ox, y1 + oy, rect.m_Width + ox, y2 + oy, u1, v0, outer.z, cv);
    }
    float cu = u1;
    for (float x1 = xMin; x1 < xMax && !w.full; x1 += tileW)
    {
        float x2 = x1 + tileW;
        if (x2 > xMax)
        {
            cu = u0 + (u1 - u0) * (xMax - x1) / (x2 - x1);
            x2 = xMax;
        }
        // Bottom and top strips follow the centre's columns in the same way. The bottom one takes
        // its texture from below the inner area, the top one from above it.
        w.Add(x1 + ox, oy, x2 + ox, yMin + oy, u0, outer.y, cu, v0);
        w.Add(x1 + ox, yMax + oy, x2 + ox, rect.m_Height + oy, u0, v1, cu, outer.w);
    }
    // The corners are single quads and come last, so they are the first to be missing when the
    // mesh runs full.
    w.Add(ox, oy, xMin + ox, yMin + oy, outer.x, outer.y, u0, v0);
    w.Add(xMax + ox, oy, rect.m_Width + ox, yMin + oy, u1, outer.y, outer.z, v0);
    w.Add(ox, yMax + oy, xMin + ox, rect.m_Height + oy, outer.x, v1, u0, outer.w);
    w.Add(xMax + ox, yMax + oy, rect.m_Width + ox, rect.m_Height + oy, u1, v1, outer.z, outer.w);
}

// Four corners (x, y) in array order, as the filled drawing keeps them.
struct Corners
{
    // Index 0 is the lower left, 1 the upper left, 2 the upper right and 3 the lower right, as
    // SetPart fills them. Positions and texture coordinates both use this type, so that one cut
    // can be applied to both.
    float x[4], y[4];
};

float Lerp(float a, float b, float t)
{
    return PalvoEngine_Mathf_Lerp(a, b, t, nullptr);
}

void AddCorners(Helper* vh, const Corners& p, const Corners& t, PalvoEngine_Color32 c)
{
    // The same two triangles as AddQuad, but over corners that a cut may have moved. When two
    // corners have been moved together, one triangle simply has no area and the shape is a
    // triangle.
    int32_t start = PalvoEngine_UI_VertexHelper_get_currentVertCount(vh, nullptr);
    for (int32_t i = 0; i < 4; ++i)
        AddVertex(vh, p.x[i], p.y[i], c, t.x[i], t.y[i]);
    PalvoEngine_UI_VertexHelper_AddTriangle(vh, start, start + 1, start + 2, nullptr);
    PalvoEngine_UI_VertexHelper_AddTriangle(vh, start + 2, start + 3, start, nullptr);
}

// The part of the square around p[corner] a ray at the angle sweeps, in place.
void CutCorners(Corners& p, float c, float s, bool invert, int32_t corner)
{
    // i0 is the corner the ray turns about, i2 the one opposite, i1 and i3 its neighbours. c and s
    // are the ray's cosine and sine. Without invert the part between the horizontal side and the
    // ray is kept, with invert the part between the ray and the vertical side.
    int32_t i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
    // At an odd corner the next corner lies along the horizontal side, at an even one along the
    // vertical side. The two branches are therefore the same cut with the parts of i1 and i3
    // exchanged.
    if ((corner & 1) == 1)
    {
        if (s > c)
        {
            // Dividing by the larger of the two stretches the ray until it meets the far side of
            // the square, leaving the other as the share along that side. At 60 degrees c 0.5 and
            // s 0.866 become 0.577 and 1: the ray leaves through the side opposite in height,
            // 0.577 of the way along.
            c /= s;
            s = 1;
            if (invert)
            {
                p.x[i1] = Lerp(p.x[i0], p.x[i2], c);
                p.x[i2] = p.x[i1];
            }
        }
        else if (c > s)
        {
            s /= c;
            c = 1;
            if (!invert)
            {
                p.y[i2] = Lerp(p.y[i0], p.y[i2], s);
                p.y[i3] = p.y[i2];
            }
        }
        else
        {
            c = 1;
            s = 1;
        }
        // The neighbour on the cut side moves onto the ray. This reads only the axis that the step
        // above left alone: without invert that step changed y and this reads x, with invert the
        // other way round.
        if (!invert)
            p.x[i3] = Lerp(p.x[i0], p.x[i2], c);
        else
            p.y[i1] = Lerp(p.y[i0], p.y[i2], s);
    }
    else
    {
        // Corner 0 of a unit square at 30 degrees, without invert: s becomes 0.577, and i1 and i2
        // drop to that height. The last step then moves i1 to x 1, so both lie at (1, 0.577), and
        // the triangle below the ray remains.
        if (c > s)
        {
            s /= c;
            c = 1;
            if (!invert)
            {
                p.y[i1] = Lerp(p.y[i0], p.y[i2], s);
                p.y[i2] = p.y[i1];
            }
        }
        else if (s > c)
        {
            c /= s;
            s = 1;
            if (invert)
            {
                p.x[i2] = Lerp(p.x[i0], p.x[i2], c);
                p.x[i3] = p.x[i2];
            }
        }
        else
        {
            // At 45 degrees the ray ends in the opposite corner, so both shares are set to exactly
            // 1 and rounding cannot leave them slightly short.
            c = 1;
            s = 1;
        }
        if (invert)
            p.y[i3] = Lerp(p.y[i0], p.y[i2], s);
        else
            p.x[i1] = Lerp(p.x[i0], p.x[i2], c);
    }
}

// A NaN fill is below nothing and above nothing: it draws the part whole, as a fill of 1 would.
bool RadialCut(Corners& p, Corners& t, float fill, bool invert, int32_t corner)
{
    // Returns false when there is nothing to draw, and the callers then add no vertices. Otherwise
    // p and t are cut in place and the result is true.
    if (fill < 0.001f) return false;
    // Neighbouring corners are mirror images of each other, so the same turning direction starts
    // from the horizontal side at one and from the vertical side at the next. Flipping here lets
    // the cut work by side alone.
    if ((corner & 1) == 1) invert = !invert;
    // Only the case without invert needs this shortcut. With invert a fill of 1 gives an angle of
    // 0, and a cut at 0 moves no corner.
    if (!invert && fill > 0.999f) return true;
    float angle = PalvoEngine_Mathf_Clamp01(fill, nullptr);
    // An inverted cut keeps what lies beyond the ray, so the ray stops at the remainder: a fill of
    // 0.25 places it at 0.75 of the quarter turn.
    if (invert) angle = 1.0f - angle;
    // Scales 0 to 1 to a quarter turn in radians: a fill of 0.5 gives 45 degrees.
    angle *= 1.5707964f;
    float c = static_cast<float>(System_Math_Cos(angle, nullptr)), s = static_cast<float>(System_Math_Sin(angle, nullptr));
    // Positions and texture coordinates get the identical cut, so the sprite is clipped and not
    // distorted.
    CutCorners(p, c, s, invert, corner);
    CutCorners(t, c, s, invert, corner);
    return true;
}

void SetPart(Corners& p, Corners& t, const PalvoEngine_Vector4& v, const PalvoEngine_Vector4& uv, float fx0, float fx1, float fy0, float fy1)
{
    // Takes the part between two fractions of the full area on each axis, for the positions and
    // the texture alike. All four corners of both are written, so the loops below can reuse p and
    // t although the cut before changed them.
    p.x[0] = p.x[1] = Lerp(v.x, v.z, fx0);
    p.x[2] = p.x[3] = Lerp(v.x, v.z, fx1);
    p.y[0] = p.y[3] = Lerp(v.y, v.w, fy0);
    p.y[1] = p.y[2] = Lerp(v.y, v.w, fy1);
    t.x[0] = t.x[1] = Lerp(uv.x, uv.z, fx0);
    t.x[2] = t.x[3] = Lerp(uv.x, uv.z, fx1);
    t.y[0] = t.y[3] = Lerp(uv.y, uv.w, fy0);
    t.y[1] = t.y[2] = Lerp(uv.y, uv.w, fy1);
}

void FilledSprite(Image* image, Helper* vh, bool preserve)
{
    // Cleared ahead of the early return, so an image with a fill of almost nothing gets an empty
    // mesh instead of keeping what the helper held.
    PalvoEngine_UI_VertexHelper_Clear(vh, nullptr);
    float a = image->m_FillAmount;
    if (a < 0.001f) return;
    PalvoEngine_Vector4 v = DrawingDimensions(image, preserve);
    PalvoEngine_Vector4 uv = PalvoEngine_Sprites_DataUtility_GetOuterUV(Displayed(image), nullptr);
    PalvoEngine_Color32 c = Color32Of(image);
    int32_t method = image->m_FillMethod, origin = image->m_FillOrigin;
    // The linear methods shorten the area itself, and the texture range by the same share, so they
    // need no cut later. Origin 1 keeps the far end: from 0 to 200 a fill of 0.25 leaves 150 to
    // 200, any other origin 0 to 50.
    if (method == kHorizontal)
    {
        float f = (uv.z - uv.x) * a;
        if (origin == 1)
        {
            v.x = v.z - (v.z - v.x) * a;
            uv.x = uv.z - f;
        }
        else
        {
            v.z = v.x + (v.z - v.x) * a;
            uv.z = uv.x + f;
        }
    }
    else if (method == kVertical)
    {
        // The vertical case works alike: origin 1 keeps the top, any other the bottom. The
        // texture's share is taken before either end of its range is moved.
        float f = (uv.w - uv.y) * a;
        if (origin == 1)
        {
            v.y = v.w - (v.w - v.y) * a;
            uv.y = uv.w - f;
        }
        else
        {
            v.w = v.y + (v.w - v.y) * a;
            uv.w = uv.y + f;
        }
    }
    Corners p, t;
    // The whole area for now. The methods with two or four parts set the corners again for each
    // part.
    SetPart(p, t, v, uv, 0, 1, 0, 1);
    // A full image of any method is one quad as well, which spares the radial methods their cuts.
    if (a >= 1.0f || method == kHorizontal || method == kVertical)
    {
        AddCorners(vh, p, t, c);
        return;
    }
    bool clockwise = image->m_FillClockwise;
    if (method == kRadial90)
    {
        // The area is one part, and the origin is directly the index of the corner it turns about.
        if (RadialCut(p, t, a, clockwise, origin)) AddCorners(vh, p, t, c);
        return;
    }
    if (method == kRadial180)
    {
        // Two halves, each swept by a quarter turn about the middle of one side. The origin picks
        // the side: 0 bottom, 1 left, 2 top, 3 right.
        for (int32_t side = 0; side < 2; ++side)
        {
            // Origins 2 and 3 take the halves in the opposite order, so that going clockwise side
            // 0 is still the half that fills first.
            int32_t even = origin > 1 ? 1 : 0;
            float fx0, fx1, fy0, fy1;
            if (origin == 0 || origin == 2)
            {
                fy0 = 0;
                fy1 = 1;
                fx0 = side == even ? 0.0f : 0.5f;
                fx1 = side == even ? 0.5f : 1.0f;
            }
            else
            {
                fx0 = 0;
                fx1 = 1;
                fy0 = side == even ? 0.5f : 0.0f;
                fy1 = side == even ? 1.0f : 0.5f;
            }
            SetPart(p, t, v, uv, fx0, fx1, fy0, fy1);
            // Each half takes its share of twice the amount. Clockwise at 0.75, side 0 gets 1.5,
            // clamped to 1, and side 1 gets 0.5. In the other direction the sides change places.
            float value = PalvoEngine_Mathf_Clamp01(clockwise ? a * 2 - side : a * 2 - (1 - side), nullptr);
            // Picks the corner of the half that lies at the middle of the chosen side. For origin
            // 0, side 0 is the left half and turns about its corner 3, the lower right; side 1 is
            // the right half and turns about its corner 0.
            if (RadialCut(p, t, value, clockwise, (side + origin + 3) % 4)) AddCorners(vh, p, t, c);
        }
        return;
    }
    if (method == kRadial360)
        for (int32_t part = 0; part < 4; ++part)
        {
            // The quarters are numbered like the corners: lower left, upper left, upper right,
            // lower right, which is clockwise.
            float fx0 = part < 2 ? 0.0f : 0.5f, fx1 = part < 2 ? 0.5f : 1.0f;
            float fy0 = part == 0 || part == 3 ? 0.0f : 0.5f, fy1 = part == 0 || part == 3 ? 0.5f : 1.0f;
            SetPart(p, t, v, uv, fx0, fx1, fy0, fy1);
            int32_t k = (part + origin) % 4;
            // k is the quarter's place in the clockwise order, shifted by the origin. At 0.6 with
            // origin 0, four times the amount is 2.4: quarters 0 and 1 are full, quarter 2 gets
            // 0.4 and quarter 3 falls below 0 and is clamped to nothing. The other direction
            // counts k from the end.
            float value = PalvoEngine_Mathf_Clamp01(clockwise ? a * 4 - k : a * 4 - (3 - k), nullptr);
            // The corner opposite a quarter's own number is the image's centre, so all four sweep
            // about the same point.
            if (RadialCut(p, t, value, clockwise, (part + 2) % 4)) AddCorners(vh, p, t, c);
        }
}

void CollapseTo(PalvoEngine_UI_Graphic* g, float w, float h)
{
    PalvoEngine_RectTransform* rt = NullCheck(PalvoEngine_UI_Graphic_get_rectTransform(g, nullptr));
    // Brings both anchors to one point first, so that the size set next is the size itself and not
    // an amount added to the span between the anchors.
    PalvoEngine_RectTransform_set_anchorMax(rt, PalvoEngine_RectTransform_get_anchorMin(rt, nullptr), nullptr);
    PalvoEngine_RectTransform_set_sizeDelta(rt, PalvoEngine_Vector2{w, h}, nullptr);
}

PalvoEngine_Texture* MaterialTexture(PalvoEngine_UI_Graphic* g)
{
    // Asked through the slot, so a derived class's material counts. A null result tells the
    // callers to fall back to the white texture.
    PalvoEngine_Material* m = Virtual<PalvoEngine_Material*>(g, ids::kSlot_PalvoEngine_UI_Graphic_get_material);
    return IsLive(m) ? PalvoEngine_Material_get_mainTexture(m, nullptr) : nullptr;
}

PalvoEngine_Texture* WhiteTexture()
{
    return StaticFields<PalvoEngine_UI_Graphic_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_Graphic))->s_WhiteTexture;
}
}

// ---- Image ---------------------------------------------------------------------------------------
void PalvoEngine_UI_Image__ctor(Image* __this, const KovraMethodInfo*)
{
    // These are set before the base constructor runs, as field initialisers are. Type, fill method
    // and amount make a new image draw its sprite plain and whole.
    __this->m_Type = kSimple;
    __this->m_FillCenter = true;
    __this->m_FillMethod = 4;
    __this->m_FillAmount = 1.0f;
    __this->m_FillClockwise = true;
    // At 1 the hit test accepts every point without reading a pixel, so the alpha test has to be
    // turned on with a lower value.
    __this->m_EventAlphaThreshold = 1.0f;
    PalvoEngine_UI_MaskableGraphic__ctor(__this, nullptr);
    // Set after the base constructor, so this value holds whatever the base stored.
    __this->m_UseLegacyMeshGeneration = false;
}

PalvoEngine_Sprite* PalvoEngine_UI_Image_get_sprite(Image* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Sprite; }

void PalvoEngine_UI_Image_set_sprite(Image* __this, PalvoEngine_Sprite* value, const KovraMethodInfo*)
{
    // Uses the engine's equality and not a pointer comparison. An equal sprite returns early and
    // causes no rebuild.
    if (PalvoEngine_Object_op_Equality(NullCheck(__this)->m_Sprite, value, nullptr)) return;
    __this->m_Sprite = value;
    AllDirty(__this);
}

// Gives the assigned sprite when there is no live override, so a result here does not prove that
// an override is set.
PalvoEngine_Sprite* PalvoEngine_UI_Image_get_overrideSprite(Image* __this, const KovraMethodInfo*) { return Displayed(__this); }

void PalvoEngine_UI_Image_set_overrideSprite(Image* __this, PalvoEngine_Sprite* value, const KovraMethodInfo*)
{
    // Compared with the override field itself, not with the displayed sprite: setting the assigned
    // sprite as override is a change and is stored.
    if (PalvoEngine_Object_op_Equality(NullCheck(__this)->m_OverrideSprite, value, nullptr)) return;
    __this->m_OverrideSprite = value;
    AllDirty(__this);
}

int32_t PalvoEngine_UI_Image_get_type(Image* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Type; }
bool PalvoEngine_UI_Image_get_preserveAspect(Image* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_PreserveAspect; }
bool PalvoEngine_UI_Image_get_fillCenter(Image* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_FillCenter; }
int32_t PalvoEngine_UI_Image_get_fillMethod(Image* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_FillMethod; }
float PalvoEngine_UI_Image_get_fillAmount(Image* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_FillAmount; }
bool PalvoEngine_UI_Image_get_fillClockwise(Image* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_FillClockwise; }
int32_t PalvoEngine_UI_Image_get_fillOrigin(Image* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_FillOrigin; }
float PalvoEngine_UI_Image_get_eventAlphaThreshold(Image* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_EventAlphaThreshold; }
void PalvoEngine_UI_Image_set_eventAlphaThreshold(Image* __this, float value, const KovraMethodInfo*) { NullCheck(__this)->m_EventAlphaThreshold = value; }

void PalvoEngine_UI_Image_set_type(Image* __this, int32_t value, const KovraMethodInfo*)
{
    // The helper stores the value and tells whether it differed, so setting the same type again
    // does not rebuild the mesh. The setters for the aspect, the centre, the direction and the
    // origin work the same way.
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_Type, value, MethodOf(ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32)))
        VerticesDirty(__this);
}

void PalvoEngine_UI_Image_set_preserveAspect(Image* __this, bool value, const KovraMethodInfo*)
{
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean(&NullCheck(__this)->m_PreserveAspect, value, MethodOf(ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean)))
        VerticesDirty(__this);
}

void PalvoEngine_UI_Image_set_fillCenter(Image* __this, bool value, const KovraMethodInfo*)
{
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean(&NullCheck(__this)->m_FillCenter, value, MethodOf(ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean)))
        VerticesDirty(__this);
}

// Another method starts again from its first origin.
void PalvoEngine_UI_Image_set_fillMethod(Image* __this, int32_t value, const KovraMethodInfo*)
{
    // Setting the current method again returns here and keeps the origin, which only a real change
    // resets.
    if (!PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_FillMethod, value, MethodOf(ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32)))
        return;
    VerticesDirty(__this);
    __this->m_FillOrigin = 0;
}

// A NaN clamps to NaN and is always a change, as the float comparison says.
void PalvoEngine_UI_Image_set_fillAmount(Image* __this, float value, const KovraMethodInfo*)
{
    // Clamped before the comparison, so setting 1.5 on a full image counts as no change and
    // nothing is rebuilt.
    float clamped = PalvoEngine_Mathf_Clamp01(value, nullptr);
    if (NullCheck(__this)->m_FillAmount == clamped) return;
    __this->m_FillAmount = clamped;
    VerticesDirty(__this);
}

void PalvoEngine_UI_Image_set_fillClockwise(Image* __this, bool value, const KovraMethodInfo*)
{
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean(&NullCheck(__this)->m_FillClockwise, value, MethodOf(ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean)))
        VerticesDirty(__this);
}

void PalvoEngine_UI_Image_set_fillOrigin(Image* __this, int32_t value, const KovraMethodInfo*)
{
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_FillOrigin, value, MethodOf(ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32)))
        VerticesDirty(__this);
}

PalvoEngine_Texture* PalvoEngine_UI_Image_get_mainTexture(Image* __this, const KovraMethodInfo*)
{
    // Tries the displayed sprite's texture, then the material's, then the shared white one, with a
    // test for a live object at each step.
    PalvoEngine_Sprite* sprite = Displayed(__this);
    if (IsLive(sprite)) return reinterpret_cast<PalvoEngine_Texture*>(PalvoEngine_Sprite_get_texture(sprite, nullptr));
    PalvoEngine_Texture* t = MaterialTexture(__this);
    return IsLive(t) ? t : WhiteTexture();
}

bool PalvoEngine_UI_Image_get_hasBorder(Image* __this, const KovraMethodInfo*)
{
    PalvoEngine_Sprite* sprite = Displayed(__this);
    if (!IsLive(sprite)) return false;
    PalvoEngine_Vector4 b = PalvoEngine_Sprite_get_border(sprite, nullptr);
    // Squares are summed so that one side alone is enough. The border is read in sprite pixels, so
    // shrinking it to fit the rectangle does not change the answer.
    return b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w > 0.0f;
}

// The assigned sprite's density over the canvas's reference density.
float PalvoEngine_UI_Image_get_pixelsPerUnit(Image* __this, const KovraMethodInfo*)
{
    // A sprite of 200 pixels per unit on a canvas with a reference of 100 gives 2, so 400 sprite
    // pixels span 200 units. A missing sprite or canvas counts as 100.
    float spritePixels = IsLive(NullCheck(__this)->m_Sprite) ? PalvoEngine_Sprite_get_pixelsPerUnit(__this->m_Sprite, nullptr) : 100.0f;
    PalvoEngine_Canvas* c = PalvoEngine_UI_Graphic_get_canvas(__this, nullptr);
    float reference = IsLive(c) ? PalvoEngine_Canvas_get_referencePixelsPerUnit(c, nullptr) : 100.0f;
    return spritePixels / reference;
}

void PalvoEngine_UI_Image_OnBeforeSerialize(Image*, const KovraMethodInfo*) {}

// Stored origins a method does not have, and amounts outside [0, 1], load as the nearest sound value.
void PalvoEngine_UI_Image_OnAfterDeserialize(Image* __this, const KovraMethodInfo*)
{
    int32_t origin = NullCheck(__this)->m_FillOrigin;
    bool linear = __this->m_FillMethod == kHorizontal || __this->m_FillMethod == kVertical;
    // The linear methods know origins 0 and 1, the others 0 to 3. Whatever lies outside goes back
    // to 0: a stored 3 with the horizontal method loads as 0, but stays 3 with a radial one.
    if (origin < 0 || (origin > 1 && linear) || origin > 3) __this->m_FillOrigin = 0;
    __this->m_FillAmount = PalvoEngine_Mathf_Clamp01(__this->m_FillAmount, nullptr);
}

void PalvoEngine_UI_Image_SetNativeSize(Image* __this, const KovraMethodInfo*)
{
    PalvoEngine_Sprite* sprite = Displayed(__this);
    // Without a live sprite there is no size to take, and the rectangle is left as it was.
    if (!IsLive(sprite)) return;
    float ppu = PalvoEngine_UI_Image_get_pixelsPerUnit(__this, nullptr);
    PalvoEngine_Rect r = PalvoEngine_Sprite_get_rect(sprite, nullptr);
    // Sprite pixels over pixels per unit: a 300 pixel width at 2 gives 150. CollapseTo also pulls
    // the anchors together, so the image no longer stretches with its parent.
    CollapseTo(__this, r.m_Width / ppu, r.m_Height / ppu);
    AllDirty(__this);
}

void PalvoEngine_UI_Image_OnPopulateMesh(Image* __this, Helper* toFill, const KovraMethodInfo*)
{
    // Every drawing function below reads the displayed sprite's data, and this test is what allows
    // them to do so. Without a live sprite the base graphic builds the mesh.
    if (!IsLive(Displayed(__this)))
    {
        PalvoEngine_UI_Graphic_OnPopulateMesh_VertexHelper(__this, toFill, nullptr);
        return;
    }
    switch (__this->m_Type)
    {
    case kSimple:
        // Only the simple and filled types take the aspect setting; sliced and tiled images always
        // use the full rectangle.
        SimpleSprite(__this, toFill, __this->m_PreserveAspect);
        break;
    case kSliced:
        SlicedSprite(__this, toFill);
        break;
    case kTiled:
        TiledSprite(__this, toFill);
        break;
    case kFilled:
        FilledSprite(__this, toFill, __this->m_PreserveAspect);
        break;
    // An unknown type adds nothing and does not clear the helper either, as clearing is left to
    // the drawing functions.
    default:
        break;
    }
}

// Nothing is computed ahead for the layout: the minimum and flexible sizes are constants, and the
// preferred size is worked out at each read.
void PalvoEngine_UI_Image_CalculateLayoutInputHorizontal(Image*, const KovraMethodInfo*) {}
void PalvoEngine_UI_Image_CalculateLayoutInputVertical(Image*, const KovraMethodInfo*) {}
float PalvoEngine_UI_Image_get_minWidth(Image*, const KovraMethodInfo*) { return 0.0f; }
float PalvoEngine_UI_Image_get_minHeight(Image*, const KovraMethodInfo*) { return 0.0f; }
float PalvoEngine_UI_Image_get_flexibleWidth(Image*, const KovraMethodInfo*) { return -1.0f; }
float PalvoEngine_UI_Image_get_flexibleHeight(Image*, const KovraMethodInfo*) { return -1.0f; }
int32_t PalvoEngine_UI_Image_get_layoutPriority(Image*, const KovraMethodInfo*) { return 0; }

namespace
{
float Preferred(Image* image, bool horizontal)
{
    PalvoEngine_Sprite* sprite = Displayed(image);
    if (!IsLive(sprite)) return 0.0f;
    float ppu = PalvoEngine_UI_Image_get_pixelsPerUnit(image, nullptr);
    // Sliced and tiled images can grow from their borders, so they ask only for the sprite's
    // minimum size. The others ask for the whole sprite: 128 pixels at 2 per unit give 64. Without
    // a live sprite the answer is 0.
    if (image->m_Type == kSliced || image->m_Type == kTiled)
    {
        PalvoEngine_Vector2 min = PalvoEngine_Sprites_DataUtility_GetMinSize(sprite, nullptr);
        return (horizontal ? min.x : min.y) / ppu;
    }
    PalvoEngine_Rect r = PalvoEngine_Sprite_get_rect(sprite, nullptr);
    return (horizontal ? r.m_Width : r.m_Height) / ppu;
}
}

float PalvoEngine_UI_Image_get_preferredWidth(Image* __this, const KovraMethodInfo*) { return Preferred(NullCheck(__this), true); }
float PalvoEngine_UI_Image_get_preferredHeight(Image* __this, const KovraMethodInfo*) { return Preferred(NullCheck(__this), false); }

// A point in the rectangle (from its lower-left corner) to the sprite's pixels: the borders map one
// to one, a sliced centre stretches over the sprite's centre, a tiled one repeats it. The
// displayed sprite is read, so an image showing only an override sprite maps through that one.
PalvoEngine_Vector2 PalvoEngine_UI_Image_MapCoordinate(Image* __this, PalvoEngine_Vector2 local, PalvoEngine_Rect rect, const KovraMethodInfo*)
{
    PalvoEngine_Sprite* sprite = Displayed(NullCheck(__this));
    PalvoEngine_Rect s = PalvoEngine_Sprite_get_rect(sprite, nullptr);
    // One quad covers the whole sprite, so the point scales in proportion: 50 in a width of 100 is
    // pixel 32 of a 64 pixel sprite.
    if (__this->m_Type == kSimple || __this->m_Type == kFilled)
        return PalvoEngine_Vector2{local.x * s.m_Width / rect.m_Width, local.y * s.m_Height / rect.m_Height};
    PalvoEngine_Vector4 border = PalvoEngine_Sprite_get_border(sprite, nullptr);
    // Both borders are needed: the adjusted one tells which zone of the rectangle the point is in,
    // the sprite's own one where that zone lies in the sprite.
    PalvoEngine_Vector4 adjusted = AdjustBorders(Scaled(border, PalvoEngine_UI_Image_get_pixelsPerUnit(__this, nullptr)), rect);
    float point[2] = {local.x, local.y};
    const float rectSize[2] = {rect.m_Width, rect.m_Height};
    const float spriteSize[2] = {s.m_Width, s.m_Height};
    for (int32_t i = 0; i < 2; ++i)
    {
        float low = At(adjusted, i), high = At(adjusted, i + 2);
        // In the low border, or below it, the distance from the edge is kept as it is.
        if (point[i] <= low) continue;
        if (rectSize[i] - point[i] <= high)
        {
            // Keeps the distance from the far edge. With a rectangle of 200 and a sprite of 60,
            // point 195 becomes 55, in both cases 5 from the end.
            point[i] -= rectSize[i] - spriteSize[i];
            continue;
        }
        // Take a rectangle of 200, a sprite of 60 and borders of 10, with the point at 100.
        // Sliced, it is halfway through the centre and maps to 30, halfway through the sprite's
        // centre. Tiled, it is 90 into the centre, which leaves 10 after two tiles of 40 and maps
        // to 20.
        if (__this->m_Type == kSliced)
        {
            float f = PalvoEngine_Mathf_InverseLerp(low, rectSize[i] - high, point[i], nullptr);
            point[i] = Lerp(At(border, i), spriteSize[i] - At(border, i + 2), f);
        }
        else
            point[i] = PalvoEngine_Mathf_Repeat(point[i] - low, spriteSize[i] - At(border, i) - At(border, i + 2), nullptr) + At(border, i);
    }
    return PalvoEngine_Vector2{point[0], point[1]};
}

// A texture whose pixels cannot be read logs for each hit and counts as a hit.
bool PalvoEngine_UI_Image_IsRaycastLocationValid(Image* __this, PalvoEngine_Vector2 screenPoint, PalvoEngine_Camera* eventCamera, const KovraMethodInfo*)
{
    // The cheap way out, and the default: a threshold of 1 or more turns the alpha test off.
    if (NullCheck(__this)->m_EventAlphaThreshold >= 1.0f) return true;
    PalvoEngine_Sprite* sprite = Displayed(__this);
    if (!IsLive(sprite)) return true;
    PalvoEngine_RectTransform* rt = PalvoEngine_UI_Graphic_get_rectTransform(__this, nullptr);
    PalvoEngine_Vector2 local{};
    // Where the conversion fails, the test goes on with the rectangle's pivot point instead of a
    // half-written result.
    if (!PalvoEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(rt, screenPoint, eventCamera, &local, nullptr)) local = PalvoEngine_Vector2{};
    PalvoEngine_Rect rect = AdjustedRect(__this);
    PalvoEngine_Vector2 pivot = PalvoEngine_RectTransform_get_pivot(rt, nullptr);
    // The converted point is measured from the pivot, while MapCoordinate counts from the
    // lower-left corner. With pivot 0.5 and width 100, -50 becomes 0 and 0 becomes 50.
    local.x += pivot.x * rect.m_Width;
    local.y += pivot.y * rect.m_Height;
    local = PalvoEngine_UI_Image_MapCoordinate(__this, local, rect, nullptr);
    // Reading the pixels can raise, so the texture work stays inside the block and the catch below
    // can answer for it.
    try
    {
        PalvoEngine_Rect t = PalvoEngine_Sprite_get_textureRect(sprite, nullptr);
        PalvoEngine_Texture2D* texture = PalvoEngine_Sprite_get_texture(sprite, nullptr);
        float nx = local.x / t.m_Width, ny = local.y / t.m_Height;
        auto* asTexture = reinterpret_cast<KovraObject*>(NullCheck(texture));
        float tw = static_cast<float>(Virtual<int32_t>(asTexture, ids::kSlot_PalvoEngine_Texture_get_width));
        float th = static_cast<float>(Virtual<int32_t>(asTexture, ids::kSlot_PalvoEngine_Texture_get_height));
        // From the sprite's own pixels to the whole texture. A sprite 64 wide that starts at 128
        // in a texture 256 wide has its pixel 32 at 160, so u is 0.625.
        float u = Lerp(t.m_XMin, t.m_XMin + t.m_Width, nx) / tw;
        float v = Lerp(t.m_YMin, t.m_YMin + t.m_Height, ny) / th;
        // Alpha equal to the threshold still counts as a hit.
        return PalvoEngine_Texture2D_GetPixelBilinear(texture, u, v, nullptr).a >= __this->m_EventAlphaThreshold;
    }
    catch (const KovraExceptionWrapper& e)
    {
        KovraObject* error = e.exception();
        // Only the engine's own exception type means that the pixels could not be read. Anything
        // else is raised again and reaches the caller.
        if (!AsInstance<KovraObject>(error, ClassOf(ids::kType_PalvoEngine_PalvoException))) Raise(error);
        using F = System_String* (*)(void*, const KovraMethodInfo*);
        auto call = VirtualCall<F>(error, ids::kSlot_System_Exception_get_Message);
        System_String* message = System_String_Concat_String_String(
            System_String_Concat_String_String(Text(ids::kLiteral_UIAlphaTestFailed), call.function(call.receiver, call.method), nullptr),
            Text(ids::kLiteral_UIAlphaTestFailedEnd), nullptr);
        // The image is passed along as the object the message is about.
        PalvoEngine_Debug_LogError_Object_Object(As<System_Object>(message), __this, MethodOf(ids::kMethod_PalvoEngine_Debug_LogError_Object_Object));
        // Accepting the point keeps the image reacting to the pointer, as if the alpha test were
        // off.
        return true;
    }
}

// ---- RawImage ------------------------------------------------------------------------------------
void PalvoEngine_UI_RawImage__ctor(PalvoEngine_UI_RawImage* __this, const KovraMethodInfo*)
{
    // The default rectangle covers the texture once: start 0, 0 and size 1, 1.
    __this->m_UVRect = PalvoEngine_Rect{0.0f, 0.0f, 1.0f, 1.0f};
    PalvoEngine_UI_MaskableGraphic__ctor(__this, nullptr);
    __this->m_UseLegacyMeshGeneration = false;
}

PalvoEngine_Texture* PalvoEngine_UI_RawImage_get_mainTexture(PalvoEngine_UI_RawImage* __this, const KovraMethodInfo*)
{
    // The same fallbacks as Image, with the assigned texture in place of the sprite's.
    if (IsLive(NullCheck(__this)->m_Texture)) return __this->m_Texture;
    PalvoEngine_Texture* t = MaterialTexture(__this);
    return IsLive(t) ? t : WhiteTexture();
}

PalvoEngine_Texture* PalvoEngine_UI_RawImage_get_texture(PalvoEngine_UI_RawImage* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Texture; }

void PalvoEngine_UI_RawImage_set_texture(PalvoEngine_UI_RawImage* __this, PalvoEngine_Texture* value, const KovraMethodInfo*)
{
    if (PalvoEngine_Object_op_Equality(NullCheck(__this)->m_Texture, value, nullptr)) return;
    __this->m_Texture = value;
    VerticesDirty(__this);
    // The texture reaches the renderer along with the material, so new vertices alone would not be
    // enough. Unlike a new sprite on an Image, this does not mark everything.
    Virtual(__this, ids::kSlot_PalvoEngine_UI_Graphic_SetMaterialDirty);
}

PalvoEngine_Rect PalvoEngine_UI_RawImage_get_uvRect(PalvoEngine_UI_RawImage* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_UVRect; }

void PalvoEngine_UI_RawImage_set_uvRect(PalvoEngine_UI_RawImage* __this, PalvoEngine_Rect value, const KovraMethodInfo*)
{
    const PalvoEngine_Rect& r = NullCheck(__this)->m_UVRect;
    // All four numbers are compared exactly. A NaN in any of them never equals itself, so such a
    // rectangle is stored and marks the mesh at each call.
    if (r.m_XMin == value.m_XMin && r.m_YMin == value.m_YMin && r.m_Width == value.m_Width && r.m_Height == value.m_Height) return;
    __this->m_UVRect = value;
    VerticesDirty(__this);
}

void PalvoEngine_UI_RawImage_SetNativeSize(PalvoEngine_UI_RawImage* __this, const KovraMethodInfo*)
{
    // Read through the slot, so the size may come from a fallback texture when none is assigned.
    PalvoEngine_Texture* t = Virtual<PalvoEngine_Texture*>(__this, ids::kSlot_PalvoEngine_UI_Graphic_get_mainTexture);
    if (!IsLive(t)) return;
    float tw = static_cast<float>(Virtual<int32_t>(t, ids::kSlot_PalvoEngine_Texture_get_width));
    float th = static_cast<float>(Virtual<int32_t>(t, ids::kSlot_PalvoEngine_Texture_get_height));
    // The size of the part that is shown: a texture 256 wide with a rectangle width of 0.5 gives
    // 128. The product is rounded to whole pixels.
    int32_t w = PalvoEngine_Mathf_RoundToInt(tw * __this->m_UVRect.m_Width, nullptr);
    int32_t h = PalvoEngine_Mathf_RoundToInt(th * __this->m_UVRect.m_Height, nullptr);
    CollapseTo(__this, static_cast<float>(w), static_cast<float>(h));
}

// The rectangle's x and x + width: a negative size mirrors; coordinates outside 0 to 1 follow the
// texture's wrap mode.
void PalvoEngine_UI_RawImage_OnPopulateMesh(PalvoEngine_UI_RawImage* __this, Helper* vh, const KovraMethodInfo*)
{
    PalvoEngine_Texture* t = Virtual<PalvoEngine_Texture*>(__this, ids::kSlot_PalvoEngine_UI_Graphic_get_mainTexture);
    // Cleared before the test, so a graphic with no live texture ends with an empty mesh.
    PalvoEngine_UI_VertexHelper_Clear(vh, nullptr);
    if (!IsLive(t)) return;
    PalvoEngine_Rect r = AdjustedRect(__this);
    const PalvoEngine_Rect& uv = __this->m_UVRect;
    // The rectangle holds a start and a size, while the quad wants both ends: start 0.25 and width
    // 0.5 give 0.25 to 0.75. Start 1 and width -1 give 1 to 0, which is the mirrored texture.
    AddQuad(vh, r.m_XMin, r.m_YMin, r.m_XMin + r.m_Width, r.m_YMin + r.m_Height, Color32Of(__this), uv.m_XMin, uv.m_YMin, uv.m_XMin + uv.m_Width,
            uv.m_YMin + uv.m_Height);
}
