// Internal calls of the PalvoEngine.Quaternion and PalvoEngine.Matrix4x4 value types. Their managed
// layouts equal Quaternionf and Matrix4x4f (checked where script fields copy them).
#include <cmath>
#include <numbers>

#include "KovraSet/Layouts.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingValues.h"

namespace
{
// The axis may have any length other than about zero, since the sine is divided by that length
// below. Near-zero axes give the identity.
Quaternionf AngleAxisToQuaternion(float degrees, const Vector3f& axis)
{
    const float length = Magnitude(axis);
    // Written as a negated comparison so that a NaN length also takes the identity branch, which a
    // plain `length <= 1e-6f` would let through.
    if (!(length > 1e-6f))
        return Quaternionf::Identity();
    // Degrees to half the angle in radians: 90 gives 0.25 * 2 * pi * 0.5 = 0.785, whose sine and
    // cosine are both 0.7071. With the axis (0, 2, 0), s is 0.3536 and y comes out as 0.7071, the
    // same as for (0, 1, 0).
    const float half = degrees / 360.0f * 2.0f * std::numbers::pi_v<float> * 0.5f;
    const float s = std::sin(half) / length;
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

Quaternionf LookRotationOrIdentity(const Vector3f& forward, const Vector3f& up)
{
    Quaternionf result = Quaternionf::Identity();
    if (LookRotationToQuaternion(forward, up, result))
        return result;
    // When no rotation can be built from both vectors, `up` is dropped: a forward of usable length
    // still gets the rotation that turns +z onto it, and the roll around it is whatever that
    // rotation leaves.
    const float length = Magnitude(forward);
    if (length > 1e-5f)
    {
        Matrix3x3f fromTo;
        fromTo.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
        return MatrixToQuaternion(fromTo);
    }
    // Logged as a plain message, not raised, so the script carries on with the returned rotation.
    LogDebugMessage("Look rotation viewing vector is zero", 0, "", __LINE__, kLogLog, 0, 0);
    return result;
}

void QuaternionToAxisAngle(const Quaternionf& rotation, Vector3f& axis, float& angle)
{
    // Normalised first, because acos and the axis division below hold only for a unit quaternion;
    // one of almost no length counts as the identity.
    const float length = Magnitude(rotation);
    const Quaternionf q = length < 1e-5f ? Quaternionf::Identity() : rotation / length;
    // w is the cosine of half the angle, so the angle is in radians. For (0, 0.7071, 0, 0.7071) it
    // is 2 * acos(0.7071) = 1.571, d is 0.7071 and the axis is (0, 1, 0).
    angle = 2.0f * std::acos(q.w);
    // With no rotation the axis is undefined and d would be about zero, so x is given by
    // convention.
    if (std::fabs(angle) <= 1e-6f)
    {
        axis = Vector3f(1.0f, 0.0f, 0.0f);
        return;
    }
    const float d = std::sqrt(1.0f - q.w * q.w);
    axis = Vector3f(q.x / d, q.y / d, q.z / d);
}

void Quaternion_AngleAxis(float angle, PalvoEngine_Vector3* axis, PalvoEngine_Quaternion* value)
{
    ScriptingValueOut(value, AngleAxisToQuaternion(angle, ScriptingValueIn<Vector3f>(axis)));
}

void Quaternion_LookRotation(PalvoEngine_Vector3* forward, PalvoEngine_Vector3* up, PalvoEngine_Quaternion* value)
{
    ScriptingValueOut(value, LookRotationOrIdentity(ScriptingValueIn<Vector3f>(forward), ScriptingValueIn<Vector3f>(up)));
}

// The conjugate, not the true inverse: callers hand in unit quaternions.
void Quaternion_Inverse(PalvoEngine_Quaternion* rotation, PalvoEngine_Quaternion* value)
{
    ScriptingValueOut(value, Conjugate(ScriptingValueIn<Quaternionf>(rotation)));
}

// The angles are passed on unconverted, unlike AngleAxis, which takes degrees and converts them
// itself.
void Quaternion_FromEulerRad(PalvoEngine_Vector3* euler, PalvoEngine_Quaternion* value)
{
    ScriptingValueOut(value, EulerToQuaternion(ScriptingValueIn<Vector3f>(euler), kOrderZXY));
}

void Quaternion_ToAxisAngleRad(PalvoEngine_Quaternion* rotation, PalvoEngine_Vector3* axis, float* angle)
{
    // The angle goes straight to the caller's float, while the axis needs a native vector first,
    // to be converted on the way out.
    Vector3f nativeAxis;
    QuaternionToAxisAngle(ScriptingValueIn<Quaternionf>(rotation), nativeAxis, *angle);
    ScriptingValueOut(axis, nativeAxis);
}

// A singular matrix still gives a result (all zeros); the managed side has no success flag.
void Matrix4x4_Inverse(PalvoEngine_Matrix4x4* matrix, PalvoEngine_Matrix4x4* value)
{
    // Inverted in place in a local copy, so the caller's matrix keeps its value.
    Matrix4x4f copy = ScriptingValueIn<Matrix4x4f>(matrix);
    Matrix4x4f::InvertGeneral(copy, copy);
    ScriptingValueOut(value, copy);
}

void Matrix4x4_TRS(PalvoEngine_Vector3* position, PalvoEngine_Quaternion* rotation, PalvoEngine_Vector3* scale, PalvoEngine_Matrix4x4* value)
{
    Matrix4x4f matrix;
    matrix.SetTranslationRotationScale(ScriptingValueIn<Vector3f>(position), ScriptingValueIn<Quaternionf>(rotation), ScriptingValueIn<Vector3f>(scale));
    ScriptingValueOut(value, matrix);
}
}

// The structs travel as pointers and results come back through the trailing pointers, so each
// function's signature must match the managed declaration it is registered for.
void RegisterMathBindings()
{
    ScriptingAddInternalCall("PalvoEngine.Quaternion::INTERNAL_CALL_AngleAxis", PalvoEngine_Quaternion_INTERNAL_CALL_AngleAxis, &Quaternion_AngleAxis);
    ScriptingAddInternalCall("PalvoEngine.Quaternion::INTERNAL_CALL_LookRotation", PalvoEngine_Quaternion_INTERNAL_CALL_LookRotation,
                             &Quaternion_LookRotation);
    ScriptingAddInternalCall("PalvoEngine.Quaternion::INTERNAL_CALL_Inverse", PalvoEngine_Quaternion_INTERNAL_CALL_Inverse, &Quaternion_Inverse);
    ScriptingAddInternalCall("PalvoEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad", PalvoEngine_Quaternion_INTERNAL_CALL_Internal_FromEulerRad,
                             &Quaternion_FromEulerRad);
    ScriptingAddInternalCall("PalvoEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad",
                             PalvoEngine_Quaternion_INTERNAL_CALL_Internal_ToAxisAngleRad, &Quaternion_ToAxisAngleRad);
    ScriptingAddInternalCall("PalvoEngine.Matrix4x4::INTERNAL_CALL_Inverse", PalvoEngine_Matrix4x4_INTERNAL_CALL_Inverse, &Matrix4x4_Inverse);
    ScriptingAddInternalCall("PalvoEngine.Matrix4x4::INTERNAL_CALL_TRS", PalvoEngine_Matrix4x4_INTERNAL_CALL_TRS, &Matrix4x4_TRS);
}
