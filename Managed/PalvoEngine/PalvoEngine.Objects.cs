// The object model's classes beside PalvoEngine.Object: resource loading, the log handler and the
// enumerations its calls take.
using System;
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

    public sealed class DebugLogHandler
    {
        public DebugLogHandler();
        public static extern void Internal_Log(LogType level, string msg, Object obj);
        public static extern void Internal_LogException(Exception exception, Object obj);
    }
}
