// Sets a root canvas's scale factor and reference pixels per unit each frame: a constant factor,
// scaled with the screen against a reference resolution, or a constant physical size.
using System;
using PalvoEngine;

namespace PalvoEngine.UI
{
    public enum CanvasScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 }
    public enum ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 }
    public enum PhysicalUnit { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 }

    [ComponentMenuAttribute("Layout/Canvas Scaler", 101)]
    [RequiredComponentsAttribute(typeof(Canvas))]
    [EditModeScriptAttribute]
    public class CanvasScaler : UIComponent
    {
        [SerializeField] protected CanvasScaleMode m_UiScaleMode;
        [SerializeField] protected float m_ReferencePixelsPerUnit;
        [SerializeField] protected float m_ScaleFactor;
        [SerializeField] protected Vector2 m_ReferenceResolution;
        [SerializeField] protected ScreenMatchMode m_ScreenMatchMode;
        [SerializeField] protected float m_MatchWidthOrHeight;
        [SerializeField] protected PhysicalUnit m_PhysicalUnit;
        [SerializeField] protected float m_FallbackScreenDPI;
        [SerializeField] protected float m_DefaultSpriteDPI;
        [SerializeField] protected float m_DynamicPixelsPerUnit;
        Canvas m_Canvas;
        float m_PrevScaleFactor;
        float m_PrevReferencePixelsPerUnit;
        protected CanvasScaler();
        public CanvasScaleMode uiScaleMode { get; set; }
        public float referencePixelsPerUnit { get; set; }
        public float scaleFactor { get; set; }
        public Vector2 referenceResolution { get; set; }
        public ScreenMatchMode screenMatchMode { get; set; }
        public float matchWidthOrHeight { get; set; }
        public PhysicalUnit physicalUnit { get; set; }
        public float fallbackScreenDPI { get; set; }
        public float defaultSpriteDPI { get; set; }
        public float dynamicPixelsPerUnit { get; set; }
        protected override void OnEnable();
        protected override void OnDisable();
        protected virtual void Update();
        protected virtual void Handle();
        protected virtual void HandleWorldCanvas();
        protected virtual void HandleConstantPixelSize();
        protected virtual void HandleScaleWithScreenSize();
        protected virtual void HandleConstantPhysicalSize();
        protected void SetScaleFactor(float scaleFactor);
        protected void SetReferencePixelsPerUnit(float referencePixelsPerUnit);
    }
}
