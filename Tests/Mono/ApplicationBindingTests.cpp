// Application, screen, display, input and keyboard calls through the generated wrappers, over the
// application layer's touches, keyboard and URL opening on the headless platform.
#include "Classes/Palvo/AppLayerServicesInstall.h"
#include "Classes/Palvo/TouchInput.h"
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "Platform/Application/PlatformInput.h"
#include "Platform/Application/PlatformServices.h"
#include "Runtime/AppBridge/AppLayerServices.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/AppBridge/ScreenManagerIPhone.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Tests/Mono/EngineCallTable.h"
#include "Tests/Mono/ManagedExceptionTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/String.h"

using kovra::vm::translated::MethodOf;
namespace ids = kovra::ids;

namespace
{
std::string Text(System_String* string)
{
    // The generated wrappers and the scripting API use different C++ types for the same managed
    // string, so the pointer is only viewed as the other type before the conversion.
    return ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(string));
}

ScreenManager* MakePhoneScreen()
{
    return CreateScreenManagerIPhone();
}

// Much of what these tests touch is global: the input manager slot, the screen manager and its
// factory, the idle timer, the list of opened URLs and the application layer services. SetUp puts
// each into a known state and TearDown puts it back, so one test's changes don't reach the next.
class ApplicationBindings : public ScriptingHostTest
{
protected:
    void SetUp() override
    {
        ScriptingHostTest::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        input = NewObjectWithInstanceID<InputManager>(kMemBaseObject);
        // The wrappers find the input manager through this slot, so they work on the same object
        // the tests set and read through the input member.
        SetManagerByIndex(kInputManager, input);
        ResetScreenStateIPhone();
        // The factory must be in place before CreateScreenManager, which uses it to build the
        // phone's screen manager.
        SetScreenManagerFactory(&MakePhoneScreen);
        CreateScreenManager();
        // The idle timer and the URL list live in the platform layer and would otherwise carry
        // over from an earlier test.
        PlatformSetIdleTimerEnabled(true);
        PlatformClearOpenedURLs();
        InstallAppLayerServices();
        LoggedLines().clear();
    }
    void TearDown() override
    {
        UninstallAppLayerServices();
        PlatformClearOpenedURLs();
        PlatformSetIdleTimerEnabled(true);
        // The manager goes before its factory is cleared, the reverse of the order in SetUp.
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        ResetScreenStateIPhone();
        // Empties the slot before the base fixture shuts down, so that nothing reaches the input
        // manager through it afterwards.
        SetManagerByIndex(kInputManager, nullptr);
        ScriptingHostTest::TearDown();
    }

    PalvoEngine_TouchScreenKeyboard* NewKeyboard(uint32_t type, const char* text)
    {
        // The engine's assembly image is taken from a class already known to be in it, then the
        // keyboard class is looked up there by name.
        ScriptingClass* klass = ScriptingClassFromName(ScriptingClassGetImage(GetCommonScriptingClasses().Class("PalvoEngine", "Object")), "PalvoEngine",
                                                       "TouchScreenKeyboard");
        auto* keyboard = reinterpret_cast<PalvoEngine_TouchScreenKeyboard*>(ScriptingObjectNew(klass));
        PalvoEngine_TouchScreenKeyboard_InternalConstructorHelperArguments arguments{type, 1, 0, 0, 0};
        // Calls the native helper directly on the new object. The helper creates the keyboard
        // record and stores its handle in m_Ptr; "name" becomes the placeholder text.
        PalvoEngine_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(
            keyboard, &arguments, Str(text), Str("name"),
            MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper));
        return keyboard;
    }

    InputManager* input = nullptr;
};

PalvoEngine_Touch GetTouch(int32_t index)
{
    // An index outside the current touch count raises a managed exception, so tests of bad indices
    // wrap this call in RaisedText.
    return PalvoEngine_Input_GetTouch(index, MethodOf(ids::kMethod_PalvoEngine_Input_GetTouch));
}
}

