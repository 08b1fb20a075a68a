/*
 * Connects the engine to the application layer in both directions. The engine calls out through
 * the function pointers put in the AppLayerServices table and the application hooks, and the
 * platform calls in through the handlers registered for touches, keys and location. The small
 * functions ahead of the install adapt a signature or join two calls into one entry. Uninstalling
 * takes the platform's handlers away before it empties the table and the input state.
 */
#include "Classes/Palvo/FullscreenVideo.h"
#include "Classes/Palvo/AppLayerServicesInstall.h"

#include "Classes/Palvo/DisplayManager.h"
#include "Classes/Palvo/Keyboard.h"
#include "Classes/Palvo/MotionSensors.h"
#include "Classes/Palvo/TouchInput.h"
#include "Platform/Application/PlatformApplication.h"
#include "Platform/Application/PlatformInput.h"
#include "Runtime/AppBridge/AppLayerServices.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Input/SensorInput.h"

namespace
{
// `display` is a screen pointer of the kind PalvoAvailableDisplayHandles hands out, and null
// stands for the main display. With no main display, or a screen without a connection, *width and
// *height keep what the caller put there.
void DisplaySystemSize(void* display, int* width, int* height)
{
    const PlatformScreen* screen = static_cast<const PlatformScreen*>(display);
    if (screen == nullptr)
    {
        DisplayConnection* main = DisplayManager::Instance().MainDisplay();
        if (main == nullptr)
            return;
        screen = main->Screen();
    }
    PalvoGetDisplaySystemSize(screen, width, height);
}
}

// Keys the key table does not name are dropped.
static void DeliverKey(const std::string& key, bool down)
{
    const int code = PalvoStringToKeyCode(key.c_str());
    if (code != 0)
        PalvoSetKeyState(code, down ? 1 : 0);
}

static void HideKeyboardForScene()
{
    if (PalvoKeyboardIsActive())
        PalvoKeyboardHide();
}

// `area` needs room for four floats. The delegate is asked only when a keyboard exists.
static void KeyboardArea(float* area)
{
    const PlatformRect rect = KeyboardExists() ? KeyboardDelegate::Instance().QueryArea() : PlatformRect{};
    area[0] = static_cast<float>(rect.x);
    area[1] = static_cast<float>(rect.y);
    area[2] = static_cast<float>(rect.width);
    area[3] = static_cast<float>(rect.height);
}

static void StartInput()
{
    PalvoInitMotionSensors();
    InitInput();
}

static void UpdateInput()
{
    PalvoUpdateGyroscope();
    UpdateTouches();
}

// Built on the first call and kept until the process ends, so the pointer given to the platform
// outlives the install.
static LocationServiceDelegate& LocationDelegate()
{
    static LocationServiceDelegate delegate;
    return delegate;
}

void OpenURLWithSystem(const char* url)
{
    PlatformOpenURL(url != nullptr ? url : "");
}

void InstallAppLayerServices()
{
    AppLayerServices& services = GetAppLayerServices();
    services.getTouchCount = &GetTouchCount;
    services.getTouchRecord = &GetTouchRecord;
    services.isMousePresent = &IsMousePresent;
    services.keyboardCreate = &PalvoKeyboardCreate;
    services.keyboardShow = &PalvoKeyboardShow;
    services.keyboardHide = &PalvoKeyboardHide;
    services.keyboardSetText = &PalvoKeyboardSetText;
    services.keyboardGetText = &PalvoKeyboardGetText;
    services.keyboardIsActive = &PalvoKeyboardIsActive;
    services.keyboardIsDone = &PalvoKeyboardIsDone;
    services.keyboardWasCanceled = &PalvoKeyboardWasCanceled;
    services.keyboardSetInputHidden = &PalvoKeyboardSetInputHidden;
    services.openURL = &OpenURLWithSystem;
    services.displaySystemSize = &DisplaySystemSize;
    services.keyboardArea = &KeyboardArea;
    services.startInput = &StartInput;
    services.updateInput = &UpdateInput;
    GetApplicationHooks().shutdownInput = &ShutdownInput;
    GetApplicationHooks().sceneWillActivate = &HideKeyboardForScene;
    PalvoSetDisplayHandleSource(&PalvoAvailableDisplayHandles);
    // Input is initialised before the touch handler is set, so no touch arrives ahead of it.
    // StartInput calls InitInput again, so it has to stand being repeated.
    InitInput();
    PlatformSetTouchHandler(&ProcessTouchEvents);
    InstallMovieServices();
    PlatformSetKeyHandler(&DeliverKey);
    PlatformSetLocationDelegate(&LocationDelegate());
}

void UninstallAppLayerServices()
{
    PlatformSetTouchHandler(nullptr);
    UninstallMovieServices();
    PlatformSetKeyHandler(nullptr);
    PlatformSetLocationDelegate(nullptr);
    // A fresh table clears every entry at once, so an entry added to the install needs no line
    // here. Of the hooks, just the two set by the install are cleared.
    GetAppLayerServices() = AppLayerServices{};
    GetApplicationHooks().shutdownInput = nullptr;
    GetApplicationHooks().sceneWillActivate = nullptr;
    PalvoSetDisplayHandleSource(nullptr);
    ResetTouches();
    KeyboardDelegate::Reset();
}
