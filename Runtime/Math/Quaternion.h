#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

// A rotation quaternion, vector part first. Operations do not normalise unless they say so.
struct Quaternionf
{
    float x, y, z, w;

    constexpr Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static constexpr Quaternionf Identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    constexpr Quaternionf operator+(const Quaternionf& o) const { return Quaternionf(x + o.x, y + o.y, z + o.z, w + o.w); }
    constexpr Quaternionf operator-(const Quaternionf& o) const { return Quaternionf(x - o.x, y - o.y, z - o.z, w - o.w); }
    constexpr Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }
    constexpr Quaternionf operator*(float s) const { return Quaternionf(x * s, y * s, z * s, w * s); }
    constexpr Quaternionf operator/(float s) const { return Quaternionf(x / s, y / s, z / s, w / s); }
    constexpr bool operator==(const Quaternionf& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    // Hamilton product: (a * b) rotates by b first, then by a.
    constexpr Quaternionf operator*(const Quaternionf& b) const
    {
        return Quaternionf(
            w * b.x + x * b.w + y * b.z - z * b.y,
            w * b.y + y * b.w + z * b.x - x * b.z,
            w * b.z + z * b.w + x * b.y - y * b.x,
            w * b.w - x * b.x - y * b.y - z * b.z);
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

constexpr float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
constexpr Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
float Magnitude(const Quaternionf& q);
Quaternionf Normalize(const Quaternionf& q);
// Rotates v by q (q assumed unit length).
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v);

// The order in which the three axis rotations apply to a vector, first to last.
enum RotationOrder : int32_t
{
    kOrderXYZ = 0,
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4,
    kOrderZYX = 5,
    kRotationOrderCount = 6,
    kOrderDefault = kOrderZXY,
};

// Orders outside 0-5 give the identity rotation.
Quaternionf EulerToQuaternion(const Vector3f& radians, int order = kOrderDefault);
// Angles in radians, each in [-0.0001, 2pi - 0.0001]; orders outside 0-5 give zero angles.
Vector3f QuaternionToEuler(const Quaternionf& q, int order = kOrderDefault);

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out);
Quaternionf MatrixToQuaternion(const Matrix3x3f& m);
Quaternionf MatrixToQuaternion(const Matrix4x4f& m);

// False (out untouched) when forward is zero, up is parallel to it or the basis is not orthonormal.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out);
