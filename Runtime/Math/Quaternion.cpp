/*
 * Converts rotations between quaternions, matrices and Euler angles, and blends them. One helper
 * writes the matrix form for both matrix sizes and for rotating a vector, so those paths agree;
 * another reads a quaternion back from either size. The two Euler functions share the order values
 * and must stay matched case by case. Apart from the functions that normalise their result, the
 * code relies on unit-length input.
 */
#include "Runtime/Math/Quaternion.h"

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
    constexpr float kTwoPI = 6.2831855f;

    // Writes the rotation into a column-major matrix whose columns are `stride` floats apart.
    void WriteRotation(const Quaternionf& q, float* m, int stride)
    {
        // The doubled products assume a unit quaternion. Each is a product of two components, so q
        // and -q give the same matrix. A quarter turn about z has z = w = 0.7071, so zz and wz are
        // both 1 and the first column is (0, 1, 0): x turns onto y.
        const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
        const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
        const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;

        m[0] = 1.0f - (yy + zz);
        m[1] = xy + wz;
        m[2] = xz - wy;
        m[stride + 0] = xy - wz;
        m[stride + 1] = 1.0f - (xx + zz);
        m[stride + 2] = yz + wx;
        m[2 * stride + 0] = xz + wy;
        m[2 * stride + 1] = yz - wx;
        m[2 * stride + 2] = 1.0f - (xx + yy);
    }

    template<class M>
    Quaternionf MatrixToQuaternionImpl(const M& m)
    {
        Quaternionf q;
        // For a pure rotation the trace is 4w² - 1, so a positive trace means w is large enough to
        // divide by.
        const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
        if (trace > 0.0f)
        {
            // The root equals 2w, and 0.5 / s is then 1 / (4w), which scales the off-diagonal
            // differences to x, y and z. The identity has trace 3, so s = 2 and w = 1.
            float s = std::sqrt(trace + 1.0f);
            q.w = s * 0.5f;
            s = 0.5f / s;
            q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
            q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
            q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
        }
        else
        {
            static const int kNext[3] = {1, 2, 0};
            // With w small, the largest diagonal element picks the largest of x, y and z, which
            // keeps the divisor away from zero. A half turn about x has diagonal (1, -1, -1): i =
            // 0, s = 2, so x = 1 and w = 0.
            int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
            if (m.Get(2, 2) > m.Get(i, i))
                i = 2;
            const int j = kNext[i];
            const int k = kNext[j];
            float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
            q[i] = s * 0.5f;
            s = 0.5f / s;
            q.w = (m.Get(k, j) - m.Get(j, k)) * s;
            q[j] = (m.Get(j, i) + m.Get(i, j)) * s;
            q[k] = (m.Get(k, i) + m.Get(i, k)) * s;
        }
        // Takes out small rounding drift. It does not undo scale in the matrix, which distorts the
        // components before this point.
        return Normalize(q);
    }

    float ClampedAsin(float v)
    {
        // Rounding can push a sine slightly past 1, where asin would return NaN.
        const double clamped = v < -1.0f ? -1.0 : (v > 1.0f ? 1.0 : static_cast<double>(v));
        return static_cast<float>(std::asin(clamped));
    }

    float WrapAngle(float a)
    {
        // One turn is enough, since asin and atan2 stay within -pi..pi: -1.5708 becomes 4.7124.
        // The small margin keeps a zero that rounded to just below 0 from jumping to nearly 2pi.
        if (a < -0.0001f)
            return a + kTwoPI;
        if (a > 6.2830853f)
            return a - kTwoPI;
        return a;
    }
}

float Magnitude(const Quaternionf& q)
{
    return std::sqrt(Dot(q, q));
}

