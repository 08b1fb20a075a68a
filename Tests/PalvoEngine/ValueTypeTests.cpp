// The value types of the engine API as scripts compute with them: vectors, Mathf, rotations,
// matrices, colours, rectangles, boxes and planes. Expected values are worked out from the
// formulas by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "Tests/Mono/ManagedExceptionTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
using ValueTypes = ScriptingHostTest;
using namespace kovra::vm::translated;

// A NaN makes every ordered comparison false, so a case that uses it shows which way round a
// condition is tested: "greater than the limit" and "not at most the limit" part ways here.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::string Text(System_String* s)
{
    // A null string becomes the text "<null>", so a missing result fails as a readable mismatch
    // and is not dereferenced. Just the address of the first character is passed on, without a
    // length, so the text runs up to its terminating zero.
    return s ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&s->start_char)) : "<null>";
}

PalvoEngine_Vector3 V(float x, float y, float z)
{
    return {x, y, z};
}

// Compares exactly, without a tolerance, so the expected numbers have to be the very floats the
// call yields. 0 and -0 pass as equal, and a NaN component fails whatever is expected. Results
// that go through sines and cosines are checked with EXPECT_NEAR instead.
void ExpectVector(PalvoEngine_Vector3 v, float x, float y, float z, const std::string& what)
{
    EXPECT_EQ(v.x, x) << what;
    EXPECT_EQ(v.y, y) << what;
    EXPECT_EQ(v.z, z) << what;
}

TEST_F(ValueTypes, VectorEqualityUsesTheSquaredDistanceThresholdAndNaNIsNeither)
{
    // Both answers are listed because inequality is not simply the negation of equality: with a
    // NaN component the squared distance is NaN, it is neither below the threshold nor at or above
    // it, and both operators answer false.
    struct Case
    {
        PalvoEngine_Vector3 a, b;
        bool equal, unequal;
    };
    // 0.000009 squared is 8.1e-11, under the threshold of 1e-10, so the second pair counts as
    // equal although its components differ. The first pair sits on the limit, which belongs to the
    // unequal side.
    const Case cases[] = {
        {V(0, 0, 0), V(0.00001f, 0, 0), false, true},   // 1e-5 squared is the threshold itself
        {V(0, 0, 0), V(0.000009f, 0, 0), true, false},
        {V(1, 2, 3), V(1, 2, 3), true, false},
        {V(kNaN, 0, 0), V(0, 0, 0), false, false},
        {V(0, 0, 0), V(0, 0, kNaN), false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PalvoEngine_Vector3_op_Equality(c.a, c.b, nullptr), c.equal) << c.a.x << " " << c.b.x << " " << c.b.z;
        EXPECT_EQ(PalvoEngine_Vector3_op_Inequality(c.a, c.b, nullptr), c.unequal) << c.a.x << " " << c.b.x << " " << c.b.z;
    }
    // The two-component vector follows the same rule: the same 0.000009 offset is equal, and a NaN
    // is neither equal nor unequal.
    PalvoEngine_Vector2 a{0, 0}, near{0.000009f, 0}, nan{kNaN, 0};
    EXPECT_TRUE(PalvoEngine_Vector2_op_Equality(a, near, nullptr));
    EXPECT_FALSE(PalvoEngine_Vector2_op_Equality(a, nan, nullptr));
    EXPECT_FALSE(PalvoEngine_Vector2_op_Inequality(a, nan, nullptr));
}

TEST_F(ValueTypes, NormalizeAngleAndDistance)
{
    // A length has to exceed 1e-5 before the vector is divided by it; otherwise the result is the
    // zero vector. A NaN length fails that test too, so it yields zeros and does not spread NaN
    // into the components.
    ExpectVector(PalvoEngine_Vector3_Normalize(V(0.00001f, 0, 0), nullptr), 0, 0, 0, "magnitude exactly 1e-5");
    ExpectVector(PalvoEngine_Vector3_Normalize(V(0.0001f, 0, 0), nullptr), 1, 0, 0, "magnitude 1e-4");
    ExpectVector(PalvoEngine_Vector3_Normalize(V(kNaN, 0, 0), nullptr), 0, 0, 0, "NaN magnitude");
    ExpectVector(PalvoEngine_Vector3_Normalize(V(0, 3, 4), nullptr), 0, 0.6f, 0.8f, "3-4-5");
    EXPECT_EQ(PalvoEngine_Vector3_Angle(V(1, 0, 0), V(1, 0, 0), nullptr), 0.0f);
    // A zero vector has a dot product of 0 with any finite vector, and the arc cosine of 0 is 90
    // degrees. The angle to a vector without direction is therefore a right angle, not NaN.
    EXPECT_EQ(PalvoEngine_Vector3_Angle(V(1, 2, 3), V(0, 0, 0), nullptr), 90.0f);
    EXPECT_EQ(PalvoEngine_Vector3_Distance(V(1, 1, 1), V(4, 5, 1), nullptr), 5.0f);
    ExpectVector(PalvoEngine_Vector3_Cross(V(1, 0, 0), V(0, 1, 0), nullptr), 0, 0, 1, "x cross y");
    // Without the clamp, t = 1.5 would overshoot to (15, -15, 6).
    ExpectVector(PalvoEngine_Vector3_Lerp(V(0, 0, 0), V(10, -10, 4), 1.5f, nullptr), 10, -10, 4, "t clamped to 1");
}

