// The immediate-mode GUI from a script: run with --with ScriptTests.GUIProbe (on "World").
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

    // For the GUI benchmark: an OnGUI that does nothing.
    public class GUIEmpty : PalvoEngine.MonoBehaviour
    {
        public GUIEmpty();
        void OnGUI();
    }
}
