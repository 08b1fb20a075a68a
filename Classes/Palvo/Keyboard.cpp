/*
 * Opens, places and closes a single on-screen keyboard over the platform's shared text input, and
 * reports its text and state through plain functions. SetKeyboardParams configures the input and
 * picks the views, Show puts them up still hidden, and the platform's frame notifications then
 * place and reveal them. Done, Cancel and Hide all end in HideUI, which drops focus and takes the
 * edit view away. The wish to hide the input field is kept outside the object, so it can be stated
 * before a keyboard exists.
 */
#include "Classes/Palvo/Keyboard.h"

#include <algorithm>
#include <memory>

#include "Classes/PalvoAssert.h"
#include "Classes/PalvoAppController.h"
#include "Classes/Palvo/TouchInput.h"
#include "Classes/UI/PalvoView.h"
#include "Platform/Application/PlatformApplication.h"
#include "Platform/System/PlatformDevice.h"

namespace
{
std::unique_ptr<KeyboardDelegate> s_Keyboard;
bool s_RequestedInputHidden;
// Set by a hide request and cleared by the next UpdateInputHidden, which may come much later, when
// the keyboard is first positioned.
bool s_InputHiddenUpdatePending;
std::string s_TextResult;

PlatformTextInput& Input()
{
    return PlatformTextInput::Shared();
}
}

KeyboardDelegate::KeyboardDelegate()
{
    // Holds during creation because the owner pointer is assigned after this constructor returns.
    PalvoAssert(s_Keyboard == nullptr, "You can have only one instance of KeyboardDelegate");
    m_TextView = std::make_unique<PlatformView>(PlatformRect{0, 480, 480, 30});
    m_TextView->SetHidden(true);
    m_ViewToolbar = CreateToolbar(nullptr);
    m_TextField = std::make_unique<PlatformView>(PlatformRect{0, 0, 120, 30});
    m_FieldToolbar = CreateToolbar(m_TextField.get());
    // The shared input outlives this object and the callbacks capture this, so the destructor has
    // to clear them.
    Input().onDone = [this] { TextInputDone(); };
    Input().onCancel = [this] { TextInputCancel(); };
    Input().onKeyboard = [this](int notification, PlatformRect frame) { KeyboardNotification(notification, frame); };
}

KeyboardDelegate::~KeyboardDelegate()
{
    for (PlatformView* view : {m_TextView.get(), m_FieldToolbar.get()})
        view->RemoveFromSuperview();
    PalvoDropViewTouchProcessing(m_ViewToolbar.get());
    PalvoDropViewTouchProcessing(m_FieldToolbar.get());
    Input().onDone = nullptr;
    Input().onCancel = nullptr;
    Input().onKeyboard = nullptr;
}

// Done and Cancel sit beside the given view; touches on the bar are the keyboard's own.
std::unique_ptr<PlatformView> KeyboardDelegate::CreateToolbar(PlatformView* view)
{
    auto toolbar = std::make_unique<PlatformView>(PlatformRect{0, 160, 320, 64});
    PalvoSetViewTouchProcessing(toolbar.get(), 0);
    if (view != nullptr)
        toolbar->AddSubview(view);
    return toolbar;
}

void KeyboardDelegate::Initialize()
{
    // Stricter than Instance, which creates the keyboard on demand: an earlier Instance call makes
    // this assertion fail.
    PalvoAssert(s_Keyboard == nullptr, "[KeyboardDelegate Initialize] called after creating keyboard");
    s_Keyboard.reset(new KeyboardDelegate());
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (s_Keyboard == nullptr)
        s_Keyboard.reset(new KeyboardDelegate());
    return *s_Keyboard;
}

void KeyboardDelegate::Reset()
{
    // The keyboard goes first, since its destructor still clears its callbacks on the shared input
    // that is reset last.
    s_Keyboard.reset();
    s_RequestedInputHidden = false;
    s_InputHiddenUpdatePending = false;
    Input().Reset();
}

void KeyboardDelegate::StartReorientation()
{
    if (s_Keyboard == nullptr || !s_Keyboard->m_Active)
        return;
    // HideUI rather than Hide, so that a rotation does not mark the input as done.
    s_Keyboard->HideUI();
    s_Keyboard->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    // Tests m_Rotating, not m_Active, because a hide notification during the rotation can clear
    // m_Active.
    if (s_Keyboard == nullptr || !s_Keyboard->m_Rotating)
        return;
    s_Keyboard->ShowUI();
    s_Keyboard->m_Rotating = false;
}

