// Fixtures of the engine API's tests: calls the tests register themselves, log-callback recorders
// and the probe that runs the API in the sample.
using System;
using PalvoEngine;

[assembly: GenericMethodReference(typeof(PalvoEngine.Object), "FindObjectsOfType", typeof(PalvoEngine.Transform))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Object), "FindObjectOfType", typeof(PalvoEngine.Camera))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Object), "Instantiate", typeof(PalvoEngine.GameObject))]
[assembly: GenericMethodReference(typeof(PalvoEngine.GameObject), "GetComponent", typeof(PalvoEngine.Transform))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponent", typeof(PalvoEngine.Transform))]
[assembly: GenericMethodReference(typeof(PalvoEngine.GameObject), "AddComponent", typeof(ScriptTests.Probe))]
[assembly: GenericMethodReference(typeof(PalvoEngine.GameObject), "AddComponent", typeof(ScriptTests.StartOnlyProbe))]
[assembly: GenericMethodReference(typeof(PalvoEngine.GameObject), "GetComponents_0", typeof(PalvoEngine.Transform))]
[assembly: GenericMethodReference(typeof(PalvoEngine.GameObject), "GetComponentsInChildren_Boolean", typeof(PalvoEngine.Transform))]
// Every generic and list form of the component queries, for Transform and for a script class.
[assembly: GenericInstance(typeof(System.Collections.Generic.List<PalvoEngine.Transform>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.List<ScriptTests.CallProbe>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponentInChildren_0", typeof(ScriptTests.CallProbe))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponentInChildren_Boolean", typeof(ScriptTests.CallProbe))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponentInParent", typeof(ScriptTests.CallProbe))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponentsInChildren_0", typeof(PalvoEngine.Transform))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponentsInChildren_Boolean", typeof(PalvoEngine.Transform))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponentsInChildren_Boolean_List_1_T_", typeof(PalvoEngine.Transform))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponentsInChildren_List_1_T_", typeof(PalvoEngine.Transform))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponentsInParent_0", typeof(PalvoEngine.Transform))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponentsInParent_Boolean", typeof(PalvoEngine.Transform))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponentsInParent_Boolean_List_1_T_", typeof(PalvoEngine.Transform))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponents_0", typeof(PalvoEngine.Transform))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponents_List_1_T_", typeof(ScriptTests.CallProbe))]
[assembly: GenericMethodReference(typeof(PalvoEngine.GameObject), "GetComponentInChildren_0", typeof(ScriptTests.CallProbe))]
[assembly: GenericMethodReference(typeof(PalvoEngine.GameObject), "GetComponentInChildren_Boolean", typeof(ScriptTests.CallProbe))]
[assembly: GenericMethodReference(typeof(PalvoEngine.GameObject), "GetComponents_List_1_T_", typeof(PalvoEngine.Transform))]
[assembly: GenericMethodReference(typeof(PalvoEngine.GameObject), "GetComponentsInChildren_0", typeof(PalvoEngine.Transform))]
[assembly: GenericMethodReference(typeof(PalvoEngine.GameObject), "GetComponentsInChildren_Boolean_List_1_T_", typeof(ScriptTests.CallProbe))]
[assembly: GenericMethodReference(typeof(PalvoEngine.GameObject), "GetComponentsInParent_Boolean", typeof(PalvoEngine.Transform))]
[assembly: GenericMethodReference(typeof(PalvoEngine.GameObject), "GetComponentsInParent_Boolean_List_1_T_", typeof(PalvoEngine.Transform))]

namespace ScriptTests
{
    // Calls the tests register with doubles of their own; none of them is the engine's.
    public class BindingFixtures
    {
        public static extern int Answer(int a, int b);
        // Fills b with 7.
        public static int Answer(int a);
        public static extern int Shortly(int a);
        public static extern int Changing(int a);
        public static extern int Missing(int a);
        static extern void INTERNAL_CALL_Scribble(ref Vector3 v, out Vector3 value);
        [StructForm] public static Vector3 Scribble(Vector3 v);
    }

    // Log-callback handlers: each line they hear becomes a probe line "<slot>: <text> <type>".
    // Camera callbacks: each prints "<slot> <camera's game object>".
    public class CameraWatcher
    {
        public static void PreCull(PalvoEngine.Camera cam);
        public static void PreRender(PalvoEngine.Camera cam);
        public static void PostRender(PalvoEngine.Camera cam);
        public static void Second(PalvoEngine.Camera cam);
    }

    public class LogRecorder
    {
        public static void OnMain(string condition, string stackTrace, LogType type);
        public static void OnAny(string condition, string stackTrace, LogType type);
    }

    // Runs the API in the sample: logging with a filter, the null rules of a destroyed object,
    // vector text and equality, rounding, colours, and a clone of the sample's cube.
    public class ApiProbe : MonoBehaviour
    {
        public ApiProbe();
        void Start();
    }
}
