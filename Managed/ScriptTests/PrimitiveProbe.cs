// Ready-made shapes from a script: run with --with ScriptTests.PrimitiveProbe.
namespace ScriptTests
{
    // At Start creates the six primitives where nothing of the sample stands (the plane scaled to
    // a tenth) and prints for each "PrimitiveProbe <name>: <components>, mesh <name>, material
    // <name>"; then "PrimitiveProbe 6: null" and "PrimitiveProbe -1: null" for the types outside
    // the table.
    public class PrimitiveProbe : PalvoEngine.MonoBehaviour
    {
        public PrimitiveProbe();
        void Start();
        static PalvoEngine.GameObject Place(PalvoEngine.PrimitiveType type, float x, float y, float z);
        public static extern void Describe(PalvoEngine.GameObject primitive);
        public static extern void PrintNull(int type);
    }

    // Adds "Shot Camera" (draws nothing) at Start and destroys it from the canvas slot the
    // player loop calls before each rendering of a super-sized screenshot, printing
    // "ShotCameraProbe destroyed Shot Camera": the screenshot must still be written.
    public class ShotCameraProbe : PalvoEngine.MonoBehaviour
    {
        public ShotCameraProbe();
        void Start();
        void Update();
        public static extern void AddCamera();
        public static extern void NewFrame();
    }
}
