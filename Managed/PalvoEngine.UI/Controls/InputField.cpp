// Hand-written translated code of the input field: settings, the content types that fix them, the
// stored text with its caret ends, editing and character validation.
#include "Managed/PalvoEngine.UI/Controls/ControlsCode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;
using namespace palvo_controls;
namespace ids = kovra::ids;

namespace
{
using Field = PalvoEngine_UI_InputField;

// A null string counts as length 0, so the callers below can measure a text without testing it
// first. The functions that then read units still need a real string whenever the length is above
// 0.
int32_t Length(System_String* s)
{
    return s ? s->length : 0;
}

// Neither null nor the index is checked here. Callers keep i within 0 to Length - 1, as the loops
// bounded by Length do.
char16_t At(System_String* s, int32_t i)
{
    return (&s->start_char)[i];
}

bool Equal(System_String* a, System_String* b)
{
    return System_String_op_Equality(a, b, MethodOf(ids::kMethod_System_String_op_Equality));
}

// Linear search for one UTF-16 unit. A null or empty string gives false because the loop does not
// run.
bool HasUnit(System_String* s, char16_t c)
{
    const int32_t n = Length(s);
    for (int32_t i = 0; i < n; ++i)
        if (At(s, i) == c) return true;
    return false;
}

// text[0, a) + text[b, end).
System_String* Cut(System_String* s, int32_t a, int32_t b)
{
    // Remove takes a start and a count, hence b - a. Cut("abcdef", 2, 4) removes two units and
    // gives "abef"; with a == b nothing is removed. The ends must be ordered and lie inside the
    // text, which the callers see to by sorting and clamping first.
    return System_String_Remove(NullCheck(s), a, b - a, MethodOf(ids::kMethod_System_String_Remove));
}

System_String* InsertUnit(System_String* s, int32_t at, char16_t c)
{
    // A fresh copy one unit longer (the source's closing zero unit included), shifted in place.
    const int32_t n = Length(s);
    // The copy takes n + 1 units, so the result already has the right length and its last unit is
    // a spare place. The caller must pass 0 <= at <= n.
    System_String* out = As<System_String>(NewStringUtf16(&NullCheck(s)->start_char, n + 1));
    char16_t* d = &out->start_char;
    // Runs from the end so that no unit is overwritten before it has moved. For "abd" with at = 2,
    // the copy holds a, b, d and a zero; d[3] takes the 'd', then 'c' goes to d[2], giving "abcd".
    // With at == n the loop does nothing and the new unit replaces the copied zero.
    for (int32_t i = n; i > at; --i) d[i] = d[i - 1];
    d[at] = c;
    return out;
}

// The range is half open: a is included and b is not, so Between(s, 2, 5) returns three units. It
// needs a <= b with both inside the string, so callers order the ends before the call.
System_String* Between(System_String* s, int32_t a, int32_t b)
{
    return System_String_Substring_Int32_Int32(NullCheck(s), a, b - a, MethodOf(ids::kMethod_System_String_Substring_Int32_Int32));
}

System_String* Concat(System_String* a, System_String* b)
{
    return System_String_Concat_String_String(a, b, MethodOf(ids::kMethod_System_String_Concat_String_String));
}

bool IsSeparator(char16_t c)
{
    return HasUnit(Text(ids::kLiteral_UIFieldWordSeparators), c);
}

int32_t LineCount(PalvoEngine_TextGenerator* gen)
{
    return PalvoEngine_TextGenerator_get_lineCount(NullCheck(gen), MethodOf(ids::kMethod_PalvoEngine_TextGenerator_get_lineCount));
}

// Counts the characters the generator reports as visible. The layout code uses it as the end
// position of the last line, so it serves as an exclusive bound and as the caret place after the
// last character.
int32_t VisibleCount(PalvoEngine_TextGenerator* gen)
{
    return PalvoEngine_TextGenerator_get_characterCountVisible(NullCheck(gen), nullptr);
}

// Returns a copy of the entry for line k. The index goes straight to the managed list, so callers
// first make sure that there are lines and that k is between 0 and LineCount - 1.
PalvoEngine_UILineInfo Line(PalvoEngine_TextGenerator* gen, int32_t k)
{
    return System_Collections_Generic_List_1_PalvoEngine_UILineInfo_get_Item(PalvoEngine_TextGenerator_get_lines(gen, nullptr), k,
                                                                             MethodOf(ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UILineInfo_get_Item));
}

int32_t CharCount(PalvoEngine_TextGenerator* gen)
{
    return System_Collections_Generic_List_1_PalvoEngine_UICharInfo_get_Count(PalvoEngine_TextGenerator_get_characters(gen, nullptr),
                                                                              MethodOf(ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UICharInfo_get_Count));
}

// Returns a copy of the layout entry for character i, with its cursor position and width in the
// generator's own scale. Drawing and hit testing divide these by the label's pixels per unit.
// Callers test i against CharCount first, because the character list and the visible count are
// separate numbers.
PalvoEngine_UICharInfo Char(PalvoEngine_TextGenerator* gen, int32_t i)
{
    return System_Collections_Generic_List_1_PalvoEngine_UICharInfo_get_Item(PalvoEngine_TextGenerator_get_characters(gen, nullptr), i,
                                                                             MethodOf(ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UICharInfo_get_Item));
}

// The engine's default UI vertex with its first texture coordinate at (0, 0).
PalvoEngine_UIVertex SimpleVertex()
{
    // The struct is copied out of the static field, so changing uv0 affects this local vertex and
    // leaves the shared default as it was.
    PalvoEngine_UIVertex v = static_cast<PalvoEngine_UIVertex_StaticFields*>(StaticFieldData(ClassOf(ids::kType_PalvoEngine_UIVertex)))->simpleVert;
    v.uv0 = V2(0.0f, 0.0f);
    return v;
}

// ASCII ranges alone, so an accented letter such as 'é' fails. Validation modes 3 and 5 rely on
// this, while mode 4 uses the Char functions, which know other alphabets.
bool AsciiLetterOrDigit(char16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Length of the text being composed in the input method, which is not yet part of m_Text. The
// position getters add it to the stored ends, and a value other than 0 makes the public anchor and
// focus setters ignore their call.
int32_t Composing()
{
    return Length(PalvoEngine_Input_get_compositionString(MethodOf(ids::kMethod_PalvoEngine_Input_get_compositionString)));
}

// Chooses between the two ways of editing. When true, LateUpdate reads the text back from the
// touch keyboard and both Append methods refuse input; when false, key events edit the text in
// place.
bool KeyboardSupported()
{
    return PalvoEngine_TouchScreenKeyboard_get_isSupported(MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_get_isSupported));
}

// Goes through the text getter, so the result can be the open keyboard's text and not m_Text. Code
// that has to cut or compare the stored text reads m_Text directly.
System_String* Current(Field* f)
{
    return PalvoEngine_UI_InputField_get_text(f, nullptr);
}

// The value includes the composition length, so with 2 units being composed and a stored caret of
// 5 it reads 7. While a composition is open it is therefore not the same number as
// m_CaretPosition, and it may be greater than the length of the stored text.
int32_t Pos(Field* f)
{
    return PalvoEngine_UI_InputField_get_caretPositionInternal(f, nullptr);
}

int32_t SelectPos(Field* f)
{
    return PalvoEngine_UI_InputField_get_caretSelectPositionInternal(f, nullptr);
}

// The value is clamped to the current text when it is stored. An edit that lengthens the text must
// therefore store the new text before it moves the caret.
void SetPos(Field* f, int32_t v)
{
    PalvoEngine_UI_InputField_set_caretPositionInternal(f, v, nullptr);
}

void SetSelectPos(Field* f, int32_t v)
{
    PalvoEngine_UI_InputField_set_caretSelectPositionInternal(f, v, nullptr);
}

void InvokeText(KovraObject* e, System_String* text)
{
    // An event that was set to null through its property is skipped, so a field without listeners
    // or without an event object still edits normally. The text travels as a System_Object because
    // the call uses the event's object instantiation.
    if (!e) return;
    PalvoEngine_Events_SerializedEvent_1_System_Object_Invoke(reinterpret_cast<PalvoEngine_Events_SerializedEvent_1_System_Object*>(e), As<System_Object>(text),
                                                              MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Object_Invoke));
}

bool SameColor(const PalvoEngine_Color& a, const PalvoEngine_Color& b)
{
    // Exact comparison of the four channels. The colour setters use it to avoid queueing a redraw
    // when the same value is assigned again.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

PalvoEngine_Color Rgba(float r, float g, float b, float a)
{
    // Takes channels from 0 to 255 and scales them to 0 to 1, so 50 becomes about 0.196 and an
    // alpha of 192 becomes about 0.753.
    PalvoEngine_Color c;
    c.r = r / 255.0f;
    c.g = g / 255.0f;
    c.b = b / 255.0f;
    c.a = a / 255.0f;
    return c;
}

// Any dependent setting changed through its property makes a fixed content type Custom.
void ToCustomUnlessCustom(Field* f)
{
    // Moving to type 9 calls EnforceContentType, which leaves the settings alone for that number.
    // The value the caller has just stored therefore survives, where a fixed type would overwrite
    // it.
    if (f->m_ContentType != 9) PalvoEngine_UI_InputField_set_contentType(f, 9, nullptr);
}
}

void PalvoEngine_UI_InputField_EndEditEvent__ctor(PalvoEngine_UI_InputField_EndEditEvent* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_SerializedEvent_1_System_Object__ctor(reinterpret_cast<PalvoEngine_Events_SerializedEvent_1_System_Object*>(__this),
                                                             MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Object__ctor));
}

void PalvoEngine_UI_InputField_ValueChangedEvent__ctor(PalvoEngine_UI_InputField_ValueChangedEvent* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_SerializedEvent_1_System_Object__ctor(reinterpret_cast<PalvoEngine_Events_SerializedEvent_1_System_Object*>(__this),
                                                             MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Object__ctor));
}

void PalvoEngine_UI_InputField__ctor(Field* __this, const KovraMethodInfo*)
{
    // The fields get their defaults before the base constructor at the end, which is the order of
    // C# field initialisers. Code run by the base constructor thus already finds the events, texts
    // and colours in place.
    __this->m_AsteriskChar = u'*';
    auto* end = As<PalvoEngine_UI_InputField_EndEditEvent>(NewObject(ids::kType_PalvoEngine_UI_InputField_EndEditEvent));
    PalvoEngine_UI_InputField_EndEditEvent__ctor(end, nullptr);
    __this->m_EndEditEvent = end;
    auto* changed = As<PalvoEngine_UI_InputField_ValueChangedEvent>(NewObject(ids::kType_PalvoEngine_UI_InputField_ValueChangedEvent));
    PalvoEngine_UI_InputField_ValueChangedEvent__ctor(changed, nullptr);
    __this->m_ValueChangedEvent = changed;
    __this->m_CaretColor = Rgba(50, 50, 50, 255);
    __this->m_SelectionColor = Rgba(168, 206, 255, 192);
    __this->m_Text = Text(ids::kLiteral_UIEmpty);
    // Blinks per second. At 0.85 the period in the blink coroutine is 1 / 0.85, about 1.18
    // seconds, and the caret shows during the first half of it.
    __this->m_CaretBlinkRate = 0.85f;
    __this->m_CaretWidth = 1;
    __this->m_OriginalText = Text(ids::kLiteral_UIEmpty);
    // One event object is kept for the life of the field. OnUpdateSelected pops each queued event
    // into it, so handling keys needs no new event object per event.
    auto* processing = As<PalvoEngine_Event>(NewObject(ids::kType_PalvoEngine_Event));
    PalvoEngine_Event__ctor_0(processing, MethodOf(ids::kMethod_PalvoEngine_Event__ctor_0));
    __this->m_ProcessingEvent = processing;
    PalvoEngine_UI_Selectable__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_UI_Selectable__ctor));
}

bool PalvoEngine_UI_InputField_get_shouldHideMobileInput(Field* __this, const KovraMethodInfo*)
{
    // The stored flag counts on the five listed platforms; elsewhere the answer is true whatever
    // was stored. UpdateGeometry depends on this, because it draws no caret or highlight when the
    // result is false.
    switch (PalvoEngine_Application_get_platform(MethodOf(ids::kMethod_PalvoEngine_Application_get_platform)))
    {
        case 8:
        case 11:
        case 22:
        case 23:
        case 31: return NullCheck(__this)->m_HideMobileInput;
        default: return true;
    }
}
void PalvoEngine_UI_InputField_set_shouldHideMobileInput(Field* __this, bool value, const KovraMethodInfo*)
{
    PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean(&NullCheck(__this)->m_HideMobileInput, value, nullptr);
}

System_String* PalvoEngine_UI_InputField_get_text(Field* __this, const KovraMethodInfo*)
{
    NullCheck(__this);
    // The keyboard's text is returned while a keyboard is held, is active and is supported, and
    // this object is the selected one. If one of these fails, the stored text is the answer.
    // During keyboard editing the two can differ until LateUpdate has filtered the typed text into
    // m_Text.
    if (__this->m_TouchKeyboard && PalvoEngine_TouchScreenKeyboard_get_active(__this->m_TouchKeyboard, nullptr) && KeyboardSupported())
    {
        PalvoEngine_UI_EventSystem* system = PalvoEngine_UI_EventSystem_get_current(MethodOf(ids::kMethod_PalvoEngine_UI_EventSystem_get_current));
        if (IsLive(system))
        {
            PalvoEngine_GameObject* selected = PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(system, nullptr);
            // The selection test ties the keyboard's text to the field being edited. Without it, a
            // field that still holds an active keyboard would report that text after the selection
            // had moved elsewhere.
            if (PalvoEngine_Object_op_Equality(reinterpret_cast<PalvoEngine_Object*>(selected), reinterpret_cast<PalvoEngine_Object*>(GameObjectOf(__this)), nullptr))
                return PalvoEngine_TouchScreenKeyboard_get_text(__this->m_TouchKeyboard, nullptr);
        }
    }
    return __this->m_Text;
}

void PalvoEngine_UI_InputField_set_text(Field* __this, System_String* value, const KovraMethodInfo*)
{
    // Compares with the visible text, which may be the keyboard's. An equal value returns early,
    // so no event is sent, and a listener that writes the same text back does not start an endless
    // chain of change events.
    if (Equal(Current(NullCheck(__this)), value)) return;
    // Null is stored as the UIEmpty text, so m_Text stays a real string for the cutting and
    // inserting code. The value is taken as given: neither the validation nor the character limit
    // is applied on this path.
    __this->m_Text = value ? value : Text(ids::kLiteral_UIEmpty);
    if (__this->m_TouchKeyboard) PalvoEngine_TouchScreenKeyboard_set_text(__this->m_TouchKeyboard, __this->m_Text, nullptr);
    // Both ends: a moving end left past the new length would make the next Delete cut outside it.
    const int32_t n = Length(__this->m_Text);
    // A caret past the new end takes the moving end with it, so the selection collapses. If the
    // text shrinks to 4 units with the caret at 7 and the moving end at 2, both become 4. If only
    // the moving end is too far, as with 2 and 9, the selection shrinks to 2 to 4.
    if (__this->m_CaretPosition > n) __this->m_CaretPosition = __this->m_CaretSelectPosition = n;
    if (__this->m_CaretSelectPosition > n) __this->m_CaretSelectPosition = n;
    PalvoEngine_UI_InputField_SendOnValueChangedAndUpdateLabel(__this, nullptr);
}

