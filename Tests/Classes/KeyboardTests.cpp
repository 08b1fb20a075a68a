// The one system keyboard: its creation rule, its geometry over a 320x568 point window (the
// system keyboard 216 points high at the bottom, no status bar), rotation and scene loads.
#include <gtest/gtest.h>

#include "Classes/Palvo/AppLayerServicesInstall.h"
#include "Classes/Palvo/Keyboard.h"
#include "Classes/Palvo/TouchInput.h"
#include "Platform/Application/PlatformInput.h"
#include "Platform/System/PlatformDevice.h"
#include "Runtime/Hooks/ApplicationHooks.h"

namespace
{
class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override { KeyboardDelegate::Reset(); }
    void TearDown() override
    {
        KeyboardDelegate::Reset();
        PalvoSetDeviceModel("");
    }
};

void ExpectRect(const PlatformRect& r, double x, double y, double w, double h)
{
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

void OpenSingleLine()
{
    PalvoKeyboardCreate(0, 1, 0, 0, 0, "", "name");
    PalvoKeyboardShow();
}
}

TEST(KeyboardDeathTest, ASecondInitializeIsAProgrammingError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Uncaught, as at launch: the process ends naming the failure.
    auto launchTwice = []() noexcept {
        KeyboardDelegate::Initialize();
        KeyboardDelegate::Initialize();
    };
    EXPECT_DEATH(launchTwice(),
        "KeyboardDelegate Initialize. called after creating keyboard");
}

TEST_F(KeyboardTest, SingleLineSitsOnTheKeyboardAndLeavesWithIt)
{
    KeyboardDelegate::Initialize();
    OpenSingleLine();
    KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
    EXPECT_TRUE(PalvoKeyboardIsActive());
    ExpectRect(keyboard.Area(), 0, 352, 320, 216);
    ExpectRect(keyboard.FieldToolbar().Frame(), 0, 288, 320, 64);
    EXPECT_EQ(keyboard.TextField().Frame().width, 166);
    EXPECT_EQ(keyboard.TextField().Frame().height, 30);
    EXPECT_FALSE(keyboard.FieldToolbar().IsHidden());
    ExpectRect(keyboard.QueryArea(), 0, 288, 320, 280);

    // The keyboard slid off the bottom: no area, and the field's toolbar never holds focus.
    PlatformTextInput::Shared().PostKeyboardNotification(kPlatformKeyboardDidChangeFrame, PlatformRect{0, 568, 320, 216});
    ExpectRect(keyboard.QueryArea(), 0, 0, 0, 0);
    EXPECT_TRUE(keyboard.FieldToolbar().IsHidden());
    EXPECT_FALSE(PalvoKeyboardIsActive());
}

TEST_F(KeyboardTest, MultilineHeightFollowsTheScreenDensity)
{
    const struct
    {
        const char* model;
        double height;
    } cases[] = {{"iPhone7,2", 75}, {"iPad3,1", 100}};
    for (const auto& c : cases)
    {
        KeyboardDelegate::Reset();
        PalvoSetDeviceModel(c.model);
        PalvoKeyboardCreate(0, 1, 1, 0, 0, "", "");
        PalvoKeyboardShow();
        ExpectRect(KeyboardDelegate::Instance().TextView().Frame(), 0, 288, 320, c.height);
        // The text view holds focus itself: a keyboard leaving the screen leaves it active.
        PlatformTextInput::Shared().PostKeyboardNotification(kPlatformKeyboardDidChangeFrame, PlatformRect{0, 600, 320, 216});
        EXPECT_TRUE(PalvoKeyboardIsActive()) << c.model;
    }
}

TEST_F(KeyboardTest, HiddenInputOnTheDefaultKeyboardReadsDone)
{
    PalvoKeyboardSetInputHidden(true);
    OpenSingleLine();
    const KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
    EXPECT_EQ(keyboard.ReturnKeyType(), 9);
    EXPECT_TRUE(keyboard.FieldToolbar().IsHidden());
    EXPECT_TRUE(keyboard.TextField().IsHidden());
    ExpectRect(keyboard.QueryArea(), 0, 352, 320, 216);
}

