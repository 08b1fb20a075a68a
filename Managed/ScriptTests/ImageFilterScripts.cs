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

    // The same filter run after the opaque geometry, and one that ends an HDR chain.
    public class OpaqueFilterProbe : PalvoEngine.MonoBehaviour
    {
        public OpaqueFilterProbe();
        [PalvoEngine.ImageEffectOpaque]
        void OnRenderImage(PalvoEngine.RenderTexture source, PalvoEngine.RenderTexture destination);
    }
    public class ToLdrFilterProbe : PalvoEngine.MonoBehaviour
    {
        public ToLdrFilterProbe();
        [PalvoEngine.ImageEffectTransformsToLDR]
        void OnRenderImage(PalvoEngine.RenderTexture source, PalvoEngine.RenderTexture destination);
    }
}
