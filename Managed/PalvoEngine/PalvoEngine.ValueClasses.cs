// Classes of the immediate-mode GUI that wrap a native record: the managed object's first field
// points at the record its constructor made.
using System;
namespace PalvoEngine
{
    public enum ImagePosition { ImageLeft = 0, ImageAbove = 1, ImageOnly = 2, TextOnly = 3 }
    public enum TextClipping { Overflow = 0, Clip = 1 }

    // An offset of a style's record points into it and keeps the style alive; only a standalone
    // one owns (and frees) its record.
    public class RectOffset
    {
        IntPtr m_Ptr;
        GUIStyle m_SourceStyle;
        public RectOffset();
        internal RectOffset(GUIStyle sourceStyle, IntPtr source);
        ~RectOffset();
        extern void Init();
        extern void Cleanup();
        public extern int left { get; set; }
        public extern int right { get; set; }
        public extern int top { get; set; }
        public extern int bottom { get; set; }
        public extern int horizontal { get; }
        public extern int vertical { get; }
    }

    public class GUIStyleState
    {
        IntPtr m_Ptr;
        GUIStyle m_SourceStyle;
        Texture2D m_Background;
        public GUIStyleState();
        internal GUIStyleState(GUIStyle sourceStyle, IntPtr source);
        ~GUIStyleState();
        extern void Init();
        extern void Cleanup();
        extern Texture2D GetBackgroundInternal();
        extern Texture2D GetBackgroundInternalFromDeserialization();
        // The wrapper of a part of a style being read: its background through the loading-safe call.
        internal static GUIStyleState ProduceGUIStyleStateFromDeserialization(GUIStyle sourceStyle, IntPtr source);
        public Texture2D background { get; }
        public Color textColor { set; }
        extern void INTERNAL_set_textColor(ref Color value);
    }

    internal struct Internal_DrawArguments
    {
        public IntPtr target;
        public Rect position;
        public int isHover;
        public int isActive;
        public int on;
        public int hasKeyboardFocus;
    }

    internal struct Internal_DrawWithTextSelectionArguments
    {
        public IntPtr target;
        public Rect position;
        public int firstPos;
        public int lastPos;
        public Color cursorColor;
        public Color selectionColor;
        public int isHover;
        public int isActive;
        public int on;
        public int hasKeyboardFocus;
        public int drawSelectionAsComposition;
    }

