// Scene queries from a script: run with --with ScriptTests.PhysicsProbe (on "World").
[assembly: StringLiteral("PhysicsProbeDown", "down")]
[assembly: StringLiteral("PhysicsProbeInside", "inside")]
[assembly: StringLiteral("PhysicsProbeMaskZero", "mask 0")]
[assembly: StringLiteral("PhysicsProbeDisabled", "disabled")]
[assembly: StringLiteral("PhysicsProbeEnabled", "enabled")]
[assembly: StringLiteral("PhysicsProbeAll", "all")]
[assembly: StringLiteral("PhysicsProbeMoved", "moved")]

namespace ScriptTests
{
    // At Start, while the Crate still stands at (1, 0.5, 2), casts down from (1, 5, 2) and prints the
    // hit; then from inside the crate, with layer mask 0, with the crate's collider disabled and
    // enabled again, all hits along +x through the crate, at the Barrel before and after its mesh
    // is taken away, and with a zero direction. In its second Update it casts down onto the Crate
    // where the Mover has taken it.
    public class PhysicsProbe : PalvoEngine.MonoBehaviour
    {
        PalvoEngine.Collider m_Crate;
        int m_Updates;
        public PhysicsProbe();
        void Start();
        void Update();
        static bool Down(float x, float y, float z, out PalvoEngine.RaycastHit hit, int layerMask);
        public static extern void PrintHit(string label, PalvoEngine.RaycastHit hit);
        public static extern void PrintNamed(string label, PalvoEngine.RaycastHit hit);
        public static extern void PrintFlags(string first, bool a, string second, bool b);
        public static extern void PrintAll(string label, PalvoEngine.RaycastHit[] hits);
        public static extern void PrintBarrel(bool hit, float distance, bool afterMesh);
        public static extern void PrintZero(bool hit, int count);
    }
}
