/*
 * Drives the input manager as a frame does: raw key, mouse and joystick state goes in through
 * setters, ProcessAxes turns it into axis values, and ClearFrameInput ends the frame by dropping
 * what lasts one frame only. Axes are looked up by name, and several may share one name, in which
 * case their results are combined. Later tests reset the state and read the axis table from stored
 * bytes, both directly and through a type tree.
 */
#include <cmath>

#include "Runtime/Input/InputManager.h"
#include "Tests/Misc/SettingsTestSupport.h"

namespace
{
class InputTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        input = NewObjectWithInstanceID<InputManager>(kMemBaseObject);
    }
    const InputAxis& Axis(size_t index) const { return input->GetAxes()[index]; }
    // One frame as the player loop runs it: events, axes, end-of-frame clearing.
    void Frame(float dt = 0.02f)
    {
        // The axes must run first: ClearFrameInput drops the mouse movement and the presses of the
        // frame, which ProcessAxes still has to see.
        input->ProcessAxes(dt);
        input->ClearFrameInput();
    }
    InputManager* input = nullptr;
};

const int kRight = 275, kLeft = 276, kSpace = 32, kReturn = 13;
}

TEST(KeyCodes, NamesAndCodes)
{
    // An empty name marks a code without a name. Numbered joystick codes start at 350 with 20
    // buttons each, so joystick 2 button 5 is 350 + 20 + 5 = 375 and the last, joystick 11 button
    // 19, is 350 + 200 + 19 = 569.
    const struct
    {
        int code;
        const char* name;
    } cases[] = {{8, "backspace"},  {33, "!"},         {48, "0"},        {64, "@"},          {37, ""},
                 {65, ""},          {91, "["},         {96, "`"},        {97, "a"},          {122, "z"},
                 {127, "delete"},   {160, "world 0"},  {255, "world 95"}, {256, "[0]"},      {266, "[.]"},
                 {271, "enter"},    {272, "equals"},   {273, "up"},      {281, "page down"}, {282, "f1"},
                 {296, "f15"},      {297, ""},         {300, "numlock"}, {313, "alt gr"},    {322, "undo"},
                 {323, "mouse 0"},  {329, "mouse 6"},  {330, "joystick button 0"},           {349, "joystick button 19"},
                 {350, "joystick 1 button 0"},         {375, "joystick 2 button 5"},         {569, "joystick 11 button 19"},
                 {570, ""},         {-1, ""}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(KeyCodeToName(c.code), c.name) << c.code;
        if (c.name[0] != '\0')
        {
            EXPECT_EQ(KeyNameToCode(c.name), c.code) << c.name;
        }
    }
    EXPECT_EQ(KeyNameToCode(""), 0);
    EXPECT_EQ(KeyNameToCode("no such key"), 0);
    EXPECT_EQ(KeyNameToCode("Space"), 0) << "names are case-sensitive";
}

TEST_F(InputTest, DefaultAxesFollowTheTable)
{
    ASSERT_EQ(input->GetAxes().size(), 18u);
    const char* names[] = {"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y", "Mouse ScrollWheel",
                           "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Submit", "Submit", "Cancel"};
    // The order matters as well as the names, because tests address axes by index: "Horizontal" is
    // both axis 0, driven by keys, and axis 9, driven by a joystick.
    for (size_t i = 0; i < 18; ++i)
        EXPECT_EQ(Axis(i).GetName(), names[i]) << i;
    EXPECT_EQ(Axis(0).positiveButton, kRight);
    EXPECT_EQ(Axis(0).altNegativeButton, KeyNameToCode("a"));
    EXPECT_TRUE(Axis(0).snap);
    EXPECT_EQ(Axis(2).altPositiveButton, 323);
    EXPECT_EQ(Axis(8).axis, 2);
    EXPECT_FLOAT_EQ(Axis(9).dead, 0.19f);
    EXPECT_EQ(Axis(16).altPositiveButton, kSpace);
    EXPECT_EQ(Axis(17).altPositiveButton, 331);
}

TEST_F(InputTest, AKeyAxisRisesWithSensitivityAndFallsWithGravity)
{
    input->SetKeyState(kRight, true);
    // At 0.02 s a frame the value climbs by 0.06, so 16 frames reach 0.96 and the 17th, which
    // would give 1.02, is held to 1. The limit of 100 frames ends the loop if the value stops
    // moving.
    int frames = 0;
    while (Axis(0).value < 1.0f && frames < 100)
    {
        Frame();
        ++frames;
        if (frames == 1)
        {
            EXPECT_NEAR(Axis(0).value, 0.06f, 1e-6f);
        }
    }
    EXPECT_EQ(frames, 17);
    EXPECT_EQ(Axis(0).value, 1.0f);
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), 1.0f);

    input->SetKeyState(kRight, false);
    // The fall takes the same 0.06 steps: after 16 frames 0.04 is left, less than a step, so the
    // 17th lands on 0 rather than on -0.02.
    frames = 0;
    while (Axis(0).value > 0.0f && frames < 100)
    {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 17);
    EXPECT_EQ(Axis(0).value, 0.0f) << "gravity stops at exactly 0";
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), 0.0f);
}