bool PalvoEngine_UI_InputField_get_isFocused(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_AllowInput; }

float PalvoEngine_UI_InputField_get_caretBlinkRate(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_CaretBlinkRate; }
void PalvoEngine_UI_InputField_set_caretBlinkRate(Field* __this, float value, const KovraMethodInfo*)
{
    // The setter helper reports whether the value changed. A running blink coroutine reads the
    // rate at each step and picks up the new one by itself; the call matters when a blink has to
    // be started or when a rate of 0 asks for a steady caret.
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Single(&NullCheck(__this)->m_CaretBlinkRate, value, nullptr) && __this->m_AllowInput)
        PalvoEngine_UI_InputField_SetCaretActive(__this, nullptr);
}

int32_t PalvoEngine_UI_InputField_get_caretWidth(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_CaretWidth; }
void PalvoEngine_UI_InputField_set_caretWidth(Field* __this, int32_t value, const KovraMethodInfo*)
{
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_CaretWidth, value, nullptr)) PalvoEngine_UI_InputField_MarkGeometryAsDirty(__this, nullptr);
}

PalvoEngine_UI_Text* PalvoEngine_UI_InputField_get_textComponent(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_TextComponent; }
// Stores the reference and nothing more. The new label gets the text at the next UpdateLabel,
// which ForceLabelUpdate can trigger.
void PalvoEngine_UI_InputField_set_textComponent(Field* __this, PalvoEngine_UI_Text* value, const KovraMethodInfo*) { NullCheck(__this)->m_TextComponent = value; }

PalvoEngine_UI_Graphic* PalvoEngine_UI_InputField_get_placeholder(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Placeholder; }
void PalvoEngine_UI_InputField_set_placeholder(Field* __this, PalvoEngine_UI_Graphic* value, const KovraMethodInfo*) { NullCheck(__this)->m_Placeholder = value; }

PalvoEngine_Color PalvoEngine_UI_InputField_get_caretColor(Field* __this, const KovraMethodInfo*)
{
    // The stored colour applies if a custom colour is switched on or there is no live label to
    // ask. Otherwise the caret follows the label's colour, read through the virtual getter so that
    // an overriding label is respected.
    if (NullCheck(__this)->m_CustomCaretColor || !IsLive(__this->m_TextComponent)) return __this->m_CaretColor;
    return Virtual<PalvoEngine_Color>(__this->m_TextComponent, ids::kSlot_PalvoEngine_UI_Graphic_get_color);
}
void PalvoEngine_UI_InputField_set_caretColor(Field* __this, PalvoEngine_Color value, const KovraMethodInfo*)
{
    // The colour is stored even while customCaretColor is off. With a live label it then becomes
    // visible once that flag is turned on.
    if (SameColor(NullCheck(__this)->m_CaretColor, value)) return;
    __this->m_CaretColor = value;
    PalvoEngine_UI_InputField_MarkGeometryAsDirty(__this, nullptr);
}

bool PalvoEngine_UI_InputField_get_customCaretColor(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_CustomCaretColor; }
void PalvoEngine_UI_InputField_set_customCaretColor(Field* __this, bool value, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_CustomCaretColor == value) return;
    __this->m_CustomCaretColor = value;
    PalvoEngine_UI_InputField_MarkGeometryAsDirty(__this, nullptr);
}

PalvoEngine_Color PalvoEngine_UI_InputField_get_selectionColor(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_SelectionColor; }
void PalvoEngine_UI_InputField_set_selectionColor(Field* __this, PalvoEngine_Color value, const KovraMethodInfo*)
{
    if (SameColor(NullCheck(__this)->m_SelectionColor, value)) return;
    __this->m_SelectionColor = value;
    PalvoEngine_UI_InputField_MarkGeometryAsDirty(__this, nullptr);
}

PalvoEngine_UI_InputField_EndEditEvent* PalvoEngine_UI_InputField_get_onEndEdit(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_EndEditEvent; }
void PalvoEngine_UI_InputField_set_onEndEdit(Field* __this, PalvoEngine_UI_InputField_EndEditEvent* value, const KovraMethodInfo*) { NullCheck(__this)->m_EndEditEvent = value; }
// This property and onValueChanged below share the field m_ValueChangedEvent. Setting either one
// replaces the event, with its listeners, for both.
PalvoEngine_UI_InputField_ValueChangedEvent* PalvoEngine_UI_InputField_get_onValueChange(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_ValueChangedEvent; }
void PalvoEngine_UI_InputField_set_onValueChange(Field* __this, PalvoEngine_UI_InputField_ValueChangedEvent* value, const KovraMethodInfo*) { NullCheck(__this)->m_ValueChangedEvent = value; }
PalvoEngine_UI_InputField_ValueChangedEvent* PalvoEngine_UI_InputField_get_onValueChanged(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_ValueChangedEvent; }
void PalvoEngine_UI_InputField_set_onValueChanged(Field* __this, PalvoEngine_UI_InputField_ValueChangedEvent* value, const KovraMethodInfo*) { NullCheck(__this)->m_ValueChangedEvent = value; }
PalvoEngine_UI_InputField_ValidateInputCallback* PalvoEngine_UI_InputField_get_onValidateInput(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_ValidateInput; }
// A callback set here takes the place of the built-in character validation; the two are not
// combined. It is asked once per character, both for keys and for text read back from the
// keyboard.
void PalvoEngine_UI_InputField_set_onValidateInput(Field* __this, PalvoEngine_UI_InputField_ValidateInputCallback* value, const KovraMethodInfo*) { NullCheck(__this)->m_ValidateInput = value; }

int32_t PalvoEngine_UI_InputField_get_characterLimit(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_CharacterLimit; }
void PalvoEngine_UI_InputField_set_characterLimit(Field* __this, int32_t value, const KovraMethodInfo*)
{
    // Negative limits are stored as 0, and 0 means no limit. Lowering the limit refreshes the
    // label but does not shorten text that is already there; the limit acts when characters are
    // inserted or read from the keyboard.
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_CharacterLimit, value < 0 ? 0 : value, nullptr)) PalvoEngine_UI_InputField_UpdateLabel(__this, nullptr);
}

int32_t PalvoEngine_UI_InputField_get_contentType(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_ContentType; }
void PalvoEngine_UI_InputField_set_contentType(Field* __this, int32_t value, const KovraMethodInfo*)
{
    // The settings tied to a type are applied when the type changes. Assigning the type that is
    // already set does nothing.
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_ContentType, value, nullptr)) PalvoEngine_UI_InputField_EnforceContentType(__this, nullptr);
}

int32_t PalvoEngine_UI_InputField_get_lineType(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_LineType; }
void PalvoEngine_UI_InputField_set_lineType(Field* __this, int32_t value, const KovraMethodInfo*)
{
    if (!PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_LineType, value, nullptr)) return;
    // Content types 0 and 1 leave the line type free, as the -1 entries of the table in
    // EnforceContentType show, so they stay in force here. The other fixed types prescribe a line
    // type, and changing it makes the field Custom.
    if (__this->m_ContentType != 0 && __this->m_ContentType != 1) ToCustomUnlessCustom(__this);
}

int32_t PalvoEngine_UI_InputField_get_inputType(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_InputType; }
void PalvoEngine_UI_InputField_set_inputType(Field* __this, int32_t value, const KovraMethodInfo*)
{
    // The input type is prescribed by every fixed content type, so a change turns any of them, 0
    // and 1 included, into Custom. The keyboard type and the character validation below follow the
    // same rule.
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_InputType, value, nullptr)) ToCustomUnlessCustom(__this);
}

int32_t PalvoEngine_UI_InputField_get_keyboardType(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_KeyboardType; }
void PalvoEngine_UI_InputField_set_keyboardType(Field* __this, int32_t value, const KovraMethodInfo*)
{
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_KeyboardType, value, nullptr)) ToCustomUnlessCustom(__this);
}

int32_t PalvoEngine_UI_InputField_get_characterValidation(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_CharacterValidation; }
void PalvoEngine_UI_InputField_set_characterValidation(Field* __this, int32_t value, const KovraMethodInfo*)
{
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_CharacterValidation, value, nullptr)) ToCustomUnlessCustom(__this);
}

bool PalvoEngine_UI_InputField_get_readOnly(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_ReadOnly; }
void PalvoEngine_UI_InputField_set_readOnly(Field* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_ReadOnly = value; }

// Line types 1 and 2 both lay out and navigate as several lines. They differ at the Enter key:
// type 1 ends the editing, while type 2 inserts a line feed.
bool PalvoEngine_UI_InputField_get_multiLine(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_LineType == 1 || __this->m_LineType == 2; }

char16_t PalvoEngine_UI_InputField_get_asteriskChar(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_AsteriskChar; }
void PalvoEngine_UI_InputField_set_asteriskChar(Field* __this, char16_t value, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_AsteriskChar == value) return;
    __this->m_AsteriskChar = value;
    PalvoEngine_UI_InputField_UpdateLabel(__this, nullptr);
}

bool PalvoEngine_UI_InputField_get_wasCanceled(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_WasCanceled; }

void PalvoEngine_UI_InputField_ClampPos(Field* __this, int32_t* pos, const KovraMethodInfo*)
{
    // Valid positions run from 0 to n inclusive, where n is the place after the last unit. The
    // length is that of the visible text, so with an open keyboard the position is held to the
    // keyboard's text.
    const int32_t n = Length(Current(__this));
    if (*pos < 0) *pos = 0;
    else if (*pos > n) *pos = n;
}

int32_t PalvoEngine_UI_InputField_get_caretPositionInternal(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_CaretPosition + Composing(); }
void PalvoEngine_UI_InputField_set_caretPositionInternal(Field* __this, int32_t value, const KovraMethodInfo*)
{
    // Stored first and then corrected in place through a pointer to the same field. Callers may
    // pass -1 or one past the end, as MoveLeft and MoveRight do, and get 0 or the text length.
    NullCheck(__this)->m_CaretPosition = value;
    PalvoEngine_UI_InputField_ClampPos(__this, &__this->m_CaretPosition, nullptr);
}

int32_t PalvoEngine_UI_InputField_get_caretSelectPositionInternal(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_CaretSelectPosition + Composing(); }
void PalvoEngine_UI_InputField_set_caretSelectPositionInternal(Field* __this, int32_t value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_CaretSelectPosition = value;
    PalvoEngine_UI_InputField_ClampPos(__this, &__this->m_CaretSelectPosition, nullptr);
}

// Both getters add the same composition length, so it cancels out and the result depends on the
// two stored ends alone.
bool PalvoEngine_UI_InputField_get_hasTextSelection(Field* __this, const KovraMethodInfo*) { return Pos(__this) != SelectPos(__this); }

void PalvoEngine_UI_InputField_OnEnable(Field* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Selectable_OnEnable(__this, nullptr);
    // The text can still be null when the component is enabled, for example after other code has
    // filled its fields. It is replaced before its length is taken and before editing starts to
    // cut it.
    if (!__this->m_Text) __this->m_Text = Text(ids::kLiteral_UIEmpty);
    __this->m_DrawStart = 0;
    __this->m_DrawEnd = Length(__this->m_Text);
    // A caret renderer left from an earlier enabling was cleared in OnDisable and needs its
    // material and white texture again. On the first enabling there is none yet, and
    // UpdateGeometry sets up the new one itself.
    if (IsLive(__this->m_CaretRenderer))
        PalvoEngine_CanvasRenderer_SetMaterial_Material_Texture(__this->m_CaretRenderer, PalvoEngine_UI_Graphic_get_defaultGraphicMaterial(nullptr),
                                                                reinterpret_cast<PalvoEngine_Texture*>(PalvoEngine_Texture2D_get_whiteTexture(nullptr)), nullptr);
    PalvoEngine_UI_InputField_UpdateLabel(__this, nullptr);
}

void PalvoEngine_UI_InputField_OnDisable(Field* __this, const KovraMethodInfo*)
{
    // Must come before the unregistering below: for a focused field it ends the editing and queues
    // a geometry rebuild. In the other order the disabled field would stay in the rebuild queue.
    PalvoEngine_UI_InputField_DeactivateInputField(NullCheck(__this), nullptr);
    PalvoEngine_UI_CanvasRebuildQueue_UnregisterForRebuild(__this, nullptr);
    if (IsLive(__this->m_CaretRenderer)) PalvoEngine_CanvasRenderer_Clear(__this->m_CaretRenderer, nullptr);
    // The mesh was created by this field, so it is destroyed here too. Setting the pointer to null
    // makes UpdateGeometry build a new one after the next enabling.
    if (__this->m_CaretMesh) PalvoEngine_Object_DestroyImmediate_Object(reinterpret_cast<PalvoEngine_Object*>(__this->m_CaretMesh), nullptr);
    __this->m_CaretMesh = nullptr;
    // Disabling stops the behaviour's coroutines: the next activation starts a fresh blink.
    __this->m_BlinkCoroutine = nullptr;
    __this->m_DragCoroutine = nullptr;
    PalvoEngine_UI_Selectable_OnDisable(__this, nullptr);
}

System_String* PalvoEngine_UI_InputField_GetSelectedString(Field* __this, const KovraMethodInfo*)
{
    if (!PalvoEngine_UI_InputField_get_hasTextSelection(__this, nullptr)) return Text(ids::kLiteral_UIEmpty);
    int32_t a = Pos(__this), b = SelectPos(__this);
    // The moving end may lie before the caret, for example after a selection made leftwards, so
    // the ends are put in order for Between.
    if (a > b) { const int32_t t = a; a = b; b = t; }
    return Between(Current(__this), a, b);
}

void PalvoEngine_UI_InputField_Delete(Field* __this, const KovraMethodInfo*)
{
    // Sends no change event and does not touch the label. Each caller does that after its own
    // edit, so replacing a selection with a typed character raises one event and not two.
    if (NullCheck(__this)->m_ReadOnly || Pos(__this) == SelectPos(__this)) return;
    const int32_t p = Pos(__this), s = SelectPos(__this);
    // Positions count composition and may lie past the stored text: cut only inside it.
    const int32_t n = Length(__this->m_Text);
    const int32_t lo = (p < s ? p : s) > n ? n : (p < s ? p : s);
    const int32_t hi = (p < s ? s : p) > n ? n : (p < s ? s : p);
    // With "hello world" and ends 0 and 6, units 0 to 5 are removed and "world" is left.
    __this->m_Text = Cut(__this->m_Text, lo, hi);
    // The lower end is already at the place of the cut, so only the higher one has to move onto
    // it. For a caret at 8 and a moving end at 3 the caret goes to 3, and the selection is gone.
    if (p < s) SetSelectPos(__this, p);
    else SetPos(__this, s);
}