TEST_F(KeyboardTest, ARotationHidesAndShowsTheKeyboardAgain)
{
    OpenSingleLine();
    KeyboardDelegate::StartReorientation();
    EXPECT_FALSE(PlatformTextInput::Shared().IsShown());
    ExpectRect(KeyboardDelegate::Instance().Area(), 0, 0, 0, 0);
    KeyboardDelegate::FinishReorientation();
    EXPECT_TRUE(PlatformTextInput::Shared().IsShown());
    ExpectRect(KeyboardDelegate::Instance().Area(), 0, 352, 320, 216);
    EXPECT_FALSE(PalvoKeyboardIsDone());
    // Without an active keyboard a rotation changes nothing.
    PalvoKeyboardHide();
    KeyboardDelegate::StartReorientation();
    KeyboardDelegate::FinishReorientation();
    EXPECT_FALSE(PlatformTextInput::Shared().IsShown());
}

TEST_F(KeyboardTest, ASceneLoadHidesTheKeyboard)
{
    InstallAppLayerServices();
    OpenSingleLine();
    ASSERT_NE(GetApplicationHooks().sceneWillActivate, nullptr);
    GetApplicationHooks().sceneWillActivate();
    EXPECT_TRUE(PalvoKeyboardIsDone());
    EXPECT_FALSE(PalvoKeyboardIsActive());
    ExpectRect(KeyboardDelegate::Instance().QueryArea(), 0, 0, 0, 0);
    UninstallAppLayerServices();
}

TEST_F(KeyboardTest, TextAfterCancelIsTheInitialText)
{
    PalvoKeyboardCreate(0, 1, 0, 0, 0, "start", "");
    PalvoKeyboardShow();
    PlatformTextInput::Shared().Type(" typed");
    EXPECT_STREQ(PalvoKeyboardGetText(), "start typed");
    PlatformTextInput::Shared().PressCancel();
    EXPECT_TRUE(PalvoKeyboardWasCanceled());
    EXPECT_STREQ(PalvoKeyboardGetText(), "start");
}

TEST_F(KeyboardTest, ASecondKeyboardHidesTheFirstAndStartsNeitherDoneNorCancelled)
{
    PalvoKeyboardCreate(0, 1, 0, 0, 0, "first", "");
    PalvoKeyboardShow();
    PlatformTextInput::Shared().PressCancel();
    ASSERT_TRUE(PalvoKeyboardWasCanceled());
    ASSERT_TRUE(PalvoKeyboardIsDone());

    PalvoKeyboardCreate(0, 1, 0, 0, 0, "second", "");
    PalvoKeyboardShow();
    ASSERT_TRUE(PlatformTextInput::Shared().IsShown());
    // Created while the second is active: that one is hidden first.
    PalvoKeyboardCreate(0, 1, 0, 0, 0, "third", "");
    EXPECT_FALSE(PlatformTextInput::Shared().IsShown());
    EXPECT_FALSE(PalvoKeyboardIsDone());
    EXPECT_FALSE(PalvoKeyboardWasCanceled());
    EXPECT_TRUE(PalvoKeyboardIsActive());
    EXPECT_STREQ(PalvoKeyboardGetText(), "third");
}

TEST_F(KeyboardTest, URLAndEmailKeyboardsGetNoAutomaticCapitals)
{
    // Types 3 (URL) and 7 (e-mail address) none; the others words (2).
    const struct
    {
        int type;
        int capitalisation;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 0}, {4, 2}, {5, 2}, {6, 2}, {7, 0}};
    for (const auto& c : cases)
    {
        PalvoKeyboardCreate(c.type, 1, 0, 0, 0, "", "");
        EXPECT_EQ(PlatformTextInput::Shared().Traits().autocapitalization, c.capitalisation) << c.type;
    }
}

TEST_F(KeyboardTest, TouchesOnTheToolbarsNeverReachTheTouchTable)
{
    for (const bool multiline : {false, true})
    {
        KeyboardDelegate::Reset();
        ResetTouches();
        PalvoKeyboardCreate(0, 1, multiline ? 1 : 0, 0, 0, "", "");
        PalvoKeyboardShow();
        const KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
        const PlatformView& toolbar = multiline ? keyboard.ViewToolbar() : keyboard.FieldToolbar();
        PlatformTouch touch;
        touch.identity = &touch;
        touch.view = &toolbar;
        touch.phase = 0;
        touch.x = 10;
        touch.y = 10;
        touch.viewWidth = toolbar.Frame().width;
        touch.viewHeight = toolbar.Frame().height;
        ProcessTouchEvents({touch}, {touch});
        UpdateTouches();
        EXPECT_EQ(GetTouchCount(), 0) << multiline;
    }
    ResetTouches();
}
