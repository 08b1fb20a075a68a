// The engine's value types that script fields may hold (their layouts equal the engine's own
// value types, which the serializer copies bit for bit), the serialization attributes, and the
// scene classes script fields refer to.
using System;
namespace PalvoEngine
{
    public struct Vector2 { public float x; public float y; }
    public struct Vector3 { public float x; public float y; public float z; }
    public struct Vector4 { public float x; public float y; public float z; public float w; }
    public struct Rect { float m_XMin; float m_YMin; float m_Width; float m_Height; }
    public struct Quaternion
    {
        public float x; public float y; public float z; public float w;
        static extern void INTERNAL_CALL_AngleAxis(float angle, ref Vector3 axis, out Quaternion value);
        static extern void INTERNAL_CALL_LookRotation(ref Vector3 forward, ref Vector3 upwards, out Quaternion value);
        static extern void INTERNAL_CALL_Inverse(ref Quaternion rotation, out Quaternion value);
        static extern void INTERNAL_CALL_Internal_FromEulerRad(ref Vector3 euler, out Quaternion value);
        static extern void INTERNAL_CALL_Internal_ToAxisAngleRad(ref Quaternion q, out Vector3 axis, out float angle);
    }
    // Column-major, as the engine's matrix.
    public struct Matrix4x4
    {
        public float m00; public float m10; public float m20; public float m30;
        public float m01; public float m11; public float m21; public float m31;
        public float m02; public float m12; public float m22; public float m32;
        public float m03; public float m13; public float m23; public float m33;
        static extern void INTERNAL_CALL_Inverse(ref Matrix4x4 m, out Matrix4x4 value);
        static extern void INTERNAL_CALL_TRS(ref Vector3 pos, ref Quaternion q, ref Vector3 s, out Matrix4x4 value);
    }
    public struct Bounds { Vector3 m_Center; Vector3 m_Extents; }
    public struct Color { public float r; public float g; public float b; public float a; }
    public struct Color32 { public byte r; public byte g; public byte b; public byte a; }
    public struct LayerMask { int m_Mask; }

    public sealed class SerializeField : System.Attribute { public SerializeField(); }
    public sealed class SerializePrivateVariables : System.Attribute { public SerializePrivateVariables(); }

    public class Transform : Component
    {
        public Transform();
        public Vector3 position { get; set; }
        extern void INTERNAL_get_position(out Vector3 value);
        extern void INTERNAL_set_position(ref Vector3 value);
        extern void INTERNAL_get_localPosition(out Vector3 value);
        extern void INTERNAL_set_localPosition(ref Vector3 value);
        extern void INTERNAL_get_rotation(out Quaternion value);
        extern void INTERNAL_set_rotation(ref Quaternion value);
        extern void INTERNAL_get_localRotation(out Quaternion value);
        extern void INTERNAL_set_localRotation(ref Quaternion value);
        extern void INTERNAL_get_localScale(out Vector3 value);
        extern void INTERNAL_set_localScale(ref Vector3 value);
        internal extern Transform parentInternal { get; set; }
        public extern void SetParent(Transform parent, bool worldPositionStays);
        extern void INTERNAL_get_worldToLocalMatrix(out Matrix4x4 value);
        extern void INTERNAL_get_localToWorldMatrix(out Matrix4x4 value);
        static extern void INTERNAL_CALL_RotateAroundInternal(Transform self, ref Vector3 axis, float angle);
        static extern void INTERNAL_CALL_TransformPoint(Transform self, ref Vector3 position, out Vector3 value);
        static extern void INTERNAL_CALL_InverseTransformPoint(Transform self, ref Vector3 position, out Vector3 value);
        public extern Transform root { get; }
        public extern int childCount { get; }
        public extern void SetAsFirstSibling();
        public extern Transform Find(string name);
        extern void INTERNAL_get_lossyScale(out Vector3 value);
        public extern bool IsChildOf(Transform parent);
        public extern Transform GetChild(int index);
    }
    public sealed class GameObject : Object
    {
        public GameObject();
        public GameObject(string name);
        static extern void Internal_CreateGameObject(GameObject mono, string name);
        public static extern GameObject CreatePrimitive(PrimitiveType type);
        extern Component Internal_AddComponentWithType(Type componentType);
        public extern Component GetComponent(Type type);
        extern void GetComponentFastPath(Type type, IntPtr oneFurtherThanResultValue);
        public extern Component GetComponentInChildren(Type type, bool includeInactive);
        public extern Component GetComponentInParent(Type type);
        extern object GetComponentsInternal(Type type, bool useSearchTypeAsArrayReturnType, bool recursive, bool includeInactive, bool reverse, object resultList);
        public extern Transform transform { get; }
        public extern int layer { get; set; }
        public extern void SetActive(bool value);
        public extern bool activeSelf { get; }
        public extern bool activeInHierarchy { get; }
        public extern string tag { get; set; }
        public extern void SendMessage(string methodName, object value, SendMessageOptions options);
    }
}
