// The --ui sample's input fields seen from a script: run with --ui --with ScriptTests.UIFieldProbe.
// It listens to the text events of "Name" and "Pin" and prints each; a changed line is printed once
// the field's label has followed it (the next Update, or before the field's next event), with the
// label's text when that differs from the field's.
using PalvoEngine;
using PalvoEngine.UI;

namespace ScriptTests
{
    public class UIFieldProbe : PalvoEngine.MonoBehaviour
    {
        bool m_Listening;
        InputField m_Changed;
        string m_ChangedText;
        public UIFieldProbe();
        void Update();
        void Flush();
        public void OnNameChanged(string value);
        public void OnNameEnd(string value);
        public void OnPinChanged(string value);
        public void OnPinEnd(string value);
    }
}