// q must have non-zero length; the division is not guarded, and a zero quaternion gives NaN
// components.
Quaternionf Normalize(const Quaternionf& q)
{
    return q / Magnitude(q);
}

Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    float m[9];
    WriteRotation(q, m, 3);
    return Vector3f(
        m[0] * v.x + m[3] * v.y + m[6] * v.z,
        m[1] * v.x + m[4] * v.y + m[7] * v.z,
        m[2] * v.x + m[5] * v.y + m[8] * v.z);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out)
{
    WriteRotation(q, out.m_Data, 3);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out)
{
    WriteRotation(q, out.m_Data, 4);
    // The helper writes only the upper 3x3, so the rest is filled in here and out may start
    // uninitialised.
    out[3] = out[7] = out[11] = 0.0f;
    out[12] = out[13] = out[14] = 0.0f;
    out[15] = 1.0f;
}

Quaternionf MatrixToQuaternion(const Matrix3x3f& m)
{
    return MatrixToQuaternionImpl(m);
}

Quaternionf MatrixToQuaternion(const Matrix4x4f& m)
{
    return MatrixToQuaternionImpl(m);
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out)
{
    // A local matrix keeps out untouched on failure, even where LookRotationToMatrix writes an
    // identity.
    Matrix3x3f m;
    if (!LookRotationToMatrix(forward, up, m))
        return false;
    out = MatrixToQuaternion(m);
    return true;
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2In, float t)
{
    Quaternionf q2 = q2In;
    float d = Dot(q1, q2);
    if (d < 0.0f)
    {
        // q and -q are the same rotation; flipping one when the dot product is negative makes the
        // blend take the shorter way round.
        q2 = -q2;
        d = -d;
    }
    // Close quaternions make sin(angle) approach zero, so the division is used only below 0.95, an
    // arc of about 18 degrees between them.
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        const float s = std::sin(angle);
        // The weights keep a unit result for unit inputs, so nothing is normalised. For d = 0 and
        // t = 0.5 both weights are sin(45°) = 0.7071.
        return (q1 * std::sin((1.0f - t) * angle) + q2 * std::sin(t * angle)) / s;
    }
    // A straight blend falls inside the unit sphere, hence the normalisation.
    return Normalize(q1 + (q2 - q1) * t);
}

Quaternionf EulerToQuaternion(const Vector3f& radians, int order)
{
    const Quaternionf qx(std::sin(radians.x * 0.5f), 0.0f, 0.0f, std::cos(radians.x * 0.5f));
    const Quaternionf qy(0.0f, std::sin(radians.y * 0.5f), 0.0f, std::cos(radians.y * 0.5f));
    const Quaternionf qz(0.0f, 0.0f, std::sin(radians.z * 0.5f), std::cos(radians.z * 0.5f));
    // The rightmost factor acts first, so the products read backwards from the order names:
    // kOrderZXY turns about z, then x, then y.
    switch (order)
    {
        case kOrderXYZ: return qz * qy * qx;
        case kOrderXZY: return qy * qz * qx;
        case kOrderYZX: return qx * qz * qy;
        case kOrderYXZ: return qz * qx * qy;
        case kOrderZXY: return qy * qx * qz;
        case kOrderZYX: return qx * qy * qz;
        default: return Quaternionf::Identity();
    }
}

