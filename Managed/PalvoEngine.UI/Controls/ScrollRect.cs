// The scroll view: moves a content rectangle inside a view by dragging and the wheel, glides on
// with inertia, springs back from the edges and reports a normalized position.
using System;
using PalvoEngine;
using PalvoEngine.Events;

namespace PalvoEngine.UI
{
    [ComponentMenuAttribute("UI/Scroll Rect", 37)]
    [DisallowMultipleInclusionAttribute]
    [RequiredComponentsAttribute(typeof(RectTransform))]
    public class ScrollRect : UIComponent, IInitializePotentialDragReceiver, IBeginDragReceiver, IEndDragReceiver, IDragReceiver, IScrollReceiver,
        IEventReceiver, IRebuildElement, ILayoutElement, ILayoutGroup, ILayoutController
    {
        public enum MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 }
        public enum ScrollbarVisibility { Permanent = 0, AutoHide = 1, AutoHideAndExpandViewport = 2 }

        [Serializable]
        public class ScrollRectEvent : SerializedEvent<Vector2>
        {
            public ScrollRectEvent();
        }

        [SerializeField] RectTransform m_Content;
        [SerializeField] bool m_Horizontal;
        [SerializeField] bool m_Vertical;
        [SerializeField] MovementType m_MovementType;
        [SerializeField] float m_Elasticity;
        [SerializeField] bool m_Inertia;
        [SerializeField] float m_DecelerationRate;
        [SerializeField] float m_ScrollSensitivity;
        [SerializeField] RectTransform m_Viewport;
        [SerializeField] Scrollbar m_HorizontalScrollbar;
        [SerializeField] Scrollbar m_VerticalScrollbar;
        [SerializeField] ScrollbarVisibility m_HorizontalScrollbarVisibility;
        [SerializeField] ScrollbarVisibility m_VerticalScrollbarVisibility;
        [SerializeField] float m_HorizontalScrollbarSpacing;
        [SerializeField] float m_VerticalScrollbarSpacing;
        [SerializeField] ScrollRectEvent m_OnValueChanged;
        Vector2 m_PointerStartLocalCursor;
        protected Vector2 m_ContentStartPosition;
        RectTransform m_ViewRect;
        protected Bounds m_ContentBounds;
        Bounds m_ViewBounds;
        Vector2 m_Velocity;
        bool m_Dragging;
        protected Vector2 m_PrevPosition;
        Bounds m_PrevContentBounds;
        Bounds m_PrevViewBounds;
        bool m_HasRebuiltLayout;
        bool m_HSliderExpand;
        bool m_VSliderExpand;
        float m_HSliderHeight;
        float m_VSliderWidth;
        RectTransform m_Rect;
        RectTransform m_HorizontalScrollbarRect;
        RectTransform m_VerticalScrollbarRect;
        readonly Vector3[] m_Corners;

        protected ScrollRect();
        public RectTransform content { get; set; }
        public bool horizontal { get; set; }
        public bool vertical { get; set; }
        public MovementType movementType { get; set; }
        public float elasticity { get; set; }
        public bool inertia { get; set; }
        public float decelerationRate { get; set; }
        public float scrollSensitivity { get; set; }
        public RectTransform viewport { get; set; }
        public Scrollbar horizontalScrollbar { get; set; }
        public Scrollbar verticalScrollbar { get; set; }
        public ScrollbarVisibility horizontalScrollbarVisibility { get; set; }
        public ScrollbarVisibility verticalScrollbarVisibility { get; set; }
        public float horizontalScrollbarSpacing { get; set; }
        public float verticalScrollbarSpacing { get; set; }
        public ScrollRectEvent onValueChanged { get; set; }
        protected RectTransform viewRect { get; }
        public Vector2 velocity { get; set; }
        RectTransform rectTransform { get; }
        public virtual void Rebuild(RebuildPhase executing);
        public virtual void LayoutComplete();
        public virtual void GraphicUpdateComplete();
        void UpdateCachedData();
        protected override void OnEnable();
        protected override void OnDisable();
        public override bool IsActive();
        void EnsureLayoutHasRebuilt();
        public virtual void StopMovement();
        public virtual void OnScroll(PointerEventInfo data);
        public virtual void OnInitializePotentialDrag(PointerEventInfo eventData);
        public virtual void OnBeginDrag(PointerEventInfo eventData);
        public virtual void OnEndDrag(PointerEventInfo eventData);
        public virtual void OnDrag(PointerEventInfo eventData);
        protected virtual void SetContentAnchoredPosition(Vector2 position);
        protected virtual void LateUpdate();
        protected void UpdatePrevData();
        void UpdateScrollbars(Vector2 offset);
        public Vector2 normalizedPosition { get; set; }
        public float horizontalNormalizedPosition { get; set; }
        public float verticalNormalizedPosition { get; set; }
        void SetHorizontalNormalizedPosition(float value);
        void SetVerticalNormalizedPosition(float value);
        protected virtual void SetNormalizedPosition(float value, int axis);
        static float RubberDelta(float overStretching, float viewSize);
        protected override void OnRectTransformDimensionsChange();
        bool hScrollingNeeded { get; }
        bool vScrollingNeeded { get; }
        public virtual void CalculateLayoutInputHorizontal();
        public virtual void CalculateLayoutInputVertical();
        public virtual float minWidth { get; }
        public virtual float preferredWidth { get; }
        public virtual float flexibleWidth { get; }
        public virtual float minHeight { get; }
        public virtual float preferredHeight { get; }
        public virtual float flexibleHeight { get; }
        public virtual int layoutPriority { get; }
        public virtual void SetLayoutHorizontal();
        public virtual void SetLayoutVertical();
        void UpdateScrollbarVisibility();
        void UpdateScrollbarLayout();
        protected void UpdateBounds();
        Bounds GetBounds();
        Vector2 CalculateOffset(Vector2 delta);
        protected void SetDirty();
        protected void SetDirtyCaching();
    }
}
