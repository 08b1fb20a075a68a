// Text from a script's text generator on the canvas: run with --with ScriptTests.TextProbe.
namespace ScriptTests
{
    // At Start lays "II" and "<color=#ff0000ff>I</color>I" out at 64 px with the built-in font in
    // 200 x 100 from the top left, prints what the generator gives back, and shows each text on
    // its canvas element ("Plain", "Rich") as a mesh of two triangles per character with the
    // default UI material and the font's texture.
    public class TextProbe : PalvoEngine.MonoBehaviour
    {
        public TextProbe();
        void Start();
        public static extern void PopulateAndShow();
    }
}
