// Classes of the immediate-mode GUI that wrap a native record: the managed object's first field
// points at the record its constructor made.
using System;
namespace PalvoEngine
{
    public class RectOffset
    {
        IntPtr m_Ptr;
        public RectOffset();
        ~RectOffset();
        extern void Init();
        extern void Cleanup();
        public extern int left { get; set; }
        public extern int right { get; set; }
        public extern int top { get; set; }
        public extern int bottom { get; set; }
        public extern int horizontal { get; }
        public extern int vertical { get; }
    }

    // Styles are made by the GUI module; without one a style is an ordinary class.
    public class GUIStyle
    {
        IntPtr m_Ptr;
        static GUIStyle s_None;
        public GUIStyle();
        // The shared default style, made on the first request.
        public static GUIStyle none { get; }
    }
}