void PalvoEngine_UI_InputField_ForwardSpace(Field* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_ReadOnly) return;
    if (PalvoEngine_UI_InputField_get_hasTextSelection(__this, nullptr))
        PalvoEngine_UI_InputField_Delete(__this, nullptr);
    else
    {
        const int32_t p = Pos(__this);
        // At the end of the text there is nothing to remove, so the method leaves before the event
        // and the label update. In the other cases the caret stays where it is, since the removed
        // unit lies behind it.
        if (p >= Length(__this->m_Text)) return;
        __this->m_Text = Cut(__this->m_Text, p, p + 1);
    }
    PalvoEngine_UI_InputField_SendOnValueChangedAndUpdateLabel(__this, nullptr);
}

void PalvoEngine_UI_InputField_Backspace(Field* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_ReadOnly) return;
    if (PalvoEngine_UI_InputField_get_hasTextSelection(__this, nullptr))
        PalvoEngine_UI_InputField_Delete(__this, nullptr);
    else
    {
        const int32_t p = Pos(__this);
        // Nothing stands before position 0, and with an open composition the position can lie
        // beyond the stored text. In both cases the text is left alone and no event is sent.
        if (p <= 0 || p > Length(__this->m_Text)) return;
        // Removes the unit before the caret and then moves both ends back by one. For "abcd" with
        // the caret at 2 the result is "acd" with the caret at 1.
        __this->m_Text = Cut(__this->m_Text, p - 1, p);
        SetSelectPos(__this, p - 1);
        SetPos(__this, p - 1);
    }
    PalvoEngine_UI_InputField_SendOnValueChangedAndUpdateLabel(__this, nullptr);
}

void PalvoEngine_UI_InputField_Insert(Field* __this, char16_t c, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_ReadOnly) return;
    // The selection goes first so that the limit is tested against what remains. With a limit of 5
    // and one letter of "hello" selected, 4 units are left and the typed character still fits.
    PalvoEngine_UI_InputField_Delete(__this, nullptr);
    if (__this->m_CharacterLimit > 0 && Length(__this->m_Text) >= __this->m_CharacterLimit) return;
    // The stored caret is used here, not Pos, because a composition in progress is not part of
    // m_Text. The clamp keeps the index within what InsertUnit accepts.
    int32_t at = __this->m_CaretPosition;
    if (at > Length(__this->m_Text)) at = Length(__this->m_Text);
    __this->m_Text = InsertUnit(__this->m_Text, at, c);
    // The new text is already stored, so the clamp in the setters allows one position more than
    // before. Typing at the end of "ab" gives length 3 and caret 3; moved before the insertion,
    // the caret would have been held at 2.
    const int32_t next = Pos(__this) + 1;
    SetSelectPos(__this, next);
    SetPos(__this, next);
    // The label is left to the caller. OnUpdateSelected refreshes it once after all queued events,
    // so pasting a long text does not lay it out again for each character.
    PalvoEngine_UI_InputField_SendOnValueChanged(__this, nullptr);
}

void PalvoEngine_UI_InputField_SendOnValueChangedAndUpdateLabel(Field* __this, const KovraMethodInfo*)
{
    // The event goes first so that a listener may still change the text. UpdateLabel reads the
    // text afterwards and shows the final state.
    PalvoEngine_UI_InputField_SendOnValueChanged(__this, nullptr);
    PalvoEngine_UI_InputField_UpdateLabel(__this, nullptr);
}

void PalvoEngine_UI_InputField_SendOnValueChanged(Field* __this, const KovraMethodInfo*)
{
    InvokeText(reinterpret_cast<KovraObject*>(NullCheck(__this)->m_ValueChangedEvent), Current(__this));
}

void PalvoEngine_UI_InputField_SendOnSubmit(Field* __this, const KovraMethodInfo*)
{
    // The stored text is passed on. DeactivateInputField calls this after it has restored a
    // cancelled text and let go of the keyboard, so listeners get the final value.
    InvokeText(reinterpret_cast<KovraObject*>(NullCheck(__this)->m_EndEditEvent), __this->m_Text);
}

void PalvoEngine_UI_InputField_Append_String(Field* __this, System_String* input, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_ReadOnly || KeyboardSupported()) return;
    const int32_t n = Length(input);
    for (int32_t i = 0; i < n; ++i)
    {
        const char16_t c = At(input, i);
        // Of the control characters below 32, tab, line feed and carriage return pass and the rest
        // are dropped. The call is virtual and made per character, so pasted text goes through the
        // same validation, limit and overrides as typed text.
        if (c >= 32 || c == 9 || c == 10 || c == 13) Virtual<void>(__this, ids::kSlot_PalvoEngine_UI_InputField_Append_Char, c);
    }
}

void PalvoEngine_UI_InputField_Append_Char(Field* __this, char16_t input, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_ReadOnly || KeyboardSupported()) return;
    // A callback has priority and built-in validation is skipped when it is set. Either one may
    // return another character than it was given, such as a capital for a small letter, and 0
    // refuses the character.
    if (__this->m_ValidateInput)
        input = PalvoEngine_UI_InputField_ValidateInputCallback_Invoke(__this->m_ValidateInput, Current(__this), Pos(__this), input,
                                                                       MethodOf(ids::kMethod_PalvoEngine_UI_InputField_ValidateInputCallback_Invoke));
    else if (__this->m_CharacterValidation != 0)
        input = PalvoEngine_UI_InputField_Validate(__this, Current(__this), Pos(__this), input, nullptr);
    if (input == 0) return;
    PalvoEngine_UI_InputField_Insert(__this, input, nullptr);
}

void PalvoEngine_UI_InputField_UpdateLabel(Field* __this, const KovraMethodInfo*)
{
    // The flag stops the method from running inside itself, since setting the label's text or its
    // layout can lead back here. It is set after the guards and cleared on the last line, so an
    // exit added between the two must clear it as well.
    if (!IsLive(NullCheck(__this)->m_TextComponent) || __this->m_UpdatingLabel) return;
    if (!IsLive(PalvoEngine_UI_Text_get_font(__this->m_TextComponent, nullptr))) return;
    __this->m_UpdatingLabel = true;
    System_String* full = Current(__this);
    System_String* composition = PalvoEngine_Input_get_compositionString(MethodOf(ids::kMethod_PalvoEngine_Input_get_compositionString));
    if (Length(composition) > 0)
    {
        int32_t at = __this->m_CaretPosition;
        if (at > Length(full)) at = Length(full);
        // The composition is spliced in for display alone and m_Text does not change. With "abcd",
        // the caret at 2 and "xy" being composed, the label shows "abxycd".
        full = Concat(Concat(Between(full, 0, at), composition), Between(full, at, Length(full)));
    }
    System_String* shown = full;
    if (__this->m_InputType == 2)
    {
        const int32_t n = Length(full);
        // A fresh copy of the composed text, every unit overwritten.
        System_String* stars = As<System_String>(NewStringUtf16(&NullCheck(full)->start_char, n));
        // One asterisk per unit keeps the length the same, so caret positions, the draw range and
        // the layout indices hold for the masked text as well as for the real one.
        for (int32_t i = 0; i < n; ++i) (&stars->start_char)[i] = __this->m_AsteriskChar;
        shown = stars;
    }
    // Measured with the composition included, so a field in which composing has just begun already
    // counts as not empty and goes through the layout below.
    const bool empty = Length(full) == 0;
    // The placeholder shows while the field is empty and not focused. Focusing hides it at once,
    // before a character is typed.
    if (IsLive(__this->m_Placeholder))
        PalvoEngine_Behaviour_set_enabled(reinterpret_cast<PalvoEngine_Behaviour*>(__this->m_Placeholder), empty && !__this->m_AllowInput, nullptr);
    if (!__this->m_AllowInput)
    {
        __this->m_DrawStart = 0;
        __this->m_DrawEnd = Length(__this->m_Text);
    }
    // Unfocused the whole text goes to the label as it is: no layout, no range to keep.
    if (!empty && __this->m_AllowInput)
    {
        // Lays out the whole displayed text in the rectangle of the label. The label shows just a
        // window of this text, so layout may run past the bounds, and the range search can use
        // line and character data outside the window.
        PalvoEngine_Rect rect = RectangleOf(PalvoEngine_UI_Graphic_get_rectTransform(__this->m_TextComponent, nullptr));
        PalvoEngine_TextGenerationSettings settings = PalvoEngine_UI_Text_GetGenerationSettings(__this->m_TextComponent, V2(rect.m_Width, rect.m_Height), nullptr);
        settings.allowOutOfBounds = true;
        PalvoEngine_TextGenerator_Populate(PalvoEngine_UI_InputField_get_cachedInputTextGenerator(__this, nullptr), shown, settings,
                                           MethodOf(ids::kMethod_PalvoEngine_TextGenerator_Populate));
        // The moving end is what has to stay in view, so a selection extended past the edge
        // scrolls with it. This must follow Populate, because the search reads the layout just
        // made.
        PalvoEngine_UI_InputField_SetDrawRangeToContainCaretPosition(__this, SelectPos(__this), nullptr);
        const int32_t n = Length(shown);
        const int32_t start = __this->m_DrawStart > n ? n : __this->m_DrawStart;
        const int32_t end = __this->m_DrawEnd < n ? __this->m_DrawEnd : n;
        // The range may be older than the text, so both ends are held to the current length. If
        // the end falls before the start, the start is used for both and the label gets an empty
        // piece instead of a negative length.
        shown = Between(shown, start, end < start ? start : end);
        // Restarts the blink phase, so the caret is visible right after an edit or a move and does
        // not vanish while the user types.
        PalvoEngine_UI_InputField_SetCaretVisible(__this, nullptr);
    }
    Virtual<void>(__this->m_TextComponent, ids::kSlot_PalvoEngine_UI_Text_set_text, shown);
    PalvoEngine_UI_InputField_MarkGeometryAsDirty(__this, nullptr);
    __this->m_UpdatingLabel = false;
}

void PalvoEngine_UI_InputField_ForceLabelUpdate(Field* __this, const KovraMethodInfo*) { PalvoEngine_UI_InputField_UpdateLabel(__this, nullptr); }

PalvoEngine_TextGenerator* PalvoEngine_UI_InputField_get_cachedInputTextGenerator(Field* __this, const KovraMethodInfo*)
{
    // Created at first use and then kept. This generator holds the layout of the whole text, so
    // its indices are text positions. The label's own generator holds only the visible piece, and
    // its indices need m_DrawStart added to become text positions.
    if (!NullCheck(__this)->m_InputTextGenerator)
    {
        auto* generator = As<PalvoEngine_TextGenerator>(NewObject(ids::kType_PalvoEngine_TextGenerator));
        PalvoEngine_TextGenerator__ctor_0(generator, MethodOf(ids::kMethod_PalvoEngine_TextGenerator__ctor_0));
        __this->m_InputTextGenerator = generator;
    }
    return __this->m_InputTextGenerator;
}

void PalvoEngine_UI_InputField_SetDrawRangeToContainCaretPosition(Field* __this, int32_t caretPos, const KovraMethodInfo*)
{
    PalvoEngine_TextGenerator* gen = PalvoEngine_UI_InputField_get_cachedInputTextGenerator(__this, nullptr);
    const int32_t lineCount = LineCount(gen);
    // Without lines the line lookups below would have no entry to return, so the old range is
    // kept.
    if (lineCount <= 0) return;
    const PalvoEngine_Rect extents = PalvoEngine_TextGenerator_get_rectExtents(gen, nullptr);
    if (PalvoEngine_UI_InputField_get_multiLine(__this, nullptr))
    {
        const int32_t caretLine = PalvoEngine_UI_InputField_DetermineCharacterLine(caretPos, gen, nullptr);
        int32_t room = static_cast<int32_t>(extents.m_Height);
        if (__this->m_DrawEnd <= caretPos)
        {
            __this->m_DrawEnd = PalvoEngine_UI_InputField_GetLineEndPosition(gen, caretLine, nullptr);
            for (int32_t k = caretLine; k >= 0 && k < lineCount; --k)
            {
                room -= Line(gen, k).height;
                if (room < 0) break;
                __this->m_DrawStart = PalvoEngine_UI_InputField_GetLineStartPosition(gen, k, nullptr);
            }
        }
        else
        {
            // A caret above the window moves the start up to its line. Otherwise the start stays
            // where it was, so moving inside the window does not scroll.
            if (__this->m_DrawStart > caretPos) __this->m_DrawStart = PalvoEngine_UI_InputField_GetLineStartPosition(gen, caretLine, nullptr);
            int32_t startLine = PalvoEngine_UI_InputField_DetermineCharacterLine(__this->m_DrawStart, gen, nullptr);
            int32_t endLine = startLine;
            __this->m_DrawEnd = PalvoEngine_UI_InputField_GetLineEndPosition(gen, endLine, nullptr);
            room -= Line(gen, endLine).height;
            for (;;)
            {
                // The window grows downwards first, and upwards only once it includes the last
                // line. This fills the space when lines have disappeared at the end: with room for
                // three equal lines and a start on the last one, the two lines above are added. A
                // line that does not fit ends the search.
                if (endLine < lineCount - 1)
                {
                    ++endLine;
                    if (room < Line(gen, endLine).height) break;
                    __this->m_DrawEnd = PalvoEngine_UI_InputField_GetLineEndPosition(gen, endLine, nullptr);
                    room -= Line(gen, endLine).height;
                }
                else if (startLine > 0)
                {
                    --startLine;
                    if (room < Line(gen, startLine).height) break;
                    __this->m_DrawStart = PalvoEngine_UI_InputField_GetLineStartPosition(gen, startLine, nullptr);
                    room -= Line(gen, startLine).height;
                }
                else
                    break;
            }
        }
        return;
    }
    const int32_t visible = VisibleCount(gen);
    const int32_t charCount = CharCount(gen);
    float width = 0.0f;
    // The text may have become shorter since the range was set, so the end is brought back before
    // it is compared with the caret.
    if (__this->m_DrawEnd > visible) __this->m_DrawEnd = visible;
    // The caret is past the right edge, or exactly on it in a window already scrolled. The window
    // is then built backwards from the caret. With a width of 50 and characters 10 wide, a caret
    // at 8 takes in characters 7 down to 3 and gives the range 3 to 8.
    if (caretPos > __this->m_DrawEnd || (caretPos == __this->m_DrawEnd && __this->m_DrawStart > 0))
    {
        __this->m_DrawEnd = caretPos;
        __this->m_DrawStart = caretPos;
        for (int32_t i = caretPos - 1; i >= 0 && i < charCount; --i)
        {
            if (width + Char(gen, i).charWidth > extents.m_Width) break;
            width += Char(gen, i).charWidth;
            __this->m_DrawStart = i;
        }
    }
    else
    {
        // A caret left of the window pulls the start to it, and one inside leaves the start alone.
        // The end is reset to the start in both cases, so the loop below measures the window from
        // its left side with a width of 0.
        if (__this->m_DrawStart > caretPos) __this->m_DrawStart = caretPos;
        __this->m_DrawEnd = __this->m_DrawStart;
    }
    // Fills the remaining width to the right. After the backwards search the width used so far is
    // carried over, so in the example of 50 the next character would make 60 and the end stays at
    // 8.
    while (__this->m_DrawEnd < visible && __this->m_DrawEnd < charCount)
    {
        width += Char(gen, __this->m_DrawEnd).charWidth;
        if (width > extents.m_Width) break;
        ++__this->m_DrawEnd;
    }
}

