// Hand-written translated code of colours, rectangles, boxes, rays, planes and layer masks.
#include "Managed/PalvoEngine/ValueHelpers.h"

using namespace kovra::vm::translated;
using namespace palvo_values;

namespace palvo_shapes
{
// Turns a float channel into a byte by clamping first and truncating afterwards. 0.5 becomes 127
// because 0.5 * 255 is 127.5, while -0.2 gives 0 and 1.7 gives 255.
inline uint8_t ChannelByte(float c)
{
    if (c < 0.0f) return 0;
    if (c > 1.0f) return 255;
    // Truncation toward zero; NaN fails both tests above and the conversion gives 0.
    return std::isnan(c) ? 0 : uint8_t(FloatToInt<int32_t>(double(c * 255.0f)));
}

// This and the next four wrappers supply the method record that translated methods take as their
// last argument, so the shape code below need not repeat the MethodOf lookup.
inline PalvoEngine_Vector3 Add(PalvoEngine_Vector3 a, PalvoEngine_Vector3 b)
{
    return PalvoEngine_Vector3_op_Addition(a, b, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_op_Addition));
}

inline PalvoEngine_Vector3 Subtract(PalvoEngine_Vector3 a, PalvoEngine_Vector3 b)
{
    return PalvoEngine_Vector3_op_Subtraction(a, b, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_op_Subtraction));
}

inline PalvoEngine_Vector3 Scaled(PalvoEngine_Vector3 a, float d)
{
    return PalvoEngine_Vector3_op_Multiply(a, d, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_op_Multiply));
}

inline PalvoEngine_Vector3 Normalized(PalvoEngine_Vector3 a)
{
    return PalvoEngine_Vector3_Normalize(a, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_Normalize));
}

inline bool SameVector(PalvoEngine_Vector3 a, PalvoEngine_Vector3 b)
{
    return PalvoEngine_Vector3_op_Equality(a, b, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_op_Equality));
}
}

using namespace palvo_shapes;

// ---- Color ----------------------------------------------------------------------------------------

void PalvoEngine_Color__ctor_Single_Single_Single_Single(PalvoEngine_Color* __this, float r, float g, float b, float a, const KovraMethodInfo*)
{
    *__this = {r, g, b, a};
}

void PalvoEngine_Color__ctor_Single_Single_Single(PalvoEngine_Color* __this, float r, float g, float b, const KovraMethodInfo*)
{
    *__this = {r, g, b, 1.0f};
}

System_String* PalvoEngine_Color_ToString(PalvoEngine_Color* __this, const KovraMethodInfo*)
{
    // The order of the list fixes which argument number each channel has in the format text.
    return FormatValues(kovra::ids::kLiteral_ColorFormat, kovra::ids::kType_System_Single, {__this->r, __this->g, __this->b, __this->a});
}

// Hashes the colour as the Vector4 with the same four numbers, so a Color and the Vector4 it
// converts to have the same hash code.
int32_t PalvoEngine_Color_GetHashCode(PalvoEngine_Color* __this, const KovraMethodInfo*)
{
    PalvoEngine_Vector4 v = PalvoEngine_Color_op_Implicit(*__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Color_op_Implicit));
    return PalvoEngine_Vector4_GetHashCode(&v, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector4_GetHashCode));
}

// A null result from BoxedOf ends the test with false before a channel is read. The channels are
// then compared through FloatEquals rather than ==.
bool PalvoEngine_Color_Equals(PalvoEngine_Color* __this, System_Object* other, const KovraMethodInfo*)
{
    const auto* c = BoxedOf<PalvoEngine_Color>(other, kovra::ids::kType_PalvoEngine_Color);
    return c && FloatEquals(__this->r, c->r) && FloatEquals(__this->g, c->g) && FloatEquals(__this->b, c->b) && FloatEquals(__this->a, c->a);
}

