// Mouse messages to the scripts of the game objects under the pointer: once a frame the hits of
// legacy GUI elements, 3D and 2D colliders, as each camera sees them, compared with the last
// frame's and with where the button went down.
using System;

[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponent", typeof(PalvoEngine.GUILayer))]
[assembly: StringLiteral("MouseDown", "OnMouseDown")]
[assembly: StringLiteral("MouseUp", "OnMouseUp")]
[assembly: StringLiteral("MouseUpAsButton", "OnMouseUpAsButton")]
[assembly: StringLiteral("MouseDrag", "OnMouseDrag")]
[assembly: StringLiteral("MouseOver", "OnMouseOver")]
[assembly: StringLiteral("MouseEnter", "OnMouseEnter")]
[assembly: StringLiteral("MouseExit", "OnMouseExit")]

namespace PalvoEngine
{
    public class SendMouseEvents
    {
        // Index 0 legacy GUI elements, 1 3D colliders, 2 2D colliders.
        static bool s_GuiUsedMouse;
        static PointerHit[] m_PreviousHits;
        static PointerHit[] m_PressedHits;
        static PointerHit[] m_CurrentHits;
        static Camera[] m_CameraBuffer;
        static SendMouseEvents();
        public static void SetMouseMoved();
        public static void DoSendMouseEvents(int skipRTCameras);
        static void SendEvents(int i, PointerHit hit);

        // What one camera found under the pointer; valid while both live.
        struct PointerHit
        {
            public GameObject target;
            public Camera camera;
            public void SendMessage(string name);
            public static bool Compare(PointerHit lhs, PointerHit rhs);
            public static implicit operator bool(PointerHit exists);
        }
    }
}
