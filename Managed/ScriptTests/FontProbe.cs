// The built-in font from a script: run with --with ScriptTests.FontProbe.
namespace ScriptTests
{
    // At Start requests "I-" at 64 px from the built-in font "Arial.ttf" and prints the font's
    // numbers, each glyph's place in the texture, quad, advance and turn, then the texture's size
    // and page and whether 'I' and a tab count as present; then gives "Atlas" (the content tool's
    // overlay canvas element) texels 0-127 of the font texture, v = 0 at its top.
    public class FontProbe : PalvoEngine.MonoBehaviour
    {
        public FontProbe();
        void Start();
        public static extern void RequestAndPrint();
    }
}
