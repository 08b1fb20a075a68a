// The renderers of the loaded scene seen from a script, and drawn before cameras draw them.
namespace ScriptTests
{
    // Once the renderers have joined the renderer scene (the end of the first frame) prints for
    // each, by name, "RenderProbe renderer <name>: <class>, mesh <name>|none, materials <n>,
    // bounds (<centre>) (<extent>)"; at the end of every frame clears the screen and draws them
    // seen from "Main Camera".
    public class RenderProbe : PalvoEngine.MonoBehaviour
    {
        public RenderProbe();
        // The coroutine Start runs before the first Update.
        System.Collections.IEnumerator Start();
        void Update();
        public static extern void PrintRenderers();
        public static extern void DrawRenderers();
    }

    // RenderProbe's coroutine: each step (but the first) draws, the second prints first, and each
    // waits for the end of the frame.
    public class RenderProbeFrames : System.Collections.IEnumerator
    {
        public int step;
        public RenderProbeFrames();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }
}
