// The sample's skinned arms seen from a script.
namespace ScriptTests
{
    // At Start makes the skinned renderers of "Arm" and "ArmBent" visible, as culling does; at the
    // end of the first frame prints for each a line "SkinProbe <name>: mesh <mesh>, bones <n>, root
    // <bone>, blend shapes <n>, skinned on GPU|CPU"; at the end of every frame draws each arm's
    // skinned geometry in white, its model square (-1, -1)-(1, 1) onto the 320-pixel squares at
    // (0, 0) and (320, 0) from the top left.
    public class SkinProbe : PalvoEngine.MonoBehaviour
    {
        public SkinProbe();
        System.Collections.IEnumerator Start();
        void Update();
        void OnDestroy();
        public static extern void ShowArms();
        public static extern void PrintArms();
        public static extern void DrawArms();
        public static extern void ReleaseDrawing();
    }

    // SkinProbe's coroutine: each step after the first draws (the first of them prints first) and
    // waits for the end of the frame.
    public class SkinProbeFrames : System.Collections.IEnumerator
    {
        public int steps;
        public SkinProbeFrames();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }
}