TEST_F(ValueTypes, MathfRoundingSignAndApproximately)
{
    struct RoundCase
    {
        float in, out;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4, and the same holds below
    // zero. The first entry spells out RoundCase because the element type of the braced list is
    // deduced from it; the others can then be bare braces.
    for (const RoundCase& c : {RoundCase{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0}, {1.5f, 2}, {2.4f, 2}, {-2.6f, -3}})
        EXPECT_EQ(PalvoEngine_Mathf_Round(c.in, nullptr), c.out) << c.in;
    EXPECT_EQ(PalvoEngine_Mathf_RoundToInt(0.5f, nullptr), 0);
    EXPECT_EQ(PalvoEngine_Mathf_RoundToInt(-3.5f, nullptr), -4);
    // Zero counts as positive, and -0 does too since it compares equal to 0. NaN fails the "at
    // least zero" comparison and lands on the -1 side.
    EXPECT_EQ(PalvoEngine_Mathf_Sign(0.0f, nullptr), 1.0f);
    EXPECT_EQ(PalvoEngine_Mathf_Sign(-0.0f, nullptr), 1.0f);
    EXPECT_EQ(PalvoEngine_Mathf_Sign(kNaN, nullptr), -1.0f);
    struct ApproxCase
    {
        float a, b;
        bool expected;
    };
    // The margin grows with the operands but has a floor near zero. At 1000 a difference of 0.01,
    // one part in 100000, is too much, while about one part in ten million at 1 is accepted.
    // Against 0 the floor lies between 9e-38 and 1e-37; eight times the Epsilon checked in the
    // next test is about 9.4e-38.
    for (const ApproxCase& c : {ApproxCase{1.0f, 1.0000001f, true}, {0.0f, 1e-37f, false}, {0.0f, 9e-38f, true}, {1000.0f, 1000.01f, false}})
        EXPECT_EQ(PalvoEngine_Mathf_Approximately(c.a, c.b, nullptr), c.expected) << c.a << " " << c.b;
    // Equal ends leave a range of 0 to divide by; the answer is 0 and not the infinity that (5 -
    // 2) / 0 would give.
    EXPECT_EQ(PalvoEngine_Mathf_InverseLerp(2, 2, 5, nullptr), 0.0f);
    EXPECT_EQ(PalvoEngine_Mathf_Lerp(0, 10, 1.5f, nullptr), 10.0f);
    // NaN < 3 is false, so the second operand is taken.
    EXPECT_EQ(PalvoEngine_Mathf_Min_Single_Single(kNaN, 3.0f, nullptr), 3.0f);
    // 7.5 holds three whole lengths of 2, and 7.5 - 6 leaves 1.5.
    EXPECT_EQ(PalvoEngine_Mathf_Repeat(7.5f, 2.0f, nullptr), 1.5f);
}

TEST_F(ValueTypes, MathfStaticsComeFromTheFloatLimits)
{
    // The result is dropped on purpose. StaticFields reads the class's storage directly, so a
    // method of Mathf runs first to have the statics filled in.
    PalvoEngine_Mathf_Approximately(0, 0, nullptr);
    auto* statics = StaticFields<PalvoEngine_Mathf_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_Mathf));
    // This is the smallest normal float, 2^-126, and not the smallest denormal, 2^-149, which is
    // checked below. The choice goes with FlushesDenormalsToZero being true: a denormal Epsilon
    // would then act as 0.
    EXPECT_EQ(statics->Epsilon, 1.17549435e-38f);
    EXPECT_TRUE(std::isinf(statics->Infinity) && statics->Infinity > 0);
    // No method of this class is called here, so its statics are expected to be in place after the
    // one Mathf call above.
    auto* limits = StaticFields<PalvoEngine_MathfFloatLimits_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_MathfFloatLimits));
    EXPECT_EQ(limits->SmallestDenormal, 1.40129846e-45f);
    EXPECT_TRUE(limits->FlushesDenormalsToZero);
}

