// The mesh a game object shows and the renderers that draw it: plain wrappers of the engine's
// components (the mesh itself is declared beside the canvas renderer that takes it).
using System;

namespace PalvoEngine
{
    public sealed class MeshFilter : Component
    {
        public MeshFilter();
        // The filter's own copy of its mesh, made on first access.
        public extern Mesh mesh { get; set; }
        public extern Mesh sharedMesh { get; set; }
    }

    // Every renderer component: on and off, materials and sorting.
    public class Renderer : Component
    {
        public Renderer();
        public extern bool enabled { set; }
        // The renderer's own copy of its first material.
        public extern Material material { get; set; }
        public extern Material sharedMaterial { set; }
        public extern Material[] materials { get; }
        public extern Material[] sharedMaterials { set; }
        public extern int sortingLayerID { get; }
        public extern int sortingOrder { get; }
    }

    public sealed class MeshRenderer : Renderer { public MeshRenderer(); }
    public sealed class SpriteRenderer : Renderer { public SpriteRenderer(); }
}
