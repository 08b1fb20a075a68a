// The automatic GUI layout: one cache of layout trees per behaviour and per window, the size
// constraints callers attach, and the items and containers that are measured and placed.
using System;
using System.Collections;
using System.Collections.Generic;

[assembly: GenericInstance(typeof(List<PalvoEngine.GUILayoutItem>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.GUILayoutItem>.Enumerator<PalvoEngine.GUILayoutItem>))]
[assembly: GenericInstance(typeof(Dictionary<int, PalvoEngine.GUILayoutCache>))]

[assembly: StringLiteral("GUILayoutIndentPiece", " ")]
[assembly: StringLiteral("GUILayoutNoStyle", "NULL")]
[assembly: StringLiteral("GUILayoutItemFormat", "{0}{1}-{2} ({3}, {4}, {5}, {6}) [{7}{8} - {9}{10}] x [{11}{12} - {13}{14}]")]
[assembly: StringLiteral("GUILayoutStretchMarker", "+")]
[assembly: StringLiteral("GUILayoutNoMarker", "")]
[assembly: StringLiteral("GUILayoutContainerEnd", "}")]
[assembly: StringLiteral("GUILayoutNewLine", "\n")]

namespace PalvoEngine
{
    // The class library's stack under the engine's own class.
    public class EngineStack : Stack
    {
        public EngineStack();
    }

    public sealed class GUILayoutConstraint
    {
        internal int kind;
        internal object value;
        public GUILayoutConstraint(int kind, object value);
    }

    public sealed class GUILayoutSize
    {
        public static GUILayoutConstraint Width(float width);
        public static GUILayoutConstraint Height(float height);
    }

    internal sealed class GUILayoutCache
    {
        internal GUILayoutContainer topLevel;
        internal EngineStack groupStack;
        internal GUILayoutContainer windows;
        internal GUILayoutCache();
    }

    public class GUILayoutUtility
    {
        static Dictionary<int, GUILayoutCache> s_LayoutCaches;
        static Dictionary<int, GUILayoutCache> s_WindowCaches;
        static GUILayoutCache s_ActiveCache;
        static GUIStyle s_SpacerStyle;
        static GUILayoutUtility();
        internal static GUILayoutCache SelectLayoutCache(int instanceID, bool isWindow);
        internal static void BeginLayout(int instanceID);
        internal static void BeginWindowLayout(int windowID, GUIStyle style, GUILayoutConstraint[] options);
        internal static void LayoutToScreen();
        internal static void LayoutToFullScreen();
        internal static void LayoutWindows(GUILayoutContainer container);
        internal static void LayoutOneGroup(GUILayoutContainer container);
        public static GUIStyle spacerStyle { get; }
        [StructForm] internal static Rect Internal_GetWindowRect(int windowID);
        static extern void INTERNAL_CALL_Internal_GetWindowRect(int windowID, out Rect value);
        [StructForm] internal static void Internal_MoveWindow(int windowID, Rect r);
        static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);
    }

    public class GUILayoutItem
    {
        public float minWidth;
        public float maxWidth;
        public float minHeight;
        public float maxHeight;
        public Rect rect;
        public int stretchWidth;
        public int stretchHeight;
        GUIStyle m_Style;
        internal static int indent;
        public GUILayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style);
        public GUIStyle style { get; set; }
        public virtual RectOffset GetMargin();
        public virtual void MeasureWidth();
        public virtual void MeasureHeight();
        public virtual void PlaceHorizontally(float x, float width);
        public virtual void PlaceVertically(float y, float height);
        protected virtual void AdoptStyle(GUIStyle style);
        public virtual void ApplyConstraints(GUILayoutConstraint[] options);
        public override string ToString();
    }

    public class GUILayoutContainer : GUILayoutItem
    {
        public List<GUILayoutItem> items;
        public bool vertical;
        public bool originAtZero;
        public float spacing;
        public bool isWindow;
        public int windowID;
        internal int stretchTotalX;
        internal int stretchTotalY;
        public bool userSetWidth;
        public bool userSetHeight;
        internal float childMinWidth;
        internal float childMaxWidth;
        internal float childMinHeight;
        internal float childMaxHeight;
        RectOffset ownMargin;
        public GUILayoutContainer();
        public override RectOffset GetMargin();
        public override void MeasureWidth();
        public override void MeasureHeight();
        public override void PlaceHorizontally(float x, float width);
        public override void PlaceVertically(float y, float height);
        protected override void AdoptStyle(GUIStyle style);
        public override void ApplyConstraints(GUILayoutConstraint[] options);
        public override string ToString();
    }

    public class GUILayoutScrollContainer : GUILayoutContainer
    {
        public float measuredMinWidth;
        public float measuredMaxWidth;
        public float measuredMinHeight;
        public float measuredMaxHeight;
        public float clientWidth;
        public float clientHeight;
        public bool allowScrollX;
        public bool allowScrollY;
        public bool needsScrollbarX;
        public bool needsScrollbarY;
        public GUIStyle scrollbarStyleX;
        public GUIStyle scrollbarStyleY;
        public GUILayoutScrollContainer();
        public override void MeasureWidth();
        public override void PlaceHorizontally(float x, float width);
        public override void MeasureHeight();
        public override void PlaceVertically(float y, float height);
    }
}