TEST_F(ApplicationBindings, CallsAreDeclaredAndRegistered)
{
    // Names have the form namespace, class, two colons and method. Calls that pass a vector
    // through a pointer are listed under their INTERNAL_ names, because those are what the
    // wrappers call.
    ExpectEngineCallsDeclaredAndRegistered({
        "PalvoEngine.Application::Quit", "PalvoEngine.Application::get_isPlaying", "PalvoEngine.Application::get_isEditor",
        "PalvoEngine.Application::get_platform", "PalvoEngine.Application::set_runInBackground", "PalvoEngine.Application::get_dataPath",
        "PalvoEngine.Application::get_palvoVersion", "PalvoEngine.Application::OpenURL",
        "PalvoEngine.Time::get_time", "PalvoEngine.Time::get_deltaTime", "PalvoEngine.Time::get_unscaledTime", "PalvoEngine.Time::get_unscaledDeltaTime",
        "PalvoEngine.Time::get_frameCount", "PalvoEngine.Time::get_realtimeSinceStartup",
        "PalvoEngine.Screen::get_width", "PalvoEngine.Screen::get_height", "PalvoEngine.Screen::get_dpi", "PalvoEngine.Screen::get_fullScreen",
        "PalvoEngine.Screen::get_autorotateToPortrait", "PalvoEngine.Screen::get_autorotateToPortraitUpsideDown",
        "PalvoEngine.Screen::get_autorotateToLandscapeLeft", "PalvoEngine.Screen::get_autorotateToLandscapeRight",
        "PalvoEngine.Screen::set_autorotateToPortrait", "PalvoEngine.Screen::set_autorotateToPortraitUpsideDown",
        "PalvoEngine.Screen::set_autorotateToLandscapeLeft", "PalvoEngine.Screen::set_autorotateToLandscapeRight",
        "PalvoEngine.Screen::get_orientation", "PalvoEngine.Screen::set_orientation", "PalvoEngine.Screen::set_sleepTimeout",
        "PalvoEngine.Display::GetSystemExtImpl", "PalvoEngine.Display::GetRenderingExtImpl",
        "PalvoEngine.Input::GetAxisRaw", "PalvoEngine.Input::GetButtonDown", "PalvoEngine.Input::GetMouseButton",
        "PalvoEngine.Input::GetMouseButtonDown", "PalvoEngine.Input::GetMouseButtonUp", "PalvoEngine.Input::INTERNAL_get_mousePosition",
        "PalvoEngine.Input::INTERNAL_get_mouseScrollDelta", "PalvoEngine.Input::get_mousePresent", "PalvoEngine.Input::get_touchCount",
        "PalvoEngine.Input::GetTouch", "PalvoEngine.Input::set_imeCompositionMode", "PalvoEngine.Input::get_compositionString",
        "PalvoEngine.Input::INTERNAL_set_compositionCursorPos",
        "PalvoEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper", "PalvoEngine.TouchScreenKeyboard::Destroy",
        "PalvoEngine.TouchScreenKeyboard::get_text", "PalvoEngine.TouchScreenKeyboard::set_text", "PalvoEngine.TouchScreenKeyboard::set_hideInput",
        "PalvoEngine.TouchScreenKeyboard::get_active", "PalvoEngine.TouchScreenKeyboard::set_active", "PalvoEngine.TouchScreenKeyboard::get_done",
        "PalvoEngine.TouchScreenKeyboard::get_wasCanceled",
    });
}

TEST_F(ApplicationBindings, ApplicationFactsQuitAndURLs)
{
    EXPECT_EQ(PalvoEngine_Application_get_platform(MethodOf(ids::kMethod_PalvoEngine_Application_get_platform)), 8);
    EXPECT_FALSE(PalvoEngine_Application_get_isEditor(MethodOf(ids::kMethod_PalvoEngine_Application_get_isEditor)));
    EXPECT_TRUE(PalvoEngine_Application_get_isPlaying(MethodOf(ids::kMethod_PalvoEngine_Application_get_isPlaying)));
    EXPECT_EQ(Text(PalvoEngine_Application_get_palvoVersion(MethodOf(ids::kMethod_PalvoEngine_Application_get_palvoVersion))), "5.3.1f1");

    EXPECT_FALSE(input->GetQuitRequested());
    // Quit only records a request in the input manager, which is why the test can go on
    // afterwards.
    PalvoEngine_Application_Quit(MethodOf(ids::kMethod_PalvoEngine_Application_Quit));
    EXPECT_TRUE(input->GetQuitRequested());

    // The text reaches the system as it is; nothing in it is run.
    const char* const urls[] = {"https://example.org/a?b=c", "x; touch /tmp/palvo-url-ran", ""};
    for (const char* url : urls)
        PalvoEngine_Application_OpenURL(Str(url), MethodOf(ids::kMethod_PalvoEngine_Application_OpenURL));
    // SetUp emptied the list, so it must hold exactly these three in call order, the empty string
    // included.
    EXPECT_EQ(PlatformOpenedURLs(), (std::vector<std::string>{urls[0], urls[1], urls[2]}));
}