void KeyboardDelegate::ShowUI()
{
    // The edit view is added while hidden; UpdateInputHidden reveals it once PositionInput has
    // given it a frame. SetKeyboardParams must have run before, as it chooses m_EditView.
    m_EditView->SetHidden(true);
    if (PlatformView* main = PalvoGetMainView())
        main->AddSubview(m_EditView);
    m_FocusView = m_InputView;
    Input().Show();
}

void KeyboardDelegate::HideUI()
{
    // Focus is dropped before the input hides, so a hide notification that follows finds no focus
    // view and leaves the keyboard inactive.
    m_FocusView = nullptr;
    Input().Hide();
    m_EditView->RemoveFromSuperview();
    m_EditView->SetHidden(true);
}

void KeyboardDelegate::SystemHideKeyboard()
{
    // Multi-line input uses one view for both focus and editing, so it stays active if it still
    // holds focus. Single-line focus is on the field while the edit view is its toolbar, so the
    // two differ and the keyboard becomes inactive. m_Done is not touched here.
    m_Active = m_EditView != nullptr && m_FocusView == m_EditView;
    if (m_EditView != nullptr)
        m_EditView->SetHidden(true);
    m_Area = PlatformRect{};
}

namespace
{
// The system's frames are in window points; the keyboard's geometry is in the main view's.
PlatformRect ToMainView(PlatformRect frame)
{
    if (const PlatformView* main = PalvoGetMainView())
    {
        double x, y;
        main->OriginInWindow(x, y);
        frame.x -= x;
        frame.y -= y;
    }
    return frame;
}

double MainViewHeight()
{
    if (const PlatformView* main = PalvoGetMainView())
        return main->Bounds().height;
    // Without a main view the keyboard's own bottom edge stands in for the screen's height.
    const PlatformRect keyboard = PlatformTextInput::KeyboardFrame();
    return keyboard.y + keyboard.height;
}

double StatusBarHeight()
{
    PlatformApplication* app = PlatformApplication::Shared();
    return app != nullptr ? app->GetStatusBar().Height() : 0.0;
}
}

void KeyboardDelegate::KeyboardNotification(int notification, PlatformRect frame)
{
    const PlatformRect rect = ToMainView(frame);
    switch (notification)
    {
        case kPlatformKeyboardDidShow:
            if (m_InputView != nullptr)
                PositionInput(rect, rect.x, rect.y);
            m_Active = true;
            break;
        case kPlatformKeyboardDidChangeFrame:
            // Set before the test below, because SystemHideKeyboard may clear it again.
            m_Active = true;
            // A keyboard whose top is at or below the view's bottom has left the screen. In a view
            // 320 high, y = 320 counts as hidden and y = 158 is positioned.
            if (rect.y >= MainViewHeight())
                SystemHideKeyboard();
            else
                PositionInput(rect, rect.x, rect.y);
            break;
        case kPlatformKeyboardWillHide: SystemHideKeyboard(); break;
    }
}

void KeyboardDelegate::PositionInput(PlatformRect rect, double x, double y)
{
    if (m_Multiline)
    {
        const double height = PalvoGetScreenDPI() > 300.0f ? 75.0 : 100.0;
        m_TextView->SetFrame(PlatformRect{0, y - 64, rect.width, height});
    }
    else
    {
        // The cast drops any fraction of the status bar's height. With y = 158, a bar of 20 and a
        // width of 480, the toolbar starts at 158 - 64 - 20 = 74.
        const double statusBar = static_cast<double>(static_cast<unsigned>(StatusBarHeight()));
        m_FieldToolbar->SetFrame(PlatformRect{0, y - 64 - statusBar, rect.width, 64});
        // Done and Cancel take 54 and 100 points beside the field.
        PlatformRect field = m_TextField->Frame();
        // The field lies inside the toolbar, so its origin stays and just the width follows the
        // keyboard: 480 - 154 = 326.
        field.width = rect.width - 154;
        m_TextField->SetFrame(field);
    }
    m_Area = PlatformRect{x, y, rect.width, rect.height};
    // Last, so that the views appear with their new frames.
    UpdateInputHidden();
}

