// The per-frame rebuild of UI elements before the canvases render, rectangular clipping's shared
// pieces and the per-canvas registry of graphics.
using System;
using System.Collections.Generic;
using PalvoEngine;

[assembly: StringLiteral("UILayoutDuringLayout", "Trying to add {0} for layout rebuild while we are already inside a layout rebuild loop. This is not supported.")]
[assembly: StringLiteral("UIGraphicDuringGraphics", "Trying to add {0} for graphic rebuild while we are already inside a graphic rebuild loop. This is not supported.")]
[assembly: StringLiteral("UIUnregisterDuringRebuild", "Trying to remove {0} from rebuild list while we are already inside a rebuild loop. This is not supported.")]

[assembly: GenericInstance(typeof(PalvoEngine.UI.IndexedSet<PalvoEngine.UI.IRebuildElement>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.IndexedSet<PalvoEngine.UI.IClipper>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.IndexedSet<PalvoEngine.UI.Graphic>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UI.IRebuildElement>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UI.IClipper>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UI.Graphic>))]
[assembly: GenericInstance(typeof(Dictionary<PalvoEngine.UI.IRebuildElement, int>))]
[assembly: GenericInstance(typeof(Dictionary<PalvoEngine.UI.IClipper, int>))]
[assembly: GenericInstance(typeof(Dictionary<PalvoEngine.UI.Graphic, int>))]
[assembly: GenericInstance(typeof(Dictionary<PalvoEngine.Canvas, PalvoEngine.UI.IndexedSet<PalvoEngine.UI.Graphic>>))]
[assembly: GenericInstance(typeof(System.Comparison<PalvoEngine.UI.IRebuildElement>))]

namespace PalvoEngine.UI
{
    public enum RebuildPhase { Prelayout = 0, Layout = 1, PostLayout = 2, PreRender = 3, LatePreRender = 4 }

    public interface IRebuildElement
    {
        void Rebuild(RebuildPhase executing);
        Transform transform { get; }
        void LayoutComplete();
        void GraphicUpdateComplete();
        bool IsDestroyed();
    }

    // Layout phases over the layout queue (parents first), the clippers, then the graphic phases.
    public class CanvasRebuildQueue
    {
        static CanvasRebuildQueue s_Instance;
        static readonly Comparison<IRebuildElement> s_SortLayoutFunction;
        bool m_PerformingLayoutUpdate;
        bool m_PerformingGraphicUpdate;
        readonly IndexedSet<IRebuildElement> m_LayoutRebuildQueue;
        readonly IndexedSet<IRebuildElement> m_GraphicRebuildQueue;
        static CanvasRebuildQueue();
        protected CanvasRebuildQueue();
        public static CanvasRebuildQueue instance { get; }
        bool IsValidForRebuild(IRebuildElement element);
        void RemoveInvalidElements();
        void RunRebuild();
        static int HierarchyDepth(Transform child);
        static int CompareByDepth(IRebuildElement x, IRebuildElement y);
        public static void RegisterForLayoutRebuild(IRebuildElement element);
        public static bool TryRegisterForLayoutRebuild(IRebuildElement element);
        bool InternalRegisterForLayoutRebuild(IRebuildElement element);
        public static void RegisterForGraphicRebuild(IRebuildElement element);
        public static bool TryRegisterForGraphicRebuild(IRebuildElement element);
        bool InternalRegisterForGraphicRebuild(IRebuildElement element);
        public static void UnregisterForRebuild(IRebuildElement element);
        void InternalUnregisterForLayoutRebuild(IRebuildElement element);
        void InternalUnregisterForGraphicRebuild(IRebuildElement element);
        public static bool IsRebuildingLayout();
        public static bool IsRebuildingGraphics();
    }

    public interface IClipper
    {
        void PerformClipping();
    }

    public class ClipperRegistry
    {
        static ClipperRegistry s_Instance;
        readonly IndexedSet<IClipper> m_Clippers;
        protected ClipperRegistry();
        public static ClipperRegistry instance { get; }
        public void Cull();
        public static void Register(IClipper c);
        public static void Unregister(IClipper c);
    }

    // Rectangles are (x, y, width, height) in a canvas's local units.
    public static class ClipRectHelper
    {
        // The intersection of every rectangle in order; invalid (and zero) when it is empty or
        // only a line.
        public static Rect ComputeCompoundClipRect(Rect[] canvasRects, out bool validRect);
        public static Rect IntersectRects(Rect a, Rect b);
    }

    // A rect transform's rectangle in its canvas's space; its corner arrays are reused by each call.
    public class CanvasRectCalculator
    {
        readonly Vector3[] m_WorldCorners;
        readonly Vector3[] m_CanvasCorners;
        public CanvasRectCalculator();
        public Rect GetCanvasRect(RectTransform t, Canvas c);
    }

    public class GraphicRegistry
    {
        static GraphicRegistry s_Instance;
        static readonly List<Graphic> s_EmptyList;
        readonly Dictionary<Canvas, IndexedSet<Graphic>> m_Graphics;
        static GraphicRegistry();
        protected GraphicRegistry();
        public static GraphicRegistry instance { get; }
        public static void RegisterGraphicForCanvas(Canvas c, Graphic graphic);
        public static void UnregisterGraphicForCanvas(Canvas c, Graphic graphic);
        public static IList<Graphic> GetGraphicsForCanvas(Canvas canvas);
    }
}
