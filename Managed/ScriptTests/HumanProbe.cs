// Humanoid animation seen from a script: run with --with ScriptTests.HumanProbe and
// --animation-clips.
namespace ScriptTests
{
    // At Start prints "HumanProbe Nod: human <True|False>, muscle 10 <value>, mirrored <value>":
    // the sample clip "Nod" evaluated as a human clip, plain and mirrored; then "HumanProbe spine
    // from Spine Front-Back 1: (x, y, z, w)", the spine's local rotation when the sample body is
    // given that one muscle.
    public class HumanProbe : PalvoEngine.MonoBehaviour
    {
        public HumanProbe();
        void Start();
        public static extern void PrintHuman();
    }
}
