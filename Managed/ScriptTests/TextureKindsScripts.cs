// Probes of the texture kinds in the sample and of the webcam texture.
using PalvoEngine;

namespace ScriptTests
{
    // Describes the sprite, cube map, render texture and volume of the first scene's assets; from
    // Start on, at the end of every frame draws them and the StreamingAssets logos into squares.
    public class TextureKindsProbe : MonoBehaviour
    {
        public TextureKindsProbe();
        void Start();
        void OnDestroy();
        static extern void DescribeTextureKinds();
        static extern void DrawAtEndOfFrames(TextureKindsProbe probe);
        public static extern void ReleaseDrawing();
    }

    // Lists the capture devices, plays the first at 320x240 and 30 frames a second, and says at
    // the end of each frame whether a camera frame arrived and the colour at its centre, and draws
    // the texture into its square.
    public class WebCamProbe : MonoBehaviour
    {
        WebCamTexture texture;
        public WebCamProbe();
        void Start();
        void OnDestroy();
        static extern void DescribeDevices();
        // From this frame on, one line at the end of every frame.
        static extern void ReportAtEndOfFrames(WebCamTexture texture);
    }
}
