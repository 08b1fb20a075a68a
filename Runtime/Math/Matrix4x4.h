#pragma once

#include <cstddef>

#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
struct Quaternionf;

// 4x4 float matrix, column-major: element (row r, column c) at index 4c + r. Points are column
// vectors multiplied on the right; projections use OpenGL clip space (depth -1..1, looking down -z).
class alignas(16) Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default;
    explicit Matrix4x4f(const float data[16]);
    explicit Matrix4x4f(const Matrix3x3f& other);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    float Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }
    const float* GetPtr() const { return m_Data; }
    float* GetPtr() { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }

    // Point with translation (row 3 ignored) and direction without it.
    Vector3f MultiplyPoint3(const Vector3f& v) const;
    Vector3f MultiplyVector3(const Vector3f& v) const;

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetScale(const Vector3f& v);
    Matrix4x4f& SetTranslate(const Vector3f& v);
    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetBasisRows(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix4x4f& SetPositionAndBasis(const Vector3f& p, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetTranslationRotation(const Vector3f& p, const Quaternionf& q);
    Matrix4x4f& SetTranslationRotationScale(const Vector3f& p, const Quaternionf& q, const Vector3f& s);
    Matrix4x4f& SetInverseTranslationRotation(const Vector3f& p, const Quaternionf& q);

    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float nearPlane, float farPlane);
    Matrix4x4f& SetPerspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    Matrix4x4f& SetPerspectiveFromCotangent(float cotangent, float nearPlane, float farPlane);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float nearPlane, float farPlane);

    Matrix4x4f& operator*=(const Matrix4x4f& rhs);
    Matrix4x4f& Scale(const Vector3f& v);
    Matrix4x4f& Translate(const Vector3f& v);
    Matrix4x4f& Transpose();

    float GetDeterminant() const;
    // Singular: out becomes all zeros and the result is false. in and out may be the same.
    static bool InvertGeneral(const Matrix4x4f& in, Matrix4x4f& out);
    static bool InvertAffine3D(const Matrix4x4f& in, Matrix4x4f& out);

    // 0 no scale, 1 uniform scale, 2 non-uniform scale.
    int GetScaleType(float tolerance) const;

    // Row by row: "e00" "e01" ... "e33".
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(Get(0, 0), "e00"); transfer.Transfer(Get(0, 1), "e01");
        transfer.Transfer(Get(0, 2), "e02"); transfer.Transfer(Get(0, 3), "e03");
        transfer.Transfer(Get(1, 0), "e10"); transfer.Transfer(Get(1, 1), "e11");
        transfer.Transfer(Get(1, 2), "e12"); transfer.Transfer(Get(1, 3), "e13");
        transfer.Transfer(Get(2, 0), "e20"); transfer.Transfer(Get(2, 1), "e21");
        transfer.Transfer(Get(2, 2), "e22"); transfer.Transfer(Get(2, 3), "e23");
        transfer.Transfer(Get(3, 0), "e30"); transfer.Transfer(Get(3, 1), "e31");
        transfer.Transfer(Get(3, 2), "e32"); transfer.Transfer(Get(3, 3), "e33");
    }
};

// out = a * b for affine matrices: only the upper 3x4 is read; out's row 3 is (0, 0, 0, 1).
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);

void TransformDirectionArray(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
// Strides in bytes, so these run directly over interleaved vertex data.
void TransformDirectionArrayStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count);
void TransformPointArrayStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count);
