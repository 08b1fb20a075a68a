// Realtime GI in the sample, made independent of thread timing.
namespace ScriptTests
{
    // At Awake makes realtime GI solve each frame to the end before it draws; at Start prints
    // "GIProbe systems <n>, atlases <m> (<w>x<h>)", the size that of the first atlas's texture.
    public class GIProbe : PalvoEngine.MonoBehaviour
    {
        public GIProbe();
        void Awake();
        void Start();
        public static extern void SetSynchronous();
        public static extern void Report();
    }
}
