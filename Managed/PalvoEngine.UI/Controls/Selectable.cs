// The interactive controls: the records a control keeps (navigation, state colours, sprites,
// trigger names), the selectable base with its states and neighbour search, and the button.
using System;
using System.Collections;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.Events;
using PalvoEngine.Serialization;

[assembly: GenericInstance(typeof(List<PalvoEngine.UI.Selectable>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.CanvasGroup>))]
[assembly: StringLiteral("UINormalTrigger", "Normal")]
[assembly: StringLiteral("UIHighlightedTrigger", "Highlighted")]
[assembly: StringLiteral("UIPressedTrigger", "Pressed")]
[assembly: StringLiteral("UIDisabledTrigger", "Disabled")]

namespace PalvoEngine.UI
{
    public enum NavigationMode { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 }

    [Serializable]
    public struct Navigation
    {
        [FormerlySerializedAs("mode")] [SerializeField] NavigationMode m_Mode;
        [FormerlySerializedAs("selectOnUp")] [SerializeField] Selectable m_SelectOnUp;
        [FormerlySerializedAs("selectOnDown")] [SerializeField] Selectable m_SelectOnDown;
        [FormerlySerializedAs("selectOnLeft")] [SerializeField] Selectable m_SelectOnLeft;
        [FormerlySerializedAs("selectOnRight")] [SerializeField] Selectable m_SelectOnRight;
        public NavigationMode mode { get; set; }
        public Selectable selectOnUp { get; set; }
        public Selectable selectOnDown { get; set; }
        public Selectable selectOnLeft { get; set; }
        public Selectable selectOnRight { get; set; }
        public static Navigation defaultNavigation { get; }
    }

    [Serializable]
    public struct TransitionColors
    {
        [FormerlySerializedAs("normalColor")] [SerializeField] Color m_NormalColor;
        [FormerlySerializedAs("m_SelectedColor")] [FormerlySerializedAs("highlightedColor")] [SerializeField] Color m_HighlightedColor;
        [FormerlySerializedAs("pressedColor")] [SerializeField] Color m_PressedColor;
        [FormerlySerializedAs("disabledColor")] [SerializeField] Color m_DisabledColor;
        [InspectorRange(1, 5)] [SerializeField] float m_ColorMultiplier;
        [FormerlySerializedAs("fadeDuration")] [SerializeField] float m_FadeDuration;
        public Color normalColor { get; set; }
        public Color highlightedColor { get; set; }
        public Color pressedColor { get; set; }
        public Color disabledColor { get; set; }
        public float colorMultiplier { get; set; }
        public float fadeDuration { get; set; }
        public static TransitionColors defaultColors { get; }
    }

    [Serializable]
    public class AnimationTriggers
    {
        [FormerlySerializedAs("normalTrigger")] [SerializeField] string m_NormalTrigger;
        [FormerlySerializedAs("m_SelectedTrigger")] [FormerlySerializedAs("highlightedTrigger")] [SerializeField] string m_HighlightedTrigger;
        [FormerlySerializedAs("pressedTrigger")] [SerializeField] string m_PressedTrigger;
        [FormerlySerializedAs("disabledTrigger")] [SerializeField] string m_DisabledTrigger;
        public AnimationTriggers();
        public string normalTrigger { get; set; }
        public string highlightedTrigger { get; set; }
        public string pressedTrigger { get; set; }
        public string disabledTrigger { get; set; }
    }

    [Serializable]
    public struct SpriteState
    {
        [FormerlySerializedAs("highlightedSprite")] [FormerlySerializedAs("m_SelectedSprite")] [SerializeField] Sprite m_HighlightedSprite;
        [FormerlySerializedAs("pressedSprite")] [SerializeField] Sprite m_PressedSprite;
        [FormerlySerializedAs("disabledSprite")] [SerializeField] Sprite m_DisabledSprite;
        public Sprite highlightedSprite { get; set; }
        public Sprite pressedSprite { get; set; }
        public Sprite disabledSprite { get; set; }
    }

