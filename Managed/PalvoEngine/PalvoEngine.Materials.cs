// Shaders by name and property ids, sorting-layer order values, and sprites with the texture
// coordinates the UI draws them with.
using System;

// The property the engine's materials and shaders take their main texture from.
[assembly: StringLiteral("MainTextureName", "_MainTex")]

namespace PalvoEngine
{
    public sealed class Shader : Object
    {
        public Shader();
        public static extern Shader Find(string name);
        public static extern int PropertyToID(string name);
    }

    public sealed class SortingLayer
    {
        public static extern int GetLayerValueFromID(int id);
    }

    public sealed class Sprite : Object
    {
        public Sprite();
        [StructForm] public Rect rect { get; }
        extern void INTERNAL_get_rect(out Rect value);
        public extern float pixelsPerUnit { get; }
        public extern Texture2D texture { get; }
        [StructForm] public Rect textureRect { get; }
        extern void INTERNAL_get_textureRect(out Rect value);
        // Left, bottom, right, top.
        [StructForm] public Vector4 border { get; }
        extern void INTERNAL_get_border(out Vector4 value);
    }
}

namespace PalvoEngine.Sprites
{
    public sealed class DataUtility
    {
        [StructForm] public static Vector4 GetInnerUV(Sprite sprite);
        [StructForm] public static Vector4 GetOuterUV(Sprite sprite);
        [StructForm] public static Vector4 GetPadding(Sprite sprite);
        public static Vector2 GetMinSize(Sprite sprite);
        static extern void INTERNAL_CALL_GetInnerUV(Sprite sprite, out Vector4 value);
        static extern void INTERNAL_CALL_GetOuterUV(Sprite sprite, out Vector4 value);
        static extern void INTERNAL_CALL_GetPadding(Sprite sprite, out Vector4 value);
        static extern void Internal_GetMinSize(Sprite sprite, out Vector2 output);
    }
}

namespace PalvoEngine.Rendering
{
    // The values the render state and the materials' stencil properties take.
    public enum StencilOp { Keep = 0, Zero = 1, Replace = 2, IncrementSaturate = 3, DecrementSaturate = 4, Invert = 5, IncrementWrap = 6, DecrementWrap = 7 }
    public enum CompareFunction { Disabled = 0, Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6, GreaterEqual = 7, Always = 8 }
    public enum ColorWriteMask { Alpha = 1, Blue = 2, Green = 4, Red = 8, All = 15 }
}
