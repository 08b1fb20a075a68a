// The sample meshes seen from a script.
namespace ScriptTests
{
    // At Start prints for "Quad", "QuadCompressed" and "QuadStrip" a line "MeshProbe <name>: <n>
    // vertices, channels 0x<mask>, sub-meshes <n>, indices <n>, bounds (<centre>) (<extent>),
    // uploaded|not uploaded"; at the end of every frame draws them, and the quad from a dynamic
    // buffer, textured, into the four 320-pixel squares of the frame's top left.
    public class MeshProbe : PalvoEngine.MonoBehaviour
    {
        public MeshProbe();
        // The coroutine Start runs before the first Update.
        System.Collections.IEnumerator Start();
        void Update();
        void OnDestroy();
        public static extern void PrintMeshes();
        public static extern void DrawMeshes();
        public static extern void ReleaseDrawing();
    }

    // MeshProbe's coroutine: each step draws (but the first) and waits for the end of the frame.
    public class MeshProbeFrames : System.Collections.IEnumerator
    {
        public bool started;
        public MeshProbeFrames();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }
}
