// How components take part in layout, the size lookup over an object's reporters, the user's
// override element, and the rebuild of a layout root in four passes.
using System;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.Events;

[assembly: StringLiteral("UILayoutRebuilderPrefix", "(Layout Rebuilder for) ")]

[assembly: GenericInstance(typeof(PalvoEngine.UI.ObjectPool<PalvoEngine.UI.LayoutRebuilder>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UI.LayoutRebuilder>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerDelegate<PalvoEngine.UI.LayoutRebuilder>))]

namespace PalvoEngine.UI
{
    public interface ILayoutElement
    {
        void CalculateLayoutInputHorizontal();
        void CalculateLayoutInputVertical();
        float minWidth { get; }
        float preferredWidth { get; }
        float flexibleWidth { get; }
        float minHeight { get; }
        float preferredHeight { get; }
        float flexibleHeight { get; }
        int layoutPriority { get; }
    }

    public interface ILayoutController
    {
        void SetLayoutHorizontal();
        void SetLayoutVertical();
    }

    public interface ILayoutGroup : ILayoutController
    {
    }

    public interface ILayoutSelfController : ILayoutController
    {
    }

    public interface ILayoutIgnorer
    {
        bool ignoreLayout { get; }
    }

    // The six size properties a lookup can ask for.
    public enum LayoutProperty { MinWidth = 0, PreferredWidth = 1, FlexibleWidth = 2, MinHeight = 3, PreferredHeight = 4, FlexibleHeight = 5 }

    // Minimum, preferred and flexible sizes of an object from every reporter on it: the highest
    // priority wins, equal priorities give the largest value, negative values take no part.
    public static class LayoutSizeLookup
    {
        public static float GetMinSize(RectTransform rect, int axis);
        public static float GetPreferredSize(RectTransform rect, int axis);
        public static float GetFlexibleSize(RectTransform rect, int axis);
        public static float GetMinWidth(RectTransform rect);
        public static float GetPreferredWidth(RectTransform rect);
        public static float GetFlexibleWidth(RectTransform rect);
        public static float GetMinHeight(RectTransform rect);
        public static float GetPreferredHeight(RectTransform rect);
        public static float GetFlexibleHeight(RectTransform rect);
        public static float GetLayoutProperty(RectTransform rect, LayoutProperty property, float defaultValue);
        public static float GetLayoutProperty(RectTransform rect, LayoutProperty property, float defaultValue, out ILayoutElement source);
        // The minimum, preferred and flexible sizes along one axis from one collection of the
        // reporters: the same answers as the three lookups, for a group reading every child.
        internal static void GetAxisSizes(RectTransform rect, int axis, out float min, out float preferred, out float flexible);
    }

    [RequiredComponentsAttribute(typeof(RectTransform))]
    public class LayoutElement : UIComponent, ILayoutElement, ILayoutIgnorer
    {
        [SerializeField] bool m_IgnoreLayout;
        [SerializeField] float m_MinWidth;
        [SerializeField] float m_MinHeight;
        [SerializeField] float m_PreferredWidth;
        [SerializeField] float m_PreferredHeight;
        [SerializeField] float m_FlexibleWidth;
        [SerializeField] float m_FlexibleHeight;
        protected LayoutElement();
        public virtual bool ignoreLayout { get; set; }
        public virtual void CalculateLayoutInputHorizontal();
        public virtual void CalculateLayoutInputVertical();
        public virtual float minWidth { get; set; }
        public virtual float minHeight { get; set; }
        public virtual float preferredWidth { get; set; }
        public virtual float preferredHeight { get; set; }
        public virtual float flexibleWidth { get; set; }
        public virtual float flexibleHeight { get; set; }
        public virtual int layoutPriority { get; }
        protected override void OnEnable();
        protected override void OnTransformParentChanged();
        protected override void OnDisable();
        protected override void OnDidApplyAnimationProperties();
        protected override void OnBeforeTransformParentChanged();
        protected void SetDirty();
    }

    // One pooled rebuilder per queued root; equal to another when their roots' hashes are.
    public class LayoutRebuilder : IRebuildElement
    {
        RectTransform m_ToRebuild;
        int m_CachedHashFromTransform;
        static ObjectPool<LayoutRebuilder> s_Rebuilders;
        static LayoutRebuilder();
        public LayoutRebuilder();
        void Initialize(RectTransform controller);
        void Clear();
        static void ClearRebuilder(LayoutRebuilder rebuilder);
        static void ReapplyDrivenProperties(RectTransform driven);
        public Transform transform { get; }
        public bool IsDestroyed();
        static void StripDisabledBehaviours(List<Component> components);
        public static void ForceRebuildLayoutImmediate(RectTransform layoutRoot);
        public void Rebuild(RebuildPhase executing);
        // action: 0 CalculateLayoutInputHorizontal, 1 CalculateLayoutInputVertical
        void PerformLayoutCalculation(RectTransform rect, int action);
        // action: 0 SetLayoutHorizontal, 1 SetLayoutVertical
        void PerformLayoutControl(RectTransform rect, int action);
        public static void MarkLayoutForRebuild(RectTransform rect);
        static bool ValidController(RectTransform layoutRoot, List<Component> comps);
        static bool ValidLayoutGroup(RectTransform parent, List<Component> comps);
        static void MarkLayoutRootForRebuild(RectTransform controller);
        public void LayoutComplete();
        public void GraphicUpdateComplete();
        public override int GetHashCode();
        public override bool Equals(object obj);
        public override string ToString();
    }
}
