// The text entry field: its settings and content types, the stored text with its two caret ends,
// and the editing operations with character validation.
using System;
using System.Collections;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.Events;
using PalvoEngine.Serialization;

[assembly: StringLiteral("UIFieldDecimalPoint", ".")]
[assembly: StringLiteral("UIFieldApostrophe", "'")]
[assembly: StringLiteral("UIFieldAtSign", "@")]
[assembly: StringLiteral("UIFieldEmailSpecials", "!#$%&'*+-/=?^_{|}~")]
[assembly: StringLiteral("UIFieldMinus", "-")]
[assembly: StringLiteral("UIFieldWordSeparators", " .,")]
[assembly: StringLiteral("UIFieldCaretSuffix", " Caret")]
[assembly: StringLiteral("UIFieldSelectAll", "select-all")]

namespace PalvoEngine.UI
{
    [ComponentMenu("UI/Input Field", 31)]
    public class InputField : Selectable, IPointerClickReceiver, ISubmitReceiver, IUpdateSelectedReceiver, IBeginDragReceiver, IDragReceiver, IEndDragReceiver, IRebuildElement
    {
        public enum ContentType { Standard = 0, Autocorrected = 1, IntegerNumber = 2, DecimalNumber = 3, Alphanumeric = 4, Name = 5, EmailAddress = 6, Password = 7, Pin = 8, Custom = 9 }
        public enum InputType { Standard = 0, AutoCorrect = 1, Password = 2 }
        public enum CharacterValidation { None = 0, Integer = 1, Decimal = 2, Alphanumeric = 3, Name = 4, EmailAddress = 5 }
        public enum LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 }
        protected enum EditResult { Continue = 0, Finish = 1 }
        public delegate char ValidateInputCallback(string text, int charIndex, char addedChar);

        [Serializable]
        public class EndEditEvent : SerializedEvent<string>
        {
            public EndEditEvent();
        }

        [Serializable]
        public class ValueChangedEvent : SerializedEvent<string>
        {
            public ValueChangedEvent();
        }

        [FormerlySerializedAs("text")] [SerializeField] protected Text m_TextComponent;
        [SerializeField] protected Graphic m_Placeholder;
        [SerializeField] ContentType m_ContentType;
        [FormerlySerializedAs("inputType")] [SerializeField] InputType m_InputType;
        [FormerlySerializedAs("asteriskChar")] [SerializeField] char m_AsteriskChar;
        [FormerlySerializedAs("keyboardType")] [SerializeField] TouchScreenKeyboardType m_KeyboardType;
        [SerializeField] LineType m_LineType;
        [FormerlySerializedAs("hideMobileInput")] [SerializeField] bool m_HideMobileInput;
        [FormerlySerializedAs("validation")] [SerializeField] CharacterValidation m_CharacterValidation;
        [FormerlySerializedAs("characterLimit")] [SerializeField] int m_CharacterLimit;
        [FormerlySerializedAs("m_OnSubmit")] [FormerlySerializedAs("m_EndEdit")] [FormerlySerializedAs("onSubmit")] [SerializeField] EndEditEvent m_EndEditEvent;
        [FormerlySerializedAs("onValueChange")] [FormerlySerializedAs("m_OnValueChange")] [SerializeField] ValueChangedEvent m_ValueChangedEvent;
        [FormerlySerializedAs("onValidateInput")] [SerializeField] ValidateInputCallback m_ValidateInput;
        [SerializeField] Color m_CaretColor;
        [SerializeField] bool m_CustomCaretColor;
        [FormerlySerializedAs("selectionColor")] [SerializeField] Color m_SelectionColor;
        [FormerlySerializedAs("mValue")] [SerializeField] protected string m_Text;
        [InspectorRange(0, 4)] [SerializeField] float m_CaretBlinkRate;
        [InspectorRange(1, 5)] [SerializeField] int m_CaretWidth;
        [SerializeField] bool m_ReadOnly;
        protected TouchScreenKeyboard m_TouchKeyboard;
        protected int m_CaretPosition;
        protected int m_CaretSelectPosition;
        RectTransform m_CaretRectTransform;
        TextGenerator m_InputTextGenerator;
        CanvasRenderer m_CaretRenderer;
        bool m_UpdatingLabel;
        Mesh m_CaretMesh;
        bool m_AllowInput;
        bool m_ActivateNextUpdate;
        bool m_CaretVisible;
        float m_BlinkStartTime;
        protected int m_DrawStart;
        protected int m_DrawEnd;
        string m_OriginalText;
        bool m_WasCanceled;
        bool m_FocusTransitionDone;
        Event m_ProcessingEvent;
        Coroutine m_BlinkCoroutine;
        bool m_Dragging;
        bool m_DragOutsideRect;
        Coroutine m_DragCoroutine;

