// Canvases, canvas groups and canvas renderers, and the screen-rectangle helpers: the properties are
// the canvas module's; what combines or computes runs here.
using System;
using System.Collections.Generic;

[assembly: GenericInstance(typeof(List<PalvoEngine.Vector2>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Vector2>.Enumerator<PalvoEngine.Vector2>))]
[assembly: GenericInstance(typeof(System.Comparison<PalvoEngine.Vector2>))]
[assembly: GenericInstance(typeof(System.Predicate<PalvoEngine.Vector2>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Vector3>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Vector3>.Enumerator<PalvoEngine.Vector3>))]
[assembly: GenericInstance(typeof(System.Comparison<PalvoEngine.Vector3>))]
[assembly: GenericInstance(typeof(System.Predicate<PalvoEngine.Vector3>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Vector4>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Vector4>.Enumerator<PalvoEngine.Vector4>))]
[assembly: GenericInstance(typeof(System.Comparison<PalvoEngine.Vector4>))]
[assembly: GenericInstance(typeof(System.Predicate<PalvoEngine.Vector4>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Color32>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Color32>.Enumerator<PalvoEngine.Color32>))]
[assembly: GenericInstance(typeof(System.Comparison<PalvoEngine.Color32>))]
[assembly: GenericInstance(typeof(System.Predicate<PalvoEngine.Color32>))]

namespace PalvoEngine
{
    // The engine objects canvas renderers and fonts hand around, with their own members.
    public class Material : Object
    {
        // The main-texture name, fetched once by either accessor.
        static string s_MainTextureName;
        [Obsolete("Creating materials from shader source string will be removed in the future. Use Shader assets instead.")]
        public Material(string contents);
        public Material(Shader shader);
        public Material(Material source);
        static extern void Internal_CreateWithString(Material mono, string contents);
        static extern void Internal_CreateWithShader(Material mono, Shader shader);
        static extern void Internal_CreateWithMaterial(Material mono, Material source);
        public extern Shader shader { get; }
        public Texture mainTexture { get; set; }
        public Texture GetTexture(string propertyName);
        public extern Texture GetTexture(int nameID);
        public void SetTexture(string propertyName, Texture texture);
        public extern void SetTexture(int nameID, Texture texture);
        public void SetFloat(string propertyName, float value);
        public extern void SetFloat(int nameID, float value);
        public void SetInt(string propertyName, int value);
        public bool HasProperty(string propertyName);
        public extern bool HasProperty(int nameID);
        public extern bool SetPass(int pass);
        public extern void EnableKeyword(string keyword);
        public extern void DisableKeyword(string keyword);
    }

    // Meshes made from script get their engine mesh at once; the list forms hand the list itself
    // to the engine.
    public sealed class Mesh : Object
    {
        public Mesh();
        static extern void Internal_Create(Mesh mono);
        public extern void Clear([ParameterDefaultValue("true")] bool keepVertexLayout);
        public void Clear();
        public extern Vector3[] vertices { get; set; }
        public void SetVertices(List<Vector3> inVertices);
        extern void SetVerticesInternal(object vertices);
        public extern Vector3[] normals { get; set; }
        public void SetNormals(List<Vector3> inNormals);
        extern void SetNormalsInternal(object normals);
        public extern Vector4[] tangents { get; }
        public void SetTangents(List<Vector4> inTangents);
        extern void SetTangentsInternal(object tangents);
        public extern Vector2[] uv { get; set; }
        public extern Vector2[] uv2 { get; }
        public void SetUVs(int channel, List<Vector2> uvs);
        static extern Array ExtractListData(object list);
        extern void SetUVsInternal(Array uvs, int channel, int dim, int arraySize);
        [StructForm] public Bounds bounds { get; }
        extern void INTERNAL_get_bounds(out Bounds value);
        public extern Color32[] colors32 { get; }
        public void SetColors(List<Color32> inColors);
        extern void SetColors32Internal(object colors);
        public extern void RecalculateBounds();
        public extern void RecalculateNormals();
        public extern int[] triangles { get; set; }
        public void SetTriangles(List<int> inTriangles, int submesh);
        extern void SetTrianglesInternal(object triangles, int submesh);
        public extern int[] GetIndices(int submesh);
    }

