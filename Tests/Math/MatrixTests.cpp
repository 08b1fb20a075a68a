/*
 * Checks matrix inversion, determinants, projections, construction and array transforms, plus
 * look-at and from-to rotations. Expected matrices are written row by row through MatrixFromRows,
 * while raw m_Data arrays are compared in storage order, which is column by column. Where no
 * simple inverse is at hand, a matrix is multiplied by its inverse and compared with the identity.
 * Failure tests fill the output with other values first, so that what the function leaves there on
 * failure can be seen.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Math/MathTestUtils.h"

namespace
{
struct InverseCase
{
    const char* name;
    Matrix4x4f in;
    Matrix4x4f expected;
};

TEST(Matrix4x4, InvertGeneralGivesHandComputedInverses)
{
    // In the last case the inverse translation is the negated (5, 0, 0) turned back by 90 degrees,
    // which gives (0, 5, 0).
    const InverseCase cases[] = {
        {"translation", MatrixFromRows({1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}),
            MatrixFromRows({1, 0, 0, -1, 0, 1, 0, -2, 0, 0, 1, -3, 0, 0, 0, 1})},
        {"scale", MatrixFromRows({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1}),
            MatrixFromRows({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1})},
        // Zero on the diagonal: needs row pivoting.
        {"needs pivoting", MatrixFromRows({2, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}),
            MatrixFromRows({0.5f, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, -0.5f, 0, 0, 1})},
        {"projective row", MatrixFromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 1}),
            MatrixFromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1})},
        {"rotation 90 about z with translation", MatrixFromRows({0, -1, 0, 5, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
            MatrixFromRows({0, 1, 0, 0, -1, 0, 0, 5, 0, 0, 1, 0, 0, 0, 0, 1})},
    };
    for (const InverseCase& c : cases)
    {
        // Adds the case name to failures reported inside this loop pass.
        SCOPED_TRACE(c.name);
        Matrix4x4f out;
        ASSERT_TRUE(Matrix4x4f::InvertGeneral(c.in, out));
        EXPECT_TRUE(MatrixNear(out, c.expected, 1e-6f));

        // In place gives the same.
        Matrix4x4f inPlace = c.in;
        // Input and output are the same object, so the function must not lose source elements
        // while it writes.
        ASSERT_TRUE(Matrix4x4f::InvertGeneral(inPlace, inPlace));
        EXPECT_TRUE(MatrixNear(inPlace, c.expected, 1e-6f));
    }
}

TEST(Matrix4x4, InvertGeneralOfAGeneralMatrixMultipliesBackToIdentity)
{
    // This matrix has no special structure, so the inverse is checked through the product instead
    // of by listed elements.
    const Matrix4x4f m = MatrixFromRows({3, 1, -2, 4, 0.5f, -7, 2, 1, 6, 2, 1, -3, 1, 1, 1, 2});
    Matrix4x4f inv;
    ASSERT_TRUE(Matrix4x4f::InvertGeneral(m, inv));
    Matrix4x4f product = m;
    product *= inv;
    EXPECT_TRUE(MatrixNear(product, Identity4(), 1e-5f));
}

TEST(Matrix4x4, SingularInversesFailWithAllZeroResult)
{
    const Matrix4x4f singular[] = {
        MatrixFromRows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        MatrixFromRows({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0}),   // dependent rows
        MatrixFromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}),   // zero (3, 3) only
        MatrixFromRows({1, 0, 5, 0, 0, 1, 6, 0, 0, 0, 0, 0, 0, 0, 7, 1}),   // zero row 2
    };
    for (const Matrix4x4f& m : singular)
    {
        // Starts as the identity, so the zeros expected after the failure must come from the call.
        Matrix4x4f out = Identity4();
        EXPECT_FALSE(Matrix4x4f::InvertGeneral(m, out));
        EXPECT_TRUE(MatrixNear(out, MatrixFromRows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0.0f));
    }

    Matrix3x3f m3;
    // A zero on the y scale makes the determinant 0. Invert works in place, so the matrix itself
    // is cleared.
    m3.SetScale(Vector3f(1.0f, 0.0f, 2.0f));
    EXPECT_FALSE(m3.Invert());
    for (float e : m3.m_Data)
        EXPECT_EQ(e, 0.0f);
}

TEST(Matrix4x4, InvertAffine3DHandlesScaleAndTranslationAndFailsBelowThreshold)
{
    Matrix4x4f out;
    // Scale and translation are both (2, 4, 8), so each inverse translation is -2/2 = -4/4 = -8/8
    // = -1.
    const Matrix4x4f m = MatrixFromRows({2, 0, 0, 2, 0, 4, 0, 4, 0, 0, 8, 8, 0, 0, 0, 1});
    ASSERT_TRUE(Matrix4x4f::InvertAffine3D(m, out));
    EXPECT_TRUE(MatrixNear(out, MatrixFromRows({0.5f, 0, 0, -1, 0, 0.25f, 0, -1, 0, 0, 0.125f, -1, 0, 0, 0, 1}), 1e-7f));

    // Determinant 1e-13: its square is 1e-26, below the 1e-25 limit.
    Matrix4x4f tiny;
    tiny.SetScale(Vector3f(1e-13f, 1.0f, 1.0f));
    // Clears the earlier result, so the zeros checked below belong to this call.
    out.SetIdentity();
    EXPECT_FALSE(Matrix4x4f::InvertAffine3D(tiny, out));
    EXPECT_TRUE(MatrixNear(out, MatrixFromRows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0.0f));

    // Determinant 1e-12 squares to 1e-24, just above the limit, so this one inverts.
    tiny.SetScale(Vector3f(1e-12f, 1.0f, 1.0f));
    ASSERT_TRUE(Matrix4x4f::InvertAffine3D(tiny, out));
    // At 1e12 a tolerance of 1e6 is one part in a million, roughly what float precision allows.
    EXPECT_NEAR(out.Get(0, 0), 1e12f, 1e6f);

    // In place, with a rotation: the inverse of a rigid motion.
    Matrix4x4f rigid;
    rigid.SetTranslationRotation(Vector3f(1, 2, 3), Quaternionf(0, 0, std::sin(Deg(45)), std::cos(Deg(45))));
    Matrix4x4f copy = rigid;
    ASSERT_TRUE(Matrix4x4f::InvertAffine3D(copy, copy));
    copy *= rigid;
    EXPECT_TRUE(MatrixNear(copy, Identity4(), 1e-6f));
}

TEST(Matrix4x4, DeterminantOfKnownMatrices)
{
    EXPECT_FLOAT_EQ(MatrixFromRows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 5}).GetDeterminant(), 120.0f);
    // Swapping two rows of the identity flips the sign.
    EXPECT_FLOAT_EQ(MatrixFromRows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).GetDeterminant(), -1.0f);
    EXPECT_FLOAT_EQ(MatrixFromRows({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0}).GetDeterminant(), 0.0f);
    // The last column is (0, 0, 0, 1), so the sevens do not contribute and 1 * 4 - 2 * 3 = -2
    // remains.
    EXPECT_FLOAT_EQ(MatrixFromRows({1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 7, 7, 7, 1}).GetDeterminant(), -2.0f);
}

TEST(Matrix4x4, ScaleTypeClassifiesColumns)
{
    Matrix4x4f rotation;
    // Normalizing matters: the matrix must be a pure rotation to classify as unscaled. The
    // translation must not affect the result.
    rotation.SetTranslationRotation(Vector3f(5, 6, 7), Normalize(Quaternionf(0.3f, -0.5f, 0.2f, 0.8f)));
    Matrix4x4f uniform, nonUniform, zeroColumn;
    uniform.SetScale(Vector3f(2, 2, 2));
    nonUniform.SetScale(Vector3f(1, 2, 1));
    zeroColumn.SetScale(Vector3f(1, 0, 1));
    // The codes are 0 for no scale, 1 for uniform and 2 for non-uniform. A zero column among unit
    // columns counts as non-uniform.
    EXPECT_EQ(rotation.GetScaleType(0.00001f), 0);
    EXPECT_EQ(uniform.GetScaleType(0.00001f), 1);
    EXPECT_EQ(nonUniform.GetScaleType(0.00001f), 2);
    EXPECT_EQ(zeroColumn.GetScaleType(0.00001f), 2);
}

TEST(Matrix4x4, ProjectionsHaveHandComputedElements)
{
    const Matrix4x4f zero = MatrixFromRows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // One matrix is reused by the four setters, so a leftover would show: the frustum puts 0.5 at
    // (0, 2), where the ortho matrix needs 0.
    Matrix4x4f m = zero;
    // The cotangent of half of 90 degrees is 1, divided by aspect 2 for x. Depth terms are -(3 +
    // 1) / (3 - 1) = -2 and -2 * 3 * 1 / (3 - 1) = -3.
    m.SetPerspective(90.0f, 2.0f, 1.0f, 3.0f);
    EXPECT_TRUE(MatrixNear(m, MatrixFromRows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -3, 0, 0, -1, 0}), 1e-6f));

    // The cotangent is used as given for both x and y, with no aspect ratio.
    m.SetPerspectiveFromCotangent(4.0f, 1.0f, 3.0f);
    EXPECT_TRUE(MatrixNear(m, MatrixFromRows({4, 0, 0, 0, 0, 4, 0, 0, 0, 0, -2, -3, 0, 0, -1, 0}), 0.0f));

    // Width 4 gives x scale 2 * 1 / 4 = 0.5, and the off-center offset is (3 - 1) / 4 = 0.5. The y
    // range is symmetric, so its offset is 0.
    m.SetFrustum(-1, 3, -2, 2, 1, 5);
    EXPECT_TRUE(MatrixNear(m, MatrixFromRows({0.5f, 0, 0.5f, 0, 0, 0.5f, 0, 0, 0, 0, -1.5f, -2.5f, 0, 0, -1, 0}), 0.0f));

    // Here the off-center shift is a translation, -(3 - 1) / 4 = -0.5 in the last column, because
    // w stays 1.
    m.SetOrtho(-1, 3, -2, 2, 1, 5);
    EXPECT_TRUE(MatrixNear(m, MatrixFromRows({0.5f, 0, 0, -0.5f, 0, 0.5f, 0, 0, 0, 0, -0.5f, -1.5f, 0, 0, 0, 1}), 0.0f));
}

TEST(Matrix4x4, PerspectiveMapsNearAndFarToClipDepthMinusOneAndOne)
{
    Matrix4x4f m;
    m.SetPerspective(60.0f, 1.5f, 0.5f, 100.0f);
    // Each pair holds a distance in front of the camera and the depth expected there. The camera
    // looks down -z.
    const float planes[2][2] = {{0.5f, -1.0f}, {100.0f, 1.0f}};
    for (const auto& plane : planes)
    {
        // (0, 0, -d, 1): clip z = m22 * -d + m23, clip w = d.
        const float clipZ = m.Get(2, 2) * -plane[0] + m.Get(2, 3);
        const float clipW = m.Get(3, 2) * -plane[0];
        EXPECT_NEAR(clipZ / clipW, plane[1], 1e-5f);
    }
}

TEST(Matrix4x4, TranslateAndScaleMultiplyOnTheRight)
{
    Matrix4x4f m;
    // The call made last acts on the point first: (1, 1, 1) scales to (2, 2, 2) and then moves to
    // (3, 4, 5).
    m.SetTranslate(Vector3f(1, 2, 3)).Scale(Vector3f(2, 2, 2));
    EXPECT_TRUE(VectorNear(m.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(3, 4, 5), 0.0f));

    // In this order the translation is itself scaled, so the position becomes (2, 3, 4).
    m.SetScale(Vector3f(2, 3, 4)).Translate(Vector3f(1, 1, 1));
    EXPECT_TRUE(VectorNear(m.GetPosition(), Vector3f(2, 3, 4), 0.0f));

    // Translate also carries row 3 along (projective matrices).
    m = MatrixFromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 0});
    // Element (3, 3) becomes -1 * 2 + 0 = -2.
    m.Translate(Vector3f(0, 0, 2));
    EXPECT_FLOAT_EQ(m.Get(3, 3), -2.0f);
}

TEST(Matrix4x4, ConstructionFromBasesAndRotations)
{
    Matrix4x4f m;
    // The three basis vectors become columns, with the position in the last column.
    m.SetPositionAndBasis(Vector3f(7, 8, 9), Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(-1, -2, -3));
    EXPECT_TRUE(MatrixNear(m, MatrixFromRows({1, 4, -1, 7, 2, 5, -2, 8, 3, 6, -3, 9, 0, 0, 0, 1}), 0.0f));
    // The same vectors as rows. The position from the previous call must be reset to 0.
    m.SetBasisRows(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(-1, -2, -3));
    EXPECT_TRUE(MatrixNear(m, MatrixFromRows({1, 2, 3, 0, 4, 5, 6, 0, -1, -2, -3, 0, 0, 0, 0, 1}), 0.0f));

    // 90 degrees about z, scale (2, 3, 4), translation (1, 2, 3).
    const Quaternionf q(0, 0, std::sin(Deg(45)), std::cos(Deg(45)));
    // Scale applies before rotation, so it multiplies the rotation's columns: the second column
    // (-1, 0, 0) becomes (-3, 0, 0).
    m.SetTranslationRotationScale(Vector3f(1, 2, 3), q, Vector3f(2, 3, 4));
    EXPECT_TRUE(MatrixNear(m, MatrixFromRows({0, -3, 0, 1, 2, 0, 0, 2, 0, 0, 4, 3, 0, 0, 0, 1}), 1e-6f));

    Matrix4x4f forward, inverse;
    const Quaternionf r = Normalize(Quaternionf(0.1f, 0.7f, -0.3f, 0.6f));
    forward.SetTranslationRotation(Vector3f(-4, 5, 0.5f), r);
    // Takes the forward motion's own position and rotation, not values inverted beforehand.
    inverse.SetInverseTranslationRotation(Vector3f(-4, 5, 0.5f), r);
    inverse *= forward;
    EXPECT_TRUE(MatrixNear(inverse, Identity4(), 1e-6f));
}

TEST(Matrix4x4, MultiplyMatrices3x4ReadsOnlyTheAffinePart)
{
    // The nines and fives in the last rows would spoil the result if they were read. The output's
    // last row is set to (0, 0, 0, 1).
    const Matrix4x4f a = MatrixFromRows({1, 2, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 9, 9, 9, 9});
    const Matrix4x4f b = MatrixFromRows({2, 0, 0, 1, 0, 2, 0, 0, 0, 0, 2, 0, 5, 5, 5, 5});
    Matrix4x4f out;
    MultiplyMatrices3x4(a, b, out);
    EXPECT_TRUE(MatrixNear(out, MatrixFromRows({2, 4, 0, 2, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1}), 0.0f));
}

TEST(Matrix4x4, CompareApproximatelyUsesInclusiveEpsilon)
{
    Matrix4x4f b = Identity4();
    // The difference of 0.5 is exact in binary, so comparing with eps 0.5 really tests the
    // boundary.
    b[7] = 0.5f;
    EXPECT_TRUE(CompareApproximately(Identity4(), b, 0.5f));
    EXPECT_FALSE(CompareApproximately(Identity4(), b, 0.25f));
}

TEST(Matrix4x4, StridedTransformsRunOverInterleavedData)
{
    // Vertices of position, normal and a marker float; the normals are transformed in place.
    struct Vertex
    {
        Vector3f position, normal;
        float marker;
    };
    Vertex v[2] = {{Vector3f(1, 0, 0), Vector3f(0, 1, 0), 42.0f}, {Vector3f(0, 2, 0), Vector3f(1, 0, 0), 43.0f}};
    Matrix4x4f m;
    m.SetTranslationRotation(Vector3f(10, 0, 0), Quaternionf(0, 0, std::sin(Deg(45)), std::cos(Deg(45))));

    Vector3f points[2];
    // The source steps over whole vertices while the output is tightly packed. (0, 2, 0) turns to
    // (-2, 0, 0) and moves to (8, 0, 0).
    TransformPointArrayStrided(m, &v[0].position, sizeof(Vertex), points, sizeof(Vector3f), 2);
    EXPECT_TRUE(VectorNear(points[0], Vector3f(10, 1, 0), 1e-6f));
    EXPECT_TRUE(VectorNear(points[1], Vector3f(8, 0, 0), 1e-6f));

    // Directions ignore the translation of 10. Source and destination are the same normals, and
    // the markers checked below reveal a write that strays into the next field.
    TransformDirectionArrayStrided(m, &v[0].normal, sizeof(Vertex), &v[0].normal, sizeof(Vertex), 2);
    EXPECT_TRUE(VectorNear(v[0].normal, Vector3f(-1, 0, 0), 1e-6f));
    EXPECT_TRUE(VectorNear(v[1].normal, Vector3f(0, 1, 0), 1e-6f));
    EXPECT_EQ(v[0].marker, 42.0f);
    EXPECT_EQ(v[1].marker, 43.0f);

    // Length 3 is kept, so directions are rotated but not normalized.
    Vector3f dirs[1] = {Vector3f(0, 0, 3)};
    TransformDirectionArray(m, dirs, dirs, 1);
    EXPECT_TRUE(VectorNear(dirs[0], Vector3f(0, 0, 3), 1e-6f));
}

TEST(Matrix3x3, InvertTransposeOfScale)
{
    Matrix3x3f m;
    m.SetScale(Vector3f(2, 4, 8));
    m.Get(0, 1) = 2.0f;   // shear: row 0 = (2, 2, 0)
    ASSERT_TRUE(m.InvertTranspose());
    // inverse rows: (0.5, -0.25, 0), (0, 0.25, 0), (0, 0, 0.125); transposed.
    const float expected[9] = {0.5f, -0.25f, 0, 0, 0.25f, 0, 0, 0, 0.125f};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(m.m_Data[i], expected[i]) << i;
}

TEST(Matrix3x3, FromToRotationTakesFromOntoTo)
{
    // The vectors are unit length. Equal and opposite pairs are included because their cross
    // product is zero and gives no rotation axis.
    const Vector3f pairs[][2] = {
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 1), Vector3f(0.6f, 0, 0.8f)},
        {Vector3f(0, 1, 0), Vector3f(0, 1, 0)},     // identity
        {Vector3f(1, 0, 0), Vector3f(-1, 0, 0)},    // half turn; crossing with x fails, y is used
        {Vector3f(0, 0, 1), Vector3f(0, 0, -1)},
        {Vector3f(0.6f, 0.8f, 0), Vector3f(-0.6f, -0.8f, 0)},
    };
    for (const auto& p : pairs)
    {
        Matrix3x3f m;
        m.SetFromToRotation(p[0], p[1]);
        EXPECT_TRUE(VectorNear(m.MultiplyVector3(p[0]), p[1], 1e-6f));
        // A proper rotation: determinant 1.
        EXPECT_NEAR(Matrix4x4f(m).GetDeterminant(), 1.0f, 1e-5f);
    }

    Matrix3x3f m;
    m.SetFromToRotation(Vector3f(1, 0, 0), Vector3f(0, 1, 0));
    // Listed by column: x goes to (0, 1, 0), y to (-1, 0, 0), and z stays.
    const float expected[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m.m_Data[i], expected[i], 1e-7f) << i;
}

TEST(LookRotation, BuildsRightUpForwardColumns)
{
    Matrix3x3f m;
    // Forward has length 5, yet the result is the identity, so it is normalized first.
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(0, 0, 5), Vector3f(0, 1, 0), m));
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(m.m_Data[i], identity[i]);

    // Looking along +x with y up: right is -z.
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(1, 0, 0), Vector3f(0, 1, 0), m));
    const float alongX[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m.m_Data[i], alongX[i], 1e-7f);

    Quaternionf q;
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0), q));
    // Looking along +x is a 90 degree turn about y. Either sign of the quaternion is accepted.
    EXPECT_TRUE(SameRotation(q, Quaternionf(0, std::sin(Deg(45)), 0, std::cos(Deg(45))), 1e-6f));
}

TEST(LookRotation, DegenerateInputsFail)
{
    struct Case
    {
        Vector3f forward, up;
    };
    // Forward is zero or nearly so in the first two cases and parallel to up in the others, which
    // leaves no direction for the right axis.
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 0.000001f), Vector3f(0, 1, 0)},
        {Vector3f(0, 2, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 1), Vector3f(0, 0, -3)},
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        // Starts as a scale of 5, so the identity found after the failure was written by the call.
        m.SetScale(Vector3f(5, 5, 5));
        EXPECT_FALSE(LookRotationToMatrix(c.forward, c.up, m));
        // Indices 0, 4 and 8 are the diagonal of the 3x3 storage.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(m.m_Data[i], (i % 4 == 0) ? 1.0f : 0.0f);

        Quaternionf q(1, 2, 3, 4);
        // Unlike the matrix version, a failure here leaves the output untouched.
        EXPECT_FALSE(LookRotationToQuaternion(c.forward, c.up, q));
        EXPECT_EQ(q, Quaternionf(1, 2, 3, 4));
    }
}
}