TEST_F(ValueTypes, SmoothDampClampsTheTimeAndStopsExactlyAtAnOvershotTarget)
{
    float zeroTime = 0.0f, smallestTime = 0.0f;
    // A smoothing time of 0 is raised to 0.0001, so both calls must agree bit for bit in the
    // result and in the velocity they write back. Each call gets its own velocity variable,
    // because the first would otherwise change the second's input.
    EXPECT_EQ(PalvoEngine_Mathf_SmoothDamp(0.0f, 10.0f, &zeroTime, 0.0f, 1e9f, 0.1f, nullptr),
              PalvoEngine_Mathf_SmoothDamp(0.0f, 10.0f, &smallestTime, 0.0001f, 1e9f, 0.1f, nullptr));
    EXPECT_EQ(zeroTime, smallestTime);
    // From 0 towards 1 at speed 100 the step lands at 8.2: past the target, so exactly on it.
    float velocity = 100.0f;
    EXPECT_EQ(PalvoEngine_Mathf_SmoothDamp(0.0f, 1.0f, &velocity, 1.0f, 1e9f, 0.1f, nullptr), 1.0f);
    // After landing on the target the velocity is worked out anew as the remaining distance over
    // the time step, 0 / 0.1 = 0, so the old speed of 100 does not carry into the next step.
    EXPECT_EQ(velocity, 0.0f);
    // Already there with no time passing: the same branch divides 0 by 0.
    velocity = 0.0f;
    EXPECT_EQ(PalvoEngine_Mathf_SmoothDamp(1.0f, 1.0f, &velocity, 1.0f, 1e9f, 0.0f, nullptr), 1.0f);
    // NaN equals nothing, itself included, so isnan is needed here where EXPECT_EQ would fail.
    EXPECT_TRUE(std::isnan(velocity));
}

TEST_F(ValueTypes, MaxOfAnArray)
{
    KovraArray* empty = NewArray(ClassOf(kovra::ids::kType_System_Single), 0);
    // An empty array gives 0 and does not raise, so a caller cannot tell it from an array whose
    // largest item is 0. A null array does raise, as the last line checks.
    EXPECT_EQ(PalvoEngine_Mathf_Max_Single__(empty, nullptr), 0.0f);
    KovraArray* values = NewArray(ClassOf(kovra::ids::kType_System_Single), 4);
    // The largest item appears twice and the first one is negative, so neither a repeated maximum
    // nor a start value of the first item may disturb the answer.
    const float items[] = {-3, 7, 7, 2};
    for (int i = 0; i < 4; ++i) StoreValue(values, i, items[i]);
    EXPECT_EQ(PalvoEngine_Mathf_Max_Single__(values, nullptr), 7.0f);
    EXPECT_EQ(RaisedBy([] { PalvoEngine_Mathf_Max_Single__(nullptr, nullptr); }).className, "NullReferenceException");
}

