// Time as a script sees it: run with --with ScriptTests.TimeProbe.
namespace ScriptTests
{
    // Every Update prints "probe: TimeProbe frame F time T delta D realtime R unscaled U":
    // Time.frameCount, Time.time, Time.deltaTime, Time.realtimeSinceStartup and
    // Time.unscaledDeltaTime, the floats with nine significant digits (each float its own text).
    public class TimeProbe : PalvoEngine.MonoBehaviour
    {
        public TimeProbe();
        void Update();
        public static extern void Print(int frame, float time, float deltaTime, float realtime, float unscaledDeltaTime);
    }
}
