// Motion turned by the content's orientation, the location delegate, and game controllers (SDL
// virtual ones) reaching the input manager's joystick axes and keys.
#include <gtest/gtest.h>

#include "Classes/Palvo/GameControllers.h"
#include "Classes/Palvo/MotionSensors.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/SensorInput.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Common/FreshProcess.h"

namespace
{
const int kJoystickButton14 = 330 + 14;  // "joystick button 14"
int JoystickKey(int joystick, int button)
{
    return 350 + 20 * (joystick - 1) + button;  // "joystick J button B"
}

class ControllerTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        input = NewObjectWithInstanceID<InputManager>(kMemBaseObject);
        SetManagerByIndex(kInputManager, input);
    }
    void TearDown() override
    {
        ResetGameControllers();
        SetManagerByIndex(kInputManager, nullptr);
        ObjectModelTest::TearDown();
    }
    // One frame: the poll, then the end of the player's frame.
    void Poll()
    {
        input->ClearFrameInput();
        PalvoUpdateJoysticks();
    }
    InputManager* input = nullptr;
};

// An extended controller with motion: X held, gravity (0.25, -1, 0).
class MovingController : public PlatformGameController
{
public:
    bool IsExtended() const override { return true; }
    float ElementValue(int element) const override { return element == kControllerX ? 1.0f : 0.0f; }
    float AxisValue(int axis) const override { return axis == kControllerLeftY ? 0.5f : 0.0f; }
    bool HasMotion() const override { return true; }
    PlatformControllerMotion Motion() const override
    {
        PlatformControllerMotion m{};
        m.gravity[0] = 0.25f;
        m.gravity[1] = -1.0f;
        m.attitude[3] = 1.0f;
        return m;
    }
};
}

TEST(MotionCompensation, PairsAndHeadingsFollowTheOrientation)
{
    const struct
    {
        int orientation;
        float x, y, heading;
    } cases[] = {{1, 0.1f, 0.2f, 10}, {2, -0.1f, -0.2f, 190}, {3, -0.2f, 0.1f, 100}, {4, 0.2f, -0.1f, 280}, {0, 0.1f, 0.2f, 10}};
    for (const auto& c : cases)
    {
        float x = 0.1f, y = 0.2f;
        CompensateForOrientation(c.orientation, x, y);
        EXPECT_EQ(x, c.x) << c.orientation;
        EXPECT_EQ(y, c.y) << c.orientation;
        EXPECT_EQ(CompensateHeading(c.orientation, 10.0f), c.heading) << c.orientation;
    }
    // The identity attitude becomes the orientation's own quaternion.
    float attitude[4] = {0, 0, 0, 1};
    CompensateAttitude(3, attitude);
    EXPECT_FLOAT_EQ(attitude[2], 0.70710677f);
    EXPECT_FLOAT_EQ(attitude[3], -0.70710677f);
}

TEST(LocationDelegate, StoresTheLastFixAndTheStatuses)
{
    LocationServiceDelegate delegate;
    EXPECT_EQ(delegate.LocationStatus(), 0);
    delegate.DidUpdateLocations({PlatformLocation{1.0, 1, 2, 3, 4, 5}, PlatformLocation{2.0, 60.5, 25.25, 10, 65, 10}});
    EXPECT_EQ(delegate.LocationStatus(), 2);
    const LocationSample l = GetLastLocation();
    EXPECT_EQ(l.timestamp, 2.0);
    EXPECT_EQ(l.latitude, 60.5f);
    EXPECT_EQ(l.longitude, 25.25f);
    EXPECT_EQ(l.horizontalAccuracy, 65.0f);
    // No main view: portrait, nothing turns.
    delegate.DidUpdateHeading(PlatformHeading{10, 12, 0.5, 0.25, 1, 3.0});
    EXPECT_EQ(delegate.HeadingStatus(), 2);
    EXPECT_EQ(GetLastHeading().magneticHeading, 10.0f);
    EXPECT_EQ(GetLastHeading().rawY, 0.25f);
    EXPECT_FALSE(delegate.ShouldDisplayHeadingCalibration());
    delegate.DidFail();
    EXPECT_EQ(delegate.LocationStatus(), 3);
    EXPECT_EQ(delegate.HeadingStatus(), 3);
}

