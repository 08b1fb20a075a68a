// Fixtures of the controls' tests: a listener of their events whose log is the probe lines.
using System;
using PalvoEngine;
using PalvoEngine.UI;

namespace ScriptTests
{
    // Logs "<id> click", "<id> True"/"<id> False" and "<id> <value>"; a click disables `disable`
    // when it is set.
    public class ControlListener : MonoBehaviour
    {
        public int id;
        public Behaviour disable;
        public ControlListener();
        public void OnClick();
        public void OnBool(bool value);
        public void OnValue(float value);
    }
}
