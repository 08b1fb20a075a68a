// Mesh effects: components that rewrite their graphic's mesh after it is built, a shadow copy, an
// outline of four copies, and positions copied into the second texture coordinates.
using System;
using System.Collections.Generic;
using PalvoEngine;

namespace PalvoEngine.UI
{
    public abstract class BaseMeshEffect : UIComponent, IMeshModifier
    {
        Graphic m_Graphic;
        protected BaseMeshEffect();
        protected Graphic graphic { get; }
        protected override void OnEnable();
        protected override void OnDisable();
        protected override void OnDidApplyAnimationProperties();
        public virtual void ModifyMesh(Mesh mesh);
        public abstract void ModifyMesh(VertexHelper vh);
    }

    public class Shadow : BaseMeshEffect
    {
        [SerializeField] Color m_EffectColor;
        [SerializeField] Vector2 m_EffectDistance;
        [SerializeField] bool m_UseGraphicAlpha;
        protected Shadow();
        public Color effectColor { get; set; }
        public Vector2 effectDistance { get; set; }
        public bool useGraphicAlpha { get; set; }
        protected void ApplyShadowZeroAlloc(List<UIVertex> verts, Color32 color, int start, int end, float x, float y);
        protected void ApplyShadow(List<UIVertex> verts, Color32 color, int start, int end, float x, float y);
        public override void ModifyMesh(VertexHelper vh);
    }

    public class Outline : Shadow
    {
        protected Outline();
        public override void ModifyMesh(VertexHelper vh);
    }

    public class PositionAsUV1 : BaseMeshEffect
    {
        protected PositionAsUV1();
        public override void ModifyMesh(VertexHelper vh);
    }
}
