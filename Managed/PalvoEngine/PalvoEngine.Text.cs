// Text generation and fonts. The layout is the engine's text generator's; the managed side keeps the
// last string and settings, regenerates only when either changed, and copies each result list from
// the engine at most once per generation.
using System;
using System.Collections.Generic;

[assembly: GenericInstance(typeof(List<PalvoEngine.UIVertex>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UIVertex>.Enumerator<PalvoEngine.UIVertex>))]
[assembly: GenericInstance(typeof(System.Comparison<PalvoEngine.UIVertex>))]
[assembly: GenericInstance(typeof(System.Predicate<PalvoEngine.UIVertex>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UICharInfo>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UICharInfo>.Enumerator<PalvoEngine.UICharInfo>))]
[assembly: GenericInstance(typeof(System.Comparison<PalvoEngine.UICharInfo>))]
[assembly: GenericInstance(typeof(System.Predicate<PalvoEngine.UICharInfo>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UILineInfo>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UILineInfo>.Enumerator<PalvoEngine.UILineInfo>))]
[assembly: GenericInstance(typeof(System.Comparison<PalvoEngine.UILineInfo>))]
[assembly: GenericInstance(typeof(System.Predicate<PalvoEngine.UILineInfo>))]
[assembly: GenericInstance(typeof(System.Action<PalvoEngine.Font>))]
[assembly: StringLiteral("TextSizeNeedsDynamicFont", "Font size and style overrides are only supported for dynamic fonts: both are set to 0.")]
[assembly: StringLiteral("TextBestFitNeedsDynamicFont", "Best fit is only supported for dynamic fonts: it is turned off.")]

namespace PalvoEngine
{
    public enum FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 }
    public enum TextAnchor { UpperLeft = 0, UpperCenter = 1, UpperRight = 2, MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5, LowerLeft = 6, LowerCenter = 7, LowerRight = 8 }
    public enum VerticalWrapMode { Truncate = 0, Overflow = 1 }
    public enum HorizontalWrapMode { Wrap = 0, Overflow = 1 }

    public struct UIVertex
    {
        public Vector3 position;
        public Vector3 normal;
        public Color32 color;
        public Vector2 uv0;
        public Vector2 uv1;
        public Vector4 tangent;
        static Color32 s_DefaultColor;
        static Vector4 s_DefaultTangent;
        public static UIVertex simpleVert;
        static UIVertex();
    }

    public struct UICharInfo
    {
        public Vector2 cursorPos;
        public float charWidth;
    }

    public struct UILineInfo
    {
        public int startCharIdx;
        public int height;
        public float topY;
    }

    public struct TextGenerationSettings
    {
        public Font font;
        public Color color;
        public int fontSize;
        public float lineSpacing;
        public bool richText;
        public float scaleFactor;
        public FontStyle fontStyle;
        public TextAnchor anchor;
        public bool alignToGeometry;
        public bool bestFit;
        public int bestFitMinSize;
        public int bestFitMaxSize;
        public bool updateBounds;
        public VerticalWrapMode verticalMode;
        public HorizontalWrapMode horizontalMode;
        public Vector2 extents;
        public Vector2 pivot;
        public bool allowOutOfBounds;
        bool CompareColors(Color left, Color right);
        bool CompareVector2(Vector2 left, Vector2 right);
        public bool Equals(TextGenerationSettings other);
    }

    public sealed class TextGenerator : IDisposable
    {
        IntPtr m_Ptr;
        string m_LastString;
        TextGenerationSettings m_LastSettings;
        bool m_HasGenerated;
        bool m_LastValid;
        List<UIVertex> m_Verts;
        List<UICharInfo> m_Characters;
        List<UILineInfo> m_Lines;
        bool m_CachedVerts;
        bool m_CachedCharacters;
        bool m_CachedLines;
        public TextGenerator();
        public TextGenerator(int initialCapacity);
        ~TextGenerator();
        public void Dispose();
        TextGenerationSettings ValidatedSettings(TextGenerationSettings settings);
        public void Invalidate();
        public void GetCharacters(List<UICharInfo> characters);
        public void GetLines(List<UILineInfo> lines);
        public void GetVertices(List<UIVertex> vertices);
        public float GetPreferredWidth(string str, TextGenerationSettings settings);
        public float GetPreferredHeight(string str, TextGenerationSettings settings);
        public bool Populate(string str, TextGenerationSettings settings);
        bool PopulateAlways(string str, TextGenerationSettings settings);
        public List<UIVertex> verts { get; }
        public List<UICharInfo> characters { get; }
        public List<UILineInfo> lines { get; }
        [StructForm] public Rect rectExtents { get; }
        public extern int vertexCount { get; }
        public int characterCountVisible { get; }
        public extern int lineCount { get; }
        extern void Init();
        extern void Dispose_cpp();
        static extern bool INTERNAL_CALL_Populate_Internal_cpp(TextGenerator self, string str, Font font, ref Color color, int fontSize, float scaleFactor,
                                                              float lineSpacing, FontStyle style, bool richText, bool resizeTextForBestFit,
                                                              int resizeTextMinSize, int resizeTextMaxSize, int verticalOverFlow, int horizontalOverflow,
                                                              bool updateBounds, TextAnchor anchor, float extentsX, float extentsY, float pivotX,
                                                              float pivotY, bool generateOutOfBounds, bool alignByGeometry);
        extern void INTERNAL_get_rectExtents(out Rect value);
        extern void GetVerticesInternal(object vertices);
        extern void GetCharactersInternal(object characters);
        extern void GetLinesInternal(object lines);
    }

    public sealed class Font : Object
    {
        public delegate void FontTextureRebuildCallback();
        public static event Action<Font> textureRebuilt;
        FontTextureRebuildCallback m_FontTextureRebuildCallback;
        public extern Material material { get; }
        public extern bool HasCharacter(char c);
        public extern bool dynamic { get; }
        public extern int fontSize { get; }
        // The engine calls it by name once a font's texture was rebuilt.
        static void InvokeTextureRebuilt_Internal(Font font);
    }
}
