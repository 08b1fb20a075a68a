// The modules that turn pointers into events: the pointer base keeps one payload per touch finger
// and mouse button, raycasts them and starts drags; the standalone module adds presses, clicks,
// drops, scrolling and keyboard-style navigation.
using System;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.Serialization;

[assembly: GenericInstance(typeof(Dictionary<int, PalvoEngine.UI.PointerEventInfo>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UI.TrackedMouseButton>))]
[assembly: StringLiteral("UIHorizontalAxis", "Horizontal")]
[assembly: StringLiteral("UIVerticalAxis", "Vertical")]
[assembly: StringLiteral("UISubmitButton", "Submit")]
[assembly: StringLiteral("UICancelButton", "Cancel")]

namespace PalvoEngine.UI
{
    public enum ButtonFrameState { Pressed = 0, Released = 1, PressedAndReleased = 2, NotChanged = 3 }

    public class MouseButtonEventInfo
    {
        public ButtonFrameState buttonState;
        public PointerEventInfo buttonData;
        public MouseButtonEventInfo();
        public bool PressedThisFrame();
        public bool ReleasedThisFrame();
    }

    public class TrackedMouseButton
    {
        public PointerButton button;
        public MouseButtonEventInfo eventData;
        public TrackedMouseButton();
    }

    public class MouseStateTable
    {
        List<TrackedMouseButton> trackedButtons;
        public MouseStateTable();
        public bool AnyPressesThisFrame();
        public bool AnyReleasesThisFrame();
        public TrackedMouseButton GetButtonState(PointerButton button);
        public void SetButtonState(PointerButton button, ButtonFrameState stateForMouseButton, PointerEventInfo data);
    }

    public abstract class PointerInputModuleBase : InputModuleBase
    {
        public const int MouseLeftId = -1;
        public const int MouseRightId = -2;
        public const int MouseMiddleId = -3;
        protected Dictionary<int, PointerEventInfo> pointerData;
        MouseStateTable mouseState;
        protected PointerInputModuleBase();
        protected virtual MouseStateTable GetMousePointerEventInfo();
        protected virtual MouseStateTable GetMousePointerEventInfo(int id);
        protected virtual void ProcessMove(PointerEventInfo pointerEvent);
        protected virtual void ProcessDrag(PointerEventInfo pointerEvent);
        public override bool IsPointerOverGameObject(int pointerId);
        protected bool GetPointerData(int id, out PointerEventInfo data, bool create);
        protected void RemovePointerData(PointerEventInfo data);
        protected PointerEventInfo GetTouchPointerEventInfo(Touch input, out bool pressed, out bool released);
        protected void CopyFromTo(PointerEventInfo from, PointerEventInfo to);
        protected static ButtonFrameState StateForMouseButton(int buttonId);
        protected PointerEventInfo GetLastPointerEventInfo(int id);
        protected static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);
        protected void ClearSelection();
        protected void DeselectIfSelectionChanged(GameObject currentOverGo, EventInfo pointerEvent);
    }

    [ComponentMenu("Event/Standalone Input Module")]
    public class StandaloneInputModule : PointerInputModuleBase
    {
        float m_PrevActionTime;
        Vector2 m_LastMoveVector;
        int m_ConsecutiveMoveCount;
        Vector2 m_LastMousePosition;
        Vector2 m_MousePosition;
        [SerializeField] string m_HorizontalAxis;
        [SerializeField] string m_VerticalAxis;
        [SerializeField] string m_SubmitButton;
        [SerializeField] string m_CancelButton;
        [SerializeField] float m_InputActionsPerSecond;
        [SerializeField] float m_RepeatDelay;
        [FormerlySerializedAs("m_AllowActivationOnMobileDevice")] [SerializeField] bool m_ForceModuleActive;
        protected StandaloneInputModule();
        [Obsolete("Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously.", false)]
        public InputMode inputMode { get; }
        [Obsolete("allowActivationOnMobileDevice has been deprecated. Use forceModuleActive instead (PalvoUpgradable) -> forceModuleActive")]
        public bool allowActivationOnMobileDevice { get; set; }
        public bool forceModuleActive { get; set; }
        public float inputActionsPerSecond { get; set; }
        public float repeatDelay { get; set; }
        public string horizontalAxis { get; set; }
        public string verticalAxis { get; set; }
        public string submitButton { get; set; }
        public string cancelButton { get; set; }
        public override void UpdateModule();
        public override bool IsModuleSupported();
        public override bool ShouldActivateModule();
        public override void ActivateModule();
        public override void DeactivateModule();
        public override void Process();
        protected bool SendSubmitEventToSelectedObject();
        Vector2 GetRawMoveVector();
        protected bool SendMoveEventToSelectedObject();
        protected void ProcessMouseEvent();
        protected void ProcessMouseEvent(int id);
        protected bool SendUpdateEventToSelectedObject();
        protected void ProcessMousePress(MouseButtonEventInfo data);
        bool ProcessTouchEvents();
        protected void ProcessTouchPress(PointerEventInfo pointerEvent, bool pressed, bool released);

        [Obsolete("Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously.", false)]
        public enum InputMode { Mouse = 0, Buttons = 1 }
    }

    // Touches only; without touch support one touch follows the mouse's left button.
    [ComponentMenu("Event/Touch Input Module")]
    [Obsolete("TouchInputModule is no longer required as Touch input is now handled in StandaloneInputModule.")]
    public class TouchInputModule : PointerInputModuleBase
    {
        Vector2 m_LastMousePosition;
        Vector2 m_MousePosition;
        [FormerlySerializedAs("m_AllowActivationOnStandalone")] [SerializeField] bool m_ForceModuleActive;
        protected TouchInputModule();
        [Obsolete("allowActivationOnStandalone has been deprecated. Use forceModuleActive instead (PalvoUpgradable) -> forceModuleActive")]
        public bool allowActivationOnStandalone { get; set; }
        public bool forceModuleActive { get; set; }
        public override void UpdateModule();
        public override bool IsModuleSupported();
        public override bool ShouldActivateModule();
        bool UseFakeInput();
        public override void Process();
        void FakeTouches();
        void ProcessTouchEvents();
        protected void ProcessTouchPress(PointerEventInfo pointerEvent, bool pressed, bool released);
        public override void DeactivateModule();
    }
}
