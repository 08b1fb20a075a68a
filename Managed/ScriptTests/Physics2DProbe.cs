// 2D scene queries from a script: run with --with ScriptTests.Physics2DProbe.
[assembly: StringLiteral("Physics2DProbeRaycast", "raycast collider null")]
[assembly: StringLiteral("Physics2DProbeAll", "all")]

namespace ScriptTests
{
    // At Start casts from (0, 5) straight down, distance 100, on every layer, once for the
    // nearest hit and once for all of them, and prints whether the first found no collider and
    // how many the second found.
    public class Physics2DProbe : PalvoEngine.MonoBehaviour
    {
        public Physics2DProbe();
        void Start();
        public static extern void PrintResult(string first, bool flag, string second, int count);
    }
}
