// Layout rectangles, canvases, text and cameras seen from a script: the probe the sample runs on
// "UIRoot", and the handlers the engine API's tests hang on the static events.
using System;
using PalvoEngine;

[assembly: StringLiteral("LayoutCorners", "LayoutProbe corners ({0}, {1}) ({2}, {3}) ({4}, {5}) ({6}, {7})")]
[assembly: StringLiteral("LayoutTopEdge", "LayoutProbe top edge anchors {0} {1}, size {2}, position {3}")]
[assembly: StringLiteral("LayoutWidth", "LayoutProbe width {0} under {1} gives size {2}")]
[assembly: StringLiteral("LayoutFlipped", "LayoutProbe flipped pivot {0:F2}, position {1}, anchors {2:F2} {3:F2}")]
[assembly: StringLiteral("LayoutScreen", "LayoutProbe screen ({0}, {1}) hits {2} at ({3:F2}, {4:F2})")]
[assembly: StringLiteral("LayoutWillRender", "LayoutProbe will-render handlers ran {0}")]
[assembly: StringLiteral("LayoutTextGenerator", "LayoutProbe text generator waiting {0}")]
[assembly: StringLiteral("LayoutCameras", "LayoutProbe cameras {0}, main {1}, cube on screen at {2} {3}")]
[assembly: StringLiteral("LayoutPanel", "Panel")]
[assembly: StringLiteral("LayoutEdge", "Edge")]
[assembly: StringLiteral("LayoutFlip", "Flip")]
[assembly: StringLiteral("LayoutCube", "Cube")]
[assembly: StringLiteral("EventReapplyFirst", "reapply first")]
[assembly: StringLiteral("EventReapplySecond", "reapply second")]
[assembly: StringLiteral("EventWillRender", "will render")]
[assembly: StringLiteral("EventTextureRebuilt", "texture rebuilt")]
[assembly: StringLiteral("EventFontCallback", "font callback")]

namespace ScriptTests
{
    // On "UIRoot" with the children "Panel", "Edge" and "Flip": corners, edges, sizes and a flip,
    // a screen point on the panel, the will-render event, a text generator while text waits for
    // its module, and the main camera's ray carrying "Cube" to a screen point.
    public class LayoutProbe : MonoBehaviour
    {
        static int willRenderRuns;
        public LayoutProbe();
        void Start();
        static void CountWillRender();
    }

    // Each prints a probe line naming itself (the reapply handlers with the transform's name).
    public class EventRecorder
    {
        public static void ReapplyFirst(RectTransform driven);
        public static void ReapplySecond(RectTransform driven);
        public static void WillRender();
        public static void TextureRebuilt(Font font);
        public static void FontCallback();
    }
}
