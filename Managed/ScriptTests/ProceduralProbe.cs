// Procedural materials in the sample, made independent of thread timing.
namespace ScriptTests
{
    // On its first Update waits until the procedural-material system is idle, then prints for each
    // procedural material, by name, "ProceduralProbe <name>: behaviour <b>[, broken | , linked],
    // texture state <s>[, <w>x<h>]", the size that of its first output when that holds uploaded
    // pixels and the material is not linked; then for each of behaviour 4 or 5 "ProceduralProbe
    // <name>: kit runs <n>, cache files <m>" (runs of this load, files its cache folder lists).
    public class ProceduralProbe : PalvoEngine.MonoBehaviour
    {
        public ProceduralProbe();
        void Update();
        public static extern void Report();
    }
}
