// 2D textures made, read and written from script, and the enumerations of the texture family.
using System;

namespace PalvoEngine
{
    public enum TextureFormat
    {
        Alpha8 = 1, ARGB4444 = 2, RGB24 = 3, RGBA32 = 4, ARGB32 = 5, RGB565 = 7, DXT1 = 10, DXT5 = 12, RGBA4444 = 13, BGRA32 = 14,
        RHalf = 15, RGHalf = 16, RGBAHalf = 17, RFloat = 18, RGFloat = 19, RGBAFloat = 20, PVRTC_RGB2 = 30, PVRTC_RGBA2 = 31,
        PVRTC_RGB4 = 32, PVRTC_RGBA4 = 33, ETC_RGB4 = 34, ETC2_RGB = 45, ETC2_RGBA1 = 46, ETC2_RGBA8 = 47
    }
    public enum FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 }
    public enum TextureWrapMode { Repeat = 0, Clamp = 1 }
    public enum RenderTextureFormat { ARGB32 = 0, Depth = 1, ARGBHalf = 2, Shadowmap = 3, RGB565 = 4, ARGB4444 = 5, ARGB1555 = 6, Default = 7, DefaultHDR = 9 }
    public enum RenderTextureReadWrite { Default = 0, Linear = 1, sRGB = 2 }

    public sealed class Texture2D : Texture
    {
        public Texture2D(int width, int height);
        public Texture2D(int width, int height, TextureFormat format, bool mipmap);
        static extern void Internal_Create(Texture2D mono, int width, int height, TextureFormat format, bool mipmap, bool linear, IntPtr nativeTex);
        public extern TextureFormat format { get; }
        public static extern Texture2D whiteTexture { get; }
        [StructForm] public Color GetPixelBilinear(float u, float v);
        static extern void INTERNAL_CALL_GetPixelBilinear(Texture2D self, float u, float v, out Color value);
        public void SetPixels(Color[] colors);
        public void SetPixels(Color[] colors, [ParameterDefaultValue("0")] int miplevel);
        public extern void SetPixels(int x, int y, int blockWidth, int blockHeight, Color[] colors, [ParameterDefaultValue("0")] int miplevel);
        public void SetPixels32(Color32[] colors);
        public void SetPixels32(Color32[] colors, [ParameterDefaultValue("0")] int miplevel);
        extern void SetAllPixels32(Color32[] colors, int miplevel);
        public Color[] GetPixels();
        public Color[] GetPixels([ParameterDefaultValue("0")] int miplevel);
        public extern Color[] GetPixels(int x, int y, int blockWidth, int blockHeight, [ParameterDefaultValue("0")] int miplevel);
        public extern Color32[] GetPixels32([ParameterDefaultValue("0")] int miplevel);
        public Color32[] GetPixels32();
        public extern void Apply([ParameterDefaultValue("true")] bool updateMipmaps, [ParameterDefaultValue("false")] bool makeNoLongerReadable);
        public void Apply();
        public extern bool Resize(int width, int height, TextureFormat format, bool hasMipMap);
        [StructForm] public void ReadPixels(Rect source, int destX, int destY, [ParameterDefaultValue("true")] bool recalculateMipMaps);
        static extern void INTERNAL_CALL_ReadPixels(Texture2D self, ref Rect source, int destX, int destY, bool recalculateMipMaps);
    }

    // What a culling group reports for one sphere whose state changed.
    public struct CullingGroupEvent
    {
        int m_Index;
        byte m_PrevState;
        byte m_ThisState;
    }
}