    // A wrapper over the native style record; the wrappers of its states and offsets are made on
    // first use and kept.
    public class GUIStyle
    {
        IntPtr m_Ptr;
        GUIStyleState m_Normal;
        GUIStyleState m_Hover;
        GUIStyleState m_Active;
        GUIStyleState m_Focused;
        GUIStyleState m_OnNormal;
        GUIStyleState m_OnHover;
        GUIStyleState m_OnActive;
        GUIStyleState m_OnFocused;
        RectOffset m_Border;
        RectOffset m_Padding;
        RectOffset m_Margin;
        RectOffset m_Overflow;
        Font m_FontInternal;
        static GUIStyle s_None;
        static GUIStyle();
        public GUIStyle();
        public GUIStyle(GUIStyle other);
        ~GUIStyle();
        // The shared default style, made on the first request.
        public static GUIStyle none { get; }
        extern void Init();
        extern void InitCopy(GUIStyle other);
        extern void Cleanup();
        extern IntPtr GetStyleStatePtr(int idx);
        extern void AssignStyleState(int idx, IntPtr srcStyleState);
        extern IntPtr GetRectOffsetPtr(int idx);
        extern void AssignRectOffset(int idx, IntPtr srcRectOffset);
        GUIStyleState StateAt(int idx);
        RectOffset OffsetAt(int idx);
        public GUIStyleState normal { get; set; }
        public GUIStyleState hover { get; set; }
        public GUIStyleState active { get; set; }
        public GUIStyleState focused { get; set; }
        public GUIStyleState onNormal { get; set; }
        public GUIStyleState onHover { get; set; }
        public GUIStyleState onActive { get; set; }
        public GUIStyleState onFocused { get; set; }
        public RectOffset border { get; set; }
        public RectOffset margin { get; set; }
        public RectOffset padding { get; set; }
        public RectOffset overflow { get; set; }
        public extern string name { get; set; }
        public extern ImagePosition imagePosition { get; set; }
        public extern TextAnchor alignment { get; set; }
        public extern bool wordWrap { get; set; }
        public extern TextClipping clipping { get; set; }
        public extern float fixedWidth { get; set; }
        public extern float fixedHeight { get; set; }
        public extern bool stretchWidth { get; set; }
        public extern bool stretchHeight { get; set; }
        public extern int fontSize { get; set; }
        public extern FontStyle fontStyle { get; set; }
        public extern bool richText { get; set; }
        extern void INTERNAL_get_contentOffset(out Vector2 value);
        extern void INTERNAL_set_contentOffset(ref Vector2 value);
        extern void INTERNAL_get_Internal_clipOffset(out Vector2 value);
        extern void INTERNAL_set_Internal_clipOffset(ref Vector2 value);
        public Font font { get; set; }
        extern Font GetFontInternal();
        extern Font GetFontInternalDuringLoadingThread();
        // After the script host read the record: the font and the eight state wrappers, through
        // the calls that are safe while objects load.
        internal void InternalOnAfterDeserialize();
        extern void SetFontInternal(Font value);
        internal static extern void SetDefaultFont(Font font);
        public float lineHeight { get; }
        static extern float Internal_GetLineHeight(IntPtr target);
        public Vector2 CalcSize(GUIContent content);
        public Vector2 CalcSizeWithConstraints(GUIContent content, Vector2 constraints);
        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex);
        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition);
        public int GetNumCharactersThatFitWithinWidth(string text, float width);
        // The current skin's style of that name, or the error style with a logged error.
        public static implicit operator GUIStyle(string str);
        static extern void Internal_CalcSize(IntPtr target, GUIContent content, out Vector2 ret);
        static extern void INTERNAL_CALL_Internal_CalcSizeWithConstraints(IntPtr target, GUIContent content, ref Vector2 maxSize, out Vector2 ret);
        public float CalcHeight(GUIContent content, float width);
        static extern float Internal_CalcHeight(IntPtr target, GUIContent content, float width);
        public void CalcMinMaxWidth(GUIContent content, out float minWidth, out float maxWidth);
        static extern void Internal_CalcMinMaxWidth(IntPtr target, GUIContent content, out float minWidth, out float maxWidth);
        public Vector2 CalcPaddedSize(Vector2 contentSize);
        public bool heightDependsOnWidth { get; }
        static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr target, ref Rect position, GUIContent content, int cursorStringIndex, out Vector2 ret);
        static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr target, ref Rect position, GUIContent content, ref Vector2 cursorPixelPosition);
        static extern int Internal_GetNumCharactersThatFitWithinWidth(IntPtr target, string text, float width);
        public void Draw(Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
        // Hover, press and focus from the control ID; a null content is logged and nothing drawn.
        public void Draw(Rect position, GUIContent content, int controlID, bool on);
        static extern void Internal_Draw(GUIContent content, ref Internal_DrawArguments arguments);
        static extern void INTERNAL_CALL_Internal_Draw2(IntPtr style, ref Rect position, GUIContent content, int controlID, bool on);
        static extern void INTERNAL_CALL_Internal_DrawPrefixLabel(IntPtr style, ref Rect position, GUIContent content, int controlID, bool on);
        // Only on repaint; the cursor blinks with the current skin's flash speed.
        public void DrawCursor(Rect position, GUIContent content, int controlID, int character);
        static extern void INTERNAL_CALL_Internal_DrawCursor(IntPtr target, ref Rect position, GUIContent content, int pos, ref Color cursorColor);
        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter, int lastSelectedCharacter);
        static extern void Internal_DrawWithTextSelection(GUIContent content, ref Internal_DrawWithTextSelectionArguments arguments);
        // The cursor's colour now: the skin's, or transparent in the second half of a blink.
        static Color CursorBlinkColor();
        internal static bool drawKeyboardFocus;
        static extern float Internal_GetCursorFlashOffset();
    }

    [Serializable]
    public sealed class GUISettings
    {
        [SerializeField] bool m_DoubleClickSelectsWord;
        [SerializeField] bool m_TripleClickSelectsLine;
        [SerializeField] Color m_CursorColor;
        [SerializeField] float m_CursorFlashSpeed;
        [SerializeField] Color m_SelectionColor;
        public GUISettings();
        public Color cursorColor { get; }
        public float cursorFlashSpeed { get; set; }
        public Color selectionColor { get; }
        static extern float Internal_GetCursorFlashSpeed();
    }
}
