// The serialization attributes and the scene classes script fields refer to. The value types
// script fields may hold are in the vector, rotation and shape files (their layouts equal the
// engine's own value types, which the serializer copies bit for bit).
using System;

[assembly: StringLiteral("RectTransformParentWarning", "The parent of a RectTransform is set through the parent property: its world scale and orientation are kept. Use SetParent with worldPositionStays false to keep its local layout.")]

namespace PalvoEngine
{
    public sealed class SerializeField : System.Attribute { public SerializeField(); }
    public sealed class SerializePrivateVariables : System.Attribute { public SerializePrivateVariables(); }

    public enum Space { World = 0, Self = 1 }

    public class Transform : Component, System.Collections.IEnumerable
    {
        public Transform();
        [StructForm] public Vector3 position { get; set; }
        [StructForm] public Vector3 localPosition { get; set; }
        [StructForm] public Quaternion rotation { get; set; }
        [StructForm] public Quaternion localRotation { get; set; }
        [StructForm] public Vector3 localScale { get; set; }
        [StructForm] public Vector3 lossyScale { get; }
        [StructForm] public Matrix4x4 worldToLocalMatrix { get; }
        [StructForm] public Matrix4x4 localToWorldMatrix { get; }
        public Vector3 right { get; }
        public Vector3 up { get; }
        public Vector3 forward { get; }
        public Transform parent { get; set; }
        public void SetParent(Transform parent);
        [StructForm] public Vector3 TransformPoint(Vector3 position);
        [StructForm] public Vector3 InverseTransformPoint(Vector3 position);
        public void Rotate(float xAngle, float yAngle, float zAngle);
        public void Rotate(float xAngle, float yAngle, float zAngle, [ParameterDefaultValue("Space.Self")] Space relativeTo);
        public void RotateAround(Vector3 point, Vector3 axis, float angle);
        [StructForm] void RotateAroundInternal(Vector3 axis, float angle);
        public Transform FindChild(string name);
        public System.Collections.IEnumerator GetEnumerator();
        // Walks the children by index, reading the count at every step.
        sealed class Enumerator : System.Collections.IEnumerator
        {
            Transform outer;
            int currentIndex;
            internal Enumerator(Transform outer);
            public object Current { get; }
            public bool MoveNext();
            public void Reset();
        }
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
        public GameObject(string name, params Type[] components);
        public Component AddComponent(Type componentType);
        [ContextType("Added", typeof(T))]
        [ContextClass("Result", typeof(T))]
        public T AddComponent<T>() where T : Component;
        [ContextType("Searched", typeof(T))]
        public T GetComponent<T>();
        public Component[] GetComponents(Type type);
        public Component[] GetComponentsInChildren(Type type, bool includeInactive);
        public Component[] GetComponentsInParent(Type type, bool includeInactive);
        [ContextType("Searched", typeof(T))]
        [ContextClass("Result", typeof(T[]))]
        public T[] GetComponents<T>();
        [ContextType("Searched", typeof(T))]
        [ContextClass("Result", typeof(T[]))]
        public T[] GetComponentsInChildren<T>(bool includeInactive);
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
        [ContextMethod("WithInactive", typeof(GameObject), "GetComponentInChildren_Boolean", typeof(T))]
        public T GetComponentInChildren<T>();
        [ContextType("Searched", typeof(T))]
        [ContextClass("Result", typeof(T))]
        public T GetComponentInChildren<T>([ParameterDefaultValue("false")] bool includeInactive);
        [ContextType("Searched", typeof(T))]
        public void GetComponents<T>(System.Collections.Generic.List<T> results);
        [ContextMethod("WithInactive", typeof(GameObject), "GetComponentsInChildren_Boolean", typeof(T))]
        public T[] GetComponentsInChildren<T>();
        [ContextType("Searched", typeof(T))]
        public void GetComponentsInChildren<T>(bool includeInactive, System.Collections.Generic.List<T> results);
        [ContextType("Searched", typeof(T))]
        [ContextClass("Result", typeof(T[]))]
        public T[] GetComponentsInParent<T>(bool includeInactive);
        [ContextType("Searched", typeof(T))]
        public void GetComponentsInParent<T>(bool includeInactive, System.Collections.Generic.List<T> results);
        public void SendMessage(string methodName, object value);
        public void SendMessage(string methodName);
        public void SendMessage(string methodName, SendMessageOptions options);
    }
}