TEST_F(InputTest, SnapBothButtonsAndInvert)
{
    for (int i = 0; i < 5; ++i)
    {
        input->SetKeyState(kRight, true);
        Frame();
    }
    const float up = Axis(0).value;
    ASSERT_GT(up, 0.0f);

    // Both pressed: the value holds and the raw value is 0.
    input->SetKeyState(kLeft, true);
    Frame();
    EXPECT_EQ(Axis(0).value, up);
    EXPECT_EQ(Axis(0).rawValue, 0.0f);

    // Snap: the opposite direction sets 0 in its first frame, then falls.
    input->SetKeyState(kRight, false);
    Frame();
    EXPECT_EQ(Axis(0).value, 0.0f);
    EXPECT_EQ(Axis(0).rawValue, -1.0f);
    Frame();
    EXPECT_NEAR(Axis(0).value, -0.06f, 1e-6f);

    // An inverted axis keeps counting in its own direction and reports the negation.
    input->ResetInputState();
    // The reset above puts the value back to 0, so the first inverted frame reports exactly one
    // step, -0.06, and the second reports two.
    input->GetAxes()[0].invert = true;
    input->SetKeyState(kRight, true);
    Frame();
    EXPECT_NEAR(Axis(0).value, -0.06f, 1e-6f);
    EXPECT_EQ(Axis(0).rawValue, -1.0f);
    Frame();
    EXPECT_NEAR(Axis(0).value, -0.12f, 1e-6f);
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), -1.0f);
}

TEST_F(InputTest, APressAndReleaseWithinOneFrameCounts)
{
    // Press and release are both recorded until the frame is cleared, so GetKey still answers true
    // after the release and ProcessAxes sees the key as pressed.
    input->SetKeyState(kSpace, true);
    input->SetKeyState(kSpace, false);
    EXPECT_TRUE(input->GetButtonDown("Jump"));
    EXPECT_TRUE(input->GetKeyUp(kSpace));
    EXPECT_TRUE(input->GetKey(kSpace));
    input->ProcessAxes(0.02f);
    EXPECT_EQ(input->GetAxisRaw("Jump"), 1.0f);
    EXPECT_TRUE(input->GetButtonDown("Submit")) << "the second Submit axis lists space";
    input->ClearFrameInput();
    EXPECT_FALSE(input->GetButtonDown("Jump"));
    EXPECT_FALSE(input->GetKey(kSpace));

    // Holding a key is "down" only in its first frame.
    input->SetKeyState(kReturn, true);
    EXPECT_TRUE(input->GetButtonDown("Submit"));
    Frame();
    input->SetKeyState(kReturn, true);
    EXPECT_FALSE(input->GetButtonDown("Submit"));
    EXPECT_TRUE(input->GetKey(kReturn));
    EXPECT_FALSE(input->GetButtonDown("Mouse X")) << "only key axes have buttons";
    EXPECT_FALSE(input->GetButtonDown("Nothing"));
    EXPECT_EQ(input->GetAxisRaw("Nothing"), 0.0f);

    // Codes outside the table are ignored.
    input->SetKeyState(570, true);
    input->SetKeyState(-1, true);
    EXPECT_FALSE(input->GetKey(570));
}

