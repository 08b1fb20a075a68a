// Internal calls of application-wide state: the application, time, the screen, displays, input
// and the on-screen keyboard.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

#include "KovraSet/Layouts.h"
#include "Runtime/AppBridge/AppLayerServices.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/WebRequest/WWW.h"

// Input_GetTouch copies a TouchRecord into a PalvoEngine_Touch byte for byte. If the managed
// struct were larger, the copy would read past the record; if it were smaller, the last fields
// would be lost. Only the sizes are compared here, not the order of the fields.
static_assert(sizeof(PalvoEngine_Touch) == sizeof(TouchRecord), "the managed Touch is the touch input's record");

namespace
{
// The message goes through "%s", so a percent sign in it is printed and not read as a format. The
// range checks below count on control not coming back from this call.
[[noreturn]] void RaiseArgumentException(const char* message)
{
    ScriptingRaiseArgumentException("%s", message);
}

// Used where a service fails to deliver, as opposed to a bad argument from the script.
// Input_GetTouch relies on it not returning, since its record may hold no values at that point.
[[noreturn]] void RaisePalvoException(const char* message)
{
    ScriptingRaisePalvoException("%s", message);
}

// Only wraps the pointer; the text is converted when the caller asks for ToUtf8. Callers that pass
// c_str() on keep the converted string in a local, so that the pointer stays valid through the
// service call.
ScriptingStringArg StringArg(System_String* string)
{
    return ScriptingStringArg{reinterpret_cast<ScriptingString*>(string)};
}

// Expects a zero-terminated text. TouchScreenKeyboard_get_text therefore swaps a null answer for
// an empty text before calling it.
System_String* NewString(const char* text)
{
    return reinterpret_cast<System_String*>(ScriptingStringNew(text));
}

// The length is passed along, so a zero byte inside the text doesn't mark its end. It counts the
// bytes of the string, not its characters.
System_String* NewString(const std::string& text)
{
    return reinterpret_cast<System_String*>(ScriptingStringNewWithLength(text.data(), static_cast<int32_t>(text.size())));
}

// Entries of this table may be null, so each function taken from it is tested before it is called.
// A missing one gives a default answer, no action or, in Input_GetTouch, an exception.
const AppLayerServices& Services()
{
    return GetAppLayerServices();
}

// ---- Application
void Application_Quit()
{
    // The request is handed to the input manager and the function returns, so the calling script
    // goes on running after Quit.
    GetInputManager().SetQuitRequested(true);
}

// Booleans cross to scripts as 32-bit integers, 1 for true and 0 for false, here and in the other
// calls of this kind.
int32_t Application_get_isPlaying()
{
    return IsPlayMode() ? 1 : 0;
}

// Fixed at 0, so scripts that branch on this property take their player path.
int32_t Application_get_isEditor()
{
    return 0;
}

int32_t Application_get_platform()
{
    return GetRuntimePlatform();
}

void Application_set_runInBackground(int32_t run)
{
    // Any value other than 0 counts as true, not just 1.
    SetRunInBackground(run != 0);
}

System_String* Application_get_dataPath()
{
    return NewString(GetDataFolderPath());
}

System_String* Application_get_palvoVersion()
{
    // The version shown to scripts is the constant of the WWW class, so a change there changes
    // this answer too.
    return NewString(WWW::kVersion);
}

// The text goes to the application layer, which hands it to the system as a URL and nothing else.
void Application_OpenURL(System_String* url)
{
    // The local string owns the bytes behind c_str(), which are valid only until this function
    // returns. Without an openURL service the call does nothing and the script isn't told.
    const std::string text = StringArg(url).ToUtf8();
    if (Services().openURL != nullptr)
        Services().openURL(text.c_str());
}

// ---- Time
float Time_get_time()
{
    // The result is a float, whose steps widen as the value grows: from 16384 on, neighbouring
    // values are about 0.002 apart. Scripts that subtract two late times see that rounding.
    return static_cast<float>(GetTimeManager().GetCurTime());
}

float Time_get_deltaTime()
{
    return GetTimeManager().GetDeltaTime();
}

float Time_get_unscaledTime()
{
    // Reads the value kept for the start of the frame, where Time_get_realtimeSinceStartup asks
    // the time manager for GetRealtime.
    return static_cast<float>(GetTimeManager().GetRealtimeAtFrameStart());
}

float Time_get_unscaledDeltaTime()
{
    return static_cast<float>(GetTimeManager().GetUnscaledDeltaTime());
}

int32_t Time_get_frameCount()
{
    return GetTimeManager().GetFrameCount();
}

float Time_get_realtimeSinceStartup()
{
    return static_cast<float>(GetTimeManager().GetRealtime());
}

// ---- Screen: a host without a screen manager (tests, tools) answers 0 and ignores the setters.
int32_t Screen_get_width()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int32_t Screen_get_height()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
}