TEST_F(ApplicationBindings, MouseButtonsAreKeys323To329)
{
    // Button n is key 323 + n: key 329 is button 6 and key 323 is button 0. Button 5 would be key
    // 328, which stays up.
    input->SetKeyState(329, true);
    input->SetKeyState(323, true);
    EXPECT_TRUE(PalvoEngine_Input_GetMouseButton(6, MethodOf(ids::kMethod_PalvoEngine_Input_GetMouseButton)));
    EXPECT_TRUE(PalvoEngine_Input_GetMouseButtonDown(6, MethodOf(ids::kMethod_PalvoEngine_Input_GetMouseButtonDown)));
    EXPECT_TRUE(PalvoEngine_Input_GetMouseButton(0, MethodOf(ids::kMethod_PalvoEngine_Input_GetMouseButton)));
    EXPECT_FALSE(PalvoEngine_Input_GetMouseButton(5, MethodOf(ids::kMethod_PalvoEngine_Input_GetMouseButton)));
    // Ends the frame by dropping the pressed and released marks. It has to come before the
    // release, or it would wipe the mark that GetMouseButtonUp reads below.
    input->ClearFrameInput();
    input->SetKeyState(329, false);
    EXPECT_FALSE(PalvoEngine_Input_GetMouseButton(6, MethodOf(ids::kMethod_PalvoEngine_Input_GetMouseButton)));
    EXPECT_TRUE(PalvoEngine_Input_GetMouseButtonUp(6, MethodOf(ids::kMethod_PalvoEngine_Input_GetMouseButtonUp)));

    // Compared unsigned: -1 is out of range as much as 7.
    for (int32_t button : {-1, 7, INT32_MIN})
    {
        const std::string expected = "ArgumentException: Invalid mouse button index.";
        EXPECT_EQ(RaisedText([&] { PalvoEngine_Input_GetMouseButton(button, MethodOf(ids::kMethod_PalvoEngine_Input_GetMouseButton)); }), expected) << button;
        EXPECT_EQ(RaisedText([&] { PalvoEngine_Input_GetMouseButtonDown(button, MethodOf(ids::kMethod_PalvoEngine_Input_GetMouseButtonDown)); }), expected) << button;
        EXPECT_EQ(RaisedText([&] { PalvoEngine_Input_GetMouseButtonUp(button, MethodOf(ids::kMethod_PalvoEngine_Input_GetMouseButtonUp)); }), expected) << button;
    }

    input->SetMousePosition(Vector2f(12.5f, 40.0f));
    // Starts at 1 in each field, so the zero found in z must have been written by the call.
    PalvoEngine_Vector3 position{1, 1, 1};
    PalvoEngine_Input_INTERNAL_get_mousePosition(&position, MethodOf(ids::kMethod_PalvoEngine_Input_INTERNAL_get_mousePosition));
    EXPECT_EQ(position.x, 12.5f);
    EXPECT_EQ(position.y, 40.0f);
    EXPECT_EQ(position.z, 0.0f);
    EXPECT_FALSE(PalvoEngine_Input_get_mousePresent(MethodOf(ids::kMethod_PalvoEngine_Input_get_mousePresent)));
}