// Each case reads the angles from elements of the matrix that EulerToQuaternion's product for the
// same order would give. The middle axis comes from asin, so before wrapping it lies within a
// quarter turn of zero; the other two use atan2. The angles may therefore differ from those
// originally supplied while describing the same rotation.
Vector3f QuaternionToEuler(const Quaternionf& q, int order)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    // t is plus or minus half the sine of the middle angle, so this limit is reached about 0.002
    // radians from a quarter turn. There the outer two axes line up and only their combined angle
    // is defined.
    constexpr float kSingular = 0.499999f;
    Vector3f e;
    float t;
    switch (order)
    {
        case kOrderXYZ:
            t = x * z - y * w;
            // A 30 degree turn about y has y = 0.2588 and w = 0.9659, so t = -0.25 and the angle
            // is asin(0.5) = 0.5236.
            e.y = -ClampedAsin(2.0f * t);
            if (std::fabs(t) < kSingular)
            {
                e.x = std::atan2(2.0f * (y * z + x * w), ww - xx - yy + zz);
                e.z = std::atan2(2.0f * (x * y + z * w), ww + xx - yy - zz);
            }
            else
            {
                // In each order the singular branch sets the first-applied angle to zero and lets
                // the last-applied one carry the whole remaining turn.
                e.x = 0.0f;
                e.z = std::atan2(t * (x * w - y * z) + (y * z + x * w) * (x * z + y * w),
                    (y * z + x * w) * (x * w - y * z) - t * (x * z + y * w));
            }
            break;
        case kOrderXZY:
            t = x * y + z * w;
            e.z = ClampedAsin(2.0f * t);
            if (std::fabs(t) < kSingular)
            {
                e.x = std::atan2(2.0f * (x * w - y * z), ww - xx + yy - zz);
                e.y = std::atan2(2.0f * (y * w - x * z), ww + xx - yy - zz);
            }
            else
            {
                e.x = 0.0f;
                e.y = std::atan2(t * (y * z + x * w) + (x * w - y * z) * (x * y - z * w),
                    (x * w - y * z) * (y * z + x * w) - t * (x * y - z * w));
            }
            break;
        case kOrderYZX:
            t = x * y - z * w;
            e.z = -ClampedAsin(2.0f * t);
            if (std::fabs(t) < kSingular)
            {
                e.x = std::atan2(2.0f * (y * z + x * w), ww - xx + yy - zz);
                e.y = std::atan2(2.0f * (x * z + y * w), ww + xx - yy - zz);
            }
            else
            {
                e.y = 0.0f;
                e.x = std::atan2(t * (y * w - x * z) + (x * z + y * w) * (x * y + z * w),
                    (x * z + y * w) * (y * w - x * z) - t * (x * y + z * w));
            }
            break;
        case kOrderYXZ:
            t = y * z + x * w;
            e.x = ClampedAsin(2.0f * t);
            if (std::fabs(t) < kSingular)
            {
                e.y = std::atan2(2.0f * (y * w - x * z), ww - xx - yy + zz);
                e.z = std::atan2(2.0f * (z * w - x * y), ww - xx + yy - zz);
            }
            else
            {
                e.y = 0.0f;
                e.z = std::atan2(t * (x * z + y * w) + (y * w - x * z) * (y * z - x * w),
                    (y * w - x * z) * (x * z + y * w) - t * (y * z - x * w));
            }
            break;
        case kOrderZXY:
            t = y * z - x * w;
            e.x = -ClampedAsin(2.0f * t);
            if (std::fabs(t) < kSingular)
            {
                e.y = std::atan2(2.0f * (x * z + y * w), ww - xx - yy + zz);
                e.z = std::atan2(2.0f * (x * y + z * w), ww - xx + yy - zz);
            }
            else
            {
                // z is applied first in this order, so it is the angle given up and y takes the
                // combined turn.
                e.z = 0.0f;
                e.y = std::atan2((x * y + z * w) * (y * z + x * w) + (x * w - y * z) * (x * y - z * w),
                    (x * w - y * z) * (y * z + x * w) - (x * y + z * w) * (x * y - z * w));
            }
            break;
        case kOrderZYX:
            t = x * z + y * w;
            e.y = ClampedAsin(2.0f * t);
            if (std::fabs(t) < kSingular)
            {
                e.x = std::atan2(2.0f * (x * w - y * z), ww - xx - yy + zz);
                e.z = std::atan2(2.0f * (z * w - x * y), ww + xx - yy - zz);
            }
            else
            {
                e.z = 0.0f;
                e.x = std::atan2(t * (x * y + z * w) + (z * w - x * y) * (x * z - y * w),
                    (z * w - x * y) * (x * y + z * w) - t * (x * z - y * w));
            }
            break;
        default:
            return Vector3f();
    }
    // Wrapping comes last and covers the asin angle too, so a middle angle of -30 degrees is
    // returned as 330 degrees in radians.
    return Vector3f(WrapAngle(e.x), WrapAngle(e.y), WrapAngle(e.z));
}
