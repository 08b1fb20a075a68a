// A realtime reflection probe in the scene, added by a script (no probe component exists).
namespace ScriptTests
{
    // At Start adds a realtime cube probe 2.5 above "Mirror", refreshed every frame one face a
    // frame, cleared orange and its box around the mirror, and prints "RealtimeProbe added above
    // Mirror: ..." (or "RealtimeProbe: no Mirror"); every Update prints "RealtimeProbe finished in
    // frame <n>" once the probe's texture first holds its six faces and convolution; OnDestroy takes
    // the probe away.
    public class RealtimeProbe : PalvoEngine.MonoBehaviour
    {
        public RealtimeProbe();
        void Start();
        void Update();
        void OnDestroy();
        public static extern void Add();
        public static extern void Report();
        public static extern void Remove();
    }
}
