#pragma once

// The one system keyboard scripts open: a text input with Done and Cancel over the platform's
// text input. The C interface below is what the engine calls.

#include <string>

#include "Platform/Application/PlatformInput.h"

struct KeyboardParams
{
    const char* text;
    const char* placeholder;
    int keyboardType;
    int autocorrectionType;
    int appearance;
    bool multiline;
    bool secure;
};

class KeyboardDelegate
{
public:
    static KeyboardDelegate& Instance();
    // Back to the state at launch (tests).
    static void Reset();

    void SetKeyboardParams(const KeyboardParams& params);
    void Show();
    void Hide();
    std::string GetText() const;
    void SetText(const std::string& text);
    void ShouldHideInput(bool hide);
    void UpdateInputHidden();

    bool Active() const { return m_Active; }
    bool Done() const { return m_Done; }
    bool Canceled() const { return m_Canceled; }
    bool InputHidden() const { return m_InputHidden; }

private:
    KeyboardDelegate();
    void TextInputDone();
    void TextInputCancel();

    std::string m_InitialText;
    int m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
};

bool KeyboardExists();

void PalvoKeyboardCreate(int keyboardType, int autocorrection, int multiline, int secure, int alert, const char* text, const char* placeholder);
void PalvoKeyboardShow();
void PalvoKeyboardHide();
void PalvoKeyboardSetText(const char* text);
// Valid until the next keyboard call.
const char* PalvoKeyboardGetText();
bool PalvoKeyboardIsActive();
bool PalvoKeyboardIsDone();
bool PalvoKeyboardWasCanceled();
void PalvoKeyboardSetInputHidden(bool hidden);
