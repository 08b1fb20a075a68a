// Hand-written translated code of the vectors, Mathf and the engine's formatting helper. Every
// formula keeps its operation order in single precision: scripts rely on the exact results.
#include "Managed/PalvoEngine/ValueHelpers.h"


using namespace kovra::vm::translated;
using namespace palvo_values;

namespace palvo_vectors
{
// Squared distance strictly below this counts as equal (the single nearest 9.999999e-11).
constexpr float kVectorEqualThreshold = 9.99999944e-11f;

// Shared by Distance, which takes the root, and by the two comparison operators, which don't need
// one. A difference of 0.000009 on one axis gives 8.1e-11 and counts as equal; 0.00002 gives 4e-10
// and doesn't.
inline float Squared3(PalvoEngine_Vector3 a, PalvoEngine_Vector3 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

inline float Squared2(PalvoEngine_Vector2 a, PalvoEngine_Vector2 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Half to even, in double: the integral part's parity decides an exact half.
inline double RoundHalfEven(float f)
{
    // Widening is exact, and it keeps the later + 0.5 from rounding up by itself: the float just
    // below 0.5 plus 0.5 would become 1.0 in single precision and round to 1, while in double it
    // stays below 1 and floors to 0.
    const double d = f;
    double i = 0;
    // modf cuts toward zero and gives both parts the sign of d, so 2.5 splits into 2 and 0.5, and
    // -2.5 into -2 and -0.5. That is why each sign has its own test for the half.
    const double r = std::modf(d, &i);
    if (f >= 0)
    {
        // 2.5 has the even integral part 2 and stays 2; 3.5 has the odd part 3 and moves up to 4.
        if (r == 0.5) return std::fmod(i, 2.0) != 0 ? i + 1 : i;
        return std::floor(d + 0.5);
    }
    // fmod keeps the sign, so an odd negative part gives -1; comparing with 0 rather than 1 covers
    // it. -3.5 becomes -4 and -2.5 becomes -2. NaN also takes this branch and comes out of ceil as
    // NaN.
    if (r == -0.5) return std::fmod(i, 2.0) != 0 ? i - 1 : i;
    return std::ceil(d - 0.5);
}
}

using namespace palvo_vectors;

System_String* PalvoEngine_EngineString_Format(System_String* fmt, KovraArray* args, const KovraMethodInfo*)
{
    // The class constructor of EngineString has to run before the method's work, even though
    // nothing here reads its static fields. fmt and args are then handed on unchecked and
    // unchanged.
    RunStaticConstructor(ClassOf(kovra::ids::kType_PalvoEngine_EngineString));
    return System_String_Format(fmt, args, MethodOf(kovra::ids::kMethod_System_String_Format));
}

// ---- Vector2 --------------------------------------------------------------------------------------

void PalvoEngine_Vector2__ctor(PalvoEngine_Vector2* __this, float x, float y, const KovraMethodInfo*)
{
    __this->x = x;
    __this->y = y;
}

// The indexer addresses the fields as consecutive floats starting at x, so the field order in the
// struct is the index order: 0 is x, 1 is y. The template argument has to match the number of
// components.
float PalvoEngine_Vector2_get_Item(PalvoEngine_Vector2* __this, int32_t index, const KovraMethodInfo*)
{
    return FloatAt<2>(&__this->x, index, kovra::ids::kLiteral_Vector2BadIndex);
}

void PalvoEngine_Vector2_set_Item(PalvoEngine_Vector2* __this, int32_t index, float value, const KovraMethodInfo*)
{
    // FloatAt returns a reference, so the getter and the setter share one index rule and one
    // message literal.
    FloatAt<2>(&__this->x, index, kovra::ids::kLiteral_Vector2BadIndex) = value;
}

PalvoEngine_Vector2 PalvoEngine_Vector2_Scale(PalvoEngine_Vector2 a, PalvoEngine_Vector2 b, const KovraMethodInfo*)
{
    return {a.x * b.x, a.y * b.y};
}

System_String* PalvoEngine_Vector2_ToString(PalvoEngine_Vector2* __this, const KovraMethodInfo*)
{
    return FormatValues(kovra::ids::kLiteral_Vector2Format, kovra::ids::kType_System_Single, {__this->x, __this->y});
}

// The hash is built from the components' own hashes and pairs with Equals. It makes no allowance
// for the tolerance of op_Equality, so vectors that the operator calls equal need not share a
// hash.
int32_t PalvoEngine_Vector2_GetHashCode(PalvoEngine_Vector2* __this, const KovraMethodInfo*)
{
    return MixHashes(FloatHash(__this->x), FloatHash(__this->y));
}

bool PalvoEngine_Vector2_Equals(PalvoEngine_Vector2* __this, System_Object* other, const KovraMethodInfo*)
{
    // BoxedOf yields null when other can't be used as a Vector2, and the leading test of v then
    // returns false before any field is read. The components go through FloatEquals, not through
    // the distance threshold of the operators.
    const auto* v = BoxedOf<PalvoEngine_Vector2>(other, kovra::ids::kType_PalvoEngine_Vector2);
    return v && FloatEquals(__this->x, v->x) && FloatEquals(__this->y, v->y);
}

float PalvoEngine_Vector2_Dot(PalvoEngine_Vector2 lhs, PalvoEngine_Vector2 rhs, const KovraMethodInfo*)
{
    return lhs.x * rhs.x + lhs.y * rhs.y;
}

float PalvoEngine_Vector2_get_sqrMagnitude(PalvoEngine_Vector2* __this, const KovraMethodInfo*)
{
    return __this->x * __this->x + __this->y * __this->y;
}

float PalvoEngine_Vector2_SqrMagnitude(PalvoEngine_Vector2 a, const KovraMethodInfo*)
{
    return a.x * a.x + a.y * a.y;
}

// These constants are built in the return statement and not loaded from static fields, so no class
// constructor has to run first and each caller gets its own value.
PalvoEngine_Vector2 PalvoEngine_Vector2_get_zero(const KovraMethodInfo*) { return {0.0f, 0.0f}; }
PalvoEngine_Vector2 PalvoEngine_Vector2_get_one(const KovraMethodInfo*) { return {1.0f, 1.0f}; }
PalvoEngine_Vector2 PalvoEngine_Vector2_get_up(const KovraMethodInfo*) { return {0.0f, 1.0f}; }
PalvoEngine_Vector2 PalvoEngine_Vector2_get_right(const KovraMethodInfo*) { return {1.0f, 0.0f}; }

PalvoEngine_Vector2 PalvoEngine_Vector2_op_Addition(PalvoEngine_Vector2 a, PalvoEngine_Vector2 b, const KovraMethodInfo*)
{
    return {a.x + b.x, a.y + b.y};
}

PalvoEngine_Vector2 PalvoEngine_Vector2_op_Subtraction(PalvoEngine_Vector2 a, PalvoEngine_Vector2 b, const KovraMethodInfo*)
{
    return {a.x - b.x, a.y - b.y};
}

PalvoEngine_Vector2 PalvoEngine_Vector2_op_Multiply(PalvoEngine_Vector2 a, float d, const KovraMethodInfo*)
{
    return {a.x * d, a.y * d};
}

// Each component is divided by d itself; multiplying by 1 / d would round twice and could change
// the last bit. A zero d raises nothing: (1, 0) / 0 gives infinity and NaN.
PalvoEngine_Vector2 PalvoEngine_Vector2_op_Division(PalvoEngine_Vector2 a, float d, const KovraMethodInfo*)
{
    return {a.x / d, a.y / d};
}

// Ordered comparisons: a NaN distance makes both false.
bool PalvoEngine_Vector2_op_Equality(PalvoEngine_Vector2 lhs, PalvoEngine_Vector2 rhs, const KovraMethodInfo*)
{
    // (1, 1) and (1.000005, 1) are about 2.5e-11 apart when squared, so they are equal. A vector
    // with an infinite component isn't equal even to itself, because infinity minus infinity is
    // NaN.
    return Squared2(lhs, rhs) < kVectorEqualThreshold;
}

bool PalvoEngine_Vector2_op_Inequality(PalvoEngine_Vector2 lhs, PalvoEngine_Vector2 rhs, const KovraMethodInfo*)
{
    // For finite components this is the exact opposite of op_Equality; both must use the same
    // threshold, one with < and the other with >=, to stay so.
    return Squared2(lhs, rhs) >= kVectorEqualThreshold;
}

// Dropping z can't be undone by converting back: (1, 2, 3) becomes (1, 2), and the conversion
// below turns that into (1, 2, 0).
PalvoEngine_Vector2 PalvoEngine_Vector2_op_Implicit_Vector3(PalvoEngine_Vector3 v, const KovraMethodInfo*)
{
    return {v.x, v.y};
}

PalvoEngine_Vector3 PalvoEngine_Vector2_op_Implicit_Vector2(PalvoEngine_Vector2 v, const KovraMethodInfo*)
{
    return {v.x, v.y, 0.0f};
}

// ---- Vector3 --------------------------------------------------------------------------------------

void PalvoEngine_Vector3__ctor_Single_Single_Single(PalvoEngine_Vector3* __this, float x, float y, float z, const KovraMethodInfo*)
{
    __this->x = x;
    __this->y = y;
    __this->z = z;
}

void PalvoEngine_Vector3__ctor_Single_Single(PalvoEngine_Vector3* __this, float x, float y, const KovraMethodInfo*)
{
    __this->x = x;
    __this->y = y;
    // z is written explicitly, so whatever the storage held before doesn't survive a two-argument
    // construction.
    __this->z = 0.0f;
}

PalvoEngine_Vector3 PalvoEngine_Vector3_Lerp(PalvoEngine_Vector3 a, PalvoEngine_Vector3 b, float t, const KovraMethodInfo*)
{
    // Mathf's class constructor has to be dealt with before its first method is called from here;
    // the same call opens the other Vector3 methods that depend on Mathf.
    EnsureMathf();
    const float c = PalvoEngine_Mathf_Clamp01(t, MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_Clamp01));
    // With a.x = 2, b.x = 10 and t = 0.25 the result is 8 * 0.25 + 2 = 4. t = 0 gives a exactly
    // for finite input, while t = 1 gives (b - a) + a, which can differ from b in the last bit.
    return {(b.x - a.x) * c + a.x, (b.y - a.y) * c + a.y, (b.z - a.z) * c + a.z};
}

float PalvoEngine_Vector3_get_Item(PalvoEngine_Vector3* __this, int32_t index, const KovraMethodInfo*)
{
    return FloatAt<3>(&__this->x, index, kovra::ids::kLiteral_Vector3BadIndex);
}

void PalvoEngine_Vector3_set_Item(PalvoEngine_Vector3* __this, int32_t index, float value, const KovraMethodInfo*)
{
    FloatAt<3>(&__this->x, index, kovra::ids::kLiteral_Vector3BadIndex) = value;
}

// Forwards to the inline body, so a call through the method table and a direct call share one
// formula.
PalvoEngine_Vector3 PalvoEngine_Vector3_Cross_OutOfLine(PalvoEngine_Vector3 lhs, PalvoEngine_Vector3 rhs, const KovraMethodInfo* method)
{
    return PalvoEngine_Vector3_Cross(lhs, rhs, method);
}

int32_t PalvoEngine_Vector3_GetHashCode(PalvoEngine_Vector3* __this, const KovraMethodInfo*)
{
    return MixHashes(FloatHash(__this->x), FloatHash(__this->y), FloatHash(__this->z));
}

bool PalvoEngine_Vector3_Equals(PalvoEngine_Vector3* __this, System_Object* other, const KovraMethodInfo*)
{
    const auto* v = BoxedOf<PalvoEngine_Vector3>(other, kovra::ids::kType_PalvoEngine_Vector3);
    return v && FloatEquals(__this->x, v->x) && FloatEquals(__this->y, v->y) && FloatEquals(__this->z, v->z);
}

// Magnitudes up to 1e-5 (and NaN) give the zero vector.
PalvoEngine_Vector3 PalvoEngine_Vector3_Normalize_OutOfLine(PalvoEngine_Vector3 value, const KovraMethodInfo*)
{
    // The inline Normalize comes here while Mathf's constructor is pending. The result must
    // therefore come from NormalizedOf directly: calling the inline form again could lead straight
    // back into this function. (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
    EnsureMathf();
    return NormalizedOf(value);
}

PalvoEngine_Vector3 PalvoEngine_Vector3_get_normalized(PalvoEngine_Vector3* __this, const KovraMethodInfo*)
{
    // Works on a copy, so the vector behind __this keeps its length.
    return PalvoEngine_Vector3_Normalize(*__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_Normalize));
}

