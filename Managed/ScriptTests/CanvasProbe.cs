// Canvases seen from a script: run with --with ScriptTests.CanvasProbe, which adds the canvases and
// their elements to level0.
[assembly: StringLiteral("CanvasProbeOverlay", "UI Overlay")]
[assembly: StringLiteral("CanvasProbeUnder", "UI Under")]
[assembly: StringLiteral("CanvasProbeCamera", "UI Camera")]
[assembly: StringLiteral("CanvasProbeNested", "Nested")]
[assembly: StringLiteral("CanvasProbeScripted", "Scripted")]
[assembly: StringLiteral("CanvasProbeRed", "Red")]
[assembly: StringLiteral("CanvasProbeBlue", "Blue")]
[assembly: StringLiteral("CanvasProbeCulled", "Culled")]
[assembly: StringLiteral("CanvasProbeNone", "none")]
[assembly: StringLiteral("CanvasProbeCanvases", "CanvasProbe managed: UI Overlay mode {0}, root {1}, Under first {2}; UI Camera camera {3}; Nested root {4}")]
[assembly: StringLiteral("CanvasProbeRenderers", "CanvasProbe Blue: depth {0}, materials {1}, moved {2}; Culled cull {3}")]
[assembly: StringLiteral("CanvasProbeHits", "CanvasProbe hit Red: ({0}, {1}) {2}, ({3}, {4}) {5}, ({6}, {7}) {8}")]
[assembly: StringLiteral("CanvasProbeAdjust", "CanvasProbe pixel adjust Red ({0}, {1}) -> ({2}, {3})")]
[assembly: StringLiteral("CanvasProbeStreams", "CanvasProbe streams: split {0} -> {1} positions, indices {2}..{3}; {4} indices over {5} -> {6} vertices")]
namespace ScriptTests
{
    // At Start its calls give every element of the fixture a quad over its rectangle, the default UI
    // material, the white texture and its colour (one clipped to its left half, one culled); then the
    // script itself fills "Scripted" through the engine API alone: an orange quad. In the frame whose
    // Time.frameCount is 2 it prints the elements' depths, the overlay's batches and the placements
    // of the overlay and camera canvases, then what the engine API tells of canvases, renderers, hit
    // tests, pixel snapping and vertex streams.
    public class CanvasProbe : PalvoEngine.MonoBehaviour
    {
        public CanvasProbe();
        void Start();
        void Update();
        public static extern void FillElements();
        public static extern void Print();
        // The canvas or canvas renderer on the object of that name; null when there is none.
        static PalvoEngine.Canvas FindCanvas(string name);
        static PalvoEngine.CanvasRenderer FindRenderer(string name);
        static void FillScripted();
        static void PrintCanvases();
        static void PrintRenderers();
        static void PrintHits();
        static void PrintAdjust();
        static void PrintStreams();
    }
}