float Screen_get_dpi()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

int32_t Screen_get_fullScreen()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // && binds more tightly than ?:, so the whole test picks between 1 and 0, and a missing screen
    // manager counts as not full screen.
    return screen != nullptr && screen->IsFullscreen() ? 1 : 0;
}

// Bit 1 portrait, 2 portrait upside down, 4 landscape left, 8 landscape right.
template<int kBit>
int32_t Screen_GetAutorotate()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // A missing screen manager gives the same 0 as an orientation that isn't allowed.
    return screen != nullptr && screen->IsOrientationAllowed(kBit) ? 1 : 0;
}

// Allows or forbids a single orientation and names only its own bit to the screen manager. It is
// registered with the same four bits as the getter, so both halves of a script property work on
// one orientation.
template<int kBit>
void Screen_SetAutorotate(int32_t enabled)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetAllowedOrientation(kBit, enabled != 0);
}

int32_t Screen_get_orientation()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetScreenOrientation() : 0;
}

void Screen_set_orientation(int32_t orientation)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestOrientation(orientation);
}

void Screen_set_sleepTimeout(int32_t seconds)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetSleepTimeout(seconds);
}

// ---- Display
void Display_GetSystemExt(intptr_t display, int32_t* width, int32_t* height)
{
    // The script holds the native display pointer as an integer, which is turned back here.
    // Without the service, width and height aren't written, so the caller keeps the values it put
    // there.
    if (Services().displaySystemSize != nullptr)
        Services().displaySystemSize(reinterpret_cast<void*>(display), width, height);
}

// ---- Input
float Input_GetAxisRaw(System_String* axisName)
{
    return GetInputManager().GetAxisRaw(StringArg(axisName).ToUtf8());
}

int32_t Input_GetButtonDown(System_String* buttonName)
{
    return GetInputManager().GetButtonDown(StringArg(buttonName).ToUtf8()) ? 1 : 0;
}

// Buttons 0 to 6; the index is compared unsigned, so a negative one is out of range too.
int MouseButtonKey(int32_t button)
{
    // For example, -1 becomes 4294967295 and fails the same single comparison as 7 does.
    if (static_cast<uint32_t>(button) > 6u)
        RaiseArgumentException("Invalid mouse button index.");
    // The mouse buttons occupy consecutive key codes, so button 2 is the base code plus 2. That
    // lets the three calls below use the ordinary key queries.
    return kMouseButtonKeyCode + button;
}

int32_t Input_GetMouseButton(int32_t button)
{
    // A bad index raises inside MouseButtonKey, before any key state is read.
    return GetInputManager().GetKey(MouseButtonKey(button)) ? 1 : 0;
}

int32_t Input_GetMouseButtonDown(int32_t button)
{
    return GetInputManager().GetKeyDown(MouseButtonKey(button)) ? 1 : 0;
}

