// The --ui sample's scroll view and drop-down seen from a script: run with --ui --with
// ScriptTests.ScrollProbe. In the first LateUpdate after "Scroll" stops being dragged it prints the
// vertical normalized position and its bar's value; it prints "Choice"'s list when it opens (its
// items and the one that is on) and when it is gone, and each value "Choice" reports.
using PalvoEngine;

namespace ScriptTests
{
    public class ScrollProbe : PalvoEngine.MonoBehaviour
    {
        bool m_Listening;
        bool m_WasDragging;
        bool m_ListOpen;
        public ScrollProbe();
        void Update();
        void LateUpdate();
        public void OnChoice(int value);
    }
}
