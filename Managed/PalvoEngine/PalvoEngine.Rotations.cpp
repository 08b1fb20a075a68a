// Hand-written translated code of Quaternion and Matrix4x4. The public forms around the engine's
// struct calls copy their value arguments into locals of this frame and pass the locals' addresses,
// so the engine never writes into the caller's variables.
#include "Managed/PalvoEngine/ValueHelpers.h"

using namespace kovra::vm::translated;
using namespace palvo_values;

namespace palvo_rotations
{
// Quaternions closer than this dot product count as different.
constexpr float kQuaternionSameDot = 0.999999f;

// Views the matrix as 16 floats starting at m00, which holds only while the fields stay floats
// laid out column after column with no gap. Index 1 is m10 and index 4 is m01. The pointer carries
// no bound, so the indexers pass it through FloatAt<16>.
inline float* Elements(PalvoEngine_Matrix4x4* m)
{
    return &m->m00;
}
}

using namespace palvo_rotations;

// ---- Quaternion -----------------------------------------------------------------------------------

void PalvoEngine_Quaternion__ctor(PalvoEngine_Quaternion* __this, float x, float y, float z, float w, const KovraMethodInfo*)
{
    *__this = {x, y, z, w};
}

// The w of 1 matters: multiplying by this value returns the other quaternion unchanged, whereas an
// all-zero quaternion would turn every product into zero.
PalvoEngine_Quaternion PalvoEngine_Quaternion_get_identity(const KovraMethodInfo*)
{
    return {0.0f, 0.0f, 0.0f, 1.0f};
}

// For unit quaternions this is the cosine of half the angle between the two rotations, so 1 means
// the same and -1 means the negated quaternion, which turns vectors the same way. The parentheses
// fix the order of the additions and with it the rounding.
float PalvoEngine_Quaternion_Dot(PalvoEngine_Quaternion a, PalvoEngine_Quaternion b, const KovraMethodInfo*)
{
    return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}

// The engine answers in radians; only the angle becomes degrees.
void PalvoEngine_Quaternion_ToAngleAxis(PalvoEngine_Quaternion* __this, float* angle, PalvoEngine_Vector3* axis, const KovraMethodInfo*)
{
    // The internal call takes the axis before the angle, the reverse of this method's own
    // parameters. Until the next line runs, the caller's angle holds radians.
    PalvoEngine_Quaternion_Internal_ToAxisAngleRad(*__this, axis, angle, MethodOf(kovra::ids::kMethod_PalvoEngine_Quaternion_Internal_ToAxisAngleRad));
    *angle = *angle * 57.29578f;
}

PalvoEngine_Quaternion PalvoEngine_Quaternion_Euler(float x, float y, float z, const KovraMethodInfo*)
{
    // Pi / 180: the internal call wants radians, so 90 degrees go in as about 1.5708.
    const float d = 0.0174532924f;
    return PalvoEngine_Quaternion_Internal_FromEulerRad({x * d, y * d, z * d}, MethodOf(kovra::ids::kMethod_PalvoEngine_Quaternion_Internal_FromEulerRad));
}

System_String* PalvoEngine_Quaternion_ToString(PalvoEngine_Quaternion* __this, const KovraMethodInfo*)
{
    return FormatValues(kovra::ids::kLiteral_QuaternionFormat, kovra::ids::kType_System_Single, {__this->x, __this->y, __this->z, __this->w});
}

int32_t PalvoEngine_Quaternion_GetHashCode(PalvoEngine_Quaternion* __this, const KovraMethodInfo*)
{
    // Built from the same four components that Equals compares; a change to one method has to be
    // matched in the other, or equal values could land in different hash buckets.
    return MixHashes(FloatHash(__this->x), FloatHash(__this->y), FloatHash(__this->z), FloatHash(__this->w));
}

bool PalvoEngine_Quaternion_Equals(PalvoEngine_Quaternion* __this, System_Object* other, const KovraMethodInfo*)
{
    const auto* q = BoxedOf<PalvoEngine_Quaternion>(other, kovra::ids::kType_PalvoEngine_Quaternion);
    // The pointer is tested first, so an object that yields no boxed quaternion gives false. The
    // comparison goes component by component, not by dot product as in op_Inequality, so two
    // nearly equal rotations can fail here while the operator does not call them different.
    return q && FloatEquals(__this->x, q->x) && FloatEquals(__this->y, q->y) && FloatEquals(__this->z, q->z) && FloatEquals(__this->w, q->w);
}

// The products' bodies are inline in the header; these are their places in the method tables.
PalvoEngine_Quaternion PalvoEngine_Quaternion_op_Multiply_Quaternion_Quaternion_OutOfLine(PalvoEngine_Quaternion lhs, PalvoEngine_Quaternion rhs,
                                                                                          const KovraMethodInfo* method)
{
    return PalvoEngine_Quaternion_op_Multiply_Quaternion_Quaternion(lhs, rhs, method);
}

