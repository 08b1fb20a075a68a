// Canvases seen from a script: run with --with ScriptTests.CanvasProbe, which adds the canvases and
// their elements to level0.
namespace ScriptTests
{
    // At Start its calls give every element of the fixture a quad over its rectangle, the default UI
    // material, the white texture and its colour (one clipped to its left half, one culled). In the
    // frame whose Time.frameCount is 2 it prints the elements' depths, the overlay's batches and the
    // placements of the overlay and camera canvases.
    public class CanvasProbe : PalvoEngine.MonoBehaviour
    {
        public CanvasProbe();
        void Start();
        void Update();
        public static extern void FillElements();
        public static extern void Print();
    }
}
