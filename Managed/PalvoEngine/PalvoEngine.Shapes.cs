// Colours, rectangles, boxes, rays, planes and layer masks: value types computed on the script
// side, with the layouts of the engine's own records.
using System;

[assembly: StringLiteral("ColorFormat", "RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})")]
[assembly: StringLiteral("Color32Format", "RGBA({0}, {1}, {2}, {3})")]
[assembly: StringLiteral("RectFormat", "(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})")]
[assembly: StringLiteral("BoundsFormat", "Center: {0}, Extents: {1}")]
[assembly: StringLiteral("RayFormat", "Origin: {0}, Dir: {1}")]
[assembly: StringLiteral("ColorBadIndex", "Invalid Color index!")]

namespace PalvoEngine
{
    public struct Color
    {
        public float r;
        public float g;
        public float b;
        public float a;
        public Color(float r, float g, float b, float a);
        public Color(float r, float g, float b);
        public override string ToString();
        public override int GetHashCode();
        public override bool Equals(object other);
        public static Color Lerp(Color a, Color b, float t);
        public static Color red { get; }
        public static Color green { get; }
        public static Color blue { get; }
        public static Color white { get; }
        public static Color black { get; }
        public static Color gray { get; }
        public static Color clear { get; }
        public float this[int index] { get; set; }
        public static Color operator *(Color a, float b);
        public static implicit operator Vector4(Color c);
    }

    public struct Color32
    {
        public byte r;
        public byte g;
        public byte b;
        public byte a;
        public Color32(byte r, byte g, byte b, byte a);
        public override string ToString();
        public static implicit operator Color32(Color c);
        public static implicit operator Color(Color32 c);
    }

    public struct Rect
    {
        float m_XMin;
        float m_YMin;
        float m_Width;
        float m_Height;
        public Rect(float x, float y, float width, float height);
        public Rect(Rect source);
        public float x { get; set; }
        public float y { get; set; }
        public float width { get; set; }
        public float height { get; set; }
        public Vector2 position { get; }
        public Vector2 min { get; }
        public Vector2 size { get; }
        public Vector2 center { get; }
        public Vector2 max { get; }
        public float xMin { get; set; }
        public float yMin { get; set; }
        public float xMax { get; set; }
        public float yMax { get; set; }
        public bool Contains(Vector2 point);
        public bool Contains(Vector3 point);
        static Rect OrderMinMax(Rect rect);
        public bool Overlaps(Rect other);
        public bool Overlaps(Rect other, bool allowInverse);
        public override int GetHashCode();
        public override bool Equals(object other);
        public static bool operator ==(Rect lhs, Rect rhs);
        public static bool operator !=(Rect lhs, Rect rhs);
        public override string ToString();
    }

    public struct Bounds
    {
        Vector3 m_Center;
        Vector3 m_Extents;
        public Bounds(Vector3 center, Vector3 size);
        public Vector3 center { get; set; }
        public Vector3 extents { get; set; }
        public Vector3 size { get; set; }
        public Vector3 min { get; }
        public Vector3 max { get; }
        public void SetMinMax(Vector3 min, Vector3 max);
        public void Encapsulate(Vector3 point);
        public override int GetHashCode();
        public override bool Equals(object other);
        public static bool operator ==(Bounds lhs, Bounds rhs);
        public static bool operator !=(Bounds lhs, Bounds rhs);
        public override string ToString();
    }

    public struct Ray
    {
        Vector3 m_Origin;
        Vector3 m_Direction;
        public Ray(Vector3 origin, Vector3 direction);
        public Vector3 origin { get; }
        public Vector3 direction { get; }
        public Vector3 GetPoint(float distance);
        public override string ToString();
    }

    public struct Plane
    {
        Vector3 m_Normal;
        float m_Distance;
        public Plane(Vector3 inNormal, Vector3 inPoint);
        public Vector3 normal { get; }
        public float distance { get; }
        public bool Raycast(Ray ray, out float enter);
    }

    public struct LayerMask
    {
        int m_Mask;
        public static implicit operator int(LayerMask mask);
        public static implicit operator LayerMask(int intVal);
    }
}