PalvoEngine_Vector3 PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3_OutOfLine(PalvoEngine_Quaternion rotation, PalvoEngine_Vector3 point,
                                                                                     const KovraMethodInfo* method)
{
    return PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3(rotation, point, method);
}

// Ordered: a NaN dot product gives false.
bool PalvoEngine_Quaternion_op_Inequality(PalvoEngine_Quaternion lhs, PalvoEngine_Quaternion rhs, const KovraMethodInfo*)
{
    // A dot product exactly at the limit still counts as different. The test suits unit
    // quaternions only: (0, 0, 0, 0.5) compared with itself gives 0.25 and so counts as different,
    // as does a quaternion and its negation.
    return PalvoEngine_Quaternion_Dot(lhs, rhs, MethodOf(kovra::ids::kMethod_PalvoEngine_Quaternion_Dot)) <= kQuaternionSameDot;
}

// ---- Matrix4x4 ------------------------------------------------------------------------------------

// No range test of its own: row 4, column 0 reads m01.
float PalvoEngine_Matrix4x4_get_Item_Int32_Int32(PalvoEngine_Matrix4x4* __this, int32_t row, int32_t column, const KovraMethodInfo*)
{
    // Columns lie one after another, so a step in column moves four floats: row 2, column 3 is
    // index 14, which is m23. Only the combined index is tested, in the one-index getter.
    return PalvoEngine_Matrix4x4_get_Item_Int32(__this, row + column * 4, MethodOf(kovra::ids::kMethod_PalvoEngine_Matrix4x4_get_Item_Int32));
}

void PalvoEngine_Matrix4x4_set_Item_Int32_Int32_Single(PalvoEngine_Matrix4x4* __this, int32_t row, int32_t column, float value, const KovraMethodInfo*)
{
    // Must use the same mapping as the getter. Here too a row of 4 spills into the next column, so
    // row 4, column 0 writes m01.
    PalvoEngine_Matrix4x4_set_Item_Int32_Single(__this, row + column * 4, value, MethodOf(kovra::ids::kMethod_PalvoEngine_Matrix4x4_set_Item_Int32_Single));
}

float PalvoEngine_Matrix4x4_get_Item_Int32(PalvoEngine_Matrix4x4* __this, int32_t index, const KovraMethodInfo*)
{
    // The template argument is the number of floats allowed and the literal is the message for an
    // index outside them, so the getter and the setter share one range test.
    return FloatAt<16>(Elements(__this), index, kovra::ids::kLiteral_Matrix4x4BadIndex);
}

void PalvoEngine_Matrix4x4_set_Item_Int32_Single(PalvoEngine_Matrix4x4* __this, int32_t index, float value, const KovraMethodInfo*)
{
    // FloatAt yields a reference into the matrix itself, so the assignment changes the caller's
    // matrix and not a copy.
    FloatAt<16>(Elements(__this), index, kovra::ids::kLiteral_Matrix4x4BadIndex) = value;
}

PalvoEngine_Vector4 PalvoEngine_Matrix4x4_GetColumn(PalvoEngine_Matrix4x4* __this, int32_t i, const KovraMethodInfo*)
{
    // Looked up once for the four reads below. Column 3 covers indexes 12 to 15; column 4 would
    // begin at 16, so a bad column is caught by the element getter's range test.
    const KovraMethodInfo* item = MethodOf(kovra::ids::kMethod_PalvoEngine_Matrix4x4_get_Item_Int32);
    return {PalvoEngine_Matrix4x4_get_Item_Int32(__this, i * 4, item), PalvoEngine_Matrix4x4_get_Item_Int32(__this, i * 4 + 1, item),
            PalvoEngine_Matrix4x4_get_Item_Int32(__this, i * 4 + 2, item), PalvoEngine_Matrix4x4_get_Item_Int32(__this, i * 4 + 3, item)};
}

int32_t PalvoEngine_Matrix4x4_GetHashCode(PalvoEngine_Matrix4x4* __this, const KovraMethodInfo*)
{
    // One hash for each column, kept in column order for the final mix, and taken over the same
    // Vector4 columns that Equals compares.
    int32_t h[4];
    for (int32_t c = 0; c < 4; ++c)
    {
        PalvoEngine_Vector4 column = PalvoEngine_Matrix4x4_GetColumn(__this, c, MethodOf(kovra::ids::kMethod_PalvoEngine_Matrix4x4_GetColumn));
        h[c] = PalvoEngine_Vector4_GetHashCode(&column, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector4_GetHashCode));
    }
    return MixHashes(h[0], h[1], h[2], h[3]);
}