TEST_F(ValueTypes, IndexersOutsideTheirRangeRaiseAndChangeNothing)
{
    PalvoEngine_Vector2 v2{1, 2};
    PalvoEngine_Vector3 v3{1, 2, 3};
    PalvoEngine_Vector4 v4{1, 2, 3, 4};
    PalvoEngine_Color color{0.1f, 0.2f, 0.3f, 0.4f};
    PalvoEngine_Matrix4x4 m = PalvoEngine_Matrix4x4_get_identity(nullptr);
    // The indices lie directly outside the range, at -1 or at the member count, where an
    // off-by-one test would let them through. The matrix write at row 0, column 4 comes to element
    // 0 + 4 * 4 = 16, one past the last.
    const std::function<void()> calls[] = {
        [&] { PalvoEngine_Vector2_get_Item(&v2, 2, nullptr); },
        [&] { PalvoEngine_Vector3_get_Item(&v3, -1, nullptr); },
        [&] { PalvoEngine_Vector3_set_Item(&v3, 3, 9, nullptr); },
        [&] { PalvoEngine_Vector4_set_Item(&v4, -1, 9, nullptr); },
        [&] { PalvoEngine_Color_set_Item(&color, 4, 9, nullptr); },
        [&] { PalvoEngine_Matrix4x4_get_Item_Int32(&m, 16, nullptr); },
        [&] { PalvoEngine_Matrix4x4_get_Item_Int32(&m, -1, nullptr); },
        [&] { PalvoEngine_Matrix4x4_set_Item_Int32_Int32_Single(&m, 0, 4, 9, nullptr); },
        [&] { PalvoEngine_Matrix4x4_GetColumn(&m, 4, nullptr); },
    };
    for (size_t i = 0; i < std::size(calls); ++i)
        EXPECT_EQ(RaisedBy(calls[i]).className, "IndexOutOfRangeException") << "call " << i;
    // The refused write at index 3 carried a 9, so a 9 in any component would mean that the setter
    // stored before it tested.
    ExpectVector(v3, 1, 2, 3, "after the refused writes");
    EXPECT_EQ(v4.x, 1.0f);
    EXPECT_EQ(color.a, 0.4f);
    EXPECT_EQ(PalvoEngine_Vector4_get_Item(&v4, 3, nullptr), 4.0f);
    // The two-index form has no range test of its own: row 4, column 0 reads m01.
    m.m01 = 5.0f;
    // Elements are numbered row + 4 * column, so row 4, column 0 and row 0, column 1 both come to
    // element 4. Row 3, column 3 comes to 3 + 12 = 15, the last one.
    EXPECT_EQ(PalvoEngine_Matrix4x4_get_Item_Int32_Int32(&m, 4, 0, nullptr), 5.0f);
    m.m33 = 7.0f;
    EXPECT_EQ(PalvoEngine_Matrix4x4_get_Item_Int32_Int32(&m, 3, 3, nullptr), 7.0f);
}

TEST_F(ValueTypes, FloatEqualsAndHashesFollowTheClassLibrary)
{
    PalvoEngine_Vector3 nan = V(kNaN, 1, 2), zero = V(0, 0, 0), negativeZero = V(-0.0f, 0, 0);
    // Equals goes by the class library's float rule, under which NaN equals NaN, unlike the ==
    // operator, which answers false for it in the first test. The other operand is boxed because
    // Equals takes an object.
    EXPECT_TRUE(PalvoEngine_Vector3_Equals(&nan, reinterpret_cast<System_Object*>(Box(ClassOf(kovra::ids::kType_PalvoEngine_Vector3), &nan)), nullptr));
    // -0 equals 0 but hashes differently: the raw bits.
    EXPECT_TRUE(PalvoEngine_Vector3_Equals(&zero, reinterpret_cast<System_Object*>(Box(ClassOf(kovra::ids::kType_PalvoEngine_Vector3), &negativeZero)), nullptr));
    EXPECT_EQ(PalvoEngine_Vector3_GetHashCode(&zero, nullptr), 0);
    // x enters the hash unshifted, so the sign bit of -0 is the entire result.
    EXPECT_EQ(PalvoEngine_Vector3_GetHashCode(&negativeZero, nullptr), int32_t(0x80000000u));
    // (1, 1, 1): 0x3F800000 ^ 0xFE000000 ^ 0x0FE00000.
    PalvoEngine_Vector3 ones = V(1, 1, 1);
    // 1.0f has the bits 0x3F800000. y is shifted left by 2 and z right by 2 before the exclusive
    // or, which gives 0xCE600000. The cast to unsigned avoids comparing a negative int with it.
    EXPECT_EQ(uint32_t(PalvoEngine_Vector3_GetHashCode(&ones, nullptr)), 0x3F800000u ^ 0xFE000000u ^ 0x0FE00000u);
    // A boxed value of another type is never equal.
    PalvoEngine_Vector4 four{0, 0, 0, 0};
    // The components are zeros on both sides, so the boxed type alone decides the answer. Null is
    // likewise unequal and does not raise.
    EXPECT_FALSE(PalvoEngine_Vector3_Equals(&zero, reinterpret_cast<System_Object*>(Box(ClassOf(kovra::ids::kType_PalvoEngine_Vector4), &four)), nullptr));
    EXPECT_FALSE(PalvoEngine_Vector3_Equals(&zero, nullptr, nullptr));
}

