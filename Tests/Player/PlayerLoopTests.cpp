/*
 * The fixture fills the player loop's slots with hooks that write down their slot number, runs
 * PlayerLoop with different flags and devices, and compares the recorded sequence with the
 * expected frame. The test device adds its begin and present calls to the same list, which shows
 * where they fall among the hooks. Two tests swap the hook in slot 23 for one that calls the loop
 * again or throws, to check the recursion guard. The last tests need no frame: they cover the
 * target frame rate and the fixed-size callback array.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <string>
#include <vector>

#include "Runtime/Core/CallbackArray.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Tests/Player/PlayerTestConsole.h"

namespace
{
std::vector<std::string> g_Calls;

// A hook receives just an int, so the slot number is built into the function through the template
// argument. Slots 13 and 42 also record that int, as in "13@0"; the others give the bare number,
// as in "18".
template<int Slot>
void RecordHook(int argument)
{
    g_Calls.push_back(std::to_string(Slot) + ((Slot == 13 || Slot == 42) ? "@" + std::to_string(argument) : std::string()));
}

// The fold expression assigns one instantiation per slot, from 0 up to kPlayerLoopHookCount - 1.
template<int... Slots>
void InstallAll(std::integer_sequence<int, Slots...>)
{
    ((GetPlayerLoopHooks().hooks[Slots] = &RecordHook<Slots>), ...);
}

class TestDevice : public RecordingGfxDevice
{
public:
    // An invalid device stays invalid until a test turns this on, which lets the lost-device test
    // control when it recovers.
    TestDevice() { restoresInvalidState = false; }
    void PresentFrame() override
    {
        RecordingGfxDevice::PresentFrame();
        g_Calls.push_back("present");
    }
    void BeginFrame() override
    {
        g_Calls.push_back("begin");
        RecordingGfxDevice::BeginFrame();
    }
};

class PlayerLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Calls.clear();
        player_tests::g_Console.clear();
        SetConsoleLogCallback(&player_tests::CaptureConsole);
        // Filling the whole table for each test also replaces whatever an earlier test left in
        // slot 23.
        InstallAll(std::make_integer_sequence<int, kPlayerLoopHookCount>());
    }
    void TearDown() override
    {
        // The devices are locals of the test bodies and are gone by now, so the global pointer
        // must not carry over into the next test.
        SetGfxDevice(nullptr);
        SetConsoleLogCallback(nullptr);
    }
};

// Differs from the rendering frame by lacking 5 and 29 and everything from "begin" onwards. Slot
// 14 appears twice in both, so it is no duplicate to tidy away.
const std::vector<std::string> kFrameWithoutRendering = {
    "18", "17", "39", "34", "35", "19", "14", "30", "3", "7", "43", "0", "32", "23", "1", "26", "10", "27", "36",
    "20", "38", "40", "24", "14", "15", "16", "22", "21", "33", "11", "12"};
}

TEST_F(PlayerLoopTest, HooksRunInFrameOrderWithARenderingDevice)
{
    TestDevice device;
    SetGfxDevice(&device);
    PlayerLoop(false, true, nullptr);

    std::vector<std::string> expected = {
        "18", "17", "39", "34", "35", "19", "14", "30", "3", "7", "43", "0", "32", "23", "1", "26", "10", "27", "36",
        "20", "38", "40", "24", "14", "15", "16", "22", "5", "21", "33", "29", "11", "12",
        "begin", "13@0", "42@0", "41", "present"};
    EXPECT_EQ(g_Calls, expected);
    EXPECT_TRUE(player_tests::g_Console.empty());
    EXPECT_EQ(GetPlayerLoopTimings().fixedUpdateCount, 0);
    EXPECT_FALSE(IsInsidePlayerLoop());
}

TEST_F(PlayerLoopTest, WithoutRenderingOrDeviceTheDeviceHooksAreSkipped)
{
    PlayerLoop(false, false, nullptr);
    EXPECT_EQ(g_Calls, kFrameWithoutRendering);

    g_Calls.clear();
    PlayerLoop(false, true, nullptr);  // headless: no device, the end of frame still runs
    std::vector<std::string> headless = kFrameWithoutRendering;
    // Of the end-of-frame entries, 41 alone remains without a device; 13, 42, begin and present
    // are absent.
    headless.push_back("41");
    EXPECT_EQ(g_Calls, headless);
}

TEST_F(PlayerLoopTest, LostDeviceSkipsTheFrameUntilItRecovers)
{
    TestDevice device;
    device.validState = false;
    SetGfxDevice(&device);
    PlayerLoop(false, true, nullptr);
    // These three hooks run before the device check; in a normal frame 34 would come next.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"18", "17", "39"}));
    ASSERT_EQ(player_tests::g_Console.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and lets further text follow.
    EXPECT_EQ(player_tests::g_Console[0].rfind("Skipped frame because GfxDevice is in invalid state (device lost)\n", 0), 0u);
    EXPECT_NE(player_tests::g_Console[0].find("Line: 1467)"), std::string::npos);
    EXPECT_FALSE(IsInsidePlayerLoop());

    g_Calls.clear();
    device.restoresInvalidState = true;
    PlayerLoop(false, true, nullptr);
    // The full rendering frame above has 38 entries and the skipped one three, so a count over 30
    // tells them apart.
    EXPECT_GT(g_Calls.size(), 30u) << "the next frame runs once the device restores itself";
}

namespace
{
void ReenterLoop(int)
{
    g_Calls.push_back("enter");
    PlayerLoop(false, false, nullptr);
}
}

TEST_F(PlayerLoopTest, RecursiveCallIsRefused)
{
    // Slot 23 lies in the middle of the frame, so the outer call is well under way when the inner
    // one starts.
    GetPlayerLoopHooks().hooks[23] = &ReenterLoop;  // as if a script's Update called the loop
    PlayerLoop(false, false, nullptr);
    const std::vector<std::string> inner = {"enter", "18", "17"};
    auto at = std::search(g_Calls.begin(), g_Calls.end(), inner.begin(), inner.end());
    ASSERT_NE(at, g_Calls.end());
    // The inner call gets through 18 and 17 before it is refused. The next entry is 1, which
    // follows 23 in the frame, so the outer call carried on where it was.
    EXPECT_EQ(*(at + 3), "1") << "the inner call returned right after its guard";
    ASSERT_EQ(player_tests::g_Console.size(), 1u);
    EXPECT_EQ(player_tests::g_Console[0].rfind("An abnormal situation has occurred: the PlayerLoop internal function has been called recursively.", 0), 0u);
    EXPECT_NE(player_tests::g_Console[0].find("Line: 1456)"), std::string::npos);
    EXPECT_FALSE(IsInsidePlayerLoop());
}

namespace
{
// A type of its own, so that EXPECT_THROW accepts no other exception in its place.
struct Thrower
{
};
void ThrowingHook(int)
{
    throw Thrower();
}
}

TEST_F(PlayerLoopTest, GuardIsClearedWhenAnExceptionPasses)
{
    GetPlayerLoopHooks().hooks[23] = &ThrowingHook;
    EXPECT_THROW(PlayerLoop(false, false, nullptr), Thrower);
    EXPECT_FALSE(IsInsidePlayerLoop());
    // An empty slot is passed over, so the second call can run to its end. A guard left set would
    // log the recursion message, which is why the console is cleared first and must stay empty.
    GetPlayerLoopHooks().hooks[23] = nullptr;
    player_tests::g_Console.clear();
    PlayerLoop(false, false, nullptr);
    EXPECT_TRUE(player_tests::g_Console.empty());
}

TEST(TargetFrameRate, FromVSyncAndSetting)
{
    EXPECT_EQ(GetTargetFrameRate(), -1);
    EXPECT_EQ(CalculateTargetFrameRate(0), 1000) << "target -1 with vSync 0";
    EXPECT_EQ(CalculateTargetFrameRate(1), 60) << "no screen reports a rate: 60";
    // The assumed 60 is divided by the vSync count: 60 / 2 = 30.
    EXPECT_EQ(CalculateTargetFrameRate(2), 30);
}

namespace
{
void Noop() {}
void Noop2() {}
}

TEST(CallbackArray, FullArrayLogsAndKeepsItsEntries)
{
    player_tests::g_Console.clear();
    // This test has no fixture, so it installs the console capture itself and removes it at the
    // end.
    SetConsoleLogCallback(&player_tests::CaptureConsole);
    CallbackArray<void (*)()> array{};
    for (int i = 0; i < 64; ++i)
        array.Register(&Noop);
    // The same function was accepted 64 times, so duplicates are allowed. This 65th entry is a
    // different function, so the loop below would notice if it had overwritten one of the others.
    array.Register(&Noop2);
    EXPECT_EQ(array.count, 64u);
    for (uint32_t i = 0; i < array.count; ++i)
        EXPECT_EQ(array.functions[i], &Noop);
    ASSERT_EQ(player_tests::g_Console.size(), 1u);
    EXPECT_EQ(player_tests::g_Console[0].rfind("Callback registration failed. Increase kMaxCallback.\n", 0), 0u);
    EXPECT_NE(player_tests::g_Console[0].find("Line: 25)"), std::string::npos);

    array.Unregister(&Noop2);  // absent: nothing happens
    EXPECT_EQ(array.count, 64u);
    array.Clear();
    array.Register(&Noop);
    array.Register(&Noop2);
    array.Register(&Noop);
    // The array goes from Noop, Noop2, Noop to Noop2, Noop, keeping the order of what remains.
    array.Unregister(&Noop);
    ASSERT_EQ(array.count, 2u);
    EXPECT_EQ(array.functions[0], &Noop2) << "only the first equal entry goes; later ones move down";
    EXPECT_EQ(array.functions[1], &Noop);
    SetConsoleLogCallback(nullptr);
}