System_String* PalvoEngine_Vector3_ToString(PalvoEngine_Vector3* __this, const KovraMethodInfo*)
{
    return FormatValues(kovra::ids::kLiteral_Vector3Format, kovra::ids::kType_System_Single, {__this->x, __this->y, __this->z});
}

float PalvoEngine_Vector3_Dot_OutOfLine(PalvoEngine_Vector3 lhs, PalvoEngine_Vector3 rhs, const KovraMethodInfo* method)
{
    return PalvoEngine_Vector3_Dot(lhs, rhs, method);
}

// A NaN dot product passes the clamp unchanged.
float PalvoEngine_Vector3_Angle(PalvoEngine_Vector3 from, PalvoEngine_Vector3 to, const KovraMethodInfo*)
{
    EnsureMathf();
    // A vector too short to normalize becomes zero here, which makes the dot product 0 and the
    // reported angle 90 degrees.
    const PalvoEngine_Vector3 a = PalvoEngine_Vector3_Normalize(from, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_Normalize));
    const PalvoEngine_Vector3 b = PalvoEngine_Vector3_Normalize(to, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_Normalize));
    const float dot = (a.x * b.x + a.y * b.y) + a.z * b.z;
    // Rounding can leave the dot product of two unit vectors slightly above 1 or below -1, where
    // acos would return NaN.
    const float clamped = PalvoEngine_Mathf_Clamp_Single_Single_Single(dot, -1.0f, 1.0f, MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_Clamp_Single_Single_Single));
    // The factor turns radians into degrees: perpendicular inputs give acos(0) = 1.570796, times
    // 57.29578 = 90. This is the single-precision acos, whereas Mathf_Acos computes in double, so
    // swapping one for the other can change the last digits.
    return std::acos(clamped) * 57.29578f;
}

