// Rotations and 4x4 matrices. Products, dots, indexing and equality run here; the conversions that
// need trigonometry or a general inverse are the engine's.
using System;

[assembly: StringLiteral("QuaternionFormat", "({0:F1}, {1:F1}, {2:F1}, {3:F1})")]
[assembly: StringLiteral("Matrix4x4Format", "{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n")]
[assembly: StringLiteral("Matrix4x4BadIndex", "Invalid matrix index!")]

namespace PalvoEngine
{
    public struct Quaternion
    {
        public float x;
        public float y;
        public float z;
        public float w;
        public Quaternion(float x, float y, float z, float w);
        public static Quaternion identity { get; }
        public static float Dot(Quaternion a, Quaternion b);
        [StructForm] public static Quaternion AngleAxis(float angle, Vector3 axis);
        static extern void INTERNAL_CALL_AngleAxis(float angle, ref Vector3 axis, out Quaternion value);
        public void ToAngleAxis(out float angle, out Vector3 axis);
        [StructForm] public static Quaternion LookRotation(Vector3 forward, Vector3 upwards);
        static extern void INTERNAL_CALL_LookRotation(ref Vector3 forward, ref Vector3 upwards, out Quaternion value);
        [StructForm] public static Quaternion Inverse(Quaternion rotation);
        static extern void INTERNAL_CALL_Inverse(ref Quaternion rotation, out Quaternion value);
        public static Quaternion Euler(float x, float y, float z);
        [StructForm] static Quaternion Internal_FromEulerRad(Vector3 euler);
        static extern void INTERNAL_CALL_Internal_FromEulerRad(ref Vector3 euler, out Quaternion value);
        [StructForm] static void Internal_ToAxisAngleRad(Quaternion q, out Vector3 axis, out float angle);
        static extern void INTERNAL_CALL_Internal_ToAxisAngleRad(ref Quaternion q, out Vector3 axis, out float angle);
        public override string ToString();
        public override int GetHashCode();
        public override bool Equals(object other);
        [InlineAccessor("Body")] public static Quaternion operator *(Quaternion lhs, Quaternion rhs);
        [InlineAccessor("Body")] public static Vector3 operator *(Quaternion rotation, Vector3 point);
        public static bool operator !=(Quaternion lhs, Quaternion rhs);
    }

    // Column-major, as the engine's matrix: element (row r, column c) at r + 4c.
    public struct Matrix4x4
    {
        public float m00; public float m10; public float m20; public float m30;
        public float m01; public float m11; public float m21; public float m31;
        public float m02; public float m12; public float m22; public float m32;
        public float m03; public float m13; public float m23; public float m33;
        public float this[int row, int column] { get; set; }
        public float this[int index] { get; set; }
        public Vector4 GetColumn(int i);
        public override int GetHashCode();
        public override bool Equals(object other);
        [StructForm] public static Matrix4x4 Inverse(Matrix4x4 m);
        static extern void INTERNAL_CALL_Inverse(ref Matrix4x4 m, out Matrix4x4 value);
        public Matrix4x4 inverse { get; }
        public Vector3 MultiplyPoint3x4(Vector3 v);
        public static Vector4 operator *(Matrix4x4 lhs, Vector4 v);
        public static Matrix4x4 zero { get; }
        public static Matrix4x4 identity { get; }
        [StructForm] public static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s);
        static extern void INTERNAL_CALL_TRS(ref Vector3 pos, ref Quaternion q, ref Vector3 s, out Matrix4x4 value);
        public override string ToString();
    }
}
