// The mesh builder of UI graphics and the graphic base: colour, material and raycast switch, what
// is stale, and the rebuild that hands mesh, material and texture to the canvas renderer.
using System;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.Events;

[assembly: StringLiteral("UIVertexLimit", "Mesh can not have more than 65000 vertices")]
[assembly: StringLiteral("UIWorkMeshName", "Shared UI Mesh")]

namespace PalvoEngine.UI
{
    // Parallel attribute lists and a triangle list, taken from the list pools.
    public class VertexHelper : IDisposable
    {
        List<Vector3> m_Positions;
        List<Color32> m_Colors;
        List<Vector2> m_Uv0S;
        List<Vector2> m_Uv1S;
        List<Vector3> m_Normals;
        List<Vector4> m_Tangents;
        List<int> m_Indices;
        static readonly Vector4 s_DefaultTangent;
        static readonly Vector3 s_DefaultNormal;
        static VertexHelper();
        public VertexHelper();
        public VertexHelper(Mesh m);
        public void Clear();
        public int currentVertCount { get; }
        public int currentIndexCount { get; }
        public void PopulateUIVertex(ref UIVertex vertex, int i);
        public void SetUIVertex(UIVertex vertex, int i);
        public void FillMesh(Mesh mesh);
        public void Dispose();
        public void AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent);
        public void AddVert(Vector3 position, Color32 color, Vector2 uv0);
        public void AddVert(UIVertex v);
        public void AddTriangle(int idx0, int idx1, int idx2);
        public void AddUIVertexQuad(UIVertex[] verts);
        public void AddUIVertexStream(List<UIVertex> verts, List<int> indices);
        public void AddUIVertexTriangleStream(List<UIVertex> verts);
        public void GetUIVertexStream(List<UIVertex> stream);
    }

    public interface IMeshModifier
    {
        void ModifyMesh(Mesh mesh);
        void ModifyMesh(VertexHelper verts);
    }

    public interface IMaterialModifier
    {
        Material GetModifiedMaterial(Material baseMaterial);
    }

    [RequiredComponentsAttribute(typeof(CanvasRenderer))]
    [RequiredComponentsAttribute(typeof(RectTransform))]
    public abstract class Graphic : UIComponent, IRebuildElement
    {
        static Material s_DefaultUIMaterial;
        static Texture2D s_WhiteTexture;
        static Mesh s_WorkMesh;
        static VertexHelper s_VertexHelper;
        [SerializeField] Material m_Material;
        [SerializeField] Color m_Color;
        [SerializeField] bool m_RaycastTarget;
        RectTransform m_RectTransform;
        CanvasRenderer m_CanvasRenderer;
        Canvas m_Canvas;
        bool m_VertsDirty;
        bool m_MaterialDirty;
        ListenerDelegate m_OnDirtyLayoutCallback;
        ListenerDelegate m_OnDirtyVertsCallback;
        ListenerDelegate m_OnDirtyMaterialCallback;
        readonly TweenRunner<ColorTween> m_ColorTweenRunner;
        bool m_UseLegacyMeshGeneration;
        static Graphic();
        protected Graphic();
        public static Material defaultGraphicMaterial { get; }
        public virtual Color color { get; set; }
        public virtual bool raycastTarget { get; set; }
        protected bool useLegacyMeshGeneration { get; set; }
        public int depth { get; }
        public RectTransform rectTransform { get; }
        public Canvas canvas { get; }
        public CanvasRenderer canvasRenderer { get; }
        protected static Mesh workMesh { get; }
        public virtual void SetAllDirty();
        public virtual void SetLayoutDirty();
        public virtual void SetVerticesDirty();
        public virtual void SetMaterialDirty();
        public virtual Material defaultMaterial { get; }
        public virtual Material material { get; set; }
        public virtual Material materialForRendering { get; }
        public virtual Texture mainTexture { get; }
        public virtual void Rebuild(RebuildPhase update);
        public virtual void LayoutComplete();
        public virtual void GraphicUpdateComplete();
        protected virtual void UpdateMaterial();
        protected virtual void UpdateGeometry();
        [Obsolete("Use OnPopulateMesh instead.", true)]
        protected virtual void OnFillVBO(List<UIVertex> vbo);
        [Obsolete("Use OnPopulateMesh(VertexHelper vh) instead.", false)]
        protected virtual void OnPopulateMesh(Mesh m);
        protected virtual void OnPopulateMesh(VertexHelper vh);
        public virtual void SetNativeSize();
        public virtual bool Raycast(Vector2 sp, Camera eventCamera);
        public virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha);
        void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
        public virtual void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
        static Color CreateColorFromAlpha(float alpha);
        protected override void OnRectTransformDimensionsChange();
        protected override void OnBeforeTransformParentChanged();
        protected override void OnTransformParentChanged();
        protected override void OnEnable();
        protected override void OnDisable();
        protected override void OnCanvasHierarchyChanged();
        protected override void OnDidApplyAnimationProperties();
        void CacheCanvas();
        void DoMeshGeneration();
        void DoLegacyMeshGeneration();
        public Rect GetPixelAdjustedRect();
        public Vector2 PixelAdjustPoint(Vector2 point);
        public void RegisterDirtyLayoutCallback(ListenerDelegate action);
        public void UnregisterDirtyLayoutCallback(ListenerDelegate action);
        public void RegisterDirtyVerticesCallback(ListenerDelegate action);
        public void UnregisterDirtyVerticesCallback(ListenerDelegate action);
        public void RegisterDirtyMaterialCallback(ListenerDelegate action);
        public void UnregisterDirtyMaterialCallback(ListenerDelegate action);
    }
}