TEST_F(ValueTypes, TextFormsShowOneDecimalPerVectorComponent)
{
    PalvoEngine_Vector3 v = V(1, 2, 3);
    EXPECT_EQ(Text(PalvoEngine_Vector3_ToString(&v, nullptr)), "(1.0, 2.0, 3.0)");
    PalvoEngine_Vector3 rounding = V(0.05f, -0.04f, 1234.56f);
    // -0.04 rounds to zero and loses its minus sign, and thousands get no separator.
    EXPECT_EQ(Text(PalvoEngine_Vector3_ToString(&rounding, nullptr)), "(0.1, 0.0, 1234.6)");
    PalvoEngine_Vector2 two{-1.25f, 0.5f};
    // -1.25 is exact in binary, so this is a true half: it rounds away from zero to -1.3, where
    // Mathf's half-to-even rule would give -1.2.
    EXPECT_EQ(Text(PalvoEngine_Vector2_ToString(&two, nullptr)), "(-1.3, 0.5)");
    PalvoEngine_Color32 bytes{255, 0, 127, 255};
    EXPECT_EQ(Text(PalvoEngine_Color32_ToString(&bytes, nullptr)), "RGBA(255, 0, 127, 255)");
    // The struct is filled directly, so the second vector holds the extents, half the size, and
    // not the size that the constructor takes.
    PalvoEngine_Bounds box{V(1, 2, 3), V(0.5f, 0.5f, 0.5f)};
    EXPECT_EQ(Text(PalvoEngine_Bounds_ToString(&box, nullptr)), "Center: (1.0, 2.0, 3.0), Extents: (0.5, 0.5, 0.5)");
}

