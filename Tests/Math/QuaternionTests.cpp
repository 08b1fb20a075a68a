/*
 * Checks the conversions between quaternions, matrices and Euler angles, and the Slerp paths.
 * AxisAngle builds inputs from the half-angle formula, so the expected rotations do not rest on
 * the conversions under test. Matrix and Euler results are checked either by turning known vectors
 * or by converting there and back. For the Euler round trips, MiddleAxis picks the component that
 * must stay within 90 degrees, while WrapExpected and AngleDistance compare angles on the circle.
 */
#include <gtest/gtest.h>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Math/MathTestUtils.h"

namespace
{
// The axis may have any non-zero length, since it is normalised first. The components are x, y, z,
// w: 90 degrees about z gives about (0, 0, 0.7071, 0.7071).
Quaternionf AxisAngle(const Vector3f& axis, float degrees)
{
    const Vector3f a = Normalize(axis);
    const float h = Deg(degrees) * 0.5f;
    return Quaternionf(a.x * std::sin(h), a.y * std::sin(h), a.z * std::sin(h), std::cos(h));
}

TEST(Quaternion, ToMatrixOfQuarterTurns)
{
    struct Case
    {
        Quaternionf q;
        Vector3f in, out;
    };
    // Quarter turns about z, x and y take x to y, y to z and z to x. The 120 degree turn about the
    // diagonal cycles all three axes at once, so x again lands on y. A transposed matrix would
    // turn the other way and fail each row.
    const Case cases[] = {
        {AxisAngle(Vector3f(0, 0, 1), 90), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {AxisAngle(Vector3f(1, 0, 0), 90), Vector3f(0, 1, 0), Vector3f(0, 0, 1)},
        {AxisAngle(Vector3f(0, 1, 0), 90), Vector3f(0, 0, 1), Vector3f(1, 0, 0)},
        {AxisAngle(Vector3f(1, 1, 1), 120), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetIdentity();
        // Spoils the identity so that the check for 0 below proves QuaternionToMatrix writes
        // element 12 itself instead of leaving the old value.
        m[12] = 9.0f;
        QuaternionToMatrix(c.q, m);
        EXPECT_TRUE(VectorNear(m.MultiplyPoint3(c.in), c.out, 1e-6f));
        EXPECT_EQ(m[12], 0.0f);
        EXPECT_EQ(m[15], 1.0f);
        Matrix3x3f m3;
        QuaternionToMatrix(c.q, m3);
        EXPECT_TRUE(VectorNear(m3.MultiplyVector3(c.in), c.out, 1e-6f));
        EXPECT_TRUE(VectorNear(RotateVectorByQuat(c.q, c.in), c.out, 1e-6f));
    }
}

TEST(Quaternion, MatrixRoundTripOnBothBranches)
{
    // The trace of a rotation matrix is 1 + 2 cos(angle). So 170 degrees gives about -0.97 and 135
    // degrees about -0.41, and the last two rows have a negative trace just like the half turns,
    // but with mixed axes.
    const Quaternionf rotations[] = {
        Quaternionf::Identity(),
        AxisAngle(Vector3f(0.3f, -1, 0.2f), 40),     // trace > 0
        AxisAngle(Vector3f(1, 0, 0), 180),            // trace -1, i = 0
        AxisAngle(Vector3f(0, 1, 0), 180),            // i = 1
        AxisAngle(Vector3f(0, 0, 1), 180),            // i = 2
        AxisAngle(Vector3f(1, 2, -3), 170),
        AxisAngle(Vector3f(-2, 1, 0.5f), 135),
    };
    for (const Quaternionf& q : rotations)
    {
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        // q and -q describe the same rotation and the matrix cannot tell them apart, so the
        // comparison is by rotation and not by component.
        EXPECT_TRUE(SameRotation(MatrixToQuaternion(m), q, 1e-5f));
        Matrix4x4f m4;
        QuaternionToMatrix(q, m4);
        EXPECT_TRUE(SameRotation(MatrixToQuaternion(m4), q, 1e-5f));
    }

    // Half turn about y: the diagonal branch picks y and gives exactly (0, 1, 0, 0).
    Matrix3x3f halfY;
    halfY.SetScale(Vector3f(-1, 1, -1));
    EXPECT_TRUE(QuaternionNear(MatrixToQuaternion(halfY), Quaternionf(0, 1, 0, 0), 0.0f));

    // The result is normalised even for a scaled matrix.
    Matrix3x3f scaled;
    // The trace is 6 here, so the usual 0.5 * sqrt(trace + 1) would give w of about 1.32 without
    // normalisation.
    scaled.SetScale(Vector3f(2, 2, 2));
    EXPECT_TRUE(QuaternionNear(MatrixToQuaternion(scaled), Quaternionf(0, 0, 0, 1), 1e-7f));
}

TEST(Quaternion, EulerOrdersApplyAxesInTheirOrder)
{
    // (90, 90, 0) degrees applied to +y: X first then Y gives +x; Y first then X gives +z.
    const Vector3f angles(Deg(90), Deg(90), 0);
    struct Case
    {
        int order;
        Vector3f expected;
    };
    // With the z angle at 0, the outcome depends only on whether X comes before Y. X takes +y to
    // +z and Y then takes +z to +x; Y first leaves +y alone and X then takes it to +z.
    const Case cases[] = {
        {kOrderXYZ, Vector3f(1, 0, 0)},
        {kOrderXZY, Vector3f(1, 0, 0)},   // X, then Z (0), then Y
        {kOrderYZX, Vector3f(0, 0, 1)},   // Y leaves +y, then X
        {kOrderYXZ, Vector3f(0, 0, 1)},
        {kOrderZXY, Vector3f(1, 0, 0)},   // Z (0), X, Y
        {kOrderZYX, Vector3f(0, 0, 1)},   // Z (0), Y, X
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        EXPECT_TRUE(VectorNear(RotateVectorByQuat(EulerToQuaternion(angles, c.order), Vector3f(0, 1, 0)), c.expected, 1e-6f));
    }
}

// Brings an angle in radians into the range QuaternionToEuler is expected to return, so -45
// degrees becomes 315. The small margin leaves a value like -0.00005 as it is instead of sending
// it to almost a full turn.
float WrapExpected(float a)
{
    while (a < -0.0001f)
        a += 2.0f * kTestPI;
    while (a > 2.0f * kTestPI - 0.0001f)
        a -= 2.0f * kTestPI;
    return a;
}

// Shortest way round the circle: 359 and 1 degrees are 2 apart, not 358. Without this, a result
// just above 0 would fail against an expected value just below a full turn.
float AngleDistance(float a, float b)
{
    float d = std::fmod(std::fabs(a - b), 2.0f * kTestPI);
    return d > kTestPI ? 2.0f * kTestPI - d : d;
}

// The angle of each order that comes from the arcsine.
int MiddleAxis(int order)
{
    // Entries are Vector3f component indices, 0 for x, 1 for y and 2 for z. The order must be 0 to
    // 5.
    static const int kMiddle[6] = {1, 2, 2, 0, 0, 1};
    return kMiddle[order];
}

TEST(Quaternion, EulerRoundTripInAllSixOrders)
{
    const float triples[][3] = {
        {10, 20, 30}, {-45, 60, -120}, {170, -80, 5}, {0, 89.5f, 0}, {33, -89.5f, 250}, {359, 1, 181}, {-179, 45, 90},
    };
    for (int order = 0; order < kRotationOrderCount; ++order)
    {
        for (const auto& t : triples)
        {
            // Put the given middle-range value on the order's middle axis.
            Vector3f in(Deg(t[0]), Deg(t[2]), Deg(t[2] * 0.5f));
            // Replaces one of the three values set above. For (10, 20, 30) the angles become (10,
            // 20, 15) when y is in the middle and (20, 30, 15) when x is.
            in[MiddleAxis(order)] = Deg(t[1]);
            const Vector3f out = QuaternionToEuler(EulerToQuaternion(in, order), order);
            SCOPED_TRACE(::testing::Message() << "order " << order << " angles " << t[0] << " " << t[1] << " " << t[2]);
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_GE(out[i], -0.0001f);
                EXPECT_LE(out[i], 2.0f * kTestPI - 0.0001f);
                // The tolerance is wide because at 89.5 degrees the cosine is only about 0.0087,
                // which magnifies float error in the other two angles.
                EXPECT_LT(AngleDistance(out[i], WrapExpected(in[i])), 2e-3f) << "axis " << i;
            }
        }
    }
}

TEST(Quaternion, EulerAtGimbalLockRebuildsTheSameRotation)
{
    const float others[][2] = {{0, 0}, {30, 0}, {0, 50}, {25, -70}, {-140, 100}};
    for (int order = 0; order < kRotationOrderCount; ++order)
    {
        // At 90 degrees the first and last axes line up and only a combination of their angles is
        // fixed. The input angles cannot be recovered there, so the test compares the rebuilt
        // rotation instead.
        for (float middle : {90.0f, -90.0f, 89.99f, -89.99f})
        {
            for (const auto& o : others)
            {
                Vector3f in;
                const int m = MiddleAxis(order);
                in[m] = Deg(middle);
                in[(m + 1) % 3] = Deg(o[0]);
                in[(m + 2) % 3] = Deg(o[1]);
                const Quaternionf q = EulerToQuaternion(in, order);
                const Vector3f out = QuaternionToEuler(q, order);
                SCOPED_TRACE(::testing::Message() << "order " << order << " middle " << middle << " others " << o[0] << " " << o[1]);
                EXPECT_TRUE(SameRotation(EulerToQuaternion(out, order), q, 2e-3f));
            }
        }
    }
}

TEST(Quaternion, EulerOfIdentityAndHalfTurn)
{
    for (int order = 0; order < kRotationOrderCount; ++order)
        EXPECT_TRUE(VectorNear(QuaternionToEuler(Quaternionf::Identity(), order), Vector3f(0, 0, 0), 0.0f)) << order;

    const Vector3f e = QuaternionToEuler(Quaternionf(1, 0, 0, 0), kOrderXYZ);
    EXPECT_NEAR(e.x, kTestPI, 1e-6f);
    EXPECT_NEAR(e.y, 0.0f, 1e-6f);
    EXPECT_NEAR(e.z, 0.0f, 1e-6f);

    // Orders outside 0-5: identity and zero angles.
    EXPECT_EQ(EulerToQuaternion(Vector3f(1, 2, 3), 6), Quaternionf::Identity());
    EXPECT_TRUE(VectorNear(QuaternionToEuler(AxisAngle(Vector3f(1, 0, 0), 30), -1), Vector3f(), 0.0f));
}

TEST(Quaternion, SlerpEndsMiddleAndShortPath)
{
    const Quaternionf a = AxisAngle(Vector3f(0, 0, 1), 0);
    const Quaternionf b = AxisAngle(Vector3f(0, 0, 1), 90);
    EXPECT_TRUE(QuaternionNear(Slerp(a, b, 0.0f), a, 1e-6f));
    EXPECT_TRUE(QuaternionNear(Slerp(a, b, 1.0f), b, 1e-6f));
    // The dot product is cos(45 degrees), about 0.71, so this goes through the spherical path.
    // Halfway is a 45 degree turn, hence the half angle of 22.5.
    EXPECT_TRUE(QuaternionNear(Slerp(a, b, 0.5f), Quaternionf(0, 0, std::sin(Deg(22.5f)), std::cos(Deg(22.5f))), 1e-6f));

    // A negative dot product takes the short way: t = 1 gives -q2.
    const Quaternionf far = -AxisAngle(Vector3f(1, 0, 0), 60);
    EXPECT_TRUE(QuaternionNear(Slerp(a, far, 1.0f), -far, 1e-6f));
    EXPECT_TRUE(QuaternionNear(Slerp(a, far, 0.5f), AxisAngle(Vector3f(1, 0, 0), 30), 1e-6f));

    // Close rotations (dot >= 0.95) take the normalised linear path: unit length, in between.
    const Quaternionf c = AxisAngle(Vector3f(0, 1, 0), 10);
    const Quaternionf mid = Slerp(a, c, 0.5f);
    // Here the dot product is cos(5 degrees), about 0.996. A plain average of the two would have
    // length cos(2.5 degrees), about 0.99905, and miss this tolerance.
    EXPECT_NEAR(Magnitude(mid), 1.0f, 1e-6f);
    EXPECT_TRUE(SameRotation(mid, AxisAngle(Vector3f(0, 1, 0), 5), 1e-5f));
}
}
