// The immediate-mode GUI from a script: run with --with ScriptTests.GUIProbe (on "World").
[assembly: StringLiteral("GUIStyleProbeText", "II")]
[assembly: StringLiteral("GUIStyleProbeButton", "BUTTON")]
[assembly: StringLiteral("GUIStyleProbeFour", "IIII")]
[assembly: StringLiteral("GUIControlsProbeGo", "Go")]
[assembly: StringLiteral("GUIButtonsText", "Button")]
[assembly: StringLiteral("GUIControlsProbeIn", "In")]
[assembly: StringLiteral("GUIControlsProbeTitle", "W")]
namespace ScriptTests
{
    // Its first Update reads GUI.skin outside a GUI pass and prints the exception's class. Its
    // OnGUI prints each press with the mouse position inside the probe's clip (20, 560, 100, 60),
    // and each release on the screen with the repaints since the press and the keyboard control;
    // every repaint draws the white texture in red over (-40, 0, 200, 60) inside that clip.
    public class GUIProbe : PalvoEngine.MonoBehaviour
    {
        int m_Updates;
        int m_Repaints;
        bool m_Pressed;
        public GUIProbe();
        void Update();
        void OnGUI();
        public static extern void PushProbeClip();
        public static extern void PopProbeClip();
        public static extern void DrawProbeQuad();
        public static extern void PrintSkinException(System.Exception e);
        public static extern void PrintDown(PalvoEngine.Vector2 screen, PalvoEngine.Vector2 inClip);
        public static extern void PrintUp(PalvoEngine.Vector2 screen, int repaints, int keyboardControl);
    }

    // Styles of the built-in skin from a script: run with --with ScriptTests.GUIStyleProbe. Every
    // repaint draws the button style over (20, 560, 120, 60) and, hovered, over (20, 480, 120, 60),
    // both without text; a copy of the label style at size 64 with "II" over (200, 540, 120, 90) and
    // a clipping copy of that over (300, 540, 20, 90). The first repaint prints the skin's names
    // and the copy's measurements.
    public class GUIStyleProbe : PalvoEngine.MonoBehaviour
    {
        bool m_Printed;
        PalvoEngine.GUIStyle m_Big;
        PalvoEngine.GUIStyle m_Clipped;
        PalvoEngine.GUIContent m_Text;
        public GUIStyleProbe();
        void OnGUI();
        public static extern void PrintSkin(string skin, string font, string button, bool found);
        public static extern void PrintSizes(PalvoEngine.Vector2 size, float height, float minWidth, float maxWidth, float lineHeight);
        public static extern void PrintCursor(PalvoEngine.Vector2 cursor, int index, int fitting);
    }

    // Buttons and a window from a script: run with --with ScriptTests.GUIControlsProbe. OnGUI draws
    // the button "Go" over (20, 560, 120, 60) and window 1 "W" over (260, 470, 200, 150), whose
    // function draws the button "In" over (10, 40, 100, 40). Each click prints; so does, on the first
    // repaint after the third press (in OnGUI or in the window), the hot control and the window's rect.
    public class GUIControlsProbe : PalvoEngine.MonoBehaviour
    {
        int m_Presses;
        bool m_Reported;
        PalvoEngine.Rect m_Window;
        PalvoEngine.GUI.WindowFunction m_Function;
        public GUIControlsProbe();
        void OnGUI();
        void DoWindow(int id);
        public static extern void PrintGo();
        public static extern void PrintIn(PalvoEngine.Rect window);
        public static extern void PrintThird(bool hotSet, PalvoEngine.Rect window);
    }

    // For the GUI tests: records what each OnGUI saw and may end the pass early.
    public class GUIRecorder : PalvoEngine.MonoBehaviour
    {
        public static int calls;
        public static int lastType;
        public static bool exitEarly;
        public static bool throwOther;
        public GUIRecorder();
        void OnGUI();
    }

    // For the GUI tests: a window function that records its calls and the skin it ran with.
    public class GUIWindowRecorder
    {
        public static int calls;
        public static int lastID;
        public static PalvoEngine.GUISkin skinSeen;
        public static bool raise;
        public static void Record(int id);
    }

    // For the GUI benchmark: fifty buttons "Button" in a grid of five columns, with the skin the
    // benchmark gives.
    public class GUIButtons : PalvoEngine.MonoBehaviour
    {
        public static PalvoEngine.GUISkin skin;
        public GUIButtons();
        void OnGUI();
    }

    // For the GUI benchmark: an OnGUI that does nothing.
    public class GUIEmpty : PalvoEngine.MonoBehaviour
    {
        public GUIEmpty();
        void OnGUI();
    }
}
