#include "Platform/Application/PlatformInput.h"

#include "Platform/Application/PlatformApplication.h"
#include "Platform/Application/PlatformViews.h"

namespace
{
PlatformTouchHandler s_TouchHandler;
PlatformKeyHandler s_KeyHandler;
std::vector<std::string> s_OpenedURLs;
}

void PlatformSetTouchHandler(PlatformTouchHandler handler)
{
    s_TouchHandler = std::move(handler);
}

void PlatformDeliverTouches(const std::vector<PlatformTouch>& changed, const std::vector<PlatformTouch>& all)
{
    if (s_TouchHandler)
        s_TouchHandler(changed, all);
}

void PlatformSetKeyHandler(PlatformKeyHandler handler)
{
    s_KeyHandler = std::move(handler);
}

void PlatformDeliverKey(const std::string& key, bool down)
{
    if (s_KeyHandler)
        s_KeyHandler(key, down);
}

PlatformTextInput& PlatformTextInput::Shared()
{
    static PlatformTextInput input;
    return input;
}

void PlatformTextInput::Configure(const PlatformTextInputTraits& traits, const std::string& text)
{
    m_Traits = traits;
    m_Text = text;
}

void PlatformTextInput::Show()
{
    m_Shown = true;
    PostKeyboardNotification(kPlatformKeyboardDidShow, KeyboardFrame());
}

void PlatformTextInput::Hide()
{
    const bool wasShown = m_Shown;
    m_Shown = false;
    if (wasShown)
        PostKeyboardNotification(kPlatformKeyboardWillHide, KeyboardFrame());
}

void PlatformTextInput::PostKeyboardNotification(int notification, PlatformRect frame)
{
    if (onKeyboard)
        onKeyboard(notification, frame);
}

PlatformRect PlatformTextInput::KeyboardFrame()
{
    PlatformSize window{320, 568};
    if (PlatformApplication* app = PlatformApplication::Shared())
        if (PlatformWindow* key = app->KeyWindow())
            window = key->Bounds().Size();
    const double height = window.width > window.height ? kLandscapeKeyboardHeight : kUprightKeyboardHeight;
    return PlatformRect{0, window.height - height, window.width, height};
}

void PlatformTextInput::Type(const std::string& text)
{
    if (m_Shown)
        m_Text += text;
}

void PlatformTextInput::PressDone()
{
    if (m_Shown && onDone)
        onDone();
}

void PlatformTextInput::PressCancel()
{
    if (m_Shown && onCancel)
        onCancel();
}

void PlatformTextInput::Reset()
{
    *this = PlatformTextInput();
}

void PlatformOpenURL(const std::string& url)
{
    s_OpenedURLs.push_back(url);
}

const std::vector<std::string>& PlatformOpenedURLs()
{
    return s_OpenedURLs;
}

void PlatformClearOpenedURLs()
{
    s_OpenedURLs.clear();
}