// t = 3 counts as 1 and t = -1 as 0, so there is no extrapolation beyond a or b. A channel going
// from 0.5 to 1.0 with t = 0.25 gives 0.5 * 0.25 + 0.5 = 0.625. Alpha is blended in the same way.
PalvoEngine_Color PalvoEngine_Color_Lerp(PalvoEngine_Color a, PalvoEngine_Color b, float t, const KovraMethodInfo*)
{
    // EnsureMathf comes before the Mathf call, as it does in Plane_Raycast; keep that order.
    EnsureMathf();
    const float c = PalvoEngine_Mathf_Clamp01(t, MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_Clamp01));
    return {(b.r - a.r) * c + a.r, (b.g - a.g) * c + a.g, (b.b - a.b) * c + a.b, (b.a - a.a) * c + a.a};
}

PalvoEngine_Color PalvoEngine_Color_get_red(const KovraMethodInfo*) { return {1.0f, 0.0f, 0.0f, 1.0f}; }
PalvoEngine_Color PalvoEngine_Color_get_green(const KovraMethodInfo*) { return {0.0f, 1.0f, 0.0f, 1.0f}; }
PalvoEngine_Color PalvoEngine_Color_get_blue(const KovraMethodInfo*) { return {0.0f, 0.0f, 1.0f, 1.0f}; }
PalvoEngine_Color PalvoEngine_Color_get_white(const KovraMethodInfo*) { return {1.0f, 1.0f, 1.0f, 1.0f}; }
PalvoEngine_Color PalvoEngine_Color_get_black(const KovraMethodInfo*) { return {0.0f, 0.0f, 0.0f, 1.0f}; }
PalvoEngine_Color PalvoEngine_Color_get_gray(const KovraMethodInfo*) { return {0.5f, 0.5f, 0.5f, 1.0f}; }
// Clear differs from black in its alpha alone, 0 instead of 1.
PalvoEngine_Color PalvoEngine_Color_get_clear(const KovraMethodInfo*) { return {0.0f, 0.0f, 0.0f, 0.0f}; }

// The channels are addressed as four consecutive floats starting at r, so index 0 is r and index 3
// is a. The order and adjacency of the fields in PalvoEngine_Color must stay as they are for this
// to hold.
float PalvoEngine_Color_get_Item(PalvoEngine_Color* __this, int32_t index, const KovraMethodInfo*)
{
    return FloatAt<4>(&__this->r, index, kovra::ids::kLiteral_ColorBadIndex);
}

void PalvoEngine_Color_set_Item(PalvoEngine_Color* __this, int32_t index, float value, const KovraMethodInfo*)
{
    FloatAt<4>(&__this->r, index, kovra::ids::kLiteral_ColorBadIndex) = value;
}

// Alpha is scaled with the other channels and nothing is clamped: white times 0.5 has alpha 0.5,
// and white times 2 has channels of 2, which become 255 in a Color32.
PalvoEngine_Color PalvoEngine_Color_op_Multiply(PalvoEngine_Color a, float b, const KovraMethodInfo*)
{
    return {a.r * b, a.g * b, a.b * b, a.a * b};
}

PalvoEngine_Vector4 PalvoEngine_Color_op_Implicit(PalvoEngine_Color c, const KovraMethodInfo*)
{
    return {c.r, c.g, c.b, c.a};
}

// ---- Color32 --------------------------------------------------------------------------------------

void PalvoEngine_Color32__ctor(PalvoEngine_Color32* __this, uint8_t r, uint8_t g, uint8_t b, uint8_t a, const KovraMethodInfo*)
{
    *__this = {r, g, b, a};
}

System_String* PalvoEngine_Color32_ToString(PalvoEngine_Color32* __this, const KovraMethodInfo*)
{
    return FormatValues(kovra::ids::kLiteral_Color32Format, kovra::ids::kType_System_Byte, {__this->r, __this->g, __this->b, __this->a});
}

// Fractions are dropped, so the way back through the opposite conversion can give another number:
// 0.5 becomes 127, and 127 / 255 is about 0.498.
PalvoEngine_Color32 PalvoEngine_Color32_op_Implicit_Color(PalvoEngine_Color c, const KovraMethodInfo*)
{
    return {ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b), ChannelByte(c.a)};
}

PalvoEngine_Color PalvoEngine_Color32_op_Implicit_Color32(PalvoEngine_Color32 c, const KovraMethodInfo*)
{
    return {float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, float(c.a) / 255.0f};
}

