// Movies seen from a script: run with --with ScriptTests.VideoProbe on a bundle built with --movies.
namespace ScriptTests
{
    // Start plays Data/Raw/colours.avi into a texture. Once it is ready an Update prints
    // "VideoProbe ready WxH S s" and starts it; that Update and the next six print the centre of
    // the texture polled: "VideoProbe poll none", "... poll R,G,B" or "... poll same" (the frame of
    // the poll before). Then Data/Raw/long.avi plays full screen, cancelled by a touch: "VideoProbe
    // full screen <kind>", and the first Update after it prints "VideoProbe resumed at
    // display-link frame N", N the display-link frames delivered when the movie resumed the engine.
    public class VideoProbe : PalvoEngine.MonoBehaviour
    {
        public VideoProbe();
        void Start();
        void Update();
        public static extern void StartTexture();
        public static extern void Step();
    }
}
