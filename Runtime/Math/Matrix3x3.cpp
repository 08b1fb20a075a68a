/*
 * Implements 3x3 matrix operations and builds rotations from direction vectors. Elements are
 * stored column by column, so row 0 of a product reads entries 0, 3 and 6. Inversion goes through
 * a 4x4 matrix, and the setters overwrite the matrix in place.
 */
#include "Runtime/Math/Matrix3x3.h"

#include <cmath>
#include <utility>

#include "Runtime/Math/Matrix4x4.h"

Matrix3x3f::Matrix3x3f(const Matrix4x4f& other)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = other.Get(r, c);
}

Vector3f Matrix3x3f::MultiplyVector3(const Vector3f& v) const
{
    return Vector3f(
        m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (float& e : m_Data)
        e = 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    return SetScale(Vector3f(1.0f, 1.0f, 1.0f));
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& v)
{
    SetZero();
    m_Data[0] = v.x;
    m_Data[4] = v.y;
    m_Data[8] = v.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f m(*this);
    const bool ok = Matrix4x4f::InvertGeneral(m, m);
    *this = Matrix3x3f(m);
    return ok;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool ok = Invert();
    Transpose();
    return ok;
}

// Expects unit vectors, so that e is the cosine of the angle between them. The nearly parallel
// case leaves early, which also keeps Dot(v, v) below away from zero.
Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    const float e = Dot(from, to);
    if (static_cast<double>(e) > 0.999999)
        return SetIdentity();

    if (static_cast<double>(e) < -0.999999)
    {
        // Half turn about an axis perpendicular to from.
        Vector3f a = Cross(from, Vector3f(1.0f, 0.0f, 0.0f));
        // The first cross product vanishes when from lies along x, so y is used instead.
        if (SqrMagnitude(a) < 0.000001f)
            a = Cross(from, Vector3f(0.0f, 1.0f, 0.0f));
        a = Normalize(a);
        const Vector3f w = Cross(a, from);
        // With w, from and a orthonormal, this keeps w and negates the other two, so from maps to
        // -from.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                Get(r, c) = w[r] * w[c] - from[r] * from[c] - a[r] * a[c];
        return *this;
    }

    const Vector3f v = Cross(from, to);
    // For unit vectors h equals 1 / (1 + e). Turning x onto y gives e = 0, v = (0, 0, 1) and h =
    // 1, so column 0 becomes (0, 1, 0).
    const float h = (1.0f - e) / Dot(v, v);
    const float hvx = h * v.x, hvz = h * v.z, hvxy = hvx * v.y, hvxz = hvx * v.z, hvyz = hvz * v.y;
    Get(0, 0) = e + hvx * v.x;
    Get(0, 1) = hvxy - v.z;
    Get(0, 2) = hvxz + v.y;
    Get(1, 0) = hvxy + v.z;
    Get(1, 1) = e + h * v.y * v.y;
    Get(1, 2) = hvyz - v.x;
    Get(2, 0) = hvxz - v.y;
    Get(2, 1) = hvyz + v.x;
    Get(2, 2) = e + hvz * v.z;
    return *this;
}

// Builds an orthonormal basis whose columns are right, up and forward. The up vector is only a
// hint: it need not be perpendicular to forward, but a zero or parallel one yields identity and
// false.
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out)
{
    const float forwardLength = Magnitude(forward);
    if (forwardLength < 0.00001f)
    {
        out.SetIdentity();
        return false;
    }
    const Vector3f f = forward / forwardLength;
    Vector3f r = Cross(up, f);
    const float rightLength = Magnitude(r);
    if (rightLength < 0.00001f)
    {
        out.SetIdentity();
        return false;
    }
    r = r / rightLength;
    const Vector3f u = Cross(f, r);
    // On this exit out keeps its previous contents.
    if (std::fabs(SqrMagnitude(u) - 1.0f) > 0.000001f)
        return false;

    const Vector3f* columns[3] = {&r, &u, &f};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 3; ++i)
            out.Get(i, c) = (*columns[c])[i];
    return true;
}