// ---- Rect -----------------------------------------------------------------------------------------

void PalvoEngine_Rect__ctor_Single_Single_Single_Single(PalvoEngine_Rect* __this, float x, float y, float width, float height, const KovraMethodInfo*)
{
    *__this = {x, y, width, height};
}

void PalvoEngine_Rect__ctor_Rect(PalvoEngine_Rect* __this, PalvoEngine_Rect source, const KovraMethodInfo*)
{
    *__this = source;
}

float PalvoEngine_Rect_get_x(PalvoEngine_Rect* __this, const KovraMethodInfo*) { return __this->m_XMin; }
// Setting x moves the rectangle and keeps its width, whereas set_xMin keeps the right edge and
// changes the width. With x 2 and width 5, set_x(4) puts the right edge at 9, while set_xMin(4)
// leaves it at 7.
void PalvoEngine_Rect_set_x(PalvoEngine_Rect* __this, float value, const KovraMethodInfo*) { __this->m_XMin = value; }
float PalvoEngine_Rect_get_y(PalvoEngine_Rect* __this, const KovraMethodInfo*) { return __this->m_YMin; }
void PalvoEngine_Rect_set_y(PalvoEngine_Rect* __this, float value, const KovraMethodInfo*) { __this->m_YMin = value; }
float PalvoEngine_Rect_get_width(PalvoEngine_Rect* __this, const KovraMethodInfo*) { return __this->m_Width; }
void PalvoEngine_Rect_set_width(PalvoEngine_Rect* __this, float value, const KovraMethodInfo*) { __this->m_Width = value; }
float PalvoEngine_Rect_get_height(PalvoEngine_Rect* __this, const KovraMethodInfo*) { return __this->m_Height; }
void PalvoEngine_Rect_set_height(PalvoEngine_Rect* __this, float value, const KovraMethodInfo*) { __this->m_Height = value; }
PalvoEngine_Vector2 PalvoEngine_Rect_get_position(PalvoEngine_Rect* __this, const KovraMethodInfo*) { return {__this->m_XMin, __this->m_YMin}; }
PalvoEngine_Vector2 PalvoEngine_Rect_get_min(PalvoEngine_Rect* __this, const KovraMethodInfo*) { return {__this->m_XMin, __this->m_YMin}; }
PalvoEngine_Vector2 PalvoEngine_Rect_get_size(PalvoEngine_Rect* __this, const KovraMethodInfo*) { return {__this->m_Width, __this->m_Height}; }

PalvoEngine_Vector2 PalvoEngine_Rect_get_center(PalvoEngine_Rect* __this, const KovraMethodInfo*)
{
    return {__this->m_XMin + __this->m_Width * 0.5f, __this->m_YMin + __this->m_Height * 0.5f};
}

PalvoEngine_Vector2 PalvoEngine_Rect_get_max(PalvoEngine_Rect* __this, const KovraMethodInfo*)
{
    return {__this->m_XMin + __this->m_Width, __this->m_YMin + __this->m_Height};
}

float PalvoEngine_Rect_get_xMin(PalvoEngine_Rect* __this, const KovraMethodInfo*) { return __this->m_XMin; }
float PalvoEngine_Rect_get_yMin(PalvoEngine_Rect* __this, const KovraMethodInfo*) { return __this->m_YMin; }
float PalvoEngine_Rect_get_xMax(PalvoEngine_Rect* __this, const KovraMethodInfo*) { return __this->m_XMin + __this->m_Width; }
float PalvoEngine_Rect_get_yMax(PalvoEngine_Rect* __this, const KovraMethodInfo*) { return __this->m_YMin + __this->m_Height; }

// The opposite edge stays where it was.
void PalvoEngine_Rect_set_xMin(PalvoEngine_Rect* __this, float value, const KovraMethodInfo*)
{
    // The width has to be worked out while m_XMin still holds the old edge. With xMin 2 and width
    // 5, a value of 4 gives (5 + 2) - 4 = 3, and a value of 9 gives a width of -2.
    __this->m_Width = (__this->m_Width + __this->m_XMin) - value;
    __this->m_XMin = value;
}

