// Masking: the shared stencil materials, the stencil mask, the rectangle mask, the hierarchy
// searches they share and the graphic both of them cut.
using System;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.Events;
using PalvoEngine.Rendering;
using PalvoEngine.Serialization;

[assembly: StringLiteral("UIStencilRef", "_StencilRef")]
[assembly: StringLiteral("UIStencilPass", "_StencilPass")]
[assembly: StringLiteral("UIStencilCompare", "_StencilCompare")]
[assembly: StringLiteral("UIStencilReadMask", "_StencilReadMask")]
[assembly: StringLiteral("UIStencilWriteMask", "_StencilWriteMask")]
[assembly: StringLiteral("UIColorWriteMask", "_ColorWriteMask")]
[assembly: StringLiteral("UIUseAlphaClip", "_UseAlphaClip")]
[assembly: StringLiteral("UIAlphaClipKeyword", "PALVO_UI_ALPHACLIP")]
[assembly: StringLiteral("UIStencilMissingPrefix", "Material ")]
[assembly: StringLiteral("UIStencilMissingRef", " has no _StencilRef property")]
[assembly: StringLiteral("UIStencilMissingPass", " has no _StencilPass property")]
[assembly: StringLiteral("UIStencilMissingCompare", " has no _StencilCompare property")]
[assembly: StringLiteral("UIStencilMissingReadMask", " has no _StencilReadMask property")]
[assembly: StringLiteral("UIStencilMissingWriteMask", " has no _StencilWriteMask property")]
[assembly: StringLiteral("UIStencilMissingColorMask", " has no _ColorWriteMask property")]
[assembly: StringLiteral("UIStencilMaterialName", "Stencil Id:{0}, Op:{1}, Comp:{2}, WriteMask:{3}, ReadMask:{4}, ColorMask:{5}, AlphaClip:{6} ({7})")]
[assembly: StringLiteral("UIStencilDepthLimit", "Attempting to use a stencil mask with depth > 8")]

[assembly: GenericInstance(typeof(List<PalvoEngine.UI.StencilMaterialEntry>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UI.IClippable>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UI.RectMask2D>))]

namespace PalvoEngine.UI
{
    public class StencilMaterialEntry
    {
        public Material baseMaterial;
        public Material customMaterial;
        public int referenceCount;
        public int stencilId;
        public StencilOp operation;
        public CompareFunction compareFunction;
        public int readMask;
        public int writeMask;
        public bool useAlphaClip;
        public ColorWriteMask colorMask;
        public StencilMaterialEntry();
    }

    // One material per base material and stencil setting, shared and counted.
    public static class StencilMaterial
    {
        static List<StencilMaterialEntry> m_List;
        static StencilMaterial();
        [Obsolete("Use Material.Add instead.", true)]
        public static Material Add(Material baseMat, int stencilID);
        public static Material Add(Material baseMat, int stencilID, StencilOp operation, CompareFunction compareFunction, ColorWriteMask colorWriteMask);
        public static Material Add(Material baseMat, int stencilID, StencilOp operation, CompareFunction compareFunction, ColorWriteMask colorWriteMask, int readMask, int writeMask);
        public static void Remove(Material customMat);
        public static void ClearAll();
    }

    public interface IMaskable
    {
        void RecalculateMasking();
    }

    public interface IClippable
    {
        void RecalculateClipping();
        RectTransform rectTransform { get; }
        void Cull(Rect clipRect, bool validRect);
        void SetClipRect(Rect value, bool validRect);
    }

    public static class DestroyHelper
    {
        public static void Destroy(Object o);
        public static void DestroyImmediate(Object o);
    }

    public class MaskUtilities
    {
        public MaskUtilities();
        public static void Notify2DMaskStateChanged(Component mask);
        public static void NotifyStencilStateChanged(Component mask);
        public static Transform FindRootSortOverrideCanvas(Transform start);
        public static int GetStencilDepth(Transform transform, Transform stopAfter);
        public static RectMask2D GetRectMaskForClippable(IClippable clippable);
        public static void GetRectMasksForClip(RectMask2D clipper, List<RectMask2D> masks);
    }

    [RequiredComponentsAttribute(typeof(RectTransform))]
    public class Mask : UIComponent, IMaterialModifier, IRaycastLocationFilter
    {
        RectTransform m_RectTransform;
        [FormerlySerializedAs("m_ShowGraphic")] [SerializeField] bool m_ShowMaskGraphic;
        Graphic m_Graphic;
        Material m_StencilWriteMaterial;
        Material m_StencilRestoreMaterial;
        protected Mask();
        public RectTransform rectTransform { get; }
        public bool showMaskGraphic { get; set; }
        public Graphic graphic { get; }
        [Obsolete("use Mask.enabled instead", true)]
        public virtual bool MaskEnabled();
        public virtual bool IsRaycastLocationValid(Vector2 sp, Camera eventCamera);
        public virtual Material GetModifiedMaterial(Material baseMaterial);
        protected override void OnEnable();
        protected override void OnDisable();
    }

    public abstract class MaskableGraphic : Graphic, IMaterialModifier, IMaskable, IClippable
    {
        bool m_StencilDirty;
        Material m_MaskingMaterial;
        RectMask2D m_ParentRectMask;
        bool m_Maskable;
        ListenerDelegate<bool> m_CullStateChangedEvent;
        int m_StencilDepth;
        readonly Vector3[] m_CornerBuffer;
        protected MaskableGraphic();
        public bool maskable { get; set; }
        public ListenerDelegate<bool> onCullStateChanged { get; set; }
        public virtual Material GetModifiedMaterial(Material baseMaterial);
        public virtual void RecalculateMasking();
        public virtual void RecalculateClipping();
        RectTransform IClippable.rectTransform { get; }
        public virtual void Cull(Rect clipRect, bool validRect);
        public virtual void SetClipRect(Rect clipRect, bool validRect);
        Rect GetCanvasRect();
        void UpdateClipParent();
        protected override void OnEnable();
        protected override void OnDisable();
        protected override void OnTransformParentChanged();
        protected override void OnCanvasHierarchyChanged();
    }

    [RequiredComponentsAttribute(typeof(RectTransform))]
    public class RectMask2D : UIComponent, IClipper, IRaycastLocationFilter
    {
        readonly CanvasRectCalculator m_CanvasRectCalculator;
        RectTransform m_RectTransform;
        List<IClippable> m_Clippables;
        bool m_ShouldRecalculateClipRects;
        List<RectMask2D> m_RectMaskChain;
        Rect m_LastClipRect;
        bool m_LastClipRectValid;
        protected RectMask2D();
        public Rect canvasRect { get; }
        public RectTransform rectTransform { get; }
        public virtual void PerformClipping();
        public void AddClippable(IClippable clippable);
        public void RemoveClippable(IClippable clippable);
        public virtual bool IsRaycastLocationValid(Vector2 sp, Camera eventCamera);
        protected override void OnEnable();
        protected override void OnDisable();
        protected override void OnTransformParentChanged();
        protected override void OnCanvasHierarchyChanged();
    }
}
