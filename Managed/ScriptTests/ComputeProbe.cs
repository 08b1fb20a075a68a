// Compute on the device seen from a script (no script API for compute exists yet: the probe's
// internal call drives the device).
namespace ScriptTests
{
    // At Start prints "ComputeProbe compute True|False"; with compute, the squares a kernel wrote,
    // a hidden counter, a pixel of an image a kernel stored and the centre of a triangle drawn from
    // arguments a kernel wrote.
    public class ComputeProbe : PalvoEngine.MonoBehaviour
    {
        public ComputeProbe();
        void Start();
        public static extern void Run();
    }
}