float PalvoEngine_Vector3_Distance(PalvoEngine_Vector3 a, PalvoEngine_Vector3 b, const KovraMethodInfo*)
{
    EnsureMathf();
    // (1, 2, 3) and (4, 6, 3) differ by 3, 4 and 0, so the sum is 25 and the distance 5.
    return std::sqrt(Squared3(a, b));
}

float PalvoEngine_Vector3_Magnitude(PalvoEngine_Vector3 a, const KovraMethodInfo*)
{
    EnsureMathf();
    // The squares are summed in single precision, so a component of 2e19 already overflows and the
    // magnitude becomes infinity.
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

float PalvoEngine_Vector3_get_magnitude(PalvoEngine_Vector3* __this, const KovraMethodInfo*)
{
    return PalvoEngine_Vector3_Magnitude(*__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_Magnitude));
}

// Without the root there is no use of Mathf, so no EnsureMathf is needed. Compare the result with
// a squared length.
float PalvoEngine_Vector3_SqrMagnitude(PalvoEngine_Vector3 a, const KovraMethodInfo*)
{
    return a.x * a.x + a.y * a.y + a.z * a.z;
}

float PalvoEngine_Vector3_get_sqrMagnitude(PalvoEngine_Vector3* __this, const KovraMethodInfo*)
{
    return __this->x * __this->x + __this->y * __this->y + __this->z * __this->z;
}