// A finger on a 320 x 568 point view of a 640 x 1136 screen, through the platform's touch
// delivery and the application layer's touch table.
TEST_F(ApplicationBindings, TouchesComeFromTheFrameTable)
{
    // Sets the pixel size that touch positions are scaled to; the view size in points comes with
    // each touch.
    PalvoOnSurfaceSizeChanged(640, 1136, 1);
    EXPECT_EQ(PalvoEngine_Input_get_touchCount(MethodOf(ids::kMethod_PalvoEngine_Input_get_touchCount)), 0);
    EXPECT_EQ(RaisedText([] { GetTouch(0); }), "ArgumentException: Index out of bounds.");

    int finger = 0;
    PlatformTouch touch;
    // The address of this local identifies the finger, so the later deliveries are taken as the
    // same touch and keep its slot.
    touch.identity = &finger;
    touch.phase = 0;
    touch.x = touch.previousX = 80;
    touch.y = touch.previousY = 142;
    touch.viewWidth = 320;
    touch.viewHeight = 568;
    touch.tapCount = 1;
    // The first list holds the touches that changed, the second those still on the screen. When
    // the finger lifts further down, it appears in the first list only.
    PlatformDeliverTouches({touch}, {touch});
    // Delivered touches become visible to the wrappers once the frame update has run.
    UpdateTouches();

    ASSERT_EQ(PalvoEngine_Input_get_touchCount(MethodOf(ids::kMethod_PalvoEngine_Input_get_touchCount)), 1);
    const PalvoEngine_Touch first = GetTouch(0);
    EXPECT_EQ(first.m_FingerId, 0);
    EXPECT_EQ(first.m_Phase, 0);
    // The scale is 640 / 320 = 2, so x is 80 * 2 = 160. For y, 142 * 2 = 284 is measured from the
    // top, and 1136 - 284 = 852 from the bottom.
    EXPECT_EQ(first.m_Position.x, 160.0f);
    EXPECT_EQ(first.m_Position.y, 852.0f);
    // The raw position stays in view points, without the scale.
    EXPECT_EQ(first.m_RawPosition.x, 80.0f);
    EXPECT_EQ(first.m_TapCount, 1);
    EXPECT_EQ(first.m_Pressure, 1.0f);
    // With one touch the only valid index is 0.
    for (int32_t index : {1, -1})
        EXPECT_EQ(RaisedText([&] { GetTouch(index); }), "ArgumentException: Index out of bounds.") << index;

    // Not moved in the next frame: stationary; ended: exported once as ended, then gone.
    UpdateTouches();
    EXPECT_EQ(GetTouch(0).m_Phase, 2);
    touch.phase = 3;
    PlatformDeliverTouches({touch}, {});
    UpdateTouches();
    EXPECT_EQ(GetTouch(0).m_Phase, 3);
    // The ended touch was still readable for one frame; this next update frees its slot.
    UpdateTouches();
    EXPECT_EQ(PalvoEngine_Input_get_touchCount(MethodOf(ids::kMethod_PalvoEngine_Input_get_touchCount)), 0);
}

// More fingers than the table's 128 slots: the ones beyond are dropped, nothing is written past it.
TEST_F(ApplicationBindings, TouchesBeyondTheSlotsAreDropped)
{
    PalvoOnSurfaceSizeChanged(640, 1136, 1);
    // Only the addresses matter: each char gives one finger a distinct identity. That makes 136
    // fingers for 128 slots.
    std::vector<char> fingers(kMaxTouches + 8);
    std::vector<PlatformTouch> touches(fingers.size());
    for (size_t i = 0; i < fingers.size(); ++i)
    {
        touches[i].identity = &fingers[i];
        // x repeats the finger's number, so a slot's raw position tells which finger it holds.
        touches[i].x = touches[i].previousX = static_cast<double>(i);
        touches[i].viewWidth = 320;
        touches[i].viewHeight = 568;
    }
    PlatformDeliverTouches(touches, touches);
    UpdateTouches();
    ASSERT_EQ(PalvoEngine_Input_get_touchCount(MethodOf(ids::kMethod_PalvoEngine_Input_get_touchCount)), kMaxTouches);
    // The last slot holds finger 127, so slots are filled in delivery order and the last eight
    // fingers are the ones dropped.
    EXPECT_EQ(GetTouch(kMaxTouches - 1).m_FingerId, kMaxTouches - 1);
    EXPECT_EQ(GetTouch(kMaxTouches - 1).m_RawPosition.x, static_cast<float>(kMaxTouches - 1));
    EXPECT_EQ(RaisedText([] { GetTouch(kMaxTouches); }), "ArgumentException: Index out of bounds.");
    EXPECT_TRUE(Logged("Out of free touches!"));
    for (PlatformTouch& touch : touches)
        touch.phase = 3;
    // This also ends the eight fingers that never got a slot; they must not disturb the others.
    PlatformDeliverTouches(touches, {});
    UpdateTouches();
    // The first update reports the touches as ended, the second removes them.
    UpdateTouches();
    EXPECT_EQ(PalvoEngine_Input_get_touchCount(MethodOf(ids::kMethod_PalvoEngine_Input_get_touchCount)), 0);
}

