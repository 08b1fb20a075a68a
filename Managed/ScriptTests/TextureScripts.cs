// The texture probe: lists the loaded textures as it starts and draws the sample's textures into
// the frame at the end of every frame.
namespace ScriptTests
{
    public class TextureProbe : PalvoEngine.MonoBehaviour
    {
        public TextureProbe();
        // Prints the textures, then runs the coroutine that draws.
        System.Collections.IEnumerator Start();
        // Empty: a behaviour joins the update list, where Start is run, through its update.
        void Update();
        void OnDestroy();
        // "TextureProbe <name>: Texture2D <w>x<h> format <f> mips <n>[ streamed]", by name.
        public static extern void PrintTextures();
        public static extern void DrawTextures();
        public static extern void ReleaseTextures();
    }

    // TextureProbe's coroutine: each step draws (but the first) and waits for the end of the frame.
    public class TextureProbeFrames : System.Collections.IEnumerator
    {
        public bool started;
        public TextureProbeFrames();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }
}