    public enum SelectionTransition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 }

    public enum SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 }

    [ComponentMenu("UI/Selectable", 70)]
    [DisallowMultipleInclusion]
    public class Selectable : UIComponent, IMoveReceiver, IPointerDownReceiver, IPointerUpReceiver, IPointerEnterReceiver, IPointerExitReceiver, ISelectReceiver, IDeselectReceiver
    {
        static List<Selectable> s_List;
        [FormerlySerializedAs("navigation")] [SerializeField] Navigation m_Navigation;
        [FormerlySerializedAs("transition")] [SerializeField] SelectionTransition m_Transition;
        [FormerlySerializedAs("colors")] [SerializeField] TransitionColors m_Colors;
        [FormerlySerializedAs("spriteState")] [SerializeField] SpriteState m_SpriteState;
        [FormerlySerializedAs("animationTriggers")] [SerializeField] AnimationTriggers m_AnimationTriggers;
        [InspectorTooltip("Can the Selectable be interacted with?")] [SerializeField] bool m_Interactable;
        [FormerlySerializedAs("m_HighlightGraphic")] [FormerlySerializedAs("highlightGraphic")] [SerializeField] Graphic m_TargetGraphic;
        bool m_GroupsAllowInteraction;
        SelectionState m_CurrentSelectionState;
        readonly List<CanvasGroup> m_CanvasGroupCache;
        bool m_IsPointerInside;
        bool m_IsPointerDown;
        bool m_HasSelection;
        // The transform and its rect transform (or none), kept at enabling for the neighbour search.
        Transform m_CachedTransform;
        RectTransform m_CachedRectTransform;
        static Selectable();
        protected Selectable();
        public static List<Selectable> allSelectables { get; }
        public Navigation navigation { get; set; }
        public SelectionTransition transition { get; set; }
        public TransitionColors colors { get; set; }
        public SpriteState spriteState { get; set; }
        public AnimationTriggers animationTriggers { get; set; }
        public Graphic targetGraphic { get; set; }
        public bool interactable { get; set; }
        bool isPointerInside { get; set; }
        bool isPointerDown { get; set; }
        bool hasSelection { get; set; }
        public Image image { get; set; }
        public Animator animator { get; }
        protected SelectionState currentSelectionState { get; }
        protected override void Awake();
        protected override void OnCanvasGroupChanged();
        public virtual bool IsInteractable();
        protected override void OnDidApplyAnimationProperties();
        protected override void OnEnable();
        void OnSetProperty();
        protected override void OnDisable();
        protected virtual void InstantClearState();
        protected virtual void DoStateTransition(SelectionState state, bool instant);
        public virtual Selectable FindSelectableOnLeft();
        public virtual Selectable FindSelectableOnRight();
        public virtual Selectable FindSelectableOnUp();
        public virtual Selectable FindSelectableOnDown();
        public Selectable FindSelectable(Vector3 dir);
        static Vector3 GetPointOnRectEdge(RectTransform rect, Vector2 dir);
        void Navigate(AxisEventInfo eventData, Selectable sel);
        public virtual void OnMove(AxisEventInfo eventData);
        void StartColorTween(Color targetColor, bool instant);
        void DoSpriteSwap(Sprite newSprite);
        void TriggerAnimation(string triggername);
        protected bool IsHighlighted(EventInfo eventData);
        [Obsolete("Is Pressed no longer requires eventData", false)]
        protected bool IsPressed(EventInfo eventData);
        protected bool IsPressed();
        protected void UpdateSelectionState(EventInfo eventData);
        void EvaluateAndTransitionToSelectionState(EventInfo eventData);
        void InternalEvaluateAndTransitionToSelectionState(bool instant);
        public virtual void OnPointerDown(PointerEventInfo eventData);
        public virtual void OnPointerUp(PointerEventInfo eventData);
        public virtual void OnPointerEnter(PointerEventInfo eventData);
        public virtual void OnPointerExit(PointerEventInfo eventData);
        public virtual void OnSelect(EventInfo eventData);
        public virtual void OnDeselect(EventInfo eventData);
        public virtual void Select();
    }

    [ComponentMenu("UI/Button", 30)]
    public class Button : Selectable, IPointerClickReceiver, ISubmitReceiver
    {
        [Serializable]
        public class ButtonClickedEvent : SerializedEvent
        {
            public ButtonClickedEvent();
        }

        [FormerlySerializedAs("onClick")] [SerializeField] ButtonClickedEvent m_OnClick;
        protected Button();
        public ButtonClickedEvent onClick { get; set; }
        void Press();
        public virtual void OnPointerClick(PointerEventInfo eventData);
        public virtual void OnSubmit(EventInfo eventData);
        IEnumerator OnFinishSubmit();
    }

    // The submit feedback: waits the fade time in unscaled frame time, then shows the current state.
    public class ButtonSubmitFeedback : System.Collections.IEnumerator
    {
        public Button owner;
        public int state;
        public float fadeTime;
        public float elapsedTime;
        public object current;
        public ButtonSubmitFeedback();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }
}