// The blink coroutine is not built yet: a focused caret is shown from the restart on.
void PalvoEngine_UI_InputField_SetCaretVisible(Field* __this, const KovraMethodInfo*)
{
    if (!NullCheck(__this)->m_AllowInput) return;
    __this->m_CaretVisible = true;
    // Moves the start of the blink period to now, and the visible half comes first. The time is
    // the unscaled one, so the blink does not depend on the game's time scale.
    __this->m_BlinkStartTime = PalvoEngine_Time_get_unscaledTime(MethodOf(ids::kMethod_PalvoEngine_Time_get_unscaledTime));
    PalvoEngine_UI_InputField_SetCaretActive(__this, nullptr);
}

void PalvoEngine_UI_InputField_SetCaretActive(Field* __this, const KovraMethodInfo*)
{
    if (!NullCheck(__this)->m_AllowInput) return;
    if (__this->m_CaretBlinkRate > 0.0f)
    {
        // The handle stands for a running blink, so a second one is not started. It is cleared
        // when the coroutine ends by itself and when the field is disabled; without that, the
        // caret would not blink again.
        if (!__this->m_BlinkCoroutine)
            __this->m_BlinkCoroutine = PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator(
                __this, PalvoEngine_UI_InputField_CaretBlink(__this, nullptr), MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator));
    }
    else
        __this->m_CaretVisible = true;
}

KovraObject* PalvoEngine_UI_InputField_CaretBlink(Field* __this, const KovraMethodInfo*)
{
    // Builds the iterator without running any of it. Its state starts at 0, and the work begins
    // when the coroutine calls MoveNext.
    auto* steps = As<PalvoEngine_UI_InputFieldCaretBlink>(NewObject(ids::kType_PalvoEngine_UI_InputFieldCaretBlink));
    PalvoEngine_UI_InputFieldCaretBlink__ctor(steps, nullptr);
    steps->owner = __this;
    return steps;
}

void PalvoEngine_UI_InputFieldCaretBlink__ctor(PalvoEngine_UI_InputFieldCaretBlink* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}

bool PalvoEngine_UI_InputFieldCaretBlink_MoveNext(PalvoEngine_UI_InputFieldCaretBlink* __this, const KovraMethodInfo*)
{
    Field* f = NullCheck(NullCheck(__this)->owner);
    // State 0 is the start, 1 the repeated blink step and 2 the end. Returning true with a null
    // current value lets the coroutine go on in the next frame, so state 1 is checked once per
    // frame.
    switch (__this->state)
    {
    case 0:
        f->m_CaretVisible = true;
        __this->current = nullptr;
        __this->state = 1;
        return true;
    case 1:
        if (f->m_AllowInput && f->m_CaretBlinkRate > 0.0f)
        {
            const float period = 1.0f / f->m_CaretBlinkRate;
            const float since = PalvoEngine_Time_get_unscaledTime(MethodOf(ids::kMethod_PalvoEngine_Time_get_unscaledTime)) - f->m_BlinkStartTime;
            // The first half of each period is visible. With a rate of 0.85 the period is about
            // 1.18 seconds, so 0.3 seconds after the start the caret shows, and after 0.8 seconds
            // it is hidden.
            const bool visible = std::fmod(since, period) < period / 2.0f;
            // The mesh is rebuilt when the state flips, about twice per period, and not in each
            // frame. With a selection no redraw is asked for, because the highlight is drawn in
            // place of the caret.
            if (visible != f->m_CaretVisible)
            {
                f->m_CaretVisible = visible;
                if (!PalvoEngine_UI_InputField_get_hasTextSelection(f, nullptr)) PalvoEngine_UI_InputField_MarkGeometryAsDirty(f, nullptr);
            }
            __this->current = nullptr;
            return true;
        }
        // Reached when the field loses focus or the rate falls to 0. Clearing the handle lets
        // SetCaretActive start a new blink the next time one is needed.
        f->m_BlinkCoroutine = nullptr;
        __this->state = 2;
        return false;
    default:
        return false;
    }
}

System_Object* PalvoEngine_UI_InputFieldCaretBlink_get_Current(PalvoEngine_UI_InputFieldCaretBlink* __this, const KovraMethodInfo*) { return NullCheck(__this)->current; }

void PalvoEngine_UI_InputFieldCaretBlink_Reset(PalvoEngine_UI_InputFieldCaretBlink* __this, const KovraMethodInfo*)
{
    NullCheck(__this)->state = 0;
    __this->current = nullptr;
}

// The reported caret position is the moving end of the selection, while m_CaretPosition is the
// fixed end. Without a selection the two are equal.
int32_t PalvoEngine_UI_InputField_get_caretPosition(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_CaretSelectPosition + Composing(); }
void PalvoEngine_UI_InputField_set_caretPosition(Field* __this, int32_t value, const KovraMethodInfo*)
{
    // Both ends get the same value, which removes any selection. During a composition both setters
    // ignore the call, so the position stays as it is.
    PalvoEngine_UI_InputField_set_selectionAnchorPosition(__this, value, nullptr);
    PalvoEngine_UI_InputField_set_selectionFocusPosition(__this, value, nullptr);
}

int32_t PalvoEngine_UI_InputField_get_selectionAnchorPosition(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_CaretPosition + Composing(); }
void PalvoEngine_UI_InputField_set_selectionAnchorPosition(Field* __this, int32_t value, const KovraMethodInfo*)
{
    // While text is being composed the call is dropped without a report. The composition is
    // displayed at the stored caret, and moving that place would move the unfinished text.
    if (Composing() != 0) return;
    NullCheck(__this)->m_CaretPosition = value;
    PalvoEngine_UI_InputField_ClampPos(__this, &__this->m_CaretPosition, nullptr);
}

int32_t PalvoEngine_UI_InputField_get_selectionFocusPosition(Field* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_CaretSelectPosition + Composing(); }
void PalvoEngine_UI_InputField_set_selectionFocusPosition(Field* __this, int32_t value, const KovraMethodInfo*)
{
    if (Composing() != 0) return;
    NullCheck(__this)->m_CaretSelectPosition = value;
    PalvoEngine_UI_InputField_ClampPos(__this, &__this->m_CaretSelectPosition, nullptr);
}

void PalvoEngine_UI_InputField_SelectAll(Field* __this, const KovraMethodInfo*)
{
    // The fixed end goes to the end of the text and the moving end to 0. Since the label follows
    // the moving end, selecting a long text shows its beginning.
    SetPos(__this, Length(Current(__this)));
    SetSelectPos(__this, 0);
}

void PalvoEngine_UI_InputField_MoveTextEnd(Field* __this, bool shift, const KovraMethodInfo*)
{
    const int32_t n = Length(Current(__this));
    // With shift the fixed end stays, and the selection grows from it to the end of the text.
    // Without shift both ends move and the selection is dropped. The label update then scrolls the
    // window to the new place.
    if (!shift) SetPos(__this, n);
    SetSelectPos(__this, n);
    PalvoEngine_UI_InputField_UpdateLabel(__this, nullptr);
}

void PalvoEngine_UI_InputField_MoveTextStart(Field* __this, bool shift, const KovraMethodInfo*)
{
    if (!shift) SetPos(__this, 0);
    SetSelectPos(__this, 0);
    PalvoEngine_UI_InputField_UpdateLabel(__this, nullptr);
}

int32_t PalvoEngine_UI_InputField_FindNextWordBegin(Field* __this, const KovraMethodInfo*)
{
    System_String* text = Current(__this);
    const int32_t n = Length(text);
    // The search starts one unit after the moving end, so a separator right at the caret is passed
    // over. If the space is a separator, "foo bar baz" gives 4 from position 0, and from 4 it
    // gives 8. Without another separator the result is the end of the text.
    const int32_t from = SelectPos(__this) + 1;
    if (from >= n) return n;
    for (int32_t i = from; i < n; ++i)
        if (IsSeparator(At(text, i))) return i + 1;
    return n;
}

int32_t PalvoEngine_UI_InputField_FindPrevWordBegin(Field* __this, const KovraMethodInfo*)
{
    System_String* text = Current(__this);
    // Starts two units back, so the separator just before a word is skipped. If the space is a
    // separator, position 7 in "foo bar" leads to 4 and position 4 leads to 0. Starting one unit
    // back would leave a caret at the start of a word where it is.
    int32_t from = SelectPos(__this) - 2;
    if (from < 0) return 0;
    // The moving end can lie beyond the text, for instance with a composition open, so the start
    // is held to the last unit. For an empty text this gives -1 and the loop does not run.
    if (from > Length(text) - 1) from = Length(text) - 1;
    for (int32_t i = from; i >= 0; --i)
        if (IsSeparator(At(text, i))) return i + 1;
    return 0;
}

void PalvoEngine_UI_InputField_MoveRight(Field* __this, bool shift, bool ctrl, const KovraMethodInfo*)
{
    // Without shift an existing selection is closed at its right end and the caret goes no
    // further. A selection from 2 to 6 leaves the caret at 6, not at 7.
    if (PalvoEngine_UI_InputField_get_hasTextSelection(__this, nullptr) && !shift)
    {
        const int32_t p = Pos(__this), s = SelectPos(__this);
        const int32_t to = p > s ? p : s;
        SetPos(__this, to);
        SetSelectPos(__this, to);
        return;
    }
    // The step starts from the moving end. At the end of the text the target is one too high, and
    // the setters clamp it. With shift the fixed end stays, so the selection grows or shrinks by
    // the step.
    const int32_t target = ctrl ? PalvoEngine_UI_InputField_FindNextWordBegin(__this, nullptr) : SelectPos(__this) + 1;
    if (!shift) SetPos(__this, target);
    SetSelectPos(__this, target);
}

void PalvoEngine_UI_InputField_MoveLeft(Field* __this, bool shift, bool ctrl, const KovraMethodInfo*)
{
    // The mirror of MoveRight: the selection closes at its left end, and the step below may ask
    // for -1, which the setters turn into 0.
    if (PalvoEngine_UI_InputField_get_hasTextSelection(__this, nullptr) && !shift)
    {
        const int32_t p = Pos(__this), s = SelectPos(__this);
        const int32_t to = p < s ? p : s;
        SetPos(__this, to);
        SetSelectPos(__this, to);
        return;
    }
    const int32_t target = ctrl ? PalvoEngine_UI_InputField_FindPrevWordBegin(__this, nullptr) : SelectPos(__this) - 1;
    if (!shift) SetPos(__this, target);
    SetSelectPos(__this, target);
}

int32_t PalvoEngine_UI_InputField_DetermineCharacterLine(int32_t charPos, PalvoEngine_TextGenerator* generator, const KovraMethodInfo*)
{
    const int32_t lines = LineCount(generator);
    for (int32_t k = 0; k < lines - 1; ++k)
        if (Line(generator, k + 1).startCharIdx > charPos) return k;
    return lines - 1;
}

int32_t PalvoEngine_UI_InputField_LineUpCharacterPosition(Field* __this, int32_t originalPos, bool goToFirstChar, const KovraMethodInfo*)
{
    PalvoEngine_TextGenerator* gen = PalvoEngine_UI_InputField_get_cachedInputTextGenerator(__this, nullptr);
    if (originalPos >= VisibleCount(gen) || originalPos >= CharCount(gen)) return 0;
    // Works on the layout of the whole text, so positions need no shift by m_DrawStart. The
    // horizontal place of the caret is what the search tries to keep on the other line.
    const float x = Char(gen, originalPos).cursorPos.x;
    const int32_t line = PalvoEngine_UI_InputField_DetermineCharacterLine(originalPos, gen, nullptr);
    // From the first line there is nowhere to go up: the caret jumps to the start of the text or
    // stays, as the caller chose.
    if (line <= 0) return goToFirstChar ? 0 : originalPos;
    const int32_t end = Line(gen, line).startCharIdx - 1;
    // Takes the first character of the line above that starts at or right of x. If that line is
    // shorter, the result is its last index. With line starts 0 and 6, a caret on the second line
    // is compared with characters 0 to 4, and 5 is the fallback.
    for (int32_t i = Line(gen, line - 1).startCharIdx; i < end && i < CharCount(gen); ++i)
        if (Char(gen, i).cursorPos.x >= x) return i;
    return end;
}

int32_t PalvoEngine_UI_InputField_LineDownCharacterPosition(Field* __this, int32_t originalPos, bool goToLastChar, const KovraMethodInfo*)
{
    PalvoEngine_TextGenerator* gen = PalvoEngine_UI_InputField_get_cachedInputTextGenerator(__this, nullptr);
    const int32_t n = Length(Current(__this));
    if (originalPos >= VisibleCount(gen) || originalPos >= CharCount(gen)) return n;
    const float x = Char(gen, originalPos).cursorPos.x;
    const int32_t next = PalvoEngine_UI_InputField_DetermineCharacterLine(originalPos, gen, nullptr) + 1;
    // The last line has no line below, so the caret goes to the end of the text or stays, as the
    // caller chose. Otherwise the search runs over the next line as in LineUpCharacterPosition.
    if (next >= LineCount(gen)) return goToLastChar ? n : originalPos;
    const int32_t end = PalvoEngine_UI_InputField_GetLineEndPosition(gen, next, nullptr);
    for (int32_t i = Line(gen, next).startCharIdx; i < end && i < CharCount(gen); ++i)
        if (Char(gen, i).cursorPos.x >= x) return i;
    return end;
}

void PalvoEngine_UI_InputField_MoveDown_Boolean(Field* __this, bool shift, const KovraMethodInfo*) { PalvoEngine_UI_InputField_MoveDown_Boolean_Boolean(__this, shift, true, nullptr); }
void PalvoEngine_UI_InputField_MoveDown_Boolean_Boolean(Field* __this, bool shift, bool goToLastChar, const KovraMethodInfo*)
{
    // A selection is first closed at its right end, and then the move goes on from there. This
    // differs from MoveRight, which stops after closing the selection.
    if (PalvoEngine_UI_InputField_get_hasTextSelection(__this, nullptr) && !shift)
    {
        const int32_t p = Pos(__this), s = SelectPos(__this);
        const int32_t to = p > s ? p : s;
        SetPos(__this, to);
        SetSelectPos(__this, to);
    }
    // On a single line the key for down means the end of the text, and in MoveUp the key for up
    // means its start.
    const int32_t target = PalvoEngine_UI_InputField_get_multiLine(__this, nullptr)
                               ? PalvoEngine_UI_InputField_LineDownCharacterPosition(__this, SelectPos(__this), goToLastChar, nullptr)
                               : Length(Current(__this));
    if (!shift) SetPos(__this, target);
    SetSelectPos(__this, target);
}