PlatformRect KeyboardDelegate::QueryArea() const
{
    if (m_EditView == nullptr || m_EditView->IsHidden())
        return m_Area;
    // The smallest rectangle around both. A keyboard at y 158, 162 high, and a toolbar at y 74, 64
    // high, give top 74, bottom 320 and height 246.
    const PlatformRect edit = m_EditView->Frame();
    const double left = std::min(m_Area.x, edit.x), top = std::min(m_Area.y, edit.y);
    const double right = std::max(m_Area.x + m_Area.width, edit.x + edit.width);
    const double bottom = std::max(m_Area.y + m_Area.height, edit.y + edit.height);
    return PlatformRect{left, top, right - left, bottom - top};
}

bool KeyboardExists()
{
    return s_Keyboard != nullptr;
}

void KeyboardDelegate::SetKeyboardParams(const KeyboardParams& params)
{
    // Closes the previous input while m_EditView still names its view. Hide also sets m_Done, so
    // the flags are cleared further down.
    if (m_Active)
        Hide();
    // Kept as an own copy, because GetText returns it after a cancel, when the caller's pointer
    // may be gone.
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
    m_InputView = m_Multiline ? m_TextView.get() : m_TextField.get();
    m_EditView = m_Multiline ? m_TextView.get() : m_FieldToolbar.get();
    // Needs m_KeyboardType from above, since the type decides whether the field may be hidden.
    ShouldHideInput(s_RequestedInputHidden);
    m_Done = false;
    m_Canceled = false;
    // The keyboard counts as active from here on, before Show or any notification.
    m_Active = true;
}

void KeyboardDelegate::Show()
{
    ShowUI();
}

void KeyboardDelegate::Hide()
{
    HideUI();
    m_Done = true;
}

std::string KeyboardDelegate::GetText() const
{
    return m_Canceled ? m_InitialText : Input().Text();
}

void KeyboardDelegate::SetText(const std::string& text)
{
    // m_InitialText keeps its value, so a cancel still returns the text the keyboard was opened
    // with.
    Input().SetText(text);
}

// Only keyboards with a return key can hide their input field.
void KeyboardDelegate::ShouldHideInput(bool hide)
{
    // Types 0 to 3 and 7 qualify: a request to hide is honoured for type 3 and ignored for type 5.
    m_InputHidden = hide && (m_KeyboardType <= 3 || m_KeyboardType == 7) && m_KeyboardType >= 0;
}

void KeyboardDelegate::UpdateInputHidden()
{
    // A new request takes effect here once; otherwise the value SetKeyboardParams worked out
    // stays.
    if (s_InputHiddenUpdatePending)
    {
        ShouldHideInput(s_RequestedInputHidden);
        s_InputHiddenUpdatePending = false;
    }
    Input().SetFieldHidden(m_InputHidden);
    m_ReturnKeyType = m_InputHidden ? 9 : 0;
    if (m_EditView != nullptr)
        m_EditView->SetHidden(m_InputHidden);
    if (m_InputView != nullptr)
        m_InputView->SetHidden(m_InputHidden);
}

void KeyboardDelegate::TextInputDone()
{
    Hide();
}

void KeyboardDelegate::TextInputCancel()
{
    // Hide then sets m_Done, so a cancelled input reports both done and cancelled.
    m_Canceled = true;
    Hide();
}

void PalvoKeyboardCreate(int keyboardType, int autocorrection, int multiline, int secure, int alert, const char* text, const char* placeholder)
{
    KeyboardParams params;
    params.text = text;
    params.placeholder = placeholder;
    params.keyboardType = keyboardType;
    // The sense is inverted: a nonzero argument gives trait 0, and zero gives 1.
    params.autocorrectionType = autocorrection != 0 ? 0 : 1;
    params.appearance = alert != 0 ? 1 : 0;
    params.multiline = multiline != 0;
    params.secure = secure != 0;
    KeyboardDelegate::Instance().SetKeyboardParams(params);
}

void PalvoKeyboardShow()
{
    // The check keeps Instance from creating a keyboard merely to show it.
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
    // GetText returns a temporary, so the static string holds the characters behind the returned
    // pointer. Another call here replaces them.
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
    // An inactive or absent keyboard is left alone; the pending flag carries the request to the
    // next positioning.
    if (KeyboardExists() && KeyboardDelegate::Instance().Active())
        KeyboardDelegate::Instance().UpdateInputHidden();
}
