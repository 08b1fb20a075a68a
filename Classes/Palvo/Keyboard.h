#pragma once

// The one system keyboard scripts open: a text input with Done and Cancel over the platform's
// text input. The C interface below is what the engine calls.

#include <memory>
#include <string>

#include "Platform/Application/PlatformInput.h"
#include "Platform/Application/PlatformViews.h"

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
    // Creates the one keyboard at launch; a keyboard that already exists is a programming error.
    static void Initialize();
    static KeyboardDelegate& Instance();
    // Back to the state before launch (tests).
    static void Reset();
    // Around a rotation: an active keyboard goes and comes back in the new orientation.
    static void StartReorientation();
    static void FinishReorientation();
    ~KeyboardDelegate();

    void SetKeyboardParams(const KeyboardParams& params);
    void Show();
    void Hide();
    std::string GetText() const;
    void SetText(const std::string& text);
    void ShouldHideInput(bool hide);
    void UpdateInputHidden();
    // The keyboard and the input above it, in main-view points; zero while hidden.
    PlatformRect QueryArea() const;
    PlatformRect Area() const { return m_Area; }

    // The views: the single-line field on its toolbar and the multi-line text view.
    const PlatformView& TextView() const { return *m_TextView; }
    const PlatformView& TextField() const { return *m_TextField; }
    const PlatformView& FieldToolbar() const { return *m_FieldToolbar; }
    const PlatformView& ViewToolbar() const { return *m_ViewToolbar; }
    // 9 (Done) while the input is hidden, else 0 (default).
    int ReturnKeyType() const { return m_ReturnKeyType; }

    bool Active() const { return m_Active; }
    bool Done() const { return m_Done; }
    bool Canceled() const { return m_Canceled; }
    bool InputHidden() const { return m_InputHidden; }

private:
    KeyboardDelegate();
    std::unique_ptr<PlatformView> CreateToolbar(PlatformView* view);
    void ShowUI();
    void HideUI();
    void SystemHideKeyboard();
    void PositionInput(PlatformRect rect, double x, double y);
    void KeyboardNotification(int notification, PlatformRect frame);
    void TextInputDone();
    void TextInputCancel();

    std::unique_ptr<PlatformView> m_TextView;
    std::unique_ptr<PlatformView> m_ViewToolbar;
    std::unique_ptr<PlatformView> m_TextField;
    std::unique_ptr<PlatformView> m_FieldToolbar;
    PlatformView* m_InputView = nullptr;
    PlatformView* m_EditView = nullptr;
    PlatformView* m_FocusView = nullptr;  // the view holding keyboard focus
    PlatformRect m_Area;
    int m_ReturnKeyType = 0;
    bool m_Rotating = false;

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