// Mirrors set_xMin on the y axis: height plus the old m_YMin is the edge that stays, so the height
// must be assigned before m_YMin.
void PalvoEngine_Rect_set_yMin(PalvoEngine_Rect* __this, float value, const KovraMethodInfo*)
{
    __this->m_Height = (__this->m_Height + __this->m_YMin) - value;
    __this->m_YMin = value;
}

// The left edge stays and the width follows. A value below m_XMin is accepted and stored as a
// negative width, which OrderMinMax can turn round later.
void PalvoEngine_Rect_set_xMax(PalvoEngine_Rect* __this, float value, const KovraMethodInfo*) { __this->m_Width = value - __this->m_XMin; }
void PalvoEngine_Rect_set_yMax(PalvoEngine_Rect* __this, float value, const KovraMethodInfo*) { __this->m_Height = value - __this->m_YMin; }

// Lower edges inside, upper edges outside.
bool PalvoEngine_Rect_Contains_Vector2(PalvoEngine_Rect* __this, PalvoEngine_Vector2 point, const KovraMethodInfo*)
{
    // With a zero or negative width or height no point can pass both tests of that axis, so such a
    // rectangle contains nothing. For x 0 and width 10, 0 is inside and 10 is outside.
    return point.x >= __this->m_XMin && point.x < __this->m_XMin + __this->m_Width && point.y >= __this->m_YMin &&
           point.y < __this->m_YMin + __this->m_Height;
}

bool PalvoEngine_Rect_Contains_Vector3(PalvoEngine_Rect* __this, PalvoEngine_Vector3 point, const KovraMethodInfo*)
{
    return PalvoEngine_Rect_Contains_Vector2(__this, {point.x, point.y}, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_Contains_Vector2));
}

// Turns negative sizes into positive ones over the same area, each axis on its own. rect is a
// copy, so the caller's rectangle is left alone. With xMin 5 and width -3, right is 2, the width
// becomes 5 - 2 = 3 and m_XMin becomes 2.
PalvoEngine_Rect PalvoEngine_Rect_OrderMinMax(PalvoEngine_Rect rect, const KovraMethodInfo*)
{
    if (rect.m_XMin + rect.m_Width < rect.m_XMin)
    {
        const float right = rect.m_XMin + rect.m_Width;
        // The old m_XMin is still needed here as the far edge, so it is replaced after the width.
        rect.m_Width = rect.m_XMin - right;
        rect.m_XMin = right;
    }
    if (rect.m_YMin + rect.m_Height < rect.m_YMin)
    {
        const float top = rect.m_YMin + rect.m_Height;
        rect.m_Height = rect.m_YMin - top;
        rect.m_YMin = top;
    }
    return rect;
}

// All four comparisons are strict, so rectangles that merely share an edge do not overlap: x 0
// width 2 against x 2 width 2 fails at 0 + 2 > 2. Negative sizes are not ordered here; the
// overload with allowInverse can do that first.
bool PalvoEngine_Rect_Overlaps_Rect(PalvoEngine_Rect* __this, PalvoEngine_Rect other, const KovraMethodInfo*)
{
    return other.m_XMin + other.m_Width > __this->m_XMin && __this->m_XMin + __this->m_Width > other.m_XMin &&
           other.m_YMin + other.m_Height > __this->m_YMin && __this->m_YMin + __this->m_Height > other.m_YMin;
}

bool PalvoEngine_Rect_Overlaps_Rect_Boolean(PalvoEngine_Rect* __this, PalvoEngine_Rect other, bool allowInverse, const KovraMethodInfo*)
{
    PalvoEngine_Rect self = *__this;
    // For xMin 5 and width -3 against xMin 0 and width 4, the plain test fails at 4 > 5, while the
    // ordered span from 2 to 5 passes on that axis. The ordering works on copies, so the rectangle
    // behind __this keeps its values.
    if (allowInverse)
    {
        self = PalvoEngine_Rect_OrderMinMax(self, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_OrderMinMax));
        other = PalvoEngine_Rect_OrderMinMax(other, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_OrderMinMax));
    }
    return PalvoEngine_Rect_Overlaps_Rect(&self, other, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_Overlaps_Rect));
}

