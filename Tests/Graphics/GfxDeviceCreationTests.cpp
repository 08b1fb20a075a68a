/*
 * Creates devices through the selected-API hook and checks which renderer results, what is set up
 * around it and who destroys it. The fixture puts recording devices into the creation slots and
 * points the hook at g_API, so a test picks a renderer by setting that number before calling
 * CreateGfxDevice. Current device, hook, callbacks and slots are process-wide, so each test has to
 * leave them as it found them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Graphics/TextureIds.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// The hook is a plain function pointer without arguments, so the choice is passed through this
// global.
int g_API;
std::vector<std::string> g_Events;

int SelectedAPI() { return g_API; }
// Logs a different text if a device is already current, which proves that the callbacks run before
// creation and not merely in order.
void BeforeFirst() { g_Events.push_back(IsGfxDevice() ? "first with device" : "first"); }
void BeforeSecond() { g_Events.push_back("second"); }

class GfxDeviceCreationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallRecordingGraphics();
        g_Events.clear();
        GetApplicationHooks().selectedRenderingAPI = &SelectedAPI;
    }
    void TearDown() override
    {
        // Destruction comes first, while the device is still current; then the pointer is cleared
        // and the slots are emptied.
        DestroyGfxDevice();
        SetGfxDevice(nullptr);
        RemoveRecordingGraphics();
        GetApplicationHooks().selectedRenderingAPI = nullptr;
    }
};
}

TEST_F(GfxDeviceCreationTest, SelectedAPIChoosesTheRenderer)
{
    struct Case
    {
        int api;
        bool hook;
        int32_t renderer;  // kRendererNull: no device
    };
    // Values 2, 3 and 4 give GLES2, GLES3 and Metal. An unknown value, a zero and a missing hook
    // all give no device.
    const Case cases[] = {{0, false, kRendererNull}, {2, true, kRendererOpenGLES2}, {3, true, kRendererOpenGLES3},
                          {4, true, kRendererMetal}, {5, true, kRendererNull}, {0, true, kRendererNull}};
    for (const Case& c : cases)
    {
        g_API = c.api;
        GetApplicationHooks().selectedRenderingAPI = c.hook ? &SelectedAPI : nullptr;
        GfxDevice* device = CreateGfxDevice(0);
        if (c.renderer == kRendererNull)
        {
            EXPECT_EQ(device, nullptr) << c.api;
            EXPECT_FALSE(IsGfxDevice()) << "a failure leaves no current device";
            continue;
        }
        ASSERT_NE(device, nullptr) << c.api;
        EXPECT_EQ(&GetGfxDevice(), device);
        EXPECT_EQ(device->GetRenderer(), c.renderer);
        EXPECT_EQ(GetGfxThreadingMode(), 0) << "the direct path records no threading mode";
        if (c.api != 4)
        {
            EXPECT_EQ(GetLastGLESDeviceLevel(), 4) << "the GLES slot takes its level from the selected API";
        }
        // The back buffer became the render target.
        RecordingGfxDevice* recording = static_cast<RecordingGfxDevice*>(device);
        // Exactly one call, so creation binds the back buffer once and does not rebind it later.
        ASSERT_EQ(recording->CallsOf(kGfxOpSetRenderTargets).size(), 1u);
        EXPECT_EQ(recording->GetActiveSetup().color[0], device->GetBackBufferColorSurface());
        EXPECT_EQ(recording->GetActiveSetup().cubemapFace, -1);
        // The next row must start without a device, or its check for no current device after a
        // failure would be meaningless.
        DestroyGfxDevice();
        EXPECT_FALSE(IsGfxDevice());
    }
}

TEST_F(GfxDeviceCreationTest, CallbacksRunFirstAndTheTextureMapsAreMade)
{
    g_API = 3;
    GetGlobalCallbacks().beforeGfxDeviceCreation.Register(&BeforeFirst);
    GetGlobalCallbacks().beforeGfxDeviceCreation.Register(&BeforeSecond);
    ASSERT_NE(CreateGfxDevice(0), nullptr);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"first", "second"}));
    // The callback list is global; left registered, both functions would run again in later tests.
    GetGlobalCallbacks().beforeGfxDeviceCreation.Clear();

    GfxTextureMap* map = GetGfxTextureMap();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->GetBucketCount(), 32u);
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(map->GetBuckets()[i].key, -1);
    ASSERT_NE(GetNativeTextureObjectMap(), nullptr);
    EXPECT_EQ(GetNativeTextureObjectMap()->GetBucketCount(), 32u);

    // Registering a native texture goes into the map; unregistering takes it out.
    int record = 0;
    // Only the address of the record is stored, so it must stay alive until the texture is
    // unregistered.
    GetGfxDevice().RegisterNativeTexture(40, &record, 0);
    ASSERT_NE(map->Find(40), nullptr);
    EXPECT_EQ(map->Find(40)->value, &record);
    GetGfxDevice().UnregisterNativeTexture(40);
    EXPECT_EQ(map->Find(40), nullptr);
}

// With this flag the new device is returned to the caller but not made current.
TEST_F(GfxDeviceCreationTest, KeepCurrentLeavesTheCurrentDevice)
{
    g_API = 4;
    RecordingGfxDevice current;
    SetGfxDevice(&current);
    GfxDevice* made = CreateGfxDevice(kGfxCreateKeepCurrent);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(&GetGfxDevice(), &current);
    EXPECT_NE(GetGfxTextureMap(), nullptr) << "the texture map is still created";
    // The current device lives on the stack, so the pointer is cleared before TearDown calls
    // DestroyGfxDevice, which would otherwise try to destroy it.
    SetGfxDevice(nullptr);
}

TEST_F(GfxDeviceCreationTest, EmptySlotsMakeNoDevice)
{
    // TearDown removes the recording graphics once more, so removal has to tolerate being
    // repeated.
    RemoveRecordingGraphics();
    for (int api : {2, 3, 4})
    {
        g_API = api;
        EXPECT_EQ(CreateGfxDevice(0), nullptr) << api;
        EXPECT_FALSE(IsGfxDevice());
    }
    // A threaded client sits in front of a real device, so with empty slots there is nothing for
    // it to wrap.
    EXPECT_EQ(CreateClientGfxDevice(kRendererOpenGLES3, kGfxCreateThreaded), nullptr) << "no client when its real device cannot be made";
}

// The device graphics start created is destroyed at engine shutdown (nothing else would).
TEST_F(GfxDeviceCreationTest, EngineShutdownDestroysTheCreatedDevice)
{
    ConsoleCapture console;
    g_API = 3;
    // The order follows a player's life: static initialisation, device, engine graphics, one loop,
    // then cleanup in reverse.
    EngineStaticInitialize();
    GfxDevice* device = CreateGfxDevice(0);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(PlayerInitEngineGraphics());
    PlayerLoop();
    EXPECT_TRUE(static_cast<RecordingGfxDevice*>(device)->HasDynamicVBO());
    // The counter covers the whole process, so it is sampled just before shutdown and compared by
    // difference. Exactly one more means the device was neither leaked nor destroyed twice.
    const int destroyed = RecordingGfxDevice::DestroyedCount();
    PlayerCleanup(true);
    EngineStaticCleanup();
    EXPECT_EQ(RecordingGfxDevice::DestroyedCount(), destroyed + 1);
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(GetGfxTextureMap(), nullptr);
}
