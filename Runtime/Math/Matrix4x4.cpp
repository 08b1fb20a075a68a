/*
 * Builds, combines, inverts and applies column-major 4x4 transforms. The Set functions overwrite
 * all sixteen elements, so they work on an uninitialised matrix, while Scale, Translate and
 * operator*= multiply the current matrix on the right, so the new step acts on a vector before the
 * existing ones. Rotations come in through QuaternionToMatrix, which also clears the translation.
 * The array functions all end in one strided loop that applies either the point or the direction
 * product to each element.
 */
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/VectorKernels.h"

namespace
{
    constexpr float kPI = 3.14159265358979323846f;
}

Matrix4x4f::Matrix4x4f(const float data[16])
{
    // The parameter is really a pointer, so the size has to come from m_Data; sizeof(data) would
    // be the size of a pointer. The caller must supply 16 readable floats in column-major order.
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& other)
{
    // Supplies row 3 and column 3, which the 3x3 source does not have.
    SetIdentity();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = other.Get(r, c);
}

Vector3f Matrix4x4f::MultiplyPoint3(const Vector3f& v) const
{
    // There is no divide by w, so the result is a finished point only for affine matrices, not for
    // projections.
    return Vector3f(
        m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
}

// Column 3 is left out, so moving the transform does not change the result. Scale in the matrix
// still changes the length of v.
Vector3f Matrix4x4f::MultiplyVector3(const Vector3f& v) const
{
    return Vector3f(
        m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& e : m_Data)
        e = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& v)
{
    SetZero();
    m_Data[0] = v.x;
    m_Data[5] = v.y;
    m_Data[10] = v.z;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& v)
{
    SetIdentity();
    m_Data[12] = v.x;
    m_Data[13] = v.y;
    m_Data[14] = v.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndBasis(Vector3f(), x, y, z);
}

// The vectors become rows, so the product with v is (a·v, b·v, c·v). For an orthonormal basis this
// is the inverse of the matrix SetBasis builds from the same vectors.
Matrix4x4f& Matrix4x4f::SetBasisRows(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        Get(0, i) = a[i];
        Get(1, i) = b[i];
        Get(2, i) = c[i];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndBasis(const Vector3f& p, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    const Vector3f* columns[4] = {&x, &y, &z, &p};
    for (int c = 0; c < 4; ++c)
    {
        m_Data[c * 4 + 0] = columns[c]->x;
        m_Data[c * 4 + 1] = columns[c]->y;
        m_Data[c * 4 + 2] = columns[c]->z;
        // Row 3 becomes (0, 0, 0, 1): only the position column carries a 1, which keeps the matrix
        // affine.
        m_Data[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslationRotation(const Vector3f& p, const Quaternionf& q)
{
    QuaternionToMatrix(q, *this);
    // The position must be written after QuaternionToMatrix, which zeroes these three elements.
    m_Data[12] = p.x;
    m_Data[13] = p.y;
    m_Data[14] = p.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslationRotationScale(const Vector3f& p, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix(q, *this);
    // Scaling column c by s[c] is the product rotation * scale, so a vector is scaled along its
    // own axes first, then rotated, then moved.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) *= s[c];
    m_Data[12] = p.x;
    m_Data[13] = p.y;
    m_Data[14] = p.z;
    return *this;
}

// Inverts translation * rotation without a general inverse: undo the move, then undo the rotation.
// The conjugate is the inverse only for a unit q. Translate multiplies on the right, so -p is
// applied first and the point p ends up at the origin.
Matrix4x4f& Matrix4x4f::SetInverseTranslationRotation(const Vector3f& p, const Quaternionf& q)
{
    QuaternionToMatrix(Conjugate(q), *this);
    return Translate(-p);
}

// Depth maps to -1 at the near plane and 1 at the far plane after dividing by w = -z. With near 1
// and far 3, row 2 holds -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1. Each
// pair of opposite planes must differ, or a division by zero follows.
Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float nearPlane, float farPlane)
{
    SetZero();
    Get(0, 0) = 2.0f * nearPlane / (right - left);
    Get(0, 2) = (right + left) / (right - left);
    Get(1, 1) = 2.0f * nearPlane / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    Get(2, 3) = -(2.0f * farPlane * nearPlane) / (farPlane - nearPlane);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovYDegrees, float aspect, float nearPlane, float farPlane)
{
    // Half the field of view, in radians: 90 degrees gives about 0.785, whose cotangent is 1.
    const float a = fovYDegrees * 0.5f / 360.0f * 2.0f * kPI;
    const float cotangent = std::cos(a) / std::sin(a);
    SetPerspectiveFromCotangent(cotangent, nearPlane, farPlane);
    // Must follow the call above, which fills (0, 0) with the plain cotangent. With 90 degrees and
    // aspect 2, x is scaled by 0.5 and y by 1.
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveFromCotangent(float cotangent, float nearPlane, float farPlane)
{
    SetZero();
    // Negative when farPlane is the larger, which is why the terms below need no minus sign to
    // match SetFrustum: near 1 and far 3 again give -2 and -3.
    const float depth = nearPlane - farPlane;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (farPlane + nearPlane) / depth;
    Get(2, 3) = 2.0f * nearPlane * farPlane / depth;
    Get(3, 2) = -1.0f;
    return *this;
}

// Each range is scaled and shifted onto -1..1: left 0 and right 10 give a scale of 0.2 and an
// offset of -1, so 0 maps to -1 and 10 to 1. Row 3 keeps w at 1, so depth stays linear.
Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float nearPlane, float farPlane)
{
    SetZero();
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 2) = -2.0f / (farPlane - nearPlane);
    Get(2, 3) = -(nearPlane + farPlane) / (farPlane - nearPlane);
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& rhs)
{
    // This matrix is both an operand and the result, so the kernel has to cope with that overlap.
    MultiplyMatrices4x4NEON(this, &rhs, this);
    return *this;
}

// Multiplies columns 0 to 2, row 3 included, and leaves the translation alone: the scale acts
// before the existing transform.
Matrix4x4f& Matrix4x4f::Scale(const Vector3f& v)
{
    for (int r = 0; r < 4; ++r)
    {
        m_Data[r] *= v.x;
        m_Data[4 + r] *= v.y;
        m_Data[8 + r] *= v.z;
    }
    return *this;
}

// Adds the matrix times (v, 0) to column 3, so v is measured along the matrix's own axes. After a
// scale of 2, translating by (1, 0, 0) moves the origin by 2.
Matrix4x4f& Matrix4x4f::Translate(const Vector3f& v)
{
    for (int i = 0; i < 4; ++i)
        m_Data[12 + i] += m_Data[i] * v.x + m_Data[4 + i] * v.y + m_Data[8 + i] * v.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

float Matrix4x4f::GetDeterminant() const
{
    // The products and differences are taken in double, which limits the loss when nearly equal
    // terms cancel; only the final value is narrowed to float.
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = Get(r, c);

    // Expansion along row 0 with 2x2 minors of rows 2 and 3.
    const double s0 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    const double s1 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    const double s2 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    const double s3 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    const double s4 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    const double s5 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    // Each c value is the 3x3 determinant of rows 1 to 3 without the column of that number. The
    // six 2x2 minors are shared among them.
    const double c0 = m[1][1] * s5 - m[1][2] * s4 + m[1][3] * s3;
    const double c1 = m[1][0] * s5 - m[1][2] * s2 + m[1][3] * s1;
    const double c2 = m[1][0] * s4 - m[1][1] * s2 + m[1][3] * s0;
    const double c3 = m[1][0] * s3 - m[1][1] * s1 + m[1][2] * s0;
    return static_cast<float>(m[0][0] * c0 - m[0][1] * c1 + m[0][2] * c2 - m[0][3] * c3);
}

// Handles any invertible matrix, including projections, whose row 3 is not (0, 0, 0, 1).
bool Matrix4x4f::InvertGeneral(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Gauss-Jordan on [in | identity] with partial pivoting; the input is copied first so that
    // in and out may be the same matrix.
    float rows[4][8];
    // Pivoting swaps these pointers instead of moving eight floats per row.
    float* r[4];
    for (int i = 0; i < 4; ++i)
    {
        for (int c = 0; c < 4; ++c)
        {
            rows[i][c] = in.Get(i, c);
            rows[i][4 + c] = i == c ? 1.0f : 0.0f;
        }
        r[i] = rows[i];
    }

    // Column 3 has no rows below it to eliminate, so its pivot is only tested after the loop.
    for (int col = 0; col < 3; ++col)
    {
        int pivot = col;
        for (int i = col + 1; i < 4; ++i)
            if (std::fabs(r[i][col]) > std::fabs(r[pivot][col]))
                pivot = i;
        std::swap(r[col], r[pivot]);
        // The pivot is the largest candidate by absolute value, so a zero here means the whole
        // remaining column is zero. Only an exact zero counts as singular.
        if (r[col][col] == 0.0f)
        {
            out.SetZero();
            return false;
        }
        for (int i = col + 1; i < 4; ++i)
        {
            const float m = r[i][col] / r[col][col];
            // Starts past the pivot column: the entries below the pivot are never read again, so
            // they are not cleared.
            for (int c = col + 1; c < 4; ++c)
                r[i][c] -= m * r[col][c];
            for (int c = 4; c < 8; ++c)
                if (r[col][c] != 0.0f)
                    r[i][c] -= m * r[col][c];
        }
    }
    if (r[3][3] == 0.0f)
    {
        out.SetZero();
        return false;
    }

    // Back substitution from row 3 upwards; each row divided by its pivot.
    for (int row = 3; row >= 0; --row)
    {
        for (int below = row + 1; below < 4; ++below)
        {
            // The rows below already hold finished rows of the inverse, so only the right half
            // needs updating and the left half still supplies the factors.
            const float m = r[row][below];
            for (int c = 4; c < 8; ++c)
                if (r[below][c] != 0.0f)
                    r[row][c] -= m * r[below][c];
        }
        const float s = 1.0f / r[row][row];
        for (int c = 4; c < 8; ++c)
            r[row][c] *= s;
    }

    // Reading through the swapped pointers puts the rows in solved order. The swaps acted on both
    // halves, so no permutation has to be undone.
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            out.Get(i, c) = r[i][4 + c];
    return true;
}

// Inverts the upper 3x3 by cofactors and derives the translation from it. Row 3 of the input is
// not read and is taken to be (0, 0, 0, 1).
bool Matrix4x4f::InvertAffine3D(const Matrix4x4f& in, Matrix4x4f& out)
{
    const float m00 = in.Get(0, 0), m01 = in.Get(0, 1), m02 = in.Get(0, 2);
    const float m10 = in.Get(1, 0), m11 = in.Get(1, 1), m12 = in.Get(1, 2);
    const float m20 = in.Get(2, 0), m21 = in.Get(2, 1), m22 = in.Get(2, 2);
    const Vector3f t = in.GetPosition();

    // Positive and negative products summed apart, then added.
    float positive = 0.0f, negative = 0.0f;
    // The six signed terms of the 3x3 determinant. Summing them by sign leaves the cancellation to
    // one final addition.
    const float products[6] = {
        m00 * m11 * m22, m10 * m21 * m02, m20 * m01 * m12,
        -m20 * m11 * m02, -m10 * m01 * m22, -m00 * m21 * m12};
    for (float p : products)
    {
        if (p >= 0.0f)
            positive += p;
        else
            negative += p;
    }
    const float det = positive + negative;
    // Squaring makes the test ignore the sign; the limit is |det| of about 3.2e-13. A uniform
    // scale of 0.0001 (det 1e-12) still inverts, while 0.00005 (det 1.25e-13) is treated as
    // singular.
    if (static_cast<double>(det) * static_cast<double>(det) < 1e-25)
    {
        out.SetZero();
        return false;
    }

    const float inv = 1.0f / det;
    Matrix4x4f result;
    // Cofactors go to transposed positions, which is what turns them into the inverse once divided
    // by the determinant.
    result.Get(0, 0) = (m11 * m22 - m21 * m12) * inv;
    result.Get(1, 0) = -(m10 * m22 - m20 * m12) * inv;
    result.Get(2, 0) = (m10 * m21 - m20 * m11) * inv;
    result.Get(0, 1) = -(m01 * m22 - m21 * m02) * inv;
    result.Get(1, 1) = (m00 * m22 - m20 * m02) * inv;
    result.Get(2, 1) = -(m00 * m21 - m20 * m01) * inv;
    result.Get(0, 2) = (m01 * m12 - m11 * m02) * inv;
    result.Get(1, 2) = -(m00 * m12 - m10 * m02) * inv;
    result.Get(2, 2) = (m00 * m11 - m10 * m01) * inv;
    // The inverse must send t back to the origin, so its translation is minus the inverted 3x3
    // times t. That needs the nine elements above to be complete.
    for (int r = 0; r < 3; ++r)
        result.Get(r, 3) = -(result.Get(r, 0) * t.x + result.Get(r, 1) * t.y + result.Get(r, 2) * t.z);
    result.Get(3, 0) = result.Get(3, 1) = result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
    out = result;
    return true;
}

int Matrix4x4f::GetScaleType(float tolerance) const
{
    // Column lengths drop the sign, so a mirroring scale of -1 counts as no scale.
    const double lengths[3] = {Magnitude(GetAxisX()), Magnitude(GetAxisY()), Magnitude(GetAxisZ())};
    double minLength = lengths[0], maxLength = lengths[0];
    for (double l : lengths)
    {
        minLength = l < minLength ? l : minLength;
        maxLength = l > maxLength ? l : maxLength;
    }
    if (minLength >= 1.0 - tolerance && maxLength <= 1.0 + tolerance)
        return 0;
    // Compares the longest axis with the shortest: with tolerance 0.01, lengths (2, 2, 2) give 1
    // and (1, 1, 2) give 2. A zero-length axis skips the division and gives 2.
    if (minLength != 0.0 && static_cast<float>(maxLength) / static_cast<float>(minLength) < 1.0 + tolerance)
        return 1;
    return 2;
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
#if defined(__SSE2__)
    // A column at a time: each element's three products summed in the same order as below, then
    // the translation added, so the results are the same to the bit. Everything is read before out
    // is written (out may be a or b).
    const __m128 a0 = _mm_loadu_ps(a.m_Data), a1 = _mm_loadu_ps(a.m_Data + 4), a2 = _mm_loadu_ps(a.m_Data + 8),
                 a3 = _mm_loadu_ps(a.m_Data + 12);
    __m128 columns[4];
    for (int c = 0; c < 4; ++c)
    {
        const float* bc = b.m_Data + c * 4;
        __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a0, _mm_set1_ps(bc[0])), _mm_mul_ps(a1, _mm_set1_ps(bc[1]))),
                                _mm_mul_ps(a2, _mm_set1_ps(bc[2])));
        // Column 3 of b is a point with an implied w of 1, so only it picks up the translation of
        // a.
        if (c == 3)
            sum = _mm_add_ps(sum, a3);
        columns[c] = sum;
    }
    for (int c = 0; c < 4; ++c)
        _mm_storeu_ps(out.m_Data + c * 4, columns[c]);
    // The vector arithmetic also filled row 3, from row 3 of a; it is replaced with the affine
    // row.
    out.m_Data[3] = out.m_Data[7] = out.m_Data[11] = 0.0f;
    out.m_Data[15] = 1.0f;
#else
    Matrix4x4f result;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            float sum = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
            if (c == 3)
                sum += a.Get(r, 3);
            result.Get(r, c) = sum;
        }
    }
    result.Get(3, 0) = result.Get(3, 1) = result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
    out = result;
#endif
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    // The tolerance is absolute and per element. The negated comparison makes a NaN difference
    // count as unequal, which a plain > test would let through.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return false;
    return true;
}

void TransformDirectionArray(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    TransformDirectionArrayStrided(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

namespace
{
    // Strided loop over packed Vector3f data; each element is read whole before it is written.
    template<Vector3f (Matrix4x4f::*Op)(const Vector3f&) const>
    void TransformStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count)
    {
        // Byte pointers, because the strides are in bytes: with a stride of 32, element 2 starts
        // at byte 64.
        const char* src = static_cast<const char*>(in);
        char* dst = static_cast<char*>(out);
        for (size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
        {
            Vector3f v;
            // Copying through a local puts no alignment demand on the buffers and allows
            // transforming in place with equal strides. Only the vector's own bytes are written,
            // so other data in an interleaved element survives.
            std::memcpy(&v, src, sizeof(v));
            v = (m.*Op)(v);
            std::memcpy(dst, &v, sizeof(v));
        }
    }
}

// Results are not renormalised, so a scaled matrix gives directions of a different length.
void TransformDirectionArrayStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count)
{
    TransformStrided<&Matrix4x4f::MultiplyVector3>(m, in, inStride, out, outStride, count);
}

void TransformPointArrayStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count)
{
    TransformStrided<&Matrix4x4f::MultiplyPoint3>(m, in, inStride, out, outStride, count);
}
