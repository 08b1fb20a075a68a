#pragma once

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

// 3x3 float matrix, column-major: element (r, c) at index 3c + r.
class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() = default;
    explicit Matrix3x3f(const Matrix4x4f& other);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    float Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }

    Vector3f MultiplyVector3(const Vector3f& v) const;

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetScale(const Vector3f& v);
    Matrix3x3f& Transpose();
    // Singular: all zeros and false.
    bool Invert();
    bool InvertTranspose();
    // The rotation taking unit vector from onto unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
};

// Columns right, up, forward. False on a zero forward (out = identity), up parallel to forward
// (out = identity) or a basis that is not orthonormal (out not written).
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out);
