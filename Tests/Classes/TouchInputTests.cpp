// Touches from the platform's callbacks to the frame table and the emulated mouse, on a 320x568
// point screen at scale 2 (640x1136 pixels: screen y = 1136 - 2 * points).
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "Classes/Palvo/AppLayerServicesInstall.h"
#include "Classes/Palvo/TouchInput.h"
#include "Platform/Application/PlatformInput.h"
#include "Platform/Application/PlatformViews.h"
#include "Platform/Application/SystemVersion.h"
#include "Platform/System/PlatformDevice.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/AppBridge/ScreenManagerIPhone.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Player/Player.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Common/FreshProcess.h"

namespace
{
enum { kBegan = 0, kMoved = 1, kStationary = 2, kEnded = 3, kCancelled = 4 };

// A finger on a full-screen view of 320x568 points; every event moves it from where it was.
struct Finger
{
    int id;
    double x = 0, y = 0;
    const void* view = nullptr;
    double viewWidth = 320, viewHeight = 568;

    PlatformTouch At(int phase, double toX, double toY, double time = 0)
    {
        PlatformTouch t;
        t.identity = this;
        t.view = view;
        t.phase = phase;
        t.previousX = phase == kBegan ? toX : x;
        t.previousY = phase == kBegan ? toY : y;
        t.x = x = toX;
        t.y = y = toY;
        t.viewWidth = viewWidth;
        t.viewHeight = viewHeight;
        t.timestamp = time;
        return t;
    }
};

struct SeenEvent
{
    int type, button;
    float x, y, dx, dy;
};

class TouchInputTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        input = NewObjectWithInstanceID<InputManager>(kMemBaseObject);
        SetManagerByIndex(kInputManager, input);
        ResetScreenStateIPhone();
        SetScreenManagerFactory(&CreateScreenManagerIPhone);
        CreateScreenManager();
        PalvoSetScreenSize(640, 1136);
        InstallAppLayerServices();
        GetGUIEventManagerInstance()->Clear();
        LoggedLines().clear();
    }
    void TearDown() override
    {
        UninstallAppLayerServices();
        GetGUIEventManagerInstance()->Clear();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        ResetScreenStateIPhone();
        SetManagerByIndex(kInputManager, nullptr);
        ObjectModelTest::TearDown();
    }

    // The frame's records, in order.
    std::vector<TouchRecord> Frame()
    {
        std::vector<TouchRecord> out(static_cast<size_t>(GetTouchCount()));
        for (int i = 0; i < GetTouchCount(); ++i)
            CopyTouch(i, &out[static_cast<size_t>(i)]);
        return out;
    }
    // The GUI events posted since the last call.
    std::vector<SeenEvent> Events()
    {
        std::vector<SeenEvent> out;
        GUIEventData e;
        while (GetGUIEventManagerInstance()->GetNextEvent(e))
            out.push_back(SeenEvent{e.type, e.button, e.mousePositionX, e.mousePositionY, e.mouseDeltaX, e.mouseDeltaY});
        return out;
    }
    // One frame's update, then the end of the player's frame.
    void Update()
    {
        input->ClearFrameInput();
        UpdateTouches();
    }

    InputManager* input = nullptr;
};

const int kMouse0 = 323, kMouse1 = 324;
}

TEST_F(TouchInputTest, OneThenTwoFingersDriveTheMouseAndTheGUIEvents)
{
    Finger a{0}, b{1};
    PlatformTouch began = a.At(kBegan, 50, 100);
    ProcessTouchEvents({began}, {began});
    Update();
    EXPECT_TRUE(input->GetMouseButton(0));
    EXPECT_FALSE(input->GetMouseButton(1));
    EXPECT_EQ(input->GetMousePosition().x, 100.0f);
    EXPECT_EQ(input->GetMousePosition().y, 936.0f);
    std::vector<SeenEvent> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, 2);  // move
    EXPECT_EQ(events[1].type, 0);  // down
    EXPECT_EQ(events[1].button, 0);
    for (const SeenEvent& e : events)
    {
        EXPECT_EQ(e.x, 100.0f);
        EXPECT_EQ(e.y, 200.0f);
    }

    PlatformTouch moved = a.At(kMoved, 60, 100);
    ProcessTouchEvents({moved}, {moved});
    Update();
    EXPECT_EQ(input->GetMouseDelta().x, 20.0f);
    EXPECT_EQ(input->GetMouseDelta().y, 0.0f);
    events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 3);  // drag
    EXPECT_EQ(events[0].button, 0);
    EXPECT_EQ(events[0].dx, 20.0f);

    PlatformTouch second = b.At(kBegan, 150, 100);
    PlatformTouch still = a.At(kStationary, 60, 100);
    ProcessTouchEvents({second}, {still, second});
    Update();
    EXPECT_TRUE(input->GetMouseButton(0));
    EXPECT_TRUE(input->GetMouseButton(1));
    EXPECT_EQ(input->GetMousePosition().x, 210.0f);
    EXPECT_EQ(input->GetMousePosition().y, 936.0f);
    events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, 3);
    EXPECT_EQ(events[0].button, 0);
    EXPECT_EQ(events[1].type, 0);
    EXPECT_EQ(events[1].button, 1);
    EXPECT_EQ(events[1].x, 210.0f);

    PlatformTouch endA = a.At(kEnded, 60, 100), endB = b.At(kEnded, 150, 100);
    ProcessTouchEvents({endA, endB}, {endA, endB});
    Update();
    EXPECT_FALSE(input->GetMouseButton(0));
    EXPECT_TRUE(input->GetKeyUp(kMouse0));
    EXPECT_TRUE(input->GetKeyUp(kMouse1));
    events = Events();
    ASSERT_EQ(events.size(), 4u);
    const float far = 3.4028235e38f;
    const SeenEvent expected[] = {{1, 0, 210, 200, 0, 0}, {1, 0, far, far, 0, 0}, {1, 1, 210, 200, 0, 0}, {1, 0, far, far, 0, 0}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(events[i].type, expected[i].type) << i;
        EXPECT_EQ(events[i].button, expected[i].button) << i;
        EXPECT_EQ(events[i].x, expected[i].x) << i;
        EXPECT_EQ(events[i].y, expected[i].y) << i;
    }
    EXPECT_EQ(far, FLT_MAX);

    // No touches: the buttons stay released, the position stays, nothing is posted.
    Update();
    EXPECT_EQ(GetTouchCount(), 0);
    EXPECT_EQ(CountActiveTouches(), 0);
    EXPECT_FALSE(input->GetMouseButton(0));
    EXPECT_FALSE(input->GetKeyUp(kMouse0));
    EXPECT_FALSE(input->GetKeyUp(kMouse1));
    EXPECT_EQ(input->GetMousePosition().x, 210.0f);
    EXPECT_TRUE(Events().empty());
}