// Works per component, so the result can be neither input: (1, 5, 3) and (2, 4, 3) give (1, 4, 3).
// If either component of a pair is NaN, the one from rhs is returned.
PalvoEngine_Vector3 PalvoEngine_Vector3_Min(PalvoEngine_Vector3 lhs, PalvoEngine_Vector3 rhs, const KovraMethodInfo*)
{
    EnsureMathf();
    const KovraMethodInfo* min = MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_Min_Single_Single);
    return {PalvoEngine_Mathf_Min_Single_Single(lhs.x, rhs.x, min), PalvoEngine_Mathf_Min_Single_Single(lhs.y, rhs.y, min),
            PalvoEngine_Mathf_Min_Single_Single(lhs.z, rhs.z, min)};
}

PalvoEngine_Vector3 PalvoEngine_Vector3_Max(PalvoEngine_Vector3 lhs, PalvoEngine_Vector3 rhs, const KovraMethodInfo*)
{
    EnsureMathf();
    const KovraMethodInfo* max = MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_Max_Single_Single);
    return {PalvoEngine_Mathf_Max_Single_Single(lhs.x, rhs.x, max), PalvoEngine_Mathf_Max_Single_Single(lhs.y, rhs.y, max),
            PalvoEngine_Mathf_Max_Single_Single(lhs.z, rhs.z, max)};
}

