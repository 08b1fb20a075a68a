#include "Classes/Palvo/Keyboard.h"

#include <memory>

namespace
{
std::unique_ptr<KeyboardDelegate> s_Keyboard;
bool s_RequestedInputHidden;
bool s_InputHiddenUpdatePending;
std::string s_TextResult;

PlatformTextInput& Input()
{
    return PlatformTextInput::Shared();
}
}

KeyboardDelegate::KeyboardDelegate()
{
    Input().onDone = [this] { TextInputDone(); };
    Input().onCancel = [this] { TextInputCancel(); };
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (s_Keyboard == nullptr)
        s_Keyboard.reset(new KeyboardDelegate());
    return *s_Keyboard;
}

void KeyboardDelegate::Reset()
{
    s_Keyboard.reset();
    s_RequestedInputHidden = false;
    s_InputHiddenUpdatePending = false;
    Input().Reset();
}

bool KeyboardExists()
{
    return s_Keyboard != nullptr;
}

void KeyboardDelegate::SetKeyboardParams(const KeyboardParams& params)
{
    if (m_Active)
        Hide();
    m_InitialText = params.text != nullptr ? params.text : "";
    PlatformTextInputTraits traits;
    // URL and e-mail address keyboards get no automatic capitals.
    traits.autocapitalization = params.keyboardType == 3 || params.keyboardType == 7 ? 0 : 2;
    traits.keyboardType = params.keyboardType;
    traits.autocorrectionType = params.autocorrectionType;
    traits.appearance = params.appearance;
    traits.multiline = params.multiline;
    traits.secure = params.secure;
    if (!params.multiline && params.placeholder != nullptr)
        traits.placeholder = params.placeholder;
    m_Multiline = params.multiline;
    m_KeyboardType = params.keyboardType;
    Input().Configure(traits, m_InitialText);
    ShouldHideInput(s_RequestedInputHidden);
    m_Done = false;
    m_Canceled = false;
    m_Active = true;
}

void KeyboardDelegate::Show()
{
    Input().Show();
    UpdateInputHidden();
}

void KeyboardDelegate::Hide()
{
    Input().Hide();
    m_Active = false;
    m_Done = true;
}

std::string KeyboardDelegate::GetText() const
{
    return m_Canceled ? m_InitialText : Input().Text();
}

void KeyboardDelegate::SetText(const std::string& text)
{
    Input().SetText(text);
}

// Only keyboards with a return key can hide their input field.
void KeyboardDelegate::ShouldHideInput(bool hide)
{
    m_InputHidden = hide && (m_KeyboardType <= 3 || m_KeyboardType == 7) && m_KeyboardType >= 0;
}

void KeyboardDelegate::UpdateInputHidden()
{
    if (s_InputHiddenUpdatePending)
    {
        ShouldHideInput(s_RequestedInputHidden);
        s_InputHiddenUpdatePending = false;
    }
    Input().SetFieldHidden(m_InputHidden);
}

void KeyboardDelegate::TextInputDone()
{
    Hide();
}

void KeyboardDelegate::TextInputCancel()
{
    m_Canceled = true;
    Hide();
}

void PalvoKeyboardCreate(int keyboardType, int autocorrection, int multiline, int secure, int alert, const char* text, const char* placeholder)
{
    KeyboardParams params;
    params.text = text;
    params.placeholder = placeholder;
    params.keyboardType = keyboardType;
    params.autocorrectionType = autocorrection != 0 ? 0 : 1;
    params.appearance = alert != 0 ? 1 : 0;
    params.multiline = multiline != 0;
    params.secure = secure != 0;
    KeyboardDelegate::Instance().SetKeyboardParams(params);
}

void PalvoKeyboardShow()
{
    if (KeyboardExists())
        KeyboardDelegate::Instance().Show();
}

void PalvoKeyboardHide()
{
    if (KeyboardExists())
        KeyboardDelegate::Instance().Hide();
}

void PalvoKeyboardSetText(const char* text)
{
    KeyboardDelegate::Instance().SetText(text != nullptr ? text : "");
}

const char* PalvoKeyboardGetText()
{
    s_TextResult = KeyboardDelegate::Instance().GetText();
    return s_TextResult.c_str();
}

bool PalvoKeyboardIsActive()
{
    return KeyboardExists() && KeyboardDelegate::Instance().Active();
}

bool PalvoKeyboardIsDone()
{
    return KeyboardExists() && KeyboardDelegate::Instance().Done();
}

bool PalvoKeyboardWasCanceled()
{
    return KeyboardExists() && KeyboardDelegate::Instance().Canceled();
}

void PalvoKeyboardSetInputHidden(bool hidden)
{
    s_RequestedInputHidden = hidden;
    s_InputHiddenUpdatePending = true;
    if (KeyboardExists() && KeyboardDelegate::Instance().Active())
        KeyboardDelegate::Instance().UpdateInputHidden();
}