        protected InputField();
        public bool shouldHideMobileInput { get; set; }
        public string text { get; set; }
        public bool isFocused { get; }
        public float caretBlinkRate { get; set; }
        public int caretWidth { get; set; }
        public Text textComponent { get; set; }
        public Graphic placeholder { get; set; }
        public Color caretColor { get; set; }
        public bool customCaretColor { get; set; }
        public Color selectionColor { get; set; }
        public EndEditEvent onEndEdit { get; set; }
        [Obsolete("onValueChange has been renamed to onValueChanged")]
        public ValueChangedEvent onValueChange { get; set; }
        public ValueChangedEvent onValueChanged { get; set; }
        public ValidateInputCallback onValidateInput { get; set; }
        public int characterLimit { get; set; }
        public ContentType contentType { get; set; }
        public LineType lineType { get; set; }
        public InputType inputType { get; set; }
        public TouchScreenKeyboardType keyboardType { get; set; }
        public CharacterValidation characterValidation { get; set; }
        public bool readOnly { get; set; }
        public bool multiLine { get; }
        public char asteriskChar { get; set; }
        public bool wasCanceled { get; }
        protected void ClampPos(ref int pos);
        protected int caretPositionInternal { get; set; }
        protected int caretSelectPositionInternal { get; set; }
        protected bool hasTextSelection { get; }
        protected override void OnEnable();
        protected override void OnDisable();
        string GetSelectedString();
        void Delete();
        void ForwardSpace();
        void Backspace();
        void Insert(char c);
        void SendOnValueChangedAndUpdateLabel();
        void SendOnValueChanged();
        protected void SendOnSubmit();
        protected virtual void Append(string input);
        protected virtual void Append(char input);
        protected void UpdateLabel();
        protected char Validate(string text, int pos, char ch);
        protected bool IsValidChar(char c);
        void EnforceContentType();
        void SetToCustom();
        void MarkGeometryAsDirty();
        protected TextGenerator cachedInputTextGenerator { get; }
        public void ForceLabelUpdate();
        void SetDrawRangeToContainCaretPosition(int caretPos);
        void SetCaretVisible();
        void SetCaretActive();
        IEnumerator CaretBlink();
        public int caretPosition { get; set; }
        public int selectionAnchorPosition { get; set; }
        public int selectionFocusPosition { get; set; }
        protected void SelectAll();
        public void MoveTextEnd(bool shift);
        public void MoveTextStart(bool shift);
        int FindNextWordBegin();
        int FindPrevWordBegin();
        void MoveRight(bool shift, bool ctrl);
        void MoveLeft(bool shift, bool ctrl);
        static int DetermineCharacterLine(int charPos, TextGenerator generator);
        int LineUpCharacterPosition(int originalPos, bool goToFirstChar);
        int LineDownCharacterPosition(int originalPos, bool goToLastChar);
        void MoveDown(bool shift);
        void MoveDown(bool shift, bool goToLastChar);
        void MoveUp(bool shift);
        void MoveUp(bool shift, bool goToFirstChar);
        static int GetLineStartPosition(TextGenerator gen, int line);
        static int GetLineEndPosition(TextGenerator gen, int line);
        bool InPlaceEditing();
        protected virtual void LateUpdate();
        public void ActivateInputField();
        void ActivateInputFieldInternal();
        public override void OnSelect(EventInfo eventData);
        public virtual void OnPointerClick(PointerEventInfo eventData);
        public void DeactivateInputField();
        public override void OnDeselect(EventInfo eventData);
        public virtual void OnSubmit(EventInfo eventData);
        static string clipboard { get; set; }
        public virtual void OnUpdateSelected(EventInfo eventData);
        public void ProcessEvent(Event e);
        protected virtual EditResult KeyPressed(Event evt);
        bool MayDrag(PointerEventInfo eventData);
        public override void OnPointerDown(PointerEventInfo eventData);
        protected override void DoStateTransition(SelectionState state, bool instant);
        public virtual void OnBeginDrag(PointerEventInfo eventData);
        public virtual void OnDrag(PointerEventInfo eventData);
        public virtual void OnEndDrag(PointerEventInfo eventData);
        IEnumerator DragOutsideRect(PointerEventInfo eventData);
        protected Vector2 ScreenToLocal(Vector2 screen);
        protected int GetCharacterIndexFromPosition(Vector2 pos);
        int GetUnclampedCharacterLineFromPosition(Vector2 pos, TextGenerator generator);
        public virtual void Rebuild(RebuildPhase update);
        public virtual void LayoutComplete();
        public virtual void GraphicUpdateComplete();
        void UpdateGeometry();
        void AssignPositioningIfNeeded();
        void FillCaretMesh(Mesh vbo);
        void GenerateCaret(VertexHelper vbo, Vector2 roundingOffset);
        void GenerateHighlight(VertexHelper vbo, Vector2 roundingOffset);
    }

    // The caret blink: visible for the first half of each period since the last restart.
    public class InputFieldCaretBlink : System.Collections.IEnumerator
    {
        public InputField owner;
        public int state;
        public object current;
        public InputFieldCaretBlink();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }

    // While a drag stays outside the text: one character (single line) or line per step.
    public class InputFieldDragOutside : System.Collections.IEnumerator
    {
        public InputField owner;
        public PointerEventInfo eventData;
        public int state;
        public object current;
        public InputFieldDragOutside();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }
}