// The hashes go in as x, width, y, height, which is not the order of the constructor. Keep it,
// since another order can change the resulting hash codes.
int32_t PalvoEngine_Rect_GetHashCode(PalvoEngine_Rect* __this, const KovraMethodInfo*)
{
    return MixHashes(FloatHash(__this->m_XMin), FloatHash(__this->m_Width), FloatHash(__this->m_YMin), FloatHash(__this->m_Height));
}

bool PalvoEngine_Rect_Equals(PalvoEngine_Rect* __this, System_Object* other, const KovraMethodInfo*)
{
    const auto* r = BoxedOf<PalvoEngine_Rect>(other, kovra::ids::kType_PalvoEngine_Rect);
    return r && FloatEquals(__this->m_XMin, r->m_XMin) && FloatEquals(__this->m_YMin, r->m_YMin) && FloatEquals(__this->m_Width, r->m_Width) &&
           FloatEquals(__this->m_Height, r->m_Height);
}

// Plain float comparison: a rectangle with a NaN field is not equal to itself, and 0 equals -0.
// op_Inequality is the exact opposite, so the same NaN rectangle gives true there.
bool PalvoEngine_Rect_op_Equality(PalvoEngine_Rect lhs, PalvoEngine_Rect rhs, const KovraMethodInfo*)
{
    return lhs.m_XMin == rhs.m_XMin && lhs.m_YMin == rhs.m_YMin && lhs.m_Width == rhs.m_Width && lhs.m_Height == rhs.m_Height;
}

bool PalvoEngine_Rect_op_Inequality(PalvoEngine_Rect lhs, PalvoEngine_Rect rhs, const KovraMethodInfo*)
{
    return lhs.m_XMin != rhs.m_XMin || lhs.m_YMin != rhs.m_YMin || lhs.m_Width != rhs.m_Width || lhs.m_Height != rhs.m_Height;
}

System_String* PalvoEngine_Rect_ToString(PalvoEngine_Rect* __this, const KovraMethodInfo*)
{
    return FormatValues(kovra::ids::kLiteral_RectFormat, kovra::ids::kType_System_Single, {__this->m_XMin, __this->m_YMin, __this->m_Width, __this->m_Height});
}

// ---- Bounds ---------------------------------------------------------------------------------------

void PalvoEngine_Bounds__ctor(PalvoEngine_Bounds* __this, PalvoEngine_Vector3 center, PalvoEngine_Vector3 size, const KovraMethodInfo*)
{
    __this->m_Center = center;
    // The box keeps half its size, measured from the centre: a size of 4 on an axis is stored as
    // an extent of 2. set_size halves likewise and get_size doubles again.
    __this->m_Extents = Scaled(size, 0.5f);
}

PalvoEngine_Vector3 PalvoEngine_Bounds_get_center(PalvoEngine_Bounds* __this, const KovraMethodInfo*) { return __this->m_Center; }
void PalvoEngine_Bounds_set_center(PalvoEngine_Bounds* __this, PalvoEngine_Vector3 value, const KovraMethodInfo*) { __this->m_Center = value; }
PalvoEngine_Vector3 PalvoEngine_Bounds_get_extents(PalvoEngine_Bounds* __this, const KovraMethodInfo*) { return __this->m_Extents; }
void PalvoEngine_Bounds_set_extents(PalvoEngine_Bounds* __this, PalvoEngine_Vector3 value, const KovraMethodInfo*) { __this->m_Extents = value; }
PalvoEngine_Vector3 PalvoEngine_Bounds_get_size(PalvoEngine_Bounds* __this, const KovraMethodInfo*) { return Scaled(__this->m_Extents, 2.0f); }
void PalvoEngine_Bounds_set_size(PalvoEngine_Bounds* __this, PalvoEngine_Vector3 value, const KovraMethodInfo*) { __this->m_Extents = Scaled(value, 0.5f); }
PalvoEngine_Vector3 PalvoEngine_Bounds_get_min(PalvoEngine_Bounds* __this, const KovraMethodInfo*) { return Subtract(__this->m_Center, __this->m_Extents); }
PalvoEngine_Vector3 PalvoEngine_Bounds_get_max(PalvoEngine_Bounds* __this, const KovraMethodInfo*) { return Add(__this->m_Center, __this->m_Extents); }