TEST_F(InputTest, TouchesReportedAsTheMouseDriveTheMouseAxesAndButtons)
{
    // The first touch arrives as mouse button 0 with the touch's position and movement.
    ASSERT_TRUE(input->GetTouchesSimulateMouse());
    input->SetKeyState(kMouseButtonKeyCode, true);
    input->SetMousePosition(Vector2f(100, 200));
    input->SetMouseDelta(Vector2f(4, -2));
    // The two scroll components differ so that the axis number shows which one was read: with this
    // axis's factor of 0.1, axis 2 gives 5 * 0.1 = 0.5 and axis 3 gives 3 * 0.1 = 0.3.
    input->SetScrollDelta(Vector2f(3, 5));
    input->ProcessAxes(0.02f);
    EXPECT_TRUE(input->GetButtonDown("Fire1"));
    EXPECT_EQ(input->GetAxisRaw("Fire1"), 1.0f);
    // For mouse axes GetAxisRaw answers the scaled value, so a movement of 4 gives 0.4; the
    // unscaled number stays in the axis's rawValue.
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Mouse X"), 0.4f);
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Mouse Y"), -0.2f);
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Mouse ScrollWheel"), 0.5f) << "axis 2 reads the vertical scroll";
    input->GetAxes()[8].axis = 3;
    input->ProcessAxes(0.02f);
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Mouse ScrollWheel"), 0.3f) << "axis 3 reads the horizontal scroll";

    input->ClearFrameInput();
    EXPECT_EQ(input->GetMouseDelta(), Vector2f());
    EXPECT_EQ(input->GetMousePosition(), Vector2f(100, 200));
    input->ProcessAxes(0.02f);
    EXPECT_EQ(input->GetAxisRaw("Mouse X"), 0.0f);
    EXPECT_TRUE(input->GetMouseButton(0)) << "the touch is still held";
    input->SetKeyState(kMouseButtonKeyCode, false);
    EXPECT_TRUE(input->GetKeyUp(kMouseButtonKeyCode));
}

TEST_F(InputTest, JoystickAxesUseDeadZoneAndSensitivity)
{
    // Beyond the dead zone the remaining range is stretched to 0..1: (0.595 - 0.19) / (1 - 0.19) =
    // 0.5. Position 0.19 itself still gives 0, and 1.2 is held to 1, while rawValue keeps the
    // position unclamped.
    const struct
    {
        float position;
        float expected;
    } cases[] = {{0.1f, 0.0f}, {-0.18f, 0.0f}, {0.19f, 0.0f}, {0.595f, 0.5f}, {-0.595f, -0.5f}, {1.2f, 1.0f}, {-3.0f, -1.0f}};
    for (const auto& c : cases)
    {
        input->SetJoystickAxis(1, 0, c.position);
        input->ProcessAxes(0.02f);
        EXPECT_NEAR(Axis(9).value, c.expected, 1e-6f) << c.position;
        EXPECT_EQ(Axis(9).rawValue, c.position);
    }
    // "Horizontal" answers the larger of the key axis and the joystick axis.
    input->SetJoystickAxis(1, 0, 0.595f);
    input->SetKeyState(kLeft, true);
    input->ProcessAxes(0.02f);
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), -1.0f);
    input->SetKeyState(kLeft, false);
    // A released key still counts as pressed until the frame is cleared; without this call the key
    // axis would keep answering -1 and hide the joystick.
    input->ClearFrameInput();
    input->ProcessAxes(0.02f);
    EXPECT_NEAR(input->GetAxisRaw("Horizontal"), 0.5f, 1e-6f);

    // Row 0 takes the largest magnitude of all joysticks, the lowest row on ties.
    input->SetJoystickAxis(1, 1, 0.4f);
    // Rows 3 and 5 tie at a magnitude of 0.7, so row 0 answers -0.7, with the sign of row 3.
    input->SetJoystickAxis(3, 1, -0.7f);
    input->SetJoystickAxis(5, 1, 0.7f);
    input->ProcessAxes(0.02f);
    EXPECT_EQ(input->GetJoystickAxis(0, 1), -0.7f);
    // Outside the table: ignored and read as 0.
    input->SetJoystickAxis(12, 0, 1.0f);
    input->SetJoystickAxis(1, 28, 1.0f);
    EXPECT_EQ(input->GetJoystickAxis(12, 0), 0.0f);
    EXPECT_EQ(input->GetJoystickAxis(-1, 0), 0.0f);

    // A dead zone of 1 leaves no range to rescale: outside it the axis is fully on.
    input->GetAxes()[9].dead = 1.0f;
    input->SetJoystickAxis(1, 0, 1.0f);
    input->ProcessAxes(0.02f);
    EXPECT_EQ(Axis(9).value, 1.0f);
    EXPECT_FALSE(std::isnan(Axis(9).value));
}