bool PalvoEngine_Matrix4x4_Equals(PalvoEngine_Matrix4x4* __this, System_Object* other, const KovraMethodInfo*)
{
    const auto* boxed = BoxedOf<PalvoEngine_Matrix4x4>(other, kovra::ids::kType_PalvoEngine_Matrix4x4);
    if (!boxed) return false;
    // GetColumn takes a pointer to a matrix it may change, while boxed is const, so the columns
    // are read from a local copy.
    PalvoEngine_Matrix4x4 m = *boxed;
    for (int32_t c = 0; c < 4; ++c)
    {
        PalvoEngine_Vector4 mine = PalvoEngine_Matrix4x4_GetColumn(__this, c, MethodOf(kovra::ids::kMethod_PalvoEngine_Matrix4x4_GetColumn));
        PalvoEngine_Vector4 theirs = PalvoEngine_Matrix4x4_GetColumn(&m, c, MethodOf(kovra::ids::kMethod_PalvoEngine_Matrix4x4_GetColumn));
        // Vector4's Equals accepts an object, so the other matrix's column has to be boxed on
        // every pass. Equal matrices cost four boxes; the first differing column ends the loop
        // early.
        System_Object* box = reinterpret_cast<System_Object*>(Box(ClassOf(kovra::ids::kType_PalvoEngine_Vector4), &theirs));
        if (!PalvoEngine_Vector4_Equals(&mine, box, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector4_Equals))) return false;
    }
    return true;
}

PalvoEngine_Matrix4x4 PalvoEngine_Matrix4x4_get_inverse(PalvoEngine_Matrix4x4* __this, const KovraMethodInfo*)
{
    // The matrix is passed by value, so the result is a new matrix and this one keeps its
    // elements.
    return PalvoEngine_Matrix4x4_Inverse(*__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Matrix4x4_Inverse));
}

// Treats v as a point with w 1: the fourth column is added whole, and the last row is neither read
// nor divided by. An identity matrix with m03 set to 5 takes x 2 to 7. A projection needs the full
// product with a Vector4.
PalvoEngine_Vector3 PalvoEngine_Matrix4x4_MultiplyPoint3x4(PalvoEngine_Matrix4x4* __this, PalvoEngine_Vector3 v, const KovraMethodInfo*)
{
    const PalvoEngine_Matrix4x4& m = *__this;
    return {((m.m00 * v.x + m.m01 * v.y) + m.m02 * v.z) + m.m03, ((m.m10 * v.x + m.m11 * v.y) + m.m12 * v.z) + m.m13,
            ((m.m20 * v.x + m.m21 * v.y) + m.m22 * v.z) + m.m23};
}

// The full product, last row included. The w of v weighs the fourth column: 1 gives the same first
// three components as MultiplyPoint3x4, and 0 leaves the translation out, as a direction needs.
// Dividing by the resulting w is left to the caller.
PalvoEngine_Vector4 PalvoEngine_Matrix4x4_op_Multiply(PalvoEngine_Matrix4x4 m, PalvoEngine_Vector4 v, const KovraMethodInfo*)
{
    return {((m.m00 * v.x + m.m01 * v.y) + m.m02 * v.z) + m.m03 * v.w, ((m.m10 * v.x + m.m11 * v.y) + m.m12 * v.z) + m.m13 * v.w,
            ((m.m20 * v.x + m.m21 * v.y) + m.m22 * v.z) + m.m23 * v.w, ((m.m30 * v.x + m.m31 * v.y) + m.m32 * v.z) + m.m33 * v.w};
}

PalvoEngine_Matrix4x4 PalvoEngine_Matrix4x4_get_zero(const KovraMethodInfo*)
{
    return {};
}

PalvoEngine_Matrix4x4 PalvoEngine_Matrix4x4_get_identity(const KovraMethodInfo*)
{
    // The empty braces set all 16 elements to zero, so only the diagonal is left to fill.
    PalvoEngine_Matrix4x4 m = {};
    m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
    return m;
}

// Row by row, although memory holds the matrix column by column.
System_String* PalvoEngine_Matrix4x4_ToString(PalvoEngine_Matrix4x4* __this, const KovraMethodInfo*)
{
    const PalvoEngine_Matrix4x4& m = *__this;
    // The order of this list is the order of the format's arguments, so moving an element here
    // would change the text without any error.
    return FormatValues(kovra::ids::kLiteral_Matrix4x4Format, kovra::ids::kType_System_Single,
                        {m.m00, m.m01, m.m02, m.m03, m.m10, m.m11, m.m12, m.m13, m.m20, m.m21, m.m22, m.m23, m.m30, m.m31, m.m32, m.m33});
}
