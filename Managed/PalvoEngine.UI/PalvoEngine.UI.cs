// The UI widgets: an image draws a sprite (simple or nine-sliced), a raw image a texture through a
// rectangle of texture coordinates (the text is in Core/Text.cs).
using System;
using PalvoEngine;
using PalvoEngine.Serialization;

[assembly: StringLiteral("UIAlphaTestFailed", "The alpha of the image's texture cannot be tested: ")]
[assembly: StringLiteral("UIAlphaTestFailedEnd", " The point counts as a hit.")]
[assembly: StringLiteral("UITiledVertexLimit", "The tiled image needs more than 65000 vertices: the tiles past the limit are left out.")]

namespace PalvoEngine.UI
{
    public class Image : MaskableGraphic, ISerializationCallbackReceiver, ILayoutElement, IRaycastLocationFilter
    {
        public enum Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 }
        public enum FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 }
        [FormerlySerializedAs("m_Frame")] [SerializeField] Sprite m_Sprite;
        [SerializeField] Type m_Type;
        [SerializeField] bool m_PreserveAspect;
        [SerializeField] bool m_FillCenter;
        [SerializeField] FillMethod m_FillMethod;
        [SerializeField] float m_FillAmount;
        [SerializeField] bool m_FillClockwise;
        [SerializeField] int m_FillOrigin;
        Sprite m_OverrideSprite;
        float m_EventAlphaThreshold;
        public Image();
        public Sprite sprite { get; set; }
        public Sprite overrideSprite { get; set; }
        public Type type { get; set; }
        public bool preserveAspect { get; set; }
        public bool fillCenter { get; set; }
        public FillMethod fillMethod { get; set; }
        public float fillAmount { get; set; }
        public bool fillClockwise { get; set; }
        public int fillOrigin { get; set; }
        public float eventAlphaThreshold { get; set; }
        public override Texture mainTexture { get; }
        public bool hasBorder { get; }
        public float pixelsPerUnit { get; }
        public virtual void OnBeforeSerialize();
        public virtual void OnAfterDeserialize();
        public override void SetNativeSize();
        protected override void OnPopulateMesh(VertexHelper toFill);
        public virtual void CalculateLayoutInputHorizontal();
        public virtual void CalculateLayoutInputVertical();
        public virtual float minWidth { get; }
        public virtual float preferredWidth { get; }
        public virtual float flexibleWidth { get; }
        public virtual float minHeight { get; }
        public virtual float preferredHeight { get; }
        public virtual float flexibleHeight { get; }
        public virtual int layoutPriority { get; }
        public virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera eventCamera);
        Vector2 MapCoordinate(Vector2 local, Rect rect);
    }

    // A texture (not a sprite) drawn over the rectangle through a rectangle of texture coordinates.
    public class RawImage : MaskableGraphic
    {
        [FormerlySerializedAs("m_Tex")] [SerializeField] Texture m_Texture;
        [SerializeField] Rect m_UVRect;
        protected RawImage();
        public override Texture mainTexture { get; }
        public Texture texture { get; set; }
        public Rect uvRect { get; set; }
        public override void SetNativeSize();
        protected override void OnPopulateMesh(VertexHelper vh);
    }
}
