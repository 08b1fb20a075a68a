// The managed half of the immediate-mode GUI pass: the state a script's OnGUI runs under, the
// three entry points the native GUI module calls by name around every OnGUI, the guard against
// GUI calls outside a pass, the event object and the reusable contents.
using System;
using System.Collections.Generic;

[assembly: GenericInstance(typeof(Dictionary<string, PalvoEngine.GUIStyle>))]

[assembly: StringLiteral("GUIOutsidePass", "You can only call GUI functions from inside OnGUI.")]
[assembly: StringLiteral("GUINotImplemented", "Not implemented yet")]
[assembly: StringLiteral("GUIEmptyText", "")]
[assembly: StringLiteral("EventKeyCharacterFormat", "Event:{0}   Character:{1}   Modifiers:{2}   KeyCode:{3}")]
[assembly: StringLiteral("EventKeyFormat", "Event:{0}   Modifiers:{1}   KeyCode:{2}")]
[assembly: StringLiteral("EventMouseFormat", "Event:{0}   Position:{1} Modifiers:{2}")]
[assembly: StringLiteral("EventCommandFormat", "Event:{0}  \"{1}\"")]
[assembly: StringLiteral("EventTypeUnknown", "Unknown")]
[assembly: StringLiteral("EventType0", "MouseDown")]
[assembly: StringLiteral("EventType1", "MouseUp")]
[assembly: StringLiteral("EventType2", "MouseMove")]
[assembly: StringLiteral("EventType3", "MouseDrag")]
[assembly: StringLiteral("EventType4", "KeyDown")]
[assembly: StringLiteral("EventType5", "KeyUp")]
[assembly: StringLiteral("EventType6", "ScrollWheel")]
[assembly: StringLiteral("EventType7", "Repaint")]
[assembly: StringLiteral("EventType8", "Layout")]
[assembly: StringLiteral("EventType9", "DragUpdated")]
[assembly: StringLiteral("EventType10", "DragPerform")]
[assembly: StringLiteral("EventType11", "Ignore")]
[assembly: StringLiteral("EventType12", "Used")]
[assembly: StringLiteral("EventType13", "ValidateCommand")]
[assembly: StringLiteral("EventType14", "ExecuteCommand")]
[assembly: StringLiteral("EventType15", "DragExited")]
[assembly: StringLiteral("EventType16", "ContextClick")]
[assembly: StringLiteral("GUISkinSlot1", "box")]
[assembly: StringLiteral("GUISkinSlot2", "button")]
[assembly: StringLiteral("GUISkinSlot3", "toggle")]
[assembly: StringLiteral("GUISkinSlot4", "label")]
[assembly: StringLiteral("GUISkinSlot5", "textfield")]
[assembly: StringLiteral("GUISkinSlot6", "textarea")]
[assembly: StringLiteral("GUISkinSlot7", "window")]
[assembly: StringLiteral("GUISkinSlot8", "horizontalslider")]
[assembly: StringLiteral("GUISkinSlot9", "horizontalsliderthumb")]
[assembly: StringLiteral("GUISkinSlot10", "verticalslider")]
[assembly: StringLiteral("GUISkinSlot11", "verticalsliderthumb")]
[assembly: StringLiteral("GUISkinSlot12", "horizontalscrollbar")]
[assembly: StringLiteral("GUISkinSlot13", "horizontalscrollbarthumb")]
[assembly: StringLiteral("GUISkinSlot14", "horizontalscrollbarleftbutton")]
[assembly: StringLiteral("GUISkinSlot15", "horizontalscrollbarrightbutton")]
[assembly: StringLiteral("GUISkinSlot16", "verticalscrollbar")]
[assembly: StringLiteral("GUISkinSlot17", "verticalscrollbarthumb")]
[assembly: StringLiteral("GUISkinSlot18", "verticalscrollbarupbutton")]
[assembly: StringLiteral("GUISkinSlot19", "verticalscrollbardownbutton")]
[assembly: StringLiteral("GUISkinSlot20", "scrollview")]
[assembly: StringLiteral("GUISkinNoCustomStyles", "The skin has no custom styles: only its own twenty are in its table.")]
[assembly: StringLiteral("GUISkinDestroyed", "The GUI skin was destroyed: its styles are gone.")]
[assembly: StringLiteral("GUISkinStyleMissing", "Unable to find style '")]
[assembly: StringLiteral("GUISkinStyleMissingIn", "' in skin '")]
[assembly: StringLiteral("GUISkinStyleMissingDuring", "' ")]
[assembly: StringLiteral("GUIStyleNullContent", "The GUI content to draw with a style is null: nothing is drawn.")]
[assembly: StringLiteral("GUIStyleNoSkin", "There is no GUI skin to find a style in: the error style stands in.")]

