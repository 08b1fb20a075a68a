// The object model's classes beside PalvoEngine.Object: resource loading and the enumerations its
// calls take.
using System;

// One shared body per generic query for every reference type.
[assembly: GenericMethodInstance(typeof(PalvoEngine.Object), "Instantiate", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.Object), "FindObjectsOfType", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.Object), "FindObjectOfType", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.Object), "CastObjectArray", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.Component), "GetComponent", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.GameObject), "GetComponent", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.GameObject), "AddComponent", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.GameObject), "GetComponents", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.GameObject), "GetComponentsInChildren", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.GameObject), "GetComponentInChildren", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.GameObject), "GetComponentsInParent", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.Component), "GetComponentInChildren", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.Component), "GetComponentsInChildren", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.Component), "GetComponentInParent", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.Component), "GetComponentsInParent", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.Component), "GetComponents", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.ScriptableObject), "CreateInstance", typeof(object))]
[assembly: StringLiteral("InstantiateNull", "The Object you want to instantiate is null.")]
// GetComponents(Type, List<Component>) fills a list of components.
[assembly: GenericInstance(typeof(System.Collections.Generic.List<PalvoEngine.Component>))]

namespace PalvoEngine
{
    public enum SendMessageOptions { RequireReceiver = 0, DontRequireReceiver = 1 }

    public enum HideFlags
    {
        None = 0, HideInHierarchy = 1, HideInInspector = 2, DontSaveInEditor = 4, NotEditable = 8, DontSaveInBuild = 16,
        DontUnloadUnusedAsset = 32, DontSave = 52, HideAndDontSave = 61
    }

    public enum PrimitiveType { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 }

    public enum LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 }

    public sealed class Resources
    {
        public static extern Object Load(string path, Type systemTypeInstance);
        public static extern AsyncOperation UnloadUnusedAssets();
    }
}
