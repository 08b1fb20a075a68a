// The --ui sample's pointer events on scene objects and a factory-made control, seen from a
// script: run with --ui --with ScriptTests.TriggerProbe. At Start it builds a button from the
// sprite "Button" under "UI" (top left, x 80-240 and y 160-190 on the 480 x 640 screen) and listens
// to its click; in its third Update it names the event system's current module. The "Pad"'s
// TriggerLog prints what the pad's event trigger sends.
using PalvoEngine;

namespace ScriptTests
{
    public class TriggerProbe : PalvoEngine.MonoBehaviour
    {
        int m_Updates;
        GameObject m_Button;
        public TriggerProbe();
        void Start();
        void Update();
        public void OnClicked();
    }
}