void PalvoEngine_UI_InputField_MoveUp_Boolean(Field* __this, bool shift, const KovraMethodInfo*) { PalvoEngine_UI_InputField_MoveUp_Boolean_Boolean(__this, shift, true, nullptr); }
void PalvoEngine_UI_InputField_MoveUp_Boolean_Boolean(Field* __this, bool shift, bool goToFirstChar, const KovraMethodInfo*)
{
    // The selection closes at its left end before the upward move, so the line is counted from
    // where the selection began in the text and not from the end that moved last.
    if (PalvoEngine_UI_InputField_get_hasTextSelection(__this, nullptr) && !shift)
    {
        const int32_t p = Pos(__this), s = SelectPos(__this);
        const int32_t to = p < s ? p : s;
        SetPos(__this, to);
        SetSelectPos(__this, to);
    }
    const int32_t target = PalvoEngine_UI_InputField_get_multiLine(__this, nullptr)
                               ? PalvoEngine_UI_InputField_LineUpCharacterPosition(__this, SelectPos(__this), goToFirstChar, nullptr)
                               : 0;
    if (!shift) SetPos(__this, target);
    SetSelectPos(__this, target);
}

int32_t PalvoEngine_UI_InputField_GetLineStartPosition(PalvoEngine_TextGenerator* gen, int32_t line, const KovraMethodInfo*)
{
    const int32_t lines = LineCount(gen);
    if (lines <= 0) return 0;
    // Line numbers outside the layout are brought to the first or last line, so callers may pass
    // an approximate one. Without lines the answer is 0.
    line = line < 0 ? 0 : (line > lines - 1 ? lines - 1 : line);
    return Line(gen, line).startCharIdx;
}

int32_t PalvoEngine_UI_InputField_GetLineEndPosition(PalvoEngine_TextGenerator* gen, int32_t line, const KovraMethodInfo*)
{
    line = line < 0 ? 0 : line;
    // The end of a line is the start of the next one, an exclusive bound that takes in a closing
    // line feed. For the last line, or a number beyond it, the visible count is returned;
    // GenerateHighlight uses this when it steps past the last line.
    if (line + 1 < LineCount(gen)) return Line(gen, line + 1).startCharIdx;
    return VisibleCount(gen);
}

namespace
{
bool HasUnitIn(const char16_t* text, int32_t n, char16_t c)
{
    // Works on a buffer with a length, since the text may still be under construction. With n == 0
    // the pointer is not read, so it may then be null.
    for (int32_t i = 0; i < n; ++i)
        if (text[i] == c) return true;
    return false;
}

// The unit at i clamped into the text (not empty).
char16_t ClampedUnit(const char16_t* text, int32_t n, int32_t i)
{
    return text[i < 0 ? 0 : (i > n - 1 ? n - 1 : i)];
}

// Validate over the text's units: the keyboard's read-back validates against the text it is
// building without making a string of it for every character. Only in place does the caret mark
// where a character goes (a '-' replacing a selection from 0); the read-back appends at `pos`.
char16_t ValidateUnits(Field* __this, const char16_t* text, int32_t n, int32_t pos, char16_t ch, bool atCaret)
{
    const int32_t validation = NullCheck(__this)->m_CharacterValidation;
    // With mode 0, or while the component is disabled, each character is accepted as it is.
    if (validation == 0 || !PalvoEngine_Behaviour_get_enabled(reinterpret_cast<PalvoEngine_Behaviour*>(__this), nullptr)) return ch;
    if (validation == 1 || validation == 2)
    {
        // Nothing may be put in front of a leading minus sign. With "-5" and position 0, both
        // another '-' and a digit are refused.
        if (pos == 0 && n > 0 && text[0] == u'-') return 0;
        if (ch >= u'0' && ch <= u'9') return ch;
        // A point needs mode 2 and a text that does not yet contain the unit of the decimal point
        // literal. In mode 1 it is refused.
        if (ch == u'.') return validation == 2 && !HasUnitIn(text, n, At(Text(ids::kLiteral_UIFieldDecimalPoint), 0)) ? ch : 0;
        // A minus sign belongs at position 0. When editing in place, it is also accepted if either
        // end of the selection is 0, because the insertion will then happen there. After SelectAll
        // the caret is at the end and the moving end at 0, so typing '-' can replace the whole
        // text.
        if (ch == u'-') return pos == 0 || (atCaret && (Pos(__this) == 0 || SelectPos(__this) == 0)) ? ch : 0;
        return 0;
    }
    if (validation == 3) return AsciiLetterOrDigit(ch) ? ch : 0;
    if (validation == 4)
    {
        // The neighbours are the units at pos and pos + 1, held inside the text. When a character
        // is appended, both become the last unit. An empty text counts as if a space came first,
        // which gives the first letter its capital.
        const char16_t a = n > 0 ? ClampedUnit(text, n, pos) : u' ';
        const char16_t b = n > 0 ? ClampedUnit(text, n, pos + 1) : u'\n';
        if (System_Char_IsLetter(ch, nullptr))
        {
            // A small letter after a space becomes a capital, and a capital inside a word becomes
            // small. After an apostrophe a capital is kept. Appending 's' to "john " gives 'S',
            // and appending 'B' to "O'" leaves it as 'B'.
            if (System_Char_IsLower(ch, nullptr) && a == u' ') return System_Char_ToUpper(ch, nullptr);
            if (System_Char_IsUpper(ch, nullptr) && a != u' ' && a != u'\'') return System_Char_ToLower(ch, nullptr);
            return ch;
        }
        // A space is refused next to another space or an apostrophe, so words stay separated by
        // one space. With an empty text the assumed space before it refuses a leading one.
        if (ch == u' ') return a == u' ' || a == u'\'' || b == u' ' || b == u'\'' ? 0 : ch;
        // An apostrophe may not follow a space or another apostrophe, and it is refused once the
        // text contains the unit of the apostrophe literal.
        if (ch == u'\'')
            return a == u' ' || a == u'\'' || b == u'\'' || HasUnitIn(text, n, At(Text(ids::kLiteral_UIFieldApostrophe), 0)) ? 0 : ch;
        return 0;
    }
    if (validation == 5)
    {
        if (AsciiLetterOrDigit(ch)) return ch;
        // One '@' is allowed in the text. The count covers the whole text, so the position of the
        // existing one does not matter.
        if (ch == u'@') return HasUnitIn(text, n, u'@') ? 0 : ch;
        if (HasUnit(Text(ids::kLiteral_UIFieldEmailSpecials), ch)) return ch;
        // Two points may not stand side by side. Appending '.' to "a." is refused, because the
        // clamped neighbour is the last unit, which is a point already.
        if (ch == u'.') return n > 0 && (ClampedUnit(text, n, pos) == u'.' || ClampedUnit(text, n, pos + 1) == u'.') ? 0 : ch;
        return 0;
    }
    // A validation number without a rule above refuses all characters, in contrast to 0, which
    // accepts them.
    return 0;
}
}  // namespace

char16_t PalvoEngine_UI_InputField_Validate(Field* __this, System_String* text, int32_t pos, char16_t ch, const KovraMethodInfo*)
{
    // A null text is passed as a null pointer with length 0, and ValidateUnits reads units only
    // when the length is above 0. The last argument marks this as editing in place, where the
    // selection's ends count for a minus sign.
    return ValidateUnits(__this, text ? &text->start_char : nullptr, Length(text), pos, ch, true);
}

bool PalvoEngine_UI_InputField_IsValidChar(Field* __this, char16_t c, const KovraMethodInfo*)
{
    // Unit 127 is refused before the font is asked. Tab and line feed are accepted without the
    // font, since they need no glyph of their own; other characters must exist in the label's
    // font, and without a live font they are refused.
    if (c == 127) return false;
    if (c == 9 || c == 10) return true;
    PalvoEngine_Font* font = PalvoEngine_UI_Text_get_font(NullCheck(NullCheck(__this)->m_TextComponent), nullptr);
    return IsLive(font) && PalvoEngine_Font_HasCharacter(font, c, MethodOf(ids::kMethod_PalvoEngine_Font_HasCharacter));
}

void PalvoEngine_UI_InputField_EnforceContentType(Field* __this, const KovraMethodInfo*)
{
    // Line type, input type, keyboard, validation; -1 keeps the line type.
    static const int32_t kFixed[9][4] = {{-1, 0, 0, 0}, {-1, 1, 0, 0}, {0, 0, 4, 1}, {0, 0, 2, 2}, {0, 0, 1, 3},
                                         {0, 0, 0, 4},  {0, 0, 7, 5},  {0, 2, 0, 0}, {0, 2, 4, 1}};
    const int32_t type = NullCheck(__this)->m_ContentType;
    // Type 9, the Custom type, has no row in the table and keeps the settings as they are. Numbers
    // outside the table are ignored in the same way.
    if (type < 0 || type > 8) return;
    // The fields are written directly. Going through the properties would switch the content type
    // to Custom in the middle of applying it. As an example, type 8 sets line type 0, input type 2
    // (asterisks), keyboard 4 and validation 1.
    if (kFixed[type][0] >= 0) __this->m_LineType = kFixed[type][0];
    __this->m_InputType = kFixed[type][1];
    __this->m_KeyboardType = kFixed[type][2];
    __this->m_CharacterValidation = kFixed[type][3];
}

void PalvoEngine_UI_InputField_SetToCustom(Field* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_ContentType == 9) return;
    PalvoEngine_UI_InputField_set_contentType(__this, 9, nullptr);
}

void PalvoEngine_UI_InputField_MarkGeometryAsDirty(Field* __this, const KovraMethodInfo*)
{
    // Nothing is drawn here. The field is put in the rebuild queue, and the mesh is made when
    // Rebuild is called with stage 4, so several changes before that can share one rebuild.
    PalvoEngine_UI_CanvasRebuildQueue_RegisterForGraphicRebuild(NullCheck(__this), nullptr);
}

void PalvoEngine_UI_InputField_Rebuild(Field* __this, int32_t update, const KovraMethodInfo*)
{
    // The other stages are ignored, as the field has only caret geometry to rebuild and no layout
    // of its own.
    if (update == 4) PalvoEngine_UI_InputField_UpdateGeometry(__this, nullptr);
}

void PalvoEngine_UI_InputField_LayoutComplete(Field*, const KovraMethodInfo*) {}
void PalvoEngine_UI_InputField_GraphicUpdateComplete(Field*, const KovraMethodInfo*) {}

void PalvoEngine_UI_InputField_UpdateGeometry(Field* __this, const KovraMethodInfo*)
{
    if (!PalvoEngine_UI_InputField_get_shouldHideMobileInput(__this, nullptr)) return;
    // The caret object is created at the first rebuild that finds a live label and is then reused.
    // If the renderer has been destroyed in the meantime, the liveness test fails and a new object
    // is made.
    if (!IsLive(__this->m_CaretRenderer) && IsLive(__this->m_TextComponent))
    {
        PalvoEngine_GameObject* go = As<PalvoEngine_GameObject>(NewObject(ids::kType_PalvoEngine_GameObject));
        System_String* name = Concat(PalvoEngine_Object_get_name(reinterpret_cast<PalvoEngine_Object*>(GameObjectOf(__this)), nullptr), Text(ids::kLiteral_UIFieldCaretSuffix));
        PalvoEngine_GameObject__ctor_String(go, name, MethodOf(ids::kMethod_PalvoEngine_GameObject__ctor_String));
        PalvoEngine_Object_set_hideFlags(reinterpret_cast<PalvoEngine_Object*>(go), 52, nullptr);
        PalvoEngine_Transform* caret = PalvoEngine_GameObject_get_transform(go, nullptr);
        // The caret becomes a sibling of the label, placed first. Siblings are drawn in order, so
        // the caret and the highlight lie behind the letters.
        PalvoEngine_Transform_SetParent_Transform(caret, PalvoEngine_Transform_get_parent(TransformOf(__this->m_TextComponent), nullptr), nullptr);
        PalvoEngine_Transform_SetAsFirstSibling(caret, nullptr);
        PalvoEngine_GameObject_set_layer(go, PalvoEngine_GameObject_get_layer(GameObjectOf(__this), nullptr), nullptr);
        __this->m_CaretRectTransform = reinterpret_cast<PalvoEngine_RectTransform*>(PalvoEngine_GameObject_AddComponent_Type(go, TypeOf(ids::kType_PalvoEngine_RectTransform), nullptr));
        __this->m_CaretRenderer = reinterpret_cast<PalvoEngine_CanvasRenderer*>(PalvoEngine_GameObject_AddComponent_Type(go, TypeOf(ids::kType_PalvoEngine_CanvasRenderer), nullptr));
        PalvoEngine_CanvasRenderer_SetMaterial_Material_Texture(__this->m_CaretRenderer, PalvoEngine_UI_Graphic_get_defaultGraphicMaterial(nullptr),
                                                                reinterpret_cast<PalvoEngine_Texture*>(PalvoEngine_Texture2D_get_whiteTexture(nullptr)), nullptr);
        auto* element = reinterpret_cast<PalvoEngine_UI_LayoutElement*>(PalvoEngine_GameObject_AddComponent_Type(go, TypeOf(ids::kType_PalvoEngine_UI_LayoutElement), nullptr));
        // Keeps a layout group on the shared parent from giving the caret a place of its own. Its
        // position is copied from the label in the next step.
        Virtual<void>(element, ids::kSlot_PalvoEngine_UI_LayoutElement_set_ignoreLayout, true);
        PalvoEngine_UI_InputField_AssignPositioningIfNeeded(__this, nullptr);
    }
    // Without a live label no renderer could be created, so there is nothing to draw on.
    if (!IsLive(__this->m_CaretRenderer)) return;
    if (!__this->m_CaretMesh)
    {
        __this->m_CaretMesh = As<PalvoEngine_Mesh>(NewObject(ids::kType_PalvoEngine_Mesh));
        PalvoEngine_Mesh__ctor(__this->m_CaretMesh, nullptr);
    }
    // The same mesh is filled again at each rebuild and then handed to the renderer. For an
    // unfocused field this gives an empty mesh, which is how an old caret disappears.
    PalvoEngine_UI_InputField_FillCaretMesh(__this, __this->m_CaretMesh, nullptr);
    PalvoEngine_CanvasRenderer_SetMesh(__this->m_CaretRenderer, __this->m_CaretMesh, nullptr);
}

void PalvoEngine_UI_InputField_AssignPositioningIfNeeded(Field* __this, const KovraMethodInfo*)
{
    if (!IsLive(__this->m_TextComponent) || !IsLive(__this->m_CaretRectTransform)) return;
    // The caret mesh is computed in the label's local coordinates, so its transform must match the
    // label's in placement, anchors, size and pivot. LateUpdate repeats the copy during keyboard
    // editing, since the label may move then.
    PalvoEngine_RectTransform* from = PalvoEngine_UI_Graphic_get_rectTransform(__this->m_TextComponent, nullptr);
    PalvoEngine_RectTransform* to = __this->m_CaretRectTransform;
    PalvoEngine_Transform_set_localPosition(to, PalvoEngine_Transform_get_localPosition(from, nullptr), nullptr);
    PalvoEngine_Transform_set_localRotation(to, PalvoEngine_Transform_get_localRotation(from, nullptr), nullptr);
    PalvoEngine_Transform_set_localScale(to, PalvoEngine_Transform_get_localScale(from, nullptr), nullptr);
    PalvoEngine_RectTransform_set_anchorMin(to, PalvoEngine_RectTransform_get_anchorMin(from, nullptr), nullptr);
    PalvoEngine_RectTransform_set_anchorMax(to, PalvoEngine_RectTransform_get_anchorMax(from, nullptr), nullptr);
    PalvoEngine_RectTransform_set_anchoredPosition(to, PalvoEngine_RectTransform_get_anchoredPosition(from, nullptr), nullptr);
    PalvoEngine_RectTransform_set_sizeDelta(to, PalvoEngine_RectTransform_get_sizeDelta(from, nullptr), nullptr);
    PalvoEngine_RectTransform_set_pivot(to, PalvoEngine_RectTransform_get_pivot(from, nullptr), nullptr);
}