TEST_F(ControllerTest, MotionAxesAreWrittenAfterTheButtons)
{
    MovingController controller;
    ReportController(controller, 2, false);
    EXPECT_EQ(input->GetJoystickAxis(2, 15), 0.25f);  // gravity x over button X
    EXPECT_EQ(input->GetJoystickAxis(2, 16), -1.0f);
    EXPECT_EQ(input->GetJoystickAxis(2, 27), 1.0f);
    EXPECT_EQ(input->GetJoystickAxis(2, 1), -0.5f);  // minus the stick's y
    EXPECT_TRUE(input->GetKey(JoystickKey(2, 15)));
}

// A process loads the controller library once and keeps it: this is a fresh process's poll.
TEST_F(ControllerTest, WithoutTheLibraryTheAggregatedKeysAreStillReleased)
{
    PALVO_EXPECT_IN_FRESH_PROCESS({
        // Nothing in the process has loaded SDL: the poll leaves it unloaded.
        input->SetKeyState(kJoystickButton14, true);
        input->ClearFrameInput();
        PalvoUpdateJoysticks();
        EXPECT_FALSE(PlatformGameControllersAvailable());
        EXPECT_FALSE(input->GetKey(kJoystickButton14));
    });
}

TEST_F(ControllerTest, VirtualControllersReachTheJoysticks)
{
    for (int n = 1; n <= 5; ++n)
        ASSERT_TRUE(PlatformConnectVirtualController(n, n != 2)) << n;
    ASSERT_TRUE(PlatformGameControllersAvailable());
    Poll();
    EXPECT_EQ(PlatformPollGameControllers().size(), 5u);

    // A on two controllers: the aggregated key stays down until both let go.
    PlatformSetVirtualControllerElement(1, kControllerA, true);
    PlatformSetVirtualControllerElement(3, kControllerA, true);
    Poll();
    EXPECT_TRUE(input->GetKey(JoystickKey(1, 14)));
    EXPECT_TRUE(input->GetKey(JoystickKey(3, 14)));
    EXPECT_EQ(input->GetJoystickAxis(1, 14), 1.0f);
    EXPECT_TRUE(input->GetKey(kJoystickButton14));
    PlatformSetVirtualControllerElement(1, kControllerA, false);
    Poll();
    EXPECT_FALSE(input->GetKey(JoystickKey(1, 14)));
    EXPECT_TRUE(input->GetKey(kJoystickButton14));
    PlatformSetVirtualControllerElement(3, kControllerA, false);
    Poll();
    EXPECT_FALSE(input->GetKey(kJoystickButton14));

    // Sticks on the extended one, the d-pad as the basic one's axes.
    PlatformSetVirtualControllerAxis(1, kControllerLeftX, 0.5f);
    PlatformSetVirtualControllerAxis(1, kControllerLeftY, 1.0f);
    PlatformSetVirtualControllerElement(2, kControllerDpadLeft, true);
    PlatformSetVirtualControllerElement(2, kControllerDpadUp, true);
    Poll();
    EXPECT_NEAR(input->GetJoystickAxis(1, 0), 0.5f, 1.0f / 32767);
    EXPECT_EQ(input->GetJoystickAxis(1, 1), -1.0f);
    EXPECT_EQ(input->GetJoystickAxis(2, 0), -1.0f);
    EXPECT_EQ(input->GetJoystickAxis(2, 1), -1.0f);
    EXPECT_TRUE(input->GetKey(JoystickKey(2, 7)));

    // Pause: the first controller reports button 0 for one frame; the fifth has no pause flag.
    PlatformSetVirtualControllerElement(1, kControllerPause, true);
    PlatformSetVirtualControllerElement(5, kControllerPause, true);
    Poll();
    EXPECT_TRUE(input->GetKey(JoystickKey(1, 0)));
    EXPECT_FALSE(input->GetKey(JoystickKey(5, 0)));
    EXPECT_TRUE(input->GetKey(330));
    Poll();
    EXPECT_FALSE(input->GetKey(JoystickKey(1, 0)));

    // A controller that goes leaves the list; the others keep their order.
    ASSERT_TRUE(PlatformDisconnectVirtualController(2));
    Poll();
    EXPECT_EQ(PlatformPollGameControllers().size(), 4u);
    EXPECT_FALSE(PlatformConnectVirtualController(1, true));  // already there
}
