// The controls that hold a value: the toggle and its group, the scroll bar with its click repeat,
// and the slider.
using System;
using System.Collections;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.Events;
using PalvoEngine.Serialization;

[assembly: GenericInstance(typeof(List<PalvoEngine.UI.Toggle>))]
[assembly: StringLiteral("UIToggleStranger", "Toggle ")]
[assembly: StringLiteral("UIToggleStrangerMid", " is not part of ToggleGroup ")]
[assembly: StringLiteral("UIToggleNone", "none")]

namespace PalvoEngine.UI
{
    [ComponentMenu("UI/Toggle Group", 32)]
    [DisallowMultipleInclusion]
    public class ToggleGroup : UIComponent
    {
        [SerializeField] bool m_AllowSwitchOff;
        List<Toggle> m_Toggles;
        protected ToggleGroup();
        public bool allowSwitchOff { get; set; }
        void ValidateToggleIsInGroup(Toggle toggle);
        public void NotifyToggleOn(Toggle toggle);
        public void UnregisterToggle(Toggle toggle);
        public void RegisterToggle(Toggle toggle);
        public bool AnyTogglesOn();
        public List<Toggle> ActiveToggles();
        public void SetAllTogglesOff();
    }

    public enum ToggleTransition { None = 0, Fade = 1 }

    [ComponentMenu("UI/Toggle", 31)]
    [RequiredComponentsAttribute(typeof(RectTransform))]
    public class Toggle : Selectable, IPointerClickReceiver, ISubmitReceiver
    {
        [Serializable]
        public class ToggleEvent : SerializedEvent<bool>
        {
            public ToggleEvent();
        }

        public ToggleTransition toggleTransition;
        public Graphic graphic;
        [SerializeField] ToggleGroup m_Group;
        public ToggleEvent onValueChanged;
        [InspectorTooltip("Is the toggle currently on or off?")] [FormerlySerializedAs("m_IsActive")] [SerializeField] bool m_IsOn;
        protected Toggle();
        public ToggleGroup group { get; set; }
        protected override void OnEnable();
        protected override void OnDisable();
        protected override void OnDidApplyAnimationProperties();
        void SetToggleGroup(ToggleGroup newGroup, bool setMemberValue);
        public bool isOn { get; set; }
        void Set(bool value);
        void Set(bool value, bool sendCallback);
        void PlayEffect(bool instant);
        protected override void Start();
        void InternalToggle();
        public virtual void OnPointerClick(PointerEventInfo eventData);
        public virtual void OnSubmit(EventInfo eventData);
    }