TEST_F(ValueTypes, QuaternionProductRotationAndInequality)
{
    const PalvoEngine_Quaternion identity = PalvoEngine_Quaternion_get_identity(nullptr);
    struct Case
    {
        PalvoEngine_Quaternion other;
        bool unequal;
    };
    // Against the identity the dot product is just the other w, so the cases vary w around the
    // limit of 0.999999. w = -1 stands for the same rotation but has a dot product of -1 and
    // counts as unequal. A NaN product is not at or below the limit, so it does not.
    const Case cases[] = {
        {{0, 0, 0, 1}, false},
        {{0, 0, 0, 0.9999995f}, false},
        {{0, 0, 0, 0.999998f}, true},
        {{0, 0, 0, -1}, true},
        {{kNaN, 0, 0, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PalvoEngine_Quaternion_op_Inequality(identity, c.other, nullptr), c.unequal) << c.other.w;
    const PalvoEngine_Quaternion q{0.5f, -0.5f, 0.5f, 0.5f};
    const PalvoEngine_Quaternion product = PalvoEngine_Quaternion_op_Multiply_Quaternion_Quaternion(identity, q, nullptr);
    EXPECT_EQ(product.x, q.x);
    EXPECT_EQ(product.y, q.y);
    EXPECT_EQ(product.z, q.z);
    EXPECT_EQ(product.w, q.w);
    // A quarter turn about y: (1.5, 0, 1.5) goes to (1.5, 0, -1.5).
    const PalvoEngine_Quaternion quarter = PalvoEngine_Quaternion_AngleAxis(90.0f, V(0, 1, 0), nullptr);
    const PalvoEngine_Vector3 turned = PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3(quarter, V(1.5f, 0, 1.5f), nullptr);
    // The sine and cosine of 45 degrees are rounded floats, so the turned vector is compared with
    // a tolerance.
    EXPECT_NEAR(turned.x, 1.5f, 1e-6f);
    EXPECT_NEAR(turned.y, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.z, -1.5f, 1e-6f);
    const PalvoEngine_Quaternion euler = PalvoEngine_Quaternion_Euler(0, 90, 0, nullptr);
    EXPECT_FALSE(PalvoEngine_Quaternion_op_Inequality(euler, quarter, nullptr));
}

// The arithmetic with inline bodies: what a method record runs (reflection, delegates) is the
// out-of-line body, and it answers as the inline form does.
TEST_F(ValueTypes, InlineArithmeticAndTheMethodTablesBodiesAgree)
{
    // methodPointer carries no usable signature, so each use casts it to the function type of its
    // method. The alias must match parameters and return type exactly, the trailing
    // KovraMethodInfo pointer included.
    auto code = [](uint32_t method) { return MethodOf(method)->methodPointer; };
    using V3V3 = PalvoEngine_Vector3 (*)(PalvoEngine_Vector3, PalvoEngine_Vector3, const KovraMethodInfo*);
    using V3F = PalvoEngine_Vector3 (*)(PalvoEngine_Vector3, float, const KovraMethodInfo*);
    using V3 = PalvoEngine_Vector3 (*)(PalvoEngine_Vector3, const KovraMethodInfo*);
    using Dot = float (*)(PalvoEngine_Vector3, PalvoEngine_Vector3, const KovraMethodInfo*);
    using QQ = PalvoEngine_Quaternion (*)(PalvoEngine_Quaternion, PalvoEngine_Quaternion, const KovraMethodInfo*);
    using QV = PalvoEngine_Vector3 (*)(PalvoEngine_Quaternion, PalvoEngine_Vector3, const KovraMethodInfo*);
    // Makes sure that the table leads to the separate body; otherwise the comparisons below could
    // be running the same code twice.
    EXPECT_EQ(reinterpret_cast<void*>(code(kovra::ids::kMethod_PalvoEngine_Vector3_Cross)), reinterpret_cast<void*>(&PalvoEngine_Vector3_Cross_OutOfLine));

    const PalvoEngine_Vector3 a = V(1, 2, 3), b = V(4, 5, 6);
    struct Case
    {
        const char* what;
        PalvoEngine_Vector3 table, inlined;
        float x, y, z;
    };
    // Each row holds both results and one expectation worked out by hand, so the two forms cannot
    // pass by sharing an error. For the cross product: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 =
    // -3.
    const Case cases[] = {
        {"cross", reinterpret_cast<V3V3>(code(kovra::ids::kMethod_PalvoEngine_Vector3_Cross))(a, b, nullptr), PalvoEngine_Vector3_Cross(a, b, nullptr), -3, 6, -3},
        {"plus", reinterpret_cast<V3V3>(code(kovra::ids::kMethod_PalvoEngine_Vector3_op_Addition))(a, b, nullptr), PalvoEngine_Vector3_op_Addition(a, b, nullptr), 5, 7, 9},
        {"minus", reinterpret_cast<V3V3>(code(kovra::ids::kMethod_PalvoEngine_Vector3_op_Subtraction))(a, b, nullptr), PalvoEngine_Vector3_op_Subtraction(a, b, nullptr),
         -3, -3, -3},
        {"negated", reinterpret_cast<V3>(code(kovra::ids::kMethod_PalvoEngine_Vector3_op_UnaryNegation))(a, nullptr), PalvoEngine_Vector3_op_UnaryNegation(a, nullptr),
         -1, -2, -3},
        {"times", reinterpret_cast<V3F>(code(kovra::ids::kMethod_PalvoEngine_Vector3_op_Multiply))(a, 2, nullptr), PalvoEngine_Vector3_op_Multiply(a, 2, nullptr), 2, 4, 6},
        {"divided", reinterpret_cast<V3F>(code(kovra::ids::kMethod_PalvoEngine_Vector3_op_Division))(b, 2, nullptr), PalvoEngine_Vector3_op_Division(b, 2, nullptr), 2, 2.5f, 3},
        {"normalised", reinterpret_cast<V3>(code(kovra::ids::kMethod_PalvoEngine_Vector3_Normalize))(V(0, 3, 4), nullptr), PalvoEngine_Vector3_Normalize(V(0, 3, 4), nullptr),
         0, 0.6f, 0.8f},
        {"normalised tiny", reinterpret_cast<V3>(code(kovra::ids::kMethod_PalvoEngine_Vector3_Normalize))(V(0.00001f, 0, 0), nullptr),
         PalvoEngine_Vector3_Normalize(V(0.00001f, 0, 0), nullptr), 0, 0, 0},
        // Half a turn about z: (1, 2, 3) goes to (-1, -2, 3).
        {"rotated", reinterpret_cast<QV>(code(kovra::ids::kMethod_PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3))({0, 0, 1, 0}, a, nullptr),
         PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3({0, 0, 1, 0}, a, nullptr), -1, -2, 3},
    };
    for (const Case& c : cases)
    {
        ExpectVector(c.table, c.x, c.y, c.z, std::string(c.what) + " (method table)");
        ExpectVector(c.inlined, c.x, c.y, c.z, std::string(c.what) + " (inline)");
    }
    // 1*4 + 2*5 + 3*6 = 32.
    EXPECT_EQ(reinterpret_cast<Dot>(code(kovra::ids::kMethod_PalvoEngine_Vector3_Dot))(a, b, nullptr), 32.0f);
    EXPECT_EQ(PalvoEngine_Vector3_Dot(a, b, nullptr), 32.0f);
    // i * j = k.
    for (const PalvoEngine_Quaternion q : {reinterpret_cast<QQ>(code(kovra::ids::kMethod_PalvoEngine_Quaternion_op_Multiply_Quaternion_Quaternion))({1, 0, 0, 0}, {0, 1, 0, 0}, nullptr),
                                           PalvoEngine_Quaternion_op_Multiply_Quaternion_Quaternion({1, 0, 0, 0}, {0, 1, 0, 0}, nullptr)})
    {
        EXPECT_EQ(q.x, 0.0f);
        EXPECT_EQ(q.y, 0.0f);
        // The sign also fixes the operand order, since j * i would give -1 here.
        EXPECT_EQ(q.z, 1.0f);
        EXPECT_EQ(q.w, 0.0f);
    }
}

TEST_F(ValueTypes, MatrixPointTransformAndRowOrderText)
{
    PalvoEngine_Matrix4x4 trs = PalvoEngine_Matrix4x4_TRS(V(1, 2, 3), PalvoEngine_Quaternion_get_identity(nullptr), V(1, 1, 1), nullptr);
    ExpectVector(PalvoEngine_Matrix4x4_MultiplyPoint3x4(&trs, V(0, 0, 0), nullptr), 1, 2, 3, "translation");
    PalvoEngine_Matrix4x4 m = {};
    // Each element holds its own index, so the text and the columns below show directly which
    // element was read.
    for (int i = 0; i < 16; ++i) PalvoEngine_Matrix4x4_set_Item_Int32_Single(&m, i, float(i), nullptr);
    // Memory is column by column; the text lists row 0 first: elements 0, 4, 8, 12.
    EXPECT_EQ(Text(PalvoEngine_Matrix4x4_ToString(&m, nullptr)).substr(0, 32), "0.00000\t4.00000\t8.00000\t12.00000");
    // Column 1 is the run of elements 4 to 7, hence x = 4 and w = 7.
    const PalvoEngine_Vector4 column = PalvoEngine_Matrix4x4_GetColumn(&m, 1, nullptr);
    EXPECT_EQ(column.x, 4.0f);
    EXPECT_EQ(column.w, 7.0f);
}

TEST_F(ValueTypes, ColoursConvertByTruncationAndBack)
{
    struct Case
    {
        PalvoEngine_Color in;
        PalvoEngine_Color32 out;
    };
    // Components are clamped to 0..1, multiplied by 255 and cut off: 0.5 gives 127.5 and so 127,
    // 0.999 gives 254.7 and so 254, 0.25 gives 63.75 and so 63. NaN becomes 0.
    const Case cases[] = {
        {{1.5f, -0.2f, 0.5f, 1.0f}, {255, 0, 127, 255}},
        {{0.999f, kNaN, 0.0f, 0.25f}, {254, 0, 0, 63}},
    };
    for (const Case& c : cases)
    {
        const PalvoEngine_Color32 got = PalvoEngine_Color32_op_Implicit_Color(c.in, nullptr);
        EXPECT_EQ(got.r, c.out.r);
        EXPECT_EQ(got.g, c.out.g);
        EXPECT_EQ(got.b, c.out.b);
        EXPECT_EQ(got.a, c.out.a);
    }
    // The way back divides by 255, so 128 becomes 0.50196 and not 0.5. A colour of 0.5 that goes
    // to 127 and back therefore does not return to its start.
    const PalvoEngine_Color back = PalvoEngine_Color32_op_Implicit_Color32({255, 0, 128, 64}, nullptr);
    EXPECT_EQ(back.r, 1.0f);
    EXPECT_EQ(back.g, 0.0f);
    EXPECT_EQ(back.b, 0.50196081f);
    EXPECT_EQ(back.a, 0.25098041f);
}

TEST_F(ValueTypes, RectanglesContainOverlapAndMoveTheirEdges)
{
    PalvoEngine_Rect r{0, 0, 5, 1};
    // The low edges belong to the rectangle and the high edges do not, so rectangles laid side by
    // side do not both claim a shared edge.
    EXPECT_TRUE(PalvoEngine_Rect_Contains_Vector2(&r, {0, 0}, nullptr));
    EXPECT_FALSE(PalvoEngine_Rect_Contains_Vector2(&r, {5, 0}, nullptr));
    // A width of -1 puts the high edge at -1, below the low edge at 0, and no x is at least 0 and
    // less than -1.
    PalvoEngine_Rect negative{0, 0, -1, 1};
    EXPECT_FALSE(PalvoEngine_Rect_Contains_Vector2(&negative, {-0.5f, 0.5f}, nullptr));
    PalvoEngine_Rect unit{0, 0, 1, 1};
    EXPECT_FALSE(PalvoEngine_Rect_Overlaps_Rect(&unit, {1, 0, 1, 1}, nullptr));
    // The other rectangle runs from x = 2 back to 0.5. Taken as it stands, its low edge 2 is not
    // below 1, so there is no overlap; with the flag set its edges are put in order first, and 0.5
    // to 2 meets 0 to 1.
    EXPECT_FALSE(PalvoEngine_Rect_Overlaps_Rect_Boolean(&unit, {2, 0, -1.5f, 1}, false, nullptr));
    EXPECT_TRUE(PalvoEngine_Rect_Overlaps_Rect_Boolean(&unit, {2, 0, -1.5f, 1}, true, nullptr));
    PalvoEngine_Rect moved = r;
    // Moving one edge keeps the opposite one in place. The right edge stays at 5, so the width
    // shrinks to 3; set_xMax below keeps the left edge at 0.
    PalvoEngine_Rect_set_xMin(&moved, 2, nullptr);
    EXPECT_EQ(moved.m_XMin, 2.0f);
    EXPECT_EQ(moved.m_Width, 3.0f);
    PalvoEngine_Rect cut = r;
    PalvoEngine_Rect_set_xMax(&cut, 2, nullptr);
    EXPECT_EQ(cut.m_XMin, 0.0f);
    EXPECT_EQ(cut.m_Width, 2.0f);
    PalvoEngine_Rect nan{kNaN, 0, 1, 1};
    EXPECT_FALSE(PalvoEngine_Rect_op_Equality(nan, nan, nullptr));
}

TEST_F(ValueTypes, BoundsGrowToAPointAndPlanesCastRays)
{
    PalvoEngine_Bounds box;
    PalvoEngine_Bounds__ctor(&box, V(0, 0, 0), V(1, 1, 1), nullptr);
    // The constructor takes the full size, so the box starts from -0.5 to 0.5. Reaching x = 10
    // makes the span -0.5 to 10: the centre is 4.75 and the half length 5.25, while y and z keep
    // theirs.
    PalvoEngine_Bounds_Encapsulate(&box, V(10, 0, 0), nullptr);
    ExpectVector(box.m_Center, 4.75f, 0, 0, "centre");
    ExpectVector(box.m_Extents, 5.25f, 0.5f, 0.5f, "extents");

    PalvoEngine_Plane ground;
    // The normal comes first, then a point on the plane. (0, 2, 0) is brought to length 1, and the
    // distance is minus the dot product of normal and point, -1; without normalising it would be
    // -2.
    PalvoEngine_Plane__ctor(&ground, V(0, 2, 0), V(0, 1, 0), nullptr);
    EXPECT_EQ(ground.m_Distance, -1.0f);
    struct Case
    {
        PalvoEngine_Vector3 origin, direction;
        bool hit;
        float enter;
    };
    // The distance along the ray is (-5 + 1) divided by the direction's y: -4 / -1 = 4 for the
    // hit. Pointing up it is -4, which is reported although the call returns false, so callers
    // must look at the result before using it.
    const Case cases[] = {
        {V(0, 5, 0), V(0, -1, 0), true, 4.0f},
        {V(0, 5, 0), V(0, 1, 0), false, -4.0f},  // pointing away: behind the origin
        {V(0, 5, 0), V(1, 0, 0), false, 0.0f},   // parallel
    };
    for (const Case& c : cases)
    {
        PalvoEngine_Ray ray;
        PalvoEngine_Ray__ctor(&ray, c.origin, c.direction, nullptr);
        // Starts at a value that no case expects, so the check below also proves that the call
        // writes it on a miss and for a parallel ray.
        float enter = 99.0f;
        EXPECT_EQ(PalvoEngine_Plane_Raycast(&ground, ray, &enter, nullptr), c.hit) << c.direction.y;
        EXPECT_EQ(enter, c.enter) << c.direction.y;
    }
    PalvoEngine_Ray zero;
    PalvoEngine_Ray__ctor(&zero, V(1, 1, 1), V(0, 0, 0), nullptr);
    // A direction without length stays zero and is not turned into NaN by a division.
    ExpectVector(zero.m_Direction, 0, 0, 0, "zero direction");
}
}