void PalvoEngine_UI_InputField_FillCaretMesh(Field* __this, PalvoEngine_Mesh* vbo, const KovraMethodInfo*)
{
    auto* vh = As<PalvoEngine_UI_VertexHelper>(NewObject(ids::kType_PalvoEngine_UI_VertexHelper));
    PalvoEngine_UI_VertexHelper__ctor_0(vh, nullptr);
    // An unfocused field adds no vertices, and the fill below then empties the mesh.
    if (NullCheck(__this)->m_AllowInput && IsLive(__this->m_TextComponent))
    {
        const PalvoEngine_Rect r = RectangleOf(PalvoEngine_UI_Graphic_get_rectTransform(__this->m_TextComponent, nullptr));
        const PalvoEngine_Vector2 pivot = PalvoEngine_UI_Text_GetAnchorPivot(PalvoEngine_UI_Text_get_alignment(__this->m_TextComponent, nullptr), nullptr);
        // Finds how far the label's alignment point is moved when it is snapped to pixels. The
        // caret has to follow the same shift, or it would sit a fraction of a pixel beside the
        // letters.
        const PalvoEngine_Vector2 ref = V2(r.m_XMin + (r.m_Width) * pivot.x, r.m_YMin + (r.m_Height) * pivot.y);
        const PalvoEngine_Vector2 adjusted = PalvoEngine_UI_Graphic_PixelAdjustPoint(__this->m_TextComponent, ref, nullptr);
        PalvoEngine_Vector2 offset = V2(adjusted.x - ref.x + r.m_Width * pivot.x, adjusted.y - ref.y + r.m_Height * pivot.y);
        // Subtracting the nearest whole number leaves the fraction, between -0.5 and 0.5. An
        // offset of 12.3 becomes 0.3, and 12.7 becomes -0.3.
        offset.x -= PalvoEngine_Mathf_Floor(offset.x + 0.5f, nullptr);
        offset.y -= PalvoEngine_Mathf_Floor(offset.y + 0.5f, nullptr);
        if (!PalvoEngine_UI_InputField_get_hasTextSelection(__this, nullptr))
            PalvoEngine_UI_InputField_GenerateCaret(__this, vh, offset, nullptr);
        else
            PalvoEngine_UI_InputField_GenerateHighlight(__this, vh, offset, nullptr);
    }
    PalvoEngine_UI_VertexHelper_FillMesh(vh, vbo, nullptr);
    // Disposing comes after the fill, because the helper holds the vertices until they have been
    // copied into the mesh.
    PalvoEngine_UI_VertexHelper_Dispose(vh, nullptr);
}

void PalvoEngine_UI_InputField_GenerateCaret(Field* __this, PalvoEngine_UI_VertexHelper* vbo, PalvoEngine_Vector2 roundingOffset, const KovraMethodInfo*)
{
    // In the hidden half of the blink no quad is added, so the rebuilt mesh is empty.
    if (!__this->m_CaretVisible) return;
    PalvoEngine_TextGenerator* gen = PalvoEngine_UI_Text_get_generator(__this->m_TextComponent, nullptr);
    if (!gen || LineCount(gen) <= 0) return;
    const float width = static_cast<float>(__this->m_CaretWidth);
    // The label's generator knows only the visible piece, so the caret is counted from the start
    // of that piece. With a caret at 15 and a window from 12, entry 3 is used.
    int32_t pos = Pos(__this) - __this->m_DrawStart;
    if (pos < 0) pos = 0;
    const float ppu = PalvoEngine_UI_Text_get_pixelsPerUnit(__this->m_TextComponent, nullptr);
    // The position may equal the visible count, which is the place after the last character,
    // provided the list has an entry for it. Otherwise the caret goes to x = 0.
    float x = pos <= VisibleCount(gen) && pos < CharCount(gen) ? Char(gen, pos).cursorPos.x : 0.0f;
    // The generator works in pixels and the mesh in the label's units, so the position, the line
    // top and the line height are each divided by the same factor.
    x /= ppu;
    const PalvoEngine_Rect r = RectangleOf(PalvoEngine_UI_Graphic_get_rectTransform(__this->m_TextComponent, nullptr));
    // Trailing characters can extend past the label, so the caret is held at its right edge.
    if (x > r.m_XMin + r.m_Width) x = r.m_XMin + r.m_Width;
    const PalvoEngine_UILineInfo line = Line(gen, PalvoEngine_UI_InputField_DetermineCharacterLine(pos, gen, nullptr));
    const float top = line.topY / ppu;
    const float height = static_cast<float>(line.height) / ppu;
    PalvoEngine_UIVertex v = SimpleVertex();
    v.color = PalvoEngine_Color32_op_Implicit_Color(PalvoEngine_UI_InputField_get_caretColor(__this, nullptr), nullptr);
    // Corners run from bottom left to bottom right, top right and top left. With x = 10, width 1,
    // top 8 and height 16 they are (10, -8), (11, -8), (11, 8) and (10, 8). The two triangles
    // below share the diagonal.
    const float xs[4] = {x, x + width, x + width, x};
    const float ys[4] = {top - height, top - height, top, top};
    const int32_t k = PalvoEngine_UI_VertexHelper_get_currentVertCount(vbo, nullptr);
    for (int32_t i = 0; i < 4; ++i)
    {
        v.position.x = xs[i] + roundingOffset.x;
        v.position.y = ys[i] + roundingOffset.y;
        v.position.z = 0.0f;
        PalvoEngine_UI_VertexHelper_AddVert_UIVertex(vbo, v, nullptr);
    }
    PalvoEngine_UI_VertexHelper_AddTriangle(vbo, k, k + 1, k + 2, nullptr);
    PalvoEngine_UI_VertexHelper_AddTriangle(vbo, k + 2, k + 3, k, nullptr);
    PalvoEngine_Vector2 cursor = V2(x, static_cast<float>(PalvoEngine_Screen_get_height(MethodOf(ids::kMethod_PalvoEngine_Screen_get_height))) - top);
    PalvoEngine_Input_set_compositionCursorPos(cursor, MethodOf(ids::kMethod_PalvoEngine_Input_set_compositionCursorPos));
}

void PalvoEngine_UI_InputField_GenerateHighlight(Field* __this, PalvoEngine_UI_VertexHelper* vbo, PalvoEngine_Vector2 roundingOffset, const KovraMethodInfo*)
{
    // Both ends are made relative to the visible piece. An end left of the window becomes 0, so a
    // selection that begins outside is drawn from the left edge.
    int32_t a = Pos(__this) - __this->m_DrawStart, b = SelectPos(__this) - __this->m_DrawStart;
    a = a < 0 ? 0 : a;
    b = b < 0 ? 0 : b;
    int32_t start = a < b ? a : b;
    // The higher end is exclusive, and the loop works with the last selected index, hence the 1
    // subtracted. Ends 2 and 9 mean characters 2 to 8.
    const int32_t last = (a > b ? a : b) - 1;
    PalvoEngine_TextGenerator* gen = PalvoEngine_UI_Text_get_generator(__this->m_TextComponent, nullptr);
    if (!gen || LineCount(gen) <= 0) return;
    const float ppu = PalvoEngine_UI_Text_get_pixelsPerUnit(__this->m_TextComponent, nullptr);
    const PalvoEngine_Rect r = RectangleOf(PalvoEngine_UI_Graphic_get_rectTransform(__this->m_TextComponent, nullptr));
    int32_t line = PalvoEngine_UI_InputField_DetermineCharacterLine(start, gen, nullptr);
    int32_t lineEnd = PalvoEngine_UI_InputField_GetLineEndPosition(gen, line, nullptr);
    PalvoEngine_UIVertex v = SimpleVertex();
    v.color = PalvoEngine_Color32_op_Implicit_Color(__this->m_SelectionColor, nullptr);
    const int32_t visible = VisibleCount(gen);
    const int32_t chars = CharCount(gen);
    for (int32_t i = start; i <= last && i < visible && i < chars; ++i)
    {
        // A quad is made at the end of a line or at the last selected character. For characters 2
        // to 8 with a line end at 5, the quads cover 2 to 4 and 5 to 8.
        if (i + 1 != lineEnd && i != last) continue;
        const PalvoEngine_UILineInfo info = Line(gen, line < LineCount(gen) ? line : LineCount(gen) - 1);
        const float left = Char(gen, start).cursorPos.x / ppu;
        const float top = info.topY / ppu;
        float right = (Char(gen, i).cursorPos.x + Char(gen, i).charWidth) / ppu;
        const float bottom = top - static_cast<float>(info.height) / ppu;
        // A right edge beyond the label is cut at its border. One that falls left of the label is
        // also moved to the right border, so that line is filled to its full width.
        if (right > r.m_XMin + r.m_Width || right < r.m_XMin) right = r.m_XMin + r.m_Width;
        const float xs[4] = {left, right, right, left};
        const float ys[4] = {bottom, bottom, top, top};
        // Several lines add to the same helper, so the triangle indices start from the number of
        // vertices already there.
        const int32_t k = PalvoEngine_UI_VertexHelper_get_currentVertCount(vbo, nullptr);
        for (int32_t c = 0; c < 4; ++c)
        {
            v.position.x = xs[c] + roundingOffset.x;
            v.position.y = ys[c] + roundingOffset.y;
            v.position.z = 0.0f;
            PalvoEngine_UI_VertexHelper_AddVert_UIVertex(vbo, v, nullptr);
        }
        PalvoEngine_UI_VertexHelper_AddTriangle(vbo, k, k + 1, k + 2, nullptr);
        PalvoEngine_UI_VertexHelper_AddTriangle(vbo, k + 2, k + 3, k, nullptr);
        // The next quad begins after this one. The line number may step past the last line here;
        // the end lookup and the clamp on the line index both allow for that.
        start = i + 1;
        ++line;
        lineEnd = PalvoEngine_UI_InputField_GetLineEndPosition(gen, line, nullptr);
    }
}

// ---- activation and the on-screen keyboard --------------------------------------------------------
bool PalvoEngine_UI_InputField_InPlaceEditing(Field*, const KovraMethodInfo*) { return !KeyboardSupported(); }

void PalvoEngine_UI_InputField_ActivateInputField(Field* __this, const KovraMethodInfo*)
{
    if (!IsLive(NullCheck(__this)->m_TextComponent) || !IsLive(PalvoEngine_UI_Text_get_font(__this->m_TextComponent, nullptr))) return;
    if (!Active(__this) || !Interactable(__this)) return;
    // The field is still focused but its keyboard was put away. It is shown again with the stored
    // text.
    if (__this->m_AllowInput && __this->m_TouchKeyboard && !PalvoEngine_TouchScreenKeyboard_get_active(__this->m_TouchKeyboard, nullptr))
    {
        PalvoEngine_TouchScreenKeyboard_set_active(__this->m_TouchKeyboard, true, nullptr);
        PalvoEngine_TouchScreenKeyboard_set_text(__this->m_TouchKeyboard, __this->m_Text, nullptr);
    }
    // Records the wish to focus, and LateUpdate carries it out. For a field already focused,
    // LateUpdate just clears the flag again.
    __this->m_ActivateNextUpdate = true;
}

void PalvoEngine_UI_InputField_ActivateInputFieldInternal(Field* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_EventSystem* system = PalvoEngine_UI_EventSystem_get_current(MethodOf(ids::kMethod_PalvoEngine_UI_EventSystem_get_current));
    PalvoEngine_GameObject* self = GameObjectOf(__this);
    // The field makes itself the selected object before the keyboard opens, because the text
    // getter accepts the keyboard's text only from the selected object. An object already selected
    // is not selected again.
    if (IsLive(system) &&
        !PalvoEngine_Object_op_Equality(reinterpret_cast<PalvoEngine_Object*>(PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(system, nullptr)),
                                        reinterpret_cast<PalvoEngine_Object*>(self), nullptr))
        PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject(system, self, nullptr);
    if (KeyboardSupported())
    {
        if (PalvoEngine_Input_get_touchSupported(MethodOf(ids::kMethod_PalvoEngine_Input_get_touchSupported)))
            PalvoEngine_TouchScreenKeyboard_set_hideInput(PalvoEngine_UI_InputField_get_shouldHideMobileInput(__this, nullptr),
                                                          MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_set_hideInput));
        // Input type 2 opens the keyboard in its password form. Type 1 asks for correction of the
        // typed text, which is left off for a password.
        const bool password = __this->m_InputType == 2;
        __this->m_TouchKeyboard = PalvoEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean_Boolean_String(
            __this->m_Text, __this->m_KeyboardType, !password && __this->m_InputType == 1, PalvoEngine_UI_InputField_get_multiLine(__this, nullptr), password, false,
            Text(ids::kLiteral_UIEmpty), MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean_Boolean_String));
        PalvoEngine_UI_InputField_MoveTextEnd(__this, false, nullptr);
    }
    else
    {
        // Turns on composition for editing in place; DeactivateInputField turns it off again.
        // Selecting all the text means that the first typed character replaces it.
        PalvoEngine_Input_set_imeCompositionMode(1, MethodOf(ids::kMethod_PalvoEngine_Input_set_imeCompositionMode));
        PalvoEngine_UI_InputField_SelectAll(__this, nullptr);
    }
    // Has to precede the two calls at the end: SetCaretVisible returns at once for an unfocused
    // field, and UpdateLabel would show the whole text without a draw range.
    __this->m_AllowInput = true;
    // Kept for a cancelled edit, so that DeactivateInputField can put the text back. The cancel
    // mark of the previous edit is cleared with it.
    __this->m_OriginalText = Current(__this);
    __this->m_WasCanceled = false;
    PalvoEngine_UI_InputField_SetCaretVisible(__this, nullptr);
    PalvoEngine_UI_InputField_UpdateLabel(__this, nullptr);
}

// Once the focusing press has been shown, the field stays highlighted until it is deactivated.
void PalvoEngine_UI_InputField_DoStateTransition(Field* __this, int32_t state, bool instant, const KovraMethodInfo*)
{
    // The flag is cleared in DeactivateInputField. Until then each requested state, including the
    // one for leaving the field with the pointer, is replaced by 1.
    if (NullCheck(__this)->m_FocusTransitionDone)
        state = 1;
    else if (state == 2)
        __this->m_FocusTransitionDone = true;
    PalvoEngine_UI_Selectable_DoStateTransition(__this, state, instant, nullptr);
}