    public enum ScrollbarDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 }

    [ComponentMenu("UI/Scrollbar", 34)]
    [RequiredComponentsAttribute(typeof(RectTransform))]
    public class Scrollbar : Selectable, IBeginDragReceiver, IDragReceiver, IInitializePotentialDragReceiver
    {
        [Serializable]
        public class ScrollbarEvent : SerializedEvent<float>
        {
            public ScrollbarEvent();
        }

        [SerializeField] RectTransform m_HandleRect;
        [SerializeField] ScrollbarDirection m_Direction;
        [SerializeField] float m_Value;
        [SerializeField] float m_Size;
        [SerializeField] int m_NumberOfSteps;
        [InspectorSpace(6)] [SerializeField] ScrollbarEvent m_OnValueChanged;
        RectTransform m_ContainerRect;
        Vector2 m_Offset;
        Coroutine m_PointerDownRepeat;
        bool isPointerDownAndNotDragging;
        protected Scrollbar();
        public RectTransform handleRect { get; set; }
        public ScrollbarDirection direction { get; set; }
        public float value { get; set; }
        public float size { get; set; }
        public int numberOfSteps { get; set; }
        public ScrollbarEvent onValueChanged { get; set; }
        float stepSize { get; }
        protected override void OnEnable();
        protected override void OnDisable();
        void UpdateCachedReferences();
        void Set(float input);
        void Set(float input, bool sendCallback);
        protected override void OnRectTransformDimensionsChange();
        int axis { get; }
        bool reverseValue { get; }
        void UpdateVisuals();
        void UpdateDrag(PointerEventInfo eventData);
        bool MayDrag(PointerEventInfo eventData);
        public virtual void OnBeginDrag(PointerEventInfo eventData);
        public virtual void OnDrag(PointerEventInfo eventData);
        public override void OnPointerDown(PointerEventInfo eventData);
        protected IEnumerator ClickRepeat(PointerEventInfo eventData);
        public override void OnPointerUp(PointerEventInfo eventData);
        public override void OnMove(AxisEventInfo eventData);
        public override Selectable FindSelectableOnLeft();
        public override Selectable FindSelectableOnRight();
        public override Selectable FindSelectableOnUp();
        public override Selectable FindSelectableOnDown();
        public virtual void OnInitializePotentialDrag(PointerEventInfo eventData);
        public void SetDirection(ScrollbarDirection direction, bool includeRectLayouts);
    }

    // A held press on the scroll bar's track: one handle length a frame towards the pointer.
    public class ScrollbarClickRepeat : System.Collections.IEnumerator
    {
        public Scrollbar owner;
        public PointerEventInfo eventData;
        public int state;
        public object current;
        public ScrollbarClickRepeat();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }

    public enum SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 }

    [ComponentMenu("UI/Slider", 33)]
    [RequiredComponentsAttribute(typeof(RectTransform))]
    public class Slider : Selectable, IDragReceiver, IInitializePotentialDragReceiver
    {
        [Serializable]
        public class SliderEvent : SerializedEvent<float>
        {
            public SliderEvent();
        }

        [SerializeField] RectTransform m_FillRect;
        [SerializeField] RectTransform m_HandleRect;
        [InspectorSpace] [SerializeField] SliderDirection m_Direction;
        [SerializeField] float m_MinValue;
        [SerializeField] float m_MaxValue;
        [SerializeField] bool m_WholeNumbers;
        [SerializeField] float m_Value;
        [InspectorSpace] [SerializeField] SliderEvent m_OnValueChanged;
        Image m_FillImage;
        Transform m_FillTransform;
        RectTransform m_FillContainerRect;
        Transform m_HandleTransform;
        RectTransform m_HandleContainerRect;
        Vector2 m_Offset;
        protected Slider();
        public RectTransform fillRect { get; set; }
        public RectTransform handleRect { get; set; }
        public SliderDirection direction { get; set; }
        public float minValue { get; set; }
        public float maxValue { get; set; }
        public bool wholeNumbers { get; set; }
        public virtual float value { get; set; }
        public float normalizedValue { get; set; }
        public SliderEvent onValueChanged { get; set; }
        float stepSize { get; }
        protected override void OnEnable();
        protected override void OnDisable();
        protected override void OnDidApplyAnimationProperties();
        void UpdateCachedReferences();
        float ClampValue(float input);
        void Set(float input);
        protected virtual void Set(float input, bool sendCallback);
        protected override void OnRectTransformDimensionsChange();
        int axis { get; }
        bool reverseValue { get; }
        void UpdateVisuals();
        void UpdateDrag(PointerEventInfo eventData, Camera cam);
        bool MayDrag(PointerEventInfo eventData);
        public override void OnPointerDown(PointerEventInfo eventData);
        public virtual void OnDrag(PointerEventInfo eventData);
        public override void OnMove(AxisEventInfo eventData);
        public override Selectable FindSelectableOnLeft();
        public override Selectable FindSelectableOnRight();
        public override Selectable FindSelectableOnUp();
        public override Selectable FindSelectableOnDown();
        public virtual void OnInitializePotentialDrag(PointerEventInfo eventData);
        public void SetDirection(SliderDirection direction, bool includeRectLayouts);
    }
}