    public enum RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 }

    public sealed class Canvas : Behaviour
    {
        public delegate void WillRenderCanvases();
        public static event WillRenderCanvases willRenderCanvases;
        public Canvas();
        public extern RenderMode renderMode { get; }
        public extern bool isRootCanvas { get; }
        public extern Camera worldCamera { get; }
        public extern float scaleFactor { get; set; }
        public extern float referencePixelsPerUnit { get; set; }
        public extern bool pixelPerfect { get; }
        public extern int renderOrder { get; }
        public extern bool overrideSorting { get; set; }
        public extern int sortingOrder { get; set; }
        public extern int targetDisplay { get; }
        public extern int sortingLayerID { get; set; }
        public static extern Material GetDefaultCanvasMaterial();
        // The engine calls it by name before canvases are drawn.
        static void SendWillRenderCanvases();
        public static void ForceUpdateCanvases();
    }

    // A component that may veto a pointer hit on the graphics at or below its object.
    public interface IRaycastLocationFilter
    {
        bool IsRaycastLocationValid(Vector2 sp, Camera eventCamera);
    }

    public sealed class CanvasGroup : Component, IRaycastLocationFilter
    {
        public CanvasGroup();
        public extern float alpha { get; set; }
        public extern bool interactable { get; }
        public extern bool blocksRaycasts { get; }
        public extern bool ignoreParentGroups { get; }
        public bool IsRaycastLocationValid(Vector2 sp, Camera eventCamera);
    }

    public sealed class CanvasRenderer : Component
    {
        public CanvasRenderer();
        [StructForm] public void SetColor(Color color);
        [StructForm] public Color GetColor();
        [StructForm] public void EnableRectClipping(Rect rect);
        public extern void DisableRectClipping();
        public extern bool hasPopInstruction { set; }
        public extern int materialCount { get; set; }
        public extern void SetMaterial(Material material, int index);
        public void SetMaterial(Material material, Texture texture);
        public extern int popMaterialCount { set; }
        public extern void SetPopMaterial(Material material, int index);
        public extern void SetTexture(Texture texture);
        public extern void SetMesh(Mesh mesh);
        public extern void Clear();
        public static void SplitUIVertexStreams(List<UIVertex> verts, List<Vector3> positions, List<Color32> colors, List<Vector2> uv0S,
                                                List<Vector2> uv1S, List<Vector3> normals, List<Vector4> tangents, List<int> indicies);
        public static void AddUIVertexStream(List<UIVertex> verts, List<Vector3> positions, List<Color32> colors, List<Vector2> uv0S,
                                             List<Vector2> uv1S, List<Vector3> normals, List<Vector4> tangents);
        public static void CreateUIVertexStream(List<UIVertex> verts, List<Vector3> positions, List<Color32> colors, List<Vector2> uv0S,
                                                List<Vector2> uv1S, List<Vector3> normals, List<Vector4> tangents, List<int> indicies);
        public extern bool cull { get; set; }
        public extern int absoluteDepth { get; }
        public extern bool hasMoved { get; }
        static extern void INTERNAL_CALL_SetColor(CanvasRenderer self, ref Color color);
        static extern void INTERNAL_CALL_GetColor(CanvasRenderer self, out Color value);
        static extern void INTERNAL_CALL_EnableRectClipping(CanvasRenderer self, ref Rect rect);
        static extern void SplitUIVertexStreamsInternal(object verts, object positions, object colors, object uv0S, object uv1S, object normals,
                                                        object tangents);
        static extern void SplitIndiciesStreamsInternal(object verts, object indicies);
        static extern void CreateUIVertexStreamInternal(object verts, object positions, object colors, object uv0S, object uv1S, object normals,
                                                        object tangents, object indicies);
    }

    public sealed class RectTransformUtility
    {
        public static bool RectangleContainsScreenPoint(RectTransform rect, Vector2 screenPoint, Camera cam);
        public static Vector2 PixelAdjustPoint(Vector2 point, Transform elementTransform, Canvas canvas);
        [StructForm] static void PixelAdjustPoint(Vector2 point, Transform elementTransform, Canvas canvas, out Vector2 output);
        [StructForm] public static Rect PixelAdjustRect(RectTransform rectTransform, Canvas canvas);
        public static Ray ScreenPointToRay(Camera cam, Vector2 screenPos);
        public static bool ScreenPointToWorldPointInRectangle(RectTransform rect, Vector2 screenPoint, Camera cam, out Vector3 worldPoint);
        public static bool ScreenPointToLocalPointInRectangle(RectTransform rect, Vector2 screenPoint, Camera cam, out Vector2 localPoint);
        public static void FlipLayoutOnAxis(RectTransform rect, int axis, bool keepPositioning, bool recursive);
        public static void FlipLayoutAxes(RectTransform rect, bool keepPositioning, bool recursive);
        static Vector2 GetTransposed(Vector2 input);
        static extern bool INTERNAL_CALL_RectangleContainsScreenPoint(RectTransform rect, ref Vector2 screenPoint, Camera cam);
        static extern void INTERNAL_CALL_PixelAdjustPoint(ref Vector2 point, Transform elementTransform, Canvas canvas, out Vector2 output);
        static extern void INTERNAL_CALL_PixelAdjustRect(RectTransform rectTransform, Canvas canvas, out Rect value);
    }
}
