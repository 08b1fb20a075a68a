// Masking seen from a script: run with --ui --with ScriptTests.MaskProbe. In its second Update it
// prints the stencil settings "Inside" tests and "Mask" writes and restores, the rectangle "Clip"
// clips to (canvas space, origin at the centre) and the cull flags of its children, and the number
// of materials in the stencil cache.
namespace ScriptTests
{
    public class MaskProbe : PalvoEngine.MonoBehaviour
    {
        int m_Updates;
        public MaskProbe();
        void Update();
    }
}
