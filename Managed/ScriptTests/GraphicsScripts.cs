// Meshes, textures, materials, sprites and immediate drawing seen from a script: the probe the
// sample runs with --with ScriptTests.GraphicsProbe, the drawing the device tests read back, the
// culling-group handlers of the engine API's tests and the mesh round trip of its benchmark.
using System;
using System.Collections.Generic;
using PalvoEngine;

[assembly: StringLiteral("GraphicsMesh", "GraphicsProbe mesh {0} vertices, {1} indices, bounds centre {2:F1} {3:F1} {4:F1}, extents {5:F1} {6:F1} {7:F1}")]
[assembly: StringLiteral("GraphicsTexture", "GraphicsProbe texture {0} {1}x{2} format {3}, pixel 1 = {4} {5} {6} {7}")]
[assembly: StringLiteral("GraphicsMaterial", "GraphicsProbe material {0}, main texture {1}, pass 9 {2}")]
[assembly: StringLiteral("GraphicsSprite", "GraphicsProbe sprite {0} outer {1:F4} {2:F4} {3:F4} {4:F4}, inner {5:F4} {6:F4} {7:F4} {8:F4}, min size {9:F1} {10:F1}")]
[assembly: StringLiteral("GraphicsTemporary", "GraphicsProbe temporary {0}x{1}, cleared {2} {3} {4} {5}")]
[assembly: StringLiteral("GraphicsBegin", "GraphicsProbe GL.Begin(2) {0}: {1}")]
[assembly: StringLiteral("GraphicsMainCamera", "Main Camera")]
[assembly: StringLiteral("GraphicsQuad", "Graphics Quad")]
[assembly: StringLiteral("GraphicsTiles", "Tiles")]
[assembly: StringLiteral("GraphicsButton", "Button")]
[assembly: StringLiteral("GraphicsTextureShader", "Sample/Unlit Texture")]
[assembly: StringLiteral("CoroutineStartOnly", "CoroutineStartOnlyProbe Start")]

namespace ScriptTests
{
    // At Start: a quad built from lists in front of the main camera, filling its view, drawn with a
    // 2 x 2 texture made from pixels; the material's pass check and the sample sprite "Button".
    // After the first frame's end: a cleared temporary read back, and GL.Begin with a bad mode.
    public class GraphicsProbe : MonoBehaviour
    {
        public GraphicsProbe();
        System.Collections.IEnumerator Start();
        static Mesh BuildQuad();
        static Texture2D BuildTiles();
        static PalvoEngine.Camera FindMainCamera();
        static Sprite FindButton();
        static void PrintTemporary();
        static void PrintBadBegin();
    }

    // GraphicsProbe's coroutine: waits for the end of the first frame, then prints.
    public class GraphicsProbeFrames : System.Collections.IEnumerator
    {
        public int step;
        public GraphicsProbeFrames();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }

    // Its only message is a coroutine Start, as GraphicsProbe's: it still starts.
    public class CoroutineStartOnlyProbe : MonoBehaviour
    {
        public CoroutineStartOnlyProbe();
        System.Collections.IEnumerator Start();
    }

    public class GraphicsScripts
    {
        // A 64 x 64 temporary made active and cleared blue; unless only cleared, pass 0 of the
        // material over the whole target as a quad (world matrix identity); read back into a new
        // texture of that format without mip maps.
        public static Texture2D DrawToTemporary(Material material, bool drawQuad, TextureFormat format);
        // mesh.vertices, then SetVertices(list): the benchmark's round trip.
        public static int RoundTripVertices(Mesh mesh, List<Vector3> vertices);
    }

    // Culling-group handlers: one records the indices it is given, one takes itself off the group.
    public class CullingGroupHandlers
    {
        public static CullingGroup group;
        public static int calls;
        public static int lastIndex;
        public static void Record(CullingGroupEvent e);
        public static void RemoveSelf(CullingGroupEvent e);
    }
}
