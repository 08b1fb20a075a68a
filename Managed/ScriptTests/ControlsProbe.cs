// The --ui sample's controls seen from a script: run with --ui --with ScriptTests.ControlsProbe.
// It listens to "Play"'s click, "Sound"'s and "Volume"'s value events and prints each; in
// LateUpdate it prints each change of the event system's selection.
using PalvoEngine;

namespace ScriptTests
{
    public class ControlsProbe : PalvoEngine.MonoBehaviour
    {
        bool m_Listening;
        GameObject m_Selected;
        public ControlsProbe();
        void Update();
        void LateUpdate();
        public void OnPlay();
        public void OnSound(bool on);
        public void OnVolume(float value);
    }
}