// A key line of the event script reaches the input manager through the platform by its name.
TEST_F(ApplicationBindings, PlatformKeysReachTheInputManagerByName)
{
    PlatformDeliverKey("space", true);
    // The name "space" resolves to key code 32.
    EXPECT_TRUE(input->GetKey(32));
    PlatformDeliverKey("left shift", true);
    EXPECT_TRUE(input->GetKey(KeyNameToCode("left shift")));
    PlatformDeliverKey("space", false);
    // An unknown name must be ignored: the shift key pressed earlier is still down afterwards.
    PlatformDeliverKey("no such key", true);
    EXPECT_TRUE(input->GetKey(KeyNameToCode("left shift")));
}

TEST_F(ApplicationBindings, SleepTimeoutSwitchesTheIdleTimer)
{
    // Of the values tried, only -1 turns the idle timer off. It comes both first, after SetUp
    // switched the timer on, and again after 0, so switching is seen in both directions.
    const struct
    {
        int32_t value;
        bool idleTimerEnabled;
    } cases[] = {{-1, false}, {-2, true}, {0, true}, {-1, false}, {30, true}};
    for (const auto& c : cases)
    {
        PalvoEngine_Screen_set_sleepTimeout(c.value, MethodOf(ids::kMethod_PalvoEngine_Screen_set_sleepTimeout));
        EXPECT_EQ(PlatformIsIdleTimerEnabled(), c.idleTimerEnabled) << c.value;
    }
}

TEST_F(ApplicationBindings, RequestedOrientationTurnsARequestedResolution)
{
    PalvoOnSurfaceSizeChanged(640, 1136, 1);
    int width = 0, height = 0;
    // Without a requested resolution only the request changes.
    PalvoEngine_Screen_set_orientation(3, MethodOf(ids::kMethod_PalvoEngine_Screen_set_orientation));
    EXPECT_EQ(GetScreenManager().GetRequestedOrientation(), 3);
    // Still the surface size, since no resolution has been requested that could be turned.
    PalvoGetRequestedRenderingResolution(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 1136);

    // Back to 1 first, so that the later change to 3 really is a turn from upright to sideways.
    PalvoEngine_Screen_set_orientation(1, MethodOf(ids::kMethod_PalvoEngine_Screen_set_orientation));
    GetScreenManager().RequestResolution(640, 1136, true, 60);
    PalvoEngine_Screen_set_orientation(3, MethodOf(ids::kMethod_PalvoEngine_Screen_set_orientation));
    PalvoGetRequestedRenderingResolution(&width, &height);
    // The requested 640 x 1136 comes back with its sides swapped.
    EXPECT_EQ(width, 1136);
    EXPECT_EQ(height, 640);

    // The allowed set: one bit per call.
    PalvoEngine_Screen_set_autorotateToLandscapeLeft(true, MethodOf(ids::kMethod_PalvoEngine_Screen_set_autorotateToLandscapeLeft));
    PalvoEngine_Screen_set_autorotateToPortrait(true, MethodOf(ids::kMethod_PalvoEngine_Screen_set_autorotateToPortrait));
    // The result is exactly 1 | 4 = 5, so no other orientation was allowed beforehand. Clearing
    // portrait afterwards must leave the landscape bit alone.
    EXPECT_EQ(GetScreenManager().GetAllowedOrientations(), 1 | 4);
    PalvoEngine_Screen_set_autorotateToPortrait(false, MethodOf(ids::kMethod_PalvoEngine_Screen_set_autorotateToPortrait));
    EXPECT_FALSE(PalvoEngine_Screen_get_autorotateToPortrait(MethodOf(ids::kMethod_PalvoEngine_Screen_get_autorotateToPortrait)));
    EXPECT_TRUE(PalvoEngine_Screen_get_autorotateToLandscapeLeft(MethodOf(ids::kMethod_PalvoEngine_Screen_get_autorotateToLandscapeLeft)));
}

