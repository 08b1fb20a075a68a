/*
 * Surface sizes and orientations are fed to the Palvo functions, and the tests check what
 * ScreenManagerIPhone and the request getters then answer. The functions take no manager, yet a
 * local manager sees their effects, so the state is shared and the fixture resets it on both sides
 * of each test. Orientations 1 and 2 are upright, 3 and 4 sideways, and 5 asks for auto-rotation.
 */
#include <gtest/gtest.h>

#include "Runtime/AppBridge/ScreenManagerIPhone.h"

namespace
{
class ScreenState : public ::testing::Test
{
protected:
    void SetUp() override { ResetScreenStateIPhone(); }
    void TearDown() override { ResetScreenStateIPhone(); }
};
}

// A wide surface turns 1 into 3 and 2 into 4, while a tall one turns 3 into 2 and 4 into 1, so the
// two corrections do not undo each other. A square surface changes nothing.
TEST_F(ScreenState, TheSurfaceShapeCorrectsTheOrientation)
{
    const struct
    {
        unsigned w, h;
        int orientation, expected;
    } cases[] = {
        {1136, 640, 1, 3}, {1136, 640, 2, 4}, {640, 1136, 3, 2}, {640, 1136, 4, 1},
        {640, 1136, 1, 1}, {1136, 640, 3, 3}, {640, 640, 2, 2},
    };
    ScreenManagerIPhone screen;
    for (const auto& c : cases)
    {
        EXPECT_EQ(PalvoOnSurfaceSizeChanged(c.w, c.h, c.orientation), c.expected) << c.w << "x" << c.h << " " << c.orientation;
        EXPECT_EQ(screen.GetScreenOrientation(), c.expected);
        EXPECT_EQ(screen.GetWidth(), int(c.w));
        EXPECT_EQ(screen.GetHeight(), int(c.h));
        EXPECT_EQ(PalvoGetRequestedOrientation(), c.expected);  // follows the screen unless auto-rotating
    }
    // Orientation 0 answers 0 and leaves the screen as it was.
    EXPECT_EQ(PalvoOnSurfaceSizeChanged(100, 50, 0), 0);
    // The width is still that of the last table row, 640 by 640.
    EXPECT_EQ(screen.GetWidth(), 640);
}

TEST_F(ScreenState, RequestedResolutionFollowsTheOrientationsShape)
{
    ScreenManagerIPhone screen;
    PalvoOnSurfaceSizeChanged(640, 1136, 1);
    int w = 0, h = 0;
    PalvoGetRequestedRenderingResolution(&w, &h);
    EXPECT_EQ(w, 640);  // no request: the screen size
    EXPECT_EQ(h, 1136);
    screen.RequestResolution(800, 600, true, 60);
    PalvoGetRequestedRenderingResolution(&w, &h);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 800);
    PalvoOnSurfaceSizeChanged(1136, 640, 3);
    // The request replaces the surface's 1136 by 640 once the surface changes, and it is no longer
    // swapped because orientation 3 is sideways.
    EXPECT_EQ(screen.GetWidth(), 800);
    EXPECT_EQ(screen.GetHeight(), 600);
    screen.RequestResolution(0, 600, true, 60);  // never swapped, even in portrait
    PalvoOnSurfaceSizeChanged(640, 1136, 1);
    PalvoGetRequestedRenderingResolution(&w, &h);
    // The zero width is filled from the screen, while the requested height of 600 stays.
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 600);
    EXPECT_TRUE(screen.SetResolutionImmediate(1, 2, true, 60));
    EXPECT_EQ(screen.GetCurrentResolution().refreshRate, 60);
}

TEST_F(ScreenState, AutoRotationKeepsItsRequestAndFollowsTheScreen)
{
    ScreenManagerIPhone screen;
    screen.SetRequestedOrientation(5);
    EXPECT_TRUE(PalvoIsAutorotationEnabled());
    PalvoOnSurfaceSizeChanged(1136, 640, 4);
    EXPECT_TRUE(PalvoIsAutorotationEnabled());
    EXPECT_EQ(PalvoGetRequestedOrientation(), 4);
    // The engine's screen manager keeps the allowed orientations, bit 1 << (orientation - 1).
    SetScreenManagerFactory(&CreateScreenManagerIPhone);
    CreateScreenManager();
    GetScreenManager().SetAllowedOrientation(1, true);
    GetScreenManager().SetAllowedOrientation(4, true);
    // Indexed by orientation. Allowing 1 and 4 sets bits 1 and 8; 0 and 5 have no place among the
    // allowed ones.
    const bool expected[] = {false, true, false, true, false, false};
    for (int o = 0; o <= 5; ++o)
        EXPECT_EQ(PalvoIsOrientationEnabled(o), expected[o]) << o;
    DestroyScreenManager();
    SetScreenManagerFactory(nullptr);
}

TEST_F(ScreenState, SleepTimeoutFollowsTheIdleTimer)
{
    ScreenManagerIPhone screen;
    screen.SetSleepTimeout(-1);
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_FALSE(PalvoIsScreenSleepAllowed());
    screen.SetSleepTimeout(30);
    // The given 30 is not kept: with sleep allowed the getter answers 15.
    EXPECT_EQ(screen.GetSleepTimeout(), 15);
    ::testing::internal::CaptureStdout();
    screen.SetScreenOrientation(2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(screen.GetScreenOrientation(), 0);
}