namespace PalvoEngine
{
    public class GUIUtility
    {
        static int s_SkinMode;
        static int s_OriginalID;
        static void BeginGUI(int skinMode, int instanceID, int useGUILayout);
        static void EndGUI(int layoutType);
        static bool EndGUIFromException(Exception exception);
        internal static void CheckOnGUI();
        internal static GUISkin GetDefaultSkin();
        static extern int Internal_GetGUIDepth();
        static extern GUISkin Internal_GetDefaultSkin(int skinMode);
        internal static extern void Internal_ExitGUI();
        static extern float Internal_GetPixelsPerPoint();
        static extern int Internal_GetHotControl();
        public static float pixelsPerPoint { get; }
        public static int hotControl { get; }
        public static extern int keyboardControl { get; }
        public static extern string systemCopyBuffer { get; set; }
    }

    // Thrown to end a GUI pass early; the pass does not report it.
    public sealed class ExitGUIException : Exception
    {
        public ExitGUIException();
    }

    public class GUI
    {
        static GUISkin s_Skin;
        public static GUISkin skin { get; set; }
        internal static void ApplySkin(GUISkin newSkin);
        public static extern bool changed { set; }
        // The native label and button on the current display, with the style's record.
        internal static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);
        internal static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);
        static void CallWindowDelegate(WindowFunction func, int id, GUISkin skin, int forceRect, float width, float height, GUIStyle style);
        public delegate void WindowFunction(int id);
        public static void Label(Rect position, string text);
        public static void Label(Rect position, GUIContent content, GUIStyle style);
        public static bool Button(Rect position, string text);
        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text);
        [StructForm] internal static void DoLabel(Rect position, GUIContent content, IntPtr style);
        internal static bool DoButton(Rect position, GUIContent content, IntPtr style);
        [StructForm] internal static Rect DoWindow(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout);
        internal static extern void INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout, out Rect value);
    }

    // Twenty built-in styles (slot 2 the button, 4 the label, 7 the window), custom ones and the
    // text-editing settings; styles are found by name, ignoring case.
    public sealed class GUISkin : ScriptableObject
    {
        [SerializeField] Font m_Font;
        [SerializeField] GUIStyle m_box;
        [SerializeField] GUIStyle m_button;
        [SerializeField] GUIStyle m_toggle;
        [SerializeField] GUIStyle m_label;
        [SerializeField] GUIStyle m_textField;
        [SerializeField] GUIStyle m_textArea;
        [SerializeField] GUIStyle m_window;
        [SerializeField] GUIStyle m_horizontalSlider;
        [SerializeField] GUIStyle m_horizontalSliderThumb;
        [SerializeField] GUIStyle m_verticalSlider;
        [SerializeField] GUIStyle m_verticalSliderThumb;
        [SerializeField] GUIStyle m_horizontalScrollbar;
        [SerializeField] GUIStyle m_horizontalScrollbarThumb;
        [SerializeField] GUIStyle m_horizontalScrollbarLeftButton;
        [SerializeField] GUIStyle m_horizontalScrollbarRightButton;
        [SerializeField] GUIStyle m_verticalScrollbar;
        [SerializeField] GUIStyle m_verticalScrollbarThumb;
        [SerializeField] GUIStyle m_verticalScrollbarUpButton;
        [SerializeField] GUIStyle m_verticalScrollbarDownButton;
        [SerializeField] GUIStyle m_ScrollView;
        [SerializeField] GUIStyle[] m_CustomStyles;
        [SerializeField] GUISettings m_Settings;
        Dictionary<string, GUIStyle> m_Styles;
        static GUIStyle ms_Error;
        static GUISkin currentSkin;
        internal static SkinChangedDelegate m_SkinChanged;
        public GUISkin();
        void OnEnable();
        public Font font { get; set; }
        public GUIStyle box { get; set; }
        public GUIStyle button { get; set; }
        public GUIStyle label { get; set; }
        public GUIStyle window { get; set; }
        public GUIStyle toggle { get; set; }
        public GUIStyle textField { get; set; }
        public GUIStyle textArea { get; set; }
        public GUIStyle horizontalSlider { get; set; }
        public GUIStyle horizontalSliderThumb { get; set; }
        public GUIStyle verticalSlider { get; set; }
        public GUIStyle verticalSliderThumb { get; set; }
        public GUIStyle horizontalScrollbar { get; set; }
        public GUIStyle horizontalScrollbarThumb { get; set; }
        public GUIStyle horizontalScrollbarLeftButton { get; set; }
        public GUIStyle horizontalScrollbarRightButton { get; set; }
        public GUIStyle verticalScrollbar { get; set; }
        public GUIStyle verticalScrollbarThumb { get; set; }
        public GUIStyle verticalScrollbarUpButton { get; set; }
        public GUIStyle verticalScrollbarDownButton { get; set; }
        public GUIStyle scrollView { get; set; }
        public GUIStyle[] customStyles { get; set; }
        public GUISettings settings { get; }
        internal static GUIStyle error { get; }
        internal void Refresh();
        void RebuildStyleTable();
        public GUIStyle FindStyle(string styleName);
        public GUIStyle GetStyle(string styleName);
        internal void Activate();
        internal delegate void SkinChangedDelegate();
    }

    public class GUIContent
    {
        string m_Text;
        Texture m_Image;
        string m_Tooltip;
        static GUIContent s_ScratchText;
        static GUIContent s_ScratchImage;
        static GUIContent s_ScratchTextImage;
        public static GUIContent none;
        public GUIContent();
        public GUIContent(string text);
        static GUIContent();
        public string text { get; set; }
        public Texture image { get; set; }
        public string tooltip { get; set; }
        internal static GUIContent Scratch(string t);
        internal static GUIContent Scratch(Texture i);
        internal static void ClearScratch();
    }

    public sealed class Event
    {
        IntPtr m_Ptr;
        static Event s_Current;
        static Event s_MasterEvent;
        public Event();
        public Event(int displayIndex);
        ~Event();
        extern void Init(int displayIndex);
        extern void Cleanup();
        public extern int rawType { get; }
        public extern int type { get; }
        public Vector2 mousePosition { get; }
        extern void Internal_GetMousePosition(out Vector2 value);
        public extern int modifiers { get; }
        public extern char character { get; }
        public extern string commandName { get; }
        public extern int keyCode { get; }
        public extern int displayIndex { set; }
        public bool isKeyEvent { get; }
        public bool isMouseEvent { get; }
        public static Event current { get; }
        static void Internal_MakeMasterEventCurrent(int displayIndex);
        extern void Internal_SetNativeEvent(IntPtr ptr);
        public static extern bool PopEvent(Event outEvent);
        public override int GetHashCode();
        public override bool Equals(object obj);
        public override string ToString();
        static string TypeName(int type);
    }

    internal sealed class SliderState
    {
        public float dragStartPos;
        public float dragStartValue;
        public bool isDragging;
        public SliderState();
    }

    internal sealed class GUIContentState
    {
        GUIStyle m_Style;
        Vector2 m_Offset;
        GUIContent m_Content;
        int m_Index;
        public GUIContentState();
    }
}
