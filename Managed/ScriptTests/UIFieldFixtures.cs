// Fixtures of the input field's tests: a listener of its text events whose log is the probe lines,
// and a validation callback.
using System;
using PalvoEngine;
using PalvoEngine.UI;

namespace ScriptTests
{
    // Logs "<id> <text>"; Refuse answers 0 for `refused` and the character otherwise.
    public class FieldListener : MonoBehaviour
    {
        public int id;
        public char refused;
        public FieldListener();
        public void OnText(string value);
        public char Refuse(string text, int charIndex, char addedChar);
    }
}
