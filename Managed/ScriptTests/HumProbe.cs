// A source without clip that plays its script filter: run with --with ScriptTests.HumProbe (beside
// ScriptTests.SourceProbe), whose recipe puts "Hum" under the probe's game object.
[assembly: StringLiteral("HumProbeHum", "Hum")]
[assembly: StringLiteral("HumProbeAudioSource", "AudioSource")]

namespace ScriptTests
{
    // Finds "Hum" at Start; in its 120th Update plays it, printing "probe: HumProbe Hum play".
    public class HumProbe : PalvoEngine.MonoBehaviour
    {
        int updates;
        PalvoEngine.AudioSource hum;
        public HumProbe();
        void Start();
        void Update();
        public static extern void PrintPlay();
    }
}
