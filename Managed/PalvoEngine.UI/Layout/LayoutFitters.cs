// Self controllers that size their own rectangle: to what the object's reporters ask for, or to a
// width-to-height ratio.
using System;
using PalvoEngine;

namespace PalvoEngine.UI
{
    [ComponentMenuAttribute("Layout/Content Size Fitter", 141)]
    [RequiredComponentsAttribute(typeof(RectTransform))]
    public class ContentSizeFitter : UIComponent, ILayoutSelfController, ILayoutController
    {
        public enum FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 }
        [SerializeField] protected FitMode m_HorizontalFit;
        [SerializeField] protected FitMode m_VerticalFit;
        RectTransform m_Rect;
        protected ContentSizeFitter();
        public FitMode horizontalFit { get; set; }
        public FitMode verticalFit { get; set; }
        RectTransform rectTransform { get; }
        protected override void OnEnable();
        protected override void OnDisable();
        protected override void OnRectTransformDimensionsChange();
        void HandleSelfFittingAlongAxis(int axis);
        public virtual void SetLayoutHorizontal();
        public virtual void SetLayoutVertical();
        protected void SetDirty();
    }

    [ComponentMenuAttribute("Layout/Aspect Ratio Fitter", 142)]
    [DisallowMultipleInclusionAttribute]
    [RequiredComponentsAttribute(typeof(RectTransform))]
    public class AspectRatioFitter : UIComponent, ILayoutSelfController, ILayoutController
    {
        public enum AspectMode { None = 0, WidthControlsHeight = 1, HeightControlsWidth = 2, FitInParent = 3, EnvelopeParent = 4 }
        [SerializeField] AspectMode m_AspectMode;
        [SerializeField] float m_AspectRatio;
        RectTransform m_Rect;
        protected AspectRatioFitter();
        public AspectMode aspectMode { get; set; }
        public float aspectRatio { get; set; }
        RectTransform rectTransform { get; }
        protected override void OnEnable();
        protected override void OnDisable();
        protected override void OnRectTransformDimensionsChange();
        void UpdateRect();
        Vector2 GetParentSize();
        public virtual void SetLayoutHorizontal();
        public virtual void SetLayoutVertical();
        protected void SetDirty();
    }
}