TEST_F(TouchInputTest, PhasesAcrossFrames)
{
    Finger a{0}, b{1}, c{2};
    // A move in the frame of the began keeps began and still adds its movement.
    PlatformTouch t = a.At(kBegan, 10, 10, 1.0);
    ProcessTouchEvents({t}, {t});
    t = a.At(kMoved, 20, 10, 1.5);
    ProcessTouchEvents({t}, {t});
    UpdateTouches();
    std::vector<TouchRecord> frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kBegan);
    EXPECT_EQ(frame[0].fingerId, 0);
    EXPECT_EQ(frame[0].deltaX, 20.0f);
    EXPECT_EQ(frame[0].deltaTime, 0.5f);
    EXPECT_EQ(frame[0].pressure, 1.0f);
    EXPECT_EQ(frame[0].maximumPossiblePressure, 1.0f);

    // No event: stationary, no delta, the earlier delta time.
    UpdateTouches();
    frame = Frame();
    EXPECT_EQ(frame[0].phase, kStationary);
    EXPECT_EQ(frame[0].deltaX, 0.0f);
    EXPECT_EQ(frame[0].deltaTime, 0.5f);

    // Began and ended between two updates: began in one frame, ended in the next.
    PlatformTouch tb = b.At(kBegan, 100, 100, 2.0);
    PlatformTouch still = a.At(kStationary, 20, 10, 2.0);
    ProcessTouchEvents({tb}, {still, tb});
    tb = b.At(kEnded, 100, 100, 2.1);
    ProcessTouchEvents({tb}, {still, tb});
    UpdateTouches();
    frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[1].fingerId, 1);
    EXPECT_EQ(frame[1].phase, kBegan);
    UpdateTouches();
    frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[1].phase, kEnded);
    UpdateTouches();
    ASSERT_EQ(GetTouchCount(), 1);

    // The freed slot (and id) goes to the next new touch.
    PlatformTouch tc = c.At(kBegan, 5, 5, 3.0);
    ProcessTouchEvents({tc}, {still, tc});
    UpdateTouches();
    frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[1].fingerId, 1);

    // A touch missing from the system's set is cancelled, once, with an error.
    ProcessTouchEvents({}, {tc});
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Stale touch detected!"});
    UpdateTouches();
    frame = Frame();
    EXPECT_EQ(frame[0].phase, kCancelled);
    UpdateTouches();
    EXPECT_EQ(GetTouchCount(), 1);
}

TEST_F(TouchInputTest, IgnoredAndMappedViews)
{
    PlatformView toolbar(PlatformRect{0, 288, 320, 64});
    PlatformView banner(PlatformRect{0, 518, 320, 50});
    PalvoSetViewTouchProcessing(&toolbar, 0);
    PalvoSetViewTouchProcessing(&banner, 1);

    Finger onToolbar{0};
    onToolbar.view = &toolbar;
    onToolbar.viewWidth = 320;
    onToolbar.viewHeight = 64;
    PlatformTouch t = onToolbar.At(kBegan, 10, 10);
    ProcessTouchEvents({t}, {t});
    UpdateTouches();
    EXPECT_EQ(GetTouchCount(), 0);

    // Without a main view a mapped view's touch stays in its own view's points.
    Finger onBanner{1};
    onBanner.view = &banner;
    onBanner.viewWidth = 320;
    onBanner.viewHeight = 50;
    t = onBanner.At(kBegan, 40, 25);
    ProcessTouchEvents({t}, {t});
    UpdateTouches();
    ASSERT_EQ(GetTouchCount(), 1);
    TouchRecord record;
    CopyTouch(0, &record);
    EXPECT_EQ(record.rawPositionX, 40.0f);
    EXPECT_EQ(record.positionY, 568.0f);  // 1136 * (1 - 25 / 50)

    // Any other mode takes the view out of both sets: the toolbar's touches count again.
    PalvoSetViewTouchProcessing(&toolbar, 7);
    onToolbar.At(kEnded, 10, 10);
    PlatformTouch again = onToolbar.At(kBegan, 10, 10);
    ProcessTouchEvents({again}, {t, again});
    UpdateTouches();
    EXPECT_EQ(GetTouchCount(), 2);
    PalvoDropViewTouchProcessing(&banner);
}

