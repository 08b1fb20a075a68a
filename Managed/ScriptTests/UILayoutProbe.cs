// Prints the scale factor of the canvas "UI" in its first LateUpdate and whenever it changes, and
// in its second Update the anchored positions of "Menu"'s items and the first item's size, then the
// size the fitter gave "Label".
using System;
using PalvoEngine;

namespace ScriptTests
{
    public class UILayoutProbe : MonoBehaviour
    {
        int m_Updates;
        bool m_Printed;
        float m_Scale;
        public UILayoutProbe();
        void Update();
        void LateUpdate();
    }
}