int32_t Input_GetMouseButtonUp(int32_t button)
{
    return GetInputManager().GetKeyUp(MouseButtonKey(button)) ? 1 : 0;
}

void Input_INTERNAL_get_mousePosition(PalvoEngine_Vector3* value)
{
    // The position has two coordinates but the script type has three, so z is set to 0.
    const Vector2f& position = GetInputManager().GetMousePosition();
    *value = PalvoEngine_Vector3{position.x, position.y, 0.0f};
}

void Input_INTERNAL_get_mouseScrollDelta(PalvoEngine_Vector2* value)
{
    const Vector2f& delta = GetInputManager().GetScrollDelta();
    *value = PalvoEngine_Vector2{delta.x, delta.y};
}

int32_t Input_get_mousePresent()
{
    // Answers 0 when the service is missing, just as when it reports no mouse.
    return Services().isMousePresent != nullptr && Services().isMousePresent() ? 1 : 0;
}

// Scripts are told touches are supported whether or not a touch screen is attached.
int32_t Input_get_touchSupported()
{
    return 1;
}

int32_t Input_get_touchCount()
{
    // Without the service the count is 0, and Input_GetTouch then refuses every index.
    return Services().getTouchCount != nullptr ? Services().getTouchCount() : 0;
}

PalvoEngine_Touch Input_GetTouch(int32_t index)
{
    // The count is asked for again on each call, so the valid range is that of this moment: with
    // two touches, 0 and 1 pass and 2 raises.
    if (index < 0 || index >= Input_get_touchCount())
        RaiseArgumentException("Index out of bounds.");
    TouchRecord record;
    // The record starts uninitialised and is filled by the service. The exception on failure keeps
    // the copy below from reading it without values.
    if (Services().getTouchRecord == nullptr || !Services().getTouchRecord(index, &record))
        RaisePalvoException("Internal error.");
    PalvoEngine_Touch touch;
    // The managed struct has the record's layout, so its bytes are copied as a whole instead of
    // field by field.
    std::memcpy(&touch, &record, sizeof(touch));
    return touch;
}

void Input_set_imeCompositionMode(int32_t mode)
{
    GetInputManager().SetIMECompositionMode(mode);
}

System_String* Input_get_compositionString()
{
    return NewString(GetInputManager().GetCompositionString());
}

void Input_INTERNAL_set_compositionCursorPos(PalvoEngine_Vector2* value)
{
    // The vector is read through the pointer during the call and passed on as the engine's own
    // type.
    GetInputManager().SetCompositionCursorPos(Vector2f(value->x, value->y));
}

// ---- TouchScreenKeyboard: a keyboard without its record answers defaults instead of raising.
// Records of keyboards not yet destroyed (finalisers may run on another thread): those left when
// the runtime shuts down are freed then, as no finaliser runs after.
std::mutex s_KeyboardsLock;
// Membership stands for ownership: whoever takes a record out of the set deletes it. That keeps
// TouchScreenKeyboard_Destroy and ReleaseKeyboardsHeldByScripts from both freeing the same one.
std::unordered_set<TouchKeyboardRecord*> s_Keyboards;

// Null for a null receiver and also for a keyboard whose m_Ptr is 0, as it is after Destroy.
// Callers treat the two cases alike.
TouchKeyboardRecord* KeyboardRecord(PalvoEngine_TouchScreenKeyboard* self)
{
    return self != nullptr ? reinterpret_cast<TouchKeyboardRecord*>(self->m_Ptr) : nullptr;
}