TEST_F(ApplicationBindings, ScreenWithoutAScreenManagerAnswersZero)
{
    // The getters must cope with a missing manager and return zero or false without creating one.
    DestroyScreenManager();
    ASSERT_EQ(GetScreenManagerPtr(), nullptr);
    EXPECT_EQ(PalvoEngine_Screen_get_width(MethodOf(ids::kMethod_PalvoEngine_Screen_get_width)), 0);
    EXPECT_EQ(PalvoEngine_Screen_get_height(MethodOf(ids::kMethod_PalvoEngine_Screen_get_height)), 0);
    EXPECT_EQ(PalvoEngine_Screen_get_dpi(MethodOf(ids::kMethod_PalvoEngine_Screen_get_dpi)), 0.0f);
    EXPECT_FALSE(PalvoEngine_Screen_get_fullScreen(MethodOf(ids::kMethod_PalvoEngine_Screen_get_fullScreen)));
    EXPECT_EQ(PalvoEngine_Screen_get_orientation(MethodOf(ids::kMethod_PalvoEngine_Screen_get_orientation)), 0);
    EXPECT_FALSE(PalvoEngine_Screen_get_autorotateToPortrait(MethodOf(ids::kMethod_PalvoEngine_Screen_get_autorotateToPortrait)));
    // The setters have nothing to change.
    PalvoEngine_Screen_set_orientation(3, MethodOf(ids::kMethod_PalvoEngine_Screen_set_orientation));
    PalvoEngine_Screen_set_autorotateToPortrait(true, MethodOf(ids::kMethod_PalvoEngine_Screen_set_autorotateToPortrait));
    PalvoEngine_Screen_set_sleepTimeout(-1, MethodOf(ids::kMethod_PalvoEngine_Screen_set_sleepTimeout));
    // The setters must not have created a manager either.
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    // Puts a manager back, so TearDown finds the state that SetUp left.
    CreateScreenManager();
}

TEST_F(ApplicationBindings, BothDisplayCallsGiveTheSystemSize)
{
    // A static can be used inside the lambda without being captured, which keeps the lambda
    // convertible to a plain function pointer.
    static const void* s_Asked;
    GetAppLayerServices().displaySystemSize = [](void* display, int* width, int* height) {
        s_Asked = display;
        *width = 750;
        *height = 1334;
    };
    int marker = 0;
    // One zeroed row for each call, so the sizes checked below can only come from that call.
    int32_t size[2][2] = {};
    // The display handle is passed as an integer and must reach the service as the same pointer;
    // the address of marker is used only for comparison.
    PalvoEngine_Display_GetSystemExtImpl(reinterpret_cast<intptr_t>(&marker), &size[0][0], &size[0][1], MethodOf(ids::kMethod_PalvoEngine_Display_GetSystemExtImpl));
    EXPECT_EQ(s_Asked, &marker);
    // Cleared so that the second check can't pass on the pointer left by the first call.
    s_Asked = nullptr;
    PalvoEngine_Display_GetRenderingExtImpl(reinterpret_cast<intptr_t>(&marker), &size[1][0], &size[1][1],
                                            MethodOf(ids::kMethod_PalvoEngine_Display_GetRenderingExtImpl));
    EXPECT_EQ(s_Asked, &marker);
    for (const auto& s : size)
    {
        EXPECT_EQ(s[0], 750);
        EXPECT_EQ(s[1], 1334);
    }
}