PalvoEngine_Vector3 PalvoEngine_Vector3_get_zero(const KovraMethodInfo*) { return {0.0f, 0.0f, 0.0f}; }
PalvoEngine_Vector3 PalvoEngine_Vector3_get_one(const KovraMethodInfo*) { return {1.0f, 1.0f, 1.0f}; }
PalvoEngine_Vector3 PalvoEngine_Vector3_get_forward(const KovraMethodInfo*) { return {0.0f, 0.0f, 1.0f}; }
PalvoEngine_Vector3 PalvoEngine_Vector3_get_back(const KovraMethodInfo*) { return {0.0f, 0.0f, -1.0f}; }
PalvoEngine_Vector3 PalvoEngine_Vector3_get_up(const KovraMethodInfo*) { return {0.0f, 1.0f, 0.0f}; }
PalvoEngine_Vector3 PalvoEngine_Vector3_get_down(const KovraMethodInfo*) { return {0.0f, -1.0f, 0.0f}; }
PalvoEngine_Vector3 PalvoEngine_Vector3_get_left(const KovraMethodInfo*) { return {-1.0f, 0.0f, 0.0f}; }
PalvoEngine_Vector3 PalvoEngine_Vector3_get_right(const KovraMethodInfo*) { return {1.0f, 0.0f, 0.0f}; }

// The operators' bodies are inline in the header; these are their places in the method tables.
PalvoEngine_Vector3 PalvoEngine_Vector3_op_Addition_OutOfLine(PalvoEngine_Vector3 a, PalvoEngine_Vector3 b, const KovraMethodInfo* method)
{
    return PalvoEngine_Vector3_op_Addition(a, b, method);
}

PalvoEngine_Vector3 PalvoEngine_Vector3_op_Subtraction_OutOfLine(PalvoEngine_Vector3 a, PalvoEngine_Vector3 b, const KovraMethodInfo* method)
{
    return PalvoEngine_Vector3_op_Subtraction(a, b, method);
}

PalvoEngine_Vector3 PalvoEngine_Vector3_op_UnaryNegation_OutOfLine(PalvoEngine_Vector3 a, const KovraMethodInfo* method)
{
    return PalvoEngine_Vector3_op_UnaryNegation(a, method);
}

PalvoEngine_Vector3 PalvoEngine_Vector3_op_Multiply_OutOfLine(PalvoEngine_Vector3 a, float d, const KovraMethodInfo* method)
{
    return PalvoEngine_Vector3_op_Multiply(a, d, method);
}

PalvoEngine_Vector3 PalvoEngine_Vector3_op_Division_OutOfLine(PalvoEngine_Vector3 a, float d, const KovraMethodInfo* method)
{
    return PalvoEngine_Vector3_op_Division(a, d, method);
}

bool PalvoEngine_Vector3_op_Equality(PalvoEngine_Vector3 lhs, PalvoEngine_Vector3 rhs, const KovraMethodInfo*)
{
    // The threshold applies to the sum over all axes: a difference of 0.000008 on one axis passes
    // with 6.4e-11, but the same difference on two axes gives 1.28e-10 and fails.
    return Squared3(lhs, rhs) < kVectorEqualThreshold;
}

bool PalvoEngine_Vector3_op_Inequality(PalvoEngine_Vector3 lhs, PalvoEngine_Vector3 rhs, const KovraMethodInfo*)
{
    return Squared3(lhs, rhs) >= kVectorEqualThreshold;
}

// ---- Vector4 --------------------------------------------------------------------------------------

void PalvoEngine_Vector4__ctor(PalvoEngine_Vector4* __this, float x, float y, float z, float w, const KovraMethodInfo*)
{
    *__this = {x, y, z, w};
}

float PalvoEngine_Vector4_get_Item(PalvoEngine_Vector4* __this, int32_t index, const KovraMethodInfo*)
{
    return FloatAt<4>(&__this->x, index, kovra::ids::kLiteral_Vector4BadIndex);
}

