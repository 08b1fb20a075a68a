// Two-, three- and four-component float vectors, the float helpers and the engine's formatting
// helper. All of it runs on the script side; the layouts equal the engine's own vectors.
using System;

[assembly: StringLiteral("Vector2Format", "({0:F1}, {1:F1})")]
[assembly: StringLiteral("Vector3Format", "({0:F1}, {1:F1}, {2:F1})")]
[assembly: StringLiteral("Vector4Format", "({0:F1}, {1:F1}, {2:F1}, {3:F1})")]
[assembly: StringLiteral("Vector2BadIndex", "Invalid Vector2 index!")]
[assembly: StringLiteral("Vector3BadIndex", "Invalid Vector3 index!")]
[assembly: StringLiteral("Vector4BadIndex", "Invalid Vector4 index!")]

namespace PalvoEngine
{
    public sealed class EngineString
    {
        public static string Format(string fmt, params object[] args);
    }

    public struct Vector2
    {
        public float x;
        public float y;
        public Vector2(float x, float y);
        public float this[int index] { get; set; }
        public static Vector2 Scale(Vector2 a, Vector2 b);
        public override string ToString();
        public override int GetHashCode();
        public override bool Equals(object other);
        public static float Dot(Vector2 lhs, Vector2 rhs);
        public float sqrMagnitude { get; }
        public static float SqrMagnitude(Vector2 a);
        public static Vector2 zero { get; }
        public static Vector2 one { get; }
        public static Vector2 up { get; }
        public static Vector2 right { get; }
        public static Vector2 operator +(Vector2 a, Vector2 b);
        public static Vector2 operator -(Vector2 a, Vector2 b);
        public static Vector2 operator *(Vector2 a, float d);
        public static Vector2 operator /(Vector2 a, float d);
        public static bool operator ==(Vector2 lhs, Vector2 rhs);
        public static bool operator !=(Vector2 lhs, Vector2 rhs);
        public static implicit operator Vector2(Vector3 v);
        public static implicit operator Vector3(Vector2 v);
    }

    public struct Vector3
    {
        public float x;
        public float y;
        public float z;
        public Vector3(float x, float y, float z);
        public Vector3(float x, float y);
        public static Vector3 Lerp(Vector3 a, Vector3 b, float t);
        public float this[int index] { get; set; }
        [InlineAccessor("Body")] public static Vector3 Cross(Vector3 lhs, Vector3 rhs);
        public override int GetHashCode();
        public override bool Equals(object other);
        [InlineAccessor("Body")] public static Vector3 Normalize(Vector3 value);
        public Vector3 normalized { get; }
        public override string ToString();
        [InlineAccessor("Body")] public static float Dot(Vector3 lhs, Vector3 rhs);
        public static float Angle(Vector3 from, Vector3 to);
        public static float Distance(Vector3 a, Vector3 b);
        public static float Magnitude(Vector3 a);
        public float magnitude { get; }
        public static float SqrMagnitude(Vector3 a);
        public float sqrMagnitude { get; }
        public static Vector3 Min(Vector3 lhs, Vector3 rhs);
        public static Vector3 Max(Vector3 lhs, Vector3 rhs);
        public static Vector3 zero { get; }
        public static Vector3 one { get; }
        public static Vector3 forward { get; }
        public static Vector3 back { get; }
        public static Vector3 up { get; }
        public static Vector3 down { get; }
        public static Vector3 left { get; }
        public static Vector3 right { get; }
        [InlineAccessor("Body")] public static Vector3 operator +(Vector3 a, Vector3 b);
        [InlineAccessor("Body")] public static Vector3 operator -(Vector3 a, Vector3 b);
        [InlineAccessor("Body")] public static Vector3 operator -(Vector3 a);
        [InlineAccessor("Body")] public static Vector3 operator *(Vector3 a, float d);
        [InlineAccessor("Body")] public static Vector3 operator /(Vector3 a, float d);
        public static bool operator ==(Vector3 lhs, Vector3 rhs);
        public static bool operator !=(Vector3 lhs, Vector3 rhs);
    }

    public struct Vector4
    {
        public float x;
        public float y;
        public float z;
        public float w;
        public Vector4(float x, float y, float z, float w);
        public float this[int index] { get; set; }
        public override int GetHashCode();
        public override bool Equals(object other);
        public override string ToString();
        public static float Dot(Vector4 a, Vector4 b);
        public float sqrMagnitude { get; }
        public static Vector4 zero { get; }
        public static Vector4 operator /(Vector4 a, float d);
    }

    // The smallest floats, written once behind a full barrier.
    public struct MathfFloatLimits
    {
        public static volatile float SmallestNormal;
        public static volatile float SmallestDenormal;
        public static bool FlushesDenormalsToZero;
        static MathfFloatLimits();
    }

    public struct Mathf
    {
        public static readonly float Epsilon;
        public const float PI = 3.14159274f;
        public static readonly float Infinity;
        public const float Deg2Rad = 0.0174532924f;
        public const float Rad2Deg = 57.29578f;
        static Mathf();
        public static float Sin(float f);
        public static float Cos(float f);
        public static float Acos(float f);
        public static float Sqrt(float f);
        public static float Abs(float f);
        public static float Min(float a, float b);
        public static int Min(int a, int b);
        public static float Max(float a, float b);
        public static float Max(params float[] values);
        public static int Max(int a, int b);
        public static float Pow(float f, float p);
        public static float Log(float f, float p);
        public static float Ceil(float f);
        public static float Floor(float f);
        public static float Round(float f);
        public static int CeilToInt(float f);
        public static int FloorToInt(float f);
        public static int RoundToInt(float f);
        public static float Sign(float f);
        public static float Clamp(float value, float min, float max);
        public static int Clamp(int value, int min, int max);
        public static float Clamp01(float value);
        public static float Lerp(float a, float b, float t);
        public static bool Approximately(float a, float b);
        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime, float maxSpeed, float deltaTime);
        public static float Repeat(float t, float length);
        public static float InverseLerp(float a, float b, float value);
    }
}
