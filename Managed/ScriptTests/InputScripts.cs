// A person's input as scripts see it: run with --with ScriptTests.InputProbe.
using PalvoEngine;

namespace ScriptTests
{
    // Start opens a keyboard; each Update prints what changed: the keyboard's state and area,
    // touches other than stationary with the emulated mouse and the frame's GUI events, and keys
    // that went down or up.
    public class InputProbe : MonoBehaviour
    {
        TouchScreenKeyboard keyboard;
        public InputProbe();
        void Start();
        void Update();
        // The keyboard's native record goes with the probe.
        void OnDestroy();
        // The area the keyboard and its input cover, "(x, y, width, height)" in main-view points.
        static extern string KeyboardArea();
        // This frame's GUI events by kind: "move down", "drag"...
        static extern string GUIEventNames();
        // Keys down or up this frame, "<name> down, <name> up"; mouse buttons left out.
        static extern string ChangedKeys();
    }
}