void PalvoEngine_Vector4_set_Item(PalvoEngine_Vector4* __this, int32_t index, float value, const KovraMethodInfo*)
{
    FloatAt<4>(&__this->x, index, kovra::ids::kLiteral_Vector4BadIndex) = value;
}

int32_t PalvoEngine_Vector4_GetHashCode(PalvoEngine_Vector4* __this, const KovraMethodInfo*)
{
    return MixHashes(FloatHash(__this->x), FloatHash(__this->y), FloatHash(__this->z), FloatHash(__this->w));
}

bool PalvoEngine_Vector4_Equals(PalvoEngine_Vector4* __this, System_Object* other, const KovraMethodInfo*)
{
    const auto* v = BoxedOf<PalvoEngine_Vector4>(other, kovra::ids::kType_PalvoEngine_Vector4);
    return v && FloatEquals(__this->x, v->x) && FloatEquals(__this->y, v->y) && FloatEquals(__this->z, v->z) && FloatEquals(__this->w, v->w);
}

System_String* PalvoEngine_Vector4_ToString(PalvoEngine_Vector4* __this, const KovraMethodInfo*)
{
    return FormatValues(kovra::ids::kLiteral_Vector4Format, kovra::ids::kType_System_Single, {__this->x, __this->y, __this->z, __this->w});
}

float PalvoEngine_Vector4_Dot(PalvoEngine_Vector4 a, PalvoEngine_Vector4 b, const KovraMethodInfo*)
{
    // The parentheses fix the order of the additions, and float addition depends on it: (1e8 +
    // -1e8) + 1 is 1, but 1e8 + (-1e8 + 1) is 0.
    return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}

float PalvoEngine_Vector4_get_sqrMagnitude(PalvoEngine_Vector4* __this, const KovraMethodInfo*)
{
    return __this->x * __this->x + __this->y * __this->y + __this->z * __this->z + __this->w * __this->w;
}

PalvoEngine_Vector4 PalvoEngine_Vector4_get_zero(const KovraMethodInfo*) { return {0.0f, 0.0f, 0.0f, 0.0f}; }

PalvoEngine_Vector4 PalvoEngine_Vector4_op_Division(PalvoEngine_Vector4 a, float d, const KovraMethodInfo*)
{
    return {a.x / d, a.y / d, a.z / d, a.w / d};
}

// ---- Mathf ----------------------------------------------------------------------------------------

// The two limits are volatile: a full barrier before each write.
void PalvoEngine_MathfFloatLimits__cctor(const KovraMethodInfo*)
{
    // A class constructor reaches its own fields through StaticFieldData; Mathf's constructor
    // below does the same and uses StaticFields only for the other class.
    auto* statics = static_cast<PalvoEngine_MathfFloatLimits_StaticFields*>(StaticFieldData(ClassOf(kovra::ids::kType_PalvoEngine_MathfFloatLimits)));
    MemoryBarrier();
    *static_cast<volatile float*>(&statics->SmallestNormal) = 1.17549435e-38f;
    MemoryBarrier();
    *static_cast<volatile float*>(&statics->SmallestDenormal) = 1.40129846e-45f;
    // With this flag set, Mathf's constructor takes SmallestNormal as Epsilon, and the absolute
    // tolerance in Approximately follows from that.
    statics->FlushesDenormalsToZero = true;
}

void PalvoEngine_Mathf__cctor(const KovraMethodInfo*)
{
    // The limits must be filled before they are read here. From zeroed fields the flag would be
    // false and Epsilon would become 0.
    auto* limits = StaticFields<PalvoEngine_MathfFloatLimits_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_MathfFloatLimits));
    auto* statics = static_cast<PalvoEngine_Mathf_StaticFields*>(StaticFieldData(ClassOf(kovra::ids::kType_PalvoEngine_Mathf)));
    statics->Epsilon = limits->FlushesDenormalsToZero ? *static_cast<volatile float*>(&limits->SmallestNormal)
                                                      : *static_cast<volatile float*>(&limits->SmallestDenormal);
    statics->Infinity = INFINITY;
}

