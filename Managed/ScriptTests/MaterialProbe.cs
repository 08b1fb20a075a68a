// The sample materials seen from a script.
namespace ScriptTests
{
    // At Start prints for "Checker Material", "Sample Material" and an instance of the latter a
    // line "MaterialProbe <name>: shader <name>, queue <n>, keywords <names>|none"; at the end of
    // every frame fills nine 128-pixel squares blue and draws "Quad" over each with a material.
    public class MaterialProbe : PalvoEngine.MonoBehaviour
    {
        public MaterialProbe();
        // The coroutine Start runs before the first Update.
        System.Collections.IEnumerator Start();
        void Update();
        void OnDestroy();
        public static extern void PrintMaterials();
        public static extern void DrawMaterials();
        public static extern void ReleaseDrawing();
    }

    // MaterialProbe's coroutine: each step draws (but the first) and waits for the end of the frame.
    public class MaterialProbeFrames : System.Collections.IEnumerator
    {
        public bool started;
        public MaterialProbeFrames();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }
}
