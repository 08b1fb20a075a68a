// The GI debug view in the sample.
namespace ScriptTests
{
    // At Awake makes realtime GI solve each frame to the end and selects "GI Floor" for the debug
    // view with its input lighting; its Update on the third presented frame disables "Light Anchor".
    public class GIDebugProbe : PalvoEngine.MonoBehaviour
    {
        public GIDebugProbe();
        void Awake();
        void Update();
        public static extern void SelectFloor();
        public static extern void Tick();
    }
}
