// Cameras, the legacy GUI layer beside them, and the debug shapes of gizmos. Nearly everything is an
// internal call of the engine's camera; rays and points cross by reference.
using System;

namespace PalvoEngine
{
    // Whether ray queries hit triggers; the mouse-event queries pass 0.
    public enum QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 }

    public class Camera : Behaviour
    {
        // Scripts subscribe here; the engine fires them around culling and rendering.
        public delegate void CameraCallback(Camera cam);
        public static CameraCallback onPreCull;
        public static CameraCallback onPreRender;
        public static CameraCallback onPostRender;
        public Camera();
        public extern float fieldOfView { get; set; }
        public extern float nearClipPlane { get; set; }
        public extern float farClipPlane { get; set; }
        public extern float orthographicSize { set; }
        public extern bool orthographic { set; }
        public extern float depth { get; }
        public extern float aspect { set; }
        public extern int cullingMask { get; set; }
        public extern int eventMask { get; }
        [StructForm] public Rect rect { get; set; }
        [StructForm] public Rect pixelRect { get; set; }
        public extern RenderTexture targetTexture { get; set; }
        [StructForm] public Matrix4x4 projectionMatrix { get; set; }
        public extern int clearFlags { get; }
        public extern float stereoSeparation { get; }
        [StructForm] public void SetStereoProjectionMatrices(Matrix4x4 leftMatrix, Matrix4x4 rightMatrix);
        [StructForm] public Vector3 WorldToScreenPoint(Vector3 position);
        [StructForm] public Vector3 ScreenToViewportPoint(Vector3 position);
        [StructForm] public Ray ScreenPointToRay(Vector3 position);
        public static extern Camera main { get; }
        public static extern Camera current { get; }
        public static extern int allCamerasCount { get; }
        public static extern int GetAllCameras(Camera[] cameras);
        public extern void Render();
        // The first object on the ray within the distance, for the mouse events; null when none.
        internal GameObject RaycastTry(Ray ray, float distance, int layerMask);
        internal GameObject RaycastTry2D(Ray ray, float distance, int layerMask);
        public static void FireOnPreCull(Camera cam);
        public static void FireOnPreRender(Camera cam);
        public static void FireOnPostRender(Camera cam);
        extern void INTERNAL_get_rect(out Rect value);
        extern void INTERNAL_set_rect(ref Rect value);
        extern void INTERNAL_get_pixelRect(out Rect value);
        extern void INTERNAL_set_pixelRect(ref Rect value);
        extern void INTERNAL_get_projectionMatrix(out Matrix4x4 value);
        extern void INTERNAL_set_projectionMatrix(ref Matrix4x4 value);
        static extern void INTERNAL_CALL_SetStereoProjectionMatrices(Camera self, ref Matrix4x4 leftMatrix, ref Matrix4x4 rightMatrix);
        static extern void INTERNAL_CALL_WorldToScreenPoint(Camera self, ref Vector3 position, out Vector3 value);
        static extern void INTERNAL_CALL_ScreenToViewportPoint(Camera self, ref Vector3 position, out Vector3 value);
        static extern void INTERNAL_CALL_ScreenPointToRay(Camera self, ref Vector3 position, out Ray value);
        static extern GameObject INTERNAL_CALL_RaycastTry(Camera self, ref Ray ray, float distance, int layerMask, QueryTriggerInteraction queryTriggerInteraction);
        static extern GameObject INTERNAL_CALL_RaycastTry2D(Camera self, ref Ray ray, float distance, int layerMask);
    }

    // A screen-space element the GUI layer draws and hit-tests.
    public class GUIElement : Behaviour
    {
        public GUIElement();
    }

    public sealed class GUILayer : Behaviour
    {
        public GUILayer();
        [StructForm] public GUIElement HitTest(Vector3 screenPosition);
        static extern GUIElement INTERNAL_CALL_HitTest(GUILayer self, ref Vector3 screenPosition);
    }

    // Debug shapes: the player draws none of them.
    public sealed class Gizmos
    {
        [StructForm] public static void DrawLine(Vector3 from, Vector3 to);
        [StructForm] public static void DrawWireCube(Vector3 center, Vector3 size);
        [StructForm] public static void DrawCube(Vector3 center, Vector3 size);
        [StructForm] public static Color color { set; }
        [StructForm] public static Matrix4x4 matrix { set; }
        static extern void INTERNAL_CALL_DrawLine(ref Vector3 from, ref Vector3 to);
        static extern void INTERNAL_CALL_DrawWireCube(ref Vector3 center, ref Vector3 size);
        static extern void INTERNAL_CALL_DrawCube(ref Vector3 center, ref Vector3 size);
        static extern void INTERNAL_set_color(ref Color value);
        static extern void INTERNAL_set_matrix(ref Matrix4x4 value);
    }
}