void TouchScreenKeyboard_InternalConstructorHelper(PalvoEngine_TouchScreenKeyboard* self, PalvoEngine_TouchScreenKeyboard_InternalConstructorHelperArguments* arguments,
                                                   System_String* text, System_String* placeholder)
{
    const std::string initialText = StringArg(text).ToUtf8();
    const std::string placeholderText = StringArg(placeholder).ToUtf8();
    // Both null checks come before the allocation, so a missing receiver or options object can't
    // leave behind a record that no keyboard refers to.
    PalvoEngine_TouchScreenKeyboard* receiver = ScriptingCheckNotNull(self);
    const PalvoEngine_TouchScreenKeyboard_InternalConstructorHelperArguments& options = *ScriptingCheckNotNull(arguments);
    // Nothing can raise once the record exists: it is stored at once.
    TouchKeyboardRecord* record = new TouchKeyboardRecord(static_cast<int>(options.keyboardType), initialText.c_str(), options.autocorrection != 0,
                                                          options.multiline != 0, options.secure != 0, options.alert != 0, placeholderText.c_str());
    {
        // The record enters the set before the script object gets its pointer, so a pointer found
        // in m_Ptr has already been registered and Destroy can find it. The lock covers the
        // insertion alone.
        std::lock_guard<std::mutex> lock(s_KeyboardsLock);
        s_Keyboards.insert(record);
    }
    receiver->m_Ptr = reinterpret_cast<intptr_t>(record);
}

void TouchScreenKeyboard_Destroy(PalvoEngine_TouchScreenKeyboard* self)
{
    if (TouchKeyboardRecord* record = KeyboardRecord(self))
    {
        // Cleared before the record is freed, so later calls on this object find no record and a
        // second Destroy does nothing.
        self->m_Ptr = 0;
        std::lock_guard<std::mutex> lock(s_KeyboardsLock);
        // erase returns how many entries it removed. 0 means that the shutdown release has already
        // taken the record, so it must not be deleted again here.
        if (s_Keyboards.erase(record) != 0)
            delete record;
    }
}

System_String* TouchScreenKeyboard_get_text(PalvoEngine_TouchScreenKeyboard* self)
{
    // The record only decides whether the receiver counts as a live keyboard. The text itself
    // comes from a service that isn't told which keyboard is meant, so two live objects read the
    // same text.
    if (KeyboardRecord(self) == nullptr || Services().keyboardGetText == nullptr)
        return NewString("");
    const char* text = Services().keyboardGetText();
    // A service that has no text to give may answer null, which scripts see as an empty string.
    return NewString(text != nullptr ? text : "");
}

void TouchScreenKeyboard_set_text(PalvoEngine_TouchScreenKeyboard* self, System_String* text)
{
    if (KeyboardRecord(self) == nullptr || Services().keyboardSetText == nullptr)
        return;
    // Held in a local so that the bytes outlast the service call. The conversion is skipped when
    // there is no record or no service to receive the text.
    const std::string utf8 = StringArg(text).ToUtf8();
    Services().keyboardSetText(utf8.c_str());
}

// Takes no receiver: the setting applies to the keyboard service as a whole and is passed on even
// if no keyboard object exists.
void TouchScreenKeyboard_set_hideInput(int32_t hidden)
{
    if (Services().keyboardSetInputHidden != nullptr)
        Services().keyboardSetInputHidden(hidden != 0);
}

// Shared by the yes-or-no properties. The tests run from left to right, so the query is called
// only for a keyboard with a record and only if the service provides it; otherwise the answer is
// 0.
int32_t AskKeyboard(PalvoEngine_TouchScreenKeyboard* self, bool (*query)())
{
    return KeyboardRecord(self) != nullptr && query != nullptr && query() ? 1 : 0;
}

int32_t TouchScreenKeyboard_get_active(PalvoEngine_TouchScreenKeyboard* self)
{
    return AskKeyboard(self, Services().keyboardIsActive);
}

void TouchScreenKeyboard_set_active(PalvoEngine_TouchScreenKeyboard* self, int32_t active)
{
    if (KeyboardRecord(self) == nullptr)
        return;
    // Show or hide is chosen first, so a single null test covers both services. As with the text,
    // the service isn't told which keyboard object asked.
    void (*change)() = active != 0 ? Services().keyboardShow : Services().keyboardHide;
    if (change != nullptr)
        change();
}

