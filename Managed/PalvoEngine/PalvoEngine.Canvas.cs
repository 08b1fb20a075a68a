// Canvases, canvas groups and canvas renderers, and the screen-rectangle helpers: the properties are
// the canvas module's; what combines or computes runs here.
using System;
using System.Collections.Generic;

[assembly: GenericInstance(typeof(List<PalvoEngine.Vector2>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Vector2>.Enumerator<PalvoEngine.Vector2>))]
[assembly: GenericInstance(typeof(System.Comparison<PalvoEngine.Vector2>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Vector3>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Vector3>.Enumerator<PalvoEngine.Vector3>))]
[assembly: GenericInstance(typeof(System.Comparison<PalvoEngine.Vector3>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Vector4>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Vector4>.Enumerator<PalvoEngine.Vector4>))]
[assembly: GenericInstance(typeof(System.Comparison<PalvoEngine.Vector4>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Color32>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Color32>.Enumerator<PalvoEngine.Color32>))]
[assembly: GenericInstance(typeof(System.Comparison<PalvoEngine.Color32>))]

namespace PalvoEngine
{
    // The engine objects canvas renderers and fonts hand around; their own members come with their
    // wrappers.
    public class Material : Object { }
    public sealed class Mesh : Object { }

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

    public sealed class CanvasGroup : Component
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
