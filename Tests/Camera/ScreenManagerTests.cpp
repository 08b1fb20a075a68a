/*
 * Checks the screen manager without a real display, using a subclass that records what the base
 * asks of the platform. A resolution request is held as pending fields, filled up from the current
 * resolution when it is applied, and passed to the platform override once. Cursor and orientation
 * tests follow the same pattern of setting state and then reading what came out. The last tests
 * follow the blit texture, which the manager makes on demand and destroys with itself, and which
 * can be attached to a native texture once a device and texture map are installed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/LowerResBlitTexture.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

namespace
{
// A platform screen that records what the base asks of it.
class RecordingScreen : public ScreenManager
{
public:
    RecordingScreen() : ScreenManager(640, 480) {}

    // One entry for each SetResolutionImmediate call, so the size of the list tells how often the
    // platform was asked.
    struct Call
    {
        int width, height;
        bool fullScreen;
        int refreshRate;
    };
    bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) override
    {
        calls.push_back(Call{width, height, fullScreen, refreshRate});
        return true;
    }
    // No request in these tests asks for 75, so a 75 in a recorded call can only have come from
    // here.
    Resolution GetCurrentResolution() const override { return Resolution{640, 480, 75}; }
    bool IsFullscreen() const override { return fullScreen; }
    int GetCursorLockMode() const override { return lockMode; }
    void SetCursorLockMode(int mode) override { lockMode = mode; }
    bool GetShowCursor() const override { return showCursor; }
    // Only notes the value and leaves showCursor alone, so GetShowCursor keeps answering what the
    // test has set.
    void SetShowCursor(bool show) override { shown.push_back(show); }

    std::vector<Call> calls;
    std::vector<bool> shown;
    // The base answers false here; starting from true shows that a missing full-screen field is
    // filled from this override.
    bool fullScreen = true;
    bool showCursor = true;
    // Starts locked, so that a release to 0 is visible as a change.
    int lockMode = 1;
};
}

TEST(ScreenManager, TheBaseAnswersItsDefaults)
{
    ScreenManager screen(320, 240);
    EXPECT_EQ(screen.GetCurrentResolution().width, 320);
    EXPECT_EQ(screen.GetResolution().height, 240);
    EXPECT_EQ(screen.GetCurrentResolution().refreshRate, 0);
    EXPECT_FALSE(screen.IsFullscreen());
    EXPECT_FALSE(screen.IsStereoscopic());
    EXPECT_EQ(screen.GetScreenOrientation(), 1);
    EXPECT_EQ(screen.GetRequestedOrientation(), 0);
    EXPECT_EQ(screen.GetAllowedOrientations(), 0);
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_EQ(screen.GetCursorLockMode(), 0);
    EXPECT_TRUE(screen.GetShowCursor());
    EXPECT_TRUE(screen.GetAllowCursorLock());
    EXPECT_FALSE(screen.GetCursorInsideWindow());
    EXPECT_EQ(screen.GetDPI(), 0.0f);
    // The base has no display to change: it reports failure and keeps its size, so the width below
    // is still 320 and not 10.
    EXPECT_FALSE(screen.SetResolutionImmediate(10, 10, true, 60));
    EXPECT_EQ(screen.GetWidth(), 320);
    // A requested field of -1 means that nothing is pending for it.
    EXPECT_EQ(screen.GetRequestedWidth(), -1);
    EXPECT_EQ(screen.GetRequestedFullScreen(), -1);
}

TEST(ScreenManager, RequestsApplyOncePerFrameWithCurrentValuesForTheMissingOnes)
{
    RecordingScreen screen;
    EXPECT_FALSE(screen.ApplyRequestedResolution());
    EXPECT_TRUE(screen.calls.empty()) << "no request, no call";

    // A -1 leaves the field to the current screen. In the third row the width becomes 640 and the
    // rate 75, while height 900 and the window mode come from the request although the screen is
    // full screen.
    const struct
    {
        int width, height, fullScreen, refreshRate;
        RecordingScreen::Call expected;
    } cases[] = {
        {-1, -1, -1, 120, {640, 480, true, 120}},  // refresh only
        {800, 600, 1, -1, {800, 600, true, 75}},
        {-1, 900, 0, -1, {640, 900, false, 75}},
        {-1, -1, 2, -1, {640, 480, false, 75}},    // any value but 1 is a window
    };
    for (const auto& c : cases)
    {
        screen.calls.clear();
        screen.RequestResolution(c.width, c.height, c.fullScreen, c.refreshRate);
        EXPECT_TRUE(screen.ApplyRequestedResolution());
        ASSERT_EQ(screen.calls.size(), 1u);
        EXPECT_EQ(screen.calls[0].width, c.expected.width);
        EXPECT_EQ(screen.calls[0].height, c.expected.height);
        EXPECT_EQ(screen.calls[0].fullScreen, c.expected.fullScreen);
        EXPECT_EQ(screen.calls[0].refreshRate, c.expected.refreshRate);
        // Applying uses the request up: the fields return to -1, and the second apply below finds
        // nothing to do.
        EXPECT_EQ(screen.GetRequestedWidth(), -1);
        EXPECT_EQ(screen.GetRequestedHeight(), -1);
        EXPECT_EQ(screen.GetRequestedFullScreen(), -1);
        EXPECT_EQ(screen.GetRequestedRefreshRate(), -1);
        EXPECT_FALSE(screen.ApplyRequestedResolution());
    }

    // A second request before the frame replaces all four fields.
    screen.calls.clear();
    screen.RequestResolution(100, 200, 1, 30);
    // The requests are not merged. The earlier width of 100 is gone, so the -1 here is filled with
    // the current 640, not with 100.
    screen.RequestResolution(-1, -1, -1, 50);
    screen.ApplyRequestedResolution();
    ASSERT_EQ(screen.calls.size(), 1u);
    EXPECT_EQ(screen.calls[0].width, 640);
    EXPECT_EQ(screen.calls[0].refreshRate, 50);
}

TEST(ScreenManager, CursorLockAndVisibility)
{
    RecordingScreen screen;
    screen.SetAllowCursorLock(true);
    EXPECT_EQ(screen.lockMode, 1) << "allowing changes nothing else";
    screen.SetAllowCursorLock(false);
    EXPECT_FALSE(screen.GetAllowCursorLock());
    // Forbidding the lock also ends one in force, by setting the mode from 1 to 0.
    EXPECT_EQ(screen.lockMode, 0);

    // The cursor shows when it is shown and not locked.
    const struct
    {
        bool show;
        int lock;
        bool expected;
    } cases[] = {{true, 0, true}, {true, 1, false}, {false, 0, false}, {true, 2, true}};
    // Entering the window makes exactly one SetShowCursor call with the combined result. Lock mode
    // 1 hides a shown cursor, while mode 2 leaves it visible.
    for (const auto& c : cases)
    {
        screen.shown.clear();
        screen.showCursor = c.show;
        screen.lockMode = c.lock;
        screen.SetCursorInsideWindow(true);
        EXPECT_TRUE(screen.GetCursorInsideWindow());
        ASSERT_EQ(screen.shown.size(), 1u);
        EXPECT_EQ(screen.shown[0], c.expected) << c.show << " " << c.lock;
    }
}

TEST(ScreenManager, OrientationsFromThePlayerSettings)
{
    ScreenManager screen(1, 1);
    screen.SetAllowedOrientationsFromPlayerSettings(false, false, true, false);
    EXPECT_EQ(screen.GetAllowedOrientations(), 8) << "landscape right is bit 8";
    // The second call replaces the mask instead of adding to it: bit 8 from the first call is gone
    // and the result is 7.
    screen.SetAllowedOrientationsFromPlayerSettings(true, true, false, true);
    EXPECT_EQ(screen.GetAllowedOrientations(), 1 | 2 | 4);

    // Settings 0 to 2 become the bits 1, 2 and 4, setting 3 stays 3, and values outside that range
    // leave 0. A new manager for each row keeps an earlier request from showing through.
    const int requested[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 0}, {-1, 0}};
    for (const auto& r : requested)
    {
        ScreenManager fresh(1, 1);
        fresh.RequestOrientationFromPlayerSettings(r[0]);
        EXPECT_EQ(fresh.GetRequestedOrientation(), r[1]) << r[0];
    }
}

class LowerResBlitTextureTest : public ObjectModelTest
{
};

TEST_F(LowerResBlitTextureTest, MadeOnceHiddenAndSizedByThePlatform)
{
    ScreenManager* screen = new ScreenManager(1, 1);
    // The Ptr getter only looks and may answer null; GetLowerResBlitTexture creates the texture on
    // its first call and returns the same one afterwards.
    EXPECT_EQ(screen->GetLowerResBlitTexturePtr(), nullptr);
    LowerResBlitTexture* texture = screen->GetLowerResBlitTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(screen->GetLowerResBlitTexture(), texture);
    EXPECT_EQ(texture->GetHideFlags(), 61);
    EXPECT_NE(texture->GetInstanceID(), 0);
    EXPECT_EQ(texture->GetDimension(), 2);
    texture->SetSize(160, 80);
    EXPECT_EQ(texture->GetGLWidth(), 160);
    EXPECT_EQ(texture->GetGLHeight(), 80);
    EXPECT_EQ(texture->GetDataWidth(), 160);
    EXPECT_EQ(texture->GetTexelSizeX(), 1.0f / 160.0f);
    EXPECT_EQ(texture->GetTexelSizeY(), 1.0f / 80.0f);
    // Taken before the delete, as the texture pointer is no longer usable after it. An ID that
    // finds no object proves that the manager destroyed its texture.
    const int32_t id = texture->GetInstanceID();
    delete screen;
    EXPECT_EQ(Object::IDToPointer(id), nullptr);

    // Objects destroyed before the screen (shutdown does that) are not destroyed twice.
    screen = new ScreenManager(1, 1);
    // Once the texture is destroyed from outside, the getter answers null, so the delete below has
    // no texture left to destroy.
    DestroyObjectLowLevel(screen->GetLowerResBlitTexture());
    EXPECT_EQ(screen->GetLowerResBlitTexturePtr(), nullptr);
    delete screen;
}

// The back buffer's texture pointed at a native record: its size and texel size, the vertical one
// negative on Metal; the record in the texture-id map, or with the Metal device's registration.
TEST_F(LowerResBlitTextureTest, AttachedToANativeTextureItTakesItsSizeAndRecord)
{
    InstallRecordingGraphics();
    RecordingGfxDevice device{kRendererMetal};
    SetGfxDevice(&device);
    // The same local device serves as both the current and the real device. Both globals must be
    // cleared before it goes out of scope.
    SetRealGfxDevice(&device);
    CreateGfxTextureMap();
    ScreenManager* screen = new ScreenManager(1, 1);
    LowerResBlitTexture& texture = *screen->GetLowerResBlitTexture();
    // The ID is read once, because attaching changes the record behind it and not the ID itself;
    // both backends below are checked against this value.
    const TextureID id = texture.GetTextureID();
    ASSERT_NE(id, 0);
    // Only the addresses of these two variables matter, as native texture handles that the test
    // can recognise.
    int glesRecord = 0;
    int metalTexture = 0;

    AttachNativeTexture(texture, kSelectedAPIOpenGLES3, &glesRecord, 200, 100);
    EXPECT_EQ(texture.GetGLWidth(), 200);
    EXPECT_EQ(texture.GetGLHeight(), 100);
    EXPECT_EQ(texture.GetTexelSizeX(), 1.0f / 200.0f);
    EXPECT_EQ(texture.GetTexelSizeY(), 1.0f / 100.0f);
    ASSERT_NE(GetGfxTextureMap()->Find(id), nullptr);
    // On GLES the map entry holds the given pointer itself, and the device gets no registration
    // call.
    EXPECT_EQ(GetGfxTextureMap()->Find(id)->value, &glesRecord);
    EXPECT_TRUE(device.CallsOf(kGfxOpRegisterNativeTexture).empty());

    AttachNativeTexture(texture, kSelectedAPIMetal, &metalTexture, 64, 32);
    EXPECT_EQ(texture.GetGLWidth(), 64);
    EXPECT_EQ(texture.GetTexelSizeX(), 1.0f / 64.0f);
    // 1/32 with its sign turned. The horizontal size keeps its sign, so only the vertical
    // direction is flipped.
    EXPECT_EQ(texture.GetTexelSizeY(), -1.0f / 32.0f);
    const std::vector<GfxCall> registered = device.CallsOf(kGfxOpRegisterNativeTexture);
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].Int(0), static_cast<int>(id));

    // A size of 0 keeps the texel size finite.
    AttachNativeTexture(texture, kSelectedAPIMetal, &metalTexture, 0, 0);
    // A size of 0 counts as 1, which gives 1/1 and -1/1 instead of a division by zero.
    EXPECT_EQ(texture.GetTexelSizeX(), 1.0f);
    EXPECT_EQ(texture.GetTexelSizeY(), -1.0f);

    // The screen and its texture go first, while the map and device they were attached through
    // still exist.
    delete screen;
    DestroyGfxTextureMap();
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    RemoveRecordingGraphics();
}