// Sine, cosine, arc cosine and power are computed in double and narrowed once at the end; the
// float overloads could return a different last bit.
float PalvoEngine_Mathf_Sin(float f, const KovraMethodInfo*) { return float(std::sin(double(f))); }
float PalvoEngine_Mathf_Cos(float f, const KovraMethodInfo*) { return float(std::cos(double(f))); }
float PalvoEngine_Mathf_Acos(float f, const KovraMethodInfo*) { return float(std::acos(double(f))); }
float PalvoEngine_Mathf_Sqrt(float f, const KovraMethodInfo*) { return std::sqrt(f); }
float PalvoEngine_Mathf_Abs(float f, const KovraMethodInfo*) { return std::fabs(f); }
// The order of the arguments matters for NaN: the comparison fails and b is returned, so Min(NaN,
// 1) is 1 but Min(1, NaN) is NaN. The float Max behaves the same way, and std::fmin or std::fmax
// would not.
float PalvoEngine_Mathf_Min_Single_Single(float a, float b, const KovraMethodInfo*) { return a < b ? a : b; }
int32_t PalvoEngine_Mathf_Min_Int32_Int32(int32_t a, int32_t b, const KovraMethodInfo*) { return a < b ? a : b; }
float PalvoEngine_Mathf_Max_Single_Single(float a, float b, const KovraMethodInfo*) { return a > b ? a : b; }
int32_t PalvoEngine_Mathf_Max_Int32_Int32(int32_t a, int32_t b, const KovraMethodInfo*) { return a > b ? a : b; }

float PalvoEngine_Mathf_Max_Single__(KovraArray* values, const KovraMethodInfo*)
{
    const int32_t length = int32_t(NullCheck(values)->length);
    // An empty array gives 0 and raises nothing; only a null array is caught, by the check above.
    if (length == 0) return 0.0f;
    // Starting from the first element, not from 0, keeps all-negative input right: {-3, -1, -2}
    // gives -1. A NaN in first place stays the result, while a later NaN is passed over.
    float result = LoadElement<float>(values, 0);
    for (int32_t i = 1; i < length; ++i)
        if (LoadElement<float>(values, i) > result) result = LoadElement<float>(values, i);
    return result;
}

float PalvoEngine_Mathf_Pow(float f, float p, const KovraMethodInfo*) { return float(std::pow(double(f), double(p))); }

float PalvoEngine_Mathf_Log(float f, float p, const KovraMethodInfo*)
{
    // p is the base of the logarithm, so 8 and 2 give 3. Bases such as 0 or 1 are left to the
    // library method.
    return float(System_Math_Log_Double_Double(double(f), double(p), MethodOf(kovra::ids::kMethod_System_Math_Log_Double_Double)));
}

float PalvoEngine_Mathf_Ceil(float f, const KovraMethodInfo*) { return std::ceil(f); }
float PalvoEngine_Mathf_Floor(float f, const KovraMethodInfo*) { return std::floor(f); }
float PalvoEngine_Mathf_Round(float f, const KovraMethodInfo*) { return float(RoundHalfEven(f)); }
// -2.1 gives -2 here and -3 in FloorToInt. The conversion goes through FloatToInt because a plain
// C++ cast is undefined for NaN and for values outside the int32 range.
int32_t PalvoEngine_Mathf_CeilToInt(float f, const KovraMethodInfo*) { return FloatToInt<int32_t>(double(std::ceil(f))); }
int32_t PalvoEngine_Mathf_FloorToInt(float f, const KovraMethodInfo*) { return FloatToInt<int32_t>(double(std::floor(f))); }
int32_t PalvoEngine_Mathf_RoundToInt(float f, const KovraMethodInfo*) { return FloatToInt<int32_t>(RoundHalfEven(f)); }
// Zero counts as positive, so the result is never 0; NaN fails the comparison and gives -1.
float PalvoEngine_Mathf_Sign(float f, const KovraMethodInfo*) { return f >= 0.0f ? 1.0f : -1.0f; }

float PalvoEngine_Mathf_Clamp_Single_Single_Single(float value, float min, float max, const KovraMethodInfo*)
{
    // The lower bound is tested first, which decides the result when the bounds are swapped: with
    // min 10 and max 0, a value of 5 gives 10 and a value of 12 gives 0.
    return value < min ? min : (value > max ? max : value);
}