void PalvoEngine_UI_InputField_LateUpdate(Field* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_ActivateNextUpdate)
    {
        // Cleared before acting on it, so one request is handled once. After an activation the
        // method returns, and the keyboard is first read in a later update.
        __this->m_ActivateNextUpdate = false;
        if (!__this->m_AllowInput)
        {
            PalvoEngine_UI_InputField_ActivateInputFieldInternal(__this, nullptr);
            return;
        }
    }
    // From here on the code serves the touch keyboard alone. Editing in place gets its keys
    // through OnUpdateSelected.
    if (!KeyboardSupported() || !__this->m_AllowInput) return;
    PalvoEngine_UI_InputField_AssignPositioningIfNeeded(__this, nullptr);
    PalvoEngine_TouchScreenKeyboard* keyboard = __this->m_TouchKeyboard;
    if (!keyboard || !PalvoEngine_TouchScreenKeyboard_get_active(keyboard, nullptr))
    {
        if (keyboard)
        {
            // The keyboard was closed from outside, so its last text is taken over first. The
            // cancel mark must be set before the deselection below, because that is where a
            // cancelled text is replaced by the original.
            if (!__this->m_ReadOnly) PalvoEngine_UI_InputField_set_text(__this, PalvoEngine_TouchScreenKeyboard_get_text(keyboard, nullptr), nullptr);
            if (PalvoEngine_TouchScreenKeyboard_get_wasCanceled(keyboard, nullptr)) __this->m_WasCanceled = true;
        }
        // Called through the slot so that an overriding method sees the end of the edit too. There
        // is no pointer or key behind it, so the event argument is null.
        Virtual<void>(__this, ids::kSlot_PalvoEngine_UI_Selectable_OnDeselect, static_cast<PalvoEngine_UI_EventInfo*>(nullptr));
        return;
    }
    System_String* typed = PalvoEngine_TouchScreenKeyboard_get_text(keyboard, nullptr);
    // Compares with m_Text and not with the getter, which would return the keyboard's own text and
    // find no difference.
    if (!Equal(__this->m_Text, typed))
    {
        // A read-only field does not take over what was typed; the keyboard gets the stored text
        // back.
        if (__this->m_ReadOnly)
            PalvoEngine_TouchScreenKeyboard_set_text(keyboard, __this->m_Text, nullptr);
        else
        {
            // Rebuilt into one buffer as long as the keyboard's text (a copy, overwritten from the
            // start): a fresh string per character would make a long text quadratic.
            const int32_t n = Length(typed);
            System_String* built = As<System_String>(NewStringUtf16(&NullCheck(typed)->start_char, n));
            char16_t* units = &built->start_char;
            const int32_t limit = __this->m_CharacterLimit;
            int32_t count = 0;
            for (int32_t i = 0; i < n; ++i)
            {
                char16_t c = At(typed, i);
                // Units 13 and 3 are treated as a line feed, so the tests below need to know one
                // line end only.
                if (c == 13 || c == 3) c = 10;
                if (__this->m_ValidateInput)
                    c = PalvoEngine_UI_InputField_ValidateInputCallback_Invoke(__this->m_ValidateInput, As<System_String>(NewStringUtf16(units, count)), count, c,
                                                                               MethodOf(ids::kMethod_PalvoEngine_UI_InputField_ValidateInputCallback_Invoke));
                else if (__this->m_CharacterValidation != 0)
                    c = ValidateUnits(__this, units, count, count, c, false);
                // With line type 1 a line feed ends the edit. The text before it is stored and
                // sent to the keyboard, and what follows it is dropped.
                if (__this->m_LineType == 1 && c == 10)
                {
                    // The text before the line feed keeps the limit too.
                    __this->m_Text = As<System_String>(NewStringUtf16(units, limit > 0 && count > limit ? limit : count));
                    PalvoEngine_TouchScreenKeyboard_set_text(keyboard, __this->m_Text, nullptr);
                    Virtual<void>(__this, ids::kSlot_PalvoEngine_UI_Selectable_OnDeselect, static_cast<PalvoEngine_UI_EventInfo*>(nullptr));
                    return;
                }
                // A refused character leaves no gap. With validation 1, "a1b2" becomes "12". The
                // count is at most i here, so the writes stay inside the buffer.
                if (c != 0) units[count++] = c;
            }
            // The limit is applied to the accepted characters, after refused ones are gone. With a
            // limit of 3, "a1b2c3" under validation 1 keeps all of "123".
            __this->m_Text = As<System_String>(NewStringUtf16(units, limit > 0 && count > limit ? limit : count));
            const int32_t end = Length(__this->m_Text);
            SetPos(__this, end);
            SetSelectPos(__this, end);
            // The keyboard is corrected only if the filter or the limit changed something.
            // Afterwards both texts are equal, so the next update does not repeat the work or send
            // another event.
            if (!Equal(__this->m_Text, typed)) PalvoEngine_TouchScreenKeyboard_set_text(keyboard, __this->m_Text, nullptr);
            PalvoEngine_UI_InputField_SendOnValueChangedAndUpdateLabel(__this, nullptr);
        }
    }
    // Tested after the text was taken over, so the last characters typed before the keyboard was
    // confirmed are not lost.
    if (PalvoEngine_TouchScreenKeyboard_get_done(keyboard, nullptr))
    {
        if (PalvoEngine_TouchScreenKeyboard_get_wasCanceled(keyboard, nullptr)) __this->m_WasCanceled = true;
        Virtual<void>(__this, ids::kSlot_PalvoEngine_UI_Selectable_OnDeselect, static_cast<PalvoEngine_UI_EventInfo*>(nullptr));
    }
}

void PalvoEngine_UI_InputField_OnSelect(Field* __this, PalvoEngine_UI_EventInfo* eventData, const KovraMethodInfo*)
{
    PalvoEngine_UI_Selectable_OnSelect(__this, eventData, nullptr);
    // On platform 31 selecting the field does not start editing; a click or a submit is needed
    // there.
    if (PalvoEngine_Application_get_platform(MethodOf(ids::kMethod_PalvoEngine_Application_get_platform)) != 31)
        PalvoEngine_UI_InputField_ActivateInputField(__this, nullptr);
}

void PalvoEngine_UI_InputField_OnPointerClick(Field* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    // Only button 0 focuses the field.
    if (NullCheck(eventData)->button != 0) return;
    PalvoEngine_UI_InputField_ActivateInputField(__this, nullptr);
}

void PalvoEngine_UI_InputField_DeactivateInputField(Field* __this, const KovraMethodInfo*)
{
    if (!NullCheck(__this)->m_AllowInput) return;
    __this->m_FocusTransitionDone = false;
    // Cleared before anything that can call listeners. If one of them deactivates the field again,
    // the test at the top returns, and the end event is not sent twice.
    __this->m_AllowInput = false;
    if (IsLive(__this->m_TextComponent) && Interactable(__this))
    {
        // Runs while the keyboard is still held, so the restored text is sent there as well and
        // does not come back as a typed change. If the text was different, listeners get a change
        // event before the end event.
        if (__this->m_WasCanceled) PalvoEngine_UI_InputField_set_text(__this, __this->m_OriginalText, nullptr);
        if (__this->m_TouchKeyboard)
        {
            // Put away and then released. From here on the text getter falls through to m_Text,
            // and MayDrag no longer finds a keyboard.
            PalvoEngine_TouchScreenKeyboard_set_active(__this->m_TouchKeyboard, false, nullptr);
            __this->m_TouchKeyboard = nullptr;
        }
        __this->m_CaretPosition = __this->m_CaretSelectPosition = 0;
        PalvoEngine_UI_InputField_SendOnSubmit(__this, nullptr);
        PalvoEngine_Input_set_imeCompositionMode(0, MethodOf(ids::kMethod_PalvoEngine_Input_set_imeCompositionMode));
    }
    // The field now counts as unfocused, so the queued rebuild produces an empty mesh and removes
    // the caret or highlight.
    PalvoEngine_UI_InputField_MarkGeometryAsDirty(__this, nullptr);
}

void PalvoEngine_UI_InputField_OnDeselect(Field* __this, PalvoEngine_UI_EventInfo* eventData, const KovraMethodInfo*)
{
    PalvoEngine_UI_InputField_DeactivateInputField(__this, nullptr);
    PalvoEngine_UI_Selectable_OnDeselect(__this, eventData, nullptr);
}

void PalvoEngine_UI_InputField_OnSubmit(Field* __this, PalvoEngine_UI_EventInfo*, const KovraMethodInfo*)
{
    if (!Active(__this) || !Interactable(__this)) return;
    // Like a click, a submit sets the flag and leaves the activation to LateUpdate. A field
    // already being edited is left alone.
    if (!__this->m_AllowInput) __this->m_ActivateNextUpdate = true;
}

// ---- pointer presses and the point-to-index mapping ----------------------------------------------
bool PalvoEngine_UI_InputField_MayDrag(Field* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    // Shared by the press and the three drag handlers. A held keyboard rules them out, because the
    // caret is then placed by the keyboard and not by the pointer.
    return Active(__this) && Interactable(__this) && NullCheck(eventData)->button == 0 && IsLive(__this->m_TextComponent) && !__this->m_TouchKeyboard;
}

void PalvoEngine_UI_InputField_OnPointerDown(Field* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    if (!PalvoEngine_UI_InputField_MayDrag(__this, eventData, nullptr)) return;
    PalvoEngine_UI_EventSystem* system = PalvoEngine_UI_EventSystem_get_current(MethodOf(ids::kMethod_PalvoEngine_UI_EventSystem_get_current));
    if (IsLive(system)) PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject_EventInfo(system, GameObjectOf(__this), reinterpret_cast<PalvoEngine_UI_EventInfo*>(eventData), nullptr);
    // Remembers whether the field was focused before this press, so that a first press can be told
    // from one that places the caret.
    const bool hadFocus = __this->m_AllowInput;
    PalvoEngine_UI_Selectable_OnPointerDown(__this, eventData, nullptr);
    // The keyboard is supported but not open. OnSelect is called directly, since an object that is
    // already selected may get no new select event from the event system.
    if (KeyboardSupported() && !(__this->m_TouchKeyboard && PalvoEngine_TouchScreenKeyboard_get_active(__this->m_TouchKeyboard, nullptr)))
    {
        Virtual<void>(__this, ids::kSlot_PalvoEngine_UI_Selectable_OnSelect, reinterpret_cast<PalvoEngine_UI_EventInfo*>(eventData));
        return;
    }
    // A press that focuses the field keeps the selection its activation made.
    if (hadFocus)
    {
        const PalvoEngine_Vector2 local = PalvoEngine_UI_InputField_ScreenToLocal(__this, eventData->position, nullptr);
        // The hit test counts within the visible piece, so the start of the window is added. With
        // a window from 12 and a hit at 3, the caret goes to 15. Both ends are set, which closes a
        // selection.
        const int32_t at = PalvoEngine_UI_InputField_GetCharacterIndexFromPosition(__this, local, nullptr) + __this->m_DrawStart;
        SetPos(__this, at);
        SetSelectPos(__this, at);
    }
    PalvoEngine_UI_InputField_UpdateLabel(__this, nullptr);
    Virtual<void>(eventData, ids::kSlot_PalvoEngine_UI_EventInfoBase_Use);
}

PalvoEngine_Vector2 PalvoEngine_UI_InputField_ScreenToLocal(Field* __this, PalvoEngine_Vector2 screen, const KovraMethodInfo*)
{
    PalvoEngine_Canvas* canvas = PalvoEngine_UI_Graphic_get_canvas(NullCheck(__this)->m_TextComponent, nullptr);
    if (!IsLive(canvas)) return screen;
    // In render mode 0 screen positions serve as world positions, so the label's inverse transform
    // is enough to reach its local space. Without a live canvas the point is returned as it came.
    if (PalvoEngine_Canvas_get_renderMode(canvas, nullptr) == 0)
    {
        PalvoEngine_Vector3 p;
        p.x = screen.x;
        p.y = screen.y;
        p.z = 0.0f;
        const PalvoEngine_Vector3 local = PalvoEngine_Transform_InverseTransformPoint(TransformOf(__this->m_TextComponent), p, nullptr);
        return V2(local.x, local.y);
    }
    // Camera-space and world canvases: the ray cast onto the text's plane is not built yet.
    return V2(0.0f, 0.0f);
}

int32_t PalvoEngine_UI_InputField_GetCharacterIndexFromPosition(Field* __this, PalvoEngine_Vector2 pos, const KovraMethodInfo*)
{
    PalvoEngine_TextGenerator* gen = PalvoEngine_UI_Text_get_generator(NullCheck(__this)->m_TextComponent, nullptr);
    const int32_t lines = LineCount(gen);
    if (lines <= 0) return 0;
    const int32_t line = PalvoEngine_UI_InputField_GetUnclampedCharacterLineFromPosition(__this, pos, gen, nullptr);
    // The line can be -1 for a point above the text or the line count for one below it. These give
    // the start and the end of the visible text.
    if (line < 0) return 0;
    if (line >= lines) return VisibleCount(gen);
    const float ppu = PalvoEngine_UI_Text_get_pixelsPerUnit(__this->m_TextComponent, nullptr);
    const int32_t end = PalvoEngine_UI_InputField_GetLineEndPosition(gen, line, nullptr);
    for (int32_t i = Line(gen, line).startCharIdx; i < end && i < VisibleCount(gen) && i < CharCount(gen); ++i)
    {
        const PalvoEngine_UICharInfo c = Char(gen, i);
        const float x0 = c.cursorPos.x / ppu;
        const float w = c.charWidth / ppu;
        // Chooses the nearer edge of the character. With a left edge at 20 and a width of 10, a
        // point at 24 gives index i, while 26 is nearer to the right edge and the loop goes on to
        // the next character.
        if (pos.x - x0 < x0 + w - pos.x) return i;
    }
    return end;
}

int32_t PalvoEngine_UI_InputField_GetUnclampedCharacterLineFromPosition(Field* __this, PalvoEngine_Vector2 pos, PalvoEngine_TextGenerator* generator, const KovraMethodInfo*)
{
    // A single-line field has one line to choose, so the height of the point does not matter.
    if (!PalvoEngine_UI_InputField_get_multiLine(__this, nullptr)) return 0;
    // Line tops and heights are in the generator's pixels, so the point is scaled up to them.
    // Values fall from line to line, since y grows upwards.
    const float y = pos.y * PalvoEngine_UI_Text_get_pixelsPerUnit(__this->m_TextComponent, nullptr);
    float previousBottom = 0.0f;
    const int32_t lines = LineCount(generator);
    for (int32_t k = 0; k < lines; ++k)
    {
        const PalvoEngine_UILineInfo info = Line(generator, k);
        const float top = info.topY;
        const float bottom = top - static_cast<float>(info.height);
        // The point lies above this line, so it is in the gap after the previous one, and the
        // middle of the gap decides. With a bottom at -20 and the next top at -24 the border is
        // -22: a point at -21 belongs to the upper line, one at -23 to the lower. Above the first
        // line the result can be -1.
        if (y > top) return y > top - 0.5f * (top - previousBottom) ? k - 1 : k;
        if (y > bottom) return k;
        previousBottom = bottom;
    }
    return lines;
}

