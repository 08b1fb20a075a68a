// Fixtures of the UI core's tests: rebuild elements that log each call and act in a chosen phase,
// listeners of value events, and clippers that log their clipping.
using System;
using PalvoEngine;
using PalvoEngine.UI;

namespace ScriptTests
{
    // Logs "<id> <phase name>", "<id> layout-complete", "<id> graphic-complete". In actPhase it
    // raises (action 1), registers target for layout (2) or graphics (3), or unregisters it (4).
    public class RebuildProbe : MonoBehaviour, IRebuildElement
    {
        public int id;
        public int actPhase;
        public int action;
        public RebuildProbe target;
        public bool reportDestroyed;
        public RebuildProbe();
        public void Rebuild(RebuildPhase executing);
        public void LayoutComplete();
        public void GraphicUpdateComplete();
        public bool IsDestroyed();
    }

    // Logs "<id> color r g b a", "<id> float v", "<id> vector x y" and "<id> int v".
    public class UIListener : MonoBehaviour
    {
        public int id;
        public UIListener();
        public void OnColor(Color c);
        public void OnFloat(float value);
        public void OnVector(Vector2 value);
        public void OnInt(int value);
    }

    // Logs "<id> clip".
    public class ClipperProbe : IClipper
    {
        public int id;
        public ClipperProbe();
        public void PerformClipping();
    }

    // Logs "<id> setclip <x> <y> <w> <h> <valid>" and "<id> cull <valid>".
    public class ClippableProbe : MonoBehaviour, IClippable
    {
        public int id;
        public ClippableProbe();
        public void RecalculateClipping();
        public RectTransform rectTransform { get; }
        public void Cull(Rect clipRect, bool validRect);
        public void SetClipRect(Rect value, bool validRect);
    }
}