int32_t PalvoEngine_Mathf_Clamp_Int32_Int32_Int32(int32_t value, int32_t min, int32_t max, const KovraMethodInfo*)
{
    return value < min ? min : (value > max ? max : value);
}

float PalvoEngine_Mathf_Clamp01(float value, const KovraMethodInfo*)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

float PalvoEngine_Mathf_Lerp(float a, float b, float t, const KovraMethodInfo*)
{
    // Lerp(10, 20, 0.3) is 13, and any t above 1 gives the same result as t = 1.
    return (b - a) * PalvoEngine_Mathf_Clamp01(t, MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_Clamp01)) + a;
}

bool PalvoEngine_Mathf_Approximately(float a, float b, const KovraMethodInfo*)
{
    auto* statics = StaticFields<PalvoEngine_Mathf_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_Mathf));
    const float largest = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
    // The tolerance grows with the larger operand: at one million it is about 1, so 1000000 and
    // 1000000.5 count as approximately equal.
    const float relative = 1e-06f * largest;
    // Near zero the relative tolerance vanishes. Without this floor two zeros would be tested as 0
    // < 0 and come out as different.
    const float floor = statics->Epsilon * 8.0f;
    return std::fabs(b - a) < (relative > floor ? relative : floor);
}

float PalvoEngine_Mathf_SmoothDamp(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed, float deltaTime,
                                   const KovraMethodInfo*)
{
    // currentVelocity is both input and output: the caller keeps it between calls, one variable
    // for each smoothed value. The check comes before any calculation.
    NullCheck(currentVelocity);
    // The lower limit keeps the division below finite, with k at most about 20000. A NaN fails the
    // comparison and is replaced by the limit as well.
    smoothTime = smoothTime > 0.0001f ? smoothTime : 0.0001f;
    const float k = 2.0f / smoothTime;
    const float x = k * deltaTime;
    // e approximates exp(-x) with a polynomial in the denominator. For smoothTime 0.2 and
    // deltaTime 0.02, k is 10, x is 0.2 and e is about 0.8190, against 0.8187 for the exponential.
    const float e = 1.0f / (((1.0f + x) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    float change = current - target;
    // The speed limit is applied as a limit on the distance still to cover: maxSpeed 10 and
    // smoothTime 0.2 allow 2 units. An infinite maxSpeed leaves finite distances unlimited.
    const float maxChange = maxSpeed * smoothTime;
    change = PalvoEngine_Mathf_Clamp_Single_Single_Single(change, -maxChange, maxChange, MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_Clamp_Single_Single_Single));
    // If the distance was clamped, this is a nearer target in the same direction; otherwise it is
    // the real target apart from rounding.
    const float movedTarget = current - change;
    const float temp = (*currentVelocity + k * change) * deltaTime;
    // Continuing the numbers above from 0 toward 1 at rest: change is -1, temp is -0.2, and output
    // is 1 - 1.2 * 0.8190, about 0.017. The stored velocity becomes about 1.64.
    float output = movedTarget + (change + temp) * e;
    // Detects a step that reached or passed the goal when moving down, or passed it when moving
    // up. The test uses the real target and not movedTarget, so a clamped distance can't stop the
    // motion early.
    if ((target - current > 0.0f) == (output > target))
    {
        output = target;
        *currentVelocity = (target - target) / deltaTime;
    }
    else
    {
        *currentVelocity = (*currentVelocity - k * temp) * e;
    }
    return output;
}

float PalvoEngine_Mathf_Repeat(float t, float length, const KovraMethodInfo*)
{
    // floor, unlike fmod, rounds toward negative infinity, so negative input wraps upward: t = -1
    // with length 3 gives -1 + 3 = 2, and t = 7 gives 1. A zero length gives NaN.
    return t - std::floor(t / length) * length;
}

float PalvoEngine_Mathf_InverseLerp(float a, float b, float value, const KovraMethodInfo*)
{
    // Equal ends would divide by zero below; the answer is 0 whatever value is.
    if (a == b) return 0.0f;
    // The ends may be in either order: 15 between 20 and 10 is -5 / -10 = 0.5. Values beyond an
    // end are clamped to 0 or 1.
    return PalvoEngine_Mathf_Clamp01((value - a) / (b - a), MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_Clamp01));
}