// ---- keys and commands while editing in place ----------------------------------------------------
System_String* PalvoEngine_UI_InputField_get_clipboard(const KovraMethodInfo*)
{
    return PalvoEngine_GUIUtility_get_systemCopyBuffer(MethodOf(ids::kMethod_PalvoEngine_GUIUtility_get_systemCopyBuffer));
}

void PalvoEngine_UI_InputField_set_clipboard(System_String* value, const KovraMethodInfo*)
{
    PalvoEngine_GUIUtility_set_systemCopyBuffer(value, MethodOf(ids::kMethod_PalvoEngine_GUIUtility_set_systemCopyBuffer));
}

void PalvoEngine_UI_InputField_OnUpdateSelected(Field* __this, PalvoEngine_UI_EventInfo* eventData, const KovraMethodInfo*)
{
    if (!PalvoEngine_UI_InputField_get_isFocused(__this, nullptr)) return;
    bool consumed = false;
    bool finished = false;
    PalvoEngine_Event* e = __this->m_ProcessingEvent;
    // The flag is tested before the pop, so no further event is taken from the queue once a key
    // has ended the edit.
    while (!finished && PalvoEngine_Event_PopEvent(e, MethodOf(ids::kMethod_PalvoEngine_Event_PopEvent)))
    {
        if (PalvoEngine_Event_get_rawType(NullCheck(e), MethodOf(ids::kMethod_PalvoEngine_Event_get_rawType)) == 4)
        {
            // KeyPressed returns 1 for a key that ends the edit and 0 otherwise. The call is
            // virtual, so an override can handle keys first.
            if (Virtual<int32_t>(__this, ids::kSlot_PalvoEngine_UI_InputField_KeyPressed, e) == 1)
            {
                PalvoEngine_UI_InputField_DeactivateInputField(__this, nullptr);
                PalvoEngine_UI_InputField_UpdateLabel(__this, nullptr);
                // The events behind a finishing key stay queued for the next update.
                finished = true;
                // The label was refreshed just above, so the common refresh after the loop is not
                // needed.
                consumed = false;
                continue;
            }
            consumed = true;
        }
        const int32_t type = PalvoEngine_Event_get_type(e, MethodOf(ids::kMethod_PalvoEngine_Event_get_type));
        // Besides keys, the queue carries named commands. Of these the select-all command is
        // handled, whichever of the two event types brings it.
        if (type == 13 || type == 14)
        {
            System_String* name = PalvoEngine_Event_get_commandName(e, MethodOf(ids::kMethod_PalvoEngine_Event_get_commandName));
            if (name && Equal(name, Text(ids::kLiteral_UIFieldSelectAll)))
            {
                PalvoEngine_UI_InputField_SelectAll(__this, nullptr);
                consumed = true;
            }
        }
    }
    // One refresh serves all events popped in this pass, since the editing methods change text and
    // caret without laying out each character.
    if (consumed) PalvoEngine_UI_InputField_UpdateLabel(__this, nullptr);
    Virtual<void>(NullCheck(eventData), ids::kSlot_PalvoEngine_UI_EventInfoBase_Use);
}

void PalvoEngine_UI_InputField_ProcessEvent(Field* __this, PalvoEngine_Event* e, const KovraMethodInfo*)
{
    // Handles a single event supplied by the caller. The result is ignored, so a finishing key
    // does not deactivate the field here, and a typed character needs a label update by the
    // caller.
    Virtual<int32_t>(NullCheck(__this), ids::kSlot_PalvoEngine_UI_InputField_KeyPressed, e);
}

int32_t PalvoEngine_UI_InputField_KeyPressed(Field* __this, PalvoEngine_Event* evt, const KovraMethodInfo*)
{
    const int32_t mods = PalvoEngine_Event_get_modifiers(NullCheck(evt), MethodOf(ids::kMethod_PalvoEngine_Event_get_modifiers));
    const int32_t platform = PalvoEngine_Application_get_platform(MethodOf(ids::kMethod_PalvoEngine_Application_get_platform));
    // The modifier for commands is bit 8 on platforms 0, 1 and 3, and bit 2 on the others.
    const bool command = (mods & ((platform == 0 || platform == 1 || platform == 3) ? 8 : 2)) != 0;
    const bool shift = (mods & 1) != 0;
    // True for the command modifier with neither shift nor bit 4 held. On a platform that uses bit
    // 2, modifiers of 3 mean command and shift together, so the letter shortcuts below do not
    // apply.
    const bool ctrlOnly = command && (mods & 4) == 0 && !shift;
    const bool password = NullCheck(__this)->m_InputType == 2;
    switch (PalvoEngine_Event_get_keyCode(evt, MethodOf(ids::kMethod_PalvoEngine_Event_get_keyCode)))
    {
    case 8: PalvoEngine_UI_InputField_Backspace(__this, nullptr); return 0;
    case 127: PalvoEngine_UI_InputField_ForwardSpace(__this, nullptr); return 0;
    case 13:
    case 271:
        // For line type 2 Enter goes on to the character code below and inserts a line feed. For
        // the other line types it ends the edit.
        if (__this->m_LineType != 2) return 1;
        break;
    // Marks the edit as cancelled and ends it. The original text is put back later, when
    // DeactivateInputField finds the mark.
    case 27: __this->m_WasCanceled = true; return 1;
    case 97:
        // Without the exact modifier the key is an ordinary letter. The break leads to the
        // character code below, as it does for the other shortcut letters.
        if (!ctrlOnly) break;
        PalvoEngine_UI_InputField_SelectAll(__this, nullptr);
        return 0;
    case 99:
        if (!ctrlOnly) break;
        // For a password the UIEmpty text goes to the clipboard instead of the selection, so
        // hidden text cannot be copied out. Cutting follows the same rule.
        PalvoEngine_UI_InputField_set_clipboard(password ? Text(ids::kLiteral_UIEmpty) : PalvoEngine_UI_InputField_GetSelectedString(__this, nullptr), nullptr);
        return 0;
    case 118:
        if (!ctrlOnly) break;
        // Pasted text takes the same path as typed characters, so validation and the limit apply
        // to each of them.
        Virtual<void>(__this, ids::kSlot_PalvoEngine_UI_InputField_Append_String, PalvoEngine_UI_InputField_get_clipboard(nullptr));
        return 0;
    case 120:
        if (!ctrlOnly) break;
        PalvoEngine_UI_InputField_set_clipboard(password ? Text(ids::kLiteral_UIEmpty) : PalvoEngine_UI_InputField_GetSelectedString(__this, nullptr), nullptr);
        // The selection is copied before it is deleted. Delete does not notify anyone, so the
        // change event and the label update follow here.
        PalvoEngine_UI_InputField_Delete(__this, nullptr);
        PalvoEngine_UI_InputField_SendOnValueChanged(__this, nullptr);
        PalvoEngine_UI_InputField_UpdateLabel(__this, nullptr);
        return 0;
    case 273: PalvoEngine_UI_InputField_MoveUp_Boolean(__this, shift, nullptr); return 0;
    case 274: PalvoEngine_UI_InputField_MoveDown_Boolean(__this, shift, nullptr); return 0;
    // The command modifier turns a step of one character into a step of one word, and shift
    // extends the selection. Both may be held together.
    case 275: PalvoEngine_UI_InputField_MoveRight(__this, shift, command, nullptr); return 0;
    case 276: PalvoEngine_UI_InputField_MoveLeft(__this, shift, command, nullptr); return 0;
    case 278: PalvoEngine_UI_InputField_MoveTextStart(__this, shift, nullptr); return 0;
    case 279: PalvoEngine_UI_InputField_MoveTextEnd(__this, shift, nullptr); return 0;
    default: break;
    }
    char16_t c = PalvoEngine_Event_get_character(evt, MethodOf(ids::kMethod_PalvoEngine_Event_get_character));
    if (PalvoEngine_UI_InputField_get_multiLine(__this, nullptr))
    {
        // Different Enter codes are stored as one line feed, so the layout and the validation see
        // a single kind of line end.
        if (c == 3 || c == 13) c = 10;
    }
    else
    {
        // A single-line field does not take tabs or line ends as text.
        if (c == 9 || c == 10 || c == 13) return 0;
        if (c == 3) c = 10;
    }
    if (PalvoEngine_UI_InputField_IsValidChar(__this, c, nullptr))
        Virtual<void>(__this, ids::kSlot_PalvoEngine_UI_InputField_Append_Char, c);
    // A key event without a character during a composition means that the input method used the
    // key. The text has not changed, but the composition shown in the label may have, so the label
    // is refreshed.
    if (c == 0 && Composing() > 0) PalvoEngine_UI_InputField_UpdateLabel(__this, nullptr);
    return 0;
}

// ---- dragging the selection's end --------------------------------------------------------------
namespace
{
PalvoEngine_RectTransform* TextRect(Field* f)
{
    return PalvoEngine_UI_Graphic_get_rectTransform(reinterpret_cast<PalvoEngine_UI_Graphic*>(f->m_TextComponent), nullptr);
}
}

void PalvoEngine_UI_InputField_OnBeginDrag(Field* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    // The flag keeps the coroutine in DragOutsideRect running. It goes on scrolling while the
    // pointer is held still outside the label, when no new drag event arrives.
    if (PalvoEngine_UI_InputField_MayDrag(__this, eventData, nullptr)) __this->m_Dragging = true;
}

void PalvoEngine_UI_InputField_OnEndDrag(Field* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    if (PalvoEngine_UI_InputField_MayDrag(__this, eventData, nullptr)) __this->m_Dragging = false;
}

void PalvoEngine_UI_InputField_OnDrag(Field* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    if (!PalvoEngine_UI_InputField_MayDrag(__this, eventData, nullptr)) return;
    // The camera of the press is passed to both conversions, so the position and the inside test
    // refer to the same view of the label.
    PalvoEngine_Camera* camera = PalvoEngine_UI_PointerEventInfo_get_pressEventCamera(eventData, nullptr);
    PalvoEngine_Vector2 local = V2(0.0f, 0.0f);
    PalvoEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(TextRect(__this), eventData->position, camera, &local,
                                                                         MethodOf(ids::kMethod_PalvoEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle));
    // The index counts from the start of the visible piece, so the window's start is added. It is
    // then clamped, which allows the direct write to the field below.
    int32_t index = PalvoEngine_UI_InputField_GetCharacterIndexFromPosition(__this, local, nullptr) + __this->m_DrawStart;
    PalvoEngine_UI_InputField_ClampPos(__this, &index, nullptr);
    // Only the moving end follows the pointer. The caret stays where the press put it and forms
    // the other end of the selection.
    __this->m_CaretSelectPosition = index;
    PalvoEngine_UI_InputField_MarkGeometryAsDirty(__this, nullptr);
    __this->m_DragOutsideRect = !PalvoEngine_RectTransformUtility_RectangleContainsScreenPoint(
        TextRect(__this), eventData->position, camera, MethodOf(ids::kMethod_PalvoEngine_RectTransformUtility_RectangleContainsScreenPoint));
    // The handle prevents a second scrolling coroutine while one is running. The running one reads
    // the flag just set and stops when the pointer is back inside.
    if (__this->m_DragOutsideRect && !__this->m_DragCoroutine)
        __this->m_DragCoroutine = PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator(
            __this, PalvoEngine_UI_InputField_DragOutsideRect(__this, eventData, nullptr), MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator));
    Virtual<void>(eventData, ids::kSlot_PalvoEngine_UI_EventInfoBase_Use);
}

KovraObject* PalvoEngine_UI_InputField_DragOutsideRect(Field* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    auto* steps = As<PalvoEngine_UI_InputFieldDragOutside>(NewObject(ids::kType_PalvoEngine_UI_InputFieldDragOutside));
    PalvoEngine_UI_InputFieldDragOutside__ctor(steps, nullptr);
    steps->owner = __this;
    // The event object itself is kept, not its position. Each step reads the position it holds at
    // that moment.
    steps->eventData = eventData;
    return steps;
}

void PalvoEngine_UI_InputFieldDragOutside__ctor(PalvoEngine_UI_InputFieldDragOutside* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}

bool PalvoEngine_UI_InputFieldDragOutside_MoveNext(PalvoEngine_UI_InputFieldDragOutside* __this, const KovraMethodInfo*)
{
    Field* f = NullCheck(NullCheck(__this)->owner);
    if (__this->state != 0) return false;
    // The scrolling ends when the drag is over or the pointer is inside again. The handle is
    // cleared so that OnDrag can start a new coroutine the next time the pointer leaves.
    if (!f->m_Dragging || !f->m_DragOutsideRect)
    {
        f->m_DragCoroutine = nullptr;
        __this->state = 1;
        return false;
    }
    PalvoEngine_UI_PointerEventInfo* e = NullCheck(__this->eventData);
    PalvoEngine_Vector2 local = V2(0.0f, 0.0f);
    PalvoEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(TextRect(f), e->position, PalvoEngine_UI_PointerEventInfo_get_pressEventCamera(e, nullptr), &local,
                                                                         MethodOf(ids::kMethod_PalvoEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle));
    const PalvoEngine_Rect r = PalvoEngine_RectTransform_get_rect(TextRect(f), MethodOf(ids::kMethod_PalvoEngine_RectTransform_get_rect));
    const bool multi = PalvoEngine_UI_InputField_get_multiLine(f, nullptr);
    // Several lines scroll by a line when the pointer is above or below the label; a single line
    // scrolls by a character when it is to the left or right. The shift argument is true in all
    // four calls, so the fixed end of the selection stays.
    if (multi)
    {
        if (local.y > r.m_YMin + r.m_Height)
            PalvoEngine_UI_InputField_MoveUp_Boolean_Boolean(f, true, true, nullptr);
        else if (local.y < r.m_YMin)
            PalvoEngine_UI_InputField_MoveDown_Boolean_Boolean(f, true, true, nullptr);
    }
    else
    {
        if (local.x < r.m_XMin)
            PalvoEngine_UI_InputField_MoveLeft(f, true, false, nullptr);
        else if (local.x > r.m_XMin + r.m_Width)
            PalvoEngine_UI_InputField_MoveRight(f, true, false, nullptr);
    }
    // The moving end has changed, and the update moves the visible window so that it stays in
    // view. This is what makes the text scroll.
    PalvoEngine_UI_InputField_UpdateLabel(f, nullptr);
    auto* wait = As<PalvoEngine_WaitForSeconds>(NewObject(ids::kType_PalvoEngine_WaitForSeconds));
    // Sets the pace: at most about 10 lines per second with several lines, or 20 characters per
    // second with one. The state stays 0, so the next call makes another step.
    PalvoEngine_WaitForSeconds__ctor(wait, multi ? 0.1f : 0.05f, MethodOf(ids::kMethod_PalvoEngine_WaitForSeconds__ctor));
    __this->current = reinterpret_cast<System_Object*>(wait);
    return true;
}

System_Object* PalvoEngine_UI_InputFieldDragOutside_get_Current(PalvoEngine_UI_InputFieldDragOutside* __this, const KovraMethodInfo*) { return NullCheck(__this)->current; }

void PalvoEngine_UI_InputFieldDragOutside_Reset(PalvoEngine_UI_InputFieldDragOutside* __this, const KovraMethodInfo*)
{
    NullCheck(__this)->state = 0;
    __this->current = nullptr;
}