// Rebuilds centre and extents from two corners. On one axis min 2 and max 6 give an extent of 2
// and a centre of 4.
void PalvoEngine_Bounds_SetMinMax(PalvoEngine_Bounds* __this, PalvoEngine_Vector3 min, PalvoEngine_Vector3 max, const KovraMethodInfo*)
{
    __this->m_Extents = Scaled(Subtract(max, min), 0.5f);
    // The centre is derived from the extents just stored, so these two steps cannot change places.
    __this->m_Center = Add(min, __this->m_Extents);
}

// Grows the box just enough to reach the point, taking the smaller and the larger corner per axis.
// With centre 0 and extent 1, a point at 3 gives corners -1 and 3, so the centre moves to 1 and
// the extent becomes 2.
void PalvoEngine_Bounds_Encapsulate(PalvoEngine_Bounds* __this, PalvoEngine_Vector3 point, const KovraMethodInfo*)
{
    const PalvoEngine_Vector3 min = PalvoEngine_Bounds_get_min(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Bounds_get_min));
    const PalvoEngine_Vector3 max = PalvoEngine_Bounds_get_max(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Bounds_get_max));
    PalvoEngine_Bounds_SetMinMax(__this, PalvoEngine_Vector3_Min(min, point, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_Min)),
                                 PalvoEngine_Vector3_Max(max, point, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_Max)),
                                 MethodOf(kovra::ids::kMethod_PalvoEngine_Bounds_SetMinMax));
}

int32_t PalvoEngine_Bounds_GetHashCode(PalvoEngine_Bounds* __this, const KovraMethodInfo*)
{
    const KovraMethodInfo* hash = MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_GetHashCode);
    return MixHashes(PalvoEngine_Vector3_GetHashCode(&__this->m_Center, hash), PalvoEngine_Vector3_GetHashCode(&__this->m_Extents, hash));
}

// Vector3_Equals takes its operand as an object, so the vectors of the other box are copied out
// and boxed before the comparison.
bool PalvoEngine_Bounds_Equals(PalvoEngine_Bounds* __this, System_Object* other, const KovraMethodInfo*)
{
    const auto* b = BoxedOf<PalvoEngine_Bounds>(other, kovra::ids::kType_PalvoEngine_Bounds);
    if (!b) return false;
    const KovraMethodInfo* equals = MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_Equals);
    PalvoEngine_Vector3 center = b->m_Center, extents = b->m_Extents;
    KovraClass* vector = ClassOf(kovra::ids::kType_PalvoEngine_Vector3);
    // The extents are boxed and compared only if the centres match.
    return PalvoEngine_Vector3_Equals(&__this->m_Center, reinterpret_cast<System_Object*>(Box(vector, &center)), equals) &&
           PalvoEngine_Vector3_Equals(&__this->m_Extents, reinterpret_cast<System_Object*>(Box(vector, &extents)), equals);
}

// Relies on Vector3's own == for both parts, while Bounds_Equals relies on Vector3_Equals, so how
// strict each of them is depends on that Vector3 method.
bool PalvoEngine_Bounds_op_Equality(PalvoEngine_Bounds lhs, PalvoEngine_Bounds rhs, const KovraMethodInfo*)
{
    return SameVector(lhs.m_Center, rhs.m_Center) && SameVector(lhs.m_Extents, rhs.m_Extents);
}

bool PalvoEngine_Bounds_op_Inequality(PalvoEngine_Bounds lhs, PalvoEngine_Bounds rhs, const KovraMethodInfo*)
{
    return !PalvoEngine_Bounds_op_Equality(lhs, rhs, MethodOf(kovra::ids::kMethod_PalvoEngine_Bounds_op_Equality));
}

System_String* PalvoEngine_Bounds_ToString(PalvoEngine_Bounds* __this, const KovraMethodInfo*)
{
    return FormatValues(kovra::ids::kLiteral_BoundsFormat, kovra::ids::kType_PalvoEngine_Vector3, {__this->m_Center, __this->m_Extents});
}

// ---- Ray, Plane, LayerMask ------------------------------------------------------------------------

