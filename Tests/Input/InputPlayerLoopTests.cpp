/*
 * Runs whole frames of the player loop and checks what a frame does to input: axes are processed,
 * one-frame input and queued GUI events are cleared, and the cursor's inside-the-window state is
 * updated. The fixture registers an input manager in the global manager table, creates a screen of
 * 100 by 50, and installs a hook that can raise the input-reset flag in the middle of a frame.
 */
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Tests/Misc/SettingsTestSupport.h"

namespace
{
// The hook is a plain function pointer, which can't carry state, so it reaches the manager and its
// switch through these globals.
InputManager* g_Input;
bool g_SetResetFlagLate;

// Stands for the immediate-mode GUI, which raises the input-reset flag during a frame.
void LateHook(int)
{
    if (g_SetResetFlagLate)
        g_Input->SetInputResetFlag(true);
}

ScreenManager* MakeScreen()
{
    return new ScreenManager(100, 50);
}

class InputPlayerLoopTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        g_Input = NewObjectWithInstanceID<InputManager>(kMemBaseObject);
        SetManagerByIndex(kInputManager, g_Input);
        g_SetResetFlagLate = false;
        GetPlayerLoopHooks().hooks[0] = &LateHook;
        SetScreenManagerFactory(&MakeScreen);
        CreateScreenManager();
    }
    void TearDown() override
    {
        // The hook, the screen factory and the manager slots outlive the fixture, so each is set
        // back to null before the next test.
        GetPlayerLoopHooks().hooks[0] = nullptr;
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        for (int slot = 0; slot < kGlobalManagerCount; ++slot)
            SetManagerByIndex(slot, nullptr);
        ObjectModelTest::TearDown();
    }
};
}

TEST_F(InputPlayerLoopTest, AFrameProcessesAxesThenClearsTheFrameInputAndTheEventQueue)
{
    g_Input->SetKeyState(275, true);
    g_Input->SetMouseDelta(Vector2f(3, 0));
    GUIEventData event;
    event.type = 0;
    GetGUIEventManagerInstance()->QueueEvent(event);

    PlayerLoop(false, false);
    EXPECT_EQ(g_Input->GetAxes()[0].rawValue, 1.0f) << "axes ran during the frame";
    // rawValue holds the movement before scaling and survives the clearing at the end of the
    // frame.
    EXPECT_EQ(g_Input->GetAxes()[6].rawValue, 3.0f);
    EXPECT_FALSE(g_Input->GetKeyDown(275));
    EXPECT_TRUE(g_Input->GetKey(275)) << "held keys stay held";
    EXPECT_EQ(g_Input->GetMouseDelta(), Vector2f());
    EXPECT_EQ(GetGUIEventManagerInstance()->GetEventCount(), 0);
}

TEST_F(InputPlayerLoopTest, InputIsResetOnlyWhenTheFlagWasRaisedDuringTheFrame)
{
    g_Input->SetKeyState(275, true);
    // The flag is down when the frame begins and goes up in the hook; that change is what triggers
    // the reset.
    g_SetResetFlagLate = true;
    PlayerLoop(false, false);
    EXPECT_FALSE(g_Input->GetKey(275));

    // Already set when the frame looked at it: no reset.
    g_Input->SetKeyState(275, true);
    PlayerLoop(false, false);
    EXPECT_TRUE(g_Input->GetKey(275));
}

TEST_F(InputPlayerLoopTest, TheMouseCountsAsInsideWithinTheScreenBounds)
{
    // The edges count as inside: 100 and 50 are in, 101 and 51 are out.
    const struct
    {
        Vector2f position;
        bool inside;
    } cases[] = {{{0, 0}, true}, {{100, 50}, true}, {{50, 25}, true}, {{-1, 10}, false}, {{10, 51}, false}, {{101, 0}, false}};
    for (const auto& c : cases)
    {
        g_Input->SetMousePosition(c.position);
        PlayerLoop(false, false);
        EXPECT_EQ(GetScreenManager().GetCursorInsideWindow(), c.inside) << c.position.x << "," << c.position.y;
    }
    // Without presenting the state is left alone.
    g_Input->SetMousePosition(Vector2f(-5, -5));
    PlayerLoop(true, false);
    EXPECT_FALSE(GetScreenManager().GetCursorInsideWindow());
    g_Input->SetMousePosition(Vector2f(5, 5));
    // An inside position would turn the state true if this frame updated it, so false shows that
    // it did not.
    PlayerLoop(true, false);
    EXPECT_FALSE(GetScreenManager().GetCursorInsideWindow());
}

TEST_F(InputPlayerLoopTest, RunInBackgroundResumesAndQuitRaisesTheFlag)
{
    PlayerSettings* settings = NewObjectWithInstanceID<PlayerSettings>(kMemBaseObject);
    SetManagerByIndex(kPlayerSettings, settings);
    SetManagerByIndex(kBuildSettings, NewObjectWithInstanceID<BuildSettings>(kMemBaseObject));

    SetPlayerPause(kPlayerPaused, false);
    SetRunInBackground(false);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused) << "no change, no resume";
    // Only the step from false to true resumes a paused player.
    SetRunInBackground(true);
    EXPECT_TRUE(settings->runInBackground);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    SetPlayerPause(kPlayerPaused, false);
    SetRunInBackground(true);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused) << "already set: nothing happens";

    EXPECT_FALSE(g_Input->GetQuitRequested());
    EXPECT_TRUE(PlayerSendQuit(false));
    EXPECT_TRUE(g_Input->GetQuitRequested());
}
