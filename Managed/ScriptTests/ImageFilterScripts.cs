// A script image filter on a camera.
namespace ScriptTests
{
    // OnRenderImage names what it was handed: "ImageFilterProbe source <name>" and
    // "ImageFilterProbe destination <name>" (<none> for the back buffer).
    public class ImageFilterProbe : PalvoEngine.MonoBehaviour
    {
        public ImageFilterProbe();
        void OnRenderImage(PalvoEngine.RenderTexture source, PalvoEngine.RenderTexture destination);
    }
}