TEST_F(InputTest, ResettingClearsKeysJoysticksAndAxisValues)
{
    input->SetKeyState(kRight, true);
    input->SetJoystickAxis(2, 3, 0.5f);
    input->SetMousePosition(Vector2f(5, 6));
    input->SetMouseDelta(Vector2f(1, 1));
    input->SetCompositionString("ka");
    Frame();
    ASSERT_GT(Axis(0).value, 0.0f);
    // A reset leaves the raw value to the next ProcessAxes, and it keeps the mouse position and
    // the composition string.
    input->ResetInputState();
    EXPECT_EQ(Axis(0).value, 0.0f);
    EXPECT_EQ(Axis(0).rawValue, 1.0f) << "raw values stay";
    EXPECT_FALSE(input->GetKey(kRight));
    EXPECT_EQ(input->GetJoystickAxis(2, 3), 0.0f);
    EXPECT_EQ(input->GetMouseDelta(), Vector2f());
    EXPECT_EQ(input->GetMousePosition(), Vector2f(5, 6));
    EXPECT_EQ(input->GetCompositionString(), "ka");

    // A reset to defaults rebuilds the table and drops the composition.
    input->GetAxes().resize(2);
    input->ResetToDefaults();
    EXPECT_EQ(input->GetAxes().size(), 18u);
    EXPECT_EQ(input->GetCompositionString(), "");
}

namespace
{
// Two axes as stored: a key axis with an unknown alternative name, and a mouse axis.
ByteFixture StoredAxes()
{
    ByteFixture f;
    // The axis count comes first. Each axis then holds its name, two descriptive names, four
    // button names (negative, positive, then the two alternatives in the same order), three floats
    // ending with the sensitivity, the snap and invert flags padded by Align, and three integers
    // ending with the joystick number.
    f.Int(2);
    f.String("Thrust").String("Forward").String("Back");
    f.String("s").String("w").String("no such key").String("joystick 2 button 5");
    f.Float(2.0f).Float(0.01f).Float(4.0f).Bool(true).Bool(false).Align();
    f.Int(0).Int(0).Int(3);
    f.String("Look").String("").String("");
    f.String("").String("").String("").String("");
    f.Float(0.0f).Float(0.0f).Float(0.5f).Bool(false).Bool(true).Align();
    f.Int(1).Int(1).Int(0);
    return f;
}
}

TEST_F(InputTest, StoredAxesReplaceTheDefaultsAndOlderDataGainsSubmitAndCancel)
{
    const Bytes bytes = StoredAxes().bytes;
    // Two objects read the same bytes by different routes, one straight from the stream and one
    // matched against a type tree, and have to agree.
    InputManager* checked = NewObjectWithInstanceID<InputManager>(kMemBaseObject);
    TypeTree tree = TreeOf(*checked);
    ReadObjectStreamed(*input, bytes);
    ReadObjectAgainstTree(*checked, tree, bytes);
    for (InputManager* m : {input, checked})
    {
        ASSERT_EQ(m->GetAxes().size(), 2u);
        const InputAxis& thrust = m->GetAxes()[0];
        EXPECT_EQ(thrust.GetName(), "Thrust");
        EXPECT_EQ(thrust.descriptiveNegativeName, "Back");
        EXPECT_EQ(thrust.negativeButton, KeyNameToCode("s"));
        EXPECT_EQ(thrust.positiveButton, KeyNameToCode("w"));
        EXPECT_EQ(thrust.altNegativeButton, 0);
        EXPECT_EQ(thrust.altPositiveButton, 375);
        EXPECT_EQ(thrust.sensitivity, 4.0f);
        EXPECT_TRUE(thrust.snap);
        EXPECT_EQ(thrust.joyNum, 3);
        EXPECT_EQ(m->GetAxes()[1].type, 1);
        EXPECT_TRUE(m->GetAxes()[1].invert);
    }
    // The stored name is hashed for lookups.
    input->SetKeyState(KeyNameToCode("w"), true);
    input->ProcessAxes(0.5f);
    EXPECT_EQ(input->GetAxisRaw("Thrust"), 1.0f);
    EXPECT_TRUE(input->GetButtonDown("Thrust"));

    // The writer stores the names back; an unknown name was read as none.
    Bytes written = WriteObject(*checked);
    // A string takes a 4-byte length plus its characters, padded to a multiple of 4: 4 + 11 = 15
    // becomes 16.
    EXPECT_EQ(written.size(), bytes.size() - 12);  // "no such key" (16 bytes) became "" (4 bytes)

    // Data of transfer version 1 gets the three submit and cancel axes after its own.
    tree[0].version = 1;
    // Only the version in the type tree changes and the bytes stay the same, so the two stored
    // axes plus three added ones make 5.
    InputManager* older = NewObjectWithInstanceID<InputManager>(kMemBaseObject);
    ReadObjectAgainstTree(*older, tree, bytes);
    ASSERT_EQ(older->GetAxes().size(), 5u);
    EXPECT_EQ(older->GetAxes()[2].GetName(), "Submit");
    EXPECT_EQ(older->GetAxes()[3].GetName(), "Submit");
    EXPECT_EQ(older->GetAxes()[4].GetName(), "Cancel");
    EXPECT_EQ(older->GetAxes()[4].positiveButton, 27);
}