int32_t TouchScreenKeyboard_get_done(PalvoEngine_TouchScreenKeyboard* self)
{
    return AskKeyboard(self, Services().keyboardIsDone);
}

int32_t TouchScreenKeyboard_get_wasCanceled(PalvoEngine_TouchScreenKeyboard* self)
{
    return AskKeyboard(self, Services().keyboardWasCanceled);
}
}

void ReleaseKeyboardsHeldByScripts()
{
    // The records are moved to a local set under the lock and deleted after it is released, so no
    // destructor runs while the lock is held. The script objects keep their old m_Ptr, but the
    // functions above use it only to test for null and as a key into the set.
    std::unordered_set<TouchKeyboardRecord*> held;
    {
        std::lock_guard<std::mutex> lock(s_KeyboardsLock);
        // Leaves the shared set empty, so a Destroy that gets the lock later finds nothing to
        // erase and deletes nothing.
        held.swap(s_Keyboards);
    }
    for (TouchKeyboardRecord* record : held)
        delete record;
}

// Ties each managed method name to the function that answers it. The parameters must agree with
// the managed declaration: instance methods, such as those of TouchScreenKeyboard, receive their
// object first, while static ones start with their own arguments.
void RegisterApplicationBindings()
{
    ScriptingAddInternalCall("PalvoEngine.Application::Quit", PalvoEngine_Application_Quit, &Application_Quit);
    ScriptingAddInternalCall("PalvoEngine.Application::get_isPlaying", PalvoEngine_Application_get_isPlaying, &Application_get_isPlaying);
    ScriptingAddInternalCall("PalvoEngine.Application::get_isEditor", PalvoEngine_Application_get_isEditor, &Application_get_isEditor);
    ScriptingAddInternalCall("PalvoEngine.Application::get_platform", PalvoEngine_Application_get_platform, &Application_get_platform);
    ScriptingAddInternalCall("PalvoEngine.Application::set_runInBackground", PalvoEngine_Application_set_runInBackground, &Application_set_runInBackground);
    ScriptingAddInternalCall("PalvoEngine.Application::get_dataPath", PalvoEngine_Application_get_dataPath, &Application_get_dataPath);
    ScriptingAddInternalCall("PalvoEngine.Application::get_palvoVersion", PalvoEngine_Application_get_palvoVersion, &Application_get_palvoVersion);
    ScriptingAddInternalCall("PalvoEngine.Application::OpenURL", PalvoEngine_Application_OpenURL, &Application_OpenURL);

    ScriptingAddInternalCall("PalvoEngine.Time::get_time", PalvoEngine_Time_get_time, &Time_get_time);
    ScriptingAddInternalCall("PalvoEngine.Time::get_deltaTime", PalvoEngine_Time_get_deltaTime, &Time_get_deltaTime);
    ScriptingAddInternalCall("PalvoEngine.Time::get_unscaledTime", PalvoEngine_Time_get_unscaledTime, &Time_get_unscaledTime);
    ScriptingAddInternalCall("PalvoEngine.Time::get_unscaledDeltaTime", PalvoEngine_Time_get_unscaledDeltaTime, &Time_get_unscaledDeltaTime);
    ScriptingAddInternalCall("PalvoEngine.Time::get_frameCount", PalvoEngine_Time_get_frameCount, &Time_get_frameCount);
    ScriptingAddInternalCall("PalvoEngine.Time::get_realtimeSinceStartup", PalvoEngine_Time_get_realtimeSinceStartup, &Time_get_realtimeSinceStartup);

    ScriptingAddInternalCall("PalvoEngine.Screen::get_width", PalvoEngine_Screen_get_width, &Screen_get_width);
    ScriptingAddInternalCall("PalvoEngine.Screen::get_height", PalvoEngine_Screen_get_height, &Screen_get_height);
    ScriptingAddInternalCall("PalvoEngine.Screen::get_dpi", PalvoEngine_Screen_get_dpi, &Screen_get_dpi);
    ScriptingAddInternalCall("PalvoEngine.Screen::get_fullScreen", PalvoEngine_Screen_get_fullScreen, &Screen_get_fullScreen);
    // The template argument is the orientation's bit. A getter and its setter must be given the
    // same one, or a script would read back a different orientation from the one it set.
    ScriptingAddInternalCall("PalvoEngine.Screen::get_autorotateToPortrait", PalvoEngine_Screen_get_autorotateToPortrait, &Screen_GetAutorotate<1>);
    ScriptingAddInternalCall("PalvoEngine.Screen::set_autorotateToPortrait", PalvoEngine_Screen_set_autorotateToPortrait, &Screen_SetAutorotate<1>);
    ScriptingAddInternalCall("PalvoEngine.Screen::get_autorotateToPortraitUpsideDown", PalvoEngine_Screen_get_autorotateToPortraitUpsideDown,
                             &Screen_GetAutorotate<2>);
    ScriptingAddInternalCall("PalvoEngine.Screen::set_autorotateToPortraitUpsideDown", PalvoEngine_Screen_set_autorotateToPortraitUpsideDown,
                             &Screen_SetAutorotate<2>);
    ScriptingAddInternalCall("PalvoEngine.Screen::get_autorotateToLandscapeLeft", PalvoEngine_Screen_get_autorotateToLandscapeLeft, &Screen_GetAutorotate<4>);
    ScriptingAddInternalCall("PalvoEngine.Screen::set_autorotateToLandscapeLeft", PalvoEngine_Screen_set_autorotateToLandscapeLeft, &Screen_SetAutorotate<4>);
    ScriptingAddInternalCall("PalvoEngine.Screen::get_autorotateToLandscapeRight", PalvoEngine_Screen_get_autorotateToLandscapeRight, &Screen_GetAutorotate<8>);
    ScriptingAddInternalCall("PalvoEngine.Screen::set_autorotateToLandscapeRight", PalvoEngine_Screen_set_autorotateToLandscapeRight, &Screen_SetAutorotate<8>);
    ScriptingAddInternalCall("PalvoEngine.Screen::get_orientation", PalvoEngine_Screen_get_orientation, &Screen_get_orientation);
    ScriptingAddInternalCall("PalvoEngine.Screen::set_orientation", PalvoEngine_Screen_set_orientation, &Screen_set_orientation);
    ScriptingAddInternalCall("PalvoEngine.Screen::set_sleepTimeout", PalvoEngine_Screen_set_sleepTimeout, &Screen_set_sleepTimeout);

    ScriptingAddInternalCall("PalvoEngine.Display::GetSystemExtImpl", PalvoEngine_Display_GetSystemExtImpl, &Display_GetSystemExt);
    // The rendering size is answered by the same function as the system size, so both script calls
    // report the same values for a display.
    ScriptingAddInternalCall("PalvoEngine.Display::GetRenderingExtImpl", PalvoEngine_Display_GetRenderingExtImpl, &Display_GetSystemExt);

    ScriptingAddInternalCall("PalvoEngine.Input::GetAxisRaw", PalvoEngine_Input_GetAxisRaw, &Input_GetAxisRaw);
    ScriptingAddInternalCall("PalvoEngine.Input::GetButtonDown", PalvoEngine_Input_GetButtonDown, &Input_GetButtonDown);
    ScriptingAddInternalCall("PalvoEngine.Input::GetMouseButton", PalvoEngine_Input_GetMouseButton, &Input_GetMouseButton);
    ScriptingAddInternalCall("PalvoEngine.Input::GetMouseButtonDown", PalvoEngine_Input_GetMouseButtonDown, &Input_GetMouseButtonDown);
    ScriptingAddInternalCall("PalvoEngine.Input::GetMouseButtonUp", PalvoEngine_Input_GetMouseButtonUp, &Input_GetMouseButtonUp);
    // The INTERNAL_ calls move vectors through a pointer, which the getters fill and the setter
    // reads. GetTouch returns its struct by value instead.
    ScriptingAddInternalCall("PalvoEngine.Input::INTERNAL_get_mousePosition", PalvoEngine_Input_INTERNAL_get_mousePosition, &Input_INTERNAL_get_mousePosition);
    ScriptingAddInternalCall("PalvoEngine.Input::INTERNAL_get_mouseScrollDelta", PalvoEngine_Input_INTERNAL_get_mouseScrollDelta, &Input_INTERNAL_get_mouseScrollDelta);
    ScriptingAddInternalCall("PalvoEngine.Input::get_mousePresent", PalvoEngine_Input_get_mousePresent, &Input_get_mousePresent);
    ScriptingAddInternalCall("PalvoEngine.Input::GetTouch", PalvoEngine_Input_GetTouch, &Input_GetTouch);
    ScriptingAddInternalCall("PalvoEngine.Input::get_touchCount", PalvoEngine_Input_get_touchCount, &Input_get_touchCount);
    ScriptingAddInternalCall("PalvoEngine.Input::get_touchSupported", PalvoEngine_Input_get_touchSupported, &Input_get_touchSupported);
    ScriptingAddInternalCall("PalvoEngine.Input::set_imeCompositionMode", PalvoEngine_Input_set_imeCompositionMode, &Input_set_imeCompositionMode);
    ScriptingAddInternalCall("PalvoEngine.Input::get_compositionString", PalvoEngine_Input_get_compositionString, &Input_get_compositionString);
    ScriptingAddInternalCall("PalvoEngine.Input::INTERNAL_set_compositionCursorPos", PalvoEngine_Input_INTERNAL_set_compositionCursorPos,
                             &Input_INTERNAL_set_compositionCursorPos);

    // This call gives a keyboard object its record. Until it has run, the instance calls below
    // find m_Ptr empty and answer defaults or do nothing.
    ScriptingAddInternalCall("PalvoEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
                             PalvoEngine_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper, &TouchScreenKeyboard_InternalConstructorHelper);
    ScriptingAddInternalCall("PalvoEngine.TouchScreenKeyboard::Destroy", PalvoEngine_TouchScreenKeyboard_Destroy, &TouchScreenKeyboard_Destroy);
    ScriptingAddInternalCall("PalvoEngine.TouchScreenKeyboard::get_text", PalvoEngine_TouchScreenKeyboard_get_text, &TouchScreenKeyboard_get_text);
    ScriptingAddInternalCall("PalvoEngine.TouchScreenKeyboard::set_text", PalvoEngine_TouchScreenKeyboard_set_text, &TouchScreenKeyboard_set_text);
    ScriptingAddInternalCall("PalvoEngine.TouchScreenKeyboard::set_hideInput", PalvoEngine_TouchScreenKeyboard_set_hideInput, &TouchScreenKeyboard_set_hideInput);
    ScriptingAddInternalCall("PalvoEngine.TouchScreenKeyboard::get_active", PalvoEngine_TouchScreenKeyboard_get_active, &TouchScreenKeyboard_get_active);
    ScriptingAddInternalCall("PalvoEngine.TouchScreenKeyboard::set_active", PalvoEngine_TouchScreenKeyboard_set_active, &TouchScreenKeyboard_set_active);
    ScriptingAddInternalCall("PalvoEngine.TouchScreenKeyboard::get_done", PalvoEngine_TouchScreenKeyboard_get_done, &TouchScreenKeyboard_get_done);
    ScriptingAddInternalCall("PalvoEngine.TouchScreenKeyboard::get_wasCanceled", PalvoEngine_TouchScreenKeyboard_get_wasCanceled, &TouchScreenKeyboard_get_wasCanceled);
}
