// Components that size and place the children of their rectangle: the shared group base, the
// horizontal and vertical rows, and the grid of equal cells.
using System;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.Serialization;

[assembly: GenericInstance(typeof(List<PalvoEngine.RectTransform>))]

namespace PalvoEngine.UI
{
    public enum GridCorner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 }
    public enum GridAxis { Horizontal = 0, Vertical = 1 }
    public enum GridConstraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 }

    [DisallowMultipleInclusionAttribute]
    [RequiredComponentsAttribute(typeof(RectTransform))]
    public abstract class LayoutGroup : UIComponent, ILayoutElement, ILayoutGroup, ILayoutController
    {
        [SerializeField] protected RectOffset m_Padding;
        [FormerlySerializedAs("m_Alignment")] [SerializeField] protected TextAnchor m_ChildAlignment;
        RectTransform m_Rect;
        Vector2 m_TotalMinSize;
        Vector2 m_TotalPreferredSize;
        Vector2 m_TotalFlexibleSize;
        List<RectTransform> m_RectChildren;
        protected LayoutGroup();
        public RectOffset padding { get; set; }
        public TextAnchor childAlignment { get; set; }
        protected RectTransform rectTransform { get; }
        protected List<RectTransform> rectChildren { get; }
        public virtual void CalculateLayoutInputHorizontal();
        public abstract void CalculateLayoutInputVertical();
        public virtual float minWidth { get; }
        public virtual float preferredWidth { get; }
        public virtual float flexibleWidth { get; }
        public virtual float minHeight { get; }
        public virtual float preferredHeight { get; }
        public virtual float flexibleHeight { get; }
        public virtual int layoutPriority { get; }
        public abstract void SetLayoutHorizontal();
        public abstract void SetLayoutVertical();
        protected float GetTotalMinSize(int axis);
        protected float GetTotalPreferredSize(int axis);
        protected float GetTotalFlexibleSize(int axis);
        protected float GetStartOffset(int axis, float requiredSpaceWithoutPadding);
        protected void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
        protected void SetChildAlongAxis(RectTransform rect, int axis, float pos, float size);
        bool isRootLayoutGroup { get; }
        protected override void OnEnable();
        protected override void OnDisable();
        protected override void OnDidApplyAnimationProperties();
        protected override void OnRectTransformDimensionsChange();
        protected virtual void OnTransformChildrenChanged();
        protected void SetDirty();
    }

    // Children one after another along the layout axis, each sized on the cross axis on its own.
    public abstract class LinearLayoutGroup : LayoutGroup
    {
        [SerializeField] protected float m_Spacing;
        [SerializeField] protected bool m_ChildForceExpandWidth;
        [SerializeField] protected bool m_ChildForceExpandHeight;
        protected LinearLayoutGroup();
        public float spacing { get; set; }
        public bool childForceExpandWidth { get; set; }
        public bool childForceExpandHeight { get; set; }
        protected void CalcAlongAxis(int axis, bool isVertical);
        protected void SetChildrenAlongAxis(int axis, bool isVertical);
    }

    [ComponentMenuAttribute("Layout/Horizontal Layout Group", 150)]
    public class HorizontalLayoutGroup : LinearLayoutGroup
    {
        protected HorizontalLayoutGroup();
        public override void CalculateLayoutInputHorizontal();
        public override void CalculateLayoutInputVertical();
        public override void SetLayoutHorizontal();
        public override void SetLayoutVertical();
    }

    [ComponentMenuAttribute("Layout/Vertical Layout Group", 151)]
    public class VerticalLayoutGroup : LinearLayoutGroup
    {
        protected VerticalLayoutGroup();
        public override void CalculateLayoutInputHorizontal();
        public override void CalculateLayoutInputVertical();
        public override void SetLayoutHorizontal();
        public override void SetLayoutVertical();
    }

    [ComponentMenuAttribute("Layout/Grid Layout Group", 152)]
    public class GridLayoutGroup : LayoutGroup
    {
        [SerializeField] protected GridCorner m_StartCorner;
        [SerializeField] protected GridAxis m_StartAxis;
        [SerializeField] protected Vector2 m_CellSize;
        [SerializeField] protected Vector2 m_Spacing;
        [SerializeField] protected GridConstraint m_Constraint;
        [SerializeField] protected int m_ConstraintCount;
        protected GridLayoutGroup();
        public GridCorner startCorner { get; set; }
        public GridAxis startAxis { get; set; }
        public Vector2 cellSize { get; set; }
        public Vector2 spacing { get; set; }
        public GridConstraint constraint { get; set; }
        public int constraintCount { get; set; }
        public override void CalculateLayoutInputHorizontal();
        public override void CalculateLayoutInputVertical();
        public override void SetLayoutHorizontal();
        public override void SetLayoutVertical();
        void SetCellsAlongAxis(int axis);
        int StoredCount();
    }
}