TEST_F(TouchInputTest, TheHundredAndTwentyNinthTouchIsDropped)
{
    std::vector<Finger> fingers;
    for (int i = 0; i < kMaxTouches + 1; ++i)
        fingers.push_back(Finger{i});
    std::vector<PlatformTouch> touches;
    for (Finger& f : fingers)
        touches.push_back(f.At(kBegan, 1, 1));
    ProcessTouchEvents(touches, touches);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Out of free touches!"});
    UpdateTouches();
    EXPECT_EQ(GetTouchCount(), kMaxTouches);
    // Two fingers or more: three mouse buttons are down, no more.
    EXPECT_TRUE(input->GetMouseButton(2));
}

TEST_F(TouchInputTest, APauseOtherThanRunningExportsNothing)
{
    Finger a{0};
    PlatformTouch t = a.At(kBegan, 50, 100);
    ProcessTouchEvents({t}, {t});
    // The pause state is kept only once build settings exist.
    SetManagerByIndex(kBuildSettings, NewObjectWithInstanceID<BuildSettings>(kMemBaseObject));
    SetPlayerPause(1, false);
    ASSERT_EQ(GetPlayerPause(), 1);
    PalvoUpdateInput();
    EXPECT_EQ(GetTouchCount(), 0);
    EXPECT_FALSE(PalvoIsPaused());
    SetPlayerPause(kPlayerRunning, false);
    PalvoUpdateInput();
    EXPECT_EQ(GetTouchCount(), 1);
    SetManagerByIndex(kBuildSettings, nullptr);
}

TEST_F(TouchInputTest, AnEndedTouchReusedBeforeTheUpdateTakesANewSlot)
{
    Finger a{0};
    PlatformTouch t = a.At(kBegan, 10, 10);
    ProcessTouchEvents({t}, {t});
    UpdateTouches();
    t = a.At(kEnded, 10, 10);
    ProcessTouchEvents({t}, {t});
    // The same system touch taps again before the frame's update.
    t = a.At(kBegan, 30, 10);
    ProcessTouchEvents({t}, {t});
    UpdateTouches();
    const std::vector<TouchRecord> frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].fingerId, 0);
    EXPECT_EQ(frame[0].phase, kEnded);
    EXPECT_EQ(frame[1].fingerId, 1);
    EXPECT_EQ(frame[1].phase, kBegan);
    EXPECT_EQ(frame[1].positionX, 60.0f);
}

// Stylus angles and the precise point are read on the two tablets that report them, with the
// feature on; a direct touch or another tablet keeps zero angles.
// The stylus-device flag is worked out once in a process, on first use: a fresh process's.
TEST_F(TouchInputTest, StylusDataOnTheTabletsThatReportIt)
{
    PALVO_EXPECT_IN_FRESH_PROCESS({
        ASSERT_TRUE(PlatformSetSystemVersion("9.3"));
        PalvoSetDeviceModel("iPad6,7");
        g_PalvoStylusEnabled = true;
        Finger pen{0};
        PlatformTouch t = pen.At(kBegan, 50, 100);
        t.type = 2;
        t.altitudeAngle = 0.5;
        t.azimuthAngle = 1.25;
        t.preciseX = 50.5;
        t.preciseY = 100.5;
        Finger finger{1};
        PlatformTouch direct = finger.At(kBegan, 10, 10);
        direct.altitudeAngle = 0.5;
        ProcessTouchEvents({t, direct}, {t, direct});
        UpdateTouches();
        const std::vector<TouchRecord> frame = Frame();
        ASSERT_EQ(frame.size(), 2u);
        EXPECT_EQ(frame[0].type, 2);
        EXPECT_EQ(frame[0].altitudeAngle, 0.5f);
        EXPECT_EQ(frame[0].azimuthAngle, 1.25f);
        EXPECT_EQ(frame[0].positionX, 101.0f);  // 640 * 50.5 / 320
        EXPECT_EQ(frame[0].positionY, 935.0f);  // 1136 * (1 - 100.5 / 568)
        EXPECT_EQ(frame[0].pressure, 1.0f);     // no force on our screens
        EXPECT_EQ(frame[1].altitudeAngle, 0.0f);
        PalvoSetDeviceModel("");
    });
}