void PalvoEngine_Ray__ctor(PalvoEngine_Ray* __this, PalvoEngine_Vector3 origin, PalvoEngine_Vector3 direction, const KovraMethodInfo*)
{
    __this->m_Origin = origin;
    // The direction is normalized once here, which lets GetPoint and Plane_Raycast treat their
    // distances as lengths along the ray.
    __this->m_Direction = Normalized(direction);
}

PalvoEngine_Vector3 PalvoEngine_Ray_get_origin(PalvoEngine_Ray* __this, const KovraMethodInfo*) { return __this->m_Origin; }
PalvoEngine_Vector3 PalvoEngine_Ray_get_direction(PalvoEngine_Ray* __this, const KovraMethodInfo*) { return __this->m_Direction; }

PalvoEngine_Vector3 PalvoEngine_Ray_GetPoint(PalvoEngine_Ray* __this, float distance, const KovraMethodInfo*)
{
    return Add(__this->m_Origin, Scaled(__this->m_Direction, distance));
}

System_String* PalvoEngine_Ray_ToString(PalvoEngine_Ray* __this, const KovraMethodInfo*)
{
    return FormatValues(kovra::ids::kLiteral_RayFormat, kovra::ids::kType_PalvoEngine_Vector3, {__this->m_Origin, __this->m_Direction});
}

// Stores the plane so that dot(normal, p) + distance is 0 for a point p on it. inNormal (0, 2, 0)
// with inPoint (0, 3, 0) gives normal (0, 1, 0) and distance -3.
void PalvoEngine_Plane__ctor(PalvoEngine_Plane* __this, PalvoEngine_Vector3 inNormal, PalvoEngine_Vector3 inPoint, const KovraMethodInfo*)
{
    __this->m_Normal = Normalized(inNormal);
    // The product uses the normalized normal and not inNormal, so m_Normal has to be set first;
    // otherwise the distance would be scaled by the length of inNormal.
    __this->m_Distance = -PalvoEngine_Vector3_Dot(__this->m_Normal, inPoint, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_Dot));
}

PalvoEngine_Vector3 PalvoEngine_Plane_get_normal(PalvoEngine_Plane* __this, const KovraMethodInfo*) { return __this->m_Normal; }
float PalvoEngine_Plane_get_distance(PalvoEngine_Plane* __this, const KovraMethodInfo*) { return __this->m_Distance; }

// A parallel ray gives false with enter 0; a plane behind the origin false with a negative enter.
bool PalvoEngine_Plane_Raycast(PalvoEngine_Plane* __this, PalvoEngine_Ray ray, float* enter, const KovraMethodInfo*)
{
    NullCheck(enter);
    const PalvoEngine_Vector3 n = __this->m_Normal;
    // a is how far the ray moves along the normal per unit of distance, and b is how far it has to
    // move to reach the plane, so b / a is the distance. With normal (0, 1, 0), distance -3,
    // origin (0, 5, 0) and direction (0, -1, 0), a is -1, b is -5 + 3 = -2 and enter is 2.
    const float a = (ray.m_Direction.x * n.x + ray.m_Direction.y * n.y) + ray.m_Direction.z * n.z;
    const float b = -((ray.m_Origin.x * n.x + ray.m_Origin.y * n.y) + ray.m_Origin.z * n.z) - __this->m_Distance;
    EnsureMathf();
    // Catches a slope near zero before the division below, which could otherwise give infinity,
    // NaN or a huge distance.
    if (PalvoEngine_Mathf_Approximately(a, 0.0f, MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_Approximately)))
    {
        *enter = 0.0f;
        return false;
    }
    *enter = b / a;
    // An origin exactly on the plane gives 0 and so counts as no hit.
    return *enter > 0.0f;
}

// The mask passes through unchanged in both directions; no shift from a layer number takes place.
int32_t PalvoEngine_LayerMask_op_Implicit_LayerMask(PalvoEngine_LayerMask mask, const KovraMethodInfo*) { return mask.m_Mask; }
PalvoEngine_LayerMask PalvoEngine_LayerMask_op_Implicit_Int32(int32_t intVal, const KovraMethodInfo*) { return {intVal}; }
