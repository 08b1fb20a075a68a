#pragma once
// Inline bodies of the quaternion products, included at the end of the generated method prototypes
// so a caller's loop keeps its values in registers; they raise nothing and call nothing.

inline PalvoEngine_Quaternion PalvoEngine_Quaternion_op_Multiply_Quaternion_Quaternion(PalvoEngine_Quaternion lhs, PalvoEngine_Quaternion rhs,
                                                                                       const KovraMethodInfo*)
{
    return {lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y, lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
            lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x, lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z};
}

inline PalvoEngine_Vector3 PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3(PalvoEngine_Quaternion rotation, PalvoEngine_Vector3 point,
                                                                                  const KovraMethodInfo*)
{
    const float a = rotation.x * 2.0f, b = rotation.y * 2.0f, c = rotation.z * 2.0f;
    const float xx = rotation.x * a, yy = rotation.y * b, zz = rotation.z * c;
    const float xy = rotation.x * b, xz = rotation.x * c, yz = rotation.y * c;
    const float wx = rotation.w * a, wy = rotation.w * b, wz = rotation.w * c;
    return {(1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
            (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
            (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z};
}