// Opened by the constructor, shown at the next repaint, typed into and cancelled; a keyboard whose
// record is gone answers defaults.
TEST_F(ApplicationBindings, KeyboardTextDoneCancelAndADestroyedRecord)
{
    PalvoEngine_TouchScreenKeyboard* keyboard = NewKeyboard(0, "hi");
    // These lambdas go through the wrappers each time, so they report the state at the moment of
    // the call.
    auto text = [&] { return Text(PalvoEngine_TouchScreenKeyboard_get_text(keyboard, MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_get_text))); };
    auto active = [&] { return PalvoEngine_TouchScreenKeyboard_get_active(keyboard, MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_get_active)); };
    auto done = [&] { return PalvoEngine_TouchScreenKeyboard_get_done(keyboard, MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_get_done)); };
    auto canceled = [&] { return PalvoEngine_TouchScreenKeyboard_get_wasCanceled(keyboard, MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_get_wasCanceled)); };
    // m_Ptr is the handle of the native keyboard record; 0 means there is none.
    ASSERT_NE(keyboard->m_Ptr, 0);
    // The keyboard counts as active from its creation, although the platform doesn't show it until
    // the pending one is processed.
    EXPECT_TRUE(active());
    EXPECT_FALSE(PlatformTextInput::Shared().IsShown());
    PalvoShowPendingKeyboard();
    EXPECT_TRUE(PlatformTextInput::Shared().IsShown());
    EXPECT_EQ(PlatformTextInput::Shared().Traits().placeholder, "name");
    EXPECT_EQ(PlatformTextInput::Shared().Traits().autocorrectionType, 0) << "autocorrection on is the default";

    PlatformTextInput::Shared().Type(" there");
    // Typing appends to the initial "hi", while set_text below replaces the whole text.
    EXPECT_EQ(text(), "hi there");
    PalvoEngine_TouchScreenKeyboard_set_text(keyboard, Str("typed"), MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_set_text));
    EXPECT_EQ(text(), "typed");
    PlatformTextInput::Shared().PressCancel();
    EXPECT_EQ(text(), "hi") << "a cancelled keyboard gives back its initial text";
    EXPECT_TRUE(canceled());
    // Cancelling also counts as done, so a script waiting only for done doesn't wait forever.
    EXPECT_TRUE(done());
    EXPECT_FALSE(active());

    PalvoEngine_TouchScreenKeyboard_Destroy(keyboard, MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_Destroy));
    // The handle is zeroed, so later calls on this managed object can tell that the record is
    // gone.
    EXPECT_EQ(keyboard->m_Ptr, 0);
    EXPECT_EQ(text(), "");
    EXPECT_FALSE(active());
    EXPECT_FALSE(done());
    EXPECT_FALSE(canceled());
    PalvoEngine_TouchScreenKeyboard_set_active(keyboard, true, MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_set_active));
    EXPECT_FALSE(PlatformTextInput::Shared().IsShown()) << "nothing without a record";
    // A second Destroy finds the handle at 0 and must do nothing.
    PalvoEngine_TouchScreenKeyboard_Destroy(keyboard, MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_Destroy));
}

// Hiding the input field applies to keyboards with a return key only.
TEST_F(ApplicationBindings, HiddenInputOnlyForKeyboardsWithAReturnKey)
{
    // The call takes no keyboard: it is a general setting, made before the keyboards below are
    // created.
    PalvoEngine_TouchScreenKeyboard_set_hideInput(true, MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_set_hideInput));
    const struct
    {
        uint32_t type;
        // Types 4, 5 and 6 keep their field visible although hiding was asked for.
        bool hidden;
    } cases[] = {{0, true}, {3, true}, {4, false}, {5, false}, {6, false}, {7, true}};
    for (const auto& c : cases)
    {
        PalvoEngine_TouchScreenKeyboard* keyboard = NewKeyboard(c.type, "");
        // Brings the keyboard up through set_active instead of PalvoShowPendingKeyboard, so the
        // field's state can be read straight away.
        PalvoEngine_TouchScreenKeyboard_set_active(keyboard, true, MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_set_active));
        EXPECT_EQ(PlatformTextInput::Shared().IsFieldHidden(), c.hidden) << c.type;
        // Destroyed in each round, so the next type starts without an earlier keyboard's record.
        PalvoEngine_TouchScreenKeyboard_Destroy(keyboard, MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_Destroy));
    }
}
