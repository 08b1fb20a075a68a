// Quaternion and Matrix4x4 internal calls through the managed set's generated wrappers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "KovraSet/Methods.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Mono/EngineCallTable.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"

namespace
{
using MathBindings = ScriptingHostTest;

// Sine and cosine of 45 degrees, the half angle in the quaternion of a quarter turn.
constexpr float kRoot2 = 0.70710678f;

// Compares component by component, so q and -q count as different although they are the same
// rotation. A caller that accepts either sign has to fix the sign first.
void ExpectQuaternion(const PalvoEngine_Quaternion& q, float x, float y, float z, float w, const std::string& what)
{
    EXPECT_NEAR(q.x, x, 1e-6f) << what;
    EXPECT_NEAR(q.y, y, 1e-6f) << what;
    EXPECT_NEAR(q.z, z, 1e-6f) << what;
    EXPECT_NEAR(q.w, w, 1e-6f) << what;
}

TEST_F(MathBindings, EveryCallIsDeclaredAndRegistered)
{
    ExpectEngineCallsDeclaredAndRegistered({
        "PalvoEngine.Quaternion::INTERNAL_CALL_AngleAxis",
        "PalvoEngine.Quaternion::INTERNAL_CALL_LookRotation",
        "PalvoEngine.Quaternion::INTERNAL_CALL_Inverse",
        "PalvoEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
        "PalvoEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad",
        "PalvoEngine.Matrix4x4::INTERNAL_CALL_Inverse",
        "PalvoEngine.Matrix4x4::INTERNAL_CALL_TRS",
    });
}

TEST_F(MathBindings, AngleAxisNormalisesTheAxisAndAZeroAxisGivesTheIdentity)
{
    struct Case
    {
        float angle;
        PalvoEngine_Vector3 axis;
        PalvoEngine_Quaternion expected;
    };
    // Row one: the half angle is 90 degrees, so sine 1 times the unit axis gives y = 1 and w = 0;
    // an axis left at length 2 would give y = 2. The last row shows that an axis of length 1e-7 is
    // treated as zero, whatever the angle.
    const Case cases[] = {
        {180.0f, {0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}},
        {90.0f, {3.0f, 0.0f, 0.0f}, {kRoot2, 0.0f, 0.0f, kRoot2}},
        {-90.0f, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -kRoot2, kRoot2}},
        {90.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
        {33.0f, {0.0f, 1e-7f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        PalvoEngine_Vector3 axis = c.axis;
        PalvoEngine_Quaternion q{};
        PalvoEngine_Quaternion_INTERNAL_CALL_AngleAxis(c.angle, &axis, &q, nullptr);
        ExpectQuaternion(q, c.expected.x, c.expected.y, c.expected.z, c.expected.w, std::to_string(c.angle));
    }
}

TEST_F(MathBindings, InverseIsTheConjugateWithoutNormalising)
{
    // The squared length is 1 + 4 + 0 + 16 = 21. A true inverse would divide by it; the expected
    // result keeps w at 4 and just negates x, y and z.
    PalvoEngine_Quaternion in{1.0f, -2.0f, 0.0f, 4.0f}, out{};
    PalvoEngine_Quaternion_INTERNAL_CALL_Inverse(&in, &out, nullptr);
    EXPECT_EQ(out.x, -1.0f);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(out.w, 4.0f);
    // Sign bits flipped: +0 becomes -0.
    EXPECT_EQ(out.z, 0.0f);
    // The comparison above can't see this, because -0 equals +0 in floating point.
    EXPECT_TRUE(std::signbit(out.z));
}

TEST_F(MathBindings, LookRotationFallsBackToTheTurnFromForwardAndLogsAZeroForward)
{
    PalvoEngine_Quaternion q{};
    PalvoEngine_Vector3 forward{0.0f, 0.0f, 5.0f}, up{0.0f, 1.0f, 0.0f};
    PalvoEngine_Quaternion_INTERNAL_CALL_LookRotation(&forward, &up, &q, nullptr);
    ExpectQuaternion(q, 0.0f, 0.0f, 0.0f, 1.0f, "along z");
    // A quarter turn about y takes z onto x, hence equal y and w. Up is at right angles to forward
    // here, so the fallback isn't used.
    forward = {1.0f, 0.0f, 0.0f};
    PalvoEngine_Quaternion_INTERNAL_CALL_LookRotation(&forward, &up, &q, nullptr);
    ExpectQuaternion(q, 0.0f, kRoot2, 0.0f, kRoot2, "along x");
    EXPECT_TRUE(LoggedLines().empty());

    // Up parallel to forward: the turn that takes (0, 0, 1) onto forward, a quarter turn about -x.
    forward = {0.0f, 2.0f, 0.0f};
    PalvoEngine_Quaternion_INTERNAL_CALL_LookRotation(&forward, &up, &q, nullptr);
    // The fallback may return either of the two quaternions for this turn, so the result is
    // brought to a non-negative w before it is compared.
    const float sign = q.w < 0.0f ? -1.0f : 1.0f;
    ExpectQuaternion(PalvoEngine_Quaternion{q.x * sign, q.y * sign, q.z * sign, q.w * sign}, -kRoot2, 0.0f, 0.0f, kRoot2, "along y");
    EXPECT_TRUE(LoggedLines().empty());

    forward = {0.0f, 0.0f, 0.0f};
    // Filled with nines so that the identity found afterwards must have been written by the call,
    // not left from an earlier one.
    q = {9.0f, 9.0f, 9.0f, 9.0f};
    PalvoEngine_Quaternion_INTERNAL_CALL_LookRotation(&forward, &up, &q, nullptr);
    ExpectQuaternion(q, 0.0f, 0.0f, 0.0f, 1.0f, "zero");
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoggedLines()[0].message, "Look rotation viewing vector is zero");
    EXPECT_EQ(LoggedLines()[0].mode, 4);
}

TEST_F(MathBindings, EulerAnglesTurnAboutZThenXThenY)
{
    const float quarter = static_cast<float>(M_PI / 2);
    struct Case
    {
        PalvoEngine_Vector3 euler;
        PalvoEngine_Quaternion expected;
    };
    // Angles are in radians. Row two tells the order: turning about x first and then y gives z =
    // -0.5, while y first and then x would give z = +0.5. Row three does the same for z before x
    // through the sign of y.
    const Case cases[] = {
        {{0.0f, quarter, 0.0f}, {0.0f, kRoot2, 0.0f, kRoot2}},
        {{quarter, quarter, 0.0f}, {0.5f, 0.5f, -0.5f, 0.5f}},
        {{quarter, 0.0f, quarter}, {0.5f, -0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        PalvoEngine_Vector3 euler = c.euler;
        PalvoEngine_Quaternion q{};
        PalvoEngine_Quaternion_INTERNAL_CALL_Internal_FromEulerRad(&euler, &q, nullptr);
        ExpectQuaternion(q, c.expected.x, c.expected.y, c.expected.z, c.expected.w, "euler");
    }
}

TEST_F(MathBindings, AxisAngleOfIdentityZeroAndNonUnitRotations)
{
    struct Case
    {
        PalvoEngine_Quaternion rotation;
        PalvoEngine_Vector3 axis;
        float angle;
    };
    // The zero quaternion answers like the identity, with the x axis and angle 0. In the last row
    // w is about 2.12, outside the range of an arc cosine, so the length has to be taken out
    // before the angle comes to a quarter turn.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, 0.0f},
        {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.0f},
        {{0.0f, 0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, static_cast<float>(M_PI)},
        {{0.0f, 3.0f * kRoot2, 0.0f, 3.0f * kRoot2}, {0.0f, 1.0f, 0.0f}, static_cast<float>(M_PI / 2)},
    };
    for (const Case& c : cases)
    {
        PalvoEngine_Quaternion rotation = c.rotation;
        PalvoEngine_Vector3 axis{};
        // Starts at a value no row expects, so an angle of 0 has to be written by the call. The
        // zeroed axis does the same for the x axis answer.
        float angle = -1.0f;
        PalvoEngine_Quaternion_INTERNAL_CALL_Internal_ToAxisAngleRad(&rotation, &axis, &angle, nullptr);
        EXPECT_NEAR(angle, c.angle, 1e-5f) << c.rotation.z;
        EXPECT_NEAR(axis.x, c.axis.x, 1e-5f) << c.rotation.z;
        EXPECT_NEAR(axis.y, c.axis.y, 1e-5f) << c.rotation.z;
        EXPECT_NEAR(axis.z, c.axis.z, 1e-5f) << c.rotation.z;
    }
}

TEST_F(MathBindings, MatrixInverseIsWrittenEvenWhenSingularAndTRSIsColumnMajor)
{
    // Scale (2, 4, 8) and translation (1, 2, 3), column-major.
    PalvoEngine_Matrix4x4 m{};
    // In the field names the row comes first and the column second, so m03, m13 and m23 hold the
    // translation.
    m.m00 = 2.0f;
    m.m11 = 4.0f;
    m.m22 = 8.0f;
    m.m03 = 1.0f;
    m.m13 = 2.0f;
    m.m23 = 3.0f;
    m.m33 = 1.0f;
    PalvoEngine_Matrix4x4 inverse{};
    PalvoEngine_Matrix4x4_INTERNAL_CALL_Inverse(&m, &inverse, nullptr);
    EXPECT_FLOAT_EQ(inverse.m00, 0.5f);
    EXPECT_FLOAT_EQ(inverse.m11, 0.25f);
    EXPECT_FLOAT_EQ(inverse.m22, 0.125f);
    // The inverse undoes the translation after the scale, so each entry is -t / s: -1/2, -2/4 and
    // -3/8.
    EXPECT_FLOAT_EQ(inverse.m03, -0.5f);
    EXPECT_FLOAT_EQ(inverse.m13, -0.5f);
    EXPECT_FLOAT_EQ(inverse.m23, -0.375f);
    EXPECT_FLOAT_EQ(inverse.m33, 1.0f);

    // A zero column: what was in the result slot is replaced.
    m.m11 = 0.0f;
    std::memset(&inverse, 0x7F, sizeof(inverse));
    PalvoEngine_Matrix4x4_INTERNAL_CALL_Inverse(&m, &inverse, nullptr);
    const float* written = &inverse.m00;
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(written[i])) << i;

    PalvoEngine_Vector3 position{1.0f, 2.0f, 3.0f}, scale{2.0f, 3.0f, 4.0f};
    PalvoEngine_Quaternion quarterAboutZ{0.0f, 0.0f, kRoot2, kRoot2};
    PalvoEngine_Matrix4x4 trs{};
    PalvoEngine_Matrix4x4_INTERNAL_CALL_TRS(&position, &quarterAboutZ, &scale, &trs, nullptr);
    // Read four at a time, these are columns. The x axis, scaled by 2, turns onto y: (0, 2, 0, 0).
    // The y axis, scaled by 3, turns onto -x: (-3, 0, 0, 0). The z axis keeps its direction with
    // scale 4, and the position fills the last column.
    const float expected[16] = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    // Walks the matrix as sixteen floats in memory order, which is what makes this a check of the
    // layout as well as of the values.
    const float* actual = &trs.m00;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << i;
}
}
