// The raycaster of a canvas: the graphics under a pointer, front-most first, without those that
// face away, lie behind the camera or behind a blocking physics object.
using System;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.Serialization;

[assembly: GenericInstance(typeof(System.Comparison<PalvoEngine.UI.Graphic>))]

namespace PalvoEngine.UI
{
    [ComponentMenu("Event/Graphic Raycaster")]
    [RequiredComponentsAttribute(typeof(Canvas))]
    public class GraphicRaycaster : RaycasterBase
    {
        public enum BlockingObjects { None = 0, TwoD = 1, ThreeD = 2, All = 3 }
        [FormerlySerializedAs("ignoreReversedGraphics")] [SerializeField] bool m_IgnoreReversedGraphics;
        [FormerlySerializedAs("blockingObjects")] [SerializeField] BlockingObjects m_BlockingObjects;
        [SerializeField] protected LayerMask m_BlockingMask;
        Canvas m_Canvas;
        List<Graphic> m_RaycastResults;
        static readonly List<Graphic> s_SortedGraphics;
        static Comparison<Graphic> s_DepthComparison;
        static GraphicRaycaster();
        protected GraphicRaycaster();
        public override int sortOrderPriority { get; }
        public override int renderOrderPriority { get; }
        public bool ignoreReversedGraphics { get; set; }
        public BlockingObjects blockingObjects { get; set; }
        Canvas canvas { get; }
        public override Camera eventCamera { get; }
        public override void Raycast(PointerEventInfo eventData, List<UIRaycastHit> resultAppendList);
        static int CompareDepth(Graphic g1, Graphic g2);
        static void Raycast(Canvas canvas, Camera eventCamera, Vector2 pointerPosition, List<Graphic> results);
    }
}
